#pragma once
#include "engine/core/events.h"
#include "engine/core/scene_object.h"

// A designer-bound event list whose handlers take one scene object.
class SceneObjectEvent : public engine::EventList<engine::Ref<engine::SceneObject>> {};
