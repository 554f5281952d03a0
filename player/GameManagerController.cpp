#include "player/GameManagerController.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/kits/vehicle/car_controller.h"
#include "engine/render/camera.h"
#include "enemies/DifficultyScaler.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(GameManagerController, ShowCameras)
ENGINE_FIELDS(GameManagerController, isBR, isTDM, isFFA, isHeadhunt, hitPointsHead, totalHeadShots,
              zombieWaveManager, mainCamera, weaponCamera, carCamera, mainCameraDefaultFar, weaponCameraDefaultFar)

namespace {
// The far plane of a main camera that should show nothing of the world.
constexpr float hiddenFar = 0.1f;
}  // namespace

void GameManagerController::onWake() {
    if (!engine::Prefs::hasKey("canshowad")) engine::Prefs::setInt("canshowad", 1);
    // With a rank table, the scene's difficulty level is the player's stored rank.
    if (const RanksProfiles* ranks = rankProfile.get()) {
        // A scene wakes its objects in order, so a service placed after the hub has not taken
        // its handle yet: it is found by type then (its own wake leaves the level alone).
        DifficultyScaler* difficulty = DifficultyScaler::Instance.get();
        if (!difficulty) difficulty = engine::findFirstOfType<DifficultyScaler>(true);
        if (difficulty)
            difficulty->currentLevel = ranks->GetCurrentRank();
        else
            engine::logError("GameManagerController: no difficulty service for the rank table");
    }
}

void GameManagerController::onEnable() {
    if (AdsHandler* ads = AdsHandler::instance.get()) {
        ads->HideAdBannerAd();
        ads->HideRectBannerAd();
    }
}

void GameManagerController::onStart() {
    if (engine::Camera* main = cameraOrReport(mainCamera, mainCameraReported, "main"))
        mainCameraDefaultFar = main->farClip;
    if (engine::Camera* weapon = cameraOrReport(weaponCamera, weaponCameraReported, "weapon"))
        weaponCameraDefaultFar = weapon->farClip;
}

void GameManagerController::ShowCameras(bool status) {
    if (engine::Camera* main = cameraOrReport(mainCamera, mainCameraReported, "main"))
        main->farClip = status ? mainCameraDefaultFar : hiddenFar;
    if (engine::Camera* weapon = cameraOrReport(weaponCamera, weaponCameraReported, "weapon"))
        weapon->farClip = weaponCameraDefaultFar;
}

engine::Camera* GameManagerController::cameraOrReport(const engine::Ref<engine::Camera>& camera, bool& reported,
                                                      const char* which) {
    if (engine::Camera* set = camera.get()) return set;
    if (!reported) {
        reported = true;
        engine::logError(object().path() + ": GameManagerController has no " + which +
                         " camera; its far plane is left alone");
    }
    return nullptr;
}
