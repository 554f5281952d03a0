/*
 * Runs the end panel in a test world against a recording ads core and checks what is shown, when,
 * and what is paid. EndPanel builds a director with fixed totals and an inactive panel with its
 * links; a test then calls `open()`, lets time run and reads texts, active flags and the coin
 * balance. The panel must be wired before `open()`, because activation starts the reveal. Rewarded
 * videos are split into asking and earning, so a test can look at the wallet between the two.
 */
#include "modes/zombie/ZombieSurvivalVictoryPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerWallet.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "services/ads/testing/ads_call_recorder.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Records the facade's calls and holds the reward callback of each rewarded show until the test
// says the user earned it.
class EndPanelAdsCore : public AdsCallRecorder {
    ENGINE_COMPONENT(EndPanelAdsCore, AdsCallRecorder)

public:
    // False plays the part of a core without an ad: the request is still counted, but its callback
    // is dropped.
    bool ready = true;
    int rewardedShows = 0;
    // Holds one callback; a later successful show replaces it.
    std::function<void()> held;

    void ShowRewarded(std::function<void()> callback) override {
        ++rewardedShows;
        if (ready) held = std::move(callback);
    }
    // The grant takes the ads core's main-thread path, so the tests run a frame before they read
    // the wallet.
    void EarnReward() { GrantOnMainThread(held); }
    int interstitials() const { return static_cast<int>(std::count(calls.begin(), calls.end(), "Show_InterstitialAd")); }
};

// The director's end-of-match state, and the inactive end panel with its headers, six rows (each
// text under its row object), buttons and double-reward button.
struct EndPanel {
    // The defaults give round results: 18 of 60 is 30%, and 3500 - 1000 is a gain of 2500. Tests
    // override single fields by name.
    struct Options {
        bool survived = true;
        int kills = 60, headShots = 18;
        int startCoins = 1000, coinsNow = 3500;
        bool withAds = true;
    };

    // Declared first so that it is built before the wallet is loaded and destroyed after the
    // references below it.
    engine::test::World world;
    Ref<ZombieWaveManager> director;
    Ref<ZombieSurvivalVictoryPanel> panel;
    Ref<EndPanelAdsCore> ads;
    engine::AssetRef<PlayerWallet> wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    // The order matters: the beats test matches these entries by index with its expected times and
    // start scales.
    std::vector<std::pair<std::string, Ref<SceneObject>>> shown;  // what the reveal shows, in order

    explicit EndPanel(Options o) {
        if (o.withAds) {
            engine::create("AppServices");
            // The services get a frame to come up before their ads core is replaced by the
            // recorder.
            world.frame();
            ads = standInForAdsCore<EndPanelAdsCore>();
        }
        Ref<SceneObject> d = world.spawnObject("ZombieWaveManager");
        d->setActive(false);  // its waves stay off: only its totals are read
        director = d->add<ZombieWaveManager>().self();
        director->isWaveSurvived = o.survived;
        director->totalSurvivalKills = o.kills;
        director->totalSurvialHeadShotKills = o.headShots;
        // Set by hand, since the inactive director does not run the onStart that would take it
        // from the wallet.
        director->defaultGold = o.startCoins;
        // The balance is written straight to the key and is what the tests later get from
        // `GetCoins`.
        engine::Prefs::setInt("Coins", o.coinsNow);

        Ref<SceneObject> root = world.spawnObject("EndPanel");
        // Inactive before the component is added, so the reveal cannot begin while links are still
        // empty.
        root->setActive(false);
        root->add<engine::UiRect>();
        panel = root->add<ZombieSurvivalVictoryPanel>().self();
        panel->survivalWaveManager = director;
        panel->playerWallet = wallet;
        panel->victoryPanel = rect(*root, "Victory");
        panel->defeatPanel = rect(*root, "Defeat");
        panel->completionTxt = row(*root, "Completion");
        panel->headShotPerceTxt = row(*root, "HeadShotRate");
        panel->accuracyTxt = row(*root, "Accuracy");
        panel->totalKillsTxt = row(*root, "Kills");
        panel->headShotKillsTxt = row(*root, "HeadShots");
        panel->totalGoldAcquiredTxt = row(*root, "Gold");
        panel->buttonPanels = rect(*root, "Buttons");
        // `rect` leaves its object active, unlike `row`, so the buttons are hidden here to let the
        // reveal show them.
        panel->buttonPanels->object().setActive(false);
        // A child of the buttons object: its own active flag can be checked apart from whether the
        // buttons are shown.
        Ref<SceneObject> button = SceneObject::create("DoubleReward", panel->buttonPanels->object());
        panel->doubleRewardButton = button;
        for (const char* name : {"Completion", "HeadShotRate", "Accuracy", "Kills", "HeadShots", "Gold", "Buttons"})
            shown.emplace_back(name, Ref<SceneObject>(&root->transform().find(name)->object()));
    }

