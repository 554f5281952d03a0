// The sniper and mounted-gun cover missions.
// "IndustrialTown" ("CoverL2"): the player lies prone on a factory roof behind a scoped rifle
// and picks off two stages of riflemen who come out into the yard 40 to 60 m away; the last kill
// is the kill camera's. "DawnBreaker" ("CoverL3"): the player mans a gun on a flatbed that a rail
// dolly pulls slowly past a walled depot while two stages of riflemen come out to meet it. Both
// keep the port's services, HUD, kill camera and hurt and death handling.
#include <string>
#include <vector>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/scenes/MissionStagesTest.h"
#include "content/scenes/greybox.h"
#include "content/scenes/match/cover_mission_kit.h"
#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/HudExtras.h"
#include "content/templates/MissionFinish.h"
#include "content/templates/ui_build.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/nav/nav_config.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/selection/LevelSceneLoader.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/MedicButton.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/CamReposition.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/MachineGunControlSetup.h"
#include "missions/coverplayer/PlayerSettingsss.h"
#include "missions/coverplayer/RailDollyCart.h"
#include "missions/coverplayer/Restocker.h"
#include "missions/coverplayer/SniperSettingsController.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/coverplayer/WeaponModels.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/VirtualCamInstance.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"
#include "engine/physics/physics.h"
#include "services/util/GeneralScript.h"

