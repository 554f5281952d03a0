/*
 * Subscribes to the button on enabling and passes the clip to the sound manager at each tap.
 */
#include "frontend/menu/ButtonPressSoundEffect.h"

#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "services/util/SoundsManager.h"

void ButtonPressSoundEffect::onEnable() {
    engine::Button* button = find<engine::Button>();
    if (!button) return;
    // Removing first keeps repeated enabling from stacking sounds.
    button->onClick.remove(*this, &ButtonPressSoundEffect::PlayClick);
    button->onClick.add(*this, &ButtonPressSoundEffect::PlayClick);
}

void ButtonPressSoundEffect::PlayClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlaySound(audioClip);
}
