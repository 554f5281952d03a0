/*
 * Checks the standings panel by building a small scene, enabling the panel and stepping the
 * world's frames. StandingsPanel wires the component to labels, rows and one pool; a test calls
 * participants to fill the pool, then open, then runFor to reach a moment of the sequence. The
 * tests cover the place text and the statistics it feeds, the row texts, the timing of pop, slide
 * and rows, and the pools that must be left out.
 */
#include "hud/results/FFAVictoryStats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "modes/botmatch/MultiplayerPool.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// The panel with `rowCount` rows over one pool of participants, inactive until `open`; each row
// label starts with the designer text "-".
struct StandingsPanel {
    // Declared first, so it is built before the references below and destroyed after them.
    engine::test::World world;
    engine::AssetRef<PlayerStatsProfileInfo> stats =
        engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    Ref<SceneObject> panel;
    Ref<FFAVictoryStats> standings;
    Ref<MultiplayerPool> pool;
    double openedAt = 0.0;

    explicit StandingsPanel(int rowCount) {
        Ref<SceneObject> canvas = SceneObject::create("Canvas");
        canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
        canvas->add<engine::Canvas>();
        panel = SceneObject::create("VictoryPanel", *canvas);
        // Inactive before the component is added, so onEnable cannot start the sequence until open
        // activates the panel with its links set and its pool filled.
        panel->setActive(false);
        engine::UiRect& rect = panel->add<engine::UiRect>();
        // The slide is relative, so this start of -100 fixes its end at 100.
        rect.pos = {0.0f, -100.0f};
        FFAVictoryStats& s = panel->add<FFAVictoryStats>();
        standings = s;
        s.PlayerStatsProfile = stats;
        s.VictoryRoot = rect;
        s.PlayersPlaceTxt = text(*panel, "Place", "?");
        for (int i = 0; i < rowCount; ++i) {
            Ref<SceneObject> row = SceneObject::create("Row" + std::to_string(i), *panel);
            row->add<engine::UiRect>();
            VictoryStatsFFA r;
            r.panelRoot = row->add<engine::UiGroup>();
            r.playerName = text(*row, "Name", "-");
            r.playerKills = text(*row, "Kills", "-");
            r.playerDeaths = text(*row, "Deaths", "-");
            r.playerKD = text(*row, "KD", "-");
            // ShowStats activates each row in its turn; starting them inactive lets the tests see
            // when that happens.
            row->setActive(false);
            s.VictoryStatsFFAs.push_back(r);
        }
        pool = SceneObject::create("Pool")->add<MultiplayerPool>();
        s.AllPlayerPools = {pool};
    }
    static engine::Text& text(SceneObject& parent, const char* name, const char* value) {
        engine::Text& t = SceneObject::create(name, parent)->add<engine::Text>();
        t.text = value;
        return t;
    }
    // Standings order as the pool keeps it: `names[i]` with kills descending from 20.
    void participants(const std::vector<std::string>& names) {
        // The list is replaced as a whole; three names get 20, 18 and 16 kills, each with 4
        // deaths.
        pool->playerBlocksFFA->clear();
        int kills = 20;
        for (const std::string& n : names) {
            auto row = std::make_shared<PlayerBlockFFA>();
            row->playerName = n;
            row->totalKills = kills;
            row->totalDeaths = 4;
            kills -= 2;
            pool->playerBlocksFFA->push_back(row);
        }
    }
    void open() {
        // One frame passes before the activation, and openedAt is read after it, so the sequence's
        // times count from the activation.
        world.frame();
        panel->setActive(true);
        openedAt = engine::time();
    }
    // The time counts from open, not from the previous call: runFor(0.2) and then runFor(0.6) ends
    // at 0.6 s, not 0.8 s. The small tolerance keeps rounding in the summed frame times from
    // adding a frame.
    void runFor(double seconds) {
        while (engine::time() < openedAt + seconds - 1e-6) world.frame();
    }
    const VictoryStatsFFA& row(size_t i) const { return standings->VictoryStatsFFAs[i]; }
    std::string place() const { return standings->PlayersPlaceTxt->text; }
};

