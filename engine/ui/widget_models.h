#pragma once

#include <cstdint>

#include "engine/math/vector2.h"

namespace engine {

// The value rules of a slider, apart from its rects and events.
class SliderValue {
public:
    float min() const { return min_; }
    float max() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    float value() const { return value_; }
    float normalized() const;   // 0..1 along the range (0 for an empty range)

    // Each returns true when the value changed, which is when a slider notifies.
    bool set(float v);
    bool setNormalized(float t);
    bool setMin(float v);
    bool setMax(float v);   // lowering max below the value clamps the value
    bool setWholeNumbers(bool whole);
    // Sets without reporting a change.
    void setQuietly(float v) { set(v); }

private:
    float clampValue(float v) const;
    float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
    bool whole_ = false;
};

enum class ScrollMovement : std::uint8_t { Elastic, Clamped, Unrestricted };

// One axis of a scroll view, in content units. `offset` is how far the viewport's low edge sits
// above the content's low edge, so the normalised position (offset / scrollable range) is 0 with
// the content's bottom (or left) edge showing and 1 at its top (or right).
struct ScrollAxis {
    float contentSize = 0.0f;
    float viewSize = 0.0f;
    float offset = 0.0f;
    float velocity = 0.0f;     // offset units per second

    float range() const { return contentSize > viewSize ? contentSize - viewSize : 0.0f; }
    float normalized() const;
    void setNormalized(float n);
    // How far outside 0..range the offset is (0 inside).
    float overshoot() const;
};

// Scrolling on real time: drags move the content with the finger, then inertia carries it on
// and an elastic view springs back inside its range.
class ScrollModel {
public:
    ScrollMovement movement = ScrollMovement::Elastic;
    bool horizontal = true, vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;   // velocity kept per second
    float elasticity = 0.1f;           // spring-back time
    ScrollAxis x, y;

    void beginDrag();
    // `delta` is the finger movement in content units; the content follows it.
    void drag(Vector2 delta);
    void endDrag();
    // Returns true when the normalised position changed.
    bool update(float unscaledDt);
    bool dragging() const { return dragging_; }
    Vector2 normalizedPosition() const { return {x.normalized(), y.normalized()}; }
    void setNormalizedPosition(Vector2 n);

private:
    void stepAxis(ScrollAxis& a, float previous, float dt, float& springVelocity);
    bool dragging_ = false;
    Vector2 previousOffset_;
    Vector2 springVelocity_;
};

}  // namespace engine
