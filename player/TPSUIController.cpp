/*
 * Shows one of the two aim buttons and replays the scope's shake for whatever weapon code calls
 * it; an empty link is skipped, so a partly linked HUD still works.
 */
#include "player/TPSUIController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/tween/ui_tweens.h"

ENGINE_METHODS(TPSUIController, IsSniperRifle, PlaySniperShakeUI)
ENGINE_FIELDS(TPSUIController, sniperZoomButton, simpleZoomButton, sniperScope)

void TPSUIController::IsSniperRifle(bool isSniper) {
    if (engine::SceneObject* sniper = sniperZoomButton.get()) sniper->setActive(isSniper);
    if (engine::SceneObject* simple = simpleZoomButton.get()) simple->setActive(!isSniper);
}

void TPSUIController::PlaySniperShakeUI() {
    if (engine::TweenComponent* shake = sniperScope.get()) shake->restart();
}
