#pragma once
// The mission finish's slow-motion and final-bullet director: the final stage arms it when one
// enemy is left, and the killing shot then hands its bullet over to it.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

class GameEffectsController : public engine::Behaviour {
    ENGINE_COMPONENT(GameEffectsController, engine::Behaviour)

public:
    // The director of the running scene (the last one woken).
    static inline engine::Instance<GameEffectsController> instance;
    // True from the start of the final bullet; other components consult it.
    static bool isPlayingFinalBullet;

    // Started by the cover player's weapon on itself for the killing shot: `bulletTransform` is
    // where the kill camera's bullet starts, `hit` the hit on the hit box, `onKillEvent` the list
    // that deals the kill when that bullet arrives. Until the kill camera exists this records its
    // arguments and ends a frame later.
    engine::Routine LookForSlowBullet(engine::Ref<engine::Transform> bulletTransform, engine::Hit hit,
                                      std::shared_ptr<engine::EventList<>> onKillEvent);

    // The next killing shot on the last enemy becomes the final bullet (set by the final stage).
    bool playLastMagAnimation = false;
    // The next stage clear or final kill plays the plain slow motion (rocket-launcher levels).
    bool playSimpleSlowMo = false;
    // True while the final-bullet magazine animation plays: a cleared stage then adds no beat.
    bool isMagAnimationPlaying = false;
    // The slow-motion beat of a cleared stage (called by name).
    void LookForEffectIndependent();
    int independentEffectRequests = 0;
    // Raised when the final bullet starts; listeners join at run time.
    engine::EventList<> onPlayingFinalBullet;

    // What the last request handed over, and how many requests ran to their end.
    engine::Ref<engine::Transform> requestedLaunchPoint;
    engine::Hit requestedHit;
    std::shared_ptr<engine::EventList<>> requestedKillEvent;
    int slowBulletRequests = 0;
    int slowBulletRequestsEnded = 0;
};
