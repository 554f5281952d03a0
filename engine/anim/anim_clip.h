#pragma once
// Animation clips as authored in content/clips/<Name>.json: a length, a loop flag, float curves
// over normalised time, a root-motion velocity and events at normalised times. Clips are shared
// by every controller and clip player that names them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// FNV-1a over the bytes of a name; parameters, curve targets and methods are looked up by it.
constexpr std::uint32_t animNameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// A float curve: keys (normalised time, value), linear between keys, clamped at both ends.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct FloatCurve {
    std::string target;   // a parameter name or a binding path "Child/Path:Type.field.x"
    std::vector<CurveKey> keys;   // sorted by time

    float evaluate(float normalisedTime) const;
};

// The argument an event passes to its receiver.
struct EventArg {
    enum class Kind { None, Int, Float, String, Asset };
    Kind kind = Kind::None;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string text;   // string argument or asset name
};

struct ClipEvent {
    float time = 0.0f;   // normalised
    std::string method;
    EventArg arg;
    // The argument in the form the method tables take, built at the first dispatch so that
    // firing the event again allocates nothing.
    mutable std::shared_ptr<const void> dispatchArgument;
};

// Root motion stands in for a locomotion blend: a local velocity and a yaw rate, each component
// optionally scaled by a float parameter of the animator playing the clip.
struct RootMotionDef {
    float velocity[3] = {0.0f, 0.0f, 0.0f};   // m/s in the object's local frame
    float yawRate = 0.0f;                      // degrees per second
    std::string scale[4];                      // parameter scaling x, y, z, yaw; empty for none

    bool any() const {
        return velocity[0] != 0.0f || velocity[1] != 0.0f || velocity[2] != 0.0f || yawRate != 0.0f;
    }
};

struct ClipDef {
    std::string name;
    float length = 1.0f;   // seconds, > 0
    bool loop = false;
    std::vector<FloatCurve> curves;
    RootMotionDef rootMotion;
    std::vector<ClipEvent> events;   // sorted by time

    const FloatCurve* curve(std::string_view target) const;
};

// Parses one clip document; on failure returns null and sets `error`.
std::shared_ptr<const ClipDef> parseClip(std::string_view name, std::string_view jsonText,
                                         std::string& error);

// The clips known by name. Clips not added by hand are read from `<folder>/<Name>.json` on first use.
class ClipLibrary {
public:
    ClipLibrary() = default;
    explicit ClipLibrary(std::string folder) : folder_(std::move(folder)) {}

    void add(std::shared_ptr<const ClipDef> clip);
    // Adds a clip from its JSON text; false (with `error`) when the text is not a valid clip.
    bool addJson(std::string_view name, std::string_view jsonText, std::string& error);

    // The clip, or null with `error` set when it is unknown or its file is invalid.
    std::shared_ptr<const ClipDef> find(std::string_view name, std::string& error);

private:
    std::string folder_;
    std::map<std::string, std::shared_ptr<const ClipDef>, std::less<>> clips_;
};

}  // namespace engine
