#pragma once
// The state machine behind an animator, free of scene objects: parameter values, per-layer
// state times and transitions, the events a frame crosses, blended curve values and the root
// motion of the base layer. The Animator component owns one and connects it to the scene.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

struct AnimControllerDef;
struct StateDef;
struct ClipEvent;
struct FloatCurve;
struct TransitionCondition;
struct TransitionDef;

// An event crossed during the last advance.
struct AnimFiredEvent {
    const ClipEvent* event = nullptr;
    int layer = 0;
    float frameFraction = 0.0f;   // where in the frame's advance it was crossed, 0..1
};

// Root motion of the last advance, in the object's local frame (not yet rotated into the world).
struct AnimRootDelta {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float yawDegrees = 0.0f;
};

// What the game reads about the state of a layer.
struct AnimStateView {
    const StateDef* state = nullptr;   // null when there is none (no next state)
    float normalizedTime = 0.0f;
    float length = 0.0f;   // clip length in seconds
    bool loop = false;

    bool valid() const { return state != nullptr; }
    bool isName(std::string_view name) const;
    bool isTag(std::string_view tag) const;
};

enum class AnimSetResult { Ok, Unknown, WrongKind, CurveDriven };

class AnimatorRuntime {
public:
    AnimatorRuntime();
    ~AnimatorRuntime();
    AnimatorRuntime(const AnimatorRuntime&) = delete;
    AnimatorRuntime& operator=(const AnimatorRuntime&) = delete;

    // Binding: sizes every buffer for the controller and resets to its defaults.
    void bind(std::shared_ptr<const AnimControllerDef> controller);
    const AnimControllerDef* controller() const { return def_.get(); }
    // States, parameters and layer weights back to the controller's defaults.
    void reset();

    // Parameters, addressed by index (see parameterIndex) so hot paths skip the name lookup.
    int parameterIndex(std::uint32_t nameHash) const;
    int parameterIndex(std::string_view name) const;
    AnimSetResult setFloat(int param, float value);
    AnimSetResult setDamped(int param, float target, float dampTime, float dt);
    AnimSetResult setInt(int param, int value);
    AnimSetResult setBool(int param, bool value);
    AnimSetResult fire(int param);
    AnimSetResult clearTrigger(int param);
    float value(int param) const;   // ints, bools and triggers read as 0/1 or whole numbers
    bool isCurveDriven(int param) const;

    // Curve targets: every distinct curve name of the controller's clips. Non-parameter targets
    // take their default from the owner (the field's value when bound).
    int targetCount() const { return static_cast<int>(targetValues_.size()); }
    int targetIndex(std::string_view name) const;
    int targetParameter(int target) const { return targetParam_[static_cast<std::size_t>(target)]; }
    void setTargetDefault(int target, float value);
    float targetValue(int target) const { return targetValues_[static_cast<std::size_t>(target)]; }

    // One evaluation: times, transitions, events, curves and root motion. dt is already scaled by
    // the animator's speed.
    void advance(float dt);
    const std::vector<AnimFiredEvent>& firedEvents() const { return fired_; }
    const AnimRootDelta& rootDelta() const { return root_; }

    // Layers and states.
    int layerCount() const;
    int layerIndex(std::string_view name) const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);
    AnimStateView currentState(int layer) const;
    AnimStateView nextState(int layer) const;
    bool inTransition(int layer) const;
    float previousNormalizedTime(int layer) const;   // current state's time before the last advance
    int stateIndex(int layer, std::uint32_t nameHash) const;
    bool jumpTo(int layer, int state, float normalizedTime);
    bool blendTo(int layer, int state, float duration);

private:
    struct Layer;
    struct StateCache;

    void enterPending(Layer& layer, int state, float nt);
    void advanceState(int layerIndex, int state, float& nt, bool& inclusive, float dt);
    void collectEvents(int layerIndex, int state, float from, float to, bool inclusive);
    void collectEntryEvents(int layerIndex, int state, float fraction);
    void pushEvent(const ClipEvent* ev, int layer, float fraction);
    bool conditionsHold(const std::vector<TransitionCondition>& conditions) const;
    bool tryTransitions(int layerIndex, float prevNt);
    void startTransition(int layerIndex, const TransitionDef& tr);
    float stateSpeed(int layer, int state) const;
    void evaluateCurves();
    void evaluateRootMotion(float dt);

    std::shared_ptr<const AnimControllerDef> def_;
    std::vector<float> values_;
    std::vector<float> velocities_;
    std::vector<char> curveDriven_;
    std::vector<Layer> layers_;
    std::vector<std::vector<StateCache>> cache_;   // [layer][state]
    std::vector<float> targetDefaults_;
    std::vector<float> targetValues_;
    std::vector<int> targetParam_;
    std::vector<AnimFiredEvent> fired_;
    AnimRootDelta root_;
};

}  // namespace engine
