/*
 * Fits a drawing-to-sheet map to pairs of drawn and measured marks and decides whether the result
 * is good enough to use. FitMarks checks the number and spread of the marks first, because the
 * later divisions depend on them. It then centres both sets, solves the linear part with
 * FitRotation or FitLinear, and derives the offset from the two centroids. With the map complete
 * it measures residuals and stretch and compares them with the limits. A failed check leaves
 * through Refuse, which hands back what was worked out so far with a message.
 */
#include "core/printcut/mark_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/platform/message.h"

namespace quorlax {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Asks for more marks than the unknowns strictly need, so that a wrong pick shows up as a
// residual. Each mark gives two equations: rigid has 4 for 3 unknowns, similarity 6 for 4, affine
// 8 for 6.
size_t MarksNeeded(MarkFitModel model) {
    switch (model) {
        case MarkFitModel::Rigid:
            return 2;
        case MarkFitModel::Similarity:
            return 3;
        case MarkFitModel::Affine:
            return 4;
    }
    return 2;
}

// The pairs moved so that both sets have their centroid at the origin.
struct Centred {
    MarkPoint drawnCentre;
    MarkPoint measuredCentre;
    std::vector<MarkPair> pairs;
};

// The pairs must not be empty, since the sums are divided by their count; FitMarks has refused
// fewer than two before it gets here. With both centroids at the origin the offset drops out and
// the solvers deal with the linear part alone.
Centred Centre(const std::vector<MarkPair>& pairs) {
    Centred out;
    for (const MarkPair& p : pairs) {
        out.drawnCentre.x += p.drawn.x;
        out.drawnCentre.y += p.drawn.y;
        out.measuredCentre.x += p.measured.x;
        out.measuredCentre.y += p.measured.y;
    }
    const double n = static_cast<double>(pairs.size());
    out.drawnCentre = {out.drawnCentre.x / n, out.drawnCentre.y / n};
    out.measuredCentre = {out.measuredCentre.x / n, out.measuredCentre.y / n};
    for (const MarkPair& p : pairs) {
        out.pairs.push_back(
            {{p.drawn.x - out.drawnCentre.x, p.drawn.y - out.drawnCentre.y},
             {p.measured.x - out.measuredCentre.x, p.measured.y - out.measuredCentre.y}});
    }
    return out;
}

// Rotation (and, for a similarity, one scale) by the closed-form least-squares solution.
MarkMap FitRotation(const Centred& c, bool withScale) {
    double dot = 0.0, cross = 0.0, norm = 0.0;
    for (const MarkPair& p : c.pairs) {
        dot += p.drawn.x * p.measured.x + p.drawn.y * p.measured.y;
        cross += p.drawn.x * p.measured.y - p.drawn.y * p.measured.x;
        norm += p.drawn.x * p.drawn.x + p.drawn.y * p.drawn.y;
    }
    // The sums are proportional to the sine and cosine of the common angle, so atan2 finds it in
    // all four quadrants. A drawn (10, 0) measured at (0, 10) adds 0 to dot and 100 to cross,
    // which is 90 degrees.
    const double angle = std::atan2(cross, dot);
    // Marks measured 1% farther out give hypot(dot, cross) = 1.01 * norm, so the scale is 1.01.
    // norm is zero only when the drawn marks coincide, which a positive minSpanMm rules out.
    const double scale = withScale ? std::hypot(dot, cross) / norm : 1.0;
    MarkMap m;
    m.a = scale * std::cos(angle);
    m.b = scale * std::sin(angle);
    m.c = -m.b;
    m.d = m.a;
    return m;
}

// The general linear part by the normal equations; false when the marks lie in a line.
bool FitLinear(const Centred& c, MarkMap& m) {
    double xx = 0.0, xy = 0.0, yy = 0.0;
    double xu = 0.0, yu = 0.0, xv = 0.0, yv = 0.0;
    for (const MarkPair& p : c.pairs) {
        xx += p.drawn.x * p.drawn.x;
        xy += p.drawn.x * p.drawn.y;
        yy += p.drawn.y * p.drawn.y;
        xu += p.drawn.x * p.measured.x;
        yu += p.drawn.y * p.measured.x;
        xv += p.drawn.x * p.measured.y;
        yv += p.drawn.y * p.measured.y;
    }
    // With eigenvalues p and q, det is p * q and trace is p + q, so for a q much smaller than p
    // the tested ratio is about q / p. The bound 1e-4 thus means a spread across the line of about
    // 1% of that along it. Below it, dividing by det would magnify small picking errors.
    const double det = xx * yy - xy * xy;
    const double trace = xx + yy;
    // A spread that is close to a line in one direction: its smallest eigenvalue is a tiny share
    // of the trace.
    if (trace <= 0.0 || det / (trace * trace) < 1e-4)
        return false;
    m.a = (xu * yy - yu * xy) / det;
    m.c = (yu * xx - xu * xy) / det;
    m.b = (xv * yy - yv * xy) / det;
    m.d = (yv * xx - xv * xy) / det;
    return true;
}

// The pattern has to hold exactly one conversion for a double, which is why FitMarks casts the
// mark count and prints it with %.0f.
std::string Format(const char* pattern, double value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The fit is kept apart from the verdict: after a late refusal the map and residuals can still be
// read, after an early one they are at their defaults.
MarkFit Refuse(MarkFit fit, std::string why) {
    fit.accepted = false;
    fit.refusal = std::move(why);
    return fit;
}

}  // namespace

// Zero or one mark also gives Rigid; FitMarks then refuses for the count.
MarkFitModel DefaultMarkFitModel(size_t marks) {
    if (marks >= 4)
        return MarkFitModel::Affine;
    if (marks == 3)
        return MarkFitModel::Similarity;
    return MarkFitModel::Rigid;
}

MarkFit FitMarks(const std::vector<MarkPair>& pairs, MarkFitModel model,
                 const MarkFitLimits& limits) {
    MarkFit fit;
    fit.model = model;
    if (pairs.size() < MarksNeeded(model)) {
        return Refuse(fit, Format(PickText("这种对齐至少需要 %.0f 个标记。",
                                           "This alignment needs at least %.0f marks."),
                                  static_cast<double>(MarksNeeded(model))));
    }
    // The largest distance between two drawn marks, so a close pair is accepted as long as another
    // mark lies far enough away.
    double span = 0.0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (size_t j = i + 1; j < pairs.size(); ++j) {
            span = std::max(span, std::hypot(pairs[i].drawn.x - pairs[j].drawn.x,
                                             pairs[i].drawn.y - pairs[j].drawn.y));
        }
    }
    if (span < limits.minSpanMm) {
        return Refuse(fit, Format(PickText("标记相距太近（至少 %.0f mm）。",
                                           "The marks are too close together (at least %.0f mm)."),
                                  limits.minSpanMm));
    }

