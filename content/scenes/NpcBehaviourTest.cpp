// NpcBehaviourTest: characters spawning, seeing and hearing, watching, patrolling, following the
// player as a companion and hunting him, on a 60 x 60 m floor with a runway to the east, a 3 m
// wall and a low wall. The first-person player rig with the gameplay services, "NPC Manager", the
// paths "PathABC" and "PathOne" and three wander regions. NPCs: a watcher, a patroller, a
// patrol-once patroller, a wanderer, a hunter 100 m away, a companion, a head-hunt token collector
// in wander mode with two tokens, one standing 5 m off the mesh and a zombie that a launcher
// stand-in starts after 2 s. A driver logs "[NpcBehaviour] <npc> <routine> target=<name>" on every
// change of running routine or target. The autopilot "NpcBehaviour" crouches behind the watcher,
// fires out of the patroller's sight, walks the companion about and waits for the hunter.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "content/scenes/NpcSceneParts.h"
#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WanderRegion.h"
#include "modes/botmatch/CollectableTocken.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

using npc_scene::npc;
using npc_scene::path;
using npc_scene::say;

constexpr int tokenLayer = 20;

Ref<WanderRegion> region(const char* name, Vector3 centre, float radius) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(centre);
    greybox::look(*o, "Cylinder", {0.3f, 0.05f, 0.3f}, "PatrolRegion", {0.2f, 0.6f, 0.9f, 1});
    auto& r = o->add<WanderRegion>();
    r.radius = radius;
    r.minWaypoints = 3;
    r.maxWaypoints = 5;
    return r;
}

void token(const char* name, Vector3 at, int side) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setActive(false);  // its lifetime starts when it is enabled
    o->setLayer(tokenLayer);
    o->transform().setPosition(at);
    auto& c = o->add<engine::SphereCollider>();
    c.setRadius(0.4f);
    c.setTrigger(true);
    auto& tocken = o->add<CollectableTocken>();
    tocken.ReleasedFaction = side;
    tocken.StayTime = 3600.0f;  // the tokens lie there for the whole run
    greybox::look(*o, "Sphere", {0.4f, 0.4f, 0.4f}, "HeadHuntToken", {0.9f, 0.8f, 0.1f, 1});
    o->setActive(true);
}

// Starts its zombie's behaviour on the motor after `delay` s, as a zombie launcher does.
class NpcBehaviourLauncher : public engine::Behaviour {
    ENGINE_COMPONENT(NpcBehaviourLauncher, engine::Behaviour)

public:
    Ref<AIMotorController> zombie;
    float delay = 2.0f;

protected:
    void onFrame() override {
        if (launched || !zombie || engine::time() < delay) return;
        launched = true;
        zombie->startRoutine("SpawnNPC");
        say("[NpcBehaviour] %s released", zombie->name().c_str());
    }

private:
    bool launched = false;
};

// The routine that shows what an NPC does, the engagement loop first.
const char* runningRoutine(const AIMotorController& m) {
    for (const char* name : {"AttackTarget", "Patrol", "StandWatch", "SpawnNPC"})
        if (m.isRoutineRunning(name)) return name;
    return "none";
}

// Logs every change of an NPC's running routine or target.
class NpcBehaviourDriver : public engine::Behaviour {
    ENGINE_COMPONENT(NpcBehaviourDriver, engine::Behaviour)

public:
    std::vector<Ref<AIMotorController>> npcs;

protected:
    void onStart() override { seen.resize(npcs.size()); }

    void onLateFrame() override {
        for (size_t i = 0; i < npcs.size(); ++i) {
            const AIMotorController* m = npcs[i].get();
            if (!m) continue;
            const char* routine = runningRoutine(*m);
            const engine::Transform* target = m->target.get();
            if (routine == seen[i].routine && target == seen[i].target) continue;
            seen[i] = {routine, target};
            say("[NpcBehaviour] %s %s target=%s", m->name().c_str(), routine,
                target ? target->object().name().c_str() : "none");
        }
    }

private:
    struct Seen {
        const char* routine = nullptr;
        const engine::Transform* target = nullptr;
    };
    std::vector<Seen> seen;
};

