/*
 * Runs the kill feed in a simulated world, from filling the pool to rows being reused. The fixture
 * makes a row template in code, and the feed copies it into its pool; most cases fill the pool
 * first and then count time from that point. Rows are looked up by their place in the pool, which
 * is also the order in which deaths take them. The cases check the text and colours of each side,
 * the downward slide, the switch-off and the handling of empty designer lists.
 */
#include "hud/feedback/PlayerKillsResponder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/PKillRespond.h"

namespace {

// The killer and victim colours share no value, so a label's colour alone tells which role it was
// given.
const engine::Color killerBlue1{0.0f, 0.0f, 1.0f, 1.0f}, killerBlue2{0.0f, 0.5f, 1.0f, 1.0f};
const engine::Color victimRed1{1.0f, 0.0f, 0.0f, 1.0f}, victimRed2{1.0f, 0.5f, 0.0f, 1.0f};
const engine::Vector2 defaultPlace{0.0f, 100.0f};

bool oneOf(const engine::Color& c, const engine::Color& a, const engine::Color& b) { return c == a || c == b; }

// A feed whose row template is a switched-off 40-unit row sitting at the default place.
struct Feed {
    // Declared first and therefore destroyed last, after the references below.
    engine::test::World world;
    engine::Ref<PlayerKillsResponder> feed;
    engine::Ref<engine::SceneObject> prefab;
    double start = 0.0;

    Feed() {
        prefab = world.spawnObject("RowTemplate");
        // Copies inherit the off state, so pooled rows stay hidden until a death switches them on.
        prefab->setActive(false);
        auto& rect = prefab->add<engine::UiRect>();
        rect.grow = {300.0f, 40.0f};
        rect.pos = defaultPlace;
        // Rows start transparent, which gives the fade-in something to do: alpha must climb from 0
        // to 1.
        prefab->add<engine::UiGroup>().setAlpha(0.0f);
        auto& row = prefab->add<PKillRespond>();
        row.killerName = engine::SceneObject::create("Left", *prefab)->add<engine::Text>();
        row.killsName = engine::SceneObject::create("Right", *prefab)->add<engine::Text>();
        row.weaponImg = engine::SceneObject::create("Weapon", *prefab)->add<engine::Image>();
        row.killerColors = {killerBlue1, killerBlue2};
        row.killsColors = {victimRed1, victimRed2};
        row.weaponSprites = {"Rifle", "Pistol"};

        feed = world.spawn<PlayerKillsResponder>("KillFeed");
        feed->responderPrefab = prefab;
        feed->defaultAnchoredPosition = defaultPlace;
        world.frame();
    }
    // One row arrives per frame, so ten rows need ten frames and two more leave a margin. The
    // clock starts only afterwards, which keeps the filling time out of runTo.
    void fillPool() {
        world.runFrames(feed->initialPoolSize + 2);
        start = engine::realTime();
    }
    void runTo(double secondsAfterStart) { world.runUntil(start + secondsAfterStart); }
    // Indexes the pool without a check, so fillPool must have run first; the same goes for y and
    // shown.
    PKillRespond& row(size_t i) const { return *feed->pooledResponders[i]->object().find<PKillRespond>(); }
    float y(size_t i) const { return feed->pooledResponders[i]->object().find<engine::UiRect>()->pos.y; }
    bool shown(size_t i) const { return feed->pooledResponders[i]->object().activeSelf(); }
};

}  // namespace

