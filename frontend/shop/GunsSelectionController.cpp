/*
 * Runs the weapon screen around one piece of shared state, `currentnGun`. Enabling the screen
 * settles which weapon is stored as selected and passes its button to GunSelected, which sets
 * `currentnGun` and redraws buttons, models, rows and stars from it. Buying, upgrading and
 * equipping then act on `currentnGun`, not on a parameter. Purchases and upgrades charge the
 * wallet first, change the weapon next and redraw through UpdateButtonStates last, because the
 * redraw reads ownership and star level afresh. Shortages raise `onFailBuyWeapon` and open a panel
 * instead.
 */
#include "frontend/shop/GunsSelectionController.h"

#include <algorithm>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/tween/ease.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/GunComponentUI.h"
#include "frontend/shop/GunUpdateComponentUI.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/RemoteServicesInit.h"
#include "services/util/Invoker.h"

ENGINE_METHODS(GunsSelectionController, SetdoOpenScreenOnEquip, SetAdBool, SelectLastEquippedWeapon, OpenCategoryPanel,
               UpdateButtonStates, BuyWeapon, BuyWeaponFree, BuyWeaponIAP, OnUpgradeStarClicked,
               OnUpgradeStarWithDiamondsClicked, EquipWeapon, UnEquipAll, ShowGoldOffer, OffGoldOffer,
               ShowPanelNotEnoughGold, ShowPanelNotEnoughCash, ChangeWeapon, LookForOffer, ShowMultiplayerScreen)
ENGINE_FIELDS(GunsSelectionController, NotEnoughCaashPanel, categoryPanels, categoryButtons, categorySelectedSprite,
              categoryDefaultSprite, GunStars, updateButton, starUpdatePriceTag, updateButtonDiamond,
              starUpdateDiamondPriceTag, upgradeParticleEffect, doBuyEquipWeapon, isGp, canUtilizeLastEquippedWeapon,
              offerPanelShowCycle, doOpenScreenOnEquip, showAdOnEquip, specialScreenToOpen, RankTxt, weaponPrice,
              weaponNameTxt, buyWeaponButton, equipButton, notEnoughGoldMsg, notEnoughtGold, notEnoughCash,
              GoldInappPanel, onFailBuyWeapon, onSuccessfulBuyWeapoon, onSuccessfulBuyWeapoonFree, onWeaponEquip,
              weaponsList, gunUIcomponents, updateableComponents, currentweapon)
ENGINE_FIELDS(GunComponent3D, freeRewardButton, IAPButton)

namespace {

// Tolerates an unset reference, so a screen may be built without some of its buttons and panels.
void gunScreenShow(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (engine::SceneObject* o = object.get()) o->setActive(on);
}

void gunScreenWrite(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->text = value;
}

// Compares the weapon's value, not the asset's address, and a missing weapon matches nothing, not
// even another missing one.
bool sameWeapon(const CustomGunsDetail* a, const CustomGunsDetail* b) { return a && b && a->weaponName == b->weaponName; }

// Called after a charge; without a hub instance there is nothing to redraw.
void refreshTopBar() {
    if (MainMenueController* hub = MainMenueController::instance.get()) hub->UpdateGameEconomy();
}

}  // namespace

// ------------------------------------------------------------------ the showroom model

std::string GunComponent3D::GetGunName() const {
    return gunFile ? engine::enumName(gunFile->weaponName) : std::string();
}

void GunComponent3D::onEnable() { engine::logInfo(GetGunName()); }

// ------------------------------------------------------------------ screen life

void GunsSelectionController::onEnable() {
    // PlayShortageMessage moves the message upwards, so its resting place is noted here and used
    // as the start of each run.
    if (engine::UiGroup* message = notEnoughGoldMsg.get())
        if (const engine::UiRect* rect = message->object().find<engine::UiRect>()) defaultMsgTransform = rect->pos;
    // The match copy skips this step because it can write an equipped flag.
    if (!isGp && canUtilizeLastEquippedWeapon) SelectLastEquippedWeapon();
    // Read only now, since the step above may have changed the stored selection.
    const CustomGunsDetail* selected = menueStats ? menueStats->selectedGun.get() : nullptr;
    bool matched = false;
    // The loop walks a copy of the list, so a change to `gunUIcomponents` during a selection
    // cannot invalidate it. It does not stop at the first match: if two buttons hold the selected
    // weapon, both are selected in turn and the later one stays.
    for (const engine::Ref<GunComponentUI>& button : std::vector<engine::Ref<GunComponentUI>>(gunUIcomponents))
        if (button && selected && button->gunFile.get() == selected) {
            GunSelected(*button);
            matched = true;
        }
    // With no selection, or one that has no button here, the first button is taken, so
    // `currentnGun` is filled whenever that button has a weapon.
    if (!matched && !gunUIcomponents.empty() && gunUIcomponents.front()) GunSelected(*gunUIcomponents.front());
    if (!categoryPanels.empty()) OpenCategoryPanel(0);
}

