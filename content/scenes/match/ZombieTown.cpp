// The zombie town environment: one survival level on a town block of about 120 x 120 m. The
// player starts on the open town square in the middle; streets run round it, houses with flat
// roofs (stairs lead up) stand in the blocks beyond, fences with gaps and narrow alleys make the
// choke points. Zombies come from marked launch points all round: on roof edges, where they climb
// down to a fall point in front, and on the ground, where they rise. No intro.
#include <cmath>
#include <string>

#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "content/scenes/weapon_kit.h"
#include "content/templates/ZombieModeParts.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/assets.h"
#include "engine/physics/physics.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using namespace level_kit;

constexpr int townLaunchPointLayer = 2;  // "Ignore Raycast": the directors search it, bullets never hit it

// A launch point: a small trigger sphere the wave directors find by their overlap search.
Ref<SceneObject> launchPoint(SceneObject& parent, const std::string& name, Vector3 position, float yaw) {
    Ref<SceneObject> p = point(parent, name, position, yaw);
    p->setLayer(townLaunchPointLayer);
    auto& sphere = p->add<engine::SphereCollider>();
    sphere.setRadius(0.5f);
    sphere.setTrigger(true);
    return p;
}

// The entry animations play on the zombies' entry layer; the directors start every launch.
constexpr int entryLayer = 7;
constexpr int spawnEffectUid = 3;

// A roof point on a roof edge, with the ground point below where the climbing zombie lands.
void roofPoint(SceneObject& parent, int n, Vector3 onRoof, Vector3 landing) {
    const Vector3 out = landing - onRoof;
    const float yaw = std::atan2(out.x, out.z) * 57.29578f;
    Ref<SceneObject> p = launchPoint(parent, "ZombieRoofPoint " + std::to_string(n), onRoof, yaw);
    Ref<SceneObject> fall = point(*p, "FallPoint", landing, yaw);
    auto& launcher = p->add<ZombieRoofClimbLauncher>();
    launcher.activateOnStart = false;
    launcher.TargetAnimatorLayer = entryLayer;
    launcher.launcherType = LauncherType::RoofLand;
    launcher.fallPoint = fall->transform();
}

void streets(SceneObject& root) {
    ground(root, "Town Ground", {}, 124.0f, 124.0f, "Ground");
    // Two streets each way, 10 m wide, laid a little above the ground (a 2 cm kerb).
    for (float at : {-20.0f, 20.0f}) {
        block(root, "Street X " + std::to_string(static_cast<int>(at)), {0, -0.03f, at}, {124.0f, 0.1f, 10.0f},
              "Street");
        block(root, "Street Z " + std::to_string(static_cast<int>(at)), {at, -0.025f, 0}, {10.0f, 0.1f, 124.0f},
              "Street");
    }
    block(root, "Town Square", {0, -0.02f, 0}, {30.0f, 0.1f, 30.0f}, "Stone");
    column(root, "Monument", {0, 0, 9}, 1.2f, 3.0f, "Stone");
    const Vector3 c[4] = {{-62, 0, -62}, {62, 0, -62}, {62, 0, 62}, {-62, 0, 62}};
    for (int i = 0; i < 4; ++i)
        wall(root, "Town Wall " + std::to_string(i + 1), c[i], c[(i + 1) % 4], 3.0f, 0.5f, "Wall");
}

