#include "core/job/path_conditioning.h"

#include <gtest/gtest.h>

#include "job_test_support.h"

namespace quorlax {
namespace {

using test::JobTest;
using test::MakeNode;
using test::TurnOfExactly;

// Reduces nodes to their positions in list order, so one comparison catches a moved, dropped,
// added or reordered point while ignoring the computed fields.
std::vector<std::pair<int32_t, int32_t>> Coordinates(const std::vector<Node>& nodes) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Node& node : nodes) {
        out.emplace_back(node.x, node.y);
    }
    return out;
}

using Coords = std::vector<std::pair<int32_t, int32_t>>;

class ComputeAnglesTest : public JobTest {};

// The path goes right, up, left, up, right, so its directions are 0, 90, 180, 90 and 0 degrees. A
// node's turn is its own direction minus that of the node before it.
TEST_F(ComputeAnglesTest, FirstNodeIsZeroAndTurnsWrapIntoHalfOpenRange) {
    std::vector<Node> nodes = {MakeNode('M', 7, 9),  MakeNode('2', 17, 9), MakeNode('2', 17, 19),
                               MakeNode('2', 7, 19), MakeNode('2', 7, 29), MakeNode('2', 17, 29)};
    // Stale values on the first node must be overwritten, since it has no predecessor to measure
    // from.
    nodes[0].dx = 5;
    nodes[0].angle = 1.0;
    nodes[0].turn = 1.0;
    ComputeAngles(nodes);
    EXPECT_EQ(nodes[0].dx, 0);
    EXPECT_EQ(nodes[0].dy, 0);
    EXPECT_EQ(nodes[0].angle, 0.0);
    EXPECT_EQ(nodes[0].turn, 0.0);
    EXPECT_EQ(nodes[2].dy, 10);
    EXPECT_DOUBLE_EQ(nodes[2].turn, M_PI / 2);
    // From +90 to 180 degrees is a left turn of 90; from 180 to +90 a right turn of 90.
    EXPECT_DOUBLE_EQ(nodes[3].angle, M_PI);
    EXPECT_DOUBLE_EQ(nodes[3].turn, M_PI / 2);
    EXPECT_DOUBLE_EQ(nodes[4].turn, -M_PI / 2);
    // From +90 to 0 degrees.
    EXPECT_DOUBLE_EQ(nodes[5].turn, -M_PI / 2);
}

TEST_F(ComputeAnglesTest, ReversalCountsAsPlusHalfTurn) {
    // 0 then 180 degrees: atan2 gives +pi, which is below the machine's pi, so no wrap.
    std::vector<Node> nodes = {MakeNode('M', 0, 0), MakeNode('0', 10, 0), MakeNode('0', 0, 0)};
    ComputeAngles(nodes);
    EXPECT_EQ(nodes[2].turn, M_PI);
    // 180 then -90 degrees: -3pi/2 wraps to +pi/2.
    nodes = {MakeNode('M', 10, 10), MakeNode('0', 0, 10), MakeNode('0', 0, 0)};
    ComputeAngles(nodes);
    // The wrap adds a full turn rounded to eleven decimals, not 2 * M_PI. The difference of about
    // 4e-13 is far more than EXPECT_DOUBLE_EQ tolerates, so plain M_PI / 2 would not match here.
    EXPECT_DOUBLE_EQ(nodes[2].turn, -M_PI / 2 - M_PI + 6.28318530718);
}

TEST_F(ComputeAnglesTest, SingleNodeIsZeroedAndNoWindowRuns) {
    std::vector<Node> nodes = {MakeNode('M', 500, -300)};
    nodes[0].lookAhead = 9;
    nodes[0].speed = 9;
    ConditionNodes(nodes, JobSettings::FromSettings());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].x, 500);
    EXPECT_EQ(nodes[0].angle, 0.0);
    EXPECT_EQ(nodes[0].turn, 0.0);
    EXPECT_EQ(nodes[0].lookAhead, 0);
    EXPECT_EQ(nodes[0].speed, 0);
    EXPECT_EQ(nodes[0].segments, 1);
    EXPECT_EQ(nodes[0].steps, 1);

    std::vector<Node> empty;
    ConditionNodes(empty, JobSettings::FromSettings());
    EXPECT_TRUE(empty.empty());
}

