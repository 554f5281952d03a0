/*
 * Plays the rank-reward preview in a simulated world and checks which rows appear, at what time
 * and whether the continue button shows. The preview tests build a Preview, adjust its blocks or
 * the stored values, then activate its root or ask the handler for a ready block, and read the
 * outcome back through rows() and the button. The world is declared before the Preview, so the
 * fixture's references are released before the world goes. The last test leaves the handler out
 * and fills a single row directly.
 */
#include "frontend/profile/RankedPreviewItemsHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/RewardItemBlock.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/SkinsAssetFile.h"

// The three graphics sit on child objects of the row, so a row created from this template brings
// its own name, icon and quantity.
ENGINE_TEMPLATE(PreviewTestRow) {
    auto& row = root.add<RewardItemBlock>();
    row.ItemNameTxt = engine::SceneObject::create("Name", root)->add<engine::Text>();
    row.DisplayIconImg = engine::SceneObject::create("Icon", root)->add<engine::Image>();
    row.ItemQuantity = engine::SceneObject::create("Quantity", root)->add<engine::Text>();
}

namespace {

using engine::Prefs;

// What one displayed row reads as plain text; the defaulted equality lets whole lists of rows be
// compared in one expectation.
struct Row {
    std::string name, icon, quantity;
    bool operator==(const Row&) const = default;
};

// Gives a failed comparison readable rows. The quantity is quoted so that an empty one shows as ""
// instead of vanishing.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.name << ", " << r.icon << ", \"" << r.quantity << "\"}";
}

// The preview's object (inactive until enabled) with its rows' container, continue button and
// row template; the weapon "RankGateTestGun" is gated at 3, the skin "UngatedTestSkin" at 0.
struct Preview {
    engine::Ref<engine::SceneObject> root, container, button;
    engine::Ref<RankedPreviewItemsHandler> handler;
    engine::AssetRef<RanksProfiles> ranks = engine::AssetRef<RanksProfiles>::load("RanksTest");

    Preview() {
        root = engine::SceneObject::create("RankPreview");
        // The root is inactive before the handler is added, so nothing starts on enabling until a
        // test has set the fields and activates the root.
        root->setActive(false);
        handler = root->add<RankedPreviewItemsHandler>();
        container = engine::SceneObject::create("Rows", *root);
        button = engine::SceneObject::create("ContinueButton", *root);
        // Hidden at the start, so a button found active later was shown by the handler.
        button->setActive(false);
        handler->RootContainer = container;
        handler->ContinueButton = button;
        handler->RewardItemBlock = *engine::Templates::get("PreviewTestRow")->find<RewardItemBlock>();
        // Five blocks whose index equals their rank, 0 to 4; a RankId of 5 is therefore the first
        // one past the end.
        for (int rank = 0; rank <= 4; ++rank) handler->RankedRewards.push_back(block(rank));
    }

    // A block with a rank, a rank table and a coin sprite but nothing to show; played as it is, it
    // brings up only the continue button.
    RankedRewardItemsBlock block(int rank) const {
        RankedRewardItemsBlock b;
        b.RankNo = rank;
        b.PlayerRankProfile = ranks;
        b.GoldSprite = "Coin";
        return b;
    }

    // The acceptance block: a weapon gated at 3, a skin gated at 0, one coin amount.
    RankedRewardItemsBlock& rankThree() {
        // A reference into the handler's own array, so edits made through it reach the block that
        // plays. It must not be used after something is added to RankedRewards, because growing
        // the vector may move the blocks.
        RankedRewardItemsBlock& b = handler->RankedRewards[3];
        b.WeaponsToUnlock = {engine::AssetRef<CustomGunsDetail>::load("RankGateTestGun")};
        b.SkinsToUnlock = {engine::AssetRef<SkinsAssetFile>::load("UngatedTestSkin")};
        b.CurrencyRewards = {500};
        return b;
    }

    // Both test fields are set before the root is activated, since enabling is the moment at which
    // the handler reads them.
    void playOnEnable(int rankId) {
        handler->IsTesting = true;
        handler->RankId = rankId;
        root->setActive(true);
    }

