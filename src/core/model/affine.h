#pragma once

#include <cmath>

namespace quorlax {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// A plane transform in the matrix form drawings use: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This transform applied after inner: (this * inner)(p) = this(inner(p)).
    Affine Then(const Affine& inner) const {
        return {a * inner.a + c * inner.b,     b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,     b * inner.c + d * inner.d,
                a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
    // The largest factor by which the transform stretches a length (its largest singular value).
    double MaxScale() const {
        const double s = a * a + b * b + c * c + d * d;
        const double det = a * d - b * c;
        const double disc = std::sqrt(std::fmax(0.0, s * s - 4.0 * det * det));
        return std::sqrt((s + disc) / 2.0);
    }
    double Determinant() const { return a * d - b * c; }

    static Affine Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine Rotate(double radians) {
        const double cs = std::cos(radians);
        const double sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

}  // namespace quorlax