class CompensateCornersTest : public JobTest {};

TEST_F(CompensateCornersTest, OvercutDistancesWithFiftyAtHundredPulsesPerMm) {
    Settings().SharpAngleCompensite = 50;
    std::vector<Node> nodes = {MakeNode('M', 0, 0), MakeNode('2', 1000, 0),
                               MakeNode('2', 1000, 1000), MakeNode('M', 5000, 5000),
                               MakeNode('3', 6000, 5000)};
    ComputeAngles(nodes);
    CompensateCorners(nodes, JobSettings::FromSettings());
    // Start 1 mm back, corner 0.5 mm past with a re-entry 0.5 mm before it on the outgoing
    // line, end 1 mm forward; the final half cut ends 1 mm further too.
    EXPECT_EQ(
        Coordinates(nodes),
        (Coords{{-100, 0}, {1050, 0}, {1000, -50}, {1000, 1100}, {4900, 5000}, {6100, 5000}}));
    EXPECT_EQ(nodes[2].type, '2');
    EXPECT_EQ(nodes[2].angle, 0.0);  // the new node carries only x, y and type
}

TEST_F(CompensateCornersTest, ZeroLeavesEverythingAlone) {
    Settings().SharpAngleCompensite = 0;
    std::vector<Node> nodes = {MakeNode('M', 0, 0), MakeNode('2', 1000, 0),
                               MakeNode('2', 1000, 1000)};
    ComputeAngles(nodes);
    const std::vector<Node> before = nodes;
    CompensateCorners(nodes, JobSettings::FromSettings());
    EXPECT_EQ(Coordinates(nodes), Coordinates(before));

    ConditionNodes(nodes, JobSettings::FromSettings());
    EXPECT_EQ(Coordinates(nodes), Coordinates(before));
}

TEST_F(CompensateCornersTest, PenPointsAndMixedKnivesGetNoOvercut) {
    Settings().SharpAngleCompensite = 50;
    std::vector<Node> nodes = {MakeNode('M', 0, 0),       MakeNode('0', 1000, 0),
                               MakeNode('0', 1000, 1000), MakeNode('M', 0, 2000),
                               MakeNode('1', 1000, 2000), MakeNode('1', 1000, 3000)};
    ComputeAngles(nodes);
    const Coords before = Coordinates(nodes);
    CompensateCorners(nodes, JobSettings::FromSettings());
    EXPECT_EQ(Coordinates(nodes), before);
}

// One turn size and whether it earns an extra corner node.
struct CornerCase {
    double degrees;
    bool inserted;
    // Set for the cases on a threshold, where a rounding error in the last bit would land on the
    // wrong side and test nothing.
    bool bound;  // the turn must convert to exactly these degrees
};

class CornerThresholdTest : public JobTest, public ::testing::WithParamInterface<CornerCase> {};

