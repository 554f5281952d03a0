/*
 * Exercises three kinds of enemy stage: the activation controller, the scene-placed
 * PatchController and PatchCover, each driven through a simulated world one frame at a time. A
 * stage is built inactive where its fields must be set first, then switched on so its start reads
 * them; deaths are reported by hand, and log lines, flags, events and the time scale show the
 * outcome. Waits are checked from both sides, with a frame count just short of the delay and one
 * just past it. Because slow motion stretches game time, tests count either game seconds or real
 * frames, and the two must not be mixed up.
 */
#include "missions/PatchActivationController.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/math/quaternion.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/testing/CoverEnemyScene.h"

namespace {

using engine::test::hasLine;
using engine::test::linesWith;

// Bare stand-ins for enemy templates: the draw and the "cannot be wired" lines need no AI.
ENGINE_TEMPLATE(StageDummyA) { root.setName("StageDummyA"); }
ENGINE_TEMPLATE(StageDummyB) { root.setName("StageDummyB"); }
ENGINE_TEMPLATE(StageDummyC) { root.setName("StageDummyC"); }

// Notes, when its object comes alive, whether the aim already had its target.
class StageEnableProbe : public engine::Behaviour {
    ENGINE_COMPONENT(StageEnableProbe, engine::Behaviour)

public:
    // Counts every activation, so a test can tell a copy enabled once from one enabled, switched
    // off for wiring and enabled again.
    int enables = 0;
    bool aimedAtEnable = false;

protected:
    void onEnable() override {
        ++enables;
        // The driver may be absent, so the null test comes before its target is read. The result
        // reflects the latest enable only.
        const engine::AimDriver* aim = find<engine::AimDriver>();
        aimedAtEnable = aim && aim->target;
    }
};

// A template whose root is authored active: its copy must still come alive only once wired.
ENGINE_TEMPLATE(StageActiveProbe) {
    root.setName("StageActiveProbe");
    // The driver gives the stage something to aim, and the probe on the same object reads it back.
    // Nothing here switches the root off, which is what makes this template active.
    root.add<engine::AimDriver>();
    root.add<StageEnableProbe>();
}

// A stage on its own with the director and the hand-over playing `level`.
struct Stage {
    // Declared first so it is built before the references into it and destroyed after them.
    engine::test::World world;
    engine::Ref<GameEffectsController> director;
    engine::Ref<PatchActivationController> stage;

