#pragma once
// One kill badge of the HUD: a user-interface element, inactive until the kill badges' controller
// shows it. Shown, it plays its sound, stays fully visible for `staytime`, then slides to
// `displacementPosition` while it fades out over `fadeSpeed` seconds and switches itself off; off,
// it is back at its home position (0, 0) for the next kill.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace engine {
class Routine;
class UiGroup;
class UiRect;
}  // namespace engine

class KillEffect : public engine::Behaviour {
    ENGINE_COMPONENT(KillEffect, engine::Behaviour)

public:
    float staytime = 1.0f;    // seconds fully visible (game time)
    float fadeSpeed = 1.0f;   // seconds of the slide and of the fade
    engine::Vector2 displacementPosition;
    engine::AudioClip KillEffectSfx;
    engine::Ref<engine::UiGroup> canvasGroup;   // found when enabled
    engine::Ref<engine::UiRect> thisRect;       // found when enabled

    // Plays the badge's sound once at its position, when it has one (reached by name 0.1 s after
    // the badge shows).
    void PlayAudio();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine Hide();
};
