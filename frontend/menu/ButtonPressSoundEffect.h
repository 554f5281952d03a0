#pragma once
// The click sound of a menu button: while enabled, a tap on its object's button plays `audioClip`
// through the interface sound ring (when there is one). The button holds one such listener
// however often the component is enabled.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class ButtonPressSoundEffect : public engine::Behaviour {
    ENGINE_COMPONENT(ButtonPressSoundEffect, engine::Behaviour)

public:
    engine::AudioClip audioClip;

protected:
    void onEnable() override;

private:
    void PlayClick();
};
