/*
 * SliderValue funnels each write through set(), which bounds the number and reports whether it
 * moved. ScrollModel is driven by calls in order: beginDrag, then drag and update per frame, then
 * endDrag. drag() shifts the offsets at once, while update() measures finger speed during a drag
 * and runs spring or inertia after it.
 */
#include "engine/ui/widget_models.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The bounds are sorted first because setMin and setMax may cross them, and std::clamp needs low
// <= high. Rounding last stays in range since whole-number mode keeps both bounds whole.
float SliderValue::clampValue(float v) const {
    float c = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (whole_) c = std::round(c);
    return c;
}

float SliderValue::normalized() const {
    return max_ != min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f) : 0.0f;
}

bool SliderValue::set(float v) {
    const float c = clampValue(v);
    if (c == value_) return false;
    value_ = c;
    return true;
}

bool SliderValue::setNormalized(float t) { return set(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

bool SliderValue::setMin(float v) {
    min_ = whole_ ? std::round(v) : v;
    return set(value_);
}

bool SliderValue::setMax(float v) {
    max_ = whole_ ? std::round(v) : v;
    return set(value_);
}

bool SliderValue::setWholeNumbers(bool whole) {
    whole_ = whole;
    if (whole) {
        min_ = std::round(min_);
        max_ = std::round(max_);
    }
    return set(value_);
}

float ScrollAxis::normalized() const {
    const float r = range();
    if (r <= 0.0f) return offset > 0.0f ? 1.0f : 0.0f;
    return offset / r;
}

void ScrollAxis::setNormalized(float n) { offset = n * range(); }

// Signed, so offset - overshoot() is the nearest edge: with range 800, 850 gives 50 and -100 gives
// -100.
float ScrollAxis::overshoot() const {
    if (offset < 0.0f) return offset;
    const float r = range();
    return offset > r ? offset - r : 0.0f;
}

void ScrollModel::beginDrag() {
    dragging_ = true;
    x.velocity = y.velocity = 0.0f;
    previousOffset_ = {x.offset, y.offset};
}

void ScrollModel::drag(Vector2 delta) {
    if (!dragging_) return;
    // Content following the finger upwards shows what lies further down: the offset shrinks.
    ScrollAxis* axes[2] = {&x, &y};
    const bool on[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!on[i]) continue;
        ScrollAxis& a = *axes[i];
        a.offset -= delta[i];
        if (movement == ScrollMovement::Clamped) a.offset = std::clamp(a.offset, 0.0f, a.range());
    }
}

void ScrollModel::endDrag() { dragging_ = false; }

void ScrollModel::stepAxis(ScrollAxis& a, float previous, float dt, float& springVelocity) {
    if (dragging_) {
        // The release speed is a smoothed finger speed.
        const float speed = (a.offset - previous) / dt;
        // The weight is a sixth at 60 steps a second, so a steady -300 reads as -50 after one
        // step. The cap at 1 stops long steps from overshooting the measured speed.
        a.velocity += (speed - a.velocity) * std::min(1.0f, dt * 10.0f);
        return;
    }
    const float over = a.overshoot();
    if (movement == ScrollMovement::Elastic && over != 0.0f) {
        // Critically damped spring back inside the range over `elasticity` seconds.
        const float target = a.offset - over;
        const float omega = 2.0f / std::max(0.0001f, elasticity);
        const float k = omega * dt;
        // Approximates exp(-k). With elasticity 0.1 and dt 1/60, k is 0.333 and e about 0.717,
        // which takes an offset of -100 to about -95.6 in the first step.
        const float e = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
        const float change = a.offset - target;
        const float temp = (springVelocity + omega * change) * dt;
        springVelocity = (springVelocity - omega * temp) * e;
        a.offset = target + (change + temp) * e;
        // The curve only approaches the edge, so the last hundredth is snapped.
        if (std::fabs(a.offset - target) < 0.01f) { a.offset = target; springVelocity = 0.0f; }
        a.velocity = 0.0f;
        return;
    }
    springVelocity = 0.0f;
    if (inertia && a.velocity != 0.0f) {
        // Raising to dt makes the speed kept per second independent of the frame rate.
        a.velocity *= std::pow(decelerationRate, dt);
        if (std::fabs(a.velocity) < 1.0f) a.velocity = 0.0f;
        a.offset += a.velocity * dt;
    } else {
        a.velocity = 0.0f;
    }
    if (movement == ScrollMovement::Clamped) {
        const float clamped = std::clamp(a.offset, 0.0f, a.range());
        if (clamped != a.offset) a.velocity = 0.0f;
        a.offset = clamped;
    }
}

bool ScrollModel::update(float dt) {
    // Also protects the division by dt in stepAxis.
    if (dt <= 0.0f) return false;
    const Vector2 before = normalizedPosition();
    if (horizontal) stepAxis(x, previousOffset_.x, dt, springVelocity_.x);
    if (vertical) stepAxis(y, previousOffset_.y, dt, springVelocity_.y);
    previousOffset_ = {x.offset, y.offset};
    return !(normalizedPosition() == before);
}

void ScrollModel::setNormalizedPosition(Vector2 n) {
    x.setNormalized(n.x);
    y.setNormalized(n.y);
    x.velocity = y.velocity = 0.0f;
    // Without this, a jump made during a drag would count as finger speed.
    previousOffset_ = {x.offset, y.offset};
}

}  // namespace engine
