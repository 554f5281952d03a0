// The shipment port environment: the first cover mission. A container yard of about 60 x 50 m:
// the player starts at its south end behind a quay rail to take cover at; container
// stacks stand beside and behind the firing points, so that every point lies in the player's line
// of fire. Two
// stages of cover enemies come from the north: "Stage1" (two riflemen, a second after the start),
// whose clearing releases the final "Stage2" (two more). The last kill is the kill camera's. Their
// hard-hitting bursts kill a player who does not use the mission's one medic kit.
#include <string>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/scenes/MissionStagesTest.h"
#include "content/scenes/greybox.h"
#include "content/scenes/match/cover_mission_kit.h"
#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "content/templates/CoverGrenades.h"
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/HudExtras.h"
#include "content/templates/MissionFinish.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/nav/nav_config.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/selection/LevelSceneLoader.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/MedicButton.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/GrenadeController.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/VirtualCamInstance.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using State = playerMoveState;
using mission_stages_content::entry;
using mission_stages_content::spawnPoint;

constexpr Vector3 playerStart{0.0f, 0.0f, -12.0f};

// The yard: walkable ground and container stacks. The stacks stand beside and behind the firing
// points, never between them and the player, so every point stays in the line of fire.
void yard() {
    greybox::solid("Yard", {0.0f, -0.5f, 2.0f}, {60.0f, 1.0f, 52.0f}, 0, "PortGround", {0.42f, 0.42f, 0.4f, 1.0f});
    const struct {
        const char* name;
        Vector3 at, size;
        engine::Color colour;
    } stacks[] = {
        {"ContainerWest", {-17.0f, 1.3f, 8.0f}, {2.4f, 2.6f, 12.0f}, {0.65f, 0.2f, 0.15f, 1.0f}},
        {"ContainerEast", {17.0f, 1.3f, 8.0f}, {2.4f, 2.6f, 12.0f}, {0.15f, 0.35f, 0.6f, 1.0f}},
        {"ContainerNorth", {0.0f, 1.3f, 15.0f}, {8.0f, 2.6f, 2.4f}, {0.2f, 0.5f, 0.25f, 1.0f}},
        {"CratesSouth", {-9.0f, 0.5f, -11.0f}, {2.0f, 1.0f, 1.0f}, {0.55f, 0.42f, 0.25f, 1.0f}},
    };
    for (const auto& s : stacks)
        greybox::solid(s.name, s.at, s.size, engine::NavAreaTable::notWalkable, "PortContainer", s.colour);
    // The player's cover: a quay rail 1.4 m ahead of the start at waist height (0.7 to 1 m), on the
    // cover layer, on two posts at its ends. The cover enemies aim low, at the player's feet: their
    // bursts pass under the rail as they did over open ground, and the player's shots pass over it.
    greybox::solid("CoverRail", {playerStart.x, 0.85f, playerStart.z + 1.5f}, {3.0f, 0.3f, 0.2f},
                   engine::NavAreaTable::notWalkable, "PortRail", {0.75f, 0.6f, 0.2f, 1.0f}, cover_content::coverLayer);
    for (float side : {-1.45f, 1.45f})
        greybox::prop("CoverRailPost", "Box", {playerStart.x + side, 0.35f, playerStart.z + 1.5f}, {0.1f, 0.7f, 0.1f},
                      "PortRail", {0.75f, 0.6f, 0.2f, 1.0f});
}

// Eight firing points within 25 m of the player, each in the open or behind a low stack.
mission_stages_content::StageLevel points(SceneObject& player) {
    mission_stages_content::StageLevel level;
    AIWaypointsManager& manager = SceneObject::create("Waypoints")->add<AIWaypointsManager>();
    level.manager = manager;
    const struct {
        const char* name;
        Vector3 at;
    } spots[] = {{"P1", {-8.0f, 0.0f, 3.0f}},  {"P2", {8.0f, 0.0f, 3.0f}},  {"P3", {0.0f, 0.0f, 6.0f}},
                 {"P4", {-4.0f, 0.0f, 8.0f}},  {"P5", {4.0f, 0.0f, 8.0f}},  {"P6", {-10.0f, 0.0f, 9.0f}},
                 {"P7", {10.0f, 0.0f, 9.0f}}, {"P8", {0.0f, 0.0f, 10.0f}}};
    for (const auto& s : spots) level.spots.emplace_back(cover_enemy_content::addSpot(manager, s.name, s.at));
    level.player = player;
    return level;
}

