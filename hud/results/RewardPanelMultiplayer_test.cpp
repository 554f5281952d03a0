/*
 * Plays the reward sequence in a small test world and checks what is visible at chosen moments
 * after opening. The fixture builds an inactive panel with hidden parts, open() activates it and
 * notes the time, and runUntil() steps frames to a time counted from there. Level selection and
 * time scale are shared beyond one fixture, so the tests that depend on them set or restore them.
 */
#include "hud/results/RewardPanelMultiplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// The reward cards over CampaignL1 paying 750: root, three cards 0.2 s apart, claim and double.
struct RewardCards {
    // Declared first so that it is built before the references below and destroyed after them.
    engine::test::World world;
    Ref<SceneObject> panel, root, claim, twice;
    std::vector<Ref<SceneObject>> cards;
    Ref<RewardPanelMultiplayer> reward;
    double openedAt = 0.0;

    explicit RewardCards(bool withLevel = true) {
        auto selection = MenueSelectionStats::Shared();
        if (withLevel) {
            selection->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL1");
            selection->selectedLevel->levelEndReward = 750;
        }
        panel = SceneObject::create("RewardPanel");
        // Inactive while the fields are filled in, so the sequence starts at open() and openedAt
        // is its zero point.
        panel->setActive(false);
        RewardPanelMultiplayer& r = panel->add<RewardPanelMultiplayer>();
        reward = r;
        r.menueSelectionStats = selection;
        root = hiddenPart("Root");
        r.root = root;
        r.goldRewardTxt = SceneObject::create("Gold", *root)->add<engine::Text>();
        for (int i = 0; i < 3; ++i) cards.push_back(hiddenPart("Card"));
        r.rewardsButtons = cards;
        r.delayCardsDisplay = 0.2f;
        claim = hiddenPart("Claim");
        twice = hiddenPart("Double");
        r.claimButton = claim;
        r.doubleRewardButton = twice;
    }
    Ref<SceneObject> hiddenPart(const char* name) {
        Ref<SceneObject> o = SceneObject::create(name, *panel);
        o->setActive(false);
        return o;
    }
    void open() {
        world.frame();
        // Locked beforehand, so finding the cursor free afterwards proves that onEnable freed it.
        engine::Input::setCursorLock(engine::CursorLock::Locked);
        panel->setActive(true);
        openedAt = engine::time();
    }
    // The small tolerance keeps rounding in the summed frame times from costing one extra frame.
    void runUntil(double sinceOpen) {
        while (engine::time() < openedAt + sinceOpen - 1e-6) world.frame();
    }
    int cardsShown() const {
        int n = 0;
        for (const auto& c : cards) n += c->activeSelf() ? 1 : 0;
        return n;
    }
};

}  // namespace

// 0.5 s: the panel with "+" and the level reward; a card every 0.2 s; 0.5 s later both buttons.
TEST(RewardPanelMultiplayer, TheCardsComeOneByOneAndTheButtonsLast) {
    RewardCards r;
    r.open();
    EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::None);
    r.runUntil(0.48);
    EXPECT_FALSE(r.root->activeSelf());
    r.runUntil(0.52);
    EXPECT_TRUE(r.root->activeSelf());
    EXPECT_EQ(r.reward->goldRewardTxt->text, "+750");
    EXPECT_EQ(r.cardsShown(), 0);
    // Cards are due at 0.5 + 0.2 = 0.7 s, then 0.9 s and 1.1 s; the checks stand 0.02 s to either
    // side of the first two and just after the third.
    const std::vector<std::pair<double, int>> steps = {{0.68, 0}, {0.72, 1}, {0.88, 1}, {0.92, 2}, {1.12, 3}};
    for (const auto& [at, shown] : steps) {
        r.runUntil(at);
        EXPECT_EQ(r.cardsShown(), shown) << "at " << at;
    }
    // The last card at 1.1 s plus 0.5 s puts the buttons at 1.6 s.
    r.runUntil(1.58);
    EXPECT_FALSE(r.claim->activeSelf());
    EXPECT_FALSE(r.twice->activeSelf());
    r.runUntil(1.62);
    EXPECT_TRUE(r.claim->activeSelf());
    EXPECT_TRUE(r.twice->activeSelf());
}

// The waits are game time: paused, nothing comes.
TEST(RewardPanelMultiplayer, APausedGameHoldsTheCards) {
    RewardCards r;
    r.open();
    engine::setTimeScale(0.0f);
    // Driven by unscaled time, because game time stands still at scale 0 and the fixture's own
    // runUntil would never get to its end.
    r.world.runUntil(engine::unscaledTime() + 2.0);
    EXPECT_FALSE(r.root->activeSelf());
    // The time scale outlives the fixture, so it is put back for the tests that follow.
    engine::setTimeScale(1.0f);
}

TEST(RewardPanelMultiplayer, WithoutASelectedLevelTheCardShowsNoReward) {
    RewardCards r(false);
    // The selection is shared, so a level chosen by an earlier test has to be cleared here.
    MenueSelectionStats::Shared()->selectedLevel = {};
    r.open();
    r.runUntil(2.0);
    EXPECT_EQ(r.reward->goldRewardTxt->text, "+0");
    EXPECT_TRUE(r.claim->activeSelf()) << "the player can still go on";
}
