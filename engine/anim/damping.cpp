#include "engine/anim/damping.h"

#include <cmath>

namespace engine {

float criticalDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    if (smoothTime <= 0.0f) {
        velocity = 0.0f;
        return target;
    }
    if (dt <= 0.0f) return current;
    // x(t) = target + (d0 + (v0 + w d0) t) e^(-w t), d0 = x0 - target.
    const double w = 2.0 / smoothTime;
    const double d0 = static_cast<double>(current) - target;
    const double v0 = velocity;
    const double t = dt;
    const double decay = std::exp(-w * t);
    const double j = v0 + w * d0;
    const double d = (d0 + j * t) * decay;
    velocity = static_cast<float>((v0 - w * j * t) * decay);
    return static_cast<float>(target + d);
}

}  // namespace engine