// The stages: "Stage1" releases two riflemen a second after the start; cleared, it switches itself
// off and wakes the final "Stage2".
void stages(const mission_stages_content::StageLevel& level) {
    PatchActivationController& second = mission_stages_content::stage(level, "Stage2");
    second.patchReleaseWait = 1.0f;
    second.isFinalPatch = true;
    second.dieEventWait = 1.0f;
    second.enemyClassificationObjects = {
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn2A", {-7.0f, 0.0f, 18.0f}), level.spots[5].get(), State::Idle,
              {State::Move, State::Idle}, 2),
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn2B", {7.0f, 0.0f, 18.0f}), level.spots[6].get(), State::Crouched,
              {State::Move, State::Idle}, 2),
    };

    PatchActivationController& first = mission_stages_content::stage(level, "Stage1");
    first.patchReleaseWait = 1.0f;
    first.dieEventWait = 1.0f;
    first.enemyClassificationObjects = {
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn1A", {-6.0f, 0.0f, 18.0f}), level.spots[0].get(), State::Idle,
              {State::Move, State::Idle}, 2),
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn1B", {6.0f, 0.0f, 18.0f}), level.spots[1].get(), State::Idle,
              {State::Move, State::Crouched}, 2),
    };
    first.onPatchDieEvent.bind(second.object(), "setActive", engine::Value(true));
    first.onPatchDieEvent.bind(first.object(), "setActive", engine::Value(false));
    first.object().setActive(true);
}


}  // namespace

ENGINE_SCENE(ShipmentPort, MatchPart, "the shipment port environment: the first cover mission, two stages in a container yard") {
    level_kit::sun(50.0f, -30.0f);
    yard();

    Ref<SceneObject> spawns = SceneObject::create("SpawnPoints");
    level_kit::point(*spawns, "DefaultSpawn", playerStart, 0.0f);

    Ref<SceneObject> hud = engine::create("CoverHudHub");
    const Ref<SceneObject> services = SceneObject::create("Services");
    cover_content::buildCoverServices(*services);
    cover_mission_kit::pools(*services);
    if (hud) cover_content::buildKillBadges(*hud);
    SceneObject::create("Difficulty")->add<DifficultyScaler>().config = engine::AssetRef<DifficultyConfig>::load("Default");
    SceneObject::create("SceneLoaders")->add<LevelSceneLoader>().menueStats = MenueSelectionStats::Shared();

    // The cover player and its camera rig, which follows it over the shoulder: the main camera
    // keeps the pose the rig gives it, through its follow camera at the camera holder.
    Ref<SceneObject> player = cover_content::createCoverRig(playerStart);
    if (!player) return;
    GlobalVars* vars = player->find<GlobalVars>();
    // The view over the shoulder: the yard's firing points lie within 30 degrees either side of
    // the start's view north; the look reaches past them on both sides, and from a little above
    // the horizon down to the ground ahead.
    if (CameraRig* view = vars && vars->cam ? vars->cam->find<CameraRig>() : nullptr)
        cover_mission_kit::startView(*view, 0.0f, -60.0f, 60.0f, -20.0f, 40.0f);
    engine::Camera* camera = vars ? vars->Mcamera.get() : nullptr;
    if (Health* health = player->find<Health>()) cover_mission_kit::hurtAndDeath(*health, camera, hud.get());
    // The grenade button shows the stored stock; with none left it offers grenades for a video.
    if (GrenadeController* thrower = player->findInChildren<GrenadeController>(true); thrower && hud)
        cover_content::buildGrenadeHud(*hud, *thrower);
    WeaponControl* weapons = player->find<WeaponControl>();
    if (camera && weapons) cover_mission_kit::finishCameras(*services, *weapons, *camera);

    match::buildLevels(player, *spawns, {{1, "CoverL1"}});
    stages(points(*player));
}
