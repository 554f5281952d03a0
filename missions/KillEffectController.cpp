/*
 * Both kinds of kill go through one private step that picks a badge and activates its object; from
 * there the badge runs its own showing.
 */
#include "missions/KillEffectController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "missions/KillEffect.h"

ENGINE_METHODS(KillEffectController, ShowKillEffect, ShowHeadKillEffect)
ENGINE_FIELDS(KillEffectController, killEffectsBody, killEffectsHead, indexBody)

void KillEffectController::ShowKillEffect() { Show(killEffectsBody); }

void KillEffectController::ShowHeadKillEffect() { Show(killEffectsHead); }

void KillEffectController::Show(const std::vector<engine::Ref<KillEffect>>& badges) {
    ++indexBody;
    // Checked after the count, so a kill with an empty list still moves the other list's turn on.
    if (badges.empty()) return;
    const engine::Ref<KillEffect>& badge = badges[static_cast<size_t>(indexBody) % badges.size()];
    if (badge) badge->object().setActive(true);
}
