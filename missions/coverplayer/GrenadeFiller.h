#pragma once
// A cooldown ring over a touch button: started, it disables the button for `fillerTime` seconds
// while its image fills, then enables it again.
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
class TouchButton;
}  // namespace engine

class GrenadeFiller : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeFiller, engine::Behaviour)

public:
    void StartFillerSequence();

    engine::Ref<engine::TouchButton> ThisButton;
    engine::Ref<engine::Image> fillerImage;
    float fillerTime = 3.0f;  // seconds

    static constexpr float startDelay = 0.5f;

private:
    engine::Routine Filling();
};
