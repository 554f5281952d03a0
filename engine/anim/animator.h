#pragma once
// Animator: plays a data-driven controller (content/animators/<Name>.json) on a scene object.
// Each frame, in the animation phase, it advances its layers, fires clip events as method calls
// on the object's components, writes curve values to parameters and bound fields, applies root
// motion, target matching and IK goals.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_runtime.h"
#include "engine/anim/humanoid.h"
#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct AnimControllerDef;
struct ClipEvent;

enum class AnimatorClock { Scaled, Unscaled };
enum class IkGoal { LeftFoot, RightFoot, LeftHand, RightHand };

// A parameter name hashed once, for hot paths that set parameters every frame.
struct AnimParam {
    std::uint32_t hash = 0;
};

struct AnimClipInfo {
    std::string name;
    float length = 0.0f;
};

class Animator : public Component {
    ENGINE_COMPONENT(Animator, Component)

public:
    Animator();
    Animator(const Animator& other);
    ~Animator() override;

    // Controller: assignable at run time; the state starts afresh.
    bool setController(std::string_view name);   // unknown or invalid: an engine error, false
    void setController(std::shared_ptr<const AnimControllerDef> controller);
    const AnimControllerDef* controller() const;
    // Has a controller and has evaluated once on an active object.
    bool bound() const { return bound_; }

    // Settings
    float speed = 1.0f;
    AnimatorClock clock = AnimatorClock::Scaled;
    bool keepStateWhenOff = false;
    bool rootMotion() const { return rootMotion_; }
    void setRootMotion(bool on) { rootMotion_ = on; }

    // Parameters. Unknown names and kind mismatches warn once per name and change nothing;
    // curve-driven floats refuse `set` with a warning.
    static AnimParam param(std::string_view name);
    void set(std::string_view name, float value);
    void set(std::string_view name, double value) { set(name, static_cast<float>(value)); }
    void set(std::string_view name, int value);
    void set(std::string_view name, bool value);
    void set(AnimParam p, float value);
    void set(AnimParam p, int value);
    void set(AnimParam p, bool value);
    void setDamped(std::string_view name, float value, float dampTime, float dt);
    void setDamped(AnimParam p, float value, float dampTime, float dt);
    void fire(std::string_view trigger);
    void fire(AnimParam trigger);
    void clearTrigger(std::string_view trigger);
    float getFloat(std::string_view name) const;
    int getInt(std::string_view name) const;
    bool getBool(std::string_view name) const;
    float getFloat(AnimParam p) const;

    // Layers and states
    int layerCount() const;
    int layerIndex(std::string_view name) const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);
    AnimStateView currentState(int layer = 0) const;
    AnimStateView nextState(int layer = 0) const;
    bool inTransition(int layer = 0) const;
    void jumpTo(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    void blendTo(std::string_view state, float duration, int layer = 0);
    const std::vector<AnimClipInfo>& clips() const { return clips_; }
    float clipLength(std::string_view clip) const;   // first match, or 0

    // Root motion of the last evaluation, in world space (applied only with rootMotion on and
    // no onRootMotion receiver on the object).
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }

    // Target matching: while layer 0's current state is within [startNt, endNt], the root walks
    // so that `bone` meets the target exactly at endNt.
    void alignPart(const Vector3& position, const Quaternion& rotation, HumanBone bone, const Vector3& positionWeights,
                   float rotationWeight, float startNt, float endNt);
    bool isAligning() const { return aligning_; }
    void stopAligning(bool complete);

    // IK goals, set or read inside onIkPass; they persist until changed.
    void setIkPosition(IkGoal goal, const Vector3& position);
    void setIkRotation(IkGoal goal, const Quaternion& rotation);
    void setIkPositionWeight(IkGoal goal, float weight);
    void setIkRotationWeight(IkGoal goal, float weight);
    Vector3 ikPosition(IkGoal goal) const;
    Quaternion ikRotation(IkGoal goal) const;
    float ikPositionWeight(IkGoal goal) const;
    float ikRotationWeight(IkGoal goal) const;
    void setLookAtPosition(const Vector3& position);
    void setLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);
    Vector3 lookAtPosition() const { return lookAt_.position; }
    float lookAtWeight() const { return lookAt_.weight; }

    // Humanoid bones through the model's bone map (content/bones/<Model>.json).
    bool setBoneMap(std::string_view model);   // unknown or invalid: an engine error, false
    void setBoneMap(const BoneMap& map);
    bool isHuman() const { return hasBoneMap_; }
    // The bone's transform, or null for a non-humanoid model or an unmapped bone.
    Transform* bone(HumanBone bone) const;

    // Called by the animation system once per frame.
    void evaluate();
    // The runtime state machine, for diagnostics and benchmarks.
    const AnimatorRuntime& runtime() const { return *runtime_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct Binding;
    struct Goal {
        Vector3 position;
        Quaternion rotation = Quaternion::identity();
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };
    struct LookAt {
        Vector3 position;
        float weight = 0.0f, body = 0.0f, head = 1.0f, eyes = 0.0f, clamp = 0.5f;
    };
    struct AuthoredPose {
        Vector3 localPosition;
        Quaternion localRotation = Quaternion::identity();
        bool captured = false;
    };

    void bind();
    int paramFor(std::string_view name, std::uint32_t hash) const;
    void warnOnce(std::string_view name, std::string_view what) const;
    void report(AnimSetResult r, std::string_view name, std::uint32_t hash) const;
    void dispatch(const ClipEvent& event);
    void applyRootMotion(float dt);
    void stepTargetMatching();
    void runIk();

    std::shared_ptr<const AnimControllerDef> def_;
    std::unique_ptr<AnimatorRuntime> runtime_;
    std::vector<Binding> bindings_;
    std::vector<AnimClipInfo> clips_;
    mutable std::vector<std::uint32_t> warned_;
    bool bound_ = false;
    bool resetOnEnable_ = false;
    bool rootMotion_ = false;
    Vector3 deltaPosition_;
    Quaternion deltaRotation_ = Quaternion::identity();
    float fallSpeed_ = 0.0f;

    // Target matching
    bool aligning_ = false;
    int alignState_ = -1;
    HumanBone alignBone_ = HumanBone::Hips;
    Vector3 alignPosition_;
    Quaternion alignRotation_ = Quaternion::identity();
    Vector3 alignWeights_;
    float alignRotationWeight_ = 0.0f;
    float alignStart_ = 0.0f, alignEnd_ = 1.0f;

    // IK and bones
    Goal goals_[4];
    LookAt lookAt_;
    BoneMap boneMap_;
    bool hasBoneMap_ = false;
    AuthoredPose authored_[5];   // the four goal bones, then the head
};

}  // namespace engine
