#pragma once
#include "engine/core/component.h"
#include "engine/kits/overlays/overlay_pools.h"
#include "engine/math/color.h"

namespace engine {

// Floating damage numbers from one template: pooled pop-ups that rise and fade on scaled time
// (or unscaled). The presentation draws `popups()`; nothing is created per hit.
class FloatingNumbers : public Component {
    ENGINE_COMPONENT(FloatingNumbers, Component)

public:
    float lifetime = 1.0f;
    float rise = 1.0f;
    Color colour = Color::white();
    float size = 1.0f;
    bool unscaledTime = false;

    void spawn(Vector3 world, int number);
    const FloatingNumberPool& popups() const { return pool; }

protected:
    void onFrame() override;

private:
    FloatingNumberPool pool;
};

}  // namespace engine
