/*
 * Rectangle stored as one corner plus a size, with its edges derived on demand, so changing x or y
 * moves the whole shape. Width and height may be negative; the edge accessors put the two sides in
 * order, and contains and overlaps read only those accessors, so they work for either sign.
 */
#pragma once

#include "engine/math/vector2.h"

namespace engine {

// Axis-aligned 2D rectangle: position (x, y) of the minimum corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    // The arguments are not reordered: minMaxRect(5, 0, 2, 1) stores x 5 and width -3, yet xMin()
    // still gives 2 and xMax() 5.
    static constexpr Rect minMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float xMin() const { return width < 0.0f ? x + width : x; }
    constexpr float yMin() const { return height < 0.0f ? y + height : y; }
    constexpr float xMax() const { return width < 0.0f ? x : x + width; }
    constexpr float yMax() const { return height < 0.0f ? y : y + height; }
    // The stored corner as is, which differs from min() when a size is negative.
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Minimum edges inclusive, maximum edges exclusive.
    constexpr bool contains(Vector2 p) const {
        // With the maximum edge excluded, a point on the border shared by two adjacent rectangles
        // belongs to one of them, and a zero-width or zero-height rectangle contains nothing.
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // True when the interiors overlap.
    constexpr bool overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
};

// Exact comparison per field, unlike the tolerant == of Vector2.
constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace engine
