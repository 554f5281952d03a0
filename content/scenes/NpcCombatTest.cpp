// NpcCombatTest: characters fighting the player and each other on the behaviour scene's floor and
// walls: a hitscan soldier and a rifleman firing pooled bullets 12 m north of the player's open
// spot, a sniper further off, a fleer that runs along its path after every burst and comes back
// hunting, a zombie released after 14 s and a companion on the player's side. The gameplay
// services with six pooled bullets, three pooled aim targets, a metal wall, a cover dummy with a
// hit box, the damage-direction indicator, camera shake and difficulty level 6. A driver logs
// "[NpcCombat] <npc> burst <shots> player hp <hp>" at the end of every burst and
// "[NpcCombat] melee <npc> <damage>" for every melee hit. The autopilot "NpcCombat" stands the
// player in the open, hides him behind the wall, crouches there until the zombie has hit him and
// walks him to the companion.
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
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_config.h"
#include "engine/physics/physics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/AimIkReferencesController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/MWaypointGroup.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "player/FPSPlayer.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"
#include "player/PlayerCameraControl.h"
#include "player/WeaponBehavior.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

using npc_scene::say;

constexpr int playerLayer = 11;
constexpr int bodyPartLayer = 13;

// A copy of `templateName` set up by `setUp` and then activated; its shots see the walls, the
// player and the characters' body parts.
template <class F>
Ref<AIMotorController> combatNpc(const char* templateName, const char* name, Vector3 at, float yaw, F&& setUp) {
    return npc_scene::npc(templateName, name, at, yaw, [&](AIMotorController& m) {
        m.searchMask = engine::LayerMask::of(npc_scene::wallLayer) | engine::LayerMask::of(playerLayer) |
                       engine::LayerMask::of(bodyPartLayer);
        setUp(m);
    });
}

// On the zombie: logs each of its swings that hurt the player (the swing clips' event reaches
// every receiver on the object, the brain first).
class NpcCombatMeleeWatch : public engine::Behaviour {
    ENGINE_COMPONENT(NpcCombatMeleeWatch, engine::Behaviour)

public:
    void MeleeHit() {
        const FPSPlayer* player = FPSPlayer::instance.get();
        const AIAttackBrainController* brain = find<AIAttackBrainController>();
        if (!player || !brain || player->hitPoints >= hitPointsBefore || player->attacker.get() != &transform()) return;
        hitPointsBefore = player->hitPoints;
        say("[NpcCombat] melee %s %.1f", object().name().c_str(), brain->damage);
    }

protected:
    void onFrame() override {
        if (const FPSPlayer* player = FPSPlayer::instance.get()) hitPointsBefore = player->hitPoints;
    }

private:
    float hitPointsBefore = 0.0f;
};

// Releases the zombie at its time and logs the end of every burst of the ranged characters.
class NpcCombatDriver : public engine::Behaviour {
    ENGINE_COMPONENT(NpcCombatDriver, engine::Behaviour)

public:
    std::vector<Ref<AIMotorController>> shooters;
    Ref<AIMotorController> zombie;
    float zombieRelease = 14.0f;

protected:
    void onStart() override { bursts.resize(shooters.size()); }

    void onLateFrame() override {
        if (!released && zombie && engine::time() >= zombieRelease) {
            released = true;
            zombie->startRoutine("SpawnNPC");
            say("[NpcCombat] %s released", zombie->name().c_str());
        }
        const FPSPlayer* player = FPSPlayer::instance.get();
        for (size_t i = 0; i < shooters.size(); ++i) {
            const AIMotorController* m = shooters[i].get();
            const AIAttackBrainController* brain = m ? m->NPCAttackComponent.get() : nullptr;
            if (!brain) continue;
            Burst& b = bursts[i];
            if (!brain->doneShooting) {
                if (!b.running) b = {true, 0, brain->shootStartTime - 1.0f};
                if (brain->shootStartTime != b.lastShot) {
                    b.lastShot = brain->shootStartTime;
                    ++b.shots;
                }
            } else if (b.running) {
                b.running = false;
                say("[NpcCombat] %s burst %d player hp %.1f", m->name().c_str(), b.shots, player ? player->hitPoints : 0.0f);
            }
        }
    }

private:
    struct Burst {
        bool running = false;
        int shots = 0;
        float lastShot = 0.0f;
    };
    std::vector<Burst> bursts;
    bool released = false;
};

void aimTargets(int count) {
    Ref<SceneObject> o = SceneObject::create("AimTargets");
    auto& pool = o->add<AimIkReferencesController>();
    for (int i = 0; i < count; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "AimTarget %d", i + 1);
        pool.IkReferences.push_back(SceneObject::create(name, *o)->add<AimIkRef>().self());
    }
}

// A cover-mode dummy: a health of 100 behind a hit box on the body-part layer.
void coverDummy(Vector3 at) {
    Ref<SceneObject> o = SceneObject::create("CoverDummy");
    o->setActive(false);
    o->transform().setPosition(at);
    auto& health = o->add<CharacterHealth>();
    Ref<SceneObject> box = SceneObject::create("HitBox", *o);
    box->setLayer(bodyPartLayer);
    box->transform().setLocalPosition({0, 1.0f, 0});
    box->add<engine::BoxCollider>().setSize({0.5f, 1.8f, 0.4f});
    box->add<BodyPartHealth>().TargetOveride = health;
    greybox::look(*box, "Box", {0.5f, 1.8f, 0.4f}, "CoverDummy", {0.7f, 0.6f, 0.4f, 1});
    o->setActive(true);
}

