#include "player/TempAudioTimer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

ENGINE_METHODS(TempAudioTimer, DeactivateTimer)
ENGINE_FIELDS(TempAudioTimer, aSource, obj)

void TempAudioTimer::onWake() {
    obj = engine::Ref<engine::SceneObject>(object());
    if (!aSource) aSource = engine::Ref<engine::AudioSource>(find<engine::AudioSource>());
}

engine::Routine TempAudioTimer::DeactivateTimer() {
    // The clip's stored length, whatever the pitch, then one frame more. Nothing cancels the
    // timer: when the object is handed out again meanwhile, this one still ends the newer sound.
    const float length = aSource && aSource->clip ? aSource->clip.length() : 0.0f;
    if (length > 0.0f) co_await engine::waitSeconds(length);
    co_await engine::nextFrame();
    if (aSource) aSource->clip = engine::AudioClip();
    if (obj) obj->setActive(false);
}
