/*
 * Drives the tutorial manager inside a built first-person HUD and checks what the player would
 * notice. Kills enter through OnEnemyKilled, wave ends through OnWaveCompleted and button uses
 * through the static MarkUsed; results are read from the manager's public fields, the time scale,
 * Prefs and the log. TutorialHud builds a new world for each test, and for each row in the
 * table-driven ones, so that kill counts start over. Fades are followed on real time because the
 * game clock nearly stands still during a lesson.
 */
#include "hud/GameplayTutorialManager.h"

#include <gtest/gtest.h>

#include <string>

#include "content/templates/HudExtras.h"
#include "content/templates/HudHub.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace {
// The manager's own keys are local to its source file, so these copies must be kept equal to them
// by hand.
constexpr const char* grenadeKey = "Tutorial_Grenade_Used";
constexpr const char* gunnerKey = "Tutorial_GunnerStreak_Used";
constexpr const char* launcherKey = "Tutorial_Launcher_Used";

// The first-person HUD with its tutorial, as the scenes build it; the streak buttons are shown
// as if their streaks had been earned.
struct TutorialHud {
    engine::test::World world;
    // A plain pointer: tests that destroy the manager must not use it afterwards.
    GameplayTutorialManager* manager = nullptr;

    TutorialHud() {
        // A known physics step lets the tests show that a lesson slows the clock without changing
        // the step.
        engine::setFixedStep(0.02f);
        engine::Ref<engine::SceneObject> root = world.spawnObject("Hud");
        hud_content::buildHudHub(*root, true, false);
        hud_content::buildExtras(*root);
        manager = GameplayTutorialManager::Instance.get();
        // TryStreakTutorial refuses hidden buttons, so without these two lines no streak lesson
        // would start.
        manager->gunnerStreakButton->setActive(true);
        manager->launcherStreakButton->setActive(true);
        world.frame();
    }
    // The kills come back to back, with no frame between them.
    void kills(int n) {
        for (int i = 0; i < n; ++i) manager->OnEnemyKilled();
    }
    // Counts real seconds: during a lesson, 0.15 s here is only 0.0075 s on the game clock.
    void runReal(double seconds) { world.runUntil(engine::realTime() + seconds); }
    // Needs all parts of the highlight: a canvas that overrides sorting, the order 130 that the
    // manager uses, and a pointer receiver.
    bool lifted(engine::SceneObject& button) const {
        const engine::Canvas* canvas = button.find<engine::Canvas>();
        return canvas && canvas->overrideSorting && canvas->sortingOrder == 130 &&
               button.find<engine::PointerReceiver>() != nullptr;
    }
};

engine::Vector3 positionOf(engine::SceneObject& o) {
    // Expects a UiRect on the object, as find's result is used unchecked. Applying it first gives
    // the laid-out position.
    o.find<engine::UiRect>()->apply();
    return o.transform().position();
}
}  // namespace

