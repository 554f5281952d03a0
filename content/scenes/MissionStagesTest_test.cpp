// The stage scenes played through: "StageA" released, cleared and chained to the final "StageB",
// the win panel opened once; a stage switched off and on again; the stages of placed enemies
// counting their bound deaths; the demo's marksman; and a fighting stage allocating nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/test/TestMarksman.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/PatchActivationController.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/killcam/GameEffectsController.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::test::hasLine;

// Active or not.
SceneObject* objectNamed(const std::string& name) {
    std::vector<SceneObject*> all;
    engine::allObjects(all);
    for (SceneObject* o : all)
        if (o->name() == name) return o;
    return nullptr;
}

struct StagesScene {
    engine::test::World world;

    explicit StagesScene(const char* scene = "MissionStagesTest", const char* level = "CoverRifleLevel") {
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
        engine::Scenes::load(scene);
        world.frame();  // the load applies at the end of this frame
    }

    PatchActivationController& stage(const char* name) const {
        SceneObject* o = objectNamed(name);
        PatchActivationController* s = o ? o->find<PatchActivationController>() : nullptr;
        if (!s) ADD_FAILURE() << "no stage " << name;
        return *s;
    }

    // The enemies a stage holds, in creation order.
    static std::vector<SceneObject*> enemiesOf(const engine::Behaviour& stage) {
        std::vector<SceneObject*> out;
        for (size_t i = 0; i < stage.transform().childCount(); ++i) out.push_back(&stage.transform().child(i).object());
        return out;
    }

    // Frames until `done` holds (at most `limit`); the number run.
    int runUntil(const std::function<bool()>& done, int limit = 1200) {
        int n = 0;
        while (!done() && n < limit) {
            world.frame();
            ++n;
        }
        EXPECT_TRUE(done()) << "not reached in " << limit << " frames";
        return n;
    }

    // Game seconds until `done` holds.
    float gameSecondsUntil(const std::function<bool()>& done) {
        const float from = engine::time();
        runUntil(done);
        return engine::time() - from;
    }

    static GamePlayUIController& hub() { return *GamePlayUIController::instance.get(); }
};

// The marksman's shot: a head hit far above any health.
void headShot(SceneObject& enemy) {
    engine::Transform* head = enemy.transform().find("Head");
    ASSERT_TRUE(head);
    head->object().find<BodyPartHealth>()->TakeDamage(1000.0f, nullptr, engine::Hit{});
}

constexpr float oneFrame = 1.0f / 60.0f + 0.001f;

TEST(MissionStagesScene, StagesReleaseInOrderCountDownAndChainToOneWinPanel) {
    StagesScene s;
    engine::LogCapture log;
    PatchActivationController& a = s.stage("StageA");
    PatchActivationController& b = s.stage("StageB");
    ASSERT_TRUE(GamePlayUIController::instance);
    SceneObject& panel = *StagesScene::hub().winGamePanel;
    ASSERT_FALSE(panel.activeSelf());
    EXPECT_FALSE(b.object().activeSelf());

    // Released a second after the start, both entries in one frame.
    EXPECT_NEAR(s.gameSecondsUntil([&] { return a.transform().childCount() > 0; }), 1.0f, oneFrame);
    std::vector<SceneObject*> first = StagesScene::enemiesOf(a);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(a.enemyCount, 2);
    int shots = 0;
    for (SceneObject* e : first) e->findInChildren<AIFireBrain>()->onStartFiring.add([&] { ++shots; });
    s.world.runFrames(240);
    EXPECT_GT(shots, 0) << "the enemies fight the target";

    headShot(*first[0]);
    EXPECT_TRUE(hasLine(log, "Died Enemy 1 False False"));
    headShot(*first[1]);
    EXPECT_TRUE(hasLine(log, "Died Enemy 0 False False"));
    // Cleared: "StageB" comes and "StageA" goes after dieEventWait, its enemies 1.5 s later.
    EXPECT_NEAR(s.gameSecondsUntil([&] { return b.object().activeSelf(); }), 1.0f, oneFrame);
    EXPECT_FALSE(a.object().activeSelf());
    EXPECT_NEAR(s.gameSecondsUntil([&] { return b.transform().childCount() > 0; }), 1.5f, oneFrame);
    std::vector<SceneObject*> last = StagesScene::enemiesOf(b);
    ASSERT_EQ(last.size(), 2u);
    s.world.runFrames(120);

    GameEffectsController& director = *GameEffectsController::instance.get();
    headShot(*last[0]);
    EXPECT_TRUE(hasLine(log, "Died Enemy 1 True False"));
    EXPECT_TRUE(director.playLastMagAnimation);
    EXPECT_FALSE(director.playSimpleSlowMo);
    headShot(*last[1]);
    EXPECT_TRUE(hasLine(log, "Died Enemy 0 True False"));
    // Two chained delays, each on the uneven frames of the stage's slow-motion beat.
    EXPECT_NEAR(s.gameSecondsUntil([&] { return hasLine(log, "win.................!"); }), 1.75f, 2 * oneFrame);

    // The panel opens 2 s after the request; a second request a second later opens no other.
    int openings = 0;
    bool wasOpen = false;
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            s.world.frame();
            if (panel.activeSelf() && !wasOpen) ++openings;
            wasOpen = panel.activeSelf();
        }
    };
    const float win = engine::time();
    watch(60);
    StagesScene::hub().ShowWinGamePanel();
    watch(1);
    EXPECT_TRUE(StagesScene::hub().isPending("DelayedWin"));
    while (!panel.activeSelf() && engine::time() - win < 5.0f) watch(1);
    EXPECT_NEAR(engine::time() - win, 2.0f, oneFrame);
    watch(300);
    EXPECT_EQ(openings, 1);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(engine::test::linesWith(log, "win.................!"), 1);
    // The finish's flags stay as the final stage set them.
    EXPECT_TRUE(director.playLastMagAnimation);
    EXPECT_FALSE(director.playSimpleSlowMo);
}

