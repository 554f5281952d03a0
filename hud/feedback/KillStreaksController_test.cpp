/*
 * Checks the announcer against a simulated world whose frames and clock the tests advance
 * themselves. Announcer builds the banner template, the match record and the controller; fillPool
 * then waits for the banners and sets the zero of the time line that runTo uses. Tests that look
 * at banners or names on screen therefore call fillPool first, while the record can be checked
 * without it. Expected times come from the streak window of 2 s, the stay of 3 s and the closing
 * delay of 0.7 s.
 */
#include "hud/feedback/KillStreaksController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/KillStreaksComponent.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "player/CrossHairController.h"
#include "player/ZirObjectPool.h"

namespace {

// The non-zero y lets the shift test tell a kept height from one reset to zero.
const engine::Vector2 idlePlace{0.0f, 50.0f};
using Names = std::vector<std::string>;

// An announcer with a switched-off 200-unit banner template, levels of one name each and an
// empty match record; a crosshair unless asked otherwise.
struct Announcer {
    // Declared first, so it is destroyed last, after the references to objects living in it.
    engine::test::World world;
    engine::Ref<KillStreaksController> announcer;
    engine::Ref<CrossHairController> crossHair;
    double start = 0.0;

    explicit Announcer(std::vector<StreakLevels> levels = {{0, {"L0"}}, {1, {"L1"}}, {2, {"L2"}}},
                       bool withCrossHair = true) {
        engine::Ref<engine::SceneObject> prefab = world.spawnObject("BannerTemplate");
        prefab->setActive(false);
        auto& rect = prefab->add<engine::UiRect>();
        // The width of 200 sets the sideways step: 200 * 0.75 = 150 units per kill.
        rect.grow = {200.0f, 80.0f};
        rect.pos = idlePlace;
        // Starts transparent, so a later alpha of 1 must come from the announcer's fade.
        prefab->add<engine::UiGroup>().setAlpha(0.0f);
        auto& banner = prefab->add<KillStreaksComponent>();
        banner.flarePng = engine::SceneObject::create("Flare", *prefab)->add<engine::Image>();
        banner.streakPng = engine::SceneObject::create("Streak", *prefab)->add<engine::Image>();
        banner.streakName = engine::SceneObject::create("Name", *prefab)->add<engine::Text>();
        // A single sprite makes the random draw predictable.
        banner.streaksPngs = {"Badge"};

        if (withCrossHair) crossHair = world.spawn<CrossHairController>("CrossHair");
        announcer = world.spawn<KillStreaksController>("KillStreaks");
        announcer->Lobby = MultiplayerPlayersLobby::Shared();
        // The record comes from Shared(), so it is emptied to keep out names from an earlier
        // announcer.
        announcer->Lobby->PlayerStreaks.clear();
        announcer->killStreakPrefab = prefab;
        announcer->defaultAnchoredPosition = idlePlace;
        announcer->streakLevels = std::move(levels);
        // The fields are set before this frame because FillPool gives up at once when it finds no
        // prefab.
        world.frame();
    }
    void fillPool() {
        // FillPool waits once per banner, so the frames must at least match the pool size; two are
        // spare.
        world.runFrames(announcer->initialPoolSize + 2);
        start = engine::realTime();
    }
    void runTo(double secondsAfterStart) { world.runUntil(start + secondsAfterStart); }
    const Names& record() const { return announcer->Lobby->PlayerStreaks; }
    engine::UiGroup& banner(size_t i) const { return *announcer->pooledResponders[i]; }
    // Reads the newest entry, so at least one banner must have been announced before.
    const std::string& lastName() const {
        return announcer->responders.back()->object().find<KillStreaksComponent>()->streakName->text;
    }
};

}  // namespace

