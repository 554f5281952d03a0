/*
 * Drives one map tile of the bot-match menu, whose map depends on the mode chosen earlier. Each
 * time the tile is enabled it looks up the map for that mode, wires its button and refreshes its
 * lock display. A tap stores the map as the selected level and opens either the match-making
 * screen or the weapon screen, the first stop of a longer route. The lookup has to come first,
 * since the lock display, the unlock and the tap all work on mapFile.
 */
#include "frontend/selection/MultiplayerMapComponent.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/MultiplayerModeComponent.h"
#include "frontend/selection/RandomMapSelector.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "frontend/shop/GunsSelectionController.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(MultiplayerMapComponent, MapSelected, ShowAd, RepopulateMapFile, UpdateLockStatus, UnlockMode,
               SetusUnlockedDisplayed)
ENGINE_FIELDS(MultiplayerMapComponent, RequiredRankTxt, OnUnlockedDisplay, lockImg, watchVideoBtn,
              thisButtonComponent, mapSprite, IsSelectAfterUnlock, weaponSelectionController,
              characterSelectionController, RandomMapComponent)

void MultiplayerMapComponent::onEnable() {
    RepopulateMapFile();
    // Searched for only when no button was assigned; a button found here is kept for later
    // enables.
    if (!thisButtonComponent) thisButtonComponent = object().findInChildren<engine::Button>(true);
    if (engine::Button* button = thisButtonComponent.get()) {
        // Enabling can happen many times; without this clearing, the second enable would make one
        // tap select the map twice and ask for two ads. It also drops listeners added elsewhere.
        button->onClick.removeAll();
        button->onClick.add(*this, &MultiplayerMapComponent::MapSelected);
        button->onClick.add(*this, &MultiplayerMapComponent::ShowAd);
    }
    UpdateLockStatus();
    IsSelectAfterUnlock = true;
}

void MultiplayerMapComponent::RepopulateMapFile() {
    engine::logError("Repopulating asset file");
    const MenueSelectionStats* stats = menueSelectionStats.get();
    // Cleared first, so that missing stats or a mode without a block leave no map instead of the
    // previous mode's.
    mapFile = {};
    if (!stats) return;
    for (const MultiplayerComponentBlock& block : modeAssetComponents)
        if (block.modeAssetFile == stats->modeSelected) {
            // The first block for the chosen mode wins; later duplicates are ignored.
            mapFile = block.mapaAssetFile;
            return;
        }
}

std::string MultiplayerMapComponent::UnlockDisplayKey() const {
    if (!mapFile) return {};
    // The key is built from the asset's name, not its UID, so renaming the asset makes the unlock
    // banner appear once more.
    return mapFile.name() + " (LevelDataFile)UnlockDisplay";
}

bool MultiplayerMapComponent::IsUnlockedDisplayed() const {
    const std::string key = UnlockDisplayKey();
    // No map gives an empty key, which is never looked up and counts as not displayed.
    return !key.empty() && engine::Prefs::getInt(key) == 1;
}

void MultiplayerMapComponent::SetusUnlockedDisplayed() const {
    const std::string key = UnlockDisplayKey();
    if (!key.empty()) engine::Prefs::setInt(key, 1);
}

// The lock picture and the banner follow the player's rank, while the button follows the map's own
// IsUnlocked. Without a lock picture the whole rank part is skipped, banner included.
void MultiplayerMapComponent::UpdateLockStatus() {
    const LevelDataFile* map = mapFile.get();
    if (map && lockImg) {
        // Missing profiles count as rank 0, so a map that requires rank 1 shows its lock and one
        // that requires 0 does not.
        const int rank = RankProfiles ? RankProfiles->GetCurrentRank() : 0;
        if (rank < map->MinRankRequired) {
            lockImg->setActive(true);
            if (engine::Text* text = RequiredRankTxt.get())
                text->text = MultiplayerModeComponent::RankRequiredText(map->MinRankRequired);
        } else if (engine::SceneObject* banner = OnUnlockedDisplay.get(); banner && !IsUnlockedDisplayed()) {
            banner->setActive(true);
            // Marked as soon as it is shown, so the banner appears once for each map and not at
            // every enable.
            SetusUnlockedDisplayed();
        }
    }
    // A tile with no map for the chosen mode cannot be chosen.
    if (engine::Button* button = thisButtonComponent.get()) button->interactable = map && map->IsUnlocked();
}

void MultiplayerMapComponent::UnlockMode() {
    // The unlock is stored first, because the tile refresh below reads it back to enable the
    // button.
    if (const LevelDataFile* map = mapFile.get()) map->UnlockLevel();
    UpdateLockStatus();
    if (RandomMapSelector* spinner = RandomMapComponent.get()) spinner->ReFreshMapsList();
}

void MultiplayerMapComponent::MapSelected() {
    // Leaving here keeps the earlier selection and the current screen.
    if (!mapFile) {
        engine::logError("MultiplayerMapComponent on " + object().path() + ": no map for the chosen mode; nothing is chosen");
        return;
    }
    if (MenueSelectionStats* stats = menueSelectionStats.get()) stats->selectedLevel = mapFile;
    MenueScreensController* router = MenueScreensController::instance.get();
    // With no weapon screens to pass through, the tap goes straight to match-making.
    if (weaponSelectionController.empty()) {
        if (router) router->OpenNewScreen(MenueScreenType::MultiplayerMatchMakingScreen);
    } else {
        // The weapon screen's equip continues to the character screen, whose equip continues to
        // the match-making screen.
        auto screenOf = [router](MenueScreenType type) {
            // Yields an empty reference when the router or the screen is missing, so the
            // assignments below can run either way.
            MenueScreen* screen = router ? router->GetScreen(type) : nullptr;
            return screen ? engine::Ref<MenueScreen>(*screen) : engine::Ref<MenueScreen>();
        };
        const engine::Ref<MenueScreen> characters = screenOf(MenueScreenType::CharacterSelection);
        const engine::Ref<MenueScreen> lobby = screenOf(MenueScreenType::MultiplayerMatchMakingScreen);
        for (const engine::Ref<GunsSelectionController>& weapons : weaponSelectionController)
            if (GunsSelectionController* w = weapons.get()) {
                // Each weapon controller in the list gets the same onward screen, and empty
                // entries are skipped.
                w->doOpenScreenOnEquip = true;
                w->specialScreenToOpen = characters;
            }
        for (const engine::Ref<CharacterSelectionController>& skins : characterSelectionController)
            if (CharacterSelectionController* c = skins.get()) {
                c->doOpenScreenOnEquip = true;
                c->specialScreenToOpen = lobby;
            }
        // Opened last, once every stop on the route knows which screen follows it.
        if (router) router->OpenNewScreen(MenueScreenType::WeaponSelectionScreen);
    }
    engine::logError("after select event");
}

void MultiplayerMapComponent::ShowAd() {
    // Without an ads service the tap simply shows no ad; choosing the map does not depend on it.
    if (AdsHandler* facade = AdsHandler::instance.get()) facade->ShowInterstitialAd();
}
