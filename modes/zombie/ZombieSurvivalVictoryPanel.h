#pragma once
// The zombie survival's end panel. The first time it is activated it reveals, row after row, the
// victory or defeat header, the completion, head-shot rate and accuracy figures, the match's kills
// and head shots and the coins gained in the scene, then its buttons (and, after a victory, an
// interstitial). Its double reward pays the gained coins once more per earned rewarded video.
#include <string>

#include "engine/core/component.h"
#include "engine/data/assets.h"

class ZombieWaveManager;
struct PlayerWallet;
namespace engine {
class Routine;
class SceneObject;
class Text;
class Tween;
class UiRect;
}  // namespace engine

class ZombieSurvivalVictoryPanel : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieSurvivalVictoryPanel, engine::Behaviour)

public:
    engine::Ref<ZombieWaveManager> survivalWaveManager;  // whose match totals are shown
    engine::AssetRef<PlayerWallet> playerWallet;
    engine::Ref<engine::UiRect> victoryPanel, defeatPanel;  // the two headers
    // The rows: each row is its text's parent object, hidden until revealed.
    engine::Ref<engine::Text> completionTxt, headShotPerceTxt, accuracyTxt, totalKillsTxt, headShotKillsTxt,
        totalGoldAcquiredTxt;
    engine::Ref<engine::UiRect> buttonPanels;  // shown last
    // The double-reward button: hidden while there is nothing to double.
    engine::Ref<engine::SceneObject> doubleRewardButton;
    int rewardAcquired = 0;  // coins gained in the scene: balance minus the director's `defaultGold`

    // Pays `rewardAcquired` again and shows the new balance; with nothing gained (or coins lost)
    // it pays nothing and hides its button.
    void DoublReward();
    // The double-reward button: asks the ads core for a rewarded video whose earned reward runs
    // DoublReward. No gain, no core, no ad or no reward earned: nothing is paid.
    void WatchVideoForDoubleReward();
    engine::Routine RevealStats();

    // Whole percent of the kills that were head shots; no kills counts as one.
    static int HeadShotRate(int kills, int headShots);

    static constexpr float rowRevealSeconds = 0.25f;

protected:
    void onStart() override;

private:
    void ShowCompletionRow();
    void ShowHeadShotRow();
    void ShowAccuracyRow();
    bool Survived() const;
    int TotalKills() const;
    int TotalHeadShots() const;
    // Activates the row of `text` and scales it from `from` to 1 with an out-bounce; empty without
    // a text.
    engine::Tween RevealRow(engine::Text* text, std::string value, float from);
    void HideDoubleReward();
};