TEST(KillStreaksController, EleventhKillReusesTheFirstBanner) {
    Announcer a;
    a.fillPool();
    ASSERT_EQ(a.announcer->pooledResponders.size(), 10u);
    // Eleven kills on ten banners take slots 0 to 9 and then 0 again, which leaves the index at 1
    // and the first banner entered twice.
    for (int i = 0; i < 11; ++i) {
        a.announcer->AddNewKillRespond(false);
        a.world.frame();
    }
    EXPECT_EQ(a.announcer->responders.size(), 11u);
    EXPECT_EQ(a.announcer->responders[10], a.announcer->pooledResponders[0]);
    EXPECT_EQ(a.announcer->currentPooledIndex, 1);
    EXPECT_TRUE(a.banner(0).object().activeSelf());
}

TEST(KillStreaksController, KillsUnderTwoSecondsApartClimbTheLevelsAndAPauseStartsAgain) {
    Announcer a;
    a.fillPool();
    Names shown;
    for (int i = 0; i < 5; ++i) {
        // Gaps of 1.9 s stay just inside the 2 s window. The five kills span 7.6 s, which shows
        // that the window runs from the latest kill and not from the first.
        a.runTo(1.9 * i);
        a.announcer->AddNewKillRespond(false);
        shown.push_back(a.lastName());
    }
    // The level stops at the last of the three, so L2 repeats.
    EXPECT_EQ(shown, (Names{"L0", "L1", "L2", "L2", "L2"}));
    // Exactly 2 s after the last kill: the summed frame times may leave a tiny rest, which
    // streakEndTolerance counts as over.
    a.runTo(1.9 * 4 + 2.0);
    EXPECT_EQ(a.announcer->killStreakLevel, 0);
    a.announcer->AddNewKillRespond(false);
    EXPECT_EQ(a.lastName(), "L0");
    // The second L0 was shown but adds no new entry.
    EXPECT_EQ(a.record(), (Names{"L0", "L1", "L2"}));
}

TEST(KillStreaksController, EachNameIsRecordedOnce) {
    // One level with one name leaves nothing to chance in the draw.
    Announcer a({{0, {"Double"}}});
    a.fillPool();
    Names shown;
    for (const bool headShot : {true, false, true, false}) {
        a.announcer->AddNewKillRespond(headShot);
        shown.push_back(a.lastName());
        a.world.frame();
    }
    EXPECT_EQ(shown, (Names{"Head Shot", "Double", "Head Shot", "Double"}));
    EXPECT_EQ(a.record(), (Names{"Head Shot", "Double"}));
}

TEST(KillStreaksController, OlderBannersShrinkFadeAndStepAsideThenComeBackWhenOff) {
    Announcer a;
    a.fillPool();
    a.announcer->AddNewKillRespond(false);
    // By 0.6 s the first banner has finished its 0.5 s fade-in, so the second kill starts from a
    // settled state.
    a.runTo(0.6);
    a.announcer->AddNewKillRespond(false);
    // 0.6 s after the second kill, the 0.2 s shrink and fade, the 0.3 s shift and the new banner's
    // 0.5 s fade-in are all over.
    a.runTo(1.2);
    engine::UiGroup& older = a.banner(0);
    EXPECT_FLOAT_EQ(older.transform().localScale().x, 0.65f);
    EXPECT_FLOAT_EQ(older.object().find<engine::UiRect>()->pos.x, idlePlace.x + 200.0f * 0.75f);
    EXPECT_FLOAT_EQ(older.object().find<engine::UiRect>()->pos.y, idlePlace.y);
    EXPECT_FLOAT_EQ(older.alpha(), 0.5f);
    EXPECT_FLOAT_EQ(a.banner(1).alpha(), 1.0f);
    EXPECT_FLOAT_EQ(a.banner(1).transform().localScale().x, 1.0f);

    // Shown 3 s, closing 0.7 s: then off, back at the idle place and size.
    a.runTo(3.6);
    EXPECT_TRUE(older.object().activeSelf());
    a.runTo(3.8);
    EXPECT_FALSE(older.object().activeSelf());
    EXPECT_FLOAT_EQ(older.object().find<engine::UiRect>()->pos.x, idlePlace.x);
    EXPECT_FLOAT_EQ(older.transform().localScale().x, 1.0f);
    // Shown 0.6 s later, the second banner stays on until about 4.3 s, so the reset must not have
    // touched it.
    EXPECT_TRUE(a.banner(1).object().activeSelf());
}

