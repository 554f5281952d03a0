// NpcDeathTest: the characters' deaths on a 40 x 40 m floor. The first-person player rig (made
// invulnerable, facing away) with the gameplay services (difficulty level 6, the kill effects at entry 15), the
// player HUD with its damage numbers, kill streaks and tutorial, a kill-effect controller and
// "NPC Manager"; one standing character of each kind 10 m ahead: "TestSoldier", "TestSingleBody",
// "TestAnimDeath", "TestNoDissolve" and "TestBossZombie". A listener logs
// "[NpcDeath] <npc> <step>" for every death step it sees (the two events, the tutorial's count, a
// drop, the removal). The autopilot "NpcDeath" lands the player's hits on their body parts.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
#include "engine/math/quaternion.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/LocationDamage.h"
#include "hud/GameplayTutorialManager.h"
#include "missions/KillEffectController.h"
#include "player/FPSPlayer.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

template <class... A>
void npcDeathTestSay(const char* format, A... args) {
    char line[192];
    std::snprintf(line, sizeof line, format, args...);
    engine::logInfo(std::string_view(line));
}

constexpr const char* cast[][2] = {
    {"TestSoldier", "Soldier"},     {"TestSingleBody", "SingleBody"}, {"TestAnimDeath", "AnimDeath"},
    {"TestNoDissolve", "NoDissolve"}, {"TestBossZombie", "Boss"},
};

// Logs what it can see of each death: the events as they are raised, then, from frame to frame,
// the tutorial's count, new drops and the body's removal.
class NpcDeathListener : public engine::Behaviour {
    ENGINE_COMPONENT(NpcDeathListener, engine::Behaviour)

public:
    std::vector<Ref<AIDamageComponent>> npcs;

    void Died(Ref<AIDamageComponent> npc) {
        if (npc) npcDeathTestSay("[NpcDeath] %s onDeath hit points %d", npc->object().name().c_str(), npc->hitPoints);
    }

protected:
    void onStart() override {
        for (const Ref<AIDamageComponent>& npc : npcs) {
            npc->onDeath.add(*this, &NpcDeathListener::Died);
            const std::string name = npc->object().name();
            npc->onDie.add([name] { npcDeathTestSay("[NpcDeath] %s onDie", name.c_str()); }, self());
            seen.push_back({true, false});
        }
    }

    void onLateFrame() override {
        if (const GameplayTutorialManager* tutorial = GameplayTutorialManager::Instance.get();
            tutorial && tutorial->killCount != tutorialKills) {
            tutorialKills = tutorial->killCount;
            npcDeathTestSay("[NpcDeath] tutorial kills %d", tutorialKills);
        }
        for (size_t i = 0; i < npcs.size(); ++i) {
            const bool present = npcs[i] && npcs[i]->object().activeSelf();
            if (seen[i].present && !present)
                npcDeathTestSay("[NpcDeath] %s removed (%s)", cast[i][1], npcs[i] ? "deactivated" : "destroyed");
            seen[i].present = present;
        }
        const engine::Scene* scene = engine::Scenes::active();
        if (!scene) return;
        int drops = 0;
        for (size_t i = 0; i < scene->rootCount(); ++i) {
            const std::string& name = scene->root(i).name();
            if (name.ends_with("Drop (Clone)")) {
                ++drops;
                if (drops > dropsSeen) npcDeathTestSay("[NpcDeath] drop %s", name.c_str());
            }
        }
        dropsSeen = std::max(dropsSeen, drops);
    }

private:
    struct Seen {
        bool present;
        bool unused;
    };
    std::vector<Seen> seen;
    int tutorialKills = 0;
    int dropsSeen = 0;
};

