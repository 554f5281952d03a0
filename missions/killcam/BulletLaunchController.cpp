#include "missions/killcam/BulletLaunchController.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_FIELDS(BulletLaunchController, slowDownFactor)
ENGINE_METHODS(BulletLaunchController, IsSlowMoState)

bool BulletLaunchController::isBulletLaunched = false;

ON_ENGINE_RESET([] { BulletLaunchController::isBulletLaunched = false; })

// A flight left mid-way in an earlier scene must not hold this one's slow motion.
void BulletLaunchController::onStart() { isBulletLaunched = false; }

void BulletLaunchController::LaunchBullet(engine::Ref<engine::Transform> /*bulletSpawnTransform*/,
                                          const engine::Hit& /*hitInfo*/,
                                          std::shared_ptr<engine::EventList<>> /*onKillEvent*/) {
    IsSlowMoState(true);
}

void BulletLaunchController::IsSlowMoState(bool status) {
    if (status) GameEffectsController::AdjustTime(slowDownFactor);
}
