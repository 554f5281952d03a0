/*
 * Wires what a cover mission's player needs onto objects the scene has already built: pool
 * entries, health effects, finish cameras and the starting view. No function here calls another
 * and none keeps state; they write into components they are given, find below the objects they are
 * given, or create. Where a pool manager, camera, HUD or firing camera is absent, the wiring that
 * depends on it is left out and the rest goes on. The player's death spreads through onDeathEvent,
 * which is bound to both the HUD hub and the medic kit.
 */
#include "content/scenes/match/cover_mission_kit.h"

#include "content/templates/HudExtras.h"
#include "content/templates/MissionFinish.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "hud/MedicButton.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/PlayerSettingsss.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/VirtualCamInstance.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

void cover_mission_kit::pools(engine::SceneObject& services) {
    ImpactsPoolManager* pools = services.find<ImpactsPoolManager>();
    if (!pools) return;
    const struct {
        ImpactObjects kind;
        const char* prefab;
        int size;
    } extra[] = {{ImpactObjects::EnemyBullet, "CoverBullet", 32}, {ImpactObjects::AudioSources, "PooledAudio", 12}};
    // The enum's value is the index into the registry, so the registry's order has to match
    // ImpactObjects. Only the template and the count are written; no pooled instance is made here.
    for (const auto& e : extra) {
        MultiDimensionalPool& pool = pools->objRegistry[static_cast<size_t>(e.kind)];
        pool.prefab = engine::Templates::get(e.prefab);
        pool.poolSize = e.size;
    }
}

void cover_mission_kit::hurtAndDeath(Health& health, engine::Camera* camera, engine::SceneObject* hud) {
    health.hurtSFX = engine::AudioClip::find("PlayerPainLittle");
    health.grayScaleStartPercentage = 33.0f;
    // Fade 0 leaves the picture in full colour until Health, which is handed the filter, raises
    // it.
    if (camera) {
        auto& grey = camera->object().add<engine::GrayscaleFilter>();
        grey.setFade(0.0f);
        health.GrayScaleComponent = grey;
    }
    // Without a hub the function ends here: the hurt sound and the greying stay, but death is not
    // bound to a mission failure and there is no medic kit or hint.
    GamePlayUIController* hub = hud ? hud->find<GamePlayUIController>() : nullptr;
    if (!hub) return;
    health.onDeathEvent.bind(*hub, "MissionFailed");

    MedicButton& medic = hud_content::buildCoverMedicButton(*hud);
    medic.saveQuantity = false;
    medic.defaultMedicsQuantity = 1;
    medic.onRecieveMedic.bind(health, "GenerateHealth");
    // Death takes the button away, so a dead player cannot heal himself back to life.
    health.onDeathEvent.bind(medic.object(), "setActive", engine::Value(false));
    // Its watch-video offer too, should it be open: it would lie over the lose panel's buttons.
    if (medic.WatchVideoToGetMedic)
        health.onDeathEvent.bind(*medic.WatchVideoToGetMedic, "setActive", engine::Value(false));
    // On the button, above it: hits that still land on the dead body show the hint again, but
    // it goes with the kit.
    engine::Text& hint =
        content_ui::label(medic.object(), "MedicHint", {0.0f, 130.0f}, {360.0f, 60.0f}, 30, "Use the medic kit!");
    hint.color = {1.0f, 0.3f, 0.25f, 1.0f};
    hint.object().setActive(false);
    health.MedicNotification = hint.object();
    // With a maximum health of 100, the hint comes at 40, before the greying starts at 33.
    health.minimumHealthThershold = 40.0f;
}

void cover_mission_kit::finishCameras(engine::SceneObject& services, WeaponControl& weapons, engine::Camera& camera) {
    if (!weapons.firingCamera) return;
    engine::VirtualCamera& follow = *weapons.firingCamera;
    follow.object().setName("PlayerFollowCam");
    // The target is the camera's parent, not the camera itself, and the zero offset puts the
    // virtual camera exactly on that holder.
    follow.follow = camera.transform().parent();
    follow.followOffset = {};
    follow.object().add<VirtualCamInstance>().virtualCam = follow;
    GameEffectsController* director = services.findInChildren<GameEffectsController>(true);
    // Without a director there is no close-up, and the kill camera is still built, with a null
    // magCam.
    engine::VirtualCamera* magCam = director ? cover_content::buildFinishDirector(*director, camera) : nullptr;
    cover_content::buildKillCamera(camera, magCam);
}

void cover_mission_kit::startView(CameraRig& rig, float yaw, float minYaw, float maxYaw, float minPitch, float maxPitch) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("PlayerSettings");
    // Kept inactive until the fields are filled, so the component wakes with the rig and limits in
    // place instead of its defaults.
    o->setActive(false);
    PlayerSettingsss& view = o->add<PlayerSettingsss>();
    view.cameraRigComponent = rig;
    view.startingCameraRotation = {0.0f, yaw, 0.0f};
    // The pair without a suffix takes the yaw limits and the pair ending in Y takes the pitch
    // limits, although yaw itself turns about the y axis.
    view.minCamAngle = minYaw;
    view.maxCamAngle = maxYaw;
    view.minCamAngleY = minPitch;
    view.maxCamAngleY = maxPitch;
    o->setActive(true);
}