    // Leaves the stage inactive, so a test can still fill in its fields. Passing false leaves out
    // the director or the hand-over, for the cases that check how a stage reports their absence.
    explicit Stage(const char* level, bool withDirector = true, bool withHandOver = true) {
        // The shared stats outlive a single Stage, so each construction overwrites the level
        // chosen by the one before. A test that alters the selected level must therefore do so
        // after this constructor.
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
        if (withHandOver) world.spawn<LevelSelectionController>("HandOver")->menuestats = MenueSelectionStats::Shared();
        if (withDirector) director = world.spawn<GameEffectsController>("Director");
        engine::Ref<engine::SceneObject> o = world.spawnObject("Stage");
        // Switched off before the component is added; otherwise the stage could come alive with
        // default counts and waits.
        o->setActive(false);
        stage = engine::Ref<PatchActivationController>(&o->add<PatchActivationController>());
    }
    // Call once the fields are set. The single frame lets the stage start, so its enemy count is
    // ready when this returns, while longer release waits are still running.
    void release() {
        stage->object().setActive(true);
        world.frame();
    }
    // Frames until `s` more seconds of game time have passed (the stage's beat changes the scale).
    void seconds(float s) {
        // The small margin keeps rounding in the summed frame times from costing an extra frame.
        // At a scale of 0.1 the loop runs ten times as many frames for the same span.
        const float end = engine::time() + s - 0.0001f;
        while (engine::time() < end) world.frame();
    }
};

// A final stage of two: the first death arms the finish for the level's gun, the second clears it
// and the win follows on game time.
TEST(PatchActivationController, FinalStageArmsTheFinishByLevelGunAndWins) {
    struct Case {
        const char* level;
        bool slowMo, lastMag;
        // -100 marks a case that leaves the level's weapon type alone; any other value is written
        // over it.
        int weaponType = -100;  // the asset's own value unless set
    };
    // The rifle, sniper and machine-gun levels arm the last-magazine animation, while the launcher
    // level arms plain slow motion. The fifth case gives the launcher level type 5 and expects the
    // rifle's result instead.
    for (const Case c : {Case{"CoverRifleLevel", false, true}, Case{"CoverSniperLevel", false, true},
                         Case{"CoverMGLevel", false, true}, Case{"CoverLauncherLevel", true, false},
                         Case{"CoverLauncherLevel", false, true, 5}}) {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.weaponType));
        Stage s(c.level);
        if (c.weaponType != -100) MenueSelectionStats::Shared()->selectedLevel->weaponType = c.weaponType;
        // Capturing begins before the release, because the enemy count is logged while the stage
        // starts.
        engine::LogCapture log;
        s.stage->isFinalPatch = true;
        s.stage->externalEnemiesCount = 2;
        s.stage->dieEventWait = 1.0f;
        int cleared = 0;
        s.stage->onPatchDieEvent.add([&] { ++cleared; });
        s.release();
        EXPECT_TRUE(hasLine(log, "2enemyCount"));
        // With two enemies left at the start nothing may be armed yet; arming waits for the death
        // that leaves one.
        EXPECT_FALSE(s.director->playLastMagAnimation || s.director->playSimpleSlowMo);

        // The count drops from 2 to 1. On a final stage this arms the finish at once, without any
        // delayed call, which is why nothing is pending below.
        s.stage->OnEnemyDeath();
        EXPECT_TRUE(hasLine(log, "Died Enemy 1 True False"));
        EXPECT_EQ(s.director->playSimpleSlowMo, c.slowMo);
        EXPECT_EQ(s.director->playLastMagAnimation, c.lastMag);
        EXPECT_FALSE(s.stage->isPending());
        // A level naming no gun plays by the rifle's rules, with one warning naming the asset.
        const bool unknownGun = c.weaponType != -100;
        EXPECT_EQ(log.count(engine::LogLevel::Warning), unknownGun ? 1 : 0);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Warning, c.level), unknownGun ? 1 : 0);

        // The count reaches 0, which queues two delayed calls together: the slow-motion beat and
        // the cleared event.
        s.stage->OnEnemyDeath();
        EXPECT_TRUE(hasLine(log, "Died Enemy 0 True False"));
        EXPECT_TRUE(s.stage->isPending("LookforExternalSlomo"));
        EXPECT_TRUE(s.stage->isPending("OnDisableEvent"));
        // Game time since the last death runs 0.25, 0.55, 1.05 and 1.85 s over the four waits. The
        // cleared event is due at 1.0 s and the win 0.75 s later, at 1.75 s, so each falls between
        // two checks.
        s.seconds(0.25f);
        EXPECT_EQ(cleared, 0);
        s.seconds(0.3f);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);  // the stage's slow-motion beat holds
        s.seconds(0.5f);
        EXPECT_EQ(cleared, 1);
        EXPECT_FALSE(hasLine(log, "win.................!"));
        s.seconds(0.8f);
        EXPECT_TRUE(hasLine(log, "win.................!"));
        // No hub in this world: the request is reported and skipped.
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "GamePlayUIController"), 1);
        // The flags stay set for the level.
        EXPECT_EQ(s.director->playLastMagAnimation, c.lastMag);
    }
}

