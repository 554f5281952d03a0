#pragma once
// Lines (laser sights, arcs, debug paths) and trails behind moving objects.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class Material;

class Line : public Component {
    ENGINE_COMPONENT(Line, Component)

public:
    bool worldSpace = true;
    bool loop = false;
    float startWidth = 0.1f, endWidth = 0.1f, widthMultiplier = 1.0f;
    Color startColor = Color::white(), endColor = Color::white();
    std::shared_ptr<Material> material;

    int positionCount() const { return static_cast<int>(points_.size()); }
    void setPositionCount(int n);
    Vector3 position(int i) const;
    void setPosition(int i, Vector3 p);   // out-of-range indices are ignored
    void setPositions(const std::vector<Vector3>& points);
    const std::vector<Vector3>& positions() const { return points_; }

    // Enabled lines on active objects, in enable order (the window draws them).
    static const std::vector<Line*>& all();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<Vector3> points_;
};

// Leaves points behind its object as it moves; points older than `time` (scaled seconds) go.
class Trail : public Component {
    ENGINE_COMPONENT(Trail, Component)

public:
    float time = 1.0f;
    float minVertexDistance = 0.1f;
    bool emitting = true;
    // The head of the trail (a point just left) has the start width and colour; a point about to
    // expire has the end ones; in between they blend by the point's age over `time`.
    float startWidth = 0.1f, endWidth = 0.0f, widthMultiplier = 1.0f;
    Color startColor = Color::white(), endColor{1.0f, 1.0f, 1.0f, 0.0f};

    struct Point { Vector3 position; float age = 0.0f; };
    // Oldest first.
    const std::vector<Point>& points() const { return points_; }
    // Width (multiplier applied) and colour of point i; out-of-range indices give 0 and clear.
    float widthAt(int i) const;
    Color colorAt(int i) const;
    void clear() { points_.clear(); }

    // The render stage steps every enabled trail.
    void step(float dt);
    static const std::vector<Trail*>& all();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    // 0 at the head, 1 when the point expires; -1 out of range.
    float along(int i) const;
    std::vector<Point> points_;
};

}  // namespace engine
