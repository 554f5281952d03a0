#pragma once
// Content stand-in until AnimStates drives the animator itself: copies the cover player's aiming
// and firing into the animator's "Aim" and "Fire" each frame, so the firing pose comes, and takes
// the camera rig's shoulder into `AnimStates.RHS`, so the gun and the aim tracker go to the
// shoulder the camera looks over.
#include "engine/core/component.h"

class CoverPoseBridge : public engine::Behaviour {
    ENGINE_COMPONENT(CoverPoseBridge, engine::Behaviour)

protected:
    void onFrame() override;
};
