/*
 * Stores line points and grows trails behind moving objects. Enabled lines and trails register
 * themselves in two shared lists, which an engine reset empties. In the render stage a system
 * steps every registered trail: points age, expired ones go, and a new one is added once the
 * object has moved far enough. Width and colour are not stored but computed from a point's age
 * when asked for.
 */
#include "engine/render/line.h"

#include <algorithm>

#include "engine/core/reset.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

std::vector<Trail*>& trails() {
    static std::vector<Trail*> t;
    return t;
}
std::vector<Line*>& lines() {
    static std::vector<Line*> l;
    return l;
}
void resetTrails() {
    trails().clear();
    lines().clear();
}
ON_ENGINE_RESET(resetTrails)

class TrailStep : public System {
public:
    void renderStage() override {
        const float dt = frameTime();
        for (std::size_t i = 0; i < trails().size(); ++i) trails()[i]->step(dt);
    }
    int renderOrder() const override { return 30; }   // after particles
};
ENGINE_SYSTEM(TrailStep)

}  // namespace

// A negative count becomes 0. Growing keeps the existing points and shrinking drops those at the
// end.
void Line::setPositionCount(int n) { points_.resize(static_cast<std::size_t>(std::max(0, n))); }
Vector3 Line::position(int i) const {
    return i >= 0 && i < positionCount() ? points_[static_cast<std::size_t>(i)] : Vector3();
}
void Line::setPosition(int i, Vector3 p) {
    if (i >= 0 && i < positionCount()) points_[static_cast<std::size_t>(i)] = p;
}
void Line::setPositions(const std::vector<Vector3>& points) { points_ = points; }

void Line::onEnable() { lines().push_back(this); }
void Line::onDisable() {
    auto& v = lines();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<Line*>& Line::all() { return lines(); }

void Trail::onEnable() { trails().push_back(this); }
void Trail::onDisable() {
    auto& v = trails();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<Trail*>& Trail::all() { return trails(); }

float Trail::along(int i) const {
    if (i < 0 || i >= static_cast<int>(points_.size())) return -1.0f;
    // Guards the division below; a trail with no lifetime shows the head's look at each valid
    // index.
    if (time <= 0.0f) return 0.0f;
    return std::clamp(points_[static_cast<std::size_t>(i)].age / time, 0.0f, 1.0f);
}

float Trail::widthAt(int i) const {
    const float t = along(i);
    if (t < 0.0f) return 0.0f;
    // With start 0.4, end 0, multiplier 2 and t = 0.75, this gives (0.4 - 0.3) * 2 = 0.2.
    return (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
}

Color Trail::colorAt(int i) const {
    const float t = along(i);
    if (t < 0.0f) return Color::clear();
    return Color::lerp(startColor, endColor, t);
}

void Trail::step(float dt) {
    for (Point& p : points_) p.age += dt;
    // A point aged exactly `time` survives this step. Expiry runs before the emitting check, so a
    // trail that stops emitting still fades out.
    std::erase_if(points_, [this](const Point& p) { return p.age > time; });
    if (!emitting) return;
    const Vector3 here = transform().position();
    // Distance is measured from the last point left, not from the last frame's position, so slow
    // movement adds up. New points go to the back at age 0 after the others have aged, which keeps
    // the list oldest first.
    if (points_.empty() || Vector3::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, 0.0f});
}

}  // namespace engine