// Switched off after its release and on again, a stage counts afresh and creates a second set;
// the first set's deaths still reach it.
TEST(MissionStagesScene, ReEnabledStageRecountsAndCreatesASecondSet) {
    StagesScene s;
    engine::LogCapture log;
    PatchActivationController& a = s.stage("StageA");
    s.runUntil([&] { return a.transform().childCount() > 0; });
    const std::vector<SceneObject*> first = StagesScene::enemiesOf(a);
    ASSERT_EQ(first.size(), 2u);
    s.world.runFrames(30);

    a.object().setActive(false);
    s.world.frame();
    a.enemyCount = 7;  // whatever it held is replaced by the recount
    a.object().setActive(true);
    EXPECT_EQ(a.enemyCount, 2);
    EXPECT_NEAR(s.gameSecondsUntil([&] { return a.transform().childCount() > 2; }), 1.0f, oneFrame);
    EXPECT_EQ(a.transform().childCount(), 4u);

    headShot(*first[0]);
    EXPECT_EQ(a.enemyCount, 1);
    EXPECT_TRUE(hasLine(log, "Died Enemy 1 False False"));
    headShot(*first[1]);
    EXPECT_EQ(a.enemyCount, 0);
    // Cleared by the first set alone: the next stage comes (the stage's slow-motion beat
    // stretches its second of game time to about 2.5 s of real time).
    s.runUntil([&] { return s.stage("StageB").object().activeSelf(); }, 300);
}

// The placed-enemy stages: their enemies' death events are bound to them in the scene.
TEST(MissionStagesScene, PlacedEnemyStagesCountTheirBoundDeaths) {
    StagesScene s;
    engine::LogCapture log;
    SceneObject& sceneStage = *objectNamed("StageScene");
    sceneStage.setActive(true);
    s.world.frame();
    EXPECT_EQ(sceneStage.find<PatchController>()->enemyCount, 2);
    EXPECT_NEAR(s.gameSecondsUntil([&] { return hasLine(log, "[MissionStages] StageScene enabled"); }), 0.5f,
                oneFrame);
    for (SceneObject* e : StagesScene::enemiesOf(*sceneStage.find<PatchController>())) headShot(*e);
    EXPECT_NEAR(s.gameSecondsUntil([&] { return hasLine(log, "[MissionStages] StageScene cleared"); }), 1.0f,
                oneFrame);

    SceneObject& coverStage = *objectNamed("StageCover");
    coverStage.setActive(true);
    EXPECT_NEAR(s.gameSecondsUntil([&] { return hasLine(log, "[MissionStages] StageCover released"); }), 0.5f,
                oneFrame);
    for (SceneObject* e : StagesScene::enemiesOf(*coverStage.find<PatchCover>())) headShot(*e);
    EXPECT_EQ(coverStage.find<PatchCover>()->enemies, 0);
    EXPECT_TRUE(hasLine(log, "activating Slow mo"));
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    // 3 s of real time at 0.1, the ramp, then the game's end; the cleared event comes 1 s of
    // game time after the last death, after the end.
    const int frames = s.runUntil([&] { return hasLine(log, "[MissionStages] StageCover game end"); }, 600);
    EXPECT_GE(frames, 180 + 53);
    EXPECT_LE(frames, 180 + 57);
    EXPECT_FALSE(hasLine(log, "[MissionStages] StageCover cleared"));
    s.runUntil([&] { return hasLine(log, "[MissionStages] StageCover cleared"); }, 60);
    EXPECT_TRUE(hasLine(log, "Patch Died"));
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
}

