#pragma once
// On every pooled audio object: switches the object off once its clip has played.
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
}

class TempAudioTimer : public engine::Behaviour {
    ENGINE_COMPONENT(TempAudioTimer, engine::Behaviour)

public:
    // Waits the clip's length in scaled seconds (none without a clip) and one frame more, then
    // clears the clip and deactivates the object.
    engine::Routine DeactivateTimer();

    engine::Ref<engine::AudioSource> aSource;
    engine::Ref<engine::SceneObject> obj;

protected:
    void onWake() override;
};
