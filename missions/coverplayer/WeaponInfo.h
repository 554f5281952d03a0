#pragma once
// One gun of the cover player: where its shots leave the barrel.
#include "engine/core/component.h"

class WeaponInfo : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponInfo, engine::Behaviour)

public:
    engine::Ref<engine::Transform> bulletspawn;  // origin and direction of the shot ray
};
