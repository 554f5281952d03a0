#pragma once
// Marks a body collider of a character (the cover player or a navigation-mesh enemy) and names the
// Health it belongs to.
#include "engine/core/component.h"

class Health;

class Hitmark : public engine::Behaviour {
    ENGINE_COMPONENT(Hitmark, engine::Behaviour)

public:
    engine::Ref<Health> HealthScript;  // the character this collider belongs to
};
