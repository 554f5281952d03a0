#pragma once
// The settings screen's look sensitivity: the one place that reads, clamps and stores the
// player's "Sensitvity" (the looks ask it), and the slider that changes it and has the linked looks
// re-read it at once.
#include "engine/core/component.h"

namespace engine {
class Slider;
}
class CameraRig;

class Setting : public engine::Behaviour {
    ENGINE_COMPONENT(Setting, engine::Behaviour)

public:
    // The stored sensitivity's range and its value before the player ever chose one.
    static constexpr float DefaultSensitivity = 2.0f;
    static constexpr float MaxSensitivity = 5.0f;

    // The stored "Sensitvity": the default when absent (never 0, which would freeze the look),
    // always within 0..MaxSensitivity.
    static float StoredSensitivity();
    // Stores `value` as "Sensitvity", brought into 0..MaxSensitivity.
    static void StoreSensitivity(float value);

    // Designer-set
    engine::Ref<engine::Slider> Senstivity_slider;
    // Optional: the first-person look to refresh, reached through its published UpdateSensitivty
    // (the look reads the value from here).
    engine::Ref<engine::Behaviour> smoothMouseLook;
    // Optional: the cover camera rig to refresh (it reads "Sensitvity" itself).
    engine::Ref<CameraRig> CameraRigComponent;

    // The slider's handler: stores its value and has the linked looks take it up.
    void Sensitvity();
};
