// The win panel as every HUD template carries it: wired inside each copy, drawn over the touch
// controls, its ways out reachable from the pause panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/testing/clone_check.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/WinGamePanel.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

// Creates each of the four HUD templates in turn and follows the references from the hub to the
// win panel, the breakdown and the rank-up panel. ASSERT guards the pointers that later lines
// follow; a failing one ends the whole test, so the remaining templates are not tried.
TEST(WinPanelContent, EveryHudCopyCarriesItsOwnWiredWinPanel) {
    for (const char* name : {"HudHub", "HudHubNoHealthTexts", "HudHubNoShade", "CoverHudHub"}) {
        SCOPED_TRACE(name);
        // A new world for each template keeps one HUD's objects out of the next one's checks.
        engine::test::World world;
        engine::Ref<engine::SceneObject> hud = engine::create(name);
        ASSERT_TRUE(hud);
        // Collects references in the copy that still point into the template. Comparing with an
        // empty list makes a failure print the offending entries.
        EXPECT_EQ(engine::test::refsIntoSource(*engine::Templates::get(name), *hud), std::vector<std::string>{});
        // The active states below are therefore checked after a frame has run, not merely as
        // authored.
        world.frame();

        GamePlayUIController& hub = *GamePlayUIController::instance;
        engine::SceneObject& panelObject = *hub.winGamePanel;
        EXPECT_FALSE(panelObject.activeSelf());
        // A higher sibling index is drawn later, hence on top.
        EXPECT_GT(panelObject.transform().siblingIndex(), hud->transform().find("TouchControls")->siblingIndex())
            << "over the look pad";
        const WinGamePanel* panel = panelObject.find<WinGamePanel>();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->playerWallet && panel->menueStats);
        EXPECT_TRUE(panel->userRewardTxt && panel->killRewardTxt && panel->headShotRewardTxt);
        ASSERT_TRUE(panel->LoadingScreen);
        EXPECT_FALSE(panel->LoadingScreen->activeSelf());

        const GeneralMultiplayerStats* stats = panel->GeneralStatsDisplayPanel.get();
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(&stats->object().transform().parent()->object(), &panelObject);
        // One element for each xpRow call in buildBreakdown; adding or removing a row there
        // changes this number.
        EXPECT_EQ(stats->AllStatsElements.size(), 6u);
        EXPECT_TRUE(stats->Lobby && stats->MenueStatsProfile && stats->PlayerStatsInfo);
        ASSERT_TRUE(stats->ContinueButton && stats->RewardPanel && stats->XpFillBar && stats->CurrentTotalXp);
        EXPECT_FALSE(stats->ContinueButton->activeSelf());
        EXPECT_FALSE(stats->RewardPanel->activeSelf());
        // The button must be a direct child of the very row that the breakdown reveals, or it
        // would not appear with it.
        EXPECT_EQ(panel->doubleRewardButton->object().transform().parent(), &stats->RewardPanel->transform());

        const RankShiftcontroller* rankUp = stats->RanksDisplayController.get();
        ASSERT_NE(rankUp, nullptr);
        EXPECT_FALSE(rankUp->object().activeSelf());
        EXPECT_EQ(&rankUp->object().transform().parent()->object(), &panelObject) << "beside the breakdown";
        // Compares identity, not just presence: both ways of continuing must reveal the same row.
        EXPECT_EQ(rankUp->rewardPanel.get(), stats->RewardPanel.get());

        // The two figures under the reward are coins (kills × the kill reward, head shots × the
        // head-shot reward), not counts: their captions say so.
        for (const char* caption : {"KillRewardCaption", "HeadShotRewardCaption"}) {
            const engine::Transform* t = panelObject.transform().find(caption);
            ASSERT_NE(t, nullptr) << caption;
            const engine::Text* text = t->object().find<engine::Text>();
            ASSERT_NE(text, nullptr) << caption;
            // Looks for the word only, so the rest of the caption can change freely.
            EXPECT_NE(text->text.find("coins"), std::string::npos) << caption << ": " << text->text;
        }

        // Checks that the buttons exist under these names, which must match those given in
        // buildWinGamePanel; their click handlers are not exercised.
        for (const char* button : {"RestartBtn", "HomeBtn"})
            EXPECT_NE(hub.pausePanel->transform().find(button), nullptr) << button;
    }
}
