#pragma once
// The intro name plate of a bot: shows the name of its root object, which the pool named after
// the participant.
#include "engine/core/component.h"

namespace engine {
class Text3D;
}

class IntroTDMDisPlay : public engine::Behaviour {
    ENGINE_COMPONENT(IntroTDMDisPlay, engine::Behaviour)

public:
    engine::Ref<engine::Text3D> textMesh;

protected:
    void onStart() override;
};
