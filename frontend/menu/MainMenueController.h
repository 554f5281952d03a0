#pragma once
// The hub of the main menu scene. It keeps the top bar (currencies, consumables, rank and XP) up
// to date: every menu code that changes the wallet refreshes it through `UpdateGameEconomy` on
// `instance`. Each time it is enabled it counts a menu entry, asks for the store review, hides the
// banners and shows the achievement summary; at start it frees the cursor, restores normal time
// and offers a shop offer on every second entry.
#include <string>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/profile/PlayerWallet.h"

namespace engine {
class Image;
class Routine;
class Text;
}  // namespace engine

struct LevelDataFile;
struct MenueSelectionStats;
struct PlayerStatsProfileInfo;
struct RanksProfiles;

class MainMenueController : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenueController, engine::Behaviour)

public:
    static inline engine::Instance<MainMenueController> instance;  // the last one that woke

    static constexpr const char* entryCountKey = "PlayerEntryInMainMenue";
    static constexpr const char* campaignAdsKey = "CampaignAds";

    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AssetRef<PlayerWallet> playerWallet;
    engine::AssetRef<PlayerStatsProfileInfo> PlayerInfo;
    engine::AssetRef<RanksProfiles> RankProfileStats;

    // Top bar; any of them may be left unset.
    engine::Ref<engine::Text> coinsTxt;
    engine::Ref<engine::Text> cashTxt;
    engine::Ref<engine::Text> medicsTxt;
    engine::Ref<engine::Text> grenadesTxt;
    engine::Ref<engine::Text> laucherStreaksTxt;
    engine::Ref<engine::Text> gunnerStreaksTxt;
    engine::Ref<engine::Text> CurrentRank;
    engine::Ref<engine::Image> CurrentRankImg;
    engine::Ref<engine::Image> FillBarXpTopBar;
    // Designer fields the menu does not read.
    engine::Ref<engine::Text> diamondsTxt;
    engine::Ref<engine::Text> PlayerName;
    bool UseLogger = false;
    int frequency = 3;

    // Writes the balances and the four consumable counters, read through the wallet, as whole
    // numbers. The counters' first read stores their starting stock.
    void UpdateGameEconomy();
    // The rank shown (stored index + 1), its badge, and the XP bar filled to XP ÷ the next rank's
    // target (full when the table has no target).
    void UpdateCurrentProfileStats();
    // Stores the level the player chose in the selection asset.
    void ModeSelected(engine::AssetRef<LevelDataFile> level);
    void ExitGame();
    // Opens a link of the content's allow list in the browser; the device refuses any other.
    void OpenLink(std::string url);
    // A developer button: 5 deaths more in the lifetime statistics.
    void AddInfo();
    // Counts one more campaign ad request in "CampaignAds" and GameUtils; shows no ad.
    void CampaignAd();
    void ShowAd();
    // The stored menu entry count, with its error-level line.
    int PlayerEntryInMainMenue();

    // These do nothing (the two banner calls are the ones the start schedules).
    virtual void ShowBanner() {}
    virtual void HideLeftBanner() {}
    void ShowUnlockAllWeaponsOffer() {}
    void ShowFundsOffer() {}
    void PlayGame() {}
    void Rateus() {}

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;

private:
    engine::Routine OfferCheck();
    void HideBanners();
};
