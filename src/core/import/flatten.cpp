/*
 * Turns arcs, Bezier curves and B-splines into polylines that follow them by a chord tolerance,
 * with caps on the number of steps. Arcs and Bezier curves get their step count up front and are
 * walked at equal parameter steps; splines are halved span by span. The arc and Bezier functions
 * add only the points after the start, which the caller has already put into out, while a spline
 * adds its own start too.
 */
#include "core/import/flatten.h"

#include <algorithm>
#include <cmath>

namespace quorlax {
namespace {

double Length(Vec2 v) {
    return std::hypot(v.x, v.y);
}

// Steps for a Bezier curve whose second differences are at most dd: the distance between a
// polynomial curve and its chords of n equal parameter steps is at most max|B''| / (8 n^2).
int BezierSteps(double maxSecondDerivative) {
    // A second derivative of 800 times the tolerance gives sqrt(100), so 10 steps.
    const double n = std::ceil(std::sqrt(maxSecondDerivative / (8.0 * kChordTolerance)));
    // The clamp comes before the cast, as a double too large for int must not be converted. A
    // straight, evenly spaced curve gives 0 and still needs one step to reach its end.
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCurveSteps)));
}

double DistanceToChord(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab{b.x - a.x, b.y - a.y};
    const double len = Length(ab);
    // When both ends coincide the chord has no direction, so the distance to that point is taken
    // instead.
    if (len == 0.0) {
        return Length({p.x - a.x, p.y - a.y});
    }
    return std::fabs(ab.x * (p.y - a.y) - ab.y * (p.x - a.x)) / len;
}

// Evaluates and subdivides one spline. It holds references to the caller's vectors, which must
// outlive it, and its work budget and step count run on across the spans.
class SplineCurve {
  public:
    SplineCurve(int degree, const std::vector<double>& knots, const std::vector<Vec2>& control,
                const std::vector<double>& weights, double* left)
        : p_(degree), knots_(knots), control_(control), weights_(weights), left_(left) {
        work_.resize(static_cast<size_t>(degree) + 1);
        // Loading p + 1 points and blending p (p + 1) / 2 times: for a cubic 4 + 6 = 10.
        cost_ = (static_cast<double>(degree) + 1.0) * (static_cast<double>(degree) + 2.0) / 2.0;
    }

    bool OutOfWork() const { return left_ != nullptr && *left_ < 0.0; }

    // de Boor's algorithm on homogeneous points, in knot span k (knots[k] <= t < knots[k+1]).
    Vec2 Eval(size_t k, double t) {
        // Eval charges the budget but does not stop when it runs out; the callers test OutOfWork.
        if (left_ != nullptr) {
            *left_ -= cost_;
        }
        for (int j = 0; j <= p_; ++j) {
            // Span k uses control points k - p to k, so k must be at least p: a cubic in span 5
            // reads points 2 to 5.
            const size_t i = k - static_cast<size_t>(p_) + static_cast<size_t>(j);
            const double w = weights_.empty() ? 1.0 : weights_[i];
            work_[static_cast<size_t>(j)] = {control_[i].x * w, control_[i].y * w, w};
        }
        for (int r = 1; r <= p_; ++r) {
            // j runs downwards so that work_[j - 1] still holds the previous round's value.
            for (int j = p_; j >= r; --j) {
                const size_t i = k - static_cast<size_t>(p_) + static_cast<size_t>(j);
                const double den = knots_[i + static_cast<size_t>(p_ - r) + 1] - knots_[i];
                const double alpha = den == 0.0 ? 0.0 : (t - knots_[i]) / den;
                H& cur = work_[static_cast<size_t>(j)];
                const H& prev = work_[static_cast<size_t>(j - 1)];
                cur = {(1.0 - alpha) * prev.x + alpha * cur.x,
                       (1.0 - alpha) * prev.y + alpha * cur.y,
                       (1.0 - alpha) * prev.w + alpha * cur.w};
            }
        }
        const H& r = work_[static_cast<size_t>(p_)];
        return r.w == 0.0 ? Vec2{r.x, r.y} : Vec2{r.x / r.w, r.y / r.w};
    }