void GunsSelectionController::onDisable() {
    // A chain set with a target screen survives the screen being closed.
    if (!specialScreenToOpen) doOpenScreenOnEquip = false;
}

void GunsSelectionController::SelectLastEquippedWeapon() {
    MenueSelectionStats* stats = menueStats.get();
    bool anyEquipped = false;
    // The loop runs to the end, so if several listed weapons carry the flag, the last one in list
    // order becomes the selection. Streak weapons are passed over because they never go into
    // `selectedGun`.
    for (const engine::Ref<GunComponent3D>& model : weaponsList) {
        const CustomGunsDetail* gun = model ? model->gunFile.get() : nullptr;
        if (!gun || !gun->isEquipped() || gun->isStreakWeapon) continue;
        anyEquipped = true;
        if (stats) stats->selectedGun = model->gunFile;
    }
    if (anyEquipped) return;
    // Reached only when no ordinary weapon is flagged. The first free weapon gets the flag even if
    // it is a streak weapon, but then the selection stays as it was: with a list of Streak, Pistol
    // the streak weapon is flagged and Pistol is not looked at.
    for (const engine::Ref<GunComponent3D>& model : weaponsList) {
        const CustomGunsDetail* gun = model ? model->gunFile.get() : nullptr;
        if (!gun || !gun->isFree) continue;
        if (stats && !gun->isStreakWeapon) stats->selectedGun = model->gunFile;
        gun->SetEquipped(1);
        return;
    }
}

void GunsSelectionController::OpenCategoryPanel(int index) {
    // Panels and tabs are matched by position and walked separately, so the two lists may differ
    // in length. An index outside the range hides every panel.
    for (size_t i = 0; i < categoryPanels.size(); ++i) gunScreenShow(categoryPanels[i], static_cast<int>(i) == index);
    for (size_t i = 0; i < categoryButtons.size(); ++i)
        if (engine::Image* tab = categoryButtons[i].get())
            tab->sprite = static_cast<int>(i) == index ? categorySelectedSprite : categoryDefaultSprite;
}

// ------------------------------------------------------------------ selection

void GunsSelectionController::GunSelected(GunComponentUI& button) {
    const CustomGunsDetail* clicked = button.gunFile.get();
    // Highlights the clicked button and leaves only the models of its weapon visible. The size
    // check covers a model list shorter than the button list.
    for (size_t i = 0; i < gunUIcomponents.size(); ++i) {
        if (GunComponentUI* other = gunUIcomponents[i].get()) other->OnSelected(other == &button);
        if (i < weaponsList.size() && weaponsList[i])
            weaponsList[i]->object().setActive(sameWeapon(weaponsList[i]->gunFile.get(), clicked));
    }
    // A button without a weapon has by now taken the highlight and hidden the models, but
    // `currentnGun` and the rest of the screen keep the previous weapon.
    if (!clicked) return;

    const CustomGunsDetail& w = *clicked;
    const RanksProfiles* ranks = RankPrifileInfo.get();
    // The required rank is an index and reaching it is enough: with 3 required, rank 2 is refused
    // and rank 3 passes. Without rank data the gate is open.
    const bool rankReached = !ranks || ranks->GetCurrentRank() >= w.MinRankRequired;
    const bool owned = w.HasGun();
    gunScreenShow(buyWeaponButton, rankReached && !owned && button.canBuyViaCoin);
    if (engine::Text* rank = RankTxt.get()) {
        // The text's parent is switched, so the whole notice appears or disappears with it.
        if (engine::Transform* notice = rank->transform().parent()) notice->object().setActive(!rankReached);
        // Ranks count from 0 in the data and from 1 for the player, so a requirement of 3 is
        // written as 4.
        if (!rankReached)
            rank->text = "Rank <color=yellow> " + std::to_string(w.MinRankRequired + 1) +
                         " </color> Required to Get this Weapon";
    }
    gunScreenWrite(weaponPrice, std::to_string(w.weaponPrice));
    // From here on, buying, upgrading and equipping refer to this weapon.
    currentnGun = button.gunFile;
    gunScreenShow(equipButton, rankReached && owned);
    gunScreenWrite(weaponNameTxt, engine::enumName(w.weaponName));
    // The video offer is behind the rank gate, while the store offer below ignores the rank.
    const bool videoOffered = rankReached && button.canBuyFromWV && !owned;
    const bool storeOffered = button.canBuyFromIAP && !owned;
    // Visits the other models as well, so the offers of the previously selected weapon are
    // switched off.
    for (const engine::Ref<GunComponent3D>& model : weaponsList) {
        if (!model) continue;
        const bool isW = sameWeapon(model->gunFile.get(), clicked);
        if (GetFreeGun* video = model->freeRewardButton.get()) video->object().setActive(videoOffered && isW);
        gunScreenShow(model->IAPButton, storeOffered && isW);
    }
    RefreshUpdateValues(clicked);
    RefreshStarUI(clicked);
}