void houses(SceneObject& root) {
    auto add = [&](const char* name, Vector3 centre, float w, float d, Side door, bool stairs) {
        House h{name, centre, w, d, 4.0f};
        h.door = door;
        h.roofStairs = stairs;
        house(root, h);
    };
    // The blocks north, south, east and west of the square: a house with roof stairs facing the
    // square and a second one beside it, 3 m alleys between them.
    add("North House", {-6, 0, 32}, 10, 10, Side::South, true);
    add("North Shop", {8, 0, 34}, 8, 12, Side::West, false);
    add("South House", {6, 0, -32}, 10, 10, Side::North, true);
    add("South Shop", {-8, 0, -34}, 8, 12, Side::East, false);
    add("East House", {32, 0, 6}, 10, 10, Side::West, true);
    add("East Shop", {34, 0, -8}, 12, 8, Side::West, false);
    add("West House", {-32, 0, -6}, 10, 10, Side::East, true);
    add("West Shop", {-34, 0, 8}, 12, 8, Side::East, false);
    // One larger house in each corner block, behind a fence.
    add("North East Villa", {44, 0, 44}, 14, 12, Side::South, true);
    add("North West Villa", {-44, 0, 44}, 14, 12, Side::South, true);
    add("South East Villa", {44, 0, -44}, 14, 12, Side::North, true);
    add("South West Villa", {-44, 0, -44}, 14, 12, Side::North, true);
}

void fences(SceneObject& root) {
    // Each corner block is fenced along both streets, with a 3 m gap in each fence.
    int n = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            auto fence = [&](Vector3 a, Vector3 b) {
                wall(root, "Fence " + std::to_string(++n), a, b, 1.5f, 0.1f, "Fence");
            };
            const float in = 25.5f, out = 61.0f, gapLo = 40.0f, gapHi = 43.0f;
            fence({sx * in, 0, sz * in}, {sx * gapLo, 0, sz * in});
            fence({sx * gapHi, 0, sz * in}, {sx * out, 0, sz * in});
            fence({sx * in, 0, sz * in}, {sx * in, 0, sz * gapLo});
            fence({sx * in, 0, sz * gapHi}, {sx * in, 0, sz * out});
        }
    // Wrecks and barricades on the streets: cover for the player, obstacles for the waves.
    block(root, "Bus Wreck", {-40, 1.2f, 20}, {9.0f, 2.4f, 2.6f}, "Metal", 8.0f);
    block(root, "Car Wreck", {20, 0.7f, 38}, {2.0f, 1.4f, 4.2f}, "Metal", -12.0f);
    wall(root, "Barricade East", {20, 0, -36}, {23, 0, -38}, 1.2f, 0.6f, "Sandbag");
    column(root, "Drum 1", {17, 0, 17}, 0.35f, 1.0f, "Metal");
    column(root, "Drum 2", {-17, 0, -16}, 0.35f, 1.0f, "Metal");
    pickup(root, "Square Medkit", {-6, 0, -6}, Pickup::Health);
    pickup(root, "Square Ammo", {6, 0, -6}, Pickup::Ammo);
}

void launchPoints() {
    Ref<SceneObject> points = SceneObject::create("ZombieSpawnPoints");
    // Roof edges towards the square (about 28-32 m from the start), then the villas' (about 50 m).
    int n = 0;
    roofPoint(*points, ++n, {-6, 4, 28.2f}, {-6, 0, 25.8f});
    roofPoint(*points, ++n, {6, 4, -28.2f}, {6, 0, -25.8f});
    roofPoint(*points, ++n, {28.2f, 4, 6}, {25.8f, 0, 6});
    roofPoint(*points, ++n, {-32, 4, -2.2f}, {-32, 0, 0.6f});  // its east side has the stairs
    roofPoint(*points, ++n, {44, 4, 39.2f}, {44, 0, 36.8f});
    roofPoint(*points, ++n, {-44, 4, 39.2f}, {-44, 0, 36.8f});
    roofPoint(*points, ++n, {44, 4, -39.2f}, {44, 0, -36.8f});
    roofPoint(*points, ++n, {-44, 4, -39.2f}, {-44, 0, -36.8f});
    // Ground points: the streets round the square, the crossings, and the back yards.
    n = 0;
    for (Vector3 p : {Vector3{0, 0, 20}, Vector3{0, 0, -20}, Vector3{20, 0, 0}, Vector3{-20, 0, 0}, Vector3{20, 0, 20},
                      Vector3{-20, 0, 20}, Vector3{20, 0, -20}, Vector3{-20, 0, -20}, Vector3{0, 0, 48},
                      Vector3{0, 0, -48}, Vector3{48, 0, 0}, Vector3{-48, 0, 0}}) {
        const float yaw = std::atan2(-p.x, -p.z) * 57.29578f;  // facing the square
        Ref<SceneObject> ground = launchPoint(*points, "ZombieGroundPoint " + std::to_string(++n), p, yaw);
        auto& launcher = ground->add<ZombieUnderGroundLauncher>();
        launcher.activateOnStart = false;
        launcher.TargetAnimatorLayer = entryLayer;
        launcher.hasLaunchEffect = true;
        launcher.effectID = spawnEffectUid;
    }
}

