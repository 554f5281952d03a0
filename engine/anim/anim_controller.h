#pragma once
// Animator controllers as authored in content/animators/<Name>.json: parameters, and layers of
// states joined by transitions. A controller is validated when it is loaded, so a running
// animator never meets an unknown parameter, state or clip.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ClipDef;
class ClipLibrary;

enum class AnimParamKind { Float, Int, Bool, Trigger };

struct AnimParamDef {
    std::string name;
    std::uint32_t hash = 0;
    AnimParamKind kind = AnimParamKind::Float;
    float defaultValue = 0.0f;   // ints and bools are held as floats (bool: 0 or 1)
};

enum class ConditionMode { Greater, Less, Equals, NotEquals, True, False };

struct TransitionCondition {
    int parameter = -1;   // index into AnimControllerDef::parameters
    ConditionMode mode = ConditionMode::True;
    float threshold = 0.0f;
};

struct TransitionDef {
    int from = -1;   // state index in the layer, or -1 for Any
    int to = -1;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;   // normalised
    float duration = 0.0f;   // seconds
};

struct StateDef {
    std::string name;
    std::uint32_t hash = 0;
    std::string tag;
    std::uint32_t tagHash = 0;
    std::shared_ptr<const ClipDef> clip;
    float speed = 1.0f;
    int speedParameter = -1;   // float parameter multiplying the speed, or -1
};

struct LayerDef {
    std::string name;
    float defaultWeight = 1.0f;
    bool ikPass = false;
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> anyTransitions;        // checked first, in listed order
    std::vector<std::vector<TransitionDef>> fromState;   // per state, in listed order

    int stateIndex(std::string_view stateName) const;
};

struct AnimControllerDef {
    std::string name;
    std::vector<AnimParamDef> parameters;
    std::vector<LayerDef> layers;
    // Every distinct curve target of every clip of the controller, in first-seen order.
    std::vector<std::string> curveTargets;

    int parameterIndex(std::string_view paramName) const;
    int layerIndex(std::string_view layerName) const;
};

// Parses and validates a controller; clips are found through `clips`. On failure returns null and
// sets `error` naming the controller and the fault.
std::shared_ptr<const AnimControllerDef> parseController(std::string_view name, std::string_view jsonText,
                                                         ClipLibrary& clips, std::string& error);

}  // namespace engine