void GunsSelectionController::UpdateButtonStates() {
    // Running GunSelected again is what swaps the buy button for the equip button once the weapon
    // is owned. Nothing happens if no button holds `currentnGun`.
    for (const engine::Ref<GunComponentUI>& button : gunUIcomponents)
        if (button && currentnGun && button->gunFile == currentnGun) {
            GunSelected(*button);
            return;
        }
}

void GunsSelectionController::RefreshUpdateValues(const CustomGunsDetail* gun) {
    for (const engine::Ref<GunUpdateComponentUI>& row : updateableComponents)
        if (row) row->UpdateValuesOnUI(gun);
}

void GunsSelectionController::RefreshStarUI(const CustomGunsDetail* gun) {
    if (!gun) return;
    // Level 2 lights the stars at index 0 and 1.
    const int level = gun->GetStarLevel();
    for (size_t i = 0; i < GunStars.size(); ++i) gunScreenShow(GunStars[i], static_cast<int>(i) < level);
    // The next star's prices are asked for only while a star can be bought.
    const bool canUpgrade = gun->CanUpgradeStar();
    gunScreenShow(updateButton, canUpgrade);
    gunScreenShow(updateButtonDiamond, canUpgrade);
    gunScreenWrite(starUpdatePriceTag, canUpgrade ? std::to_string(gun->GetNextStarPrice()) : "MAX");
    gunScreenWrite(starUpdateDiamondPriceTag, canUpgrade ? std::to_string(gun->GetNextStarDiamondPrice()) : "MAX");
}

// ------------------------------------------------------------------ buying

void GunsSelectionController::BuyWeapon() {
    const CustomGunsDetail* gun = currentnGun.get();
    PlayerWallet* wallet = playerWallet.get();
    // A missing weapon or wallet takes the same path as too few coins: the failure event and the
    // shortage panel.
    if (gun && wallet && gun->CanPurchaseGun(wallet->GetCoins())) {
        wallet->BuyItemFromCoins(gun->weaponPrice);
        refreshTopBar();
        // Ownership has to be recorded before the redraw, or GunSelected would still offer the
        // weapon for sale.
        if (doBuyEquipWeapon) gun->PurchaseGun();
        UpdateButtonStates();
        onSuccessfulBuyWeapoon.raise();
        return;
    }
    onFailBuyWeapon.raise();
    gunScreenShow(notEnoughtGold, true);
    // PlayShortageMessage dereferences the message without a check of its own.
    if (notEnoughGoldMsg) PlayShortageMessage();
}

void GunsSelectionController::BuyWeaponFree() {
    engine::logInfo("Weapon Bought Free");
    // Uses the temporary unlock and charges nothing; the event is raised even if no weapon was
    // unlocked.
    if (doBuyEquipWeapon)
        if (const CustomGunsDetail* gun = currentnGun.get()) gun->PurchaseGunTemporary();
    UpdateButtonStates();
    onSuccessfulBuyWeapoonFree.raise();
}