// Each block builds a fresh world and stage, so no count, flag or pending call carries over from
// one rule to the next.
TEST(PatchActivationController, CountingRules) {
    {  // not final: a death leaving 1 arms nothing; a third death goes below 0 and schedules nothing
        Stage s("CoverRifleLevel");
        s.stage->externalEnemiesCount = 2;
        s.release();
        s.stage->OnEnemyDeath();
        EXPECT_FALSE(s.director->playLastMagAnimation || s.director->playSimpleSlowMo);
        s.stage->OnEnemyDeath();
        // Lets the calls queued by the second death run out. Only then does an empty queue after
        // the third death show that it scheduled nothing.
        s.seconds(0.5f);
        EXPECT_FALSE(s.stage->isPending());
        s.stage->OnEnemyDeath();
        // The count is not held at zero: 2, 1, 0, then -1. The stage reacts to reaching 0 exactly,
        // so extra deaths cannot clear it again.
        EXPECT_EQ(s.stage->enemyCount, -1);
        EXPECT_FALSE(s.stage->isPending());
    }
    for (const char* level : {"CoverRifleLevel", "CoverSniperLevel", "CoverMGLevel",
                              "CoverLauncherLevel"}) {  // final with one external target: any gun
        Stage s(level);
        engine::LogCapture log;
        s.stage->isFinalPatch = true;
        // With an external target and a count of 1, both finish flags are set during the release
        // itself, before any death and whichever gun the level names.
        s.stage->hasExternalTarget = true;
        s.stage->externalEnemiesCount = 1;
        s.release();
        EXPECT_TRUE(hasLine(log, "1enemyCount"));
        EXPECT_TRUE(s.director->playLastMagAnimation && s.director->playSimpleSlowMo) << level;
    }
    {  // final with one created enemy: no death ever leaves 1, so the finish is never armed
        Stage s("CoverRifleLevel");
        engine::LogCapture quiet;
        s.stage->isFinalPatch = true;
        EnemyClassification one;
        // One entry counts as one enemy, however many templates its list offers to draw from.
        one.enemyPrefab = {engine::Ref<engine::SceneObject>(engine::Templates::get("StageDummyA"))};
        s.stage->enemyClassificationObjects = {one};
        s.release();
        EXPECT_EQ(s.stage->enemyCount, 1);
        // The count goes from 1 straight to 0 and skips the death that would leave 1. The win
        // still follows, so it does not depend on an armed finish.
        s.stage->OnEnemyDeath();
        s.seconds(2.0f);
        EXPECT_FALSE(s.director->playLastMagAnimation || s.director->playSimpleSlowMo);
        EXPECT_TRUE(hasLine(quiet, "win.................!"));
    }
    {  // nothing to count: never cleared
        Stage s("CoverRifleLevel");
        s.release();
        // A count that starts at 0 differs from one that falls to 0: clearing is triggered by a
        // death, so an empty stage waits for ever without queuing anything.
        s.seconds(3.0f);
        EXPECT_EQ(s.stage->enemyCount, 0);
        EXPECT_FALSE(s.stage->isPending());
    }
}

// Delays run on game time, and a stage switched off by its own cleared event still wins.
TEST(PatchActivationController, DelaysStretchWithTheScaleAndSurviveDeactivation) {
    Stage s("CoverRifleLevel");
    engine::LogCapture log;
    s.stage->isFinalPatch = true;
    s.stage->externalEnemiesCount = 1;
    s.stage->dieEventWait = 1.0f;
    // The handler switches off the very object that still has to deliver the win, so the remaining
    // delay must keep running on an inactive stage.
    s.stage->onPatchDieEvent.add([&] { s.stage->object().setActive(false); });
    s.director->isMagAnimationPlaying = true;  // no beat: the scale stays where the test puts it
    s.release();
    // Set after the release and before the death, so the whole wait runs at half speed.
    engine::setTimeScale(0.5f);
    s.stage->OnEnemyDeath();
    // 118 frames at half speed give 0.983 s of game time, just short of the 1.0 s wait. Four more
    // make 1.017 s, and the handler has then switched the stage off.
    s.world.runFrames(118);  // 1.97 s real: less than twice dieEventWait
    EXPECT_TRUE(s.stage->object().activeSelf());
    s.world.runFrames(4);
    EXPECT_FALSE(s.stage->object().activeSelf());
    // The stage cleared near frame 120, so the win is due 0.75 s of game time later, near frame
    // 210. These frames end at 208 and the next six at 214.
    s.world.runFrames(86);  // 1.43 s real: less than twice 0.75 s
    EXPECT_FALSE(hasLine(log, "win.................!"));
    s.world.runFrames(6);
    EXPECT_TRUE(hasLine(log, "win.................!"));
}