void buildNpcBehaviourTest() {
    npc_scene::buildArena(true);
    // The scene shows behaviour, not a fight: the soldiers' shots do not wear the player down.
    if (Ref<SceneObject> rig = npc_scene::buildPlayer({}).rig)
        if (FPSPlayer* player = rig->findInChildren<FPSPlayer>(true)) player->invulnerable = true;

    const Ref<MWaypointGroup> abc = path("PathABC", {{"A", {-4, 0, 8}}, {"B", {4, 0, 14}}, {"C", {12, 0, 8}}});
    const Ref<MWaypointGroup> one = path("PathOne", {{"One", {22, 0, 20}}});
    const std::vector<Ref<WanderRegion>> regions = {region("RegionWest", {-20, 0, 20}, 6),
                                                    region("RegionNorth", {0, 0, 24}, 5),
                                                    region("RegionSouthWest", {-22, 0, -8}, 5)};

    std::vector<Ref<AIMotorController>> npcs;
    auto add = [&](Ref<AIMotorController> m) {
        if (m) npcs.push_back(m);
        return m;
    };
    add(npc("TestSoldier", "Watcher", {-20, 0, 10}, 0, [](AIMotorController& m) { m.standWatch = true; }));
    add(npc("TestSoldier", "Patroller", {-6, 0, 10}, 0, [&](AIMotorController& m) { m.waypointGroup = abc; }));
    add(npc("TestSoldier", "OnceWalker", {20, 0, 16}, 0, [&](AIMotorController& m) {
        m.waypointGroup = one;
        m.patrolOnce = true;
    }));
    add(npc("TestSoldier", "Wanderer", {-18, 0, 16}, 0, [&](AIMotorController& m) {
        m.UseWanderRegions = true;
        m.WanderRegions = regions;
    }));
    // The hunters jog (3 m/s), so that they reach the player after the companion's orders.
    add(npc("TestSoldier", "Hunter", {100, 0, -20}, 270, [](AIMotorController& m) {
        m.huntPlayer = true;
        m.runSpeed = 3.0f;
    }));
    // It notices enemies only close by, so that it keeps to the player's orders.
    add(npc("TestCompanion", "Companion", {3, 0, -22}, 0, [](AIMotorController& m) { m.attackRange = 5.0f; }));
    token("Token Side 2", {24, 0.5f, 2}, 2);
    token("Token Side 3", {26, 0.5f, 4}, 3);
    add(npc("TestSoldier", "Collector", {22, 0, 0}, 0, [&](AIMotorController& m) {
        m.UseWanderRegions = true;
        m.WanderRegions = {regions[1]};
        m.IsTokenCollector = true;
        m.TokenLayer = engine::LayerMask::of(tokenLayer);
    }));
    add(npc("TestSoldier", "OffMesh", {-25, 0, -35}, 0, [](AIMotorController&) {}));
    Ref<AIMotorController> zombie =
        add(npc("TestZombie", "Zombie", {90, 0, -16}, 270, [](AIMotorController& m) { m.runSpeed = 3.0f; }));
    SceneObject::create("Launcher")->add<NpcBehaviourLauncher>().zombie = zombie;

    auto& driver = SceneObject::create("NpcBehaviourDriver")->add<NpcBehaviourDriver>();
    driver.npcs = npcs;
}

}  // namespace

ENGINE_SCENE(NpcBehaviourTest, Fixture, "characters spawning, sensing, watching, patrolling, following and hunting the player") { buildNpcBehaviourTest(); }

namespace {

using engine::Key;

// Fires the player's weapon: its start-of-fire time, as a shot leaving it sets it; a silenced shot
// only where the weapon can be silenced.
template <class W>
void shoot(W& weapon, bool silent) {
    if constexpr (requires { weapon.silentShots; }) {
        weapon.silentShots = silent;
    } else if (silent) {
        return;
    }
    weapon.shootStartTime = engine::time();
}

// Crouches behind the watcher's back, fires a silenced and then a plain shot out of the
// patroller's sight, makes the companion follow for a 10 m walk, stay, follow again and sends it
// to a floor point, then waits for the hunter.
class NpcBehaviourPilot : public npc_scene::PlayerStepPilot {
protected:
    bool runStep(int step, FPSPlayer&, engine::Transform& body, float now) override {
        switch (step) {
            case 0:
                if (now < 1.0f) return false;
                body.setPosition({-20, 1, 6});  // 4 m behind the watcher, which faces north
                engine::Input::source().keyDown(Key::C);
                say("[NpcBehaviour] the player crouches behind the watcher");
                return true;
            case 1:
                if (now < 1.1f) return false;
                engine::Input::source().keyUp(Key::C);
                return true;
            case 2:
                if (now < 5.0f) return false;
                engine::Input::source().keyDown(Key::C);
                body.setPosition({2, 1, -4});  // south of the wall, the patroller north of it
                say("[NpcBehaviour] the player stands south of the wall");
                return true;
            case 3:
                if (now < 5.1f) return false;
                engine::Input::source().keyUp(Key::C);
                return true;
            case 4:
                if (now < 6.0f) return false;
                fire(true);
                return true;
            case 5:
                if (now < 9.0f) return false;
                fire(false);
                return true;
            case 6:
                if (now < 13.0f) return false;
                body.setPosition({3, 1, -18});
                command("follow");
                walkStart = now;
                return true;
            case 7:  // 10 m east over 2 s
                body.setPosition({3 + 5.0f * std::min(now - walkStart, 2.0f), 1, -18});
                if (now < walkStart + 5.0f) return false;
                command("stay");
                return true;
            case 8:
                if (now < walkStart + 7.0f) return false;
                command("follow");
                return true;
            case 9:
                if (now < walkStart + 7.5f) return false;
                if (NPCRegistry* registry = NPCRegistry::instance.get()) registry->MoveFolowingNpcs({-5, 0, -24});
                say("[NpcBehaviour] the player orders the companion to (-5, -24)");
                return true;
            default:
                return false;
        }
    }

private:
    static AIMotorController* companion() {
        SceneObject* o = engine::findObject("Companion");
        return o ? o->find<AIMotorController>() : nullptr;
    }
    static void command(const char* what) {
        AIMotorController* c = companion();
        if (!c) return;
        c->CommandNPC();
        say("[NpcBehaviour] the player uses the companion (%s): following %s", what, c->followPlayer ? "yes" : "no");
    }
    static void fire(bool silent) {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        WeaponBehavior* weapon = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
        if (!weapon) return;
        shoot(*weapon, silent);
        say("[NpcBehaviour] the player fires %s", silent ? "the silenced pistol" : "the pistol");
    }

    float walkStart = 0.0f;
};

}  // namespace

ENGINE_AUTOPILOT(NpcBehaviour, NpcBehaviourPilot, "NpcBehaviourTest: walks the player past the characters and prints what they do")
