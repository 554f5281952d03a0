/*
 * Takes the mode a tile sends up, stores it in the selection and then opens the map screen, in
 * that order because the map tiles read the stored mode when they are enabled. A missing selection
 * or router skips only its own step.
 */
#include "frontend/selection/MultiplayerModeSelection.h"

#include <string>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "frontend/menu/MenueScreensController.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(MultiplayerModeSelection, MultiplayerModeSelected)

void MultiplayerModeSelection::MultiplayerModeSelected(engine::AssetRef<ModesAssetFile> mode) {
    const ModesAssetFile* chosen = mode.get();
    if (!chosen) {
        engine::logError("MultiplayerModeSelection: a mode tile sent no mode; nothing is chosen");
        return;
    }
    const std::string kind = engine::enumName(chosen->multiplayerModeType);
    // The battle royale has its own menu entry: here it only logs its choice.
    if (chosen->multiplayerModeType != MultiplayerModeType::BattleRoyale) {
        engine::logError("MultiplayerModeSelected " + kind);
        if (::MenueSelectionStats* stats = MenueSelectionStats.get()) stats->modeSelected = mode;
        else engine::logError("MultiplayerModeSelection: MenueSelectionStats is not set; the mode is not stored");
        if (MenueScreensController* router = MenueScreensController::instance.get())
            router->OpenNewScreen(MenueScreenType::MultiplayerMapSelection);
    }
    // Outside the battle royale check, so that choice is reported too, as
    // "Multiplayer_ModeSelected_BattleRoyale".
    if (AdsHandler* facade = AdsHandler::instance.get()) facade->LogEvent("Multiplayer_ModeSelected_" + kind);
}
