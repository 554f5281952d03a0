/*
 * Turns the choice of this mode into a prepared chain of menu screens. ModeSelected looks up the
 * two follow-up screens through the router, writes them into the weapon and character controllers,
 * stores the level and only then opens the weapon screen. The links live in those controllers, so
 * the later steps of the chain need no further call here.
 */
#include "modes/battleroyale/BattleRoyaleUI.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "frontend/shop/GunsSelectionController.h"

ENGINE_METHODS(BattleRoyaleUI, ModeSelected)
ENGINE_FIELDS(BattleRoyaleUI, weaponSelectionController, characterSelectionController)

namespace {
// Gives an empty reference both without a router and when the router has no screen of that type,
// so the caller needs no check of its own.
engine::Ref<MenueScreen> brEntryScreen(const MenueScreensController* router, MenueScreenType type) {
    MenueScreen* screen = router ? router->GetScreen(type) : nullptr;
    return screen ? screen->self() : engine::Ref<MenueScreen>();
}
}  // namespace

void BattleRoyaleUI::ModeSelected() {
    GameUtils::ModeSelectedName = modeName;
    if (weaponSelectionController.empty()) return;
    MenueScreensController* router = MenueScreensController::instance.get();
    const engine::Ref<MenueScreen> characters = brEntryScreen(router, MenueScreenType::CharacterSelection);
    const engine::Ref<MenueScreen> lobby = brEntryScreen(router, MenueScreenType::MultiplayerMatchMakingScreen_BR);
    for (const auto& weapons : weaponSelectionController) {
        if (!weapons) continue;
        weapons->doOpenScreenOnEquip = true;
        weapons->specialScreenToOpen = characters;
    }
    for (const auto& skins : characterSelectionController) {
        if (!skins) continue;
        skins->doOpenScreenOnEquip = true;
        skins->specialScreenToOpen = lobby;
    }
    if (MenueSelectionStats* stats = MenueStatsFile.get()) stats->selectedLevel = ModeAssetFile;
    else engine::logError(object().path() + ": no MenueStatsFile; the battle royale's level is not stored");
    // Comes last, so that the links and the level are in place before the player can equip
    // anything.
    if (router) router->OpenNewScreen(MenueScreenType::WeaponSelectionScreen);
}
