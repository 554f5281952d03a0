#pragma once
// The mission's bullet-time kill camera.
#include "engine/core/component.h"

class BulletLaunchController : public engine::Behaviour {
    ENGINE_COMPONENT(BulletLaunchController, engine::Behaviour)

public:
    // True once the final bullet has been handed to the kill camera.
    static bool isBulletLaunched;
};
