/*
 * Maps a tween's 0..1 progress to an eased value. evaluateEase settles both ends first and then
 * picks one formula per ease, with the power and bounce curves shared through helpers. The names
 * table links eases to their text form, and its order ties it to the Ease enum.
 */
#include "engine/tween/ease.h"
#include "engine/math/mathf.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {


// Four parabolas of the same steepness, each moved to its own centre and raised so that they meet
// at 1. At t = 0.5 the second applies: t becomes -0.04545, and 7.5625 * t * t + 0.75 gives
// 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// In, Out and InOut forms of a power curve t^p.
float inPow(float t, int p) { return std::pow(t, static_cast<float>(p)); }
float outPow(float t, int p) { return 1.0f - std::pow(1.0f - t, static_cast<float>(p)); }
// The first half is the In curve squeezed into half the range and height, the second its mirror
// image. For p = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 0.875.
float inOutPow(float t, int p) {
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(p - 1)) * std::pow(t, static_cast<float>(p))
                    : 1.0f - std::pow(-2.0f * t + 2.0f, static_cast<float>(p)) / 2.0f;
}

// Indexed by the enum value, so a new Ease needs its name at the same position here. OutQuad has
// value 5 and is names[5].
constexpr const char* names[] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
    "Curve",
};

}  // namespace

float evaluateEase(Ease ease, float t) {
    // The ends are exact whatever the curve, so a finished tween lands on its value.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float c1 = backOvershoot;
    constexpr float c2 = c1 * 1.525f;
    // One more than c1, so that InBack arrives at 1: at t = 1 it is c3 - c1 = 1.
    constexpr float c3 = c1 + 1.0f;
    constexpr float c4 = 2.0f * mathf::pi / 3.0f;
    constexpr float c5 = 2.0f * mathf::pi / 4.5f;
    switch (ease) {
        case Ease::Linear:
        case Ease::Curve: return t;
        case Ease::InSine: return 1.0f - std::cos(t * mathf::pi / 2.0f);
        case Ease::OutSine: return std::sin(t * mathf::pi / 2.0f);
        case Ease::InOutSine: return -(std::cos(mathf::pi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return inPow(t, 2);
        case Ease::OutQuad: return outPow(t, 2);
        case Ease::InOutQuad: return inOutPow(t, 2);
        case Ease::InCubic: return inPow(t, 3);
        case Ease::OutCubic: return outPow(t, 3);
        case Ease::InOutCubic: return inOutPow(t, 3);
        case Ease::InQuart: return inPow(t, 4);
        case Ease::OutQuart: return outPow(t, 4);
        case Ease::InOutQuart: return inOutPow(t, 4);
        case Ease::InQuint: return inPow(t, 5);
        case Ease::OutQuint: return outPow(t, 5);
        case Ease::InOutQuint: return inOutPow(t, 5);
        // Near 0 this tends to 2^-10, about 0.001, so the exact 0 has to come from the early
        // return.
        case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
        // Dips below 0 at first: t = 0.5 gives 0.3376975 - 0.425395 = -0.0876975.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f ? (4.0f * t * t * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : ((2.0f * t - 2.0f) * (2.0f * t - 2.0f) * ((c2 + 1.0f) * (2.0f * t - 2.0f) + c2) + 2.0f) / 2.0f;
        case Ease::InElastic:
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                            : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f + 1.0f;
        // In is Out turned round in both time and value: t = 0.25 reads outBounce(0.75) = 0.97266
        // and gives 0.02734.
        case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + outBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached only by a value outside the enum, which then behaves as Linear.
    return t;
}

const char* easeName(Ease ease) {
    const auto i = static_cast<unsigned>(ease);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : nullptr;
}

// out is written only on an exact, case-sensitive match, so the caller's value survives a failure.
bool parseEase(const char* name, Ease& out) {
    if (!name) return false;
    for (unsigned i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        if (std::strcmp(names[i], name) == 0) { out = static_cast<Ease>(i); return true; }
    }
    return false;
}

}  // namespace engine
