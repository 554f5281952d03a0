#pragma once
// Switches its object off `destroyTime` seconds after the component first starts; nothing is
// destroyed, and later activations schedule nothing new.
#include "engine/core/component.h"

class DestroySelf : public engine::Behaviour {
    ENGINE_COMPONENT(DestroySelf, engine::Behaviour)

public:
    void Destroyme();

    float destroyTime = 2.0f;  // scaled seconds

protected:
    void onStart() override;
};