namespace sniper_missions {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using State = playerMoveState;
using mission_stages_content::entry;
using mission_stages_content::spawnPoint;

// What a mission scene's builder hands on: the player, its rig parts and the HUD.
struct MissionRig {
    Ref<SceneObject> player, hud;
    Ref<CameraRig> rig;
    Ref<WeaponInfo> gun;
    Ref<WeaponControl> weapons;
    Ref<InputControl> input;
};

constexpr engine::Color sniperMissionConcrete{0.5f, 0.5f, 0.48f, 1.0f};
constexpr engine::Color sniperMissionRust{0.55f, 0.3f, 0.18f, 1.0f};
constexpr engine::Color sniperMissionSteel{0.3f, 0.34f, 0.38f, 1.0f};

// A model for each gun kind on the player's rifle, the level's kind shown by a WeaponActivator;
// the sniper and machine-gun models carry the muzzle a little further out.
void kindModels(WeaponInfo& gun) {
    Ref<SceneObject> holder = SceneObject::create("WeaponModels", gun.object());
    holder->setActive(false);
    WeaponActivator& activator = holder->add<WeaponActivator>();
    activator.menueStats = MenueSelectionStats::Shared();
    const struct {
        Enums::WeaponTypeCast kind;
        float length;
        engine::Color colour;
    } kinds[] = {{Enums::WeaponTypeCast::Sniper, 1.1f, {0.25f, 0.28f, 0.2f, 1.0f}},
                 {Enums::WeaponTypeCast::MachineGun, 1.0f, {0.18f, 0.18f, 0.2f, 1.0f}},
                 {Enums::WeaponTypeCast::Rifle, 0.7f, {0.2f, 0.2f, 0.22f, 1.0f}},
                 {Enums::WeaponTypeCast::RocketLauncher, 0.9f, {0.3f, 0.35f, 0.25f, 1.0f}}};
    for (const auto& k : kinds) {
        Ref<SceneObject> model = SceneObject::create(engine::enumName(k.kind) + "Model", *holder);
        greybox::look(*model, "Box", {0.08f, 0.14f, k.length}, (engine::enumName(k.kind) + "Gun").c_str(), k.colour,
                      {0.0f, 0.02f, k.length * 0.5f});
        Ref<SceneObject> muzzle = SceneObject::create("ModelMuzzle", *model);
        muzzle->transform().setLocalPosition({0.0f, 0.0f, k.length + 0.05f});
        QWeaponModel& q = model->add<QWeaponModel>();
        q.weaponType = k.kind;
        q.useDefault = k.length <= 0.7f;
        q.muzzleTranform = gun.realisticBulletTransform;
        q.referenceMuzzleTransform = muzzle->transform();
        model->setActive(false);
        activator.weaponModels.push_back(q);
    }
    // The template's own box stands in for the rifle model: the kind models replace it.
    if (engine::Transform* plain = gun.transform().find("Model")) plain->object().setActive(false);
    holder->setActive(true);
}

// Services, HUD, difficulty, level hand-over, the cover player at `start`, its follow camera and
// the kill camera; the level objects for `levels`.
MissionRig buildMission(Vector3 start, float yaw, const char* levelName, int levelNo) {
    level_kit::sun(45.0f, -20.0f);
    Ref<SceneObject> spawns = SceneObject::create("SpawnPoints");
    level_kit::point(*spawns, "DefaultSpawn", start, yaw);

    MissionRig m;
    m.hud = engine::create("CoverHudHub");
    const Ref<SceneObject> services = SceneObject::create("Services");
    cover_content::buildCoverServices(*services);
    cover_mission_kit::pools(*services);
    if (m.hud) cover_content::buildKillBadges(*m.hud);
    SceneObject::create("Difficulty")->add<DifficultyScaler>().config = engine::AssetRef<DifficultyConfig>::load("Default");
    SceneObject::create("SceneLoaders")->add<LevelSceneLoader>().menueStats = MenueSelectionStats::Shared();

    m.player = cover_content::createCoverRig(start);
    if (!m.player) return m;
    GlobalVars* vars = m.player->find<GlobalVars>();
    m.rig = vars && vars->cam ? vars->cam->find<CameraRig>() : nullptr;
    m.weapons = m.player->find<WeaponControl>();
    m.input = m.player->find<InputControl>();
    m.gun = m.weapons && m.weapons->CurrentGun ? m.weapons->CurrentGun->find<WeaponInfo>() : nullptr;
    engine::Camera* camera = vars ? vars->Mcamera.get() : nullptr;
    if (Health* health = m.player->find<Health>()) cover_mission_kit::hurtAndDeath(*health, camera, m.hud.get());
    if (camera && m.weapons) cover_mission_kit::finishCameras(*services, *m.weapons, *camera);
    if (m.gun) kindModels(*m.gun);
    match::buildLevels(m.player, *spawns, {{levelNo, levelName}});
    return m;
}

struct StageSpot {
    const char* name;
    Vector3 at;
};

// Two stages of riflemen on `spots` (eight firing points); "Stage1" is released one second after
// the start and its clearing wakes the final "Stage2".
void twoStages(SceneObject& player, const std::vector<StageSpot>& spots, const Vector3 (&spawnsAt)[4]) {
    mission_stages_content::StageLevel level;
    AIWaypointsManager& manager = SceneObject::create("Waypoints")->add<AIWaypointsManager>();
    level.manager = manager;
    for (const StageSpot& s : spots) level.spots.emplace_back(cover_enemy_content::addSpot(manager, s.name, s.at));
    level.player = player;

    PatchActivationController& second = mission_stages_content::stage(level, "Stage2");
    second.patchReleaseWait = 1.0f;
    second.isFinalPatch = true;
    second.dieEventWait = 1.0f;
    second.enemyClassificationObjects = {
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn2A", spawnsAt[2]), level.spots[5].get(), State::Idle,
              {State::Move, State::Idle}, 2),
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn2B", spawnsAt[3]), level.spots[6].get(), State::Crouched,
              {State::Move, State::Idle}, 2),
    };
    PatchActivationController& first = mission_stages_content::stage(level, "Stage1");
    first.patchReleaseWait = 1.0f;
    first.dieEventWait = 1.0f;
    first.enemyClassificationObjects = {
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn1A", spawnsAt[0]), level.spots[0].get(), State::Idle,
              {State::Move, State::Idle}, 2),
        entry({"CoverEnemyVeteran"}, &spawnPoint("Spawn1B", spawnsAt[1]), level.spots[1].get(), State::Idle,
              {State::Move, State::Crouched}, 2),
    };
    first.onPatchDieEvent.bind(second.object(), "setActive", engine::Value(true));
    first.onPatchDieEvent.bind(first.object(), "setActive", engine::Value(false));
    first.object().setActive(true);
}

// ------------------------------------------------------------------------------------ the sniper

constexpr Vector3 sniperRoofStart{0.0f, 6.0f, -32.0f};

