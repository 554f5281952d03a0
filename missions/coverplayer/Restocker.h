#pragma once
// A volume in a mission level where the cover player restocks: a health volume regenerates its
// health while it stays inside; an ammunition volume refills the current gun's spare magazines
// when the player presses "Interact" inside it.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

enum class TypeStock { Health = 0, Bullet = 1 };

class Restocker : public engine::Behaviour {
    ENGINE_COMPONENT(Restocker, engine::Behaviour)

public:
    TypeStock TypeOfRestalk = TypeStock::Health;
    engine::AudioClip Restalked;  // played where the restocker stands at a refill

protected:
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerStay(engine::Collider& other) override;

private:
    // The player seen inside, and at which physics step: presses are read once a frame, and a
    // frame may run no physics step. Steps are counted rather than timed: the step clock falls
    // behind the frame clock for good when a long frame drops steps or the game is held still.
    engine::Ref<engine::SceneObject> visitor;
    uint64_t steps = 0;
    uint64_t visitorSeenAtStep = 0;
};