TEST(PatchActivationController, BeatSkippedWhileMagAnimationPlaysAndMissingDirectorReported) {
    {
        Stage s("CoverRifleLevel");
        s.stage->externalEnemiesCount = 1;
        s.release();
        // Set before the death, since the beat must find the animation already playing to leave
        // the time scale alone.
        s.director->isMagAnimationPlaying = true;
        s.stage->OnEnemyDeath();
        s.seconds(0.5f);
        EXPECT_EQ(engine::timeScale(), 1.0f);  // no beat
    }
    {
        // Neither a director nor a hand-over is spawned, but the level is still selected in the
        // shared stats.
        Stage s("CoverRifleLevel", false, false);
        engine::LogCapture log;
        s.stage->isFinalPatch = true;
        s.stage->externalEnemiesCount = 2;
        // A second stage of the same scene, cleared too: each says it once.
        engine::Ref<engine::SceneObject> other = s.world.spawnObject("Other stage");
        // Unlike the first stage this one is active from the start, so its count has to be written
        // before the next frame runs. The frame inside release() then starts both stages.
        PatchActivationController& second = other->add<PatchActivationController>();
        second.externalEnemiesCount = 1;
        s.release();
        s.stage->OnEnemyDeath();
        s.stage->OnEnemyDeath();
        second.OnEnemyDeath();
        s.seconds(2.0f);
        // Three deaths across two stages give two errors, one per stage: the first stage does not
        // repeat its report on its second death. The quoted names show that each message
        // identifies its own stage.
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "GameEffectsController"), 2);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "\"Stage\": no GameEffectsController"), 1);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "\"Other stage\": no GameEffectsController"), 1);
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Warning, "LevelSelectionController"), 1);
        // Without a director the finish has nobody to play it, yet the stage must still be won.
        EXPECT_TRUE(hasLine(log, "win.................!"));
    }
}

TEST(PatchActivationController, DrawIsUniformAndUnwirablePartsAreNamed) {
    // The stage is never released here. SetUpEnemyClassification is called directly, so no wait or
    // enemy count takes part.
    Stage s("CoverRifleLevel");
    EnemyClassification one;
    one.enemyPrefab = {engine::Ref<engine::SceneObject>(engine::Templates::get("StageDummyA"))};
    EnemyClassification three;
    for (const char* n : {"StageDummyA", "StageDummyB", "StageDummyC"})
        three.enemyPrefab.emplace_back(engine::Templates::get(n));
    {
        engine::LogCapture log;
        engine::Ref<engine::SceneObject> copy = s.stage->SetUpEnemyClassification(one);
        ASSERT_TRUE(copy);
        // A missing part is reported and skipped without giving up the copy: one error for each of
        // the five parts, plus one for the missing position.
        for (const char* part : {"CharacterHealth", "PlayerMovementController", "AIBrain", "AIFireBrain", "AimDriver"})
            EXPECT_EQ(linesWith(log, engine::LogLevel::Error, std::string("has no ") + part), 1) << part;
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "no instantiatePosition"), 1);
        EXPECT_EQ(copy->transform().parent(), &s.stage->transform());
        // Destroyed at once instead of at a later point in the frame, because this test runs no
        // frames that would clear the copies away.
        engine::destroyNow(*copy);
    }
    // Collects the errors that each bare copy raises, which would otherwise repeat over thousands
    // of draws.
    engine::LogCapture quiet;
    std::array<int, 3> drawn{};
    for (int i = 0; i < 3000; ++i) {
        engine::Ref<engine::SceneObject> copy = s.stage->SetUpEnemyClassification(three);
        const std::string name = copy->name();
        // Searches for the template name inside the copy's name, so text added around it by
        // copying does not matter. Index 0 looks for StageDummyA, 1 for StageDummyB and 2 for
        // StageDummyC.
        for (int k = 0; k < 3; ++k)
            if (name.find(std::string("StageDummy") + char('A' + k)) != std::string::npos) ++drawn[k];
        engine::destroyNow(*copy);
    }
    // 3000 draws over three templates give 1000 each on average, with a standard deviation near
    // 26. The margin of 90 is about 3.5 deviations, wide enough for chance but not for a skewed
    // draw.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(drawn[k], 1000, 90) << k;
    for (int i = 0; i < 20; ++i) {
        engine::Ref<engine::SceneObject> copy = s.stage->SetUpEnemyClassification(one);
        EXPECT_NE(copy->name().find("StageDummyA"), std::string::npos);
        engine::destroyNow(*copy);
    }
}