    // Reads the container's children in order, so the result checks the order of the rows as well
    // as their contents.
    std::vector<Row> rows() const {
        std::vector<Row> out;
        engine::Transform& t = container->transform();
        for (size_t i = 0; i < t.childCount(); ++i) {
            const engine::SceneObject& o = t.child(i).object();
            // An object marked for destruction can still be listed as a child; counting it would
            // report a row that has already been cleared.
            if (o.isDestroyMarked()) continue;
            const RewardItemBlock* row = o.find<RewardItemBlock>();
            // The remaining children must carry a RewardItemBlock with its three references set,
            // as they are read here without a check.
            out.push_back({row->ItemNameTxt->text, row->DisplayIconImg->sprite, row->ItemQuantity->text});
        }
        return out;
    }
};

// The weapon's quantity is empty because a count of 0 is written as no text, while the coin row
// shows its amount.
const Row weaponRow{"Rank Three Rifle", "RankGateTestGunIcon", ""};
const Row coinRow{"Coins", "Coin", "500"};

}  // namespace

// Rows come 0.3 s apart on scaled time (one frame between the weapons and the skins); the skin
// gated at 0 never matches a rank, and the continue button ends the sequence.
TEST(RankedPreviewItemsHandler, ABlockShowsItsRowsOneAfterAnother) {
    engine::test::World world;
    Preview preview;
    preview.rankThree();
    world.runFrames(2);
    // Taken after the two warm-up frames, so the recorded times count from the activation and not
    // from the start of the world.
    const double t0 = engine::realTime();
    preview.playOnEnable(3);
    // One observed change: the number of rows, the seconds since activation and whether the button
    // was active.
    struct Seen { size_t rows; double at; bool button; };
    std::vector<Seen> changes;
    size_t rows = 0;
    // Three seconds is well past the expected end at about 0.62 s, so a surplus row or a late
    // change would be recorded too.
    while (engine::realTime() < t0 + 3) {
        world.frame();
        const size_t now = preview.rows().size();
        const bool button = preview.button->activeSelf();
        // A frame is recorded when the row count changes or when the button is first seen active.
        // The look at the last record keeps a button that stays on from adding an entry per frame.
        // The expected run gives {1, 0.3, false} and {2, 0.617, true}; a button that came one
        // frame after the last row would make a third entry.
        if (now != rows || (button && (changes.empty() || !changes.back().button))) {
            changes.push_back({now, engine::realTime() - t0, button});
            rows = now;
        }
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].rows, 1u);
    EXPECT_NEAR(changes[0].at, 0.3, 1e-4);
    EXPECT_FALSE(changes[0].button);
    EXPECT_EQ(changes[1].rows, 2u);
    // Two waits of 0.3 s plus one frame of 1/60 s make about 0.6167 s. The tolerance is far below
    // a frame, so a slip of a single frame fails.
    EXPECT_NEAR(changes[1].at, 0.6 + 1.0 / 60, 1e-4);
    EXPECT_TRUE(changes[1].button);   // with the last row
    EXPECT_EQ(preview.rows(), (std::vector<Row>{weaponRow, coinRow}));
    // It only shows: nothing credited, nothing marked.
    EXPECT_FALSE(Prefs::hasKey("Coins"));
    EXPECT_FALSE(Prefs::hasKey("RankedItemsDisplay3"));
}