void GunsSelectionController::BuyWeaponIAP() {
    // Records a lasting purchase without touching the wallet, and raises the same event as the
    // free unlock.
    if (doBuyEquipWeapon)
        if (const CustomGunsDetail* gun = currentnGun.get()) gun->PurchaseGun();
    UpdateButtonStates();
    onSuccessfulBuyWeapoonFree.raise();
}

// ------------------------------------------------------------------ stars

void GunsSelectionController::OnUpgradeStarClicked() {
    const CustomGunsDetail* gun = currentnGun.get();
    if (!gun || !gun->CanUpgradeStar()) return;
    PlayerWallet* wallet = playerWallet.get();
    // Taken before the upgrade, because afterwards the weapon quotes the following star: with
    // stars at 100 and 200 coins, the first one must charge 100.
    const int price = gun->GetNextStarPrice();
    if (!wallet || wallet->GetCoins() < price) {
        engine::logInfo("not Enotgh Gold");
        onFailBuyWeapon.raise();
        gunScreenShow(notEnoughtGold, true);
        if (notEnoughGoldMsg) PlayShortageMessage();
        return;
    }
    wallet->BuyItemFromCoins(price);
    refreshTopBar();
    gun->UpgradeToNextStar();
    // The level is read after the upgrade, so buying the first star reports 1.
    RefreshAfterUpgrade("Coins", gun->GetStarLevel());
}

void GunsSelectionController::OnUpgradeStarWithDiamondsClicked() {
    const CustomGunsDetail* gun = currentnGun.get();
    if (!gun || !gun->CanUpgradeStar()) return;
    PlayerWallet* wallet = playerWallet.get();
    const int price = gun->GetNextStarDiamondPrice();
    // A diamond shortage shows its own panel and, unlike a coin shortage, neither plays the
    // message nor leads to the gold offer.
    if (!wallet || wallet->GetDiamonds() < price) {
        engine::logInfo("not Enotgh Cash/Diamonds");
        onFailBuyWeapon.raise();
        gunScreenShow(NotEnoughCaashPanel, true);
        return;
    }
    wallet->BuyItemFromDiamonds(price);
    refreshTopBar();
    gun->UpgradeToNextStar();
    RefreshAfterUpgrade("Diamonds", gun->GetStarLevel());
}

void GunsSelectionController::RefreshAfterUpgrade(const char* via, int newLevel) {
    if (engine::ParticleSystem* effect = upgradeParticleEffect.get()) {
        // Stopped first, so a second upgrade in quick succession starts the effect again from the
        // beginning.
        effect->stop(true, true);
        effect->play();
    }
    // GunSelected repeats these two refreshes through UpdateButtonStates, but only if some button
    // holds the weapon; called directly, they also work without one.
    RefreshStarUI(currentnGun.get());
    RefreshUpdateValues(currentnGun.get());
    UpdateButtonStates();
    engine::logInfo("[StarUpgrade] " + (currentnGun ? engine::enumName(currentnGun->weaponName) : std::string()) +
                    " upgraded to Star " + std::to_string(newLevel) + " via " + via);
}

// ------------------------------------------------------------------ equipping

void GunsSelectionController::EquipWeapon() {
    const CustomGunsDetail* gun = currentnGun.get();
    if (!gun) return;
    if (!isGp) {
        // Writes 0 or 1 to every listed weapon, streak weapons included, so at most the chosen one
        // stays flagged. The buttons are refreshed after the whole pass, when the flags agree.
        for (const engine::Ref<GunComponent3D>& model : weaponsList)
            if (const CustomGunsDetail* listed = model ? model->gunFile.get() : nullptr)
                listed->SetEquipped(listed == gun ? 1 : 0);
        for (const engine::Ref<GunComponentUI>& button : gunUIcomponents)
            if (button) button->UpdateLockStatus();
    }
    // Applies to the match copy too; equipping a streak weapon leaves the previous selection in
    // place.
    if (!gun->isStreakWeapon)
        if (MenueSelectionStats* stats = menueStats.get()) stats->selectedGun = currentnGun;
    onWeaponEquip.raise();

    AdsHandler* ads = AdsHandler::instance.get();
    MenueScreensController* router = MenueScreensController::instance.get();
    if (router && !isGp) {
        // The chain needs both the flag and a target. With the flag alone the screen goes back, as
        // in the ordinary case.
        if (doOpenScreenOnEquip && specialScreenToOpen) {
            // The interstitial is requested before the next screen opens, and skipped if the
            // remote switch disables it.
            if (showAdOnEquip && ads && !GameUtils::Latest_DisableMainMenuInterstial_3) ads->ShowInterstitialAd();
            router->OpenNewScreen(specialScreenToOpen);
        } else {
            router->OpenLastScreen();
        }
    }
    // Logged for the match copy as well, for example as Mp5_1_Selected.
    if (ads)
        if (RemoteServicesInit* analytics = ads->servicesManager.get())
            analytics->LogEvent(engine::enumName(gun->weaponName) + "_Selected");
}

