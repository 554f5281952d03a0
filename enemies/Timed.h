#pragma once
// The dissolve of a dead body: while enabled, "_Amount" on the renderer's own material instances
// rises by `m_fDestruktionSpeed` per second; at 1.5 it starts over at 0, switches itself off and
// deactivates its object. Disabled, the amount reads 0.
#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

class Timed : public engine::Behaviour {
    ENGINE_COMPONENT(Timed, engine::Behaviour)

public:
    float m_fDestruktionSpeed = 0.1f;  // dissolve units per second
    std::vector<std::shared_ptr<engine::Material>> m_Mat;
    float m_fTime = 0.0f;
    engine::Ref<engine::Renderer> renderer;  // else the first renderer among the children

protected:
    void onEnable() override;
    void onFrame() override;
    void onDisable() override;

private:
    void SetAmount(float amount);
};
