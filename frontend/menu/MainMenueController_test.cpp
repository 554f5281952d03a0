/*
 * Checks the menu hub in two settings. TopBar holds a bare hub with a wallet and six texts, for
 * calling UpdateGameEconomy directly. Hub holds a complete scene object that stays inactive while
 * a test stores values and spawns services, and enter() then takes it through waking, enabling and
 * starting. Recording subclasses stand in for the banner calls, the offer panel and the review, so
 * that the tests can count calls and read their times. Stored values go through Prefs, and log
 * lines serve as evidence wherever a step leaves no other trace.
 */
#include "frontend/menu/MainMenueController.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/platform/device/device_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_folder.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/OfferPanelsController.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/InAppReviewOnce.h"
#include "services/ads/testing/ads_call_recorder.h"

namespace {

using engine::Prefs;

// A menu hub with its six top-bar texts, each showing "-" until written.
struct TopBar {
    // Declared first, so it exists before the constructor spawns into it and is destroyed only
    // after the references below it.
    engine::test::World world;
    engine::Ref<MainMenueController> menu;
    std::array<engine::Ref<engine::Text>, 6> texts;   // coins, cash, medics, grenades, launcher, gunner

    TopBar() {
        menu = world.spawn<MainMenueController>("MainMenue");
        menu->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        // The "-" marks a text that was not written, which tells a skipped label from one that
        // shows "0".
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = world.spawnObject("TopBarText")->add<engine::Text>();
            texts[i]->text = "-";
        }
        menu->coinsTxt = texts[0];
        menu->cashTxt = texts[1];
        menu->medicsTxt = texts[2];
        menu->grenadesTxt = texts[3];
        menu->laucherStreaksTxt = texts[4];
        menu->gunnerStreaksTxt = texts[5];
    }
    // The strings come back in the order of `texts`, so one comparison covers all six labels and
    // also catches two values that were swapped.
    std::array<std::string, 6> shown() const {
        std::array<std::string, 6> out;
        for (size_t i = 0; i < texts.size(); ++i) out[i] = texts[i]->text;
        return out;
    }
};

using Shown = std::array<std::string, 6>;

}  // namespace

// No frame is run here: spawning alone must wake the hub and make it the instance.
TEST(MainMenueController, IsTheInstanceOnceAwake) {
    TopBar bar;
    EXPECT_EQ(MainMenueController::instance, bar.menu);
}

TEST(MainMenueController, TopBarShowsTheWallet) {
    {
        SCOPED_TRACE("fresh install");
        TopBar bar;
        bar.menu->UpdateGameEconomy();
        EXPECT_EQ(bar.shown(), (Shown{"0", "0", "2", "2", "2", "2"}));
        // Reading a counter for the first time stores its starting stock of 2, so the display call
        // also writes these four keys. The two balances are read as 0 without creating theirs.
        for (const char* key : {"medics", "grenades", "gunnerstreak", "launcherstreak"})
            EXPECT_EQ(Prefs::getInt(key, -1), 2) << key;
        EXPECT_FALSE(Prefs::hasKey("Coins"));
        EXPECT_FALSE(Prefs::hasKey("Diamonds"));
    }
    {
        SCOPED_TRACE("stored values, a counter below zero");
        TopBar bar;
        Prefs::setInt("Coins", 1250);
        Prefs::setInt("Diamonds", 7);
        // A negative counter is shown as it stands, not raised to 0 and not replaced by the
        // starting stock.
        Prefs::setInt("medics", -1);
        Prefs::setInt("grenades", 3);
        Prefs::setInt("launcherstreak", 4);
        Prefs::setInt("gunnerstreak", 5);
        bar.menu->UpdateGameEconomy();
        // The 7 stored as "Diamonds" appears in second place, which is the cash text.
        EXPECT_EQ(bar.shown(), (Shown{"1250", "7", "-1", "3", "4", "5"}));
    }
    {
        SCOPED_TRACE("an unset text is skipped");
        TopBar bar;
        // This clears only the hub's reference; the text object lives on in `texts` and so can
        // show that its "-" was left alone.
        bar.menu->grenadesTxt = {};
        Prefs::setInt("Coins", 9);
        bar.menu->UpdateGameEconomy();
        EXPECT_EQ(bar.shown(), (Shown{"9", "0", "2", "-", "2", "2"}));
    }
}