// A template authored active is copied dormant, wired, then activated; the template stays as it was.
TEST(PatchActivationController, ActiveTemplateComesAliveOnlyOnceWired) {
    Stage s("CoverRifleLevel");
    engine::LogCapture quiet;
    engine::Ref<engine::SceneObject> player = s.world.spawnObject("Player");
    s.stage->target = engine::Ref<engine::Transform>(&player->transform());
    // The stage must be active before the copy is made, since a child of an inactive object would
    // not come alive and the probe would record nothing.
    s.release();
    EnemyClassification entry;
    entry.enemyPrefab = {engine::Ref<engine::SceneObject>(engine::Templates::get("StageActiveProbe"))};
    engine::Ref<engine::SceneObject> copy = s.stage->SetUpEnemyClassification(entry);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->activeSelf());
    const StageEnableProbe& probe = *copy->find<StageEnableProbe>();
    // Exactly one enable means the copy was dormant while being wired. Two would mean it woke up
    // too early, and zero that it was never activated.
    EXPECT_EQ(probe.enables, 1);
    EXPECT_TRUE(probe.aimedAtEnable);
    // The template is shared by later copies, so making a dormant copy must not leave the template
    // itself switched off.
    EXPECT_TRUE(engine::Templates::get("StageActiveProbe")->activeSelf());
}