void GunsSelectionController::UnEquipAll() {
    // Unlike EquipWeapon, this leaves streak weapons, `selectedGun` and the open screen alone and
    // has no exception for the match copy. Without a `currentnGun` it clears the flag of every
    // ordinary weapon listed.
    for (const engine::Ref<GunComponent3D>& model : weaponsList)
        if (const CustomGunsDetail* listed = model ? model->gunFile.get() : nullptr)
            if (!listed->isStreakWeapon) listed->SetEquipped(currentnGun.get() == listed ? 1 : 0);
    for (const engine::Ref<GunComponentUI>& button : gunUIcomponents)
        if (button) button->UpdateLockStatus();
}

// ------------------------------------------------------------------ messages and offers

void GunsSelectionController::PlayShortageMessage() {
    // The caller must have checked that the message is set.
    engine::UiGroup& message = *notEnoughGoldMsg;
    message.setAlpha(0.0f);
    engine::fade(message, 1.0f, 0.15f).setEase(engine::Ease::Linear).setUnscaled();
    if (engine::UiRect* rect = message.object().find<engine::UiRect>()) {
        // Put back first, so a repeated shortage rises from the resting place and not from where
        // the last run left off.
        rect->pos = defaultMsgTransform;
        engine::anchorTo(*rect, defaultMsgTransform + engine::Vector2{0.0f, 200.0f}, 2.0f)
            .setEase(engine::Ease::Linear)
            .setUnscaled();
    }
    engine::fade(message, 0.0f, 1.5f).from(1.0f).setEase(engine::Ease::Linear).setUnscaled();
    // The message takes 2 s to rise, so the offer opens while it is still moving.
    Invoker::InvokeDelayed(Invokable(self(), [this] { ShowGoldOffer(); }), 0.5f);
}

void GunsSelectionController::ShowGoldOffer() { gunScreenShow(GoldInappPanel, true); }

void GunsSelectionController::OffGoldOffer() {
    // Closing waits 0.5 s, whereas ShowGoldOffer opens the panel at once.
    Invoker::InvokeDelayed(Invokable(self(), [this] { gunScreenShow(GoldInappPanel, false); }), 0.5f);
}

void GunsSelectionController::ShowPanelNotEnoughGold() { gunScreenShow(notEnoughtGold, true); }

// A different field from `NotEnoughCaashPanel`, which the diamond upgrade shows.
void GunsSelectionController::ShowPanelNotEnoughCash() { gunScreenShow(notEnoughCash, true); }

void GunsSelectionController::ChangeWeapon(bool isNext) {
    const int models = static_cast<int>(weaponsList.size());
    // Browsing stops at both ends: with 3 models, next at 3 stays at 3. The inner maximum keeps
    // the upper bound at 1 for an empty list, since std::clamp requires its bounds in order.
    currentweapon = std::clamp(currentweapon + (isNext ? 1 : -1), 1, std::max(models, 1));
    // Only the visible model changes; `currentnGun` stays, so buying and equipping still act on
    // the weapon last selected.
    for (int i = 0; i < models; ++i)
        if (weaponsList[i]) weaponsList[i]->object().setActive(i + 1 == currentweapon);
}

engine::Vector2 GunsSelectionController::GetAnchorePosition(const GunComponentUI& button) const {
    for (size_t i = 0; i < gunUIcomponents.size(); ++i)
        if (gunUIcomponents[i].get() == &button) {
            // The button's own height stands for all the rows above it: a height of 120 at index 2
            // gives 240. A button without a rectangle gives 0.
            const engine::UiRect* rect = button.object().find<engine::UiRect>();
            return {0.0f, (rect ? rect->size().y : 0.0f) * static_cast<float>(i)};
        }
    return {};
}
