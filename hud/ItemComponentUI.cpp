/*
 * Plays the purchase message of a shop tile and composes its text. onEnable stores where the
 * message rests, and BuyItem returns it there before the rise, so repeated purchases start from
 * the same place. The tweens are unscaled and run while game time stands still. A tile without a
 * message or a group skips that part.
 */
#include "hud/ItemComponentUI.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(ItemComponentUI, BuyItem)
ENGINE_FIELDS(ItemComponentUI, price, quantity, messageTxt, messageTxtCanvaGroup)

namespace {
constexpr float messageInSeconds = 0.15f;
constexpr float messageRiseSeconds = 2.0f;
constexpr float messageRise = 200.0f;
// Shorter than the rise, so the text has vanished half a second before it stops moving.
constexpr float messageOutSeconds = 1.5f;
}  // namespace

void ItemComponentUI::onEnable() {
    if (!messageTxt) return;
    if (const engine::UiRect* rect = messageTxt->find<engine::UiRect>()) defaultTrasnform = rect->pos;
}

void ItemComponentUI::BuyItem() {
    // The fade in and the fade out start together; the later one written wins the alpha, as the
    // designers tuned it.
    if (messageTxtCanvaGroup) {
        engine::fade(*messageTxtCanvaGroup, 1.0f, messageInSeconds)
            .from(0.0f)
            .setEase(engine::Ease::Linear)
            .setUnscaled();
    }
    if (messageTxt)
        if (engine::UiRect* rect = messageTxt->find<engine::UiRect>()) {
            // An earlier purchase may have left the message up to 200 higher. From y 50 it climbs
            // to 250, at an even 100 per second.
            rect->pos = defaultTrasnform;
            engine::anchorTo(*rect, defaultTrasnform + engine::Vector2{0.0f, messageRise}, messageRiseSeconds)
                .setEase(engine::Ease::Linear)
                .setUnscaled();
        }
    if (messageTxtCanvaGroup) {
        engine::fade(*messageTxtCanvaGroup, 0.0f, messageOutSeconds)
            .from(1.0f)
            .setEase(engine::Ease::Linear)
            .setUnscaled();
    }
    engine::logError("Item Bought Requested + " + engine::enumName(gearItem));
}

void ItemComponentUI::ShowGrantMessage(const char* what) {
    if (!messageTxt) return;
    messageTxt->text = "<color=white><size=70>+" + std::to_string(quantity) + "</size></color>" + what;
}