TEST(MainMenueController, WithoutAWalletLogsOnceAndLeavesTheTexts) {
    TopBar bar;
    bar.menu->playerWallet = {};
    Prefs::setInt("Coins", 9);
    // The capture begins after the setup, so the count of 1 covers this one UpdateGameEconomy call
    // and no lines from spawning.
    engine::LogCapture log;
    bar.menu->UpdateGameEconomy();
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_EQ(bar.shown(), (Shown{"-", "-", "-", "-", "-", "-"}));
    // The missing key shows that the method returned before any counter was read, since a first
    // read would have stored the stock.
    EXPECT_FALSE(Prefs::hasKey("medics"));
}

// ---------------------------------------------------------------- the hub in its scene

namespace {

// Overrides the two empty virtual calls that onStart schedules and notes when each arrives, so
// both their order and their delays can be checked.
class RecordingHub : public MainMenueController {
    ENGINE_COMPONENT(RecordingHub, MainMenueController)

public:
    std::vector<std::pair<std::string, double>> calls;   // name, real time
    void ShowBanner() override { calls.emplace_back("ShowBanner", engine::realTime()); }
    void HideLeftBanner() override { calls.emplace_back("HideLeftBanner", engine::realTime()); }
};

// Counts the offers instead of opening a panel. OfferCheck reaches it through
// OfferPanelsController::instance, just as it would reach the real one.
class RecordingOffers : public OfferPanelsController {
    ENGINE_COMPONENT(RecordingOffers, OfferPanelsController)

public:
    int shown = 0;
    void ShowOffer() override { ++shown; }
};

class RecordingReview : public InAppReviewOnce {
    ENGINE_COMPONENT(RecordingReview, InAppReviewOnce)

public:
    int asked = 0;
    void TryShowReview() override { ++asked; }
};

// The hub (inactive until the menu is entered) with the shipped assets, the top bar, the rank
// text, badge and XP bar.
struct Hub {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<RecordingHub> hub;
    std::array<engine::Ref<engine::Text>, 7> texts;   // the six of the wallet, then the rank
    engine::Ref<engine::Image> badge, xpBar;

    Hub() {
        o = world.spawnObject("MainMenue");
        // Must come before the hub is added: an active object would wake and enable it while its
        // assets and labels are still unset.
        o->setActive(false);
        hub = o->add<RecordingHub>();
        hub->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        hub->PlayerInfo = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
        hub->RankProfileStats = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        // The same shared asset is read back in the Buttons test, which is how the stored level
        // becomes visible there.
        hub->menueStats = MenueSelectionStats::Shared();
        // The texts are children of the hub's object, so they become active together with it.
        for (auto& text : texts) text = engine::SceneObject::create("Text", *o)->add<engine::Text>();
        hub->coinsTxt = texts[0];
        hub->cashTxt = texts[1];
        hub->medicsTxt = texts[2];
        hub->grenadesTxt = texts[3];
        hub->laucherStreaksTxt = texts[4];
        hub->gunnerStreaksTxt = texts[5];
        hub->CurrentRank = texts[6];
        badge = engine::SceneObject::create("Badge", *o)->add<engine::Image>();
        xpBar = engine::SceneObject::create("XpBar", *o)->add<engine::Image>();
        hub->CurrentRankImg = badge;
        hub->FillBarXpTopBar = xpBar;
    }
    // When this returns, onWake, onEnable and onStart have run, and the tests check their effects
    // right away. The delayed work, OfferCheck and ShowBanner, still needs more world time.
    void enter() {
        o->setActive(true);
        world.frame();
    }
    std::array<std::string, 7> shown() const {
        std::array<std::string, 7> out;
        for (size_t i = 0; i < texts.size(); ++i) out[i] = texts[i]->text;
        return out;
    }
};

// Spawn what HideBanners or the achievement step needs before enter(), because onEnable looks
// those services up at once. The offer controller is looked up only after OfferCheck's wait.
template <class T>
engine::Ref<T> service(engine::test::World& world, const char* name) {
    return world.spawn<T>(name);
}

}  // namespace