// The factory roof the player lies on, the yard below and the sheds and stacks across it.
void factoryYard() {
    greybox::solid("Yard", {0.0f, -0.5f, 0.0f}, {90.0f, 1.0f, 100.0f}, 0, "TownGround", {0.4f, 0.4f, 0.37f, 1.0f});
    // The factory's flat roof is walkable, with an outside stair down its east side to the yard.
    greybox::solid("Factory", {0.0f, 3.0f, -34.0f}, {14.0f, 6.0f, 8.0f}, 0, "TownFactory", sniperMissionConcrete);
    Ref<SceneObject> stairs = level_kit::staticRoot("FactoryStairs");
    greybox::solid("StairLanding", {9.0f, 5.9f, -34.0f}, {4.2f, 0.2f, 6.0f}, 0, "TownFactory", sniperMissionConcrete);
    level_kit::ramp(*stairs, "RoofStair", {9.5f, 0.0f, -48.0f}, {9.5f, 6.0f, -36.5f}, 3.0f, "Stone");
    greybox::solid("Parapet", {0.0f, 6.2f, -30.2f}, {14.0f, 0.4f, 0.3f}, engine::NavAreaTable::notWalkable,
                   "TownFactory", sniperMissionConcrete);
    const struct {
        const char* name;
        Vector3 at, size;
        engine::Color colour;
    } blocks[] = {
        {"ShedWest", {-22.0f, 2.0f, 22.0f}, {8.0f, 4.0f, 10.0f}, sniperMissionRust},
        {"ShedEast", {22.0f, 2.0f, 22.0f}, {8.0f, 4.0f, 10.0f}, sniperMissionRust},
        {"Warehouse", {0.0f, 3.5f, 38.0f}, {24.0f, 7.0f, 8.0f}, sniperMissionSteel},
        {"PipeStack", {-9.0f, 0.6f, 4.0f}, {5.0f, 1.2f, 1.2f}, sniperMissionSteel},
        {"CrateStack", {10.0f, 0.7f, 10.0f}, {2.0f, 1.4f, 2.0f}, {0.55f, 0.42f, 0.25f, 1.0f}},
    };
    for (const auto& b : blocks) greybox::solid(b.name, b.at, b.size, engine::NavAreaTable::notWalkable, "TownBlock", b.colour);
}

// The scoped rifle: the player lies down a second after the start, the scope opens one second
// later; five rounds to a magazine and one shot kills.
void sniperSetup(const MissionRig& m) {
    if (!m.rig || !m.gun || !m.weapons || !m.input) return;
    Ref<SceneObject> o = SceneObject::create("SniperSettings");
    o->setActive(false);
    SniperSettingsController& sniper = o->add<SniperSettingsController>();
    // The player's animator has no prone layer: its layer 2 at full weight would take the firing
    // pose away, so the setup leaves the animator alone.
    sniper.sniperCameraOffset = {0.35f, 0.0f, -1.8f};
    sniper.cameraController = m.rig;
    sniper.camersReposition = m.rig->object().find<CamReposition>();
    sniper.InputControlComponent = m.input;
    sniper.WeaponInfoComponent = m.gun;
    sniper.WeaponControlComponent = m.weapons;
    sniper.defaultRotation = {0.0f, 0.0f, 0.0f};
    sniper.ydefault = 0.2f;
    sniper.zdefault = -2.0f;
    sniper.zoomY = 0.1f;
    sniper.zoomZ = -0.6f;
    sniper.moveXSensitivity = 1.0f;
    sniper.moveYSensitivity = 1.0f;
    sniper.fireShakeIntensity = 1.0f;
    sniper.fireShakeTime = 0.4f;
    sniper.fireDamage = 150.0f;
    sniper.ammoLeft = 5;
    sniper.maxAmmo = 5;
    sniper.bulletSpeed = 250.0f;
    if (m.hud) {
        // The scope's zoom button, hidden until the setup is enabled.
        Ref<SceneObject> zoom = content_ui::widget(*m.hud, "SniperZoomBtn", {560.0f, -180.0f}, {150.0f, 150.0f});
        zoom->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.5f};
        sniper.ZoomButton = zoom->add<engine::Button>();
        content_ui::label(*zoom, "Label", {0.0f, 0.0f}, {150.0f, 60.0f}, 28, "Zoom");
        zoom->setActive(false);
    }
    o->setActive(true);
    Ref<SceneObject> lieDown = SceneObject::create("LieDown");
    GeneralScript& sequence = lieDown->add<GeneralScript>();
    sequence.onEnableWait = 1.0f;
    sequence.onEnableEvents.bind(sniper, "SetUpSniperMode");
    // A box of rounds beside the player.
    Ref<SceneObject> ammo = SceneObject::create("RoundsBox");
    ammo->transform().setPosition(sniperRoofStart + Vector3{1.2f, 0.5f, 0.0f});
    ammo->setLayer(2);
    auto& box = ammo->add<engine::BoxCollider>();
    box.setSize({1.5f, 1.0f, 1.5f});
    box.setTrigger(true);
    ammo->add<engine::RigidBody>().setKinematic(true);  // the player's rig has no body of its own
    greybox::look(*ammo, "Box", {0.5f, 0.3f, 0.3f}, "TownAmmoBox", {0.3f, 0.4f, 0.2f, 1.0f}, {0.0f, -0.35f, 0.0f});
    Restocker& restock = ammo->add<Restocker>();
    restock.TypeOfRestalk = TypeStock::Bullet;
    restock.Restalked = engine::AudioClip::find("CoverReload");
}

}  // namespace sniper_missions