// A leftover row is placed in the container before the root is activated and must be gone in all
// four cases. Only the valid test block puts new rows in its place; -1 and 5 lie on either side of
// the indices 0 to 4.
TEST(RankedPreviewItemsHandler, EnablingClearsTheContainerAndPlaysOnlyAValidTestBlock) {
    struct Case { const char* name; bool testing; int rankId; std::vector<Row> rows; bool button; };
    for (const Case& c : {Case{"testing a valid block", true, 3, {weaponRow, coinRow}, true},
                          Case{"not testing", false, 3, {}, false},
                          Case{"a negative block", true, -1, {}, false},
                          Case{"past the last block", true, 5, {}, false}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Preview preview;
        preview.rankThree();
        engine::SceneObject::create("OldRow", *preview.container)->add<RewardItemBlock>();
        preview.handler->IsTesting = c.testing;
        preview.handler->RankId = c.rankId;
        preview.root->setActive(true);
        // Longer than the whole sequence takes, so an empty result means that nothing played and
        // not that it was still under way.
        world.runUntil(3.0);
        EXPECT_EQ(preview.rows(), c.rows);
        EXPECT_EQ(preview.button->activeSelf(), c.button);
    }
}

// Unset entries and a gate of 0 or of another rank are skipped; without a row template or a
// container nothing is shown, with an error line; the sequence still ends with its button.
TEST(RankedPreviewItemsHandler, UnsetEntriesAndRowsAreSkipped) {
    struct Case { const char* name; bool withTemplate; bool withContainer; std::vector<Row> rows; int errors; };
    for (const Case& c : {Case{"unset entries", true, true, {weaponRow, {"Coins", "Coin", ""}, coinRow}, 0},
                          Case{"no row template", false, true, {}, 1},
                          Case{"no container", true, false, {}, 1}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Preview preview;
        RankedRewardItemsBlock& b = preview.rankThree();
        // The unset weapon goes in front of the real one, so the test fails if an unset entry ends
        // the list instead of being passed over.
        b.WeaponsToUnlock.insert(b.WeaponsToUnlock.begin(), engine::AssetRef<CustomGunsDetail>{});
        b.WeaponsToUnlock.push_back(engine::AssetRef<CustomGunsDetail>::load("TestRifle"));   // gate 0
        b.SkinsToUnlock.push_back(engine::AssetRef<SkinsAssetFile>{});
        // A coin amount of 0 is not skipped: it gives a row with an empty number. The full case
        // therefore expects three rows, the weapon, coins without a number and coins with 500.
        b.CurrencyRewards = {0, 500};
        if (!c.withTemplate) preview.handler->RewardItemBlock = {};
        // Only the handler loses its container. The fixture keeps its own reference, so rows() can
        // still look there and find that nothing was added.
        if (!c.withContainer) preview.handler->RootContainer = {};
        engine::LogCapture log;
        preview.playOnEnable(3);
        world.runUntil(3.0);
        EXPECT_EQ(preview.rows(), c.rows);
        EXPECT_TRUE(preview.button->activeSelf());
        // One error for the whole block, although three rows would have been shown.
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.errors);
    }
}

TEST(RankedPreviewItemsHandler, DisablingHidesItsContinueButton) {
    engine::test::World world;
    Preview preview;
    preview.playOnEnable(0);   // an empty block: only the button
    world.runFrames(3);
    ASSERT_TRUE(preview.button->activeSelf());
    // Only the handler is disabled and the root stays active, so the button's change is the
    // handler's doing.
    preview.handler->setEnabled(false);
    EXPECT_FALSE(preview.button->activeSelf());
    // Removed while the handler is disabled, so the next enable and disable both run without a
    // button; this part passes by getting through them.
    preview.handler->ContinueButton = {};
    preview.handler->setEnabled(true);
    world.runFrames(3);
    preview.handler->setEnabled(false);   // no button: nothing to hide
}

// A block is ready when the player is at its rank and its preview was never marked as shown;
// only a stored whole number 1 marks it.
TEST(RankedPreviewItemsHandler, ReadyBlocksFollowTheRankAndTheShownMark) {
    // The mark is written by a function that runs after the rank is stored, which lets a case
    // choose the type of the stored value as well as the value.
    struct Case {
        const char* name;
        int storedRank;
        void (*mark)();
        bool ready;
    };
    for (const Case& c : {Case{"at the block's rank", 3, [] {}, true},
                          Case{"at another rank", 2, [] {}, false},
                          Case{"shown already", 3, [] { Prefs::setInt("RankedItemsDisplay3", 1); }, false},
                          Case{"a mark other than 1", 3, [] { Prefs::setInt("RankedItemsDisplay3", 2); }, true},
                          Case{"a mark stored as text", 3, [] { Prefs::setString("RankedItemsDisplay3", "1"); }, true},
                          Case{"a mark stored as a float", 3, [] { Prefs::setFloat("RankedItemsDisplay3", 1.0f); }, true},
                          Case{"past the top reads 49", 73, [] {}, false}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Preview preview;
        // A single block of rank 3 at index 0: the handler's answer depends on this block alone,
        // and readiness has to come from RankNo and not from the index.
        preview.handler->RankedRewards = {preview.block(3)};
        Prefs::setInt("PLAYER_RANK", c.storedRank);
        c.mark();
        EXPECT_EQ(preview.handler->RankedRewards[0].HasItemsReadyToDisplay(), c.ready);
        EXPECT_EQ(preview.handler->HasRewardReadyToDisplay(), c.ready);
    }
}

TEST(RankedPreviewItemsHandler, TheShownMarkIsWrittenAsOne) {
    engine::test::World world;
    Preview preview;
    // A const block is enough, because the mark is kept in the stored preferences under the
    // block's rank and not in the block.
    const RankedRewardItemsBlock& b = preview.handler->RankedRewards[4];
    EXPECT_FALSE(b.HasItemsDisplayedAlready());
    b.SetItemsDisplayedAlready();
    EXPECT_EQ(Prefs::getInt("RankedItemsDisplay4", 0), 1);
    EXPECT_TRUE(b.HasItemsDisplayedAlready());
}

TEST(RankedPreviewItemsHandler, ABlockWithoutARankTableIsNeverReady) {
    engine::test::World world;
    Preview preview;
    // All the blocks lose their table. With one, the block of rank 0 would be ready here, since an
    // absent stored rank reads as 0.
    for (RankedRewardItemsBlock& b : preview.handler->RankedRewards) b.PlayerRankProfile = {};
    engine::LogCapture log;
    EXPECT_FALSE(preview.handler->HasRewardReadyToDisplay());
    EXPECT_TRUE(log.contains("PlayerRankProfile is not set"));
    preview.root->setActive(true);
    preview.handler->LookForQuedDisplayItems();
    world.runUntil(2.0);
    EXPECT_FALSE(preview.button->activeSelf());
}

// The first ready block in array order plays; with none ready nothing starts.
TEST(RankedPreviewItemsHandler, LookingForQueuedItemsPlaysTheFirstReadyBlock) {
    engine::test::World world;
    Preview preview;
    preview.rankThree();
    // A second block of rank 3, at index 5 behind the one at index 3. Both become ready at the
    // same rank, and its 900 coins would show up if the later one were played.
    RankedRewardItemsBlock second = preview.block(3);
    second.CurrencyRewards = {900};
    preview.handler->RankedRewards.push_back(second);
    preview.root->setActive(true);

    Prefs::setInt("PLAYER_RANK", 1);   // no block of rank 1 has anything, but it is ready
    // Gives the rank 1 block one visible row, so that playing it can be told from playing nothing.
    preview.handler->RankedRewards[1].CurrencyRewards = {100};
    preview.handler->LookForQuedDisplayItems();
    world.runUntil(2.0);
    EXPECT_EQ(preview.rows(), (std::vector<Row>{{"Coins", "Coin", "100"}}));

    Prefs::setInt("PLAYER_RANK", 3);
    // Turning the root off and on clears the row of 100 coins, which would otherwise stand in
    // front of the next block's rows.
    preview.root->setActive(false);
    preview.handler->IsTesting = false;
    preview.root->setActive(true);     // cleared
    preview.handler->LookForQuedDisplayItems();
    world.runUntil(4.0);
    EXPECT_EQ(preview.rows(), (std::vector<Row>{weaponRow, coinRow}));

    Prefs::setInt("PLAYER_RANK", 4);
    // The only block of rank 4 is marked as shown, so no block is ready and the container stays as
    // the re-enabling left it, empty.
    Prefs::setInt("RankedItemsDisplay4", 1);
    preview.root->setActive(false);
    preview.root->setActive(true);
    preview.handler->LookForQuedDisplayItems();
    world.runUntil(6.0);
    EXPECT_TRUE(preview.rows().empty());
    EXPECT_FALSE(preview.button->activeSelf());
}

// Only 0 is shown as no number; a negative quantity is written with its sign.
TEST(RewardItemBlock, InitializeDataShowsNameIconAndANumberOtherThanZero) {
    struct Case { int quantity; const char* text; };
    for (const Case& c : {Case{0, ""}, Case{500, "500"}, Case{1, "1"}, Case{-3, "-3"}}) {
        SCOPED_TRACE(c.quantity);
        engine::test::World world;
        engine::Ref<engine::SceneObject> row = engine::create(*engine::Templates::get("PreviewTestRow"));
        RewardItemBlock& block = *row->find<RewardItemBlock>();
        // Stale text from an earlier use must be replaced, also when the new quantity is 0 and the
        // result is empty.
        block.ItemQuantity->text = "old";
        block.InitializeData("Coins", "Coin", c.quantity);
        EXPECT_EQ(block.ItemNameTxt->text, "Coins");
        EXPECT_EQ(block.DisplayIconImg->sprite, "Coin");
        EXPECT_EQ(block.ItemQuantity->text, c.text);
    }
}