TEST(MainMenueController, EnteringShowsTheProfile) {
    struct Case {
        const char* name;
        std::function<void()> store;
        std::array<std::string, 7> shown;
        float xp;
    };
    const Case cases[] = {
        {"fresh store", [] {}, {"0", "0", "2", "2", "2", "2", "1"}, 0.0f},
        {"rank 3 and XP", [] {
             // The stored value is the index, so 2 is expected as "3" in the last text.
             Prefs::setInt("PLAYER_RANK", 2);
             Prefs::setInt("Coins", 500);
         },
         {"500", "0", "2", "2", "2", "2", "3"}, 0.0f},
        {"coins stored as text", [] { Prefs::setString("Coins", "lots"); }, {"0", "0", "2", "2", "2", "2", "1"}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hub h;
        // The values are stored while the hub is still inactive; after enter() the top bar would
        // already show the old ones.
        c.store();
        h.enter();
        EXPECT_EQ(h.shown(), c.shown);
        const RanksProfiles& ranks = *h.hub->RankProfileStats;
        // Compared with the loaded table instead of a fixed name, so the test holds when the rank
        // artwork changes. The next check rules out a match between two empty sprites.
        EXPECT_EQ(h.badge->sprite, ranks.GetRankProfileInfo(ranks.GetCurrentRank()).rankSprite);
        EXPECT_FALSE(h.badge->sprite.empty());
        EXPECT_EQ(h.xpBar->fillAmount(), c.xp);
    }
}

TEST(MainMenueController, XpBarIsTheFractionOfTheNextTarget) {
    struct Case {
        const char* name;
        int xp;
        int target;
        float fill;
    };
    const Case cases[] = {
        {"empty at 0 XP", 0, 100, 0.0f},
        {"half way", 50, 100, 0.5f},
        {"a table without a target shows it full", 50, 0, 1.0f},
        {"a negative target too", 50, -10, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hub h;
        // With no rank stored, the hub uses the first row, so its target decides the fill: 50 of
        // 100 gives 0.5. A target of 0 or -10 cannot serve as a divisor and is expected to give a
        // full bar.
        h.hub->RankProfileStats->RankXpModels = {{c.target, "B0", "R0"}, {c.target * 2, "B1", "R1"}};
        // Stored before enter(), because onWake is where the hub loads the player data.
        Prefs::setInt("XP", c.xp);
        h.enter();
        EXPECT_FLOAT_EQ(h.xpBar->fillAmount(), c.fill);
    }
}

TEST(MainMenueController, AnOfferOnEverySecondEntry) {
    // Each entry is a fresh menu scene over the stored count.
    for (int entry = 1; entry <= 4; ++entry) {
        SCOPED_TRACE(entry);
        Hub h;
        auto offers = service<RecordingOffers>(h.world, "Offers");
        // Enabling adds 1, so the store must hold one less: for entry 2 it starts at 1, becomes 2
        // and 2 % 2 is 0, so one offer is due.
        Prefs::setInt("PlayerEntryInMainMenue", entry - 1);
        engine::LogCapture log;
        h.enter();
        EXPECT_EQ(Prefs::getInt("PlayerEntryInMainMenue", 0), entry);
        // OfferCheck waits 0.5 seconds, so 0.45 lies just before its decision and 0.6 just after
        // it.
        h.world.runUntil(0.45);
        EXPECT_EQ(offers->shown, 0);
        h.world.runUntil(0.6);
        EXPECT_EQ(offers->shown, entry % 2 == 0 ? 1 : 0);
        // Exactly one line means that the count was read once, on odd entries too, where no offer
        // follows.
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error,
                                          "Player Entry In Main Menu : " + std::to_string(entry)),
                  1);
    }
}

