/*
 * Sends a click to the store as a purchase and hands the answer to one button's event list. The
 * answer goes to the clicked button if it is alive and still has that product, otherwise to the
 * first live button of the product, in wake order. With neither, it is logged and dropped.
 */
#include "engine/kits/product_button/store_button.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/store/store_service.h"

ENGINE_METHODS(engine::StoreButton, Click)
ENGINE_FIELDS(engine::StoreButton, productId, onCompleted, onFailed)

namespace engine {
namespace {

// Buttons alive now, so an answer whose button died can go to another button of the product.
std::vector<StoreButton*>& liveButtons() {
    static std::vector<StoreButton*> buttons;
    return buttons;
}

// Drops the raw pointers on an engine reset, so none carries over into the next run.
void forgetButtons() { liveButtons().clear(); }
ON_ENGINE_RESET(forgetButtons)

void deliver(Ref<StoreButton> clicked, const PurchaseResult& result) {
    StoreButton* target = clicked ? clicked.get() : nullptr;
    if (!target || target->productId != result.productId) {
        target = nullptr;
        for (StoreButton* b : liveButtons())
            if (b->productId == result.productId) {
                target = b;
                break;
            }
    }
    if (!target) {
        logWarning("store: " + std::string(result.completed ? "completion" : "failure") + " of " + result.productId +
                   " has no live button; dropped");
        return;
    }
    if (result.completed) target->onCompleted.raise(result.productId);
    else target->onFailed.raise(result.productId, purchaseFailureName(result.reason));
}

}  // namespace

void StoreButton::Click() {
    Platform* platform = PlatformRuntime::current();
    if (!platform) {
        logError("store button " + productId + ": no platform is running");
        return;
    }
    // Set before the purchase call, so an answer given during that call still ends with the flag
    // cleared.
    waiting = true;
    Ref<StoreButton> me = self();
    // Captures a reference that can be tested, not `this`, as the button may be destroyed before
    // the answer comes.
    platform->store().purchase(productId, [me](const PurchaseResult& result) {
        if (me) me->waiting = false;
        deliver(me, result);
    });
}

void StoreButton::onWake() { liveButtons().push_back(this); }

void StoreButton::onDestroy() {
    auto& buttons = liveButtons();
    // The list holds raw pointers, so a button must leave it before it goes away.
    buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
}

}  // namespace engine