// A turn exactly on either bound gets no corner node; one degree inside does.
TEST_P(CornerThresholdTest, OnlyTurnsStrictlyBetween60And120) {
    Settings().SharpAngleCompensite = 50;
    for (double sign : {1.0, -1.0}) {
        const double turn = TurnOfExactly(sign * GetParam().degrees);
        if (GetParam().bound) {
            ASSERT_EQ(std::fabs(turn * 180.0 / kPi), GetParam().degrees);
        }
        std::vector<Node> nodes = {MakeNode('3', 0, 0), MakeNode('3', 1000, 0),
                                   MakeNode('3', 2000, 0), MakeNode('M', 3000, 0)};
        nodes[1].angle = 0.0;
        nodes[2].angle = turn;
        nodes[2].turn = turn;
        CompensateCorners(nodes, JobSettings::FromSettings());
        EXPECT_EQ(nodes.size(), GetParam().inserted ? 5u : 4u) << sign;
        EXPECT_EQ(nodes[1].x, GetParam().inserted ? 1050 : 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, CornerThresholdTest,
    ::testing::Values(CornerCase{60.0, false, true}, CornerCase{61.0, true, false},
                      CornerCase{90.0, true, false}, CornerCase{119.0, true, false},
                      CornerCase{120.0, false, true}, CornerCase{59.0, false, false}));

class ThinPointsTest : public JobTest {};

TEST_F(ThinPointsTest, SixNodeStraightRunDropsOnlyIndexThree) {
    std::vector<Node> nodes = {MakeNode('M', 0, 0),   MakeNode('2', 40, 0),  MakeNode('2', 80, 0),
                               MakeNode('2', 120, 0), MakeNode('2', 160, 0), MakeNode('2', 200, 0)};
    ComputeAngles(nodes);
    ComputeLengths(nodes, JobSettings::FromSettings());
    ThinPoints(nodes);
    EXPECT_EQ(Coordinates(nodes), (Coords{{0, 0}, {40, 0}, {80, 0}, {160, 0}, {200, 0}}));
    EXPECT_EQ(nodes[3].len, 80u);
    EXPECT_EQ(nodes[3].dx, 80);
    EXPECT_EQ(nodes[4].len, 40u);
}

TEST_F(ThinPointsTest, ConsecutiveRemovalsSlideTheWindow) {
    std::vector<Node> nodes = {MakeNode('M', 0, 0)};
    for (int i = 1; i <= 10; ++i) {
        nodes.push_back(MakeNode('0', 10 * i, 0));
    }
    ComputeAngles(nodes);
    ComputeLengths(nodes, JobSettings::FromSettings());
    ThinPoints(nodes);
    // Windows at 3, 4, 5: each drops its C; then the run's lengths reach 20 and stop nothing
    // until the limit (n - 4, lowered by every removal) ends the walk.
    EXPECT_EQ(Coordinates(nodes),
              (Coords{{0, 0}, {10, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {90, 0}, {100, 0}}));
}

TEST_F(ThinPointsTest, ShortPenMovesAndLongSegmentsStay) {
    for (char type : {'1', 'M'}) {
        std::vector<Node> nodes;
        for (int i = 0; i < 8; ++i) {
            nodes.push_back(MakeNode(type, 10 * i, 0));
        }
        ComputeAngles(nodes);
        ComputeLengths(nodes, JobSettings::FromSettings());
        ThinPoints(nodes);
        EXPECT_EQ(nodes.size(), 8u) << type;
    }
    std::vector<Node> nodes = {MakeNode('M', 0, 0)};
    for (int i = 1; i < 8; ++i) {
        nodes.push_back(MakeNode('3', 50 * i, 0));
    }
    ComputeAngles(nodes);
    ComputeLengths(nodes, JobSettings::FromSettings());
    ThinPoints(nodes);
    EXPECT_EQ(nodes.size(), 8u);  // 50 pulses is not below 50
}

TEST_F(ThinPointsTest, FewerThanSixNodesAreLeft) {
    std::vector<Node> nodes = {MakeNode('M', 0, 0), MakeNode('2', 1, 0), MakeNode('2', 2, 0),
                               MakeNode('2', 3, 0), MakeNode('2', 4, 0)};
    ComputeAngles(nodes);
    ComputeLengths(nodes, JobSettings::FromSettings());
    ThinPoints(nodes);
    EXPECT_EQ(nodes.size(), 5u);
}

class ComputeLengthsTest : public JobTest {};

TEST_F(ComputeLengthsTest, StepsArePlotUnitsOnTheLongerAxisAtLeastOne) {
    Settings().XPulsePerMm = 100.0;
    Settings().YPulsePerMm = 60.0;
    std::vector<Node> nodes = {MakeNode('M', 0, 0), MakeNode('0', -1000, 300),
                               MakeNode('0', -1000, 301), MakeNode('0', -1000, 301)};
    ComputeAngles(nodes);
    ComputeLengths(nodes, JobSettings::FromSettings());
    EXPECT_EQ(nodes[1].len, 1000u);
    EXPECT_EQ(nodes[1].steps, 500);  // 1000 * 80 / 160
    EXPECT_EQ(nodes[2].len, 1u);
    EXPECT_EQ(nodes[2].steps, 1);  // 0.5 truncates to 0, raised to 1
    EXPECT_EQ(nodes[3].steps, 1);
}

// A turn in radians and a step count, with the class expected for types '0' to '3'; a move gets
// class 0 whatever the values.
struct ClassCase {
    double turn;
    int32_t steps;
    int32_t expected;
};

class ClassifyCornersTest : public JobTest, public ::testing::WithParamInterface<ClassCase> {};

// With one node in the list there is no run between corners, so the class rests on the node's own
// turn and steps.
TEST_P(ClassifyCornersTest, ClassOfASingleNode) {
    const ClassCase& c = GetParam();
    for (char type : {'0', '1', '2', '3'}) {
        std::vector<Node> nodes = {MakeNode(type, 0, 0)};
        nodes[0].turn = c.turn;
        nodes[0].steps = c.steps;
        ClassifyCorners(nodes);
        EXPECT_EQ(nodes[0].cornerClass, c.expected) << type;
    }
    std::vector<Node> move = {MakeNode('M', 0, 0)};
    move[0].turn = c.turn;
    move[0].steps = c.steps;
    ClassifyCorners(move);
    EXPECT_EQ(move[0].cornerClass, 0);
}

// Pairs of rows differ by one step to pin a limit: without a turn, 15 steps give class 0 and 14
// give class 2; with a turn of 0.36, 600 steps give 0 and 599 give 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyCornersTest,
    ::testing::Values(ClassCase{0.0, 15, 0}, ClassCase{0.0, 14, 2}, ClassCase{-0.21, 100, 2},
                      ClassCase{0.2, 100, 1}, ClassCase{0.2, 99, 2},  // r = 2.0 is not above
                      ClassCase{0.04, 100, 1}, ClassCase{-0.04, 100, 1}, ClassCase{0.35, 1000, 0},
                      ClassCase{0.36, 599, 1}, ClassCase{0.36, 600, 0}, ClassCase{0.3, 1000, 0},
                      // steps compare unsigned: -1 is large, and r is negative then
                      ClassCase{0.5, -1, 0}));

// Inner nodes have no turn and at least 29 steps, so on their own they would be class 0. A single
// 29 among up to three inner nodes puts the whole run in class 1, while runs made of 30s keep
// class 0.
TEST_F(ClassifyCornersTest, ShortStraightRunsBetweenCornersBecomeCurves) {
    struct Run {
        std::vector<int32_t> innerSteps;
        int32_t expected;
    };
    const Run runs[] = {{{29}, 1},     {{30}, 0},         {{29, 30}, 1},
                        {{30, 30}, 0}, {{29, 30, 30}, 1}, {{30, 30, 30}, 0}};
    for (const Run& run : runs) {
        // A sharp corner (steps 10), the straight inner nodes, another sharp corner.
        std::vector<Node> nodes = {MakeNode('2', 0, 0)};
        nodes[0].steps = 10;
        for (int32_t steps : run.innerSteps) {
            nodes.push_back(MakeNode('2', 0, 0));
            nodes.back().steps = steps;
        }
        nodes.push_back(MakeNode('2', 0, 0));
        nodes.back().steps = 10;
        ClassifyCorners(nodes);
        for (size_t k = 1; k + 1 < nodes.size(); ++k) {
            EXPECT_EQ(nodes[k].cornerClass, run.expected) << run.innerSteps.size();
        }
    }
}

TEST_F(JobTest, AssignSpeedsByTypeAndClass) {
    Settings().CurveCutSpeed = 17;
    const struct {
        char type;
        int32_t cornerClass;
        int32_t speed;
    } cases[] = {{'0', 0, 160}, {'2', 1, 17}, {'3', 2, 4}, {'1', 0, 3}, {'1', 2, 3}, {'M', 2, 0}};
    for (const auto& c : cases) {
        std::vector<Node> nodes = {MakeNode(c.type, 0, 0)};
        nodes[0].cornerClass = c.cornerClass;
        AssignSpeeds(nodes, JobSettings::FromSettings());
        EXPECT_EQ(nodes[0].speed, c.speed) << c.type << c.cornerClass;
    }
}

class SmoothSpeedsTest : public JobTest {
  protected:
    // Builds nodes with the given speeds and one shared length and type; despite its name it does
    // not smooth them. Positions stay at zero because smoothing goes by speed, len and type.
    static std::vector<Node> Run(const std::vector<int32_t>& speeds, uint32_t len,
                                 char type = '2') {
        std::vector<Node> nodes;
        for (int32_t speed : speeds) {
            nodes.push_back(MakeNode(type, 0, 0));
            nodes.back().speed = speed;
            nodes.back().len = len;
        }
        return nodes;
    }
    static std::vector<int32_t> Speeds(const std::vector<Node>& nodes) {
        std::vector<int32_t> out;
        for (const Node& node : nodes) {
            out.push_back(node.speed);
        }
        return out;
    }
};

// The first and last speeds are the neighbours and stay fixed. In {4, 160, 9} the mean is 6.5, cut
// to 6, and 80 % of 160 is 128. For longer plateaus the inner lengths are added up: three nodes of
// 249 make 747, below 750, and drop to the mean 7, while four of 188 make 752 and stay at 160. The
// 80 % step applies to a single peak, not to plateaus.
TEST_F(SmoothSpeedsTest, PeaksAndPlateaus) {
    const struct {
        std::vector<int32_t> speeds;
        uint32_t len;
        std::vector<int32_t> expected;
    } cases[] = {
        {{4, 160, 9}, 749, {4, 6, 9}},          // short peak: mean of the neighbours
        {{4, 160, 9}, 750, {4, 128, 9}},        // medium: 80 %
        {{4, 160, 9}, 2000, {4, 160, 9}},       // long: kept
        {{-5, 160, -8}, 100, {-5, -6, -8}},     // the mean truncates toward zero
        {{4, 160, 160, 9}, 374, {4, 6, 6, 9}},  // two inner nodes, 748 pulses in all
        {{4, 160, 160, 9}, 375, {4, 160, 160, 9}},
        {{4, 160, 160, 160, 10}, 249, {4, 7, 7, 7, 10}},
        {{4, 160, 160, 160, 160, 10}, 187, {4, 7, 7, 7, 7, 10}},
        {{4, 160, 160, 160, 160, 10}, 188, {4, 160, 160, 160, 160, 10}},
        {{160, 160, 160}, 10, {160, 160, 160}},  // not raised above its neighbours
    };
    for (const auto& c : cases) {
        std::vector<Node> nodes = Run(c.speeds, c.len);
        SmoothSpeeds(nodes);
        EXPECT_EQ(Speeds(nodes), c.expected) << c.len;
    }
}

// The wrapped sum of 256 counts as short, so the plateau drops to the mean. A 64-bit sum would be
// above 750 and leave 160.
TEST_F(SmoothSpeedsTest, LengthSumsWrapAsUnsigned32Bit) {
    std::vector<Node> nodes = Run({4, 160, 160, 9}, 0);
    nodes[1].len = 0xFFFFFF00u;
    nodes[2].len = 0x200u;  // the sum wraps to 0x100
    SmoothSpeeds(nodes);
    EXPECT_EQ(Speeds(nodes), (std::vector<int32_t>{4, 6, 6, 9}));
}

// One differing neighbour is enough to leave a peak alone, even at a length of 10 that would
// otherwise be smoothed.
TEST_F(SmoothSpeedsTest, WindowsNeedOneType) {
    std::vector<Node> nodes = Run({4, 160, 9}, 10);
    nodes[2].type = '3';
    SmoothSpeeds(nodes);
    EXPECT_EQ(Speeds(nodes), (std::vector<int32_t>{4, 160, 9}));
    // Moves are smoothed like any other type.
    nodes = Run({1, 5, 1}, 10, 'M');
    SmoothSpeeds(nodes);
    EXPECT_EQ(Speeds(nodes), (std::vector<int32_t>{1, 1, 1}));
}

class ComputeSegmentsTest : public JobTest {};

TEST_F(ComputeSegmentsTest, SplitLengthDividesAndZeroCountsOne) {
    std::vector<Node> nodes = {MakeNode('0', 0, 0), MakeNode('0', 0, 0), MakeNode('0', 0, 0)};
    nodes[0].dx = 74;
    nodes[1].dy = -150;
    nodes[2].dx = 1000;
    Settings().DataSplitLen = 75;
    ComputeSegments(nodes, JobSettings::FromSettings());
    EXPECT_EQ(nodes[0].segments, 1);
    EXPECT_EQ(nodes[1].segments, 2);
    EXPECT_EQ(nodes[2].segments, 13);
    Settings().DataSplitLen = 0;
    ComputeSegments(nodes, JobSettings::FromSettings());
    EXPECT_EQ(nodes[2].segments, 1);
}

class LookAheadTest : public JobTest {};

TEST_F(LookAheadTest, StraightRunGrowsBackwardAndIsCappedBySpeed) {
    Settings().DataSplitLen = 75;
    std::vector<Node> nodes = {MakeNode('M', 0, 0)};
    for (int i = 1; i <= 20; ++i) {
        nodes.push_back(MakeNode('0', 1000 * i, 0));
    }
    ConditionNodes(nodes, JobSettings::FromSettings());
    ASSERT_EQ(nodes.size(), 21u);
    EXPECT_EQ(nodes[0].lookAhead, 0);  // a move is no part of the run
    for (size_t i = 1; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].speed, 160);
        const int32_t ahead = static_cast<int32_t>(13 * (nodes.size() - 1 - i));
        EXPECT_EQ(nodes[i].lookAhead, std::min(ahead, 160)) << i;
    }
}

