/*
 * Runs the character screen by keeping one selected button and deriving what is offered from the
 * stored flags. Taps and opening the screen both go through OnCharacterSelected, which marks the
 * buttons, stores the selection, calls UpdateStatus and switches the 3D models. Buying, unlocking
 * and equipping change the flags first and call UpdateStatus afterwards, because it reads them
 * afresh. Selecting never equips, except that LookForLastEquipped equips the default when no skin
 * is.
 */
#include "frontend/shop/CharacterSelectionController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/shop/CharacterSelectionBtn.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(CharacterSelectionController, OnCharacterSelected, UpdateStatus, EquipCharacter, ContinueToNextScreen,
               BuySkin, BuySkinWithAdd, LookForLastEquipped, ResetAdBool, UpdateButtonStates)
ENGINE_FIELDS(CharacterSelectionController, notEnoughCoins, Character3DSelection, CharacterSelectionBtns,
              DefaultCharacterSkin, VideoAddButton, EquipButton, BuyWeaponButton, ContinueButton, EquipTxt, PriceTxt,
              RankMsg, CurrentSelectedCharacter, doOpenScreenOnEquip, specialScreenToOpen)
ENGINE_FIELDS(Character3DSelection, CharacterSelectionBtn)

namespace {

void skinScreenShow(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (engine::SceneObject* o = object.get()) o->setActive(on);
}

// Null both for an unset button and for one without an asset; callers treat the two alike.
const SkinsAssetFile* skinOf(const engine::Ref<CharacterSelectionBtn>& button) {
    return button ? button->AssetFile.get() : nullptr;
}

void refreshSkinTopBar() {
    if (MainMenueController* hub = MainMenueController::instance.get()) hub->UpdateGameEconomy();
}

}  // namespace

// The first equipped skin in list order wins when several carry the flag.
void CharacterSelectionController::LookForLastEquipped() {
    for (const engine::Ref<CharacterSelectionBtn>& button : CharacterSelectionBtns)
        if (const SkinsAssetFile* skin = skinOf(button); skin && skin->IsEquipped()) {
            OnCharacterSelected(button);
            return;
        }
    CurrentSelectedCharacter = DefaultCharacterSkin;
    // Stored before the selection below, so that UpdateStatus already finds the skin equipped.
    if (const SkinsAssetFile* skin = skinOf(DefaultCharacterSkin)) skin->SetEquipped(true);
    if (DefaultCharacterSkin) OnCharacterSelected(DefaultCharacterSkin);
}

void CharacterSelectionController::OnCharacterSelected(engine::Ref<CharacterSelectionBtn> button) {
    // Each button is told, not just the old and the new one, so at most the matching one stays
    // highlighted whatever the state before.
    for (const engine::Ref<CharacterSelectionBtn>& each : CharacterSelectionBtns)
        if (each) each->CharacterSelected(each == button);
    // A null button clears the highlights but keeps the current selection and its model.
    if (!button) return;
    CurrentSelectedCharacter = button;
    UpdateStatus();
    for (const engine::Ref<::Character3DSelection>& model : Character3DSelection)
        if (model) model->object().setActive(model->CharacterSelectionBtn == button);
}

// False without a selected skin. Without a rank profile there is no gate. Reaching the rank
// exactly is enough: gate 4 opens at rank 4.
bool CharacterSelectionController::RankReachedToUnlock() const {
    const SkinsAssetFile* skin = skinOf(CurrentSelectedCharacter);
    const RanksProfiles* ranks = RankProfile.get();
    return skin && (!ranks || ranks->GetCurrentRank() >= skin->MinRequiredRank);
}

