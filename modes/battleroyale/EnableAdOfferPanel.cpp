/*
 * Uses the switching-off of its own object as the signal to start the safe zone and bring up the
 * zone's minimap marks and the offer panel. The zone manager is found through its shared instance
 * and the minimap through the manager, so without a manager neither is touched. The panel does not
 * depend on them and is shown in either case.
 */
#include "modes/battleroyale/EnableAdOfferPanel.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/ui/graphics.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/BRZoneMinimapUI.h"

ENGINE_FIELDS(EnableAdOfferPanel, adOfferPanel)

namespace {
void enableAdOfferShow(const engine::Ref<engine::Image>& image) {
    if (image) image->object().setActive(true);
}
}  // namespace

void EnableAdOfferPanel::onDisable() {
    // A scene being torn down switches everything off: that is no drop panel closing.
    if (engine::Scenes::isUnloading() || engine::Scenes::isQuitting()) return;
    if (BRZoneManager* zone = BRZoneManager::Instance.get()) {
        zone->StartZoneSystem();
        // The zone may run without a minimap; the three images are then simply left out.
        if (const BRZoneMinimapUI* minimap = zone->zoneMinimapUI.get()) {
            enableAdOfferShow(minimap->whiteCircleImage);
            enableAdOfferShow(minimap->blueCircleImage);
            enableAdOfferShow(minimap->playerToSafeZoneLine);
        }
    } else {
        engine::logError(object().path() + ": no BRZoneManager in the scene; the zone does not start");
    }
    if (adOfferPanel) adOfferPanel->setActive(true);
}
