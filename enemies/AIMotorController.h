#pragma once
// The motor of a first-person enemy. So far only the link its body parts follow to the enemy's
// health; movement, senses and behaviour come with the enemy brain.
#include "engine/core/component.h"

class AIDamageComponent;

class AIMotorController : public engine::Behaviour {
    ENGINE_COMPONENT(AIMotorController, engine::Behaviour)

public:
    engine::Ref<AIDamageComponent> CharacterDamageComponent;
};