// Ownership, equip flag and rank decide every offer. Not owned with the rank reached: buy and
// video. Not owned below it: the rank message alone. Owned, rank reached and not worn: equip.
// Owned below the rank: none of these. Without a selected skin the screen stays as it was.
void CharacterSelectionController::UpdateStatus() {
    const SkinsAssetFile* skin = skinOf(CurrentSelectedCharacter);
    if (!skin) return;
    const bool owned = skin->IsUnlocked();
    const bool equipped = skin->IsEquipped();
    const bool rank = RankReachedToUnlock();
    if (engine::Text* equip = EquipTxt.get()) {
        equip->text = equipped ? "EQUIPPED" : "EQUIP";
        if (engine::UiGroup* group = equip->object().find<engine::UiGroup>()) group->setAlpha(equipped ? 0.5f : 1.0f);
    }
    if (engine::SceneObject* button = EquipButton.get()) {
        if (engine::UiGroup* group = button->find<engine::UiGroup>()) group->interactable = !equipped;
        button->setActive(owned && rank && !equipped);
    }
    skinScreenShow(BuyWeaponButton, !owned && rank);
    if (engine::Text* price = PriceTxt.get()) price->text = std::to_string(CurrentSelectedCharacter->Price);
    if (engine::SceneObject* video = VideoAddButton.get()) {
        video->setActive(!owned && rank);
        if (GetFreeGun* counter = video->find<GetFreeGun>()) {
            // The counter needs the new skin before it refreshes, or it would show the counts of
            // the skin selected before.
            counter->CharacterSkinFile = CurrentSelectedCharacter->AssetFile;
            counter->RefreshScript();
        }
    }
    skinScreenShow(ContinueButton, equipped && doOpenScreenOnEquip);
    if (engine::Text* message = RankMsg.get()) {
        message->object().setActive(!owned && !rank);
        // Ranks are stored from 0 and shown from 1, so a gate of 4 reads "Rank 5".
        message->text = "minimum <color=yellow>Rank " + std::to_string(skin->MinRequiredRank + 1) +
                        "</color> Required To Unlock this Character";
    }
}

bool CharacterSelectionController::OpenChainedScreen() {
    if (!doOpenScreenOnEquip || !specialScreenToOpen) return false;
    // Cleared as the chain is used, so a second equip or continue does not open the screen again.
    // The result is true even when no router exists to open it.
    doOpenScreenOnEquip = false;
    if (MenueScreensController* router = MenueScreensController::instance.get()) router->OpenNewScreen(specialScreenToOpen);
    return true;
}

void CharacterSelectionController::EquipCharacter() {
    const SkinsAssetFile* current = skinOf(CurrentSelectedCharacter);
    if (!current) return;
    // Writes the flag of every listed skin, which also clears a leftover flag on a skin that was
    // not worn through this screen.
    for (const engine::Ref<CharacterSelectionBtn>& button : CharacterSelectionBtns)
        if (const SkinsAssetFile* skin = skinOf(button)) skin->SetEquipped(button == CurrentSelectedCharacter);
    // UpdateStatus does not touch the skin buttons, so their badges are redrawn here, once all
    // flags are written.
    for (const engine::Ref<CharacterSelectionBtn>& button : CharacterSelectionBtns)
        if (button) button->SetUpUI();
    if (engine::Text* equip = EquipTxt.get()) equip->text = current->IsEquipped() ? "EQUIPPED" : "EQUIP";
    UpdateStatus();
    if (AdsHandler* ads = AdsHandler::instance.get()) {
        ads->LogEvent(current->Name + "_Selected");
        engine::logInfo(current->Name + "_Selected");
    }
    // Comes last because leaving may disable this screen, and onDisable selects the equipped skin
    // again; by now the new flag is stored.
    OpenChainedScreen();
}

void CharacterSelectionController::ContinueToNextScreen() {
    // Once the chain has been used or was never set, continuing goes back instead.
    if (OpenChainedScreen()) return;
    if (MenueScreensController* router = MenueScreensController::instance.get()) router->OpenLastScreen();
}

void CharacterSelectionController::BuySkin() {
    const SkinsAssetFile* skin = skinOf(CurrentSelectedCharacter);
    ::PlayerWallet* wallet = PlayerWallet.get();
    if (!skin) return;
    // The price is the button's, not the asset's. The exact amount is enough: at price 500, 500
    // coins buy and 499 open the panel. A missing wallet opens the panel too.
    if (wallet && wallet->GetCoins() >= CurrentSelectedCharacter->Price) {
        wallet->BuyItemFromCoins(CurrentSelectedCharacter->Price);
        // Ownership only; the skin must still be equipped separately.
        skin->SetUnLocked();
        refreshSkinTopBar();
    } else {
        skinScreenShow(notEnoughCoins, true);
    }
    // Runs on both paths; after a purchase it replaces buy and video with equip, if the rank
    // allows it.
    UpdateStatus();
}

void CharacterSelectionController::BuySkinWithAdd() {
    const SkinsAssetFile* skin = skinOf(CurrentSelectedCharacter);
    if (!skin) return;
    skin->SetUnLocked();
    refreshSkinTopBar();
    UpdateStatus();
}
