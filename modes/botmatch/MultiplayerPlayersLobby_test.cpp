/*
 * Checks how score rows are ranked and how the shared match record behaves: what each of its two
 * clearing calls removes, that it shares a row list with its owner, that it survives scene loads
 * and how it is read from content. The record tests create a World first and then reach the record
 * through Shared.
 */
#include "modes/botmatch/MultiplayerPlayersLobby.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "missions/testing/CoverContentRoot.h"

namespace {
// A row with just the two numbers the ranking reads; names and bots play no part in it.
std::shared_ptr<PlayerBlockFFA> row(int kills, int deaths) {
    auto r = std::make_shared<PlayerBlockFFA>();
    r->totalKills = kills;
    r->totalDeaths = deaths;
    return r;
}
}  // namespace

TEST(PlayerBlockFFA, StandingsAreKillsThenRatioWithDeathlessRowsFirst) {
    // Kills decide first, so 7 kills with 9 deaths lead although their ratio is below 1. The three
    // rows with 5 kills follow by ratio: infinite for no deaths, then 5 / 1 = 5, then 5 / 2 = 2.5.
    PlayerBlockList rows = {row(5, 0), row(5, 2), row(7, 9), row(5, 1)};
    SortStandings(rows);
    const std::pair<int, int> expected[] = {{7, 9}, {5, 0}, {5, 1}, {5, 2}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->totalKills, expected[i].first);
        EXPECT_EQ(rows[i]->totalDeaths, expected[i].second);
    }
    EXPECT_TRUE(std::isinf(row(0, 0)->KDRatio()));
    // A negative result puts the left row first.
    EXPECT_LT(row(0, 0)->CompareTo(*row(0, 1)), 0);  // 0/0 ranks above 0/1
    EXPECT_EQ(row(3, 0)->CompareTo(*row(3, 0)), 0);
    auto r = row(6, 4);
    // UpdateKD stores the ratio in kdRatio: 6 / 4 = 1.5.
    r->UpdateKD();
    EXPECT_FLOAT_EQ(r->kdRatio, 1.5f);
}

TEST(MultiplayerPlayersLobby, ResetClearsCountersAndClearLobbyTheRest) {
    engine::test::World world;
    auto lobby = MultiplayerPlayersLobby::Shared();
    ASSERT_TRUE(lobby);
    lobby->AddPlayerKills(3);
    lobby->AddPlayerDeaths(2);
    lobby->AddPlayerHeadShots(1);
    lobby->PlayerStreaks.push_back("Double Kill");
    lobby->isMyTeamWinner = true;
    lobby->AddTeamAPlayer("Ava");
    lobby->TeamANames.push_back("");  // an unset entry stays
    lobby->TDMPlayerBlockTeamA->push_back(row(1, 1));
    // An empty row is a placeholder like the empty name above, and ClearLobby removes only rows
    // that are set.
    lobby->TDMPlayerBlockTeamB->push_back(nullptr);

    lobby->ClearLobby();
    EXPECT_FALSE(lobby->isMyTeamWinner);
    EXPECT_EQ(lobby->TeamANames, std::vector<std::string>{""});
    EXPECT_TRUE(lobby->TDMPlayerBlockTeamA->empty());
    EXPECT_EQ(lobby->TDMPlayerBlockTeamB->size(), 1u);
    EXPECT_EQ(lobby->PlayerKills, 3);
    EXPECT_EQ(lobby->PlayerDeaths, 2);
    EXPECT_EQ(lobby->PlayerHeadShots, 1);
    EXPECT_EQ(lobby->PlayerStreaks.size(), 1u);

    // The streaks outlast both calls; neither of them touches that list.
    lobby->ResetAll();
    EXPECT_EQ(lobby->PlayerKills, 0);
    EXPECT_EQ(lobby->PlayerDeaths, 0);
    EXPECT_EQ(lobby->PlayerHeadShots, 0);
    EXPECT_EQ(lobby->PlayerStreaks.size(), 1u);
}

TEST(MultiplayerPlayersLobby, ShownRowsAreThePoolsOwnList) {
    engine::test::World world;
    auto lobby = MultiplayerPlayersLobby::Shared();
    auto poolRows = std::make_shared<PlayerBlockList>();
    lobby->TDMPlayerBlockTeamA = poolRows;
    // Added after the assignment, so the record can see the row only if it holds the same list and
    // not a copy.
    poolRows->push_back(row(2, 0));
    EXPECT_EQ(lobby->TDMPlayerBlockTeamA->size(), 1u);
}

// Both scenes are empty, so nothing but the load itself could change the record.
ENGINE_SCENE(LobbyCarryTestSceneA) {}
ENGINE_SCENE(LobbyCarryTestSceneB) {}

// The record is one shared instance for the run: what a match scene writes, the next scene reads;
// its rank table is the one the asset names.
TEST(MultiplayerPlayersLobby, OneSharedRecordAcrossSceneLoadsWithItsRankTable) {
    engine::test::World world;
    engine::Scenes::load("LobbyCarryTestSceneA");
    world.frame();
    auto lobby = MultiplayerPlayersLobby::Shared();
    ASSERT_TRUE(lobby->PlayerRankProfile);
    EXPECT_EQ(lobby->PlayerRankProfile.get(), engine::AssetRef<RanksProfiles>::load("RanksProfiles").get());
    lobby->ResetAll();
    lobby->AddPlayerKills(7);
    lobby->TDMPlayerBlockTeamA->push_back(row(7, 2));
    engine::Scenes::load("LobbyCarryTestSceneB");
    // Lets the requested load take place before the record is fetched again.
    world.runFrames(2);
    auto later = MultiplayerPlayersLobby::Shared();
    EXPECT_EQ(later.get(), lobby.get());
    EXPECT_EQ(later->PlayerKills, 7);
    ASSERT_EQ(later->TDMPlayerBlockTeamA->size(), 1u);
    EXPECT_EQ((*later->TDMPlayerBlockTeamA)[0]->totalKills, 7);
}

using LobbyContent = cover_test::CoverContentRoot;

TEST_F(LobbyContent, AnUnknownFieldIsIgnoredAndAMissingOneKeepsItsDefault) {
    // The replaced file leaves out the deaths, the names and the winner flag, so these must come
    // from the member defaults, while the kills and the rank table come from the file.
    copyContentWith("data/MultiplayerPlayersLobby/MultiplayerPlayersLobby.json",
                    R"({"PlayerKills": 4, "NotAField": true, "PlayerRankProfile": "RanksProfiles"})");
    engine::test::World world;
    auto lobby = MultiplayerPlayersLobby::Shared();
    ASSERT_TRUE(lobby);
    EXPECT_EQ(lobby->PlayerKills, 4);
    EXPECT_EQ(lobby->PlayerDeaths, 0);
    EXPECT_TRUE(lobby->TeamANames.empty());
    EXPECT_FALSE(lobby->isMyTeamWinner);
    EXPECT_TRUE(lobby->PlayerRankProfile);
}