    const Centred centred = Centre(pairs);
    MarkMap m;
    if (model == MarkFitModel::Affine) {
        if (!FitLinear(centred, m)) {
            return Refuse(fit, PickText("标记几乎在一条直线上，无法求出完整的变换。",
                                        "The marks lie almost in a line: a full map cannot be "
                                        "fitted to them."));
        }
    } else {
        m = FitRotation(centred, model == MarkFitModel::Similarity);
    }
    // Sends the drawn centroid exactly onto the measured one, which is where the least-squares
    // offset lies. The linear part has to be final by now.
    m.e = centred.measuredCentre.x - (m.a * centred.drawnCentre.x + m.c * centred.drawnCentre.y);
    m.f = centred.measuredCentre.y - (m.b * centred.drawnCentre.x + m.d * centred.drawnCentre.y);
    fit.map = m;
    // For a pure rotation b = -c and a = d, so this equals atan2(b, a). For an affine map it gives
    // the rotation left when stretch and shear are separated out.
    fit.rotationDegrees = std::atan2(m.b - m.c, m.a + m.d) * 180.0 / kPi;

    for (const MarkPair& p : pairs) {
        const MarkPoint at = m.Apply(p.drawn);
        const double r = std::hypot(at.x - p.measured.x, at.y - p.measured.y);
        fit.residualsMm.push_back(r);
        fit.maxResidualMm = std::max(fit.maxResidualMm, r);
    }
    // The largest and smallest factors by which the map stretches a length.
    const double largest = m.MaxScale();
    // The determinant's size is the product of the two stretch factors. With factors 1.01 and 0.99
    // the mean change is almost nil, so the limit is held against the worse single factor, here
    // 0.01.
    const double smallest = largest > 0.0 ? std::fabs(m.Determinant()) / largest : 0.0;
    fit.scaleChange = std::sqrt(largest * smallest) - 1.0;
    const double worstScale = std::max(std::fabs(largest - 1.0), std::fabs(smallest - 1.0));
    // Has to come before the scale limit: the factors carry no sign, so a mirrored map can show a
    // stretch of 1 and would pass it.
    if (m.Determinant() <= 0.0) {
        return Refuse(fit, PickText("标记的顺序与图中的不符（图形被镜像）。",
                                    "The marks were found in another order than the drawing has "
                                    "them (the map mirrors the drawing)."));
    }
    if (worstScale > limits.maxScaleChange) {
        return Refuse(fit, Format(PickText("标记间距与图中相差 %.1f%%，请检查是否找错了标记。",
                                           "The marks' distances differ from the drawing's by "
                                           "%.1f%%: check that each mark was found at its place."),
                                  worstScale * 100.0));
    }
    if (fit.maxResidualMm > limits.maxResidualMm) {
        return Refuse(fit, Format(PickText("有标记偏离拟合结果 %.2f mm，超过允许值，请重新找标记。",
                                           "A mark lies %.2f mm from the fitted map, more than "
                                           "allowed: find the marks again."),
                                  fit.maxResidualMm));
    }
    fit.accepted = true;
    return fit;
}

}  // namespace quorlax
