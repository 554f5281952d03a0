/*
 * Turns one weapon's figures into a statistic row: two bar scales, a value text and an upgrade
 * text. The weapon comes either from the stored selection, when the row is enabled, or from a
 * caller of UpdateValuesOnUI. The row's type picks the formula, SetStats writes the results, and
 * the upgrade text is shown or hidden last. Row parts that are not set are skipped.
 */
#include "frontend/shop/GunUpdateComponentUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/MenueSelectionStats.h"

ENGINE_FIELDS(GunUpdateComponentUI, gunComponenType, currentCapacitybar, currentMaxCapacityBar, currentValue,
              availableUpdate)

namespace {
std::string statRowNumber(float v) { return engine::toText(v); }
}  // namespace

void GunUpdateComponentUI::onEnable() { UpdateValuesOnUI(menueStats ? menueStats->selectedGun.get() : nullptr); }

void GunUpdateComponentUI::UpdateValuesOnUI(const CustomGunsDetail* gun) {
    // Without a weapon the row keeps the bars and texts it already had.
    if (!gun) {
        engine::logInfo("No Gun Details");
        return;
    }
    const bool next = gun->CanUpgradeStar();
    // value / scale (damage, clip) or reference / value (stability, zoom)
    switch (gunComponenType) {
        case UpdateComponentType::Damage: {
            // The float scale keeps the division from truncating: 62 of 100 gives 0.62, and a next
            // star worth 9 gives 0.71. Without a next star the bonus is 0 and both bars get the
            // same length.
            const float scale = static_cast<float>(gun->maxdamage);
            const int now = gun->Getdamage();
            const int bonus = next ? gun->GetNextStarDamageBonus() : 0;
            SetStats(static_cast<float>(now) / scale, 1.0f, static_cast<float>(now + bonus) / scale, 1.0f,
                     std::to_string(now) + "/" + std::to_string(gun->maxdamage),
                     next ? "+" + std::to_string(gun->GetNextStarDamageBonus()) : "MAX");
            break;
        }
        case UpdateComponentType::BulletsPerClip: {
            const float scale = static_cast<float>(gun->maxBulletsPerClip);
            const int now = gun->GetBuleltsPerClip();
            const int bonus = next ? gun->GetNextStarClipBonus() : 0;
            SetStats(static_cast<float>(now) / scale, 1.0f, static_cast<float>(now + bonus) / scale, 1.0f,
                     std::to_string(now) + "/" + std::to_string(gun->maxBulletsPerClip),
                     next ? "+" + std::to_string(gun->GetNextStarClipBonus()) : "MAX");
            break;
        }
        case UpdateComponentType::Stability: {
            // The reference is divided by the value here, so a smaller value draws a longer bar:
            // 0.25 over 0.5 gives 0.5.
            const float now = gun->GetStability();
            const float bonus = next ? gun->GetNextStarStabilityBonus() : 0.0f;
            SetStats(gun->maxStabilityAmount / now, 1.0f, (gun->maxStabilityAmount + bonus) / now, 1.0f,
                     statRowNumber(now) + "/" + statRowNumber(gun->maxStabilityAmount),
                     next ? "+" + statRowNumber(gun->GetNextStarStabilityBonus()) : "MAX");
            break;
        }
        case UpdateComponentType::Zoom: {
            // With a maxFOV of 30, a zoom of 40 and an updatedFovAmount of 2 the bars get 0.75 and
            // 0.8.
            const float now = gun->GetZoom();
            SetStats(gun->maxFOV / now, 1.0f, (gun->maxFOV + gun->updatedFovAmount) / now, 1.0f,
                     statRowNumber(gun->maxFOV) + "/" + statRowNumber(now), "+" + statRowNumber(gun->updatedFovAmount));
            break;
        }
        default:
            break;
    }
    // This follows the switch, so a type without a case also has its upgrade text shown or hidden,
    // although its bars and texts stay untouched.
    if (engine::Text* upgrade = availableUpdate.get()) upgrade->object().setActive(next);
}

void GunUpdateComponentUI::SetStats(float currentX, float currentY, float maxX, float maxY, const std::string& current,
                                    const std::string& nextText) {
    // A bar of 0 / 0 (a weapon without its figures set) draws empty rather than NaN wide.
    auto barLength = [](float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); };
    if (engine::SceneObject* bar = currentCapacitybar.get())
        bar->transform().setLocalScale({barLength(currentX), currentY, 0.0f});
    if (engine::SceneObject* bar = currentMaxCapacityBar.get())
        bar->transform().setLocalScale({barLength(maxX), maxY, 0.0f});
    if (engine::Text* value = currentValue.get()) value->text = current;
    if (engine::Text* upgrade = availableUpdate.get()) upgrade->text = nextText;
}
