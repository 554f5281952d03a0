// NpcRegistryTest: the first-person player rig with the gameplay services on a 60 x 60 m floor, the
// "NPC Manager" and characters of several sides: two following companions near the player's start,
// a hunter, a side-5 and a side-6 character 8 m apart, one placed before "NPC Manager" (enabled
// before the registry wakes) and a pooled one switched off and on again every 2 s. A driver asks
// the registry for every character's target every 0.3 s and logs each change. The autopilot
// "NpcRegistry" walks the player up the floor past them, crouches and lies prone.
// "NpcRegistryTestCrowd" adds 200 characters of mixed sides, distances and health.
#include <cstdio>
#include <string_view>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "content/scenes/held_keys.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

}  // namespace

// A character for the registry: its animator, its motor (never started), 100 hit points, a body capsule on the enemy body-part
// layer and a voice source.
ENGINE_TEMPLATE(RegistryTestNpc) {
    root.setLayer(13);
    // Standing characters: the driver below asks for their targets, they never start a behaviour.
    root.add<engine::Animator>().setController("NpcBasic");
    auto& motor = root.add<AIMotorController>();
    motor.activateOnStart = false;
    auto& health = root.add<AIDamageComponent>();
    health.hitPoints = 100;
    motor.CharacterDamageComponent = health;
    auto& body = root.add<engine::CapsuleCollider>();
    body.setRadius(0.35f);
    body.setHeight(1.8f);
    body.setCenter({0, 0.9f, 0});
    auto& voice = root.add<engine::AudioSource>();
    voice.playOnEnable = false;
    motor.vocalFx = voice;
    greybox::look(root, "Capsule", {0.7f, 0.9f, 0.7f}, "RegistryTestNpc", {0.6f, 0.25f, 0.2f, 1}, {0, 0.9f, 0});
}

namespace {

// Lines of the scene, made without allocating: the steady frames are checked to allocate nothing.
template <class... A>
void npcRegistryTestSay(const char* format, A... args) {
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    engine::logInfo(std::string_view(line));
}

// Every 0.3 s: the target query for every listed, active character, and a line for each change
// of target. Every 2 s the pooled character is switched off and on again.
class RegistryTestDriver : public engine::Behaviour {
    ENGINE_COMPONENT(RegistryTestDriver, engine::Behaviour)

public:
    Ref<SceneObject> pooled;
    bool logChanges = true;
    static constexpr float queryPeriod = 0.3f;
    static constexpr float poolPeriod = 2.0f;

protected:
    void onStart() override { lastTargets.reserve(256); }

    void onFrame() override {
        const float now = engine::time();
        if (pooled && now >= nextPool) {
            nextPool = now + poolPeriod;
            if (now > 0.0f) {
                pooled->setActive(false);
                pooled->setActive(true);
            }
        }
        if (now < nextQuery) return;
        nextQuery = now + queryPeriod;
        NPCRegistry* registry = NPCRegistry::instance.get();
        if (!registry) return;
        // The list is only ever appended to, so entry i keeps its place.
        while (lastTargets.size() < registry->Npcs.size()) lastTargets.emplace_back();
        for (size_t i = 0; i < registry->Npcs.size(); ++i) {
            AIMotorController* registryNpc = registry->Npcs[i].get();
            if (!registryNpc || !registryNpc->object().activeInHierarchy() || !registryNpc->myTransform) continue;
            registry->FindClosestTarget(&registryNpc->object(), *registryNpc, registryNpc->myTransform->position(), registryNpc->attackRange,
                                        registryNpc->factionNum);
            if (registryNpc->target == lastTargets[i]) continue;
            lastTargets[i] = registryNpc->target;
            if (logChanges)
                npcRegistryTestSay("[RegistryTest] %s -> %s", registryNpc->name().c_str(),
                    registryNpc->target ? registryNpc->target->object().name().c_str() : "none");
        }
    }

private:
    std::vector<Ref<engine::Transform>> lastTargets;
    float nextQuery = 0.0f;
    float nextPool = 0.0f;
};

Ref<AIMotorController> registryNpc(const char* name, int side, Vector3 at) {
    Ref<SceneObject> o = engine::create("RegistryTestNpc", at, engine::Quaternion::identity());
    if (!o) return {};
    o->setName(name);
    auto* motor = o->find<AIMotorController>();
    motor->factionNum = side;
    return *motor;
}

void buildNpcRegistryTest(bool crowd) {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({60, 1, 60});
    greybox::look(*floor, "Box", {60, 1, 60}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});

