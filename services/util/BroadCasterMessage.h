#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "services/util/BroadCastMessage.h"

namespace engine {
class Text;
}

// Types radio-style lines, speaker by speaker, when enabled; the last line stays on screen.
class BroadCasterMessage : public engine::Behaviour {
    ENGINE_COMPONENT(BroadCasterMessage, engine::Behaviour)

public:
    std::vector<BroadCastMessage> broadCastMessages;
    engine::Ref<engine::Text> speakerTxt;
    engine::Ref<engine::Text> messageTxt;
    float typeSpeed = 1.0f;  // characters per scaled second; 0 or less shows each line at once

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine Broadcast();
    engine::RoutineHandle broadcast;
};
