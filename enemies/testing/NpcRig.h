#pragma once
// A level for the NPC motor tests and benchmarks, on a fresh headless world: a walkable floor
// x in [-15, 115], z in [-15, 15] (top at y = 0), a wall 3 m tall on layer 9 across x in [-5, 5]
// at z = 8, the "NPC Manager", the gameplay hub with its main camera and the player (capsule 2 m,
// lean object, walker, inventory with a pistol) standing at the origin, facing +z. NPCs are made
// with `npc`, set up before they are activated, as spawners do.
#include <functional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/math/vector3.h"
#include "engine/testing/world.h"

class AIAttackBrainController;
class AIDamageComponent;
class AIMotorController;
class FPSRigidBodyWalker;
class GameManagerController;
class NPCRegistry;
class PlayerWeapons;
class WeaponBehavior;
namespace engine {
class Animator;
class CapsuleCollider;
class NavAgent;
}  // namespace engine

namespace npc_test {

inline constexpr int wallLayer = 9;

struct RigOptions {
    bool hub = true;        // the gameplay hub (and with it the player links)
    bool inventory = true;  // the player's weapon inventory
};

// What an NPC is made of.
struct NpcParts {
    bool agent = true;
    bool animator = true;
    bool brain = true;
    bool health = true;
    bool bodyCollider = true;  // a capsule on layer 13
};

struct NpcRig {
    using Options = RigOptions;
    using Parts = NpcParts;
    NpcRig() : NpcRig(Options{}) {}
    explicit NpcRig(Options options);

    engine::test::World world;
    engine::Ref<engine::SceneObject> playerObj, leanObj, camera, weaponObj;
    engine::Ref<FPSRigidBodyWalker> walker;
    engine::Ref<engine::CapsuleCollider> capsule;
    engine::Ref<PlayerWeapons> weapons;
    engine::Ref<WeaponBehavior> pistol;
    engine::Ref<GameManagerController> hub;
    engine::Ref<NPCRegistry> registry;

    // An NPC at `at` facing +z, with a navigation agent, the "NpcBasic" animator, 100 hit points, a
    // weapon brain and a body capsule; `setUp` runs before it is activated.
    engine::Ref<AIMotorController> npc(const std::string& name, engine::Vector3 at,
                                       const std::function<void(AIMotorController&)>& setUp = {}, Parts parts = {});
    // A patrol path with points at `points`.
    engine::Ref<engine::SceneObject> path(const std::string& name, std::initializer_list<engine::Vector3> points);

    // The player fires the pistol now (aloud, or silently).
    void fire(bool silent = false);
    void placePlayer(engine::Vector3 at);
    void frames(int count) { world.runFrames(count); }
    void seconds(double s);
};

// Whether the weapon's shots can be made silent in this build.
bool canSilence();

}  // namespace npc_test