TEST(PlayerKillsResponder, ThePoolFillsOneRowPerFrameAndADeathBeforeThatIsNotShown) {
    Feed f;
    engine::LogCapture log;
    f.feed->AddNewKillRespond("you", "Bot1", true);
    // A refused death leaves no trace but the warning: nothing is listed and the cursor stays at
    // 0, so the first row is still next.
    EXPECT_TRUE(f.feed->responders.empty());
    EXPECT_EQ(f.feed->currentPooledIndex, 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    // Three frames are enough for some rows but not for all ten, which proves that the filling is
    // spread out.
    f.world.runFrames(3);
    EXPECT_GT(f.feed->pooledResponders.size(), 0u);
    EXPECT_LT(f.feed->pooledResponders.size(), 10u);
    f.fillPool();
    ASSERT_EQ(f.feed->pooledResponders.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_FALSE(f.shown(i));
        EXPECT_EQ(f.feed->pooledResponders[i]->object().transform().parentObject(), &f.feed->object());
    }
}

TEST(PlayerKillsResponder, TheKillerReadsLeftOnlyForThePlayersSide) {
    struct Case {
        bool myTeamMember;
        const char* left;
        const char* right;
    };
    for (const Case& c : {Case{true, "you", "Bot1"}, Case{false, "Bot1", "you"}}) {
        SCOPED_TRACE(c.myTeamMember);
        Feed f;
        f.fillPool();
        // Both cases pass the same two names, so only the flag can swap the labels.
        f.feed->AddNewKillRespond("you", "Bot1", c.myTeamMember);
        const PKillRespond& row = f.row(0);
        EXPECT_EQ(row.killerName->text, c.left);
        EXPECT_EQ(row.killsName->text, c.right);
        const engine::Text& killerLabel = c.myTeamMember ? *row.killerName : *row.killsName;
        const engine::Text& victimLabel = c.myTeamMember ? *row.killsName : *row.killerName;
        EXPECT_TRUE(oneOf(killerLabel.color, killerBlue1, killerBlue2));
        EXPECT_TRUE(oneOf(victimLabel.color, victimRed1, victimRed2));
        EXPECT_TRUE(row.weaponImg->sprite == "Rifle" || row.weaponImg->sprite == "Pistol");
        EXPECT_TRUE(f.shown(0));
        // The fade-in takes 0.5 s, so it has finished by 0.6 s.
        f.runTo(0.6);
        EXPECT_FLOAT_EQ(f.feed->pooledResponders[0]->alpha(), 1.0f);
    }
}

TEST(PlayerKillsResponder, OlderRowsSlideDownByTheirHeightAndTen) {
    Feed f;
    f.fillPool();
    f.feed->AddNewKillRespond("you", "Bot1", true);
    f.runTo(0.1);
    f.feed->AddNewKillRespond("you", "Bot2", true);
    // The slide began at 0.1 s and takes 0.3 s, so the older row has settled by now.
    f.runTo(0.5);
    // The row is 40 units high and the gap is 10, so it moves from 100 to 50.
    EXPECT_FLOAT_EQ(f.y(0), defaultPlace.y - 50.0f);
    EXPECT_FLOAT_EQ(f.y(1), defaultPlace.y);
    f.feed->AddNewKillRespond("Bot3", "you", false);
    // The third death at 0.5 s starts slides that end at 0.8 s. The rows then stand at 0, 50 and
    // 100, oldest lowest.
    f.runTo(0.9);
    EXPECT_FLOAT_EQ(f.y(0), defaultPlace.y - 100.0f);
    EXPECT_FLOAT_EQ(f.y(1), defaultPlace.y - 50.0f);
    EXPECT_FLOAT_EQ(f.y(2), defaultPlace.y);
}

TEST(PlayerKillsResponder, EleventhRowReusesTheFirstWhoseOldEndStillFires) {
    Feed f;
    f.fillPool();
    for (int i = 1; i <= 10; ++i) {
        f.feed->AddNewKillRespond("you", "Bot" + std::to_string(i), true);
        f.world.frame();
    }
    // Rows stay for 7 s, so at 3 s all ten are still showing and the next death has to take one in
    // use.
    f.runTo(3.0);
    f.feed->AddNewKillRespond("you", "Bot11", true);
    EXPECT_EQ(f.row(0).killsName->text, "Bot11");
    // The list keeps both showings of row 0, so it holds eleven entries for ten rows.
    EXPECT_EQ(f.feed->responders.size(), 11u);
    EXPECT_EQ(f.feed->responders.back(), f.feed->pooledResponders[0]);
    EXPECT_EQ(f.feed->currentPooledIndex, 1);

    // The first showing's end (7 s) fades and switches off the refilled row too.
    f.runTo(7.3);
    EXPECT_LT(f.feed->pooledResponders[0]->alpha(), 1.0f);
    // The tenth death came nine frames after the first, so the wait runs well past 7 s to let the
    // last row finish too.
    f.runTo(7.85);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(f.shown(i));
        EXPECT_FLOAT_EQ(f.y(i), defaultPlace.y);  // back at the default place once off
    }
    // The refilled row's own end later finds it off and leaves it so.
    f.runTo(11.0);
    EXPECT_FALSE(f.shown(0));
}

TEST(PlayerKillsResponder, EmptyColourAndSpriteListsKeepTheRowsLook) {
    Feed f;
    // The template is changed before the pool is filled, because the rows are copies and would not
    // see a later change.
    PKillRespond& templ = *f.prefab->find<PKillRespond>();
    templ.killerColors.clear();
    templ.killsColors.clear();
    templ.weaponSprites.clear();
    templ.weaponImg->sprite = "Knife";
    f.fillPool();
    f.feed->AddNewKillRespond("you", "Bot1", true);
    EXPECT_EQ(f.row(0).killerName->text, "you");
    // With no colours to draw from, the label keeps the white it had in the template.
    EXPECT_EQ(f.row(0).killerName->color, engine::Color::white());
    EXPECT_EQ(f.row(0).weaponImg->sprite, "Knife");
}
