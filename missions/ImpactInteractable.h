#pragma once
// Marks a surface with the pooled impact effect that bullets show where they hit it.
#include "engine/core/component.h"
#include "player/ImpactObjects.h"

class ImpactInteractable : public engine::Behaviour {
    ENGINE_COMPONENT(ImpactInteractable, engine::Behaviour)

public:
    ImpactObjects impactObject = ImpactObjects::SpawnBullet;
};
