/*
 * Hands the component's settings to the pop-up pool and ages the pool once a frame on the chosen
 * clock.
 */
#include "engine/kits/overlays/floating_numbers.h"

#include "engine/core/methods.h"
#include "engine/core/time.h"

ENGINE_FIELDS(engine::FloatingNumbers, lifetime, rise, colour, size, unscaledTime)

namespace engine {

void FloatingNumbers::spawn(Vector3 world, int number) {
    pool.lifetime = lifetime;
    pool.rise = rise;
    pool.spawn(world, number);
}

void FloatingNumbers::onFrame() {
    // Copied each frame so that an edited lifetime or rise also reaches pop-ups already showing.
    pool.lifetime = lifetime;
    pool.rise = rise;
    pool.update(unscaledTime ? unscaledFrameTime() : frameTime());
}

}  // namespace engine
