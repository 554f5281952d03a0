/*
 * Turns anchor-based layouts into rectangles and corner points, and holds the arithmetic for
 * canvas scaling and group states. solveRect gives a rect around its own pivot plus the pivot's
 * place in the parent, so a caller translates by pivotPoint before carrying localCorners into
 * another space with transformCorners. The functions keep no state and work only on their
 * arguments.
 */
#include "engine/ui/rect_layout.h"

#include <cmath>

namespace engine {

void RectLayout::setOffsetMin(Vector2 v) {
    // Read the opposite edge first, because offsetMax depends on the grow and pos changed below.
    // With pivot 0.25, pos 3 and grow -8 the max is -3; a min of 10 then gives grow -13 and pos
    // 6.75.
    const Vector2 max = offsetMax();
    grow = max - v;
    pos = v + Vector2::scale(grow, pivot);
}

void RectLayout::setOffsetMax(Vector2 v) {
    const Vector2 min = offsetMin();
    grow = v - min;
    pos = min + Vector2::scale(grow, pivot);
}

RectSolution solveRect(const RectLayout& l, const Rect& parent) {
    RectSolution out;
    float size[2];
    float pivotPoint[2];
    const float p0[2] = {parent.x, parent.y};
    const float span[2] = {parent.width, parent.height};
    for (int axis = 0; axis < 2; ++axis) {
        const float a0 = p0[axis] + l.lo[axis] * span[axis];
        const float a1 = p0[axis] + l.hi[axis] * span[axis];
        size[axis] = a1 - a0 + l.grow[axis];
        pivotPoint[axis] = a0 + (a1 - a0) * l.pivot[axis] + l.pos[axis];
    }
    out.rect = Rect(-l.pivot.x * size[0], -l.pivot.y * size[1], size[0], size[1]);
    out.pivotPoint = {pivotPoint[0], pivotPoint[1]};
    return out;
}

void setSizeKeepingAnchors(RectLayout& l, int axis, float size, const Rect& parent) {
    const float span = axis == 0 ? parent.width : parent.height;
    // The anchors already supply (hi - lo) * span, so grow holds the rest: size 100 with anchors 0
    // and 1 over 400 gives -300.
    l.grow[axis] = size - (l.hi[axis] - l.lo[axis]) * span;
}

std::array<Vector3, 4> localCorners(const Rect& r) {
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> transformCorners(const std::array<Vector3, 4>& corners, const Matrix4x4& m) {
    std::array<Vector3, 4> out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = m.multiplyPoint3x4(corners[i]);
    return out;
}

float constantPixelScale(float factor) { return factor > 0.0f ? factor : 1.0f; }

float screenSizeScale(Vector2 screen, Vector2 reference, float match) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const float m = match < 0.0f ? 0.0f : (match > 1.0f ? 1.0f : match);
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    // Blending logarithms lets opposite ratios cancel: 2 and 0.5 at m = 0.5 give exp2(0) = 1,
    // where a plain average gives 1.25.
    return std::exp2(w + (h - w) * m);
}

GroupEffect combineGroups(const GroupState* g, int count) {
    GroupEffect e;
    for (int i = 0; i < count; ++i) {
        e.alpha *= g[i].alpha;
        e.interactable = e.interactable && g[i].interactable;
        e.blocksPointer = e.blocksPointer && g[i].blocksPointer;
        // Tested after the group is applied, so a group that ignores its parents still counts
        // itself.
        if (g[i].ignoreParent) break;
    }
    return e;
}

}  // namespace engine
