#pragma once

#include <array>

#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// How a UI rectangle sits in its parent's rectangle. Per axis, with the parent rect [p0, p1] in
// the parent's local space (origin at the parent's pivot):
//   a0 = p0 + lo (p1 - p0), a1 = p0 + hi (p1 - p0)
//   size = a1 - a0 + grow
//   pivot point = lerp(a0, a1, pivot) + pos
struct RectLayout {
    Vector2 lo{0.5f, 0.5f};     // anchor min, normalised in the parent
    Vector2 hi{0.5f, 0.5f};     // anchor max
    Vector2 pivot{0.5f, 0.5f};  // normalised in the rect itself
    Vector2 pos;                // anchored position
    Vector2 grow{100.0f, 100.0f};  // size delta: size beyond the anchors' span

    // Edges relative to the anchor corners.
    Vector2 offsetMin() const { return pos - Vector2::scale(grow, pivot); }
    Vector2 offsetMax() const { return offsetMin() + grow; }
    void setOffsetMin(Vector2 v);   // keeps offsetMax
    void setOffsetMax(Vector2 v);   // keeps offsetMin
};

// The solved rectangle: `rect` is local around the pivot, `pivotPoint` is where the pivot sits
// in the parent's local space.
struct RectSolution {
    Rect rect;
    Vector2 pivotPoint;
};

RectSolution solveRect(const RectLayout& layout, const Rect& parentRect);

// Sets the size along axis 0 (x) or 1 (y) by changing `grow` only.
void setSizeKeepingAnchors(RectLayout& layout, int axis, float size, const Rect& parentRect);

// Corners in the order bottom-left, top-left, top-right, bottom-right.
std::array<Vector3, 4> localCorners(const Rect& rect);
std::array<Vector3, 4> transformCorners(const std::array<Vector3, 4>& corners, const Matrix4x4& localToWorld);

// Canvas scaling.
float constantPixelScale(float factor);
// Scale with the screen size: logarithmic blend of the width and height ratios to the reference,
// `match` 0 = width, 1 = height.
float screenSizeScale(Vector2 screen, Vector2 reference, float match);

// Canvas groups up a chain, leaf first. A group with `ignoreParent` ends the chain.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksPointer = true;
    bool ignoreParent = false;
};
struct GroupEffect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksPointer = true;
};
GroupEffect combineGroups(const GroupState* leafFirst, int count);

}  // namespace engine
