#pragma once
// The marker on a third-person weapon model under the player's body model: where the hands go and
// whether the spine aims. Enabled, it registers with the body model; the last one registered stays.
#include "engine/core/component.h"

class PlayerCharacter;

class TPWeaponResponder : public engine::Behaviour {
    ENGINE_COMPONENT(TPWeaponResponder, engine::Behaviour)

public:
    bool useHandIK = false, useSpineIK = false;
    engine::Ref<engine::Transform> IkLeftHandPosition, iKRightHandPosition;
    engine::Ref<PlayerCharacter> PlayerCharacterComponent;  // the body model found at enable

protected:
    void onEnable() override;
};
