/*
 * Shows each pick-up on the slot under a cursor, then steps the cursor round the list, so a short
 * list refills slots still showing.
 */
#include "hud/feedback/PickUpsRespondController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "hud/feedback/PickUpResponder.h"

ENGINE_FIELDS(PickUpsRespondController, pickUpResponders, currentResponderIndex)

void PickUpsRespondController::SHowPickUpResponder(const std::string& icon, int amount) {
    const int count = static_cast<int>(pickUpResponders.size());
    if (count == 0) return;
    if (currentResponderIndex < 0 || currentResponderIndex >= count) currentResponderIndex = 0;
    if (const engine::Ref<PickUpResponder>& toast = pickUpResponders[static_cast<size_t>(currentResponderIndex)]) {
        // Waking comes first because onEnable cancels pending calls, including a fade and rise
        // already queued.
        toast->object().setActive(true);
        toast->ShowPickUpMonitor(icon, amount);
    }
    currentResponderIndex = (currentResponderIndex + 1) % count;
}