// Seven fixed names with the player put in at index `playerAt`, 0 to 7: eight(3) gives Ace, Bix,
// Cog, you, Dax and so on, which is fourth place.
std::vector<std::string> eight(int playerAt) {
    std::vector<std::string> names = {"Ace", "Bix", "Cog", "Dax", "Eon", "Fix", "Gus"};
    names.insert(names.begin() + playerAt, "you");
    return names;
}

}  // namespace

TEST(FFAVictoryStats, ThePlayersPlaceIsShownAndOnlyTheTopThreeCount) {
    struct Case {
        int place;
        const char* text;
        int victories, losses;
    };
    for (const Case& c : {Case{0, "1st", 1, 0}, Case{1, "2nd", 0, 1}, Case{2, "3rd", 0, 1}, Case{3, "4th", 0, 0},
                          Case{7, "8th", 0, 0}}) {
        SCOPED_TRACE(c.text);
        // Each case gets its own panel and world; the exact counts below need a start without the
        // previous case's result.
        StandingsPanel p(8);
        p.participants(eight(c.place));
        p.open();
        p.runFor(0.1);
        EXPECT_EQ(p.place(), c.text);
        EXPECT_EQ(p.stats->GetPlayerVictories(), c.victories);
        EXPECT_EQ(p.stats->GetPlayerLosses(), c.losses);
        EXPECT_EQ(p.row(c.place).playerName->text, "you");
        // Well past the last row's entrance, to show that the rest of the sequence does not count
        // the result again.
        p.runFor(6.0);
        EXPECT_EQ(p.stats->GetPlayerVictories(), c.victories) << "counted once";
        EXPECT_EQ(p.stats->GetPlayerLosses(), c.losses);
    }
}

TEST(FFAVictoryStats, PlacesBeyondThirdReadTheNumberAndTh) {
    // The argument is the index from 0, so 20 gives 21 and, with no special case for it, "21th".
    const std::vector<std::pair<int, std::string>> cases = {{0, "1st"}, {1, "2nd"}, {2, "3rd"}, {3, "4th"},
                                                            {10, "11th"}, {20, "21th"}, {21, "22th"}};
    for (const auto& [place, text] : cases) EXPECT_EQ(FFAVictoryStats::PlaceText(place), text);
}

// Rows take name, kills, deaths and the ratio with one decimal; a deathless row shows the infinite
// ratio; rows beyond the participants keep their designer text and still come in.
TEST(FFAVictoryStats, RowsShowEachParticipantAndExtraRowsKeepTheirText) {
    StandingsPanel p(5);
    p.participants({"Ace", "you", "Bix"});
    (*p.pool->playerBlocksFFA)[0]->totalDeaths = 0;
    (*p.pool->playerBlocksFFA)[2]->totalDeaths = 3;   // 16 kills
    p.open();
    // The texts are filled a frame after opening, long before the first row becomes visible at
    // 0.75 s.
    p.runFor(0.1);
    EXPECT_EQ(p.row(0).playerName->text, "Ace");
    EXPECT_EQ(p.row(0).playerKills->text, "20");
    EXPECT_EQ(p.row(0).playerDeaths->text, "0");
    EXPECT_EQ(p.row(0).playerKD->text, "Infinity");
    EXPECT_EQ(p.row(1).playerKD->text, "4.5");
    // 16 kills over 3 deaths is 5.33, shown with one decimal; row 1 above has 18 over 4.
    EXPECT_EQ(p.row(2).playerKD->text, "5.3");
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(p.row(i).playerName->text, "-");
        EXPECT_EQ(p.row(i).playerKD->text, "-");
    }
    // The fifth row starts at 0.75 + 4 × 0.4 = 2.35 s and its pop ends at 2.7 s.
    p.runFor(4.0);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(p.row(i).panelRoot->object().activeSelf()) << i;
        EXPECT_FLOAT_EQ(p.row(i).panelRoot->transform().localScale().x, 1.0f) << i;
    }
}

