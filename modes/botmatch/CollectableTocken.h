#pragma once
// A head-hunt token lying where a participant died, with the side whose death dropped it: a bot of
// another side (or, where allowed, the player) that touches it takes it for its team, and it is gone
// after its lifetime.
#include "engine/core/component.h"

class CollectableTocken : public engine::Behaviour {
    ENGINE_COMPONENT(CollectableTocken, engine::Behaviour)

public:
    // A copy of `PickEffect` on the token (activated).
    void PlayPickEffect();

    int ReleasedFaction = 0;    // the side whose death dropped it: 1 is the player's side
    bool IgnorePlayer = true;   // the player cannot pick it up
    float StayTime = 5.0f;      // s (scaled) from its enable to its removal
    engine::Ref<engine::SceneObject> PickEffect;

protected:
    void onEnable() override;
    // The first touch takes it: a token already taken ignores the other body parts that touch it.
    void onTriggerEnter(engine::Collider& other) override;
};