// Counting back gives 0, 20 and 40. The count at a node may exceed neither its own speed nor the
// next node's, so nodes[0] gets 30 first and 25 once its own speed is lower.
TEST_F(LookAheadTest, CappedByEitherEndsSpeed) {
    std::vector<Node> nodes = {MakeNode('2', 0, 0), MakeNode('2', 0, 0), MakeNode('2', 0, 0)};
    for (Node& node : nodes) {
        node.segments = 20;
        node.speed = 160;
    }
    nodes[1].speed = 30;
    ComputeLookAhead(nodes);
    EXPECT_EQ(nodes[2].lookAhead, 0);
    EXPECT_EQ(nodes[1].lookAhead, 20);
    EXPECT_EQ(nodes[0].lookAhead, 30);  // 40, lowered to the next node's speed
    nodes[0].speed = 25;
    ComputeLookAhead(nodes);
    EXPECT_EQ(nodes[0].lookAhead, 25);
}

// The size of a turn and the look-ahead expected on the node before it.
struct TurnCase {
    double degrees;
    int32_t lookAhead;
};

class LookAheadTurnTest : public JobTest, public ::testing::WithParamInterface<TurnCase> {};

// The turn stored on nodes[1] decides the count of nodes[0]. From 15 degrees up the count stops at
// 0, above 4.8 it is 4, and up to 4.8 it is the full 7 segments.
TEST_P(LookAheadTurnTest, TurnStopsOrHoldsTheCount) {
    for (double sign : {1.0, -1.0}) {
        std::vector<Node> nodes = {MakeNode('3', 0, 0), MakeNode('3', 0, 0)};
        for (Node& node : nodes) {
            node.speed = 160;
            node.segments = 7;
        }
        nodes[1].lookAhead = 0;
        nodes[1].turn = TurnOfExactly(sign * GetParam().degrees);
        // These two values are the limits themselves, so the radians must convert back to them
        // exactly; the other cases lie far enough away for rounding not to matter.
        if (GetParam().degrees == 15.0 || GetParam().degrees == 4.8) {
            ASSERT_EQ(std::fabs(nodes[1].turn) * 180.0 / kPi, GetParam().degrees);
        }
        ComputeLookAhead(nodes);
        EXPECT_EQ(nodes[0].lookAhead, GetParam().lookAhead) << sign;
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, LookAheadTurnTest,
                         ::testing::Values(TurnCase{15.0, 0}, TurnCase{14.9, 4}, TurnCase{4.81, 4},
                                           TurnCase{4.8, 7}, TurnCase{0.0, 7}));

// Two moves in a row gain nothing although their types match, and a change from 'M' to '2' or from
// '2' to '3' resets the count. Only the pair of type '3' adds its 3 segments.
TEST_F(LookAheadTest, OtherTypesAndTypeChangesStop) {
    std::vector<Node> nodes = {MakeNode('M', 0, 0), MakeNode('M', 0, 0), MakeNode('2', 0, 0),
                               MakeNode('3', 0, 0), MakeNode('3', 0, 0)};
    for (Node& node : nodes) {
        node.speed = 160;
        node.segments = 3;
    }
    ComputeLookAhead(nodes);
    EXPECT_EQ(nodes[0].lookAhead, 0);
    EXPECT_EQ(nodes[1].lookAhead, 0);
    EXPECT_EQ(nodes[2].lookAhead, 0);
    EXPECT_EQ(nodes[3].lookAhead, 3);
}

}  // namespace
}  // namespace quorlax
