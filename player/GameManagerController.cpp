#include "player/GameManagerController.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"
#include "enemies/DifficultyScaler.h"

ENGINE_FIELDS(GameManagerController, isBR, isTDM, isFFA, isHeadhunt, hitPointsHead, totalHeadShots, mainCamera,
              weaponCamera)

void GameManagerController::onWake() {
    if (!engine::Prefs::hasKey("canshowad")) engine::Prefs::setInt("canshowad", 1);
    // With a rank table, the scene's difficulty level is the player's stored rank.
    if (const RanksProfiles* ranks = rankProfile.get()) {
        if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get())
            difficulty->currentLevel = ranks->GetCurrentRank();
        else
            engine::logError("GameManagerController: no difficulty service for the rank table");
    }
}