TEST(MainMenueController, TheOfferCheckCountsAndNeedsTheController) {
    {
        SCOPED_TRACE("without the offer controller: no count line");
        Hub h;
        // This would become 2, an entry that is due an offer. The absent count line shows that
        // OfferCheck ended at the missing controller.
        Prefs::setInt("PlayerEntryInMainMenue", 1);
        engine::LogCapture log;
        h.enter();
        h.world.runUntil(1.0);
        EXPECT_EQ(engine::test::linesWith(log, "Player Entry In Main Menu : "), 0);
    }
    {
        SCOPED_TRACE("a damaged count reads 0 and is stored as 1; a negative one shows no offer");
        for (const bool text : {true, false}) {
            Hub h;
            auto offers = service<RecordingOffers>(h.world, "Offers");
            if (text) Prefs::setString("PlayerEntryInMainMenue", "many");
            else Prefs::setInt("PlayerEntryInMainMenue", -4);
            engine::LogCapture log;
            h.enter();
            h.world.runUntil(1.0);
            // The text counts as 0 and becomes 1, an odd entry. The -4 becomes -3, which is still
            // below 0, so neither case may show an offer.
            EXPECT_EQ(Prefs::getInt("PlayerEntryInMainMenue", 0), text ? 1 : -3);
            EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Player Entry In Main Menu : "), 1);
            EXPECT_EQ(offers->shown, 0);
        }
    }
    {
        SCOPED_TRACE("the count stops at the top of the range");
        Hub h;
        // The largest int: adding 1 must leave it unchanged, as a wrapped count would turn
        // negative and stop the offers.
        Prefs::setInt("PlayerEntryInMainMenue", 2147483647);
        h.enter();
        EXPECT_EQ(Prefs::getInt("PlayerEntryInMainMenue", 0), 2147483647);
    }
}

TEST(MainMenueController, StartRestoresTimeAndSchedulesTheBannerCalls) {
    Hub h;
    // Starts from slowed time, a tenth of the normal scale and step, so that the checks below can
    // pass only if onStart resets both.
    engine::setTimeScale(0.1f);
    engine::setFixedStep(0.002f);
    engine::LogCapture log;
    const double start = engine::realTime();
    h.enter();
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::None);
    for (const char* line : {"Refresh Rate Setting Int : 60", "SmallBannerIndex : 0", "BigBannerIndex : 0"})
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, line), 1) << line;
    // Counted from the present moment, since enter() has already used a frame; 1.2 seconds leaves
    // room for the call due at 1.0.
    h.world.runUntil(engine::unscaledTime() + 1.2);
    ASSERT_EQ(h.hub->calls.size(), 2u);
    // HideLeftBanner comes first although it is scheduled second, because its delay is 0. The
    // tolerance of 0.05 allows for calls that land on a frame and not on the exact time.
    EXPECT_EQ(h.hub->calls[0].first, "HideLeftBanner");
    EXPECT_NEAR(h.hub->calls[0].second - start, 0.0, 0.05);
    EXPECT_EQ(h.hub->calls[1].first, "ShowBanner");
    EXPECT_NEAR(h.hub->calls[1].second - start, 1.0, 0.05);
}

TEST(MainMenueController, WithTheFacadeTheBannersHideAndTheReviewIsAsked) {
    {
        SCOPED_TRACE("facade, core and review service");
        Hub h;
        auto facade = service<AdsHandler>(h.world, "AppServices");
        // The facade itself is real; only the ad manager behind it is a recorder, so the expected
        // list shows what HideAds passes on and in which order.
        engine::Ref<AdsCallRecorder> core = facade->object().add<AdsCallRecorder>();
        facade->adManager = core;
        auto review = service<RecordingReview>(h.world, "Review");
        h.world.frame();
        h.enter();
        EXPECT_EQ(core->calls, (std::vector<std::string>{"HideBanner", "HideRectBanner"}));
        EXPECT_EQ(review->asked, 1);
    }
    {
        SCOPED_TRACE("facade without a core or a review service: the facade's error line");
        Hub h;
        service<AdsHandler>(h.world, "AppServices");
        h.world.frame();
        engine::LogCapture log;
        h.enter();
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "adManager is not set"), 1);
        // The rank text is written after HideBanners, so "1" proves that the facade's error did
        // not stop the rest of onEnable.
        EXPECT_EQ(h.shown()[6], "1");
    }
    {
        SCOPED_TRACE("no facade: a review service is not asked");
        Hub h;
        auto review = service<RecordingReview>(h.world, "Review");
        h.enter();
        EXPECT_EQ(review->asked, 0);
    }
}

