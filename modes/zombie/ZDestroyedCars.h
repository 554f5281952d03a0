#pragma once
// A car wreck that blows apart when its object is enabled: it leaves its parent, its rigid body
// takes an upward push of `force` at a point beside its position (so it tumbles), and it removes
// itself 5 s later.
#include "engine/core/component.h"

class ZDestroyedCars : public engine::Behaviour {
    ENGINE_COMPONENT(ZDestroyedCars, engine::Behaviour)

public:
    float force = 10.0f;

    // Seconds from the push to the wreck's removal.
    static constexpr float lifeTime = 5.0f;

protected:
    void onEnable() override;
};