// Stored keys let the count pass earlier lessons: with the grenade key set, kill 2 only counts and
// kill 5 brings the first lesson.
TEST(GameplayTutorialManager, LessonsStartAtTheirKillCountWhileTheirKeyIsUnset) {
    struct Case {
        const char* name;
        const char* usedKeys[2];
        int lessonAtKill;            // 0: none within 10 kills
        const char* announced;
        const char* instruction;
    };
    const Case cases[] = {
        {"fresh install", {nullptr, nullptr}, 2, "GameplayTutorialManager gernaded Tutorial Started",
         "Tap to throw a Grenade to damage enemies in a wide radius!"},
        {"grenade done", {grenadeKey, nullptr}, 5, "GameplayTutorialManager GunnerStreak Tutorial Started",
         "Tap to Equip the Minigun to suppress enemies when outnumbered!"},
        {"grenade and minigun done", {grenadeKey, gunnerKey}, 9, "GameplayTutorialManager Launcher Tutorial Started",
         "Tap to use the Launcher to deal massive damage to Bosses."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialHud hud;
        for (const char* key : c.usedKeys)
            if (key) engine::Prefs::setInt(key, 1);
        engine::LogCapture log;
        // Stops one kill short to show that the lesson does not come early; the second row makes
        // four kills here and the fifth below.
        hud.kills(c.lessonAtKill - 1);
        EXPECT_FALSE(hud.manager->isTutorialActive);
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        hud.kills(1);
        EXPECT_TRUE(hud.manager->isTutorialActive);
        EXPECT_TRUE(log.contains(c.announced));
        EXPECT_TRUE(log.contains("GameplayTutorialManager Enemies kiled==" + std::to_string(c.lessonAtKill)));
        EXPECT_EQ(hud.manager->instructionText->text, c.instruction);
        EXPECT_TRUE(hud.manager->instructionText->object().activeSelf());
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.05f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    }
}

TEST(GameplayTutorialManager, GrenadeLessonLiftsBothGrenadeButtonsAndPointsTheHandAtTheVisuals) {
    TutorialHud hud;
    hud.kills(2);
    GameplayTutorialManager& m = *hud.manager;
    EXPECT_TRUE(m.grenadeButton->activeSelf());
    EXPECT_TRUE(hud.lifted(*m.grenadeButton));
    EXPECT_TRUE(hud.lifted(*m.grenadeButtonVisuals));
    // Both buttons are lifted, but the visuals were highlighted last and so are the ones
    // remembered.
    EXPECT_EQ(m.currentHighlightedObj.get(), m.grenadeButtonVisuals.get());

    ASSERT_TRUE(m.handPointer->object().activeSelf());
    // The target is measured before the extra frame and the hand after it, so a hand that the
    // layout pulled back would miss the offset of -50 and +50.
    const engine::Vector3 target = positionOf(*m.grenadeButtonVisuals);
    hud.world.frame();  // a layout pass must not move the hand back
    const engine::Vector3 hand = positionOf(m.handPointer->object());
    EXPECT_NEAR(hand.x, target.x - 50.0f, 0.01f);
    EXPECT_NEAR(hand.y, target.y + 50.0f, 0.01f);
    EXPECT_NEAR(hand.z, 0.0f, 0.01f);
}

TEST(GameplayTutorialManager, OverlayFadesOnRealTimeWhileTheGameCrawls) {
    TutorialHud hud;
    GameplayTutorialManager& m = *hud.manager;
    hud.kills(2);
    EXPECT_TRUE(m.darkOverlay->activeSelf());
    // No frame has run since the lesson began, so the fade is still at its start.
    EXPECT_FLOAT_EQ(m.overlayCanvasGroup->alpha(), 0.0f);
    hud.runReal(0.15);
    // Half way on real time; on the crawling game clock it would barely have begun.
    EXPECT_GT(m.overlayCanvasGroup->alpha(), 0.3f);
    EXPECT_LT(m.overlayCanvasGroup->alpha(), 0.8f);
    // Brings the total to 0.35 s, just past the 0.3 s fade, so the full opacity must be reached.
    hud.runReal(0.2);
    EXPECT_FLOAT_EQ(m.overlayCanvasGroup->alpha(), 0.8f);

    GameplayTutorialManager::MarkUsed(grenadeKey);
    EXPECT_FALSE(m.darkOverlay->activeSelf());  // at once, while the group fades out
    hud.runReal(0.35);
    EXPECT_FLOAT_EQ(m.overlayCanvasGroup->alpha(), 0.0f);
    EXPECT_FALSE(m.darkOverlay->activeSelf());
}

TEST(GameplayTutorialManager, ANewLessonDuringTheFadeOutKeepsItsOverlay) {
    TutorialHud hud;
    GameplayTutorialManager& m = *hud.manager;
    hud.kills(2);
    // Longer than the 0.3 s fade-in, so the next fade-out starts from full opacity.
    hud.runReal(0.4);
    GameplayTutorialManager::MarkUsed(grenadeKey);
    hud.runReal(0.1);
    // The count stands at 2, so these three reach 5.
    hud.kills(3);  // the minigun lesson while the last overlay still fades out
    ASSERT_TRUE(m.isTutorialActive);
    // The old fade-out had about 0.2 s left. Had it not been stopped, its callback would have
    // switched the layer off within this wait.
    hud.runReal(0.5);
    EXPECT_TRUE(m.darkOverlay->activeSelf());
    EXPECT_FLOAT_EQ(m.overlayCanvasGroup->alpha(), 0.8f);
}

TEST(GameplayTutorialManager, KillsDuringALessonAreNotCounted) {
    TutorialHud hud;
    GameplayTutorialManager& m = *hud.manager;
    hud.kills(2);
    hud.kills(4);  // all while the grenade lesson shows
    EXPECT_EQ(m.killCount, 2);
    GameplayTutorialManager::MarkUsed(grenadeKey);
    // Brings the count from 2 to 4. Had the four kills during the lesson counted, the total would
    // already be past 5 and the minigun lesson would have been missed.
    hud.kills(2);
    EXPECT_FALSE(m.isTutorialActive);
    hud.kills(1);  // the fifth kill made outside a lesson
    EXPECT_TRUE(m.isTutorialActive);
    EXPECT_EQ(m.currentHighlightedObj.get(), m.gunnerStreakButton.get());
}

TEST(GameplayTutorialManager, UsingTheGrenadeEndsTheMinigunLessonButLeavesItsKeyUnset) {
    TutorialHud hud;
    GameplayTutorialManager& m = *hud.manager;
    // With this key stored, the second kill starts nothing and all five kills count.
    engine::Prefs::setInt(grenadeKey, 1);
    hud.kills(5);
    ASSERT_EQ(m.currentHighlightedObj.get(), m.gunnerStreakButton.get());
    engine::SceneObject& gunner = *m.gunnerStreakButton;

    GameplayTutorialManager::MarkUsed(grenadeKey);
    // Components removed with engine::destroy are looked for only after a frame has passed, so
    // that their removal has taken effect.
    hud.world.frame();
    EXPECT_FALSE(m.isTutorialActive);
    EXPECT_EQ(engine::Prefs::getInt(grenadeKey), 1);
    EXPECT_FALSE(engine::Prefs::hasKey(gunnerKey));
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    EXPECT_FALSE(m.handPointer->object().activeSelf());
    EXPECT_FALSE(m.instructionText->object().activeSelf());
    EXPECT_EQ(m.instructionText->text, "");
    EXPECT_FALSE(m.currentHighlightedObj);
    EXPECT_EQ(gunner.find<engine::Canvas>(), nullptr);
    EXPECT_EQ(gunner.find<engine::PointerReceiver>(), nullptr);
    EXPECT_TRUE(gunner.activeSelf());  // the taught button itself stays
}

TEST(GameplayTutorialManager, EndingTheGrenadeLessonClearsOnlyTheLastHighlight) {
    TutorialHud hud;
    GameplayTutorialManager& m = *hud.manager;
    // The visuals already draw through their own sorting canvas: it goes with the lesson.
    engine::Canvas& own = m.grenadeButtonVisuals->add<engine::Canvas>();
    own.sortingOrder = 7;
    hud.kills(2);
    // The same canvas object is still there: the highlight reused it and did not add a second one.
    EXPECT_EQ(m.grenadeButtonVisuals->find<engine::Canvas>(), &own);
    GameplayTutorialManager::MarkUsed(grenadeKey);
    hud.world.frame();
    EXPECT_EQ(m.grenadeButtonVisuals->find<engine::Canvas>(), nullptr);
    EXPECT_EQ(m.grenadeButtonVisuals->find<engine::PointerReceiver>(), nullptr);
    EXPECT_TRUE(m.grenadeButtonVisuals->activeSelf());
    // The lesson's own grenade button keeps its canvas and is hidden.
    EXPECT_FALSE(m.grenadeButton->activeSelf());
    EXPECT_NE(m.grenadeButton->find<engine::Canvas>(), nullptr);
}

// A refused lesson must leave no trace: no slow motion, no stored key and no grenade button
// switched on. The kill count goes on, so later lessons are not held up.
TEST(GameplayTutorialManager, AMissingOrHiddenButtonSkipsItsLessonForThisScene) {
    struct Case { const char* name; bool removeVisuals; const char* logged; };
    for (const Case& c : {Case{"hidden", false, "GameplayTutorialManager grenadeButtonVisuals not active"},
                          Case{"missing", true, "GameplayTutorialManager grenadeButtonVisuals Null"}}) {
        SCOPED_TRACE(c.name);
        TutorialHud hud;
        GameplayTutorialManager& m = *hud.manager;
        if (c.removeVisuals) m.grenadeButtonVisuals = nullptr;
        else m.grenadeButtonVisuals->setActive(false);
        engine::LogCapture log;
        hud.kills(2);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_FALSE(m.isTutorialActive);
        EXPECT_FALSE(m.grenadeButton->activeSelf());
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FALSE(engine::Prefs::hasKey(grenadeKey));  // it comes back in a later scene
        hud.kills(3);
        EXPECT_TRUE(m.isTutorialActive);  // the minigun lesson still comes at the fifth kill
    }
    // With the grenade and minigun keys stored, the launcher lesson is the only one that nine
    // kills could start, and its button is hidden.
    TutorialHud hud;
    hud.manager->launcherStreakButton->setActive(false);
    engine::Prefs::setInt(grenadeKey, 1);
    engine::Prefs::setInt(gunnerKey, 1);
    hud.kills(9);
    EXPECT_FALSE(hud.manager->isTutorialActive);
}

TEST(GameplayTutorialManager, EveryMarkUsedSavesTheStore) {
    struct Case { const char* name; bool manager; bool lesson; };
    for (const Case& c : {Case{"no manager", false, false}, Case{"idle", true, false},
                          Case{"during a lesson", true, true}}) {
        SCOPED_TRACE(c.name);
        TutorialHud hud;
        if (c.lesson) hud.kills(2);
        if (!c.manager) engine::destroyNow(hud.manager->object());
        // Leaves a change pending, so that a count of 0 after MarkUsed proves that a save took
        // place.
        engine::Prefs::setInt("unrelated", 3);
        GameplayTutorialManager::MarkUsed(launcherKey);
        EXPECT_EQ(engine::Prefs::getInt(launcherKey), 1);
        EXPECT_EQ(engine::Prefs::pendingChanges(), 0);
        // In the row without a manager the object is already destroyed, so its pointer must not be
        // read.
        if (c.manager) {
            EXPECT_FALSE(hud.manager->isTutorialActive);
        }
    }
    TutorialHud hud;
    engine::Prefs::setInt("unrelated", 4);
    GameplayTutorialManager::MarkUsed("");
    EXPECT_EQ(engine::Prefs::pendingChanges(), 1);  // an empty key does nothing at all
}

TEST(GameplayTutorialManager, TheFirstLiveManagerIsTheInstance) {
    TutorialHud hud;
    engine::Ref<GameplayTutorialManager> first = GameplayTutorialManager::Instance;
    // Wakes while the first manager lives, so it does not become the instance, and it does not
    // move up when the first is destroyed. The third wakes when no instance is held and takes the
    // place.
    hud.world.spawn<GameplayTutorialManager>("Second");
    hud.world.frame();
    EXPECT_EQ(GameplayTutorialManager::Instance.get(), first.get());
    engine::destroyNow(first->object());
    auto third = hud.world.spawn<GameplayTutorialManager>("Third");
    hud.world.frame();
    EXPECT_EQ(GameplayTutorialManager::Instance.get(), third.get());
}

TEST(GameplayTutorialManager, WaveEndStartsTheMinigunLessonUntilItsButtonWasUsed) {
    TutorialHud hud;
    // No kill has been made, which shows that the wave end alone is enough to start the lesson.
    hud.manager->OnWaveCompleted();
    EXPECT_TRUE(hud.manager->isTutorialActive);
    EXPECT_EQ(hud.manager->currentHighlightedObj.get(), hud.manager->gunnerStreakButton.get());
    GameplayTutorialManager::MarkUsed(gunnerKey);
    // The key is stored by now, so this second wave end must start nothing.
    hud.manager->OnWaveCompleted();
    EXPECT_FALSE(hud.manager->isTutorialActive);
}

// The lesson's slow motion goes with the manager (its scene unloads mid-lesson); an idle manager
// leaves the time scale to whoever set it.
TEST(GameplayTutorialManager, AManagerGoneMidLessonGivesTheNormalSpeedBack) {
    struct Case {
        const char* name;
        int kills;
        bool paused;  // the pause panel's time scale 0, set after the kills
        float scaleAfter;
    };
    const Case cases[] = {
        {"grenade lesson showing", 2, false, 1.0f},
        {"no lesson, the game paused", 1, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialHud hud;
        // Two kills open the grenade lesson, while one stays below every lesson count and leaves
        // the manager idle.
        hud.kills(c.kills);
        if (c.paused) engine::setTimeScale(0.0f);
        engine::destroyNow(hud.manager->object());
        hud.world.frame();
        EXPECT_FALSE(GameplayTutorialManager::Instance);
        // In the paused row the scale must still be 0: onDestroy writes 1 only if a lesson is
        // showing.
        EXPECT_FLOAT_EQ(engine::timeScale(), c.scaleAfter);
    }
}
