// The shipped free-for-all standings panel, as a match scene places it, over its test scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "hud/results/FFAVictoryStats.h"

TEST(FFAStandingsPanel, TheMatchScenesPanelFillsItsRowsAndCountsThePlayersPlace) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("FFAStandingsTest"));
    world.frame();
    // The `true` lets the search reach the panel although its object is still inactive.
    FFAVictoryStats* standings = engine::findFirstOfType<FFAVictoryStats>(true);
    ASSERT_NE(standings, nullptr);
    EXPECT_FALSE(standings->object().activeSelf()) << "closed until the director opens it";
    ASSERT_EQ(standings->VictoryStatsFFAs.size(), 8u);
    // Taken before the panel opens, because the root is expected to finish 200 units above this
    // position.
    const float restY = standings->VictoryRoot->pos.y;

    while (engine::time() < 5.0) world.frame();   // opened at 0.5 s, done within 5 s
    EXPECT_EQ(standings->PlayersPlaceTxt->text, "2nd");
    const auto stats = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    // Only first place is a victory, so second place adds one loss. The exact counts rely on the
    // profile starting at zero in this world.
    EXPECT_EQ(stats->GetPlayerLosses(), 1);
    EXPECT_EQ(stats->GetPlayerVictories(), 0);
    EXPECT_FLOAT_EQ(standings->VictoryRoot->pos.y, restY + 200.0f);
    const std::vector<std::string> names = {"Jackal", "you", "Viper", "Nomad", "Raven", "Rook", "Ghost", "Titan"};
    // Rows follow the pool's order: Nomad and Raven both have 7 kills, and Nomad stays ahead. Each
    // row is built switched off, so being active shows that it has come in.
    for (size_t i = 0; i < names.size(); ++i) {
        const VictoryStatsFFA& row = standings->VictoryStatsFFAs[i];
        EXPECT_EQ(row.playerName->text, names[i]);
        EXPECT_TRUE(row.panelRoot->object().activeInHierarchy()) << names[i];
    }
    // Jackal's 14 kills over 4 deaths give 3.5; Viper's 9 over 0 must read "Infinity".
    EXPECT_EQ(standings->VictoryStatsFFAs[0].playerKD->text, "3.5");
    EXPECT_EQ(standings->VictoryStatsFFAs[2].playerKD->text, "Infinity") << "no deaths";
    EXPECT_EQ(standings->VictoryStatsFFAs[1].playerKills->text, "12");
    EXPECT_EQ(standings->VictoryStatsFFAs[1].playerDeaths->text, "5");
}
