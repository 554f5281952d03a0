#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/AimIkReferencesController.h"
#include "enemies/LocationDamage.h"
#include "player/FPSPlayer.h"

namespace {

AIMotorController* combatMotor(const char* name) {
    engine::SceneObject* o = engine::findObject(name);
    return o ? o->find<AIMotorController>() : nullptr;
}

// The combat scene driven by its autopilot.
struct Fight {
    engine::test::World world;
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("NpcCombat");
    Fight() {
        EXPECT_TRUE(engine::Scenes::load("NpcCombatTest"));
        engine::Engine::setAutopilot(pilot.get());
    }
    ~Fight() { engine::Engine::setAutopilot(nullptr); }
};

TEST(NpcCombatTest, TheCharactersShootSwingAndFleeAtThePlayer) {
    engine::LogCapture log;
    Fight fight;
    // Who hurt the player, frame by frame.
    int bySoldier = 0, byRifleman = 0, byCompanion = 0;
    float hitPoints = 0.0f;
    bool fleerHunted = false;
    while (engine::time() < 45.0f) {
        fight.world.frame();
        if (const AIMotorController* fleer = combatMotor("Fleer")) fleerHunted |= fleer->huntPlayer;
        const FPSPlayer* player = FPSPlayer::instance.get();
        ASSERT_TRUE(player);
        if (player->hitPoints < hitPoints && player->attacker) {
            const std::string& by = player->attacker->object().name();
            bySoldier += by == "Soldier";
            byRifleman += by == "Rifleman";
            byCompanion += by == "Companion";
        }
        hitPoints = player->hitPoints;
    }
    EXPECT_GT(bySoldier, 0);
    EXPECT_GT(byRifleman, 0);  // pooled bullets that arrived
    EXPECT_EQ(byCompanion, 0);
    EXPECT_GE(engine::test::linesWith(log, "[NpcCombat] Rifleman burst 3 player hp"), 2);
    // The zombie's swings at tier 6: 12 x 1.2.
    EXPECT_GE(engine::test::linesWith(log, "[NpcCombat] melee Zombie 14.4"), 3);
    EXPECT_EQ(engine::test::linesWith(log, "[NpcCombat] melee"), engine::test::linesWith(log, "melee Zombie 14.4"));
    // The fleer ran off after its burst and came back hunting.
    EXPECT_GE(engine::test::linesWith(log, engine::LogLevel::Error, "Fleeing"), 1);
    EXPECT_GE(engine::test::linesWith(log, engine::LogLevel::Error, "back from attack from flee"), 1);
    EXPECT_TRUE(fleerHunted);
    // Six brains, three pooled aim targets: the other three got objects of their own.
    auto* pool = engine::findFirstOfType<AimIkReferencesController>();
    ASSERT_TRUE(pool);
    for (const engine::Ref<AimIkRef>& ref : pool->IkReferences) EXPECT_FALSE(ref->IsAvailable);
    int own = 0;
    for (const char* name : {"Soldier", "Rifleman", "Sniper", "Fleer", "Companion", "Zombie"}) {
        ASSERT_TRUE(combatMotor(name)) << name;
        const AIAttackBrainController* brain = combatMotor(name)->NPCAttackComponent.get();
        ASSERT_TRUE(brain && brain->AIMIK) << name;
        own += brain->AIMIK->find<AimIkRef>() ? 0 : 1;
    }
    EXPECT_EQ(own, 3);
}

TEST(NpcCombatTest, SteadyFramesOfTheFightAllocateNothing) {
    Fight fight;
    // Past the pools' filling and the walk to the companion (routine frames reach their most in
    // use by then); the next 5 s hold the soldier's shots, two rifleman bursts of bullets, a fleer
    // burst, the companion's shots and the zombie's swings.
    fight.world.runUntil(36.0);
    engine::Log::setEnabled(false);  // the driver's own lines are not the game's frames
    engine::test::AllocationScope allocations;
    fight.world.runFrames(300);
    const uint64_t count = allocations.count();
    engine::Log::setEnabled(true);
    EXPECT_EQ(count, 0u);
}

TEST(NpcCombatTest, ACopiedCharacterOwnsItsBodyParts) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> copy = engine::create("TestSoldier");
    ASSERT_TRUE(copy);
    copy->setActive(true);
    const AIMotorController* own = copy->find<AIMotorController>();
    std::vector<LocationDamage*> parts;
    copy->findAllInChildren<LocationDamage>(parts, true);
    ASSERT_EQ(parts.size(), 6u);  // head, hips, chest, two legs and the ragdoll's arm
    for (const LocationDamage* part : parts) EXPECT_EQ(part->AIComponent.get(), own) << part->object().name();
}

}  // namespace
