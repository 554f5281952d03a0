#pragma once
#include <string>

#include "engine/core/ref.h"
#include "frontend/menu/MenueScreenType.h"

class WeaponBehavior;

// The shop's tabs.
enum class ShopScreenType : int { Gold = 0, Diamonds = 1, Weapons = 2, GiftPacks = 3, FreeStuff = 4 };
ENUM_NAMES(ShopScreenType, Gold, Diamonds, Weapons, GiftPacks, FreeStuff)

// Settings the menu and the matches share for the whole run: the five remote values, fixed ad and
// offer settings, the screen a finished match asks the menu to open, the episode, mission and mode
// the player chose, and a few first-person weapon flags. Nothing here is stored: every launch
// starts from the values below, scene loads keep whatever was written, and only
// RemoteServicesInit writes the remote ones.
class GameUtils {
public:
    GameUtils() = delete;

    // Remote values (copied in once per launch when the remote configuration has them)
    static inline bool Latest_DisableMainMenuInterstial = false;
    static inline bool Latest_DisableMainMenuInterstial_2 = false;
    static inline bool Latest_DisableMainMenuInterstial_3 = false;
    static inline int Latest_ShowAd_AfterWavesCount = 2;
    static inline int Latest_MP_ShowAdAfterDeathCount = 1;

    static inline int ShowMPInterstialOnDeath = 2;
    // The return request: a result screen sets both before it loads the menu; the router clears it.
    static inline bool openSpecialScreenRequest = false;
    static inline bool userDirectedZoom = false;
    static inline MenueScreenType specialScreeToOpen = MenueScreenType::UnKnown;
    static inline ShopScreenType prioritzeShopPanel = ShopScreenType::Weapons;
    static inline bool userPressedFPS = true;
    static inline bool isPlayerFiring = false;
    static inline bool userDefinedZoomed = false;
    static inline bool weaponStreakAcitve = false;
    static inline bool InAutoShootTargetAim = false;
    static inline engine::Ref<WeaponBehavior> currentSelectedStreak;
    static inline int offerPanelsFrequency = 0;
    static inline int CampaignAdFrequency = 0;
    static inline int ModeSetting = 3;
    static inline int WeaponSetting = 1;
    static inline int ShowGameplayInterstitial = 0;
    static inline int GameplayInterstitialTime = 180;  // seconds
    static inline int ShowGadsMe = 0;
    static inline int BannerRefreshRate = 60;
    static inline int SmallBannerIndex = 0;
    static inline int BigBannerIndex = 0;
    static inline int IAPFrequency = 2;
    static inline float PlayerXpMultiplier = 1.0f;
    static inline int PlayerFallIndex = 0;
    static inline bool DoHideLeftBannerAd = true;
    static inline bool CanShowInGameAd = true;
    static inline int SelectedEpisodeNum = 1;
    static inline int SelectedMissionNum = 1;
    static inline std::string ModeSelectedName;

    // True unless the device reports the network as not reachable.
    static bool isInternetAvailble();
};
