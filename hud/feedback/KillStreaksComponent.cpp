/*
 * Plays one banner from opening to switch-off as a chain of tweens and two delayed calls.
 * ShowPlayerKillResponder draws a sprite, opens the flare, lets the picture bounce in once the
 * flare is done and schedules DisableMe. DisableMe runs the same steps backwards and schedules
 * DeactivateMe, which hands over to the controller. The delayed calls name their targets by
 * string, so renaming either method means changing its string too.
 */
#include "hud/feedback/KillStreaksComponent.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/KillStreaksController.h"

ENGINE_METHODS(KillStreaksComponent, SetStreakName, DisableMe, DeactivateMe)
ENGINE_FIELDS(KillStreaksComponent, flarePng, streakPng, streaksPngs, streakName, respondController, stayTime)

namespace {
constexpr float flareSeconds = 0.15f;
constexpr float streakSeconds = 0.3f;
constexpr float streakFadeOutSeconds = 0.5f;
// Must outlast the closing: picture 0.3 s plus flare 0.15 s is 0.45 s, and the fade beside it
// takes 0.5 s.
constexpr float streakDeactivateDelay = 0.7f;
const engine::Vector3 flareClosed{1.0f, 0.0f, 1.0f};
const engine::Vector3 flareOpen{1.0f, 1.0f, 1.0f};

// The flare opens or closes vertically, linearly; the start applies at once.
engine::Tween flare(engine::Transform& t, const engine::Vector3& from, const engine::Vector3& to) {
    t.setLocalScale(from);
    return engine::scaleTo(t, to, flareSeconds).setEase(engine::Ease::Linear);
}

engine::Tween bounceScale(engine::Transform& t, float from, float to) {
    t.setLocalScale({from, from, from});
    return engine::scaleTo(t, to, streakSeconds).setEase(engine::Ease::OutBounce);
}
}  // namespace

void KillStreaksComponent::ShowPlayerKillResponder(engine::Ref<KillStreaksController> controller) {
    if (streakPng && !streaksPngs.empty())
        streakPng->sprite =
            streaksPngs[static_cast<size_t>(engine::Random::range(0, static_cast<int>(streaksPngs.size())))];
    if (flarePng) {
        // The callback holds its own reference and checks it again, since the picture may be gone
        // when the flare finishes.
        engine::Ref<engine::Image> streak = streakPng;
        flare(flarePng->transform(), flareClosed, flareOpen).onComplete([streak] {
            if (streak) bounceScale(streak->transform(), 0.0f, 1.0f);
        });
    } else if (streakPng) {
        bounceScale(streakPng->transform(), 0.0f, 1.0f);
    }
    respondController = controller;
    // Counted from the start of the show, so the default 3 s includes about 0.45 s of opening.
    callLater("DisableMe", stayTime);
}

void KillStreaksComponent::SetStreakName(const std::string& name) {
    if (streakName) streakName->text = name;
}

void KillStreaksComponent::DisableMe() {
    engine::Ref<engine::Image> flareImage = flarePng;
    if (streakPng) {
        bounceScale(streakPng->transform(), 1.0f, 0.0f).onComplete([flareImage] {
            if (flareImage) flare(flareImage->transform(), flareOpen, flareClosed);
        });
    } else if (flarePng) {
        flare(flarePng->transform(), flareOpen, flareClosed);
    }
    if (engine::UiGroup* group = object().find<engine::UiGroup>()) engine::fade(*group, 0.0f, streakFadeOutSeconds);
    callLater("DeactivateMe", streakDeactivateDelay);
}

void KillStreaksComponent::DeactivateMe() {
    // Switching off comes first because ResetPoolItemsToDefault skips banners that are still
    // active.
    object().setActive(false);
    if (respondController) respondController->ResetPoolItemsToDefault();
}
