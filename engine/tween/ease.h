#pragma once

#include <cstdint>

namespace engine {

// Easing curves for tweens. `Curve` means the tween uses its own designer curve instead.
enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Curve,
};

// Tweens that name no ease use this one.
inline constexpr Ease defaultEase = Ease::OutQuad;

// Overshoot of the Back eases.
inline constexpr float backOvershoot = 1.70158f;

// Eased progress for t in 0..1 (0 at 0 and 1 at 1; Back and Elastic leave the range in between).
// `Curve` evaluates as Linear here.
float evaluateEase(Ease ease, float t);

// Name as written in content ("OutQuad", "InOutBack", ...); nullptr for an unknown name.
const char* easeName(Ease ease);
bool parseEase(const char* name, Ease& out);

}  // namespace engine
