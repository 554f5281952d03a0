#pragma once
// The in-match interstitial timer: once the scene's play time since its clock was last reset
// passes `AdTime`, and the network is reachable, the timer is not blocked and in-game ads are
// allowed, it opens its ad dialog (a countdown that shows the interstitial) and starts counting
// again. Scaled time: a paused match does not run the clock.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class CheckForGameplayAd : public engine::Behaviour {
    ENGINE_COMPONENT(CheckForGameplayAd, engine::Behaviour)

public:
    // The first timer started, while it exists.
    static inline engine::Instance<CheckForGameplayAd, engine::At::Start, engine::Keep::First> instance;

    // Designer-set
    engine::Ref<engine::SceneObject> adShowwingDialog;  // the dialog opened when the ad is due

    float AdTime = 30.0f;   // seconds between two dialogs; replaced at start by the shared setting
    float tTime = 0.0f;     // seconds since the clock was last reset
    float zeroTime = 0.0f;  // game time of the last reset
    bool canTShowAd = false;  // set to hold the dialog back

    // Opens the dialog and resets the clock.
    void ShowAd();

protected:
    void onStart() override;
    void onFrame() override;
};
