#include "hud/feedback/PickUpsRespondController.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "hud/MissingInstanceLog.h"
#include "hud/feedback/PickUpResponder.h"

ENGINE_FIELDS(PickUpsRespondController, pickUpResponders, currentResponderIndex)

engine::Ref<PickUpsRespondController> PickUpsRespondController::instance;

namespace {
MissingInstanceLog missingToasts("PickUpsRespondController.instance is missing: pick-up toast skipped");
}

ON_ENGINE_RESET([] {
    PickUpsRespondController::instance = nullptr;
    missingToasts.Clear();
})

PickUpsRespondController* PickUpsRespondController::Find() {
    if (instance) return instance.get();
    missingToasts.Report();
    return nullptr;
}

void PickUpsRespondController::onWake() { instance = self(); }

void PickUpsRespondController::SHowPickUpResponder(const std::string& icon, int amount) {
    const int count = static_cast<int>(pickUpResponders.size());
    if (count == 0) return;
    if (currentResponderIndex < 0 || currentResponderIndex >= count) currentResponderIndex = 0;
    if (const engine::Ref<PickUpResponder>& toast = pickUpResponders[static_cast<size_t>(currentResponderIndex)]) {
        toast->object().setActive(true);
        toast->ShowPickUpMonitor(icon, amount);
    }
    currentResponderIndex = (currentResponderIndex + 1) % count;
}
