#include "player/GameManagerController.h"

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"

ENGINE_FIELDS(GameManagerController, isBR, isTDM, isFFA, isHeadhunt, hitPointsHead, totalHeadShots, mainCamera,
              weaponCamera)

engine::Ref<GameManagerController> GameManagerController::instance;
ON_ENGINE_RESET([] { GameManagerController::instance = nullptr; })

void GameManagerController::onWake() {
    if (!engine::Prefs::hasKey("canshowad")) engine::Prefs::setInt("canshowad", 1);
    if (instance && instance.get() != this) engine::destroyNow(*instance);
    instance = self();
    // The rank-driven difficulty level comes with the rank table (none of the hubs has one yet).
}
