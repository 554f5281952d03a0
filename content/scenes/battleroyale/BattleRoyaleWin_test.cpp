// The victory panel of the shipped "BattleRoyale" scene, activated as the wave director does at
// the level end: the record, the staged reveal, the shared panels, the coins and the figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/shop/Character3dGM.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/battleroyale/WinPanelBR.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace {

// A null object counts as hidden, and so does an object whose parent is switched off. An
// EXPECT_FALSE on it therefore does not prove that the panel exists; only a check that expects it
// shown does.
bool brWinShown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

// A missing label reads as "(none)", which fails a text comparison and makes std::stoi throw
// instead of passing for a number.
std::string brWinText(const engine::Ref<engine::Text>& label) { return label ? label->text : std::string("(none)"); }

}  // namespace

TEST(BattleRoyaleVictory, ThePanelRevealsInStagesAndPaysTheKillsAndTheRewardOnceTheRewardPanelCloses) {
    // The coins follow 200 + 100 per kill: 7 kills give 900, 1 gives 300, none gives the bare 200.
    // The record takes the match's kills even when they are fewer, so 1 replaces 3, but a match
    // without kills leaves the 3 in place.
    struct Case {
        int kills;
        int coins;       // 200 is the first island mission's level reward
        int recordKills;  // the record held 3 before
    };
    // Each case builds its own World and loads the scene again, so timers, panels and the kill
    // book start afresh.
    for (const Case c : {Case{7, 900, 7}, Case{0, 200, 3}, Case{1, 300, 1}}) {
        SCOPED_TRACE("kills " + std::to_string(c.kills));
        engine::test::World world;
        engine::LogCapture log;
        ASSERT_TRUE(engine::Scenes::load("BattleRoyale"));
        world.runUntil(1.0);
        EnemyWaveController* director = EnemyWaveController::Instance.get();
        BRManagerController* book = BRManagerController::instance.get();
        // The pointers are dereferenced further down, so a missing one has to end the test here.
        ASSERT_TRUE(director && book && director->WinPanel);
        WinPanelBR* win = director->WinPanel->find<WinPanelBR>();
        ASSERT_TRUE(win);
        MultiplayerPlayersLobby* record = MultiplayerPlayersLobby::Shared().get();
        PlayerWallet* wallet = win->Playerwallet.get();
        ASSERT_TRUE(record && wallet);
        record->PlayerKills = 3;
        // Each kill names a different victim, Bot0, Bot1 and so on, with "you" as the killer.
        for (int i = 0; i < c.kills; ++i) book->AddKillInfo("you", "Bot" + std::to_string(i));
        // A kill credited to the zone must not count for the player: the expected coins and
        // figures below leave it out.
        book->AddKillInfo("Zone", "Straggler");
        const int coinsBefore = wallet->GetCoins();
        // These texts are read before the panel is activated, because the case without kills
        // expects them unchanged at the end.
        const std::string sceneKills = brWinText(win->Kills), sceneSupport = brWinText(win->Support);

        const double shownAt = engine::unscaledTime();
        director->WinPanel->setActive(true);
        // No frame has run since the activation, so the record and the preference must be written
        // by the activation itself.
        EXPECT_EQ(record->PlayerKills, c.recordKills);
        EXPECT_EQ(engine::Prefs::getInt("HasPlayedGameplay"), 1);
        // 0.3 + 0.2 + 0.2 + 2 + 0.3 + 0.2 + 3 s to the XP breakdown.
        world.runUntil(shownAt + 6.0);
        // The stages add up to 6.2 s. The checks at 6.0 s and 6.4 s lie on either side of that, so
        // a breakdown that comes too early fails as surely as one that comes too late.
        EXPECT_TRUE(brWinShown(win->WinMessage ? &win->WinMessage->object() : nullptr));
        EXPECT_TRUE(brWinShown(win->TopTxt ? &win->TopTxt->object() : nullptr));
        EXPECT_FALSE(brWinShown(win->GeneralStatsPanel.get()));
        world.runUntil(shownAt + 6.4);
        ASSERT_TRUE(brWinShown(win->GeneralStatsPanel.get()));
        ASSERT_TRUE(win->PlayerMatchGeneralStats);
        EXPECT_TRUE(win->PlayerMatchGeneralStats->IsPlayerMVP);

        // The breakdown (and the rank-up it may lead to) stays until its continue is pressed; the
        // streak list closes by itself.
        world.runUntil(shownAt + 20.0);
        // Nobody has pressed continue yet, so the reward panel must still be closed long after the
        // timed stages are over.
        EXPECT_FALSE(brWinShown(win->RewardPanel.get()));
        // Presses whichever continue button is visible, frame by frame, until the reward panel
        // opens. The limit of 3000 frames keeps a stuck panel from hanging the test; the assertion
        // after the loop reports it.
        for (int frame = 0; frame < 3000 && !brWinShown(win->RewardPanel.get()); ++frame) {
            if (GeneralMultiplayerStats* stats = win->PlayerMatchGeneralStats.get();
                brWinShown(&stats->object()) && brWinShown(stats->ContinueButton.get()))
                stats->CloseAndSHowRewardPanel();
            // The rank panel appears only if the match's XP raised the rank, so it is handled when
            // seen and not required.
            if (brWinShown(win->RankShiftingPanel.get()))
                if (auto* shift = win->RankShiftingPanel->find<RankShiftcontroller>(); brWinShown(shift->ContinueButton.get()))
                    shift->CloseAndShowRewardPanel();
            world.frame();
        }
        ASSERT_TRUE(brWinShown(win->RewardPanel.get()));
        EXPECT_FALSE(brWinShown(win->GeneralStatsPanel.get()));
        EXPECT_EQ(wallet->GetCoins(), coinsBefore);  // paid once the reward panel closes

        // Switching the panel off stands for the player closing it, and the two frames let the
        // payment and the final scene follow.
        win->RewardPanel->setActive(false);
        world.frame();
        world.frame();
        // The wait for the buttons is measured from here, not from the moment the victory panel
        // opened.
        const double finalAt = engine::unscaledTime();
        EXPECT_EQ(wallet->GetCoins(), coinsBefore + c.coins);
        EXPECT_EQ(brWinText(win->RewardTxt), "+" + std::to_string(c.coins));
        EXPECT_TRUE(brWinShown(win->FinalWinScene.get()));
        for (const auto& control : win->AllPlayerControls) EXPECT_FALSE(brWinShown(control.get())) << control->name();
        if (c.kills == 0) {
            EXPECT_EQ(brWinText(win->Kills), sceneKills);
            EXPECT_EQ(brWinText(win->Support), sceneSupport);
        } else {
            const int k = c.kills;
            EXPECT_EQ(brWinText(win->Kills), std::to_string(k));
            // The halves are integer divisions: 7 kills show 3 + 3 = 6, and 1 kill shows 3 + 0 =
            // 3.
            EXPECT_EQ(brWinText(win->Support), std::to_string(3 + k / 2));
            // This figure is not fixed, so only its range is checked: 4 to 11 for 7 kills, 1 to 8
            // for a single one.
            const int survived = std::stoi(brWinText(win->Survived));
            EXPECT_GE(survived, 1 + k / 2);
            EXPECT_LE(survived, 8 + k / 2);
            // The figure must be a multiple of the kills within bounds: 420 to 1421 for 7 kills,
            // 60 to 203 for one.
            const int damaged = std::stoi(brWinText(win->Damaged));
            EXPECT_EQ(damaged % k, 0);
            EXPECT_GE(damaged, k * 20 * 3);
            EXPECT_LE(damaged, k * 29 * 7);
        }
        // The rank after the match's XP (the breakdown may have ranked the player up), shown from 1.
        const RanksProfiles* ranks = win->Rank_Profiles.get();
        ASSERT_TRUE(ranks && win->CurrentRankImg);
        EXPECT_EQ(brWinText(win->CurrentRank), std::to_string(ranks->GetCurrentRank() + 1));
        EXPECT_EQ(win->CurrentRankImg->sprite, ranks->GetRankProfileInfo(ranks->GetCurrentRank()).rankSprite);

        // The portrait of the skin the victory scene shows (a fresh profile wears the default one).
        ASSERT_TRUE(win->CharacterGM && win->PlayerImg);
        // Counting the active skins keeps the loop from passing without a single comparison, and
        // also catches two skins worn at once.
        int worn = 0;
        for (const CharactersSkins3D& skin : win->CharacterGM->AllCharacterSkins)
            if (skin.SkinObject->activeSelf()) {
                ++worn;
                EXPECT_EQ(win->PlayerImg->sprite, skin.AsssetFile->RenderSprite);
            }
        EXPECT_EQ(worn, 1);

        // The buttons are due 5 s after the final scene, so they are checked shortly before and
        // shortly after.
        world.runUntil(finalAt + 4.8);
        EXPECT_FALSE(brWinShown(win->ButtonsPanel.get()));
        world.runUntil(finalAt + 5.2);
        EXPECT_TRUE(brWinShown(win->ButtonsPanel.get()));
        EXPECT_EQ(wallet->GetCoins(), coinsBefore + c.coins);  // once only
    }
}

TEST(BattleRoyaleVictory, TheLevelEndOfTheLastBotShowsTheVictoryPanel) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("BattleRoyale"));
    world.runUntil(1.0);
    EnemyWaveController* director = EnemyWaveController::Instance.get();
    ASSERT_TRUE(director && director->WinPanel);
    // The last deaths of the mission, as the waves report them.
    director->EnemiesDied = director->selectedLevel->totalKills;
    // The death count is set to the level's total before this call, so the wave ends with the
    // mission's kills complete. The 6 s that follow leave room for a delay before the panel opens.
    director->OnWaveEnd();
    world.runUntil(engine::unscaledTime() + 6.0);
    EXPECT_TRUE(director->WinPanel->activeSelf());
    EXPECT_TRUE(director->WinPanel->find<WinPanelBR>());
}