ENGINE_SCENE(IndustrialTown, MatchPart,
             "the industrial town environment: the sniper mission, two stages picked off from a factory roof") {
    using namespace sniper_missions;
    factoryYard();
    MissionRig m = buildMission(sniperRoofStart, 0.0f, "CoverL2", 2);
    if (!m.player) return;
    if (m.rig) cover_mission_kit::startView(*m.rig, 0.0f, -45.0f, 45.0f, -30.0f, 20.0f);
    sniperSetup(m);
    const std::vector<StageSpot> spots = {{"P1", {-12.0f, 0.0f, 12.0f}}, {"P2", {12.0f, 0.0f, 14.0f}},
                                          {"P3", {0.0f, 0.0f, 16.0f}},   {"P4", {-6.0f, 0.0f, 20.0f}},
                                          {"P5", {6.0f, 0.0f, 20.0f}},   {"P6", {-15.0f, 0.0f, 28.0f}},
                                          {"P7", {15.0f, 0.0f, 28.0f}},  {"P8", {0.0f, 0.0f, 26.0f}}};
    const Vector3 spawnsAt[4] = {{-8.0f, 0.0f, 32.0f}, {8.0f, 0.0f, 32.0f}, {-12.0f, 0.0f, 32.0f}, {12.0f, 0.0f, 32.0f}};
    twoStages(*m.player, spots, spawnsAt);
}