void buildNpcCombatTest() {
    npc_scene::buildArena(false)->add<ImpactInteractable>().impactObject = ImpactObjects::Metal;
    // No rank table: the difficulty stays at the level set here.
    gameplay_content::ServicesOptions options;
    options.withRankProfile = false;
    const npc_scene::PlayerParts parts = npc_scene::buildPlayer(options);
    if (SceneObject* gameplay = parts.gameplayServices.get()) {
        if (auto* pools = gameplay->find<ImpactsPoolManager>())
            pools->objRegistry[static_cast<size_t>(ImpactObjects::EnemyBullet)].poolSize = 6;
        if (auto* difficulty = gameplay->find<DifficultyScaler>()) difficulty->currentLevel = 6;
    }
    if (SceneObject* rig = parts.rig.get()) {
        // A long fight: enough health to see every burst through.
        if (FPSPlayer* player = rig->findInChildren<FPSPlayer>(true)) player->maximumHitPoints = player->hitPoints = 5000.0f;
        // The shake is the damage feedback; the player's own shots leave the view steady, so the
        // fight's course does not hang on the shake's jolts.
        std::vector<WeaponBehavior*> weapons;
        rig->findAllInChildren(weapons, true);
        for (WeaponBehavior* w : weapons) w->shakeIntensity = 0.0f;
        if (auto* control = rig->findInChildren<PlayerCameraControl>(true)) {
            control->object().add<engine::CameraShake>();
            SceneObject::create("DamageIndicators")->add<engine::DamageIndicatorManager>().playerCamera = control->transform();
        }
    }
    aimTargets(3);
    coverDummy({-6, 0, 6});

    const Ref<MWaypointGroup> flight = npc_scene::path("FleePath", {{"F1", {-20, 0, 20}}, {"F2", {-24, 0, 4}}, {"F3", {-14, 0, 24}}});
    std::vector<Ref<AIMotorController>> shooters;
    auto add = [&](Ref<AIMotorController> m) {
        if (m) shooters.push_back(m);
        return m;
    };
    add(combatNpc("TestSoldier", "Soldier", {-3, 0, 12.4f}, 180, [](AIMotorController& m) { m.standWatch = true; }));
    add(combatNpc("TestRifleman", "Rifleman", {3, 0, 12.4f}, 180, [](AIMotorController& m) { m.standWatch = true; }));
    add(combatNpc("TestSniper", "Sniper", {-15, 0, 25}, 150, [](AIMotorController& m) { m.standWatch = true; }));
    add(combatNpc("TestFleer", "Fleer", {-12, 0, 8}, 120, [&](AIMotorController& m) {
        m.standWatch = true;
        m.waypointGroup = flight;
    }));
    add(combatNpc("TestCompanion", "Companion", {14, 0, -14}, 0, [](AIMotorController& m) { m.standWatch = true; }));
    Ref<AIMotorController> zombie = combatNpc("TestZombie", "Zombie", {20, 0, -22}, 270, [](AIMotorController&) {});
    if (zombie) zombie->object().add<NpcCombatMeleeWatch>();

    auto& driver = SceneObject::create("NpcCombatDriver")->add<NpcCombatDriver>();
    driver.shooters = shooters;
    driver.zombie = zombie;
}

}  // namespace

ENGINE_METHODS(NpcCombatMeleeWatch, MeleeHit)

ENGINE_SCENE(NpcCombatTest, Fixture, "characters firing bursts, bullets and melee swings at the player and at each other") {
    buildNpcCombatTest();
}

namespace {

using engine::Key;

// In the open 12 m from the soldier and the rifleman, behind the wall from 10 s, crouched there
// from 12 s until the zombie has hit him, then a walk to the companion.
class NpcCombatPilot : public npc_scene::PlayerStepPilot {
protected:
    bool runStep(int step, FPSPlayer& player, engine::Transform& body, float now) override {
        switch (step) {
            case 0:
                if (now < 0.5f) return false;
                body.setPosition({0, 1, 0.8f});
                body.setRotation(engine::Quaternion::identity());
                say("[NpcCombat] the player stands in the open");
                return true;
            case 1:
                if (now < 10.0f) return false;
                body.setPosition({0, 1, -1.5f});
                say("[NpcCombat] the player hides behind the wall");
                return true;
            case 2:
                if (now < 12.0f) return false;
                engine::Input::source().keyDown(Key::C);
                say("[NpcCombat] the player crouches");
                return true;
            case 3:
                if (now < 12.1f) return false;
                engine::Input::source().keyUp(Key::C);
                return true;
            case 4:  // until the zombie's first hit, at most until 30 s
                if (!(player.attacker && player.attacker->object().name() == "Zombie") && now < 30.0f) return false;
                say("[NpcCombat] the zombie has reached the player");
                return true;
            case 5:
                if (now < 32.0f) return false;
                engine::Input::source().keyDown(Key::C);
                walkStart = now;
                from = body.position();
                return true;
            case 6:
                if (now < walkStart + 0.1f) return false;
                engine::Input::source().keyUp(Key::C);
                say("[NpcCombat] the player walks to the companion");
                return true;
            case 7: {  // 4 s to the companion's side
                const float t = std::min((now - walkStart) / 4.0f, 1.0f);
                const Vector3 to{13, 1, -12.5f};
                body.setPosition(from + (to - from) * t);
                if (t < 1.0f) return false;
                say("[NpcCombat] the player is by the companion");
                return true;
            }
            default:
                return false;
        }
    }

private:
    float walkStart = 0.0f;
    Vector3 from;
};

}  // namespace

ENGINE_AUTOPILOT(NpcCombat, NpcCombatPilot, "NpcCombatTest: stands the player in the fire, hides, crouches for the zombie and walks to the companion")
