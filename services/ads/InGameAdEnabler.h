#pragma once
// The in-match ad object: it shows itself only while in-game ads are switched on, and the HUD
// turns it off when the win or lose panel opens.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class InGameAdEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(InGameAdEnabler, engine::Behaviour)

public:
    static inline engine::Instance<InGameAdEnabler, engine::At::Call> Instance{"Instance"};

    void StartShowing(bool status);

    engine::Ref<engine::SceneObject> InGameAdObj;  // not read

protected:
    void onEnable() override;
};
