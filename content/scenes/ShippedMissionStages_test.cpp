// Every mission stage of the shipped scenes can be played: each entry draws from at least one
// template, each template carries what the stage wires (health, motor, brain, gun and aim), and
// every stage counts at least one enemy. A planted scene shows that each fault is named, and that
// its stage still creates and wires what it can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/nav/nav_agent.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "missions/CharacterHealth.h"
#include "missions/PatchActivationController.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"

// A cover enemy without its aim driver: the stage cannot point its aim at the player.
ENGINE_TEMPLATE(StageEnemyWithoutAimTest) {
    root.setActive(false);
    root.add<CharacterHealth>();
    root.add<PlayerMovementController>();
    root.add<AIBrain>();
    root.add<engine::NavAgent>().stoppingDistance = 0.5f;  // as every cover enemy's agent
    root.add<engine::AimSolver>();
    engine::SceneObject::create("Gun", root)->add<AIFireBrain>();
}

// One fault per stage, every stage dormant.
ENGINE_SCENE(FaultyStagesTestScene) {
    auto dormant = [](const char* name) {
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
        o->setActive(false);
        return o;
    };
    EnemyClassification noTemplate;
    EnemyClassification noAim;
    noAim.enemyPrefab = {engine::Ref<engine::SceneObject>(engine::Templates::get("StageEnemyWithoutAimTest"))};
    dormant("NoTemplate")->add<PatchActivationController>().enemyClassificationObjects = {noTemplate};
    dormant("NoAim")->add<PatchActivationController>().enemyClassificationObjects = {noAim};
    dormant("Empty")->add<PatchActivationController>();
    dormant("EmptyPlaced")->add<PatchController>();
    dormant("EmptyCover")->add<PatchCover>();
}

namespace {

// What `entry`'s templates lack of what the stage wires.
void templateFaults(const std::string& where, const EnemyClassification& entry, std::vector<std::string>& out) {
    if (entry.enemyPrefab.empty()) out.push_back(where + " has no template");
    for (const engine::Ref<engine::SceneObject>& prototype : entry.enemyPrefab) {
        if (!prototype) {
            out.push_back(where + " names a missing template");
            continue;
        }
        const std::string name = where + " template \"" + prototype->name() + "\" has no ";
        if (!prototype->find<CharacterHealth>()) out.push_back(name + "CharacterHealth");
        if (!prototype->find<PlayerMovementController>()) out.push_back(name + "PlayerMovementController");
        if (!prototype->find<AIBrain>()) out.push_back(name + "AIBrain");
        if (!prototype->findInChildren<AIFireBrain>(true)) out.push_back(name + "AIFireBrain");
        if (!prototype->findInChildren<engine::AimDriver>(true)) out.push_back(name + "AimDriver");
        if (!prototype->findInChildren<engine::AimSolver>(true)) out.push_back(name + "AimSolver");
    }
}

// The faults of the loaded scene's stages, each line starting with the scene and the stage.
std::vector<std::string> stageFaults(const std::string& scene, int& stages) {
    std::vector<std::string> out;
    std::vector<PatchActivationController*> released;
    engine::findAllOfType(released, true);
    for (const PatchActivationController* s : released) {
        ++stages;
        const std::string where = scene + ": " + s->object().path();
        if (s->externalEnemiesCount + static_cast<int>(s->enemyClassificationObjects.size()) < 1)
            out.push_back(where + " counts no enemy");
        for (size_t i = 0; i < s->enemyClassificationObjects.size(); ++i)
            templateFaults(where + " entry " + std::to_string(i), s->enemyClassificationObjects[i], out);
    }
    std::vector<PatchController*> placed;
    engine::findAllOfType(placed, true);
    for (const PatchController* s : placed) {
        ++stages;
        if (s->patchEnemies.empty()) out.push_back(scene + ": " + s->object().path() + " counts no enemy");
    }
    std::vector<PatchCover*> cover;
    engine::findAllOfType(cover, true);
    for (const PatchCover* s : cover) {
        ++stages;
        if (s->enemies < 1) out.push_back(scene + ": " + s->object().path() + " counts no enemy");
    }
    return out;
}

TEST(ShippedMissionStages, EveryStageCountsEnemiesItCanWire) {
    int stages = 0;
    std::vector<std::string> faults;
    for (const std::string& name : engine::Scenes::registeredNames()) {
        engine::test::World world;
        engine::LogCapture quiet;
        engine::Scenes::load(name);
        world.frame();  // the load applies at the end of this frame
        for (std::string& f : stageFaults(name, stages)) faults.push_back(std::move(f));
    }
    EXPECT_GE(stages, 8);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "FaultyStagesTestScene: NoTemplate entry 0 has no template",
                          "FaultyStagesTestScene: NoAim entry 0 template \"StageEnemyWithoutAimTest\" has no AimDriver",
                          "FaultyStagesTestScene: Empty counts no enemy",
                          "FaultyStagesTestScene: EmptyPlaced counts no enemy",
                          "FaultyStagesTestScene: EmptyCover counts no enemy",
                      }));
}

// At run time the faulty entries are named too: nothing is created for the entry without a
// template (its count stays), and the enemy without an aim driver is created with everything
// else wired.
TEST(ShippedMissionStages, FaultyEntriesAreNamedAtRunTimeAndTheRestIsWired) {
    engine::test::World world;
    engine::Scenes::load("FaultyStagesTestScene");
    world.frame();
    engine::LogCapture log;
    engine::Ref<engine::SceneObject> player = engine::SceneObject::create("Player");
    for (const char* name : {"NoTemplate", "NoAim"}) {
        engine::SceneObject* o = nullptr;
        std::vector<engine::SceneObject*> all;
        engine::allObjects(all);
        for (engine::SceneObject* candidate : all)
            if (candidate->name() == name) o = candidate;
        ASSERT_TRUE(o);
        o->find<PatchActivationController>()->target = engine::Ref<engine::Transform>(&player->transform());
        o->setActive(true);
    }
    world.runFrames(3);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "\"NoTemplate\": entry 0 has no enemy template"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error,
                                      "enemy template \"StageEnemyWithoutAimTest\" has no AimDriver"),
              1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "StageEnemyWithoutAimTest\" has no"), 1);
    engine::SceneObject* noTemplate = engine::findObject("NoTemplate");
    ASSERT_TRUE(noTemplate);
    EXPECT_EQ(noTemplate->transform().childCount(), 0u);
    EXPECT_EQ(noTemplate->find<PatchActivationController>()->enemyCount, 1);
    engine::SceneObject* noAim = engine::findObject("NoAim");
    ASSERT_TRUE(noAim);
    ASSERT_EQ(noAim->transform().childCount(), 1u);
    const engine::SceneObject& copy = noAim->transform().child(0).object();
    EXPECT_TRUE(copy.activeSelf());
    EXPECT_EQ(copy.find<PlayerMovementController>()->playerTransform.get(), &player->transform());
    EXPECT_EQ(copy.find<AIBrain>()->potentialTarget.get(), &player->transform());
}

}  // namespace