// The panel pops in from 3 × its size; 0.35 s later it slides up by 200 over 0.5 s, and 0.4 s
// into the slide its rows come in, one every 0.4 s, each popping from 3 × over 0.35 s.
TEST(FFAVictoryStats, ThePanelPopsInSlidesUpAndBringsItsRowsInOneByOne) {
    StandingsPanel p(3);
    p.participants({"Ace", "you", "Bix"});
    engine::Transform& root = p.standings->VictoryRoot->transform();
    p.open();
    EXPECT_EQ(p.place(), "?") << "filled after one frame";
    p.world.frame();
    EXPECT_EQ(p.place(), "2nd");
    EXPECT_GT(root.localScale().x, 2.5f);
    // Between the end of the 0.15 s pop and the start of the slide at 0.35 s: full size, not yet
    // moved.
    p.runFor(0.2);
    EXPECT_FLOAT_EQ(root.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(p.standings->VictoryRoot->pos.y, -100.0f);
    // The slide lasts from 0.35 s to 0.85 s and the first row waits until 0.75 s, so here only the
    // root is moving.
    p.runFor(0.6);
    const float midway = p.standings->VictoryRoot->pos.y;
    EXPECT_GT(midway, -100.0f);
    EXPECT_LT(midway, 100.0f);
    EXPECT_FALSE(p.row(0).panelRoot->object().activeSelf());
    // The first row began its pop at 0.75 s and is still large; the second is due at 1.15 s.
    p.runFor(0.8);
    EXPECT_TRUE(p.row(0).panelRoot->object().activeSelf());
    EXPECT_GT(p.row(0).panelRoot->transform().localScale().x, 1.5f);
    EXPECT_FALSE(p.row(1).panelRoot->object().activeSelf());
    p.runFor(0.9);
    EXPECT_FLOAT_EQ(p.standings->VictoryRoot->pos.y, 100.0f);
    p.runFor(1.2);
    EXPECT_TRUE(p.row(1).panelRoot->object().activeSelf());
    EXPECT_FALSE(p.row(2).panelRoot->object().activeSelf());
    p.runFor(1.6);
    EXPECT_TRUE(p.row(2).panelRoot->object().activeSelf());
    // The third row comes at 1.55 s and reaches its full size at 1.9 s.
    p.runFor(2.0);
    EXPECT_FLOAT_EQ(p.row(2).panelRoot->transform().localScale().x, 1.0f);
}

// Only active pools are read; a player in none of them gets no place and no statistic.
TEST(FFAVictoryStats, InactivePoolsAreSkippedAndAMissingPlayerCountsNothing) {
    StandingsPanel p(3);
    p.participants({"Ace", "Bix"});
    // The player stands first in this pool, so reading it by mistake would show "1st" and count a
    // victory.
    Ref<MultiplayerPool> off = SceneObject::create("OffPool")->add<MultiplayerPool>();
    auto you = std::make_shared<PlayerBlockFFA>();
    you->playerName = "you";
    off->playerBlocksFFA->push_back(you);
    off->object().setActive(false);
    p.standings->AllPlayerPools.push_back(off);
    // An empty reference in the list must be passed over like the inactive pool.
    p.standings->AllPlayerPools.push_back({});
    p.open();
    p.runFor(0.1);
    EXPECT_EQ(p.place(), "?");
    EXPECT_EQ(p.row(0).playerName->text, "Ace");
    EXPECT_EQ(p.stats->GetPlayerVictories(), 0);
    EXPECT_EQ(p.stats->GetPlayerLosses(), 0);
}