// The demo's marksman: one head shot each 2 s of game time on the nearest living cover enemy.
TEST(MissionStagesScene, MarksmanKillsTheNearestLivingEnemyEveryTwoSeconds) {
    StagesScene s("MissionStagesDemo");
    engine::LogCapture log;
    TestMarksman& marksman = *objectNamed("PlayerTarget")->find<TestMarksman>();
    PatchActivationController& a = s.stage("StageA");
    s.runUntil([&] { return a.transform().childCount() > 0; });
    std::vector<SceneObject*> enemies = StagesScene::enemiesOf(a);
    ASSERT_EQ(enemies.size(), 2u);
    s.runUntil([&] { return marksman.kills == 1; });
    const float firstShot = engine::time();
    const engine::Vector3 at = marksman.transform().position();
    auto distance = [&](const SceneObject* e) { return (e->transform().position() - at).sqrMagnitude(); };
    const SceneObject* dead = enemies[0]->find<CharacterHealth>()->_isDead ? enemies[0] : enemies[1];
    const SceneObject* alive = dead == enemies[0] ? enemies[1] : enemies[0];
    EXPECT_TRUE(dead->find<CharacterHealth>()->_isDead);
    EXPECT_FALSE(alive->find<CharacterHealth>()->_isDead);
    EXPECT_LE(distance(dead), distance(alive));
    EXPECT_EQ(a.enemyCount, 1);
    s.runUntil([&] { return marksman.kills == 2; });
    EXPECT_NEAR(engine::time() - firstShot, 2.0f, oneFrame);
    EXPECT_EQ(a.enemyCount, 0);
    // Nobody left to shoot until "StageB" is out: no shot, no kill.
    EXPECT_FALSE(marksman.Shoot());
    EXPECT_EQ(marksman.kills, 2);
}

// A released stage fighting: the surviving enemy's moves, bursts, bullets and pooled sounds
// between two deaths allocate nothing. The first dead body is gone (4.5 s after its death) before
// the count begins.
TEST(MissionStagesScene, FightingStageAllocatesNothingBetweenTwoDeaths) {
    StagesScene s;
    PatchActivationController& a = s.stage("StageA");
    s.runUntil([&] { return a.transform().childCount() > 0; });
    const std::vector<SceneObject*> enemies = StagesScene::enemiesOf(a);
    ASSERT_EQ(enemies.size(), 2u);
    // The templates fire one burst sequence and stop; here they keep fighting (their guns have
    // not started yet).
    for (SceneObject* e : enemies) e->findInChildren<AIFireBrain>()->isContinuousFiring = true;
    int shots = 0;
    enemies[1]->findInChildren<AIFireBrain>()->onStartFiring.add([&] { ++shots; });
    const Ref<SceneObject> survivor = enemies[1];
    s.world.runFrames(180);
    headShot(*enemies[0]);
    s.world.runFrames(300);
    ASSERT_EQ(a.transform().childCount(), 1u) << "the dead body is removed";
    shots = 0;
    {
        engine::test::AllocationScope allocations;
        s.world.runFrames(300);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_GT(shots, 0) << "the survivor fought on";
    headShot(*survivor);
    EXPECT_EQ(a.enemyCount, 0);
}

}  // namespace
