#pragma once
// A land mine: shots and blasts reach it through its damage entry, which marks it detonated.
#include "engine/core/component.h"

class MineExplosion : public engine::Behaviour {
    ENGINE_COMPONENT(MineExplosion, engine::Behaviour)

public:
    // Any damage sets off the mine itself (not its trigger sphere) once.
    void ApplyDamage(float) {
        if (!isRadiusCollider) detonated = true;
    }

    bool isRadiusCollider = false;  // the component on the mine's trigger sphere
    bool detonated = false;
};
