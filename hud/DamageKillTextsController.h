#pragma once
// Holds the floating damage-number template that enemies spawn at their hits.
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
struct Vector3;
}

class DamageKillTextsController : public engine::Behaviour {
    ENGINE_COMPONENT(DamageKillTextsController, engine::Behaviour)

public:
    static inline engine::Instance<DamageKillTextsController> instance;

    // A damage-number pop-up at a world position.
    void ShowKillText(const engine::Vector3& pos);

    engine::Ref<engine::SceneObject> damageNumber;  // template of the pop-up
};