TEST(MainMenueController, TheAchievementSummaryOpensWhenSomethingIsClaimable) {
    for (const bool claimable : {false, true}) {
        SCOPED_TRACE(claimable);
        Hub h;
        engine::Ref<engine::SceneObject> services = engine::create("AchievementServices");
        ASSERT_TRUE(services);
        h.world.frame();
        AchievementManager* manager = AchievementManager::Instance.get();
        ASSERT_NE(manager, nullptr);
        // A progress of 1000000 is meant to exceed the first achievement's goal. It is stored
        // before enter(), because onEnable asks for the summary only once.
        if (claimable) Prefs::setInt(manager->achievements[0]->trackingKey, 1000000);
        h.enter();
        EXPECT_EQ(manager->achievementSummaryPanel->activeSelf(), claimable);
    }
}

TEST(MainMenueController, Buttons) {
    {
        SCOPED_TRACE("ModeSelected stores the level");
        Hub h;
        h.enter();
        auto level = engine::AssetRef<LevelDataFile>::load("CampaignL1");
        h.hub->ModeSelected(level);
        // ModeSelected takes its reference by value and moves that copy, so `level` is still valid
        // for this comparison.
        EXPECT_EQ(MenueSelectionStats::Shared()->selectedLevel, level);
    }
    {
        SCOPED_TRACE("CampaignAd counts and shows no ad");
        Hub h;
        h.enter();
        h.hub->CampaignAd();
        h.hub->CampaignAd();
        EXPECT_EQ(Prefs::getInt("CampaignAds", 0), 2);
        // GameUtils is assigned the stored total instead of being raised by itself, so it is 2
        // here whatever it held before.
        EXPECT_EQ(GameUtils::CampaignAdFrequency, 2);
        Prefs::setInt("CampaignAds", 2147483647);
        h.hub->CampaignAd();
        EXPECT_EQ(Prefs::getInt("CampaignAds", 0), 2147483647);
    }
    {
        SCOPED_TRACE("AddInfo adds five deaths");
        Hub h;
        h.enter();
        // Only the difference is checked, so deaths already in the statistics do not matter.
        const int before = h.hub->PlayerInfo->GetPlayerDeaths();
        h.hub->AddInfo();
        EXPECT_EQ(h.hub->PlayerInfo->GetPlayerDeaths(), before + 5);
    }
    {
        SCOPED_TRACE("ExitGame and OpenLink through the device");
        Hub h;
        engine::test::TempFolder folder;
        // With a platform running, ExitGame and OpenLink go to its device, where a quit is only
        // recorded as requested and can be checked afterwards.
        engine::Platform& platform = engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        h.enter();
        engine::LogCapture log;
        h.hub->OpenLink("https://example.com/privacy-policy");
        // The device is expected to refuse this host, while the link before it is opened; the log
        // tells the two outcomes apart.
        h.hub->OpenLink("https://elsewhere.example.org/");
        EXPECT_TRUE(log.contains("open link https://example.com/privacy-policy"));
        EXPECT_TRUE(log.contains("link refused"));
        h.hub->ExitGame();
        EXPECT_TRUE(platform.device().quitRequested());
    }
}

TEST(MainMenueController, UnsetAssetsAreSkipped) {
    Hub h;
    h.hub->PlayerInfo = {};
    h.hub->RankProfileStats = {};
    h.hub->menueStats = {};
    engine::LogCapture log;
    h.enter();
    h.hub->ModeSelected(engine::AssetRef<LevelDataFile>::load("CampaignL1"));
    h.hub->AddInfo();
    EXPECT_EQ(h.shown()[0], "0");
    // A lower bound, because onStart writes lines of its own at error level. The wallet stays set,
    // so the coins text still reaches "0" although the other assets are missing.
    EXPECT_GE(log.count(engine::LogLevel::Error), 3);
}
