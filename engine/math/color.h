/*
 * Colour arithmetic on a plain four-float value, usable in constant expressions. Every operator
 * and blend treats alpha like the other channels, and results are not clamped, so they can leave
 * [0, 1]. Only `lerp` limits an input, its factor, before handing over to `lerpUnclamped`.
 */
#pragma once

namespace engine {

// Linear RGBA colour, components nominally in [0, 1].
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Opaque by default: a default-constructed colour equals `black()`, not `clear()`.
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // Green and blue are not exactly 1 and 0, so this differs from {1, 1, 0}.
    static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // An index other than 0, 1 or 2, negatives included, reaches alpha.
    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    // Same colour with another alpha.
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

    // t clamped to [0, 1].
    static constexpr Color lerp(Color x, Color y, float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return lerpUnclamped(x, y, t);
    }
    static constexpr Color lerpUnclamped(Color x, Color y, float t) {
        // A factor outside [0, 1] extrapolates: from 0.2 to 0.6 at t = 1.5 gives 0.8.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
};

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Alpha scales too: `white() * 0.5f` has alpha 0.5; use `withAlpha` to restore it.
constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
constexpr Color operator*(float s, Color x) { return x * s; }
constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
// Equal when the squared difference over all four components is below 1e-10.
constexpr bool operator==(Color x, Color y) {
    // A lone channel may differ by just under 0.00001; one 8-bit step (1/255) squares to about
    // 0.000015, so it compares unequal.
    const Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

}  // namespace engine
