// The per-match record lives for the whole app run: a battle royale played after a bot match must
// not pay or list what the bot match left in it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/battleroyale/WinPanelBR.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

TEST(BattleRoyaleRecord, AVictoryAfterABotMatchCountsOnlyThisMatchsKillsHeadShotsAndStreaks) {
    for (const int youKills : {0, 2}) {
        SCOPED_TRACE("the player's kills " + std::to_string(youKills));
        engine::test::World world;
        // What a bot match earlier in the same run leaves in the record.
        MultiplayerPlayersLobby* record = MultiplayerPlayersLobby::Shared().get();
        ASSERT_TRUE(record);
        record->PlayerKills = 10;
        record->PlayerHeadShots = 4;
        record->PlayerStreaks = {"Double Kill", "Head Shot"};

        ASSERT_TRUE(engine::Scenes::load("BattleRoyale"));
        world.runUntil(1.0);
        EnemyWaveController* director = EnemyWaveController::Instance.get();
        BRManagerController* book = BRManagerController::instance.get();
        ASSERT_TRUE(director && book && director->WinPanel);
        WinPanelBR* win = director->WinPanel->find<WinPanelBR>();
        ASSERT_TRUE(win && win->PlayerMatchGeneralStats && win->StreaksReward);
        for (int i = 0; i < youKills; ++i) book->AddKillInfo("you", "Bot" + std::to_string(i));

        const double shownAt = engine::unscaledTime();
        director->WinPanel->setActive(true);
        world.runUntil(shownAt + 6.6);  // the XP breakdown and the streak list are out
        GeneralMultiplayerStats& breakdown = *win->PlayerMatchGeneralStats;
        ASSERT_TRUE(breakdown.object().activeInHierarchy());
        const PlayerStatsProfileInfo* xp = breakdown.PlayerStatsInfo.get();
        ASSERT_TRUE(xp);
        EXPECT_EQ(breakdown.killsXp, youKills * xp->GetKillXp());
        EXPECT_EQ(breakdown.headShotsXp, 0);
        const engine::SceneObject* list = win->StreaksReward->ContainerRoot.get();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->transform().childCount(), 0u);
    }
}
