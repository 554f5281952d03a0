#include "enemies/MWaypointGroup.h"

#include "engine/core/scene_object.h"

void MWaypointGroup::onStart() {
    wayPoints.clear();
    for (size_t i = 0; i < transform().childCount(); ++i) wayPoints.emplace_back(transform().child(i));
}
