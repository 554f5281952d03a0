#pragma once
// The zombie modes' score pop-up: "+" and the coins a kill earned, popping in large on the next
// text of a designer-made ring, settling to its size and fading out after a second.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"

namespace engine {
class UiGroup;
}

class KillTextResponder : public engine::Behaviour {
    ENGINE_COMPONENT(KillTextResponder, engine::Behaviour)

public:
    // The pop-up of the running scene (the last one woken).
    static inline engine::Instance<KillTextResponder> Instance{"Instance", "score pop-up skipped"};

    // The next text shows "+amount"; nothing without texts.
    void SHowKillTextResponder(int amount);

    std::vector<engine::Ref<engine::UiGroup>> textResponder;  // each with a text label below it
    float fromScale = 2.0f;
    int poolIndex = 0;

private:
    engine::Routine FadeOut(engine::Ref<engine::UiGroup> text);
    std::vector<engine::RoutineHandle> fadeOuts;  // the running end of each text, by ring index
};
