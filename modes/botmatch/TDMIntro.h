#pragma once
// The intro of a bot-match scene: three camera-rail shots (the level, the player's team, the
// enemy team) while the first bots stand on their intro places, then the director's start
// countdown. Without `showIntro` the countdown starts at once.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"

namespace engine {
class DollyCart;
}

class TDMIntro : public engine::Behaviour {
    ENGINE_COMPONENT(TDMIntro, engine::Behaviour)

public:
    engine::Routine TDMIntroScene();
    // Starts the director's countdown (at once when there are no shots).
    void InitiateImmediately();
    // The HUD world-marker canvas is active exactly when `doHide` is false (when there is one).
    void HideMarkerCanvas(bool doHide);

    bool showIntro = true;
    engine::Ref<engine::SceneObject> brainCamera;  // the camera that follows the carts' cameras; nothing reads it
    // Each cart rides its own track with its camera: the level's, then both teams' shots.
    engine::Ref<engine::DollyCart> companionCart, npcNpcCart, envCart;
    engine::EventList<> OnIntroStartEvents, OnIntroEndEvents;
    engine::AudioClip teamWooshSound;
    bool hideHud = false;  // hides the HUD world-marker canvas during the intro
    float defaultFarClipPlane = 1000.0f;  // nothing reads it

protected:
    void onEnable() override;
    void onStart() override;

private:
    engine::Routine teamShot(engine::Ref<engine::DollyCart> cart);
};