// Every entry is created in the one frame the release delay ends in, in array order.
TEST(PatchActivationController, ReleaseCreatesEveryEntryInOneFrameAfterTheWait) {
    Stage s("CoverRifleLevel");
    engine::LogCapture quiet;
    s.stage->patchReleaseWait = 0.5f;
    for (const char* name : {"StageDummyA", "StageDummyB", "StageDummyC"}) {
        EnemyClassification e;
        e.enemyPrefab = {engine::Ref<engine::SceneObject>(engine::Templates::get(name))};
        s.stage->enemyClassificationObjects.push_back(e);
    }
    s.release();
    // The count is taken from the entries at the start, so it is already 3 while no copy exists
    // yet.
    EXPECT_EQ(s.stage->enemyCount, 3);
    int frames = 0;
    // Stops at the first frame with any child, so finding all three there proves they were created
    // together. The cap of 120 ends the loop if none ever appears.
    while (s.stage->transform().childCount() == 0 && frames < 120) {
        s.world.frame();
        ++frames;
    }
    // 0.5 s is 30 frames; the tolerance of one covers the frame already spent in release().
    EXPECT_NEAR(frames, 30, 1);
    ASSERT_EQ(s.stage->transform().childCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(s.stage->transform().child(i).object().name().find(std::string("StageDummy") + char('A' + i)),
                  std::string::npos);
}

// The last-mission panel comes 1.5 s of game time after the notifier; without one, nothing.
TEST(PatchActivationController, LastMissionPanelFollowsTheNotifier) {
    Stage s("CoverRifleLevel");
    engine::Ref<engine::SceneObject> panel = s.world.spawnObject("LastMission");
    panel->setActive(false);
    s.stage->lastMissionPanel = panel;
    int enabled = 0;
    s.stage->onPatchEnableEvent.add([&] { ++enabled; });
    s.release();
    // Called directly, so the event is raised at once, without waiting for a frame.
    s.stage->OnEnableEvent();
    EXPECT_EQ(enabled, 1);
    s.stage->LastMissionNotifier();
    // 88 frames are 1.467 s, just short of the 1.5 s delay; three more make 1.517 s.
    s.world.runFrames(88);
    EXPECT_FALSE(panel->activeSelf());
    s.world.runFrames(3);
    EXPECT_TRUE(panel->activeSelf());

    // The reference is cleared, not the panel destroyed, to stand for a stage that was never given
    // one.
    s.stage->lastMissionPanel = {};
    s.stage->LastMissionNotifier();
    s.world.runFrames(100);
    EXPECT_FALSE(s.stage->isPending());
}

TEST(PatchActivationController, EmptyTemplateListCreatesNothing) {
    Stage s("CoverRifleLevel");
    engine::LogCapture log;
    // Two entries, of which only the second has a template. The empty one comes first to show that
    // it does not stop those after it.
    s.stage->enemyClassificationObjects.resize(2);
    s.stage->enemyClassificationObjects[1].enemyPrefab = {
        engine::Ref<engine::SceneObject>(engine::Templates::get("StageDummyA"))};
    s.stage->enemyClassificationObjects[0].enemyPrefab.clear();
    s.release();
    s.world.runFrames(2);
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "\"Stage\": entry 0 has no enemy template"), 1);
    EXPECT_EQ(s.stage->transform().childCount(), 1);
    // The count follows the entries and not the copies: it stays 2 although only one enemy was
    // created.
    EXPECT_EQ(s.stage->enemyCount, 2);
}