    // Halves a parameter interval while its middle point lies further than the tolerance from
    // the chord; every span is halved twice at least, so that an S-shaped span whose middle
    // happens to lie on the chord is not taken for straight.
    void Subdivide(size_t k, double t0, Vec2 p0, double t1, Vec2 p1, int depth,
                   std::vector<Vec2>& out) {
        const double tm = 0.5 * (t0 + t1);
        const Vec2 pm = Eval(k, tm);
        // At a limit the halving stops, but each pending interval still adds its end point, so the
        // polyline reaches the end of the span.
        if (steps_ < kMaxCurveSteps && !OutOfWork() &&
            (depth < 2 || (depth < 16 && DistanceToChord(pm, p0, p1) > kChordTolerance))) {
            // The first half goes first to keep the points in curve order. pm is added as the end
            // of that half, so it is not added here.
            Subdivide(k, t0, p0, tm, pm, depth + 1, out);
            Subdivide(k, tm, pm, t1, p1, depth + 1, out);
            return;
        }
        ++steps_;
        out.push_back(p1);
    }

  private:
    struct H {
        double x, y, w;
    };
    int p_;
    const std::vector<double>& knots_;
    const std::vector<Vec2>& control_;
    const std::vector<double>& weights_;
    std::vector<H> work_;
    double* left_;
    double cost_ = 0.0;
    int steps_ = 0;
};

}  // namespace

Vec2 EllipsePoint(const Affine& toPlot, Vec2 c, double rx, double ry, double rotation, double t) {
    const double cr = std::cos(rotation);
    const double sr = std::sin(rotation);
    // t is the ellipse's parameter, not the direction from the centre unless the radii are equal.
    const double x = rx * std::cos(t);
    const double y = ry * std::sin(t);
    return toPlot.Apply({c.x + x * cr - y * sr, c.y + x * sr + y * cr});
}

void AppendEllipticArc(const Affine& toPlot, Vec2 c, double rx, double ry, double rotation,
                       double t0, double sweep, std::vector<Vec2>& out) {
    // The larger radius at the largest scale sets the steps for the whole arc; radii may be
    // negative.
    const double radius = std::max(std::fabs(rx), std::fabs(ry)) * toPlot.MaxScale();
    const int n = ArcStepCount(radius, sweep);
    for (int k = 1; k <= n; ++k) {
        out.push_back(EllipsePoint(toPlot, c, rx, ry, rotation, t0 + sweep * k / n));
    }
}

void AppendQuadratic(Vec2 p0, Vec2 p1, Vec2 p2, std::vector<Vec2>& out) {
    // The second derivative of a quadratic is constant: (0,0), (1,1), (2,0) gives 2 * 2 = 4.
    const double dd = 2.0 * Length({p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y});
    const int n = BezierSteps(dd);
    for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        const double u = 1.0 - t;
        out.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                       u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
}

// The points must stay passed by value: the PDF importer passes points.back() with the same vector
// as out, and push_back may reallocate it.
void AppendCubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, std::vector<Vec2>& out) {
    const double d1 = Length({p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y});
    const double d2 = Length({p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y});
    // The second derivative runs linearly between its values at the two ends, so its greatest
    // length is at one of them.
    const int n = BezierSteps(6.0 * std::max(d1, d2));
    for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        const double u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        out.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                       b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
    }
}

bool AppendSpline(int degree, const std::vector<double>& knots, const std::vector<Vec2>& control,
                  const std::vector<double>& weights, std::vector<Vec2>& out, double* work) {
    const size_t p = static_cast<size_t>(degree);
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots.
    if (degree < 1 || control.size() <= p || knots.size() != control.size() + p + 1 ||
        (!weights.empty() && weights.size() != control.size())) {
        return false;
    }
    for (size_t i = 1; i < knots.size(); ++i) {
        // Written as a negation so that a NaN knot is refused as well.
        if (!(knots[i] >= knots[i - 1])) {
            return false;
        }
    }
    SplineCurve curve(degree, knots, control, weights, work);
    const size_t last = control.size() - 1;
    bool started = false;
    for (size_t k = p; k <= last; ++k) {
        if (curve.OutOfWork()) {
            return false;
        }
        const double t0 = knots[k];
        const double t1 = knots[k + 1];
        // Repeated knots make spans of no length, which have no curve to draw.
        if (!(t1 > t0)) {
            continue;
        }
        const Vec2 p0 = curve.Eval(k, t0);
        if (!started) {
            out.push_back(p0);
            started = true;
        }
        // The end of the span is evaluated inside it: at t1 itself the next span would apply.
        const Vec2 p1 = curve.Eval(k, t1);
        curve.Subdivide(k, t0, p0, t1, p1, 0, out);
    }
    // With no span of any length nothing was drawn, which counts as failure. Points added before
    // the work ran out stay in out.
    return started && !curve.OutOfWork();
}

}  // namespace quorlax