void buildNpcDeathTest() {
    greybox::solid("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    SceneObject::create("KillEffects")->add<KillEffectController>();
    // Facing away, so that the drawn weapon's own shots leave the characters to the pilot's hits.
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {0, 0, -10}, engine::Quaternion::fromEuler(0, 180, 0));
    if (rig) {
        gameplay_content::addWeaponCamera(*rig);
        rig->setActive(true);
        gameplay_content::ServicesOptions options;
        options.withRankProfile = false;
        Ref<SceneObject> gameplay = gameplay_content::placeGameplayServices(rig.get(), options);
        if (DifficultyScaler* difficulty = gameplay ? gameplay->find<DifficultyScaler>() : nullptr)
            difficulty->currentLevel = 6;
        // The scene shows deaths, not a fight: the soldiers' shots do not wear the player down.
        if (FPSPlayer* player = rig->findInChildren<FPSPlayer>(true)) player->invulnerable = true;
    }

    auto& listener = SceneObject::create("NpcDeathListener")->add<NpcDeathListener>();
    float x = -8.0f;
    for (const auto& [templateName, name] : cast) {
        Ref<SceneObject> o = engine::create(templateName, {x, 0, 0}, engine::Quaternion::fromEuler(0, 180, 0));
        x += 4.0f;
        if (!o) continue;
        o->setName(name);
        AIMotorController* motor = o->find<AIMotorController>();
        motor->standWatch = true;
        motor->huntPlayer = false;
        motor->activateOnStart = true;
        o->setActive(true);
        listener.npcs.push_back(o->find<AIDamageComponent>()->self());
    }
}

}  // namespace

ENGINE_SCENE(NpcDeathTest, Fixture, "the characters' deaths: body-part hits, the death order, ragdolls, body copies, drops, dissolves and removal") {
    buildNpcDeathTest();
}

namespace {

// Lands the player's hits as his weapon would: on a body part, from where he stands.
class NpcDeathPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const float now = engine::time();
        while (next < std::size(plan) && now >= plan[next].at) {
            const Shot& shot = plan[next++];
            strike(shot);
        }
    }

private:
    struct Shot {
        float at;
        const char* npc;
        const char* part;  // path below the character
        float damage;
        const char* what;
        bool special;  // the weapon's special kill effect, pooled entry 15
    };
    static constexpr Shot plan[] = {
        {1.0f, "Soldier", "Hips/Spine/Chest/UpperChest/Neck/Head", 100.0f, "head shot", true},
        {3.0f, "SingleBody", "Hips/Spine/Chest", 50.0f, "body shot", false},
        {3.3f, "SingleBody", "Hips/Spine/Chest", 50.0f, "body shot", false},
        {3.6f, "SingleBody", "Hips/Spine/Chest", 50.0f, "body shot", false},
        {6.0f, "AnimDeath", "Hips/Spine/Chest", 200.0f, "arrow", false},
        {6.5f, "AnimDeath", "Hips/Spine/Chest", 40.0f, "hit on the corpse", false},
        {7.0f, "AnimDeath", "Hips", 40.0f, "hit on the corpse", false},
        {12.0f, "NoDissolve", "Hips/Spine/Chest", 200.0f, "body shot", false},
        {16.0f, "Boss", "Hips/Spine/Chest", 200.0f, "body shot", false},
        {16.5f, "Boss", "Hips/Spine/Chest", 200.0f, "body shot", false},
    };

    static void strike(const Shot& shot) {
        FPSPlayer* player = FPSPlayer::instance.get();
        SceneObject* npc = engine::findObject(shot.npc);
        engine::Transform* part = npc ? npc->transform().find(shot.part) : nullptr;
        LocationDamage* receiver = part ? part->object().find<LocationDamage>() : nullptr;
        if (!player || !receiver) return;
        const Vector3 from = player->transform().position() + Vector3{0, 1.6f, 0};
        const Vector3 dir = (part->position() - from).normalized();
        npcDeathTestSay("[NpcDeath] the player lands a %s on %s", shot.what, shot.npc);
        receiver->ApplyDamage(shot.damage, dir, from, player->transform(), true, false, shot.special, shot.special ? 15 : 0);
        const AIDamageComponent* health = npc->find<AIDamageComponent>();
        if (health) npcDeathTestSay("[NpcDeath] %s hit points %d", shot.npc, health->hitPoints);
    }

    size_t next = 0;
};

}  // namespace

ENGINE_AUTOPILOT(NpcDeath, NpcDeathPilot, "NpcDeathTest: lands the player's hits on each character and prints their death steps")