// The survival's rifle: the AK47 beside the rig's own weapons, owned and loaded, with a deep reserve
// for the waves (the menu's chosen gun is still the one drawn first).
void survivalRifle(SceneObject& player) {
    FPSPlayer* fps = player.find<FPSPlayer>();
    PlayerWeapons* weapons = fps ? fps->PlayerWeaponsComponent.get() : nullptr;
    if (!weapons) return;
    WeaponBehavior& rifle = weapon_kit::addWeapon(*weapons, "AK47", 30, 300, 0.1f);
    rifle.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("AK47");
}

// The revive's placement: four free points on the square's corners, the player exactly on one
// (the level itself places him at the start).
void revivePoints(SceneObject& spawns, SceneObject& player) {
    auto& updater = SceneObject::create("PlayerPositinUpdater")->add<PlayerPositinUpdater>();
    updater.useYTransform = true;
    updater.updateOnStart = false;
    updater.fpsPlayer = player.transform();
    // The look of the player's rig (the player takes his own link to it only when he wakes).
    if (SmoothMouseLook* look = player.transform().root().object().findInChildren<SmoothMouseLook>(true))
        updater.playeRotationControl = look->self();
    const Vector3 up{0, match::playerSpawnHeight, 0};
    int n = 0;
    for (Vector3 at : {Vector3{-9, 0, -9}, Vector3{9, 0, -9}, Vector3{9, 0, 9}, Vector3{-9, 0, 9}}) {
        const float yaw = std::atan2(-at.x, -at.z) * 57.29578f;  // facing the monument
        Ref<SceneObject> p = point(spawns, "RevivePoint " + std::to_string(++n), at + up, yaw);
        p->add<SpawnPoint>();
        updater.randomSpawnPoints.push_back(p->transform());
    }
}

}  // namespace

ENGINE_SCENE(ZombieTown, MatchPart,
             "the zombie town environment: one survival level with launch points on roofs and streets") {
    level_kit::sun(40.0f, -60.0f);
    Ref<SceneObject> geometry = staticRoot("Environment");
    streets(*geometry);
    houses(*geometry);
    fences(*geometry);
    launchPoints();

    Ref<SceneObject> spawns = SceneObject::create("SpawnPoints");
    const Vector3 up{0, match::playerSpawnHeight, 0};
    point(*spawns, "DefaultSpawn", Vector3{0, 0, -4} + up, 0.0f);
    point(*spawns, "TownSquare", Vector3{0, 0, -4} + up, 0.0f);

    // Bullet time off: the mode's slow motions (the tutorial's 0.05, the wave end's 0.1) keep the
    // time scale they set.
    Ref<SceneObject> player = match::buildPlayer(match::startPoint(*spawns), false);
    if (player) {
        survivalRifle(*player);
        revivePoints(*spawns, *player);
    }
    // Two burnt-out cars standing on the streets beyond the square (cover for the player), their
    // blasts switched off.
    Ref<SceneObject> wrecks = SceneObject::create("Wrecks");
    zombie_content::placeWreck(*wrecks, {-20, 0.025f, 32}, 20.0f);  // on the top of "Street Z -20"
    zombie_content::placeWreck(*wrecks, {32, 0.02f, -20}, -70.0f);  // on "Street X -20"
    match::buildServices(player, false);  // the identifier pool is the zombie mode scene's
    match::buildLoaders(nullptr);
    match::buildLevels(player, *spawns, {{1, "ZombieL1"}});
}