namespace sniper_missions {

// ------------------------------------------------------------------------------------ the mounted gun

constexpr Vector3 gunTruckStart{-20.0f, 0.0f, -14.0f};

// The depot: its ground, its north wall with the bunker the riflemen come out beside, containers
// at its sides (never between the firing points and the rail), and the rail road the flatbed rides
// along its south side.
void depot() {
    greybox::solid("DepotGround", {0.0f, -0.5f, 5.0f}, {80.0f, 1.0f, 60.0f}, 0, "DawnGround", {0.45f, 0.42f, 0.36f, 1.0f});
    const struct {
        const char* name;
        Vector3 at, size;
        engine::Color colour;
    } blocks[] = {
        {"DepotWallNorth", {0.0f, 1.5f, 26.0f}, {44.0f, 3.0f, 0.6f}, sniperMissionConcrete},
        {"ContainerA", {-24.0f, 1.3f, 10.0f}, {2.4f, 2.6f, 8.0f}, sniperMissionRust},
        {"ContainerB", {24.0f, 1.3f, 10.0f}, {2.4f, 2.6f, 8.0f}, sniperMissionSteel},
        {"Bunker", {0.0f, 1.2f, 22.0f}, {6.0f, 2.4f, 3.0f}, sniperMissionConcrete},
    };
    for (const auto& b : blocks) greybox::solid(b.name, b.at, b.size, engine::NavAreaTable::notWalkable, "DawnBlock", b.colour);
    greybox::prop("RailBed", "Box", {0.0f, 0.02f, -14.0f}, {60.0f, 0.04f, 1.6f}, "DawnRail", {0.3f, 0.25f, 0.2f, 1.0f});
}

// The flatbed on its rail dolly: it rides 40 m east at 0.6 m/s along the rail.
Ref<SceneObject> flatbed() {
    Ref<SceneObject> rail = SceneObject::create("Rail");
    engine::SplineTrack& track = rail->add<engine::SplineTrack>();
    track.setPoints({gunTruckStart, gunTruckStart + Vector3{20.0f, 0.0f, 0.0f}, gunTruckStart + Vector3{40.0f, 0.0f, 0.0f}},
                    false);
    Ref<SceneObject> cart = SceneObject::create("FlatbedCart");
    cart->transform().setPosition(gunTruckStart);
    RailDollyCart& dolly = cart->add<RailDollyCart>();
    dolly.track = track;
    dolly.speed = 0.6f;
    Ref<SceneObject> bed = SceneObject::create("Flatbed", *cart);
    greybox::look(*bed, "Box", {3.0f, 0.4f, 2.2f}, "DawnFlatbed", {0.35f, 0.3f, 0.22f, 1.0f}, {0.0f, -0.2f, 0.0f});
    return bed;
}

// The gunner's seat on the flatbed, the camera close behind the gun and a fast belt.
void mountedGunSetup(const MissionRig& m, const Ref<SceneObject>& bed) {
    if (!m.rig || !m.gun || !m.weapons) return;
    m.gun->fireRate = 0.15f;
    m.gun->MaxSpray = 0.1f;
    Ref<SceneObject> o = SceneObject::create("MountedGunSetup");
    o->setActive(false);
    MachineGunControlSetup& gunner = o->add<MachineGunControlSetup>();
    gunner.player = m.player;
    gunner.heliReference = bed;
    gunner.cameraRigComponent = m.rig;
    gunner.cameraControlComponent = m.rig->object().find<CamReposition>();
    gunner.camPositionOffsetRight = {0.5f, 0.0f, -2.2f};
    gunner.ydefault = 0.2f;
    gunner.zdefault = -2.2f;
    gunner.ydefaultAim = 0.1f;
    gunner.zdefaultAim = -1.6f;
    gunner.fieldOfView = 55.0f;
    gunner.WeaponInfoComponent = m.gun;
    gunner.WeaponControlComponent = m.weapons;
    gunner.fireDelay = 0.5f;
    gunner.shakeIntensity = 0.6f;
    gunner.shakeTime = 0.15f;
    o->setActive(true);
}

}  // namespace sniper_missions

ENGINE_SCENE(DawnBreaker, MatchPart,
             "the dawn breaker environment: the mounted-gun mission, a gunner on a flatbed riding past a depot") {
    using namespace sniper_missions;
    depot();
    Ref<SceneObject> bed = flatbed();
    MissionRig m = buildMission(gunTruckStart, 0.0f, "CoverL3", 3);
    if (!m.player) return;
    if (m.rig) cover_mission_kit::startView(*m.rig, 0.0f, -70.0f, 70.0f, -25.0f, 25.0f);
    mountedGunSetup(m, bed);
    const std::vector<StageSpot> spots = {{"P1", {-12.0f, 0.0f, 8.0f}}, {"P2", {10.0f, 0.0f, 8.0f}},
                                          {"P3", {0.0f, 0.0f, 10.0f}},  {"P4", {-6.0f, 0.0f, 12.0f}},
                                          {"P5", {6.0f, 0.0f, 12.0f}},  {"P6", {-10.0f, 0.0f, 13.0f}},
                                          {"P7", {12.0f, 0.0f, 12.0f}}, {"P8", {0.0f, 0.0f, 14.0f}}};
    const Vector3 spawnsAt[4] = {{-8.0f, 0.0f, 20.0f}, {8.0f, 0.0f, 20.0f}, {-6.0f, 0.0f, 21.0f}, {6.0f, 0.0f, 21.0f}};
    twoStages(*m.player, spots, spawnsAt);
}