    static Ref<engine::UiRect> rect(SceneObject& parent, const char* name) {
        return SceneObject::create(name, parent)->add<engine::UiRect>().self();
    }
    // Returns the text, not the row: RevealRow finds the row as the text's parent, so both levels
    // are needed.
    static Ref<engine::Text> row(SceneObject& parent, const char* name) {
        Ref<SceneObject> r = SceneObject::create(name, parent);
        r->setActive(false);
        r->add<engine::UiRect>();
        return SceneObject::create("Text", *r)->add<engine::Text>().self();
    }

    void open() { panel->object().setActive(true); }
    // Runs on unscaled time, so the length does not depend on the time scale.
    void runFor(double seconds) { world.runUntil(engine::unscaledTime() + seconds); }
    std::string text(const Ref<engine::Text>& t) const { return t->text; }
};

TEST(ZombieSurvivalVictoryPanel, AVictoryRevealsItsRowsOnTheirBeatsThenTheButtonsAndAnInterstitial) {
    EndPanel p({});
    p.open();
    // Taken before the first frame, so the measured beats count from the activation.
    const double opened = engine::unscaledTime();
    std::vector<double> firstSeen(p.shown.size(), -1.0);
    while (engine::unscaledTime() - opened < 5.0) {
        p.world.frame();
        // Each entry is looked at in the first frame it is active, when its scale is still near
        // the start value; later frames skip it.
        for (size_t i = 0; i < p.shown.size(); ++i)
            if (firstSeen[i] < 0 && p.shown[i].second->activeSelf()) {
                firstSeen[i] = engine::unscaledTime() - opened;
                const float scale = p.shown[i].second->transform().localScale().x;
                // The three figures come down from 5, the totals grow from 0, the buttons just show.
                const bool ok = i < 3 ? scale > 1.5f : i < 6 ? scale < 0.5f : scale == 1.0f;
                EXPECT_TRUE(ok) << p.shown[i].first << " starts at " << scale;
            }
    }
    // Waits 1, 1.5, 0.35, 0.35, 1 s; the three figures each wait for the previous reveal (0.25 s).
    const double expected[] = {1.0, 1.25, 1.5, 2.5, 2.85, 3.2, 4.2};
    // The tolerance leaves room for beats that fall between two frames and for the small delays
    // that add up over the waits.
    for (size_t i = 0; i < p.shown.size(); ++i)
        EXPECT_NEAR(firstSeen[i], expected[i], 0.04) << p.shown[i].first;
    // The last row starts at 3.2 s and needs 0.25 s, so after 5 s each one must rest at full size.
    for (const auto& [name, row] : p.shown) EXPECT_FLOAT_EQ(row->transform().localScale().x, 1.0f) << name;

    EXPECT_TRUE(p.panel->victoryPanel->object().activeSelf());
    EXPECT_FALSE(p.panel->defeatPanel->object().activeSelf());
    EXPECT_FLOAT_EQ(p.panel->victoryPanel->transform().localScale().y, 1.0f);
    EXPECT_EQ(p.text(p.panel->completionTxt), "COMPLETION   100%");
    EXPECT_EQ(p.text(p.panel->headShotPerceTxt), "HEASHOTS    30%");
    const std::string accuracy = p.text(p.panel->accuracyTxt);
    // The figure is random from 70 to 79: a leading 7 and the length of a two-digit percentage pin
    // it down without fixing the draw.
    ASSERT_EQ(accuracy.rfind("ACCURACY    7", 0), 0u) << accuracy;
    EXPECT_EQ(accuracy.size(), std::string("ACCURACY    70%").size()) << accuracy;
    EXPECT_EQ(p.text(p.panel->totalKillsTxt), "60");
    EXPECT_EQ(p.text(p.panel->headShotKillsTxt), "18");
    EXPECT_EQ(p.text(p.panel->totalGoldAcquiredTxt), "2500");
    EXPECT_EQ(p.panel->rewardAcquired, 2500);
    EXPECT_TRUE(p.panel->doubleRewardButton->activeSelf());
    EXPECT_EQ(p.ads->interstitials(), 1);

    // Shown again, the panel does not run its reveal a second time.
    p.panel->object().setActive(false);
    // The count of interstitials stands for the whole reveal, because the routine asks for one at
    // its end after a victory.
    p.open();
    p.runFor(5.0);
    EXPECT_EQ(p.ads->interstitials(), 1);
}

