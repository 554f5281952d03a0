#pragma once
// A HUD streak button (minigun or launcher): a stock of uses shown on a badge; a press hands the
// player the streak weapon with a full magazine and no reserve for a while (a set time, or until
// its rounds are spent) and then gives back the gun chosen in the menu. An empty button opens the
// refill panel. Every press tells the in-match tutorial that the button was used.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CustomGunsDetail.h"

class PlayerWeapons;
class WeaponBehavior;
namespace engine {
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace engine

class WeaponStreak : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponStreak, engine::Behaviour)

public:
    // The button's click (added at start).
    void OnStreakSelected();
    // Refill rewards: the stored count of this kind grows by `amount` and becomes the stock.
    void RefillCustomStreak(int amount);
    // The refill panel: the stock grows by `defaultStreaksQuantity`.
    void ReFillStreak(bool IsCoins);
    void PushEventRefillStreakWatchAds() {}
    void PushEventRefillStreakCoins() {}
    // Finds the streak weapon in the player's inventory (called by name 1 s after start). Only a
    // weapon built from `weaponAssteFile` counts: without one the button hands out nothing.
    void RegisterStreakComponent();
    // Stores the stock under the button's key and paints the badge.
    void UpdateStreakQuantity();
    // The preference key of this button's stock ("gunnerstreak", "launcherstreak"), or empty.
    const char* storedKey() const;

    // Scene data
    bool isGunner = false, isLauncher = false;
    bool DoHideLeftBanner = true;
    engine::Ref<engine::Image> countBg;
    engine::Ref<engine::SceneObject> streakRefilPanel;
    engine::Ref<PlayerWeapons> playerWeaponsComponent;
    engine::AssetRef<CustomGunsDetail> weaponAssteFile;
    engine::Ref<engine::Button> thisButtonComponent;
    engine::Ref<engine::Image> fillerImage;
    engine::Ref<engine::Text> streaksQuantity;
    int defaultStreaksQuantity = 2;
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AudioClip activateSndEffect;
    engine::AudioClip activationVoiceOver;
    float streakTime = 10.0f;
    bool isTimer = false;
    std::string StreakName;
    bool DefaultEmpty = true;

    // State
    int currentStreakQuantity = 0;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<WeaponBehavior> streakWeaponComponent;

protected:
    void onStart() override;

private:
    engine::Routine streakRoutine();
    PlayerWeapons* inventory() const;
};