// A real cover enemy: every part written before its starts, its death counted by the stage.
TEST(PatchActivationController, CreatedCoverEnemyIsWiredBeforeItStarts) {
    cover_enemy_test::CoverEnemyScene scene;
    // A tier adding one burst: the gun's start raises the stage's value.
    auto& scaler = scene.world.spawnObject("Difficulty")->add<DifficultyScaler>();
    scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
    // Every tier gets the same bonus and a range of 0 to 1000, so the result does not depend on
    // which tier the scene's level selects.
    for (DifficultyTier& tier : scaler.config->tiers) {
        tier = DifficultyTier::Neutral();
        tier.minLevel = 0;
        tier.maxLevel = 1000;
        tier.burstBonus = 1;
    }
    engine::Ref<engine::SceneObject> stageObject = scene.world.spawnObject("Stage");
    PatchActivationController& stage = stageObject->add<PatchActivationController>();
    engine::Ref<engine::SceneObject> playerTarget = scene.world.spawnObject("PlayerTarget");
    engine::Ref<engine::SceneObject> spot = scene.world.spawnObject("Spot");
    // Away from the origin and turned a quarter circle, so a copy left at its default placement
    // would fail the checks.
    spot->transform().setPosition({3.0f, 0.0f, 4.0f});
    spot->transform().setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
    stage.target = engine::Ref<engine::Transform>(&playerTarget->transform());
    EnemyClassification entry;
    entry.enemyPrefab = {engine::Ref<engine::SceneObject>(engine::Templates::get("CoverEnemy"))};
    entry.instantiatePosition = engine::Ref<engine::Transform>(&spot->transform());
    entry.onReachState = playerMoveState::LowCover;
    entry.toShiftStates = {playerMoveState::Move, playerMoveState::Idle};
    entry.minBurstSequences = 3;
    engine::Ref<engine::SceneObject> copy = stage.SetUpEnemyClassification(entry);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().parent(), &stageObject->transform());
    EXPECT_FLOAT_EQ(copy->transform().position().x, 3.0f);
    EXPECT_FLOAT_EQ(copy->transform().position().z, 4.0f);
    EXPECT_NEAR(copy->transform().rotation().eulerAngles().y, 90.0f, 0.01f);
    // Creating the copy runs no start, which leaves the stage room to write its values before any
    // part reads them.
    EXPECT_FALSE(copy->find<CharacterHealth>()->hasStarted());
    AIFireBrain& gun = *copy->findInChildren<AIFireBrain>();
    EXPECT_FALSE(gun.hasStarted());
    EXPECT_EQ(gun.minBurstSequences, 3);
    // The entry sets only the minimum, yet both ends of the burst range are expected to read 3.
    EXPECT_EQ(gun.maxBursetSequences, 3);
    PlayerMovementController& motor = *copy->find<PlayerMovementController>();
    EXPECT_FALSE(motor.hasStarted());
    EXPECT_EQ(motor.onReachState, playerMoveState::LowCover);
    EXPECT_EQ(motor.toShiftStates.size(), 2u);
    EXPECT_EQ(motor.playerTransform.get(), &playerTarget->transform());
    EXPECT_EQ(copy->find<AIBrain>()->potentialTarget.get(), &playerTarget->transform());
    EXPECT_EQ(copy->findInChildren<engine::AimDriver>()->target.get(), &playerTarget->transform());
    // These frames run the starts, and the gun adds the tier's bonus: 3 + 1 = 4. Had the stage
    // written its value after the start, the bonus would be lost and 3 would remain.
    scene.frames(2);
    EXPECT_EQ(gun.minBurstSequences, 4);
    EXPECT_EQ(gun.maxBursetSequences, 4);
    // SetUpEnemyClassification does not change the count, so it is set to 1 by hand. The lethal
    // hit must then bring it to 0 through the link between the enemy's death and its stage.
    stage.enemyCount = 1;  // the stage itself counts no entry here
    copy->find<CharacterHealth>()->Deal(100000.0f, nullptr, engine::Hit{});
    EXPECT_EQ(stage.enemyCount, 0);
}

TEST(PatchController, CountsAtStartAndClearsOnce) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o = world.spawnObject("Scene stage");
    o->setActive(false);
    PatchController& stage = o->add<PatchController>();
    // The list has to be filled while the object is inactive, because the count is taken from it
    // at the start.
    stage.patchEnemies = {world.spawnObject("E1"), world.spawnObject("E2")};
    stage.enableEventWait = 0.5f;
    stage.dieEventWait = 1.0f;
    int enabled = 0, cleared = 0;
    stage.onPatchEnableEvent.add([&] { ++enabled; });
    stage.onPatchDieEvent.add([&] { ++cleared; });
    o->setActive(true);
    world.runFrames(2);
    EXPECT_EQ(stage.enemyCount, 2);
    // Together with the first two frames this makes 29, one short of the 0.5 s wait; the next
    // three bring it to 32.
    world.runFrames(27);
    EXPECT_EQ(enabled, 0);
    world.runFrames(3);
    EXPECT_EQ(enabled, 1);
    stage.OnEnemyDeath({});
    stage.OnEnemyDeath({});
    // 58 frames stay under the 1.0 s wait that began with the second death, and four more pass it.
    world.runFrames(58);
    EXPECT_EQ(cleared, 0);
    world.runFrames(4);
    EXPECT_EQ(cleared, 1);
    // A death after the stage is cleared still lowers the count, but two further seconds bring no
    // second event.
    stage.OnEnemyDeath({});
    world.runFrames(120);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(stage.enemyCount, -1);
}

