/*
 * Keeps a list of the object's direct children as path points and shuffles it in place. Start
 * collects again even after an early read, so an order shuffled before then is replaced by child
 * order.
 */
#include "enemies/MWaypointGroup.h"

#include <utility>

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"

ENGINE_METHODS(MWaypointGroup, Shuffle)
ENGINE_FIELDS(MWaypointGroup, wayPoints, myTransform, drawWaypoints, drawWireSphere, useDirectionLines, color)

void MWaypointGroup::onWake() { myTransform = transform(); }

// Later children are never seen: the list is what the object held when it started.
void MWaypointGroup::onStart() { Collect(); }

void MWaypointGroup::Collect() {
    collected = true;
    myTransform = transform();
    wayPoints.clear();
    for (size_t i = 0; i < transform().childCount(); ++i) wayPoints.emplace_back(transform().child(i));
}

std::vector<engine::Ref<engine::Transform>>& MWaypointGroup::Points() {
    if (!collected) Collect();
    return wayPoints;
}

void MWaypointGroup::Shuffle() {
    std::vector<engine::Ref<engine::Transform>>& points = Points();
    for (int n = static_cast<int>(points.size()); n >= 2; --n) {
        // i may equal n - 1 and leave the point where it is; without that choice some orders could
        // never come up.
        const int i = engine::Random::range(0, n);
        std::swap(points[static_cast<size_t>(i)], points[static_cast<size_t>(n - 1)]);
    }
}
