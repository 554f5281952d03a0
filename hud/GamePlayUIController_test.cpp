/*
 * Runs the HUD hub on templates and scenes in a test world and reads the results back from the
 * widgets. Hud builds one HUD from a template for the pushes, fades, shade, ring and touch
 * controls; Match loads a whole scene with the platform runtime for the win and lose panels, which
 * also involve ads and analytics. In both, runFor counts real seconds, so a test that changes the
 * time scale can tell real time from game time. The tolerances leave room for the length of a
 * frame.
 */
#include "hud/GamePlayUIController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/input/touch_controls.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/GameUtils.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/InGameAdEnabler.h"

namespace {

// Counts physics steps and enables: what a player never sees but a paused game must not run.
class StepCounter : public engine::Behaviour {
    ENGINE_COMPONENT(StepCounter, engine::Behaviour)

public:
    int steps = 0;
    // Tells one opening of the win panel from two.
    int enables = 0;

protected:
    void onPhysicsStep() override { ++steps; }
    void onEnable() override { ++enables; }
};

// One HUD from its template, woken and started.
struct Hud {
    engine::test::World world;
    GamePlayUIController* hub = nullptr;

    explicit Hud(const char* templateName = "HudHub") {
        engine::create(templateName);
        // The frame runs onStart, so the hurt flash of the start is already playing when a test
        // gets the hub.
        world.frame();
        hub = GamePlayUIController::instance.get();
    }
    // At time scale 0.5, one second here is half a second of game time.
    void runFor(double seconds) { world.runUntil(engine::realTime() + seconds); }
};

// ------------------------------------------------------------------------------------ pushes

TEST(HudHubPush, AdjustHealthBarSetsFillTextsAndRestartsTheHurtFlash) {
    // The second template has no health texts and covers the branches that skip them.
    for (const char* variant : {"HudHub", "HudHubNoHealthTexts"}) {
        SCOPED_TRACE(variant);
        Hud hud(variant);
        ASSERT_NE(hud.hub, nullptr);
        engine::Image& flash = *hud.hub->hurtEffectUI->find<engine::Image>();
        engine::LogCapture log;
        hud.hub->AdjustHealthBar(0.5f, 100.0f, 200.0f);
        EXPECT_FLOAT_EQ(hud.hub->healthBarImage->fillAmount(), 0.5f);
        if (hud.hub->currentHealthTxt) {
            EXPECT_EQ(hud.hub->currentHealthTxt->text, "100");
            EXPECT_EQ(hud.hub->maxHealthTxt->text, "/200");
        } else {
            // Guards the template: with one text present and the other not, this variant would no
            // longer test what it is for.
            EXPECT_FALSE(hud.hub->maxHealthTxt);
        }
        EXPECT_TRUE(hud.hub->hurtEffectUI->isPlaying());
        // Longer than the flash, so the image is clear again before the second hurt.
        hud.runFor(1.0);
        EXPECT_FLOAT_EQ(flash.alpha(), 0.0f);
        // A second hurt starts the flash over from its beginning.
        hud.hub->AdjustHealthBar(0.25f, 50.0f, 200.0f);
        hud.world.frame();
        // One frame after a restart the flash is still close to its starting half; a flash that
        // had not restarted would be at 0.
        EXPECT_GT(flash.alpha(), 0.4f);
        // The missing optional texts must not be logged as errors either.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        EXPECT_TRUE(log.contains("Adjusting Health bar"));
    }
}

TEST(HudHubPush, HealthTextsUseTheDefaultNumberFormat) {
    Hud hud;
    // The fill is 62.5 / 200 = 0.3125. The texts keep a decimal that is needed and drop one that
    // is not: "62.5", but "/200".
    hud.hub->AdjustHealthBar(62.5f / 200.0f, 62.5f, 200.0f);
    EXPECT_EQ(hud.hub->currentHealthTxt->text, "62.5");
    EXPECT_EQ(hud.hub->maxHealthTxt->text, "/200");
}

// Before any health push the hurt flash has played its one start and the screen is clear: a
// player whose health never reaches the HUD must not look through a red wash all match.
TEST(HudHubPush, WithoutAHealthPushTheHurtWashClearsAfterTheStart) {
    // The flash comes with the template, so the HUD templates are checked one by one.
    for (const char* variant : {"HudHub", "HudHubNoHealthTexts", "HudHubNoShade", "CoverHudHub"}) {
        SCOPED_TRACE(variant);
        Hud hud(variant);
        ASSERT_NE(hud.hub, nullptr);
        const engine::Image& flash = *hud.hub->hurtEffectUI->find<engine::Image>();
        hud.runFor(1.0);
        EXPECT_FLOAT_EQ(flash.alpha(), 0.0f);
        EXPECT_FALSE(hud.hub->hurtEffectUI->isPlaying());
        // The first hurt still flashes from half.
        hud.hub->AdjustHealthBar(0.5f, 50.0f, 100.0f);
        hud.world.frame();
        EXPECT_GT(flash.alpha(), 0.4f);
    }
}

TEST(HudHubPush, UpdateHealthBarChangesOnlyTheFill) {
    Hud hud;
    hud.runFor(1.0);  // past the start's flash
    // Marker texts that a health push would overwrite.
    hud.hub->currentHealthTxt->text = "old";
    hud.hub->maxHealthTxt->text = "/old";
    engine::LogCapture log;
    hud.hub->UpdateHealthBar(50.0f, 200.0f);
    EXPECT_FLOAT_EQ(hud.hub->healthBarImage->fillAmount(), 0.25f);
    EXPECT_EQ(hud.hub->currentHealthTxt->text, "old");
    EXPECT_EQ(hud.hub->maxHealthTxt->text, "/old");
    EXPECT_FALSE(hud.hub->hurtEffectUI->isPlaying());
    EXPECT_TRUE(log.contains("Updating Health bar"));
    // The two methods log different lines, which shows that UpdateHealthBar does not go through
    // AdjustHealthBar.
    EXPECT_FALSE(log.contains("Adjusting Health bar"));
}

TEST(HudHubPush, ABrokenHealthRatioShowsAnEmptyBar) {
    Hud hud;
    hud.hub->UpdateHealthBar(50.0f, 0.0f);
    EXPECT_FLOAT_EQ(hud.hub->healthBarImage->fillAmount(), 0.0f);
    // Puts the bar at 0.25 first, so that the empty bar below comes from the NaN and not from the
    // push before.
    hud.hub->UpdateHealthBar(50.0f, 200.0f);
    hud.hub->AdjustHealthBar(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(hud.hub->healthBarImage->fillAmount(), 0.0f);
}

TEST(HudHubPush, AmmoAndGrenadeTexts) {
    Hud hud;
    hud.hub->UpdateAmmoTxt(7, 120);
    EXPECT_EQ(hud.hub->currentAmmoTxt->text, "7");
    EXPECT_EQ(hud.hub->totalAmmoTxt->text, "/120");
    hud.hub->UpgradeGrendesQuantityTxt(3);
    EXPECT_EQ(hud.hub->grenadesQuantityTxt->text, "3");
    hud.hub->AppendTextTask(12);
    EXPECT_EQ(hud.hub->grenadesQuantityTxt->text, "12");  // a new builder each time, not "312"
    EXPECT_EQ(hud.hub->stringBuilder, "12");
}

TEST(HudHubPush, ScopeAndFireButtonFollowTheirFlag) {
    Hud hud;
    // Off in the template, so the check after the push proves that the push switched it on.
    EXPECT_FALSE(hud.hub->sniperScope->activeSelf());
    hud.hub->ShowSniperScope(true);
    // Opposite flags, so that a push moving the wrong widget would show.
    hud.hub->ShowFireButton(false);
    EXPECT_TRUE(hud.hub->sniperScope->activeSelf());
    EXPECT_FALSE(hud.hub->fireButton->activeSelf());
    hud.hub->ShowSniperScope(false);
    hud.hub->ShowFireButton(true);
    EXPECT_FALSE(hud.hub->sniperScope->activeSelf());
    EXPECT_TRUE(hud.hub->fireButton->activeSelf());
}

TEST(HudHubPush, HealFlashFadesFromFullOverOneSecondWithSineOut) {
    Hud hud;
    hud.hub->PlayHealEffect();
    // No frame has run since the push: the jump to full opacity has to happen in the call itself.
    EXPECT_FLOAT_EQ(hud.hub->medicFlash->alpha(), 1.0f);
    hud.runFor(0.5);
    // At half time the sine curve has done sin(pi / 4) = 0.707 of the fade, which leaves about
    // 0.293. A linear fade would leave 0.5 and fail.
    EXPECT_NEAR(hud.hub->medicFlash->alpha(), 1.0f - std::sin(0.5f * 3.14159265f / 2.0f), 0.03f);
    // Together 1.05 s, just past the end of the fade.
    hud.runFor(0.55);
    EXPECT_FLOAT_EQ(hud.hub->medicFlash->alpha(), 0.0f);
}

TEST(HudHubPush, TheLastHubWokenIsTheInstance) {
    Hud hud;
    engine::create("HudHubNoShade");
    // Waking is enough to become the instance, so no frame is run before the check.
    GamePlayUIController* second = GamePlayUIController::instance.get();
    EXPECT_NE(second, hud.hub);
    EXPECT_EQ(GamePlayUIController::instance.find(), second);
}

TEST(HudHubPush, FindWithoutAHubLogsOncePerScene) {
    engine::test::World world;
    engine::LogCapture log;
    EXPECT_EQ(GamePlayUIController::instance.find(), nullptr);
    EXPECT_EQ(GamePlayUIController::instance.find(), nullptr);
    // Two searches, one line: a push repeated each frame must not flood the log.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    engine::Scenes::load("HudHubEmpty");
    world.frame();
    EXPECT_EQ(GamePlayUIController::instance.find(), nullptr);
    // The scene load arms the log line again, so the count goes from 1 to 2.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
}

// Counts the hub's late-arrival calls, as the player's parts that pushed early do.
class LatePusher : public engine::Behaviour {
    ENGINE_COMPONENT(LatePusher, engine::Behaviour)

public:
    void Push() {
        // Searches for the hub as a push does; a null result is a push that was lost.
        if (!GamePlayUIController::instance.find()) ++missed;
    }
    void Again() { ++again; }
    int missed = 0, again = 0;

protected:
    void onStart() override { GamePlayUIController::onLateArrival.add(*this, &LatePusher::Again); }
};

TEST(HudHubLateArrival, PushesBeforeTheExpectedSceneAreQuietAndShownAgainWhenItsHubStarts) {
    engine::test::World world;
    engine::LogCapture log;
    engine::Ref<LatePusher> pusher = world.spawn<LatePusher>("Player");
    GamePlayUIController::instance.expectFrom("HudHubLater");  // as the match's control loader says
    // Runs the pusher's onStart, which subscribes it. A hub that started before that would raise
    // to an empty list.
    world.frame();
    pusher->Push();
    pusher->Push();
    EXPECT_EQ(pusher->missed, 2);
    // A miss while the hub is expected is not an error, unlike the plain miss in
    // FindWithoutAHubLogsOncePerScene.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);

    // Added to the running scene, so the pusher stays alive. A background load takes some frames,
    // hence the ten below.
    engine::Scenes::loadInBackground("HudHubLater", engine::LoadMode::Add);
    world.runFrames(10);
    ASSERT_TRUE(GamePlayUIController::instance);
    // Two lost pushes are answered by one call, since the pusher shows its whole state again.
    EXPECT_EQ(pusher->again, 1);
    // A later hub with nothing missed does not ask again.
    engine::create("HudHub");
    world.frame();
    EXPECT_EQ(pusher->again, 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST(HudHubPush, RunningWidgetsCostNoAllocationPerFrame) {
    Hud hud;
    // Sets the shade, the ring, the fade and the hurt flash going together. The ring takes 2 s and
    // the fade 1 / 0.5 = 2 s, so both are still running in the measured frames.
    hud.hub->ShowFocusBg(true);
    hud.hub->ShowReloadIndicator(2.0f);
    hud.hub->DoFadeOutHud(0.5f);
    hud.hub->AdjustHealthBar(0.5f, 100.0f, 200.0f);
    // Starting the widgets may allocate; the rule holds for the frames after that, so the first
    // ones are left out.
    hud.world.runFrames(3);
    engine::test::AllocationScope scope;
    hud.world.runFrames(30);
    EXPECT_EQ(scope.count(), 0u);
}

// ------------------------------------------------------------------------------------ HUD fades

TEST(HudHubFade, HideRunsOnRealTimeAtAnyTimeScale) {
    // Scale 0 is the paused game, where a fade on game time would stand still.
    for (const float scale : {0.1f, 0.0f}) {
        SCOPED_TRACE(scale);
        Hud hud;
        engine::UiGroup& group = *hud.hub->mainGameplyHud;
        engine::setTimeScale(scale);
        hud.hub->DoFadeInHud(10.0f);
        // The routine runs up to its first wait inside the call, so input is off before a frame
        // has passed.
        EXPECT_FALSE(group.interactable);
        // Speed 10 takes 0.1 s in all: half is left after 0.05 s and nothing after 0.11 s.
        hud.runFor(0.05);
        EXPECT_NEAR(group.alpha(), 0.5f, 0.1f);
        hud.runFor(0.06);
        EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
        // Nothing may bring the HUD back once the fade is over.
        hud.runFor(1.0);
        EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
        EXPECT_FALSE(group.interactable);
    }
}

TEST(HudHubFade, ShowIsFullyOpaqueAtHalfTheValueAndInteractableOnlyPastOne) {
    Hud hud;
    engine::UiGroup& group = *hud.hub->mainGameplyHud;
    // Starts from a hidden HUD that takes no input, as the game does before it shows the HUD
    // again.
    hud.hub->DoFadeInHud(10.0f);
    hud.runFor(0.5);
    ASSERT_FLOAT_EQ(group.alpha(), 0.0f);

    // With speed 2 the value is 2 * t and the opacity 4 * t. At 0.2 s the opacity is 0.8, and by
    // 0.26 s it is full. The value is 0.92 at 0.46 s and passes 1 before 0.52 s, which is when
    // input comes back.
    hud.hub->DoFadeOutHud(2.0f);
    hud.runFor(0.2);
    EXPECT_LT(group.alpha(), 1.0f);
    EXPECT_GT(group.alpha(), 0.7f);
    hud.runFor(0.06);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_FALSE(group.interactable);
    hud.runFor(0.2);  // value still below 1
    EXPECT_FALSE(group.interactable);
    hud.runFor(0.06);
    EXPECT_TRUE(group.interactable);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
}

// ------------------------------------------------------------------------------------ zoom shade

TEST(HudHubShade, FollowsTheFocusFlagOnScaledTime) {
    struct Case {
        const char* name;
        const char* variant;
        float timeScale;
        float startValue;
        bool focus;
        double halfway, end;         // seconds of real time
        float halfwayAlpha, endAlpha;
    };
    // Halfway in is 6 * 1/12 = 0.5 and halfway out is 1 - 3 * 1/6 = 0.5. The extra 0.02 s at the
    // end lets the frame that crosses the limit run.
    const Case cases[] = {
        {"in takes a sixth of a second", "HudHub", 1.0f, 0.0f, true, 1.0 / 12, 1.0 / 6 + 0.02, 0.5f, 1.0f},
        {"out takes a third of a second", "HudHub", 1.0f, 1.0f, false, 1.0 / 6, 1.0 / 3 + 0.02, 0.5f, 0.0f},
        {"frozen at time scale 0", "HudHub", 0.0f, 0.0f, true, 0.25, 0.5, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud hud(c.variant);
        engine::UiGroup& shade = *hud.hub->shadePng;
        engine::setTimeScale(c.timeScale);
        // Set by hand, so that the row that fades out starts from a full shade without fading in
        // first.
        hud.hub->currentValue = c.startValue;
        hud.hub->ShowFocusBg(c.focus);
        EXPECT_EQ(hud.hub->currentShadeStatus, c.focus);
        hud.runFor(c.halfway);
        // One frame of 1/60 s moves the shade by up to 6 / 60 = 0.1, which the tolerance has to
        // cover.
        EXPECT_NEAR(shade.alpha(), c.halfwayAlpha, 0.11f);
        hud.runFor(c.end - c.halfway);
        EXPECT_FLOAT_EQ(shade.alpha(), c.endAlpha);
        // The opacity is set before the value is clamped, so the two are checked separately.
        EXPECT_FLOAT_EQ(hud.hub->currentValue, c.endAlpha);
    }
}

TEST(HudHubShade, AHudWithoutAShadeLeavesTheValueAlone) {
    Hud hud("HudHubNoShade");
    ASSERT_FALSE(hud.hub->shadePng);
    hud.hub->ShowFocusBg(true);
    hud.runFor(0.5);
    // onFrame returns before it touches the value when there is no shade, so the set flag has no
    // effect on it.
    EXPECT_FLOAT_EQ(hud.hub->currentValue, 0.0f);
}

// ------------------------------------------------------------------------------------ reload ring

TEST(HudHubReload, RingEmptiesOverTheReloadTimeInRealTime) {
    Hud hud;
    // Game time stands still, so a ring that moves must be counting real time.
    engine::setTimeScale(0.0f);
    hud.hub->ShowReloadIndicator(1.0f);
    // The first step is taken inside the call, so the ring may already be one frame below full.
    EXPECT_NEAR(hud.hub->reloadPng->fillAmount(), 1.0f, 0.02f);
    hud.runFor(0.5);
    EXPECT_NEAR(hud.hub->reloadPng->fillAmount(), 0.5f, 0.03f);
    // Together 1.05 s, past the reload time of 1 s.
    hud.runFor(0.55);
    EXPECT_FLOAT_EQ(hud.hub->reloadPng->fillAmount(), 0.0f);
}

TEST(HudHubReload, NoReloadTimeEmptiesTheRingAtOnce) {
    // NaN is here because a plain test for zero or less would let it through.
    for (const float t : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(t);
        Hud hud;
        // Filled first, so that the empty ring below is the work of the call.
        hud.hub->reloadPng->setFillAmount(1.0f);
        hud.hub->ShowReloadIndicator(t);
        EXPECT_FLOAT_EQ(hud.hub->reloadPng->fillAmount(), 0.0f);
        // No routine may be left behind that moves the ring again.
        hud.runFor(0.2);
        EXPECT_FLOAT_EQ(hud.hub->reloadPng->fillAmount(), 0.0f);
    }
}

// ------------------------------------------------------------------------------------ touch rig

TEST(HudHubTouch, ResetTouchRigReleasesTheNamedControlAndTheTrackPad) {
    Hud hud;
    engine::TouchRig* rig = engine::TouchRig::all().front();
    engine::TouchControl* fire = rig->control("FireBtn");
    engine::TouchControl* pad = rig->control("TrackPad-0");
    ASSERT_TRUE(fire && pad);
    fire->touchBegan(1, {0.0f, 0.0f});
    pad->touchBegan(2, {0.0f, 0.0f});
    // Both have to be engaged first, or their release would prove nothing.
    ASSERT_TRUE(fire->engaged() && pad->engaged());
    engine::LogCapture log;
    hud.hub->ResetTouchRig("FireBtn");
    EXPECT_TRUE(log.contains("Resetting Rig"));
    EXPECT_FALSE(fire->engaged());
    EXPECT_FALSE(pad->engaged());

    fire->touchBegan(3, {0.0f, 0.0f});
    pad->touchBegan(4, {0.0f, 0.0f});
    // An unknown name releases nothing and logs no error, yet the track pad is still let go.
    hud.hub->ResetTouchRig("NoSuchControl");
    EXPECT_TRUE(fire->engaged());
    EXPECT_FALSE(pad->engaged());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// ------------------------------------------------------------------------------------ panels

TEST(HudHubPanels, PauseStopsTimeAndPhysicsAndResumeRestoresTheDefaults) {
    Hud hud;
    StepCounter& counter = hud.world.spawnObject("Steps")->add<StepCounter>();
    // Neither value is the default, so the checks after the resume show that it goes to 1 and 0.02
    // and not back to these.
    engine::setTimeScale(0.35f);
    engine::setFixedStep(0.007f);
    hud.hub->ShowPausePanel(true);
    EXPECT_TRUE(hud.hub->pausePanel->activeSelf());
    EXPECT_EQ(engine::timeScale(), 0.0f);
    // The step is the time scale times 0.02, so a pause makes it 0.
    EXPECT_EQ(engine::fixedStep(), 0.0f);
    hud.runFor(0.5);
    // Half a real second has passed without a physics step.
    EXPECT_EQ(counter.steps, 0);

    hud.hub->ShowPausePanel(false);
    EXPECT_FALSE(hud.hub->pausePanel->activeSelf());
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    hud.runFor(0.5);
    EXPECT_GT(counter.steps, 0);
}


// The match scene with in-game ads on, so that the ad object stays and registers itself.
struct Match {
    engine::test::World world;
    engine::test::TempFolder folder;
    GamePlayUIController* hub = nullptr;
    StepCounter* winEnables = nullptr;

    explicit Match(const char* scene, int showAds = 1) {
        // The platform runtime and the ad setting have to be in place before the scene loads,
        // because the ad object decides while loading whether it stays.
        engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        GameUtils::ShowGadsMe = showAds;
        engine::Scenes::load(scene);
        world.runFrames(2);
        hub = GamePlayUIController::instance.get();
        // Added while the panel is still closed, so the first enable counted is its opening.
        winEnables = &hub->winGamePanel->add<StepCounter>();
    }
    void runFor(double seconds) { world.runUntil(engine::realTime() + seconds); }
    std::string analytics() const {
        // A file that does not exist reads as an empty string, so a search in it finds nothing.
        std::ifstream in(folder.file("analytics_events.jsonl"));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST(HudHubPanels, WinHidesTheAdAtOnceAndOpensOnePanelTwoScaledSecondsLater) {
    Match match("HudHubTest");
    ASSERT_TRUE(InGameAdEnabler::Instance);
    engine::SceneObject& ad = InGameAdEnabler::Instance->object();
    ASSERT_TRUE(ad.activeSelf());
    // At half speed the delay of 2 s of game time takes 4 s of real time.
    engine::setTimeScale(0.5f);
    match.hub->ShowWinGamePanel();
    // A win reported twice must still open the panel once.
    match.hub->ShowWinGamePanel();
    EXPECT_FALSE(ad.activeSelf());
    match.runFor(3.9);  // 1.95 s of game time
    EXPECT_FALSE(match.hub->winGamePanel->activeSelf());
    match.runFor(0.2);
    EXPECT_TRUE(match.hub->winGamePanel->activeSelf());
    match.runFor(1.0);
    EXPECT_EQ(match.winEnables->enables, 1);
}

TEST(HudHubPanels, FailureOpensTheLosePanelAfterFourSecondsAndReportsIt) {
    for (const bool withFacade : {true, false}) {
        SCOPED_TRACE(withFacade ? "with the ads facade" : "without it");
        // The second scene has no ads facade: the panel and the log line must come without it, and
        // just the analytics event is left out.
        Match match(withFacade ? "HudHubTestWithAds" : "HudHubTest");
        ASSERT_EQ(bool(AdsHandler::instance), withFacade);
        engine::SceneObject& ad = InGameAdEnabler::Instance->object();
        // Set before the delay ends, since the event name is built when the panel opens.
        GameUtils::SelectedEpisodeNum = 2;
        GameUtils::SelectedMissionNum = 3;
        engine::LogCapture log;
        match.hub->MissionFailed();
        match.runFor(3.95);
        EXPECT_FALSE(match.hub->loosePanel->activeSelf());
        // Unlike after a win, the ad stays up during the delay.
        EXPECT_TRUE(ad.activeSelf());
        match.runFor(0.1);
        EXPECT_TRUE(match.hub->loosePanel->activeSelf());
        EXPECT_FALSE(ad.activeSelf());
        EXPECT_TRUE(log.contains("Ep2_Misson3_Failed"));
        EXPECT_EQ(match.analytics().find("Ep2_Misson3_Failed") != std::string::npos, withFacade);
        // The hub's error lines begin with its class name, so this shows that no widget was
        // missing.
        EXPECT_FALSE(log.contains("GamePlayUIController"));
        EXPECT_FALSE(log.contains("LogEvent"));
    }
}

TEST(HudHubPanels, PendingPanelsDieWithTheScene) {
    Match match("HudHubTest");
    match.hub->ShowWinGamePanel();
    match.hub->MissionFailed();
    engine::LogCapture log;
    engine::Scenes::load("HudHubEmpty");
    // Longer than both delays, 2 s and 4 s, so a call that outlived its scene would have run by
    // now.
    match.runFor(5.0);
    EXPECT_FALSE(log.contains("Failed"));
    EXPECT_FALSE(log.contains("GamePlayUIController"));
}

TEST(HudHubPanels, WithInGameAdsOffTheAdObjectHidesItselfAndThePanelsStillOpen) {
    // Starts before the scene loads, so that lines written during the load are caught too.
    engine::LogCapture log;
    Match match("HudHubTest", 0);
    EXPECT_FALSE(InGameAdEnabler::Instance);
    EXPECT_FALSE(log.contains("AdsWorking"));
    // The ad object has switched itself off, so the search has to include inactive objects.
    const InGameAdEnabler* ad = match.hub->object().findInChildren<InGameAdEnabler>(true);
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(ad->object().activeSelf());
    match.hub->ShowWinGamePanel();
    match.hub->MissionFailed();
    // Past the 2 s of the win panel and the 4 s of the lose panel.
    match.runFor(4.1);
    EXPECT_TRUE(match.hub->winGamePanel->activeSelf());
    EXPECT_TRUE(match.hub->loosePanel->activeSelf());
}

}  // namespace

// A scene without a hub, for searches that must fail and for leaving a hub's scene.
ENGINE_SCENE(HudHubEmpty) {}
// Brings its hub with it when it loads, as the late-arrival test needs.
ENGINE_SCENE(HudHubLater) { engine::create("HudHub"); }