TEST(KillStreaksController, EveryKillFlashesTheCrosshairAndAMissingOneIsReportedOnce) {
    {
        Announcer a;
        a.fillPool();
        a.announcer->AddNewKillRespond(true);
        EXPECT_FLOAT_EQ(a.crossHair->killFlashAlpha, 1.0f);
    }
    // The inner scope has ended, so the first announcer's world and crosshair are gone before this
    // one is built.
    Announcer a({{0, {"L0"}}}, false);
    a.fillPool();
    // Capturing starts after the setup, so the count covers the three kills alone.
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) a.announcer->AddNewKillRespond(false);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_EQ(a.record(), (Names{"L0"}));
}

TEST(KillStreaksController, EmptyDesignerDataAndAnUnfilledPoolSkipOnlyWhatIsMissing) {
    struct Case {
        const char* name;
        std::vector<StreakLevels> levels;
        bool fillPool;
        Names recorded;
    };
    // The first two cases have no level name to give, so just the head shot is recorded. In the
    // third the level climbs without waiting for the pool: L0, then the head shot, then L1.
    const Case cases[] = {
        {"no levels", {}, true, {"Head Shot"}},
        {"a level without names", {{0, {}}}, true, {"Head Shot"}},
        {"pool not filled yet", {{0, {"L0"}}, {1, {"L1"}}}, false, {"L0", "Head Shot", "L1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Announcer a(c.levels);
        if (c.fillPool) a.fillPool();
        a.announcer->AddNewKillRespond(false);
        a.announcer->AddNewKillRespond(true);
        a.announcer->AddNewKillRespond(false);
        a.world.runFrames(2);
        EXPECT_EQ(a.record(), c.recorded);
        EXPECT_GE(a.announcer->killStreakLevel, 0);
        // Without levels the upper bound is 0 as well, so the level has to stay at 0.
        EXPECT_LE(a.announcer->killStreakLevel, std::max(static_cast<int>(c.levels.size()) - 1, 0));
    }
    // A pool size of 0 never divides by it.
    Announcer zero;
    zero.announcer->initialPoolSize = 0;
    zero.announcer->AddNewKillRespond(false);
    // With a size of 0 no banner is chosen, and the step that advances the index is skipped.
    EXPECT_EQ(zero.announcer->currentPooledIndex, 0);
}

TEST(KillStreaksController, TheTestSwitchAnnouncesOneKill) {
    Announcer a;
    a.fillPool();
    a.announcer->testStreak = true;
    // Several frames run on one setting of the switch; a switch that stayed on would announce more
    // than one kill.
    a.world.runFrames(3);
    EXPECT_FALSE(a.announcer->testStreak);
    EXPECT_EQ(a.announcer->responders.size(), 1u);
    EXPECT_EQ(a.record(), (Names{"L0"}));
}

TEST(KillStreaksController, HeadShotSoundPlaysOnlyWhenSwitchedOnWithAClip) {
    struct Case {
        const char* name;
        bool play;
        bool withClip;
        bool headShot;
        int soundsPlayed;
    };
    // Each case after the first takes away one of the three conditions: the flag, the clip or the
    // head shot.
    for (const Case& c : {Case{"head shot with sound", true, true, true, 1}, Case{"sound off", false, true, true, 0},
                          Case{"no clip", true, false, true, 0}, Case{"body kill", true, true, false, 0}}) {
        SCOPED_TRACE(c.name);
        Announcer a;
        auto pool = a.world.spawn<ZirObjectPool>("Pool");
        pool->objRegistry.resize(1);
        pool->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        pool->objRegistry[0].poolSize = 2;
        a.fillPool();
        a.announcer->playHeadShotSFX = c.play;
        if (c.withClip) a.announcer->headShotSFX = engine::AudioClip::define("HeadShotDing", {0.3f, 48000, 1});
        a.announcer->AddNewKillRespond(c.headShot);
        // Each case makes a single kill, so the pool's position serves as the number of sounds
        // played.
        EXPECT_EQ(pool->objRegistry[0].nextActive, c.soundsPlayed);
    }
}
