// The steps that insert or remove nodes rebuild the list in one pass. These tests hold them
// against a literal, index-walking version that inserts and erases in place, on random lists.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/job/path_conditioning.h"
#include "job_test_support.h"

namespace quorlax {
namespace {

using test::JobTest;
using test::MakeNode;

// The tests also draw types '0' and '1', which corner compensation leaves alone. Thinning accepts
// '0' as well, so ReferenceThinPoints spells out its own types.
bool IsCut(char t) {
    return t == '2' || t == '3';
}

// Lengthens cuts at their ends and splits sharp corners, walking pairs of p and the node after it.
// Needs the angles and turns of ComputeAngles. Each original node is p at most once, so no offset
// is added on top of another. With a compensation of 50 and 80 pulses per mm, kx is 4000: an end
// moves 80 pulses, a corner 40.
void ReferenceCompensateCorners(std::vector<Node>& list) {
    const int c = Settings().SharpAngleCompensite;
    if (c == 0) {
        return;
    }
    const double kx = c * Settings().XPulsePerMm.load();
    const double ky = c * Settings().YPulsePerMm.load();
    size_t j = 0;
    // Written as j + 1 so that an empty list ends the loop at once; size() - 1 would wrap around.
    while (j + 1 < list.size()) {
        Node& p = list[j];
        const Node& cur = list[j + 1];
        if (p.type == 'M' && IsCut(cur.type)) {
            // The start moves backwards along the first cut's angle. Truncation is towards zero,
            // so opposite directions get offsets of equal size.
            const double theta = cur.angle;
            p.x -= static_cast<int32_t>(std::trunc(std::cos(theta) * (kx * 0.02)));
            p.y -= static_cast<int32_t>(std::trunc(std::sin(theta) * (ky * 0.02)));
            j += 1;
        } else if (IsCut(p.type) && cur.type == 'M') {
            const double theta = p.angle;
            p.x += static_cast<int32_t>(std::trunc(std::cos(theta) * (kx * 0.02)));
            p.y += static_cast<int32_t>(std::trunc(std::sin(theta) * (ky * 0.02)));
            j += 1;
        } else if (IsCut(p.type) && p.type == cur.type) {
            const double t = std::abs(cur.turn * 180 / 3.14159265359);
            // Both bounds are exclusive and the sign of the turn is dropped: 90 and -90 degrees
            // split the corner, exactly 60 does not.
            if (60 < t && t < 120) {
                const int32_t ox =
                    static_cast<int32_t>(std::trunc(std::cos(p.angle) * (kx * 0.01)));
                const int32_t oy =
                    static_cast<int32_t>(std::trunc(std::sin(p.angle) * (ky * 0.01)));
                const int32_t sx =
                    static_cast<int32_t>(std::trunc(std::cos(cur.angle) * (kx * 0.01)));
                const int32_t sy =
                    static_cast<int32_t>(std::trunc(std::sin(cur.angle) * (ky * 0.01)));
                Node n;
                // The new node is taken from p before p moves. With 40 pulses, p at 1000,0 heading
                // along X and the next cut heading along Y, p becomes 1040,0 and the new node
                // 1000,-40.
                n.x = p.x - sx;
                n.y = p.y - sy;
                n.type = p.type;
                p.x += ox;
                p.y += oy;
                // The insertion invalidates p and cur, so neither may be used after it. Stepping
                // by 2 passes over the new node, whose angle has not been computed, and lands on
                // the old cur.
                list.insert(list.begin() + static_cast<long>(j) + 1, n);
                j += 2;
            } else {
                j += 1;
            }
        } else {
            j += 1;
        }
    }
    // The walk takes the final node only as cur, so a list that ends in a cut has its end
    // lengthened here, as before an 'M'.
    if (!list.empty() && IsCut(list.back().type)) {
        Node& last = list.back();
        last.x += static_cast<int32_t>(std::trunc(std::cos(last.angle) * (kx * 0.02)));
        last.y += static_cast<int32_t>(std::trunc(std::sin(last.angle) * (ky * 0.02)));
    }
}

// Drops c from a window of four nodes of one type when the lengths of b, c and d are all below 50.
// Lists of five nodes or fewer stay whole. The first window starts at the second node and the last
// one stops before the final node, so neither end of the list is removed. Angles are left stale.
void ReferenceThinPoints(std::vector<Node>& list) {
    int limit = static_cast<int>(list.size()) - 4;
    if (limit <= 1) {
        return;
    }
    int j = 3;
    for (;;) {
        const Node& a = list[j - 2];
        const Node& b = list[j - 1];
        const Node& c = list[j];
        Node& d = list[j + 1];
        const bool sameType = a.type == b.type && b.type == c.type && c.type == d.type;
        if (sameType && (a.type == '2' || a.type == '3' || a.type == '0') && b.len < 50 &&
            c.len < 50 && d.len < 50) {
            // d now follows b directly, so its step is measured from there, and before the erase,
            // which invalidates the reference. From b at 0,0 to d at 60,10 the length becomes 60,
            // which keeps the next window from removing anything.
            d.dx = d.x - b.x;
            d.dy = d.y - b.y;
            d.len = static_cast<uint32_t>(std::max(std::abs(d.dx), std::abs(d.dy)));
            list.erase(list.begin() + j);
            // Keeps limit at the list's size minus 4. The walk still advances after a removal, so
            // the old d becomes b of the next window and two neighbours never go in one pass.
            limit -= 1;
        }
        if (j - 1 < limit) {
            j += 1;
        } else {
            break;
        }
    }
}

// Curves of random tools and random short or long steps, so that corners of every angle, dense
// runs and lone points all occur.
std::vector<Node> RandomList(std::mt19937& rng) {
    // Zero is allowed in both counts, giving empty lists and an 'M' without points.
    std::uniform_int_distribution<int> curveCount(0, 12);
    std::uniform_int_distribution<int> pointCount(0, 30);
    std::uniform_int_distribution<int> tool(0, 3);
    std::uniform_int_distribution<int> shortStep(-45, 45);
    std::uniform_int_distribution<int> longStep(-3000, 3000);
    std::bernoulli_distribution dense(0.7);
    std::vector<Node> nodes;
    int32_t x = 0;
    int32_t y = 0;
    const int curves = curveCount(rng);
    for (int k = 0; k < curves; ++k) {
        const char type = static_cast<char>('0' + tool(rng));
        x += longStep(rng);
        y += longStep(rng);
        nodes.push_back(MakeNode('M', x, y));
        const bool denseCurve = dense(rng);
        const int points = pointCount(rng);
        for (int i = 0; i < points; ++i) {
            // Short steps stay within 45 on each axis, below the thinning limit of 50; every
            // seventh point takes a long step and breaks the run.
            if (denseCurve && i % 7 != 6) {
                x += shortStep(rng);
                y += shortStep(rng);
            } else {
                x += longStep(rng);
                y += longStep(rng);
            }
            nodes.push_back(MakeNode(type, x, y));
        }
    }
    return nodes;
}

// An ASSERT here leaves only this helper, so the calling test goes on with its next round. The
// size check comes first because the loop indexes both lists.
void ExpectSameNodes(const std::vector<Node>& actual, const std::vector<Node>& expected,
                     int round) {
    ASSERT_EQ(actual.size(), expected.size()) << "round " << round;
    for (size_t i = 0; i < actual.size(); ++i) {
        const Node& a = actual[i];
        const Node& e = expected[i];
        // The doubles are compared bit by bit: even 0.0 against -0.0 counts as a difference.
        const bool same = a.x == e.x && a.y == e.y && a.dx == e.dx && a.dy == e.dy &&
                          a.len == e.len && a.steps == e.steps && a.segments == e.segments &&
                          std::memcmp(&a.angle, &e.angle, sizeof(double)) == 0 &&
                          std::memcmp(&a.turn, &e.turn, sizeof(double)) == 0 &&
                          a.lookAhead == e.lookAhead && a.speed == e.speed &&
                          a.cornerClass == e.cornerClass && a.type == e.type;
        ASSERT_TRUE(same) << "round " << round << " node " << i;
    }
}

class ConditioningReferenceTest : public JobTest {};

TEST_F(ConditioningReferenceTest, CompensateCornersMatchesInsertingWalk) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> compensation(0, 200);
    size_t inserted = 0;
    for (int round = 0; round < 400; ++round) {
        Settings().SharpAngleCompensite = compensation(rng);
        Settings().XPulsePerMm = 80.0 + round % 50;
        std::vector<Node> nodes = RandomList(rng);
        ComputeAngles(nodes);
        std::vector<Node> expected = nodes;
        ReferenceCompensateCorners(expected);
        // Taken before CompensateCorners changes the size of nodes; the reference only ever adds
        // nodes, so the unsigned difference cannot wrap.
        inserted += expected.size() - nodes.size();
        if (round % 2 == 0) {
            nodes.reserve(expected.size());  // grows in place
        } else {
            nodes.shrink_to_fit();  // moves to a new buffer
        }
        CompensateCorners(nodes, JobSettings::FromSettings());
        ExpectSameNodes(nodes, expected, round);
    }
    // Guards against random lists with too few sharp corners, on which the comparison would prove
    // little.
    EXPECT_GT(inserted, 500u);
}

TEST_F(ConditioningReferenceTest, ThinPointsMatchesErasingWalk) {
    std::mt19937 rng(99);
    size_t removed = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<Node> nodes = RandomList(rng);
        ComputeAngles(nodes);
        // Thinning decides by len, so the lengths must be there before either version runs.
        ComputeLengths(nodes, JobSettings::FromSettings());
        std::vector<Node> expected = nodes;
        ReferenceThinPoints(expected);
        removed += nodes.size() - expected.size();
        ThinPoints(nodes);
        ExpectSameNodes(nodes, expected, round);
    }
    EXPECT_GT(removed, 1000u);  // the random lists do exercise the removals
}

