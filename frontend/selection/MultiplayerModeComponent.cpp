/*
 * Sets a mode tile's look from two separate conditions: the player's rank picks the rank panel or
 * the banner, and the mode's own lock drives the button and the free reward. Enabling and
 * unlocking both end in UpdateInterface, which reads both conditions again. A click goes to
 * ModeSelected, which passes the mode up the object tree and prepares the weapon screens.
 */
#include "frontend/selection/MultiplayerModeComponent.h"

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/shop/GunsSelectionController.h"

ENGINE_METHODS(MultiplayerModeComponent, ModeSelected, UpdateInterface, UnlockMode, SetusUnlockedDisplayed)
ENGINE_FIELDS(MultiplayerModeComponent, gunsSelectionController, specialGunsSelectionController, ButtonComponent, FreeRewardButton, RankingMsgPanel, RankingMsg,
              OnUnlockedDisplay)

void MultiplayerModeComponent::onEnable() {
    if (engine::Button* button = ButtonComponent.get()) {
        // Removed before it is added, so a tile switched off and on again keeps one listener and a
        // tap sends the mode once.
        button->onClick.remove(*this, &MultiplayerModeComponent::ModeSelected);
        button->onClick.add(*this, &MultiplayerModeComponent::ModeSelected);
    }
    UpdateInterface();
}

std::string MultiplayerModeComponent::RankRequiredText(int minRankRequired) {
    // Ranks count from 0 in the data and from 1 on screen: 4 reads as "Rank 5".
    return "Rank <color=yellow>" + std::to_string(minRankRequired + 1) + "</color> Required to unlock";
}

std::string MultiplayerModeComponent::UnlockDisplayKey() const {
    // Built from the tile's mode kind and not from ModeFile, so tiles of one kind share a single
    // banner record.
    return std::string(engine::enumName(mutiplyaerMode)) + "UnlockDisplay";
}

bool MultiplayerModeComponent::IsUnlockedDisplayed() const { return engine::Prefs::getInt(UnlockDisplayKey()) == 1; }

void MultiplayerModeComponent::SetusUnlockedDisplayed() const { engine::Prefs::setInt(UnlockDisplayKey(), 1); }

void MultiplayerModeComponent::UpdateInterface() {
    const ModesAssetFile* mode = ModeFile.get();
    if (!mode) {
        engine::logError("MultiplayerModeComponent on " + object().path() + ": no ModeFile; the tile stays off");
        if (engine::Button* button = ButtonComponent.get()) button->setEnabled(false);
        return;
    }
    if (engine::SceneObject* panel = RankingMsgPanel.get()) {
        // Without a rank profile the player counts as rank 0, so a mode with minimum 0 still
        // passes.
        const int rank = RankProfile ? RankProfile->GetCurrentRank() : 0;
        if (rank < mode->MinRankRequired) {
            // Shown here, never hidden here: the menu is built afresh on every visit.
            panel->setActive(true);
            if (engine::Text* msg = RankingMsg.get()) msg->text = RankRequiredText(mode->MinRankRequired);
        } else if (engine::SceneObject* banner = OnUnlockedDisplay.get(); banner && !IsUnlockedDisplayed()) {
            banner->setActive(true);
            SetusUnlockedDisplayed();
        }
    }
    // Independent of the rank: a mode unlocked early has its button on while the rank panel is
    // still shown.
    const bool unlocked = mode->IsUnlocked();
    if (engine::SceneObject* reward = FreeRewardButton.get()) reward->setActive(!unlocked);
    if (engine::Button* button = ButtonComponent.get()) button->setEnabled(unlocked);
}

void MultiplayerModeComponent::UnlockMode() {
    // The unlock comes first because the refresh reads the lock.
    if (const ModesAssetFile* mode = ModeFile.get()) mode->UnlockMode();
    UpdateInterface();
}

void MultiplayerModeComponent::ModeSelected() {
    // The mode list above the tile must receive it.
    engine::messageUp(object(), "MultiplayerModeSelected", engine::Value(ModeFile.name()), true);
    GameUtils::ModeSelectedName = engine::enumName(mutiplyaerMode);
    const bool adOnEquip = mutiplyaerMode != MultiplayerModeType::TeamDeathMatch &&
                           mutiplyaerMode != MultiplayerModeType::FreeForAll &&
                           mutiplyaerMode != MultiplayerModeType::HeadHunt;
    // Written on every choice, false included, so a value from an earlier mode does not stay
    // behind.
    for (const engine::Ref<GunsSelectionController>& screen : {gunsSelectionController, specialGunsSelectionController})
        if (GunsSelectionController* weapons = screen.get()) weapons->showAdOnEquip = adOnEquip;
}
