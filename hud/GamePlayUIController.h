#pragma once
// The HUD hub of a gameplay scene. Player, weapon, mode and mission code never touch HUD widgets
// themselves: they push health, ammunition and grenade counts here, show the sniper scope, the
// fire button, the reload ring and the zoom shade, hide or show the whole HUD, and open the pause,
// win and lose panels.
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

namespace engine {
class Image;
class Text;
class TweenComponent;
class UiGroup;
}  // namespace engine
struct MenueSelectionStats;
class RanksProfiles;

class GamePlayUIController : public engine::Behaviour {
    ENGINE_COMPONENT(GamePlayUIController, engine::Behaviour)

public:
    // The hub of the running scene (the last one woken).
    static inline engine::Instance<GamePlayUIController> instance{"instance", "HUD update skipped"};
    // Raised when a hub starts after pushes found none while it was expected from a scene still
    // to load (`instance.expectFrom`, the match's controller scene): whoever pushed then shows its
    // state again.
    static inline engine::EventList<> onLateArrival;

    // Health: fill = `amount` (callers pass current / max), texts, hurt flash restarted.
    void AdjustHealthBar(float amount, float currentHealth, float maxHealth);
    // Health: fill only.
    void UpdateHealthBar(float currentHealthBar, float maxHealthBar);
    void UpdateAmmoTxt(int currentAmmo, int remainingAmmo);
    void UpgradeGrendesQuantityTxt(int quantity);
    void AppendTextTask(int quantity);
    void ShowFireButton(bool status);
    void ShowSniperScope(bool isActive);
    void ShowFocusBg(bool status);
    void ShowReloadIndicator(float reloadTime);
    void ResetTouchRig(std::string controlName);
    // Hides the HUD (the name reads the other way round; callers know it by this one).
    void DoFadeInHud(float speed);
    // Shows the HUD again.
    void DoFadeOutHud(float speed);
    void PlayHealEffect();
    void ShowPausePanel(bool status);
    void ShowWinGamePanel();
    void MissionFailed();
    void ReportLevelPauseEvent();
    // Reached by name after the win and lose delays.
    void DelayedWin();
    void DelayedLoosePanel();

    // Scene data
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AssetRef<RanksProfiles> RankProfile;
    engine::Ref<engine::Image> healthBarImage;
    engine::Ref<engine::Text> currentHealthTxt, maxHealthTxt;  // optional
    engine::Ref<engine::Text> grenadesQuantityTxt;
    engine::Ref<engine::TweenComponent> hurtEffectUI;
    engine::Ref<engine::UiGroup> mainGameplyHud;
    engine::Ref<engine::Image> reloadPng;
    engine::Ref<engine::UiGroup> shadePng;  // optional
    engine::Ref<engine::SceneObject> winGamePanel, pausePanel, loosePanel;
    engine::Ref<engine::SceneObject> fireButton, sniperScope;
    engine::Ref<engine::Text> currentAmmoTxt, totalAmmoTxt;
    engine::Ref<engine::Image> medicFlash;

    // State
    std::string stringBuilder;         // the last text built for the grenade count
    bool currentShadeStatus = false;   // true while the cover player aims or zooms
    float currentValue = 0.0f;         // zoom shade opacity

protected:
    void onStart() override;
    void onFrame() override;

private:
    engine::Routine HideHud(float speed);
    engine::Routine ShowHud(float speed);
    engine::Routine ReloadRing(float reloadTime);
};