// A final PatchCover stage with two enemies that has already been released when the constructor
// returns. The handlers capture this object's address, so it must stay where it was built.
struct CoverStage {
    engine::test::World world;
    engine::Ref<PatchCover> stage;
    int released = 0, died = 0, ended = 0;
    // Negative until the game-end event fires, then the time scale that the handlers of that event
    // see.
    float scaleAtEnd = -1.0f;
    CoverStage() {
        engine::Ref<engine::SceneObject> o = world.spawnObject("Cover stage");
        o->setActive(false);
        stage = engine::Ref<PatchCover>(&o->add<PatchCover>());
        stage->patchReleaseWait = 0.5f;
        stage->patchDieEventWait = 0.1f;
        stage->enemies = 2;
        stage->isFinalPatch = true;
        stage->onPatchRelease.add([this] { ++released; });
        stage->onPatchDie.add([this] { ++died; });
        stage->onGameEnd.add([this] {
            ++ended;
            scaleAtEnd = engine::timeScale();
        });
        o->setActive(true);
        // 32 frames pass the 0.5 s release wait, which is 30 frames long.
        world.runFrames(32);
    }
};

TEST(PatchCover, FinalSlowMotionHoldsThenRampsToFullSpeed) {
    CoverStage s;
    engine::LogCapture log;
    EXPECT_EQ(s.released, 1);
    s.stage->EnemyDied();
    s.stage->EnemyDied();
    EXPECT_TRUE(hasLine(log, "activating Slow mo"));
    // Slow motion begins inside the second EnemyDied call, before any frame runs. The fixed step
    // shrinks in proportion, 0.02 * 0.1 = 0.002, so physics keeps its number of steps per real
    // second.
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.002f);
    // 178 frames are 2.97 s of real time and the scale has not moved yet, so the hold is measured
    // in real time, unlike the died event.
    s.world.runFrames(178);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    EXPECT_EQ(s.died, 1);  // 0.1 s of game time is a second of real time
    EXPECT_TRUE(hasLine(log, "Patch Died"));
    int ramp = 0;
    // Counts only the frames in which the scale has left 0.1 and the game has not ended, so what
    // remains of the hold is not included. The limit of 200 stops a ramp that never finishes.
    while (s.ended == 0 && ramp < 200) {
        s.world.frame();
        if (engine::timeScale() > 0.1f && s.ended == 0) {
            ++ramp;
            EXPECT_NEAR(engine::fixedStep(), engine::timeScale() * 0.02f, 1e-6f);
        }
    }
    // Rising from 0.1 to 1.0 at one unit per real second takes 0.9 s, or 54 frames; the bounds
    // leave a little room for where the ramp begins and ends.
    EXPECT_GE(ramp, 53);
    EXPECT_LE(ramp, 56);
    // The event is raised while the last step still overshoots 1.0; the scale is set to exactly
    // 1.0 afterwards, as the next check shows.
    EXPECT_GT(s.scaleAtEnd, 1.0f);
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    s.stage->EnemyDied();  // below 0: nothing more
    s.world.runFrames(10);
    EXPECT_EQ(s.ended, 1);
}

// A pause opened during the ending stays a pause; after the resume the ramp ends on its next frame.
TEST(PatchCover, PauseDuringTheEndingIsKept) {
    CoverStage s;
    s.stage->EnemyDied();
    s.stage->EnemyDied();
    s.world.runFrames(60);
    // Comes one second into the slow-motion hold. The 240 frames that follow last four seconds,
    // longer than the hold, so an ending that ignored the pause would have raised the scale or
    // finished.
    engine::setTimeScale(0.0f);
    s.world.runFrames(240);
    EXPECT_EQ(engine::timeScale(), 0.0f);
    EXPECT_EQ(s.ended, 0);
    // Resuming at full speed puts the scale at the ramp's goal already, so the next step goes past
    // 1.0 and ends it.
    engine::setTimeScale(1.0f);
    s.world.runFrames(3);
    EXPECT_EQ(s.ended, 1);
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
}

}  // namespace
