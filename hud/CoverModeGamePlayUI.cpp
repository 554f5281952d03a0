/*
 * Switches the reload button's object on or off; without a button the call does nothing.
 */
#include "hud/CoverModeGamePlayUI.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

ENGINE_METHODS(CoverModeGamePlayUI, DisableReloadButton)
ENGINE_FIELDS(CoverModeGamePlayUI, reloadButton)

void CoverModeGamePlayUI::DisableReloadButton(bool status) {
    if (reloadButton) reloadButton->setActive(status);
}
