#include "missions/killcam/GameEffectsController.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"

ENGINE_FIELDS(GameEffectsController, playLastMagAnimation, playSimpleSlowMo, isMagAnimationPlaying, onPlayingFinalBullet,
              requestedLaunchPoint)
ENGINE_METHODS(GameEffectsController, LookForEffectIndependent)

bool GameEffectsController::isPlayingFinalBullet = false;

ON_ENGINE_RESET([] { GameEffectsController::isPlayingFinalBullet = false; })

engine::Routine GameEffectsController::LookForSlowBullet(engine::Ref<engine::Transform> bulletTransform,
                                                         engine::Hit hit,
                                                         std::shared_ptr<engine::EventList<>> onKillEvent) {
    requestedLaunchPoint = bulletTransform;
    requestedHit = hit;
    requestedKillEvent = std::move(onKillEvent);
    ++slowBulletRequests;
    const engine::Ref<GameEffectsController> director = self();  // the routine runs on the weapon
    co_await engine::nextFrame();
    if (director) ++director->slowBulletRequestsEnded;
}

// The beat itself comes with the slow-motion director; until then the request is only counted.
void GameEffectsController::LookForEffectIndependent() { ++independentEffectRequests; }
