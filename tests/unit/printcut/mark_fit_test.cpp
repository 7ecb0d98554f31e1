#include "core/printcut/mark_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace quorlax {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The sheet as laid on the table: turned, scaled (x and y apart) and moved, about the origin.
struct Sheet {
    double dx = 12.5, dy = -7.0, degrees = 1.5, sx = 1.003, sy = 1.003;
    MarkPoint Place(MarkPoint p) const {
        const double t = degrees * kPi / 180.0;
        const double x = p.x * sx, y = p.y * sy;
        return {x * std::cos(t) - y * std::sin(t) + dx, x * std::sin(t) + y * std::cos(t) + dy};
    }
};

// Marks at the corners of a 1 m by 0.6 m print (the first n of them), found with a picking error
// uniform in +-noise on each axis.
std::vector<MarkPair> Picked(const Sheet& sheet, size_t n, double noise, unsigned seed) {
    const MarkPoint corners[] = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> error(-noise, noise);
    std::vector<MarkPair> pairs;
    for (size_t i = 0; i < n; ++i) {
        MarkPoint at = sheet.Place(corners[i]);
        at.x += error(rng);
        at.y += error(rng);
        pairs.push_back({corners[i], at});
    }
    return pairs;
}

// The worst distance over the print between where the fitted map sends a point and where the
// sheet really has it.
double WorstLanding(const MarkFit& fit, const Sheet& sheet) {
    double worst = 0.0;
    for (double x = 0; x <= 1000; x += 50) {
        for (double y = 0; y <= 600; y += 50) {
            const MarkPoint sent = fit.map.Apply({x, y});
            const MarkPoint real = sheet.Place({x, y});
            worst = std::max(worst, std::hypot(sent.x - real.x, sent.y - real.y));
        }
    }
    return worst;
}

TEST(MarkFit, RecoversTheSheetFromTwoThreeAndFourMarksWithPickingError) {
    struct Case {
        size_t marks;
        Sheet sheet;
        double landingLimitMm;
    };
    const Case cases[] = {
        // Two marks fit offset and rotation only: a sheet that is not scaled lands within the
        // picking error.
        {2, {12.5, -7.0, 1.5, 1.0, 1.0}, 0.5},
        // Three marks add one scale.
        {3, {12.5, -7.0, 1.5, 1.003, 1.003}, 0.5},
        // Four marks take a scale on each axis as well.
        {4, {12.5, -7.0, 1.5, 1.003, 0.998}, 0.5},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const MarkFit fit =
                FitMarks(Picked(c.sheet, c.marks, 0.2, seed), DefaultMarkFitModel(c.marks));
            ASSERT_TRUE(fit.accepted) << c.marks << " marks, seed " << seed << ": " << fit.refusal;
            EXPECT_LT(WorstLanding(fit, c.sheet), c.landingLimitMm) << c.marks << " marks";
            EXPECT_NEAR(fit.rotationDegrees, 1.5, 0.05) << c.marks << " marks";
            ASSERT_EQ(fit.residualsMm.size(), c.marks);
            EXPECT_LE(fit.maxResidualMm, 0.5);
        }
    }
}

TEST(MarkFit, ExactMarksGiveTheExactMapAndNoResidual) {
    const Sheet sheet{3.0, 4.0, -0.7, 1.001, 1.001};
    const MarkFit fit = FitMarks(Picked(sheet, 3, 0.0, 1), MarkFitModel::Similarity);
    ASSERT_TRUE(fit.accepted) << fit.refusal;
    EXPECT_LT(WorstLanding(fit, sheet), 1e-9);
    EXPECT_LT(fit.maxResidualMm, 1e-9);
    EXPECT_NEAR(fit.scaleChange, 0.001, 1e-9);
}

TEST(MarkFit, RefusesWhatCannotBeTrusted) {
    const Sheet sheet;
    auto misPicked = [&](size_t n, size_t wrong, double byX, double byY) {
        std::vector<MarkPair> pairs = Picked(sheet, n, 0.0, 1);
        pairs[wrong].measured.x += byX;
        pairs[wrong].measured.y += byY;
        return pairs;
    };
    struct Case {
        const char* what;
        std::vector<MarkPair> pairs;
        MarkFitModel model;
        const char* reason;  // a part of the refusal, in the default (Chinese) texts
    };
    const std::vector<MarkPair> inALine = {
        {{0, 0}, {0, 0}}, {{500, 0}, {500, 0}}, {{1000, 0.1}, {1000, 0.1}}, {{250, 0}, {250, 0}}};
    const std::vector<MarkPair> close = {{{0, 0}, {0, 0}}, {{5, 0}, {5, 0}}};
    std::vector<MarkPair> mirrored = Picked(sheet, 4, 0.0, 1);
    for (MarkPair& p : mirrored)
        p.measured.x = -p.measured.x;
    const Case cases[] = {
        {"one mark", Picked(sheet, 1, 0.0, 1), MarkFitModel::Rigid, "至少需要 2 个"},
        {"two marks for a scaled fit", Picked(sheet, 2, 0.0, 1), MarkFitModel::Similarity,
         "至少需要 3 个"},
        {"three marks for a full map", Picked(sheet, 3, 0.0, 1), MarkFitModel::Affine,
         "至少需要 4 个"},
        {"marks in a line", inALine, MarkFitModel::Affine, "直线"},
        {"marks 5 mm apart", close, MarkFitModel::Rigid, "太近"},
        {"a mark found 3 mm off (4 marks)", misPicked(4, 2, 3.0, 0.0), MarkFitModel::Affine,
         "偏离"},
        {"a mark found 2 mm off (3 marks)", misPicked(3, 1, 0.0, 2.0), MarkFitModel::Similarity,
         "偏离"},
        {"marks 3 % farther apart than drawn", Picked(Sheet{0, 0, 0, 1.03, 1.03}, 3, 0.0, 1),
         MarkFitModel::Similarity, "间距"},
        {"the marks found in mirrored order", mirrored, MarkFitModel::Affine, "镜像"},
    };
    for (const Case& c : cases) {
        const MarkFit fit = FitMarks(c.pairs, c.model);
        EXPECT_FALSE(fit.accepted) << c.what;
        EXPECT_FALSE(fit.refusal.empty()) << c.what;
        EXPECT_NE(fit.refusal.find(c.reason), std::string::npos) << c.what << ": " << fit.refusal;
    }
}

TEST(MarkFit, TwoMarksShowAPickAlongTheirLineAsResidual) {
    // With two marks, a pick 1.6 mm off along the line between them cannot be a rotation: it is
    // split between the two marks and refused.
    std::vector<MarkPair> pairs = Picked(Sheet{0, 0, 0, 1, 1}, 2, 0.0, 1);
    pairs[1].measured.x += 1.6;
    const MarkFit fit = FitMarks(pairs, MarkFitModel::Rigid);
    EXPECT_FALSE(fit.accepted);
    ASSERT_EQ(fit.residualsMm.size(), 2u);
    EXPECT_NEAR(fit.residualsMm[0], 0.8, 1e-6);
    EXPECT_NEAR(fit.residualsMm[1], 0.8, 1e-6);
}

}  // namespace
}  // namespace quorlax
