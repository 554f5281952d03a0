#pragma once
// The weapon screen of the main menu (and, with `isGp`, a weapon page of the match's crate
// picker). It lists the weapons as buttons, shows the selected weapon's model, statistics and
// stars, buys it with coins, unlocks it for the run by videos or records a store purchase, raises
// its star level with coins or diamonds, and equips it: the weapon goes into the selection's
// `selectedGun`, and the screen goes back or, with `doOpenScreenOnEquip`, continues the chain to
// `specialScreenToOpen` (set by the mode, map and level choices). The match copy never writes
// equipped flags nor opens menu screens.
//
// `weaponsList` and `gunUIcomponents` are parallel: entry i of both shows the same weapon.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "engine/math/vector2.h"

struct CustomGunsDetail;
struct MenueSelectionStats;
struct PlayerWallet;
struct RanksProfiles;
class GetFreeGun;
class GunComponentUI;
class GunUpdateComponentUI;
class MenueScreen;
namespace engine {
class Image;
class ParticleSystem;
class ScrollView;
class SceneObject;
class Text;
class UiGroup;
class UiRect;
}  // namespace engine

// One weapon model of the showroom, with its optional watch-video and store buttons.
class GunComponent3D : public engine::Behaviour {
    ENGINE_COMPONENT(GunComponent3D, engine::Behaviour)

public:
    engine::AssetRef<CustomGunsDetail> gunFile;
    engine::Ref<GetFreeGun> freeRewardButton;
    engine::Ref<engine::SceneObject> IAPButton;

    // The weapon's value name ("" without a weapon).
    std::string GetGunName() const;

protected:
    void onEnable() override;
};

class GunsSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(GunsSelectionController, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> NotEnoughCaashPanel;   // diamonds short
    std::vector<engine::Ref<engine::SceneObject>> gunSelectionButtons;   // not read
    std::vector<engine::Ref<engine::SceneObject>> categoryPanels;
    std::vector<engine::Ref<engine::Image>> categoryButtons;
    std::string categorySelectedSprite;
    std::string categoryDefaultSprite;
    std::vector<engine::Ref<engine::SceneObject>> GunStars;   // in star order
    engine::Ref<engine::SceneObject> updateButton;
    engine::Ref<engine::Text> starUpdatePriceTag;
    engine::Ref<engine::SceneObject> updateButtonDiamond;
    engine::Ref<engine::Text> starUpdateDiamondPriceTag;
    engine::Ref<engine::ParticleSystem> upgradeParticleEffect;
    bool doBuyEquipWeapon = true;   // false: buying charges and raises its events, owns nothing
    bool isGp = false;              // the copy inside a match
    bool canUtilizeLastEquippedWeapon = true;
    int offerPanelShowCycle = 1;    // not read
    // The screen chain, written by the selection screens.
    bool doOpenScreenOnEquip = false;
    bool showAdOnEquip = true;
    engine::Ref<MenueScreen> specialScreenToOpen;
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AssetRef<PlayerWallet> playerWallet;
    engine::AssetRef<RanksProfiles> RankPrifileInfo;
    engine::Ref<engine::Text> RankTxt;   // its parent is the rank notice
    engine::Ref<engine::Text> weaponPrice;
    engine::Ref<engine::Text> weaponNameTxt;
    engine::Ref<engine::SceneObject> buyWeaponButton;
    engine::Ref<engine::SceneObject> equipButton;
    engine::Ref<engine::SceneObject> upgrdeButton;   // not read
    engine::Ref<engine::UiGroup> notEnoughGoldMsg;
    engine::Vector2 defaultMsgTransform;           // its anchored position, taken when enabled
    engine::Ref<engine::SceneObject> notEnoughtGold;
    engine::Ref<engine::SceneObject> notEnoughCash;
    engine::Ref<engine::SceneObject> GoldInappPanel;
    engine::Ref<engine::SceneObject> loadingScreen;   // not read
    engine::EventList<> onFailBuyWeapon;
    engine::EventList<> onSuccessfulBuyWeapoon;
    engine::EventList<> onSuccessfulBuyWeapoonFree;
    engine::EventList<> onWeaponEquip;
    std::vector<engine::Ref<GunComponent3D>> weaponsList;
    std::vector<engine::Ref<GunComponentUI>> gunUIcomponents;
    std::vector<engine::Ref<GunUpdateComponentUI>> updateableComponents;
    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::UiRect> contentPanel;

    // Run-time state
    engine::AssetRef<CustomGunsDetail> currentnGun;
    int currentweapon = 1;   // showroom index, from 1

    void SetdoOpenScreenOnEquip(bool open) { doOpenScreenOnEquip = open; }
    void SetAdBool(bool showAd) { showAdOnEquip = showAd; }
    // The last equipped weapon (not a streak weapon) as the selection; on a first launch the
    // first free weapon of the list, which also gets the equipped flag.
    void SelectLastEquippedWeapon();
    void OpenCategoryPanel(int index);
    void GunSelected(GunComponentUI& button);
    // Selects the first button of `currentnGun` again (after every purchase and upgrade).
    void UpdateButtonStates();

    void BuyWeapon();
    void BuyWeaponFree();
    void BuyWeaponIAP();
    void OnUpgradeStarClicked();
    void OnUpgradeStarWithDiamondsClicked();
    void RefreshStarUI(const CustomGunsDetail* gun);
    void RefreshUpdateValues(const CustomGunsDetail* gun);

    void EquipWeapon();
    // Equipped flag = (weapon is `currentnGun`) for every listed weapon but the streak weapons.
    void UnEquipAll();

    void ShowGoldOffer();
    void OffGoldOffer();
    void ShowPanelNotEnoughGold();
    void ShowPanelNotEnoughCash();
    // Showroom browsing by one model (clamped to 1 .. the number of models).
    void ChangeWeapon(bool isNext);
    // (0, button height x its index), or zero when the button is not listed.
    engine::Vector2 GetAnchorePosition(const GunComponentUI& button) const;
    void LookForOffer() {}
    void ShowMultiplayerScreen() {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    // The shortage message: fades in and out while it rises; the gold offer follows 0.5 s later.
    void PlayShortageMessage();
    // Stars and rows describe `currentnGun` afresh (after an upgrade).
    void RefreshAfterUpgrade(const char* via, int newLevel);
};
