/*
 * Builds a small level with a player and, if asked for, weapons and a hub, so that NPC tests can
 * run without the full game. The constructor loads the level, then makes the registry, player,
 * weapons, camera and hub in that order, because later objects link to earlier ones. Tests then
 * add NPCs and waypoint paths, place the player, mark shots and let time pass. Player-side
 * behaviours such as the walker and weapons are disabled and serve as data for others to read.
 */
#include "enemies/testing/NpcRig.h"

#include "engine/anim/animator.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GameManagerController.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The collider and the navigation source get the same box, so what physics hits and what the mesh
// is built from agree.
void solid(const char* name, Vector3 centre, Vector3 size, int area, int layer) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    auto& source = o->add<engine::NavSource>();
    source.setBox({}, size);
    source.area = area;
}

// Sets a field the weapon may not have yet.
template <class W>
bool setSilent(W& weapon, bool silent) {
    // Being in a template, the branch not taken is discarded, so this compiles whether or not the
    // weapon has the field. Without it a loud shot still counts as done; only a silent one returns
    // false.
    if constexpr (requires { weapon.silentShots; }) {
        weapon.silentShots = silent;
        return true;
    } else {
        return !silent;
    }
}

}  // namespace

ENGINE_SCENE(NpcRigLevel) {
    // Centred at -0.5 and 1 m thick, the floor has its top at y = 0 and runs from x = -15 to 115
    // and z = -15 to 15. The wall stands on it, 3 m high, across x = -5 to 5 at z = 8.
    solid("Floor", {50, -0.5f, 0}, {130, 1, 30}, 0, 0);
    solid("Wall", {0, 1.5f, 8}, {10, 3, 0.4f}, engine::NavAreaTable::notWalkable, npc_test::wallLayer);
}

namespace npc_test {

NpcRig::NpcRig(Options options) {
    engine::Nav::setCacheFolder("");
    engine::Scenes::load("NpcRigLevel");
    world.frame();

    registry = world.spawn<NPCRegistry>("NPC Manager");

    playerObj = world.spawnObject("Player");
    // Kept inactive while its parts are added and linked, then switched on as a whole; the
    // weapons, camera, hub, NPCs and paths below are built the same way.
    playerObj->setActive(false);
    playerObj->setLayer(11);
    capsule = playerObj->add<engine::CapsuleCollider>();
    capsule->setHeight(2.0f);
    capsule->setRadius(0.4f);
    capsule->setCenter({0, 1, 0});
    leanObj = SceneObject::create("Lean", *playerObj);
    leanObj->setLayer(11);
    leanObj->add<engine::CapsuleCollider>().setCenter({0, 1, 0});
    walker = playerObj->add<FPSRigidBodyWalker>();
    walker->setEnabled(false);  // only its posture, capsule and lean object are read
    walker->leanObj = leanObj;
    playerObj->setActive(true);
    walker->capsule = capsule;
    walker->leanCol = leanObj->find<engine::CapsuleCollider>();

    // Without an inventory the weapon references stay null, the camera control gets a null
    // `weaponObj`, and fire() does nothing.
    if (options.inventory) {
        weaponObj = world.spawnObject("Weapons");
        weaponObj->setActive(false);
        weapons = weaponObj->add<PlayerWeapons>();
        weapons->setEnabled(false);
        Ref<SceneObject> gun = SceneObject::create("Pistol", *weaponObj);
        pistol = gun->add<WeaponBehavior>();
        pistol->setEnabled(false);
        weaponObj->setActive(true);
        weapons->CurrentWeaponBehaviorComponent = pistol;
    }

    camera = world.spawnObject("Main Camera");
    camera->setActive(false);
    camera->setTag("MainCamera");
    auto& cam = camera->add<engine::Camera>();
    auto& control = camera->add<PlayerCameraControl>();
    control.setEnabled(false);
    control.playerObj = playerObj;
    control.weaponObj = weaponObj;
    camera->setActive(true);

    if (options.hub) {
        Ref<SceneObject> hubObj = world.spawnObject("Hub");
        hubObj->setActive(false);
        hub = hubObj->add<GameManagerController>();
        // One camera fills both roles.
        hub->mainCamera = cam;
        hub->weaponCamera = cam;
        hubObj->setActive(true);
    }
    world.frame();
}

Ref<AIMotorController> NpcRig::npc(const std::string& name, Vector3 at,
                                   const std::function<void(AIMotorController&)>& setUp, Parts parts) {
    Ref<SceneObject> o = world.spawnObject(name);
    o->setActive(false);
    o->transform().setPosition(at);
    if (parts.agent) o->add<engine::NavAgent>();
    if (parts.animator) o->add<engine::Animator>().setController("NpcBasic");
    if (parts.health) o->add<AIDamageComponent>().hitPoints = 100;
    if (parts.brain) o->add<AIAttackBrainController>();
    if (parts.bodyCollider) {
        Ref<SceneObject> body = SceneObject::create("Body", *o);
        body->setLayer(13);
        auto& c = body->add<engine::CapsuleCollider>();
        c.setCenter({0, 0.9f, 0});
        c.setHeight(1.8f);
        c.setRadius(0.35f);
    }
    auto& motor = o->add<AIMotorController>();
    // Walls alone count for sight. The search mask adds layer 11, used by the player and its lean
    // object, and layer 13, used by NPC bodies.
    motor.sightDetectionLayer = engine::LayerMask::of(wallLayer);
    motor.searchMask = engine::LayerMask::of(wallLayer) | engine::LayerMask::of(11) | engine::LayerMask::of(13);
    // Runs last before activation, so a test can override any default above and the motor becomes
    // active with the final values.
    if (setUp) setUp(motor);
    o->setActive(true);
    return motor;
}

Ref<SceneObject> NpcRig::path(const std::string& name, std::initializer_list<Vector3> points) {
    Ref<SceneObject> o = world.spawnObject(name);
    o->setActive(false);
    int i = 0;
    for (const Vector3& p : points) {
        // Points are numbered from 1 in the order given. The group component is added only after
        // all of them are children.
        Ref<SceneObject> point = SceneObject::create(name + " " + std::to_string(++i), *o);
        point->transform().setPosition(p);
    }
    o->add<MWaypointGroup>();
    o->setActive(true);
    return o;
}

void NpcRig::fire(bool silent) {
    if (!pistol) return;
    // The result is ignored, so a silent shot may be recorded as an ordinary one; canSilence()
    // tells a test beforehand whether silence has any effect.
    setSilent(*pistol, silent);
    pistol->shootStartTime = engine::time();
}

void NpcRig::placePlayer(Vector3 at) { playerObj->transform().setPosition(at); }

// Counted in unscaled time, so a changed time scale does not alter how long this runs.
void NpcRig::seconds(double s) { world.runUntil(engine::unscaledTime() + s); }

template <class W>
constexpr bool hasSilentShots() {
    // The check has to depend on a template parameter: for a fixed type an absent member would be
    // a compile error instead of false.
    return requires(W& w) { w.silentShots; };
}

bool canSilence() { return hasSilentShots<WeaponBehavior>(); }

}  // namespace npc_test
