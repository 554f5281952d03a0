#pragma once
// Gives the kill camera the player's follow camera.
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class VirtualCamera;
}

class VirtualCamInstance : public engine::Behaviour {
    ENGINE_COMPONENT(VirtualCamInstance, engine::Behaviour)

public:
    engine::Ref<engine::VirtualCamera> virtualCam;
    // The first one woken.
    static inline engine::Instance<VirtualCamInstance, engine::At::Wake, engine::Keep::First> instance;
};