    // Ahead of "NPC Manager": enabled before the registry wakes.
    registryNpc("Early", 3, {-20, 0, 20});
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {0, 0, -24}, engine::Quaternion::identity());
    if (rig) {
        gameplay_content::addWeaponCamera(*rig);
        rig->setActive(true);
        gameplay_content::placeGameplayServices(rig.get());
    }

    for (const auto& [name, x] : {std::pair{"Companion 1", -3.0f}, std::pair{"Companion 2", 3.0f}}) {
        Ref<AIMotorController> companion = registryNpc(name, 1, {x, 0, -27});
        companion->followOnUse = true;
        companion->followPlayer = true;
    }
    registryNpc("Hunter", 2, {-20, 0, -8})->huntPlayer = true;
    registryNpc("Side 5", 5, {9, 0, 6});
    registryNpc("Side 6", 6, {9, 0, 14});
    Ref<AIMotorController> pooled = registryNpc("Pooled", 4, {22, 0, -18});

    if (crowd)
        for (int i = 0; i < 200; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "Crowd %d", i);
            const float x = static_cast<float>((i * 37) % 56) - 28.0f;
            const float z = static_cast<float>((i * 23) % 56) - 28.0f;
            Ref<AIMotorController> one = registryNpc(name, 3 + i % 7, {x, 0, z});
            one->CharacterDamageComponent->hitPoints = 1 + (i * 13) % 100;
            one->attackRange = 10.0f + static_cast<float>((i * 7) % 30);
        }

    auto& driver = SceneObject::create("RegistryTestDriver")->add<RegistryTestDriver>();
    driver.pooled = pooled ? Ref<SceneObject>(pooled->object()) : Ref<SceneObject>{};
    driver.logChanges = !crowd;
}

}  // namespace

ENGINE_SCENE(NpcRegistryTest, Fixture,
             "the NPC registry with characters of several sides around the player, asked for targets") {
    buildNpcRegistryTest(false);
}
ENGINE_SCENE(NpcRegistryTestCrowd, Fixture, "NpcRegistryTest with 200 characters of mixed sides") {
    buildNpcRegistryTest(true);
}

namespace {

using engine::Key;

// Walks the player up the floor, past the side-5 and side-6 pair, crouching and lying prone on
// the way; each change of posture is logged.
class NpcRegistryPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSRigidBodyWalker* walker = FPSPlayer::instance ? FPSPlayer::instance->FPSWalkerComponent.get() : nullptr;
        if (!walker) return;
        const float z = walker->transform().position().z;
        const float now = engine::time();
        switch (leg) {
            case 0: next(now > 0.8f); break;
            case 1: hold(Key::W); next(z > -4.0f); break;
            case 2: release(Key::W); tap(Key::C); next(walker->crouched && framesInLeg > 30); break;
            case 3: hold(Key::W); next(z > 2.0f); break;
            case 4: release(Key::W); tap(Key::C); next(!walker->crouched && framesInLeg > 60); break;
            case 5: tap(Key::X); next(walker->prone && framesInLeg > 60); break;
            case 6: next(framesInLeg > 120); break;
            case 7: tap(Key::X); next(!walker->prone && framesInLeg > 60); break;
            case 8: hold(Key::W); next(z > 10.0f); break;
            case 9: release(Key::W); break;
            default: break;
        }
        ++framesInLeg;
    }

    void frameEnd() override {
        const FPSRigidBodyWalker* walker = FPSPlayer::instance ? FPSPlayer::instance->FPSWalkerComponent.get() : nullptr;
        if (!walker) return;
        const char* posture = walker->prone ? "prone" : (walker->crouched ? "crouched" : "standing");
        if (posture != lastPosture) {
            const Vector3 p = walker->transform().position();
            npcRegistryTestSay("[RegistryTest] the player is %s at (%.1f, %.1f)", posture, p.x, p.z);
        }
        lastPosture = posture;
    }

private:
    void next(bool done) {
        if (!done) return;
        release(tapped);
        ++leg;
        framesInLeg = -1;
    }
    void hold(Key key) { keys.hold(key); }
    void release(Key key) { keys.release(key); }
    // Down for the first three frames of the leg.
    void tap(Key key) {
        if (framesInLeg == 0) {
            hold(key);
            tapped = key;
        }
        if (framesInLeg == 3) release(key);
    }

    int leg = 0;
    int framesInLeg = 0;
    Key tapped = Key::None;
    pilot_keys::HeldKeys keys;
    const char* lastPosture = "standing";
};

}  // namespace

ENGINE_AUTOPILOT(NpcRegistry, NpcRegistryPilot,
                 "NpcRegistryTest: walks the player past the characters, crouches and lies prone")
