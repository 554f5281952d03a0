#pragma once
// The win screen of campaign, cover and sniper missions: the HUD hub's win panel. When it opens it
// hands the level's kill counts to the XP breakdown inside it, and 0.3 s later credits the level
// reward, unlocks the next level, counts the reward up on screen, marks the level as played and
// credits the kill and head-shot coins; an interstitial follows at 3.5 s. Its buttons lead to the
// next mission, a restart or the menu; the double-reward button asks for a rewarded video whose
// earned reward pays the win again, twice over.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
struct LevelDataFile;
struct MenueSelectionStats;
struct PlayerWallet;
class GeneralMultiplayerStats;

class WinGamePanel : public engine::Behaviour {
    ENGINE_COMPONENT(WinGamePanel, engine::Behaviour)

public:
    // Reached by name 0.3 s after the panel opens: starts WinPanelRoutine.
    void StartSequence();
    // Reached by name 3.5 s after the panel opens: the interstitial, when the ads facade exists.
    void ShowAdd();
    // The earned reward of the double-reward video: 2 × the three parts more coins, the label
    // counting from their sum to 3 × it over 1 s.
    void DoubleReward();
    // The double-reward button: a rewarded video through the ads core whose earned reward runs
    // DoubleReward. No core, no ad or no reward earned: nothing is paid.
    void WatchVideoForDoubleReward();
    // Counts the reward label from `startValue` to 3 × it over 1 s, crediting nothing.
    void ShowDoubleReward(int startValue);
    // The reward label from `start` to `end` over `duration` scaled seconds.
    engine::Routine AnimateCoins(int start, int end, float duration);

    // Buttons. Each sets time scale 1 and the fixed step 0.02 s and shows LoadingScreen first.
    void NextMission();     // 3 s, then the menu with the campaign level list
    void RestartMission();  // 3 s, then the selected level's environment scene
    void PausedRestart();   // the same, from the pause panel
    void GotoMainMenue();   // 5 s, then the menu
    void PausedHome();      // the menu at once
    // Reached by name after the button delays.
    void DelayedNextMission();
    void DelayedRestartMission();
    void DelayedGoToMainMenue();

    // Scene data
    engine::AssetRef<PlayerWallet> playerWallet;   // killReward and headShotReward: coins per kill
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AssetRef<LevelDataFile> currentLevel;  // runtime: the level being rewarded
    engine::Ref<engine::Text> userRewardTxt, killRewardTxt, headShotRewardTxt;
    engine::Ref<GeneralMultiplayerStats> GeneralStatsDisplayPanel;
    engine::Ref<engine::SceneObject> LoadingScreen;
    engine::Ref<engine::Button> doubleRewardButton;   // interactable once the reward is all paid

    // State: the three parts of the coins credited by this win.
    int TotalHeadShotReward = 0;
    int TotalKillsReward = 0;
    int LeveReward = 0;
    bool rewardCounted = false;   // the routine has ended: every part is known and paid

    static constexpr float startDelay = 0.3f;
    static constexpr float adDelay = 3.5f;
    static constexpr int replayDivisor = 80;   // a replay pays this share of the level reward
    static constexpr int countUpStep = 100;
    static constexpr float doubleRewardSeconds = 1.0f;

protected:
    void onEnable() override;

private:
    engine::Routine WinPanelRoutine();
    // Time scale 1, fixed step 0.02 s, the loading overlay shown.
    void PrepareLeaving();
    void Credit(long long coins);
    void ShowReward(long long value);
    // The selected level's environment scene; empty after an error line when there is none.
    std::string RestartScene() const;
    void Restart();
};
