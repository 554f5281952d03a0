/*
 * Shows one kill as two coloured names and a weapon picture, then fades out and switches off.
 * ShowPlayerKillResponder fills the labels and schedules DisableMe, which starts the fade and
 * schedules DeactivateMe; both are called by name, so the strings must follow any renaming.
 */
#include "hud/feedback/PKillRespond.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/PlayerKillsResponder.h"

ENGINE_METHODS(PKillRespond, DisableMe, DeactivateMe)
ENGINE_FIELDS(PKillRespond, weaponImg, killerName, killsName, killerColors, killsColors, weaponSprites, stayTime,
              respondController)

namespace {
constexpr float pKillFadeOutSeconds = 0.5f;
// Longer than the 0.5 s fade, so the object goes off once it is transparent.
constexpr float pKillDeactivateDelay = 0.7f;

// A name in a colour drawn from its role's list; an empty list leaves the label's colour.
void showName(engine::Text* label, const std::string& name, const std::vector<engine::Color>& colors) {
    if (!label) return;
    label->text = name;
    if (!colors.empty()) label->color = colors[static_cast<size_t>(engine::Random::range(0, static_cast<int>(colors.size())))];
}
}  // namespace

void PKillRespond::ShowPlayerKillResponder(const std::string& killer, const std::string& victim,
                                           engine::Ref<PlayerKillsResponder> controller, bool myTeamMember) {
    // The flag swaps the labels, while the colours stay with the roles: when it is false, the
    // killer's name goes into killsName but still draws from killerColors.
    engine::Text* killerLabel = (myTeamMember ? killerName : killsName).get();
    engine::Text* victimLabel = (myTeamMember ? killsName : killerName).get();
    showName(killerLabel, killer, killerColors);
    showName(victimLabel, victim, killsColors);
    if (weaponImg && !weaponSprites.empty())
        weaponImg->sprite = weaponSprites[static_cast<size_t>(engine::Random::range(0, static_cast<int>(weaponSprites.size())))];
    respondController = controller;
    callLater("DisableMe", stayTime);
}

void PKillRespond::DisableMe() {
    if (engine::UiGroup* group = object().find<engine::UiGroup>()) engine::fade(*group, 0.0f, pKillFadeOutSeconds);
    callLater("DeactivateMe", pKillDeactivateDelay);
}

void PKillRespond::DeactivateMe() {
    // Switched off before the call, so the controller's reset finds this entry already inactive.
    object().setActive(false);
    if (respondController) respondController->ResetPoolItemsToDefault();
}