TEST(ZombieSurvivalVictoryPanel, ADefeatShowsItsHeaderTheCompletedWavesOnlyAndNoInterstitial) {
    struct Case {
        const char* name;
        int kills, headShots;
        const char* rate;
        bool accuracyZero;
    };
    // Without kills the accuracy is 0; with kills it is drawn from 70 upwards, so the second case
    // can only say that it is not 0.
    const Case cases[] = {
        {"first wave lost: nothing completed", 0, 0, "HEASHOTS    0%", true},
        {"lost later", 10, 3, "HEASHOTS    30%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the default start of 1000 coins, 1300 now makes the gain 300: a defeat still shows
        // coins earned.
        EndPanel p({.survived = false, .kills = c.kills, .headShots = c.headShots, .coinsNow = 1300});
        p.open();
        // The last beat is at 4.2 s, so 4.5 s covers the whole reveal.
        p.runFor(4.5);
        EXPECT_FALSE(p.panel->victoryPanel->object().activeSelf());
        EXPECT_TRUE(p.panel->defeatPanel->object().activeSelf());
        EXPECT_EQ(p.text(p.panel->completionTxt), "COMPLETION   100%") << "as on a victory";
        EXPECT_EQ(p.text(p.panel->headShotPerceTxt), c.rate);
        if (c.accuracyZero) EXPECT_EQ(p.text(p.panel->accuracyTxt), "ACCURACY    0%");
        else EXPECT_NE(p.text(p.panel->accuracyTxt), "ACCURACY    0%");
        EXPECT_EQ(p.text(p.panel->totalKillsTxt), std::to_string(c.kills));
        EXPECT_EQ(p.text(p.panel->totalGoldAcquiredTxt), "300");
        EXPECT_TRUE(p.panel->buttonPanels->object().activeSelf());
        EXPECT_EQ(p.ads->interstitials(), 0);
    }
}

TEST(ZombieSurvivalVictoryPanel, HeadShotRateIsTheWholePercentWithNoKillsCountedAsOne) {
    struct Case {
        int kills, headShots, rate;
    };
    // 29 and 57 of 100 watch the rounding: computed in double they come out just below the whole
    // number and would be cut to 28 and 56.
    const Case cases[] = {{60, 18, 30}, {0, 0, 0}, {3, 1, 33}, {3, 2, 66}, {7, 7, 100}, {100, 29, 29}, {100, 57, 57}};
    for (const Case& c : cases)
        EXPECT_EQ(ZombieSurvivalVictoryPanel::HeadShotRate(c.kills, c.headShots), c.rate) << c.kills << "/" << c.headShots;
}

TEST(ZombieSurvivalVictoryPanel, TheDoubleRewardPaysTheGainAgainAndNeverTakesCoins) {
    struct Case {
        const char* name;
        int startCoins, coinsNow;
        const char* shownGain;
        bool buttonShown;
        int afterOne, afterTwo;
    };
    // The last two numbers are the balance after one and two calls: 3500 + 2500 = 6000, then 8500.
    // With a gain of zero or less both equal the starting balance.
    const Case cases[] = {
        {"2500 earned", 1000, 3500, "2500", true, 6000, 8500},
        // 1000 + 2500 from the waves - 3500 for a revive: the scene cost coins.
        {"a coin revive cost more than the waves paid", 1000, 0, "-1000", false, 0, 0},
        {"nothing gained", 1000, 1000, "0", false, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndPanel p({.startCoins = c.startCoins, .coinsNow = c.coinsNow});
        p.open();
        p.runFor(4.5);
        EXPECT_EQ(p.text(p.panel->totalGoldAcquiredTxt), c.shownGain);
        EXPECT_EQ(p.panel->doubleRewardButton->activeSelf(), c.buttonShown);
        // Switched on by hand so that a call without a gain can be seen to hide it again; with a
        // gain it has to stay.
        p.panel->doubleRewardButton->setActive(true);
        p.panel->DoublReward();
        EXPECT_EQ(p.wallet->GetCoins(), c.afterOne);
        p.panel->DoublReward();
        EXPECT_EQ(p.wallet->GetCoins(), c.afterTwo);
        EXPECT_EQ(p.panel->doubleRewardButton->activeSelf(), c.buttonShown);
        // After a payment the row changes its meaning from the gain to the new balance; without
        // one its text is untouched.
        if (c.buttonShown) EXPECT_EQ(p.text(p.panel->totalGoldAcquiredTxt), std::to_string(c.afterTwo)) << "the balance";
        else EXPECT_EQ(p.text(p.panel->totalGoldAcquiredTxt), c.shownGain);
    }
}

TEST(ZombieSurvivalVictoryPanel, OnlyAnEarnedVideoPaysTheDoubleReward) {
    EndPanel p({});
    int slotRuns = 0;
    // Listens on the shared completion event to show that the panel's reward does not travel
    // through it.
    AdsHandler::OnRewardedAdCompleteEvent.add([&] { ++slotRuns; });
    p.open();
    p.runFor(4.5);
    p.panel->WatchVideoForDoubleReward();
    ASSERT_EQ(p.ads->rewardedShows, 1);
    p.world.runFrames(3);
    EXPECT_EQ(p.wallet->GetCoins(), 3500) << "asking for the video pays nothing";
    p.ads->EarnReward();
    p.world.frame();
    EXPECT_EQ(p.wallet->GetCoins(), 6000);
    p.panel->WatchVideoForDoubleReward();
    p.ads->EarnReward();
    p.world.frame();
    EXPECT_EQ(p.wallet->GetCoins(), 8500) << "each earned video pays again";
    EXPECT_EQ(slotRuns, 0) << "the menu's completion slot is left alone";

    p.ads->ready = false;
    // Drops the callback of the earlier video, so nothing is left to grant once no ad is ready.
    p.ads->held = {};
    p.panel->WatchVideoForDoubleReward();
    p.world.runFrames(3);
    EXPECT_EQ(p.wallet->GetCoins(), 8500) << "no ad, no pay";
    // The event is static and outlives the test, and the handler refers to a local variable, so it
    // has to go before the function ends.
    AdsHandler::OnRewardedAdCompleteEvent.clear();
}

TEST(ZombieSurvivalVictoryPanel, NoVideoIsAskedForWhenThereIsNothingToDouble) {
    EndPanel p({.startCoins = 1000, .coinsNow = 0});
    p.open();
    p.runFor(4.5);
    // The reveal has already hidden the button; showing it again proves that the method hides it
    // by itself.
    p.panel->doubleRewardButton->setActive(true);
    p.panel->WatchVideoForDoubleReward();
    EXPECT_EQ(p.ads->rewardedShows, 0);
    EXPECT_FALSE(p.panel->doubleRewardButton->activeSelf());
    EXPECT_EQ(p.wallet->GetCoins(), 0);
}

TEST(ZombieSurvivalVictoryPanel, MissingLinksSkipTheirStepsWithOneErrorEach) {
    EndPanel p({.withAds = false});
    // Of the links cut here, the director and the wallet are reported; a missing text or button is
    // passed over without an error.
    p.panel->survivalWaveManager = nullptr;
    p.panel->playerWallet = {};
    p.panel->completionTxt = nullptr;
    p.panel->doubleRewardButton = nullptr;
    // Created before `open()`, so that it also catches the error logged from onStart.
    engine::LogCapture log;
    p.open();
    p.runFor(4.5);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2) << "the director and the wallet";
    EXPECT_TRUE(p.panel->defeatPanel->object().activeSelf());
    EXPECT_FALSE(p.shown[0].second->activeSelf()) << "the completion row has no text";
    EXPECT_EQ(p.text(p.panel->headShotPerceTxt), "HEASHOTS    0%") << "the next figure still comes";
    EXPECT_EQ(p.text(p.panel->accuracyTxt), "ACCURACY    0%");
    EXPECT_EQ(p.text(p.panel->totalKillsTxt), "0");
    EXPECT_FALSE(p.shown[5].second->activeSelf()) << "no wallet, no gain row";
    EXPECT_TRUE(p.panel->buttonPanels->object().activeSelf());
    // With no gain recorded both calls return before they reach the wallet or the ads, which do
    // not exist here; the stored coins must be unchanged.
    p.panel->DoublReward();
    p.panel->WatchVideoForDoubleReward();
    EXPECT_EQ(engine::Prefs::getInt("Coins", -1), 3500);
}

}  // namespace