// The whole order of steps, with the literal insert and erase walks in place of the one-pass
// ones.
TEST_F(ConditioningReferenceTest, WholeConditioningMatches) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Every third round switches compensation off, which also skips the second ComputeAngles
        // below.
        Settings().SharpAngleCompensite = round % 3 == 0 ? 0 : 50;
        std::vector<Node> nodes = RandomList(rng);
        std::vector<Node> expected = nodes;
        ComputeAngles(expected);
        if (Settings().SharpAngleCompensite > 0) {
            ReferenceCompensateCorners(expected);
            // Compensation has moved nodes and inserted some without angles, so the angles are
            // computed again.
            ComputeAngles(expected);
        }
        // One pass leaves survivors that a later one may drop: steps of 20 merge into 40, still
        // below 50.
        for (int pass = 0; pass < 4; ++pass) {
            ComputeLengths(expected, JobSettings::FromSettings());
            ReferenceThinPoints(expected);
            ComputeAngles(expected);
        }
        ComputeLengths(expected, JobSettings::FromSettings());
        ClassifyCorners(expected);
        AssignSpeeds(expected, JobSettings::FromSettings());
        SmoothSpeeds(expected);
        ComputeSegments(expected, JobSettings::FromSettings());
        ComputeLookAhead(expected);
        SmoothLookAhead(expected);

        ConditionNodes(nodes, JobSettings::FromSettings());
        ExpectSameNodes(nodes, expected, round);
    }
}

}  // namespace
}  // namespace quorlax
