#pragma once
#include "engine/core/component.h"

namespace engine {
class Image;
class Routine;
}

// Fades a full-screen image in or out on request (bound in scenes).
class GeneralActions : public engine::Behaviour {
    ENGINE_COMPONENT(GeneralActions, engine::Behaviour)

public:
    engine::Ref<engine::Image> fadeImage;

    // `time` is the speed in alpha units per scaled second. The image keeps its colour and takes
    // the new alpha each frame; the last value is left as it is (the UI clamps what it draws).
    engine::Routine FadeIn(float time);
    engine::Routine FadeOut(float time);
};
