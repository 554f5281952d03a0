/*
 * Drives one object's animation from a shared controller definition: AnimatorRuntime holds the
 * parameters, layers and states, and this code carries its results into the scene. A frame runs in
 * a fixed order in evaluate: advance the runtime, write curve values to bound fields, dispatch
 * clip events, apply root motion, step target matching, run IK. Binding is lazy: setController
 * clears the bindings and the next evaluate resolves them. Parameter and state names are hashed
 * and looked up as indices, and a failed lookup ends in one warning per name. def_ may be null,
 * while runtime_ exists from construction on.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <string>

#include "engine/anim/anim_binding.h"
#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_content.h"
#include "engine/anim/anim_glue.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/anim_system.h"
#include "engine/anim/ik_math.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace engine {


// A curve target that is not a parameter: a component field reached through a binding path.
struct Animator::Binding {
    // Index into both the runtime's targets and def_->curveTargets; -1 until bind fills it in.
    int target = -1;
    FieldTarget field;
};

Animator::Animator() : runtime_(std::make_unique<AnimatorRuntime>()) {}

// Members missing from this list, such as IK goals, alignment and the warnings already given, take
// their defaults instead of the source's values. def_ is left to setController, which also fills
// clips_ and binds the new runtime.
Animator::Animator(const Animator& other)
    : Component(other),
      speed(other.speed),
      clock(other.clock),
      keepStateWhenOff(other.keepStateWhenOff),
      runtime_(std::make_unique<AnimatorRuntime>()),
      rootMotion_(other.rootMotion_),
      boneMap_(other.boneMap_),
      hasBoneMap_(other.hasBoneMap_) {
    // A clone starts fresh on the same controller.
    setController(other.def_);
}

// Defaulted here because Binding is a complete type at this point, which destroying the elements
// of bindings_ requires.
Animator::~Animator() = default;

// ---------------------------------------------------------------- controller and binding

bool Animator::setController(std::string_view name) {
    // A failed lookup returns before def_ is touched, so the previous controller stays in use.
    std::string error;
    auto def = AnimContent::controller(name, error);
    if (!def) {
        reportEngineError(error + " (on " + object().path() + ")");
        return false;
    }
    setController(std::move(def));
    return true;
}

// Drops what was derived from the old definition, since bindings and clip lengths refer to its
// targets and states. Null is accepted: the runtime is bound to it, clips_ stays empty and
// evaluate returns early.
void Animator::setController(std::shared_ptr<const AnimControllerDef> controller) {
    def_ = std::move(controller);
    bound_ = false;
    bindings_.clear();
    clips_.clear();
    aligning_ = false;
    runtime_->bind(def_);
    if (!def_) return;
    for (const LayerDef& layer : def_->layers)
        for (const StateDef& s : layer.states) {
            // States may share a clip, so each name is listed once: states using Walk, Run and
            // Walk give two entries. The first length found under a name is kept. A state's clip
            // must not be null.
            const bool known = std::any_of(clips_.begin(), clips_.end(),
                                           [&](const AnimClipInfo& c) { return c.name == s.clip->name; });
            if (!known) clips_.push_back({s.clip->name, s.clip->length});
        }
}

const AnimControllerDef* Animator::controller() const { return def_.get(); }

// Resolves curve targets against the object. evaluate calls it once def_ is known to be non-null,
// and before the first advance, so the defaults read here are the field values from before this
// controller writes to them.
void Animator::bind() {
    // Set before resolving, so a path that fails is reported once per binding and not every frame.
    bound_ = true;
    bindings_.clear();
    for (int t = 0; t < runtime_->targetCount(); ++t) {
        // A non-negative index means the curve feeds a parameter inside the runtime, so there is
        // no scene field to resolve.
        if (runtime_->targetParameter(t) >= 0) continue;
        const std::string& path = def_->curveTargets[static_cast<std::size_t>(t)];
        Binding b;
        b.target = t;
        std::string error;
        if (!b.field.resolve(object(), path, error)) {
            reportEngineError("animator controller '" + def_->name + "' on " + object().path() + ": " + error);
            continue;
        }
        // A state without the curve writes the value the field had when the controller was bound.
        runtime_->setTargetDefault(t, b.field.read());
        bindings_.push_back(std::move(b));
    }
    // Slots 0 to 3 belong to the IK goals and slot 4 to the head. Clearing them makes the next IK
    // pass capture the authored poses anew.
    for (int i = 0; i < 5; ++i) authored_[i].captured = false;
}

// ---------------------------------------------------------------- parameters

AnimParam Animator::param(std::string_view name) { return {animNameHash(name)}; }

// A negative index stands for an unknown parameter. The getters test for it; the setters hand it
// to the runtime and pass the result code to report.
int Animator::paramFor(std::string_view, std::uint32_t hash) const { return runtime_->parameterIndex(hash); }

// The list is keyed by the name's hash alone and is shared by parameters and states. The first
// warning for a name therefore silences later ones, even when the reason differs.
void Animator::warnOnce(std::string_view name, std::string_view what) const {
    const std::uint32_t h = animNameHash(name);
    if (std::find(warned_.begin(), warned_.end(), h) != warned_.end()) return;
    warned_.push_back(h);
    logWarning([&] {
        return "Animator on " + object().path() + ": " + std::string(what) + " '" + std::string(name) + "'";
    });
}

void Animator::report(AnimSetResult r, std::string_view name, std::uint32_t hash) const {
    if (r == AnimSetResult::Ok) return;
    std::string shown(name);
    // Calls through an AnimParam carry no name, so the hash is shown instead: 42 becomes #42.
    // warnOnce hashes that text, so a handle and its name count as separate entries.
    if (shown.empty()) shown = "#" + std::to_string(hash);
    switch (r) {
        case AnimSetResult::Unknown: warnOnce(shown, "no parameter"); break;
        case AnimSetResult::WrongKind: warnOnce(shown, "wrong kind for parameter"); break;
        case AnimSetResult::CurveDriven: warnOnce(shown, "a curve drives parameter"); break;
        case AnimSetResult::Ok: break;
    }
}

// The setters share one path: hash the name, find the index, call the runtime, report the result.
// The argument's type selects the overload, so 1 sets an int and 1.0f a float; a plain 1.0 is
// ambiguous and does not compile.
void Animator::set(std::string_view name, float v) {
    const auto h = animNameHash(name);
    report(runtime_->setFloat(paramFor(name, h), v), name, h);
}
void Animator::set(std::string_view name, int v) {
    const auto h = animNameHash(name);
    report(runtime_->setInt(paramFor(name, h), v), name, h);
}
void Animator::set(std::string_view name, bool v) {
    const auto h = animNameHash(name);
    report(runtime_->setBool(paramFor(name, h), v), name, h);
}
void Animator::set(AnimParam p, float v) { report(runtime_->setFloat(paramFor({}, p.hash), v), {}, p.hash); }
void Animator::set(AnimParam p, int v) { report(runtime_->setInt(paramFor({}, p.hash), v), {}, p.hash); }
void Animator::set(AnimParam p, bool v) { report(runtime_->setBool(paramFor({}, p.hash), v), {}, p.hash); }
void Animator::setDamped(std::string_view name, float v, float dampTime, float dt) {
    const auto h = animNameHash(name);
    report(runtime_->setDamped(paramFor(name, h), v, dampTime, dt), name, h);
}
void Animator::setDamped(AnimParam p, float v, float dampTime, float dt) {
    report(runtime_->setDamped(paramFor({}, p.hash), v, dampTime, dt), {}, p.hash);
}
void Animator::fire(std::string_view trigger) {
    const auto h = animNameHash(trigger);
    report(runtime_->fire(paramFor(trigger, h)), trigger, h);
}
void Animator::fire(AnimParam trigger) { report(runtime_->fire(paramFor({}, trigger.hash)), {}, trigger.hash); }
void Animator::clearTrigger(std::string_view trigger) {
    const auto h = animNameHash(trigger);
    report(runtime_->clearTrigger(paramFor(trigger, h)), trigger, h);
}

namespace {
// Fails for a null definition or a negative index, so the getters can call it before reading a
// value. Passing the same kind twice asks for exactly that kind.
bool kindIs(const AnimControllerDef* def, int index, AnimParamKind a, AnimParamKind b) {
    if (!def || index < 0) return false;
    const AnimParamKind k = def->parameters[static_cast<std::size_t>(index)].kind;
    return k == a || k == b;
}
}  // namespace

// Reading is strict about kind: an Int parameter read here gives 0 and a warning instead of being
// converted.
float Animator::getFloat(std::string_view name) const {
    const auto h = animNameHash(name);
    const int i = paramFor(name, h);
    if (!kindIs(def_.get(), i, AnimParamKind::Float, AnimParamKind::Float)) {
        report(i < 0 ? AnimSetResult::Unknown : AnimSetResult::WrongKind, name, h);
        return 0.0f;
    }
    return runtime_->value(i);
}
float Animator::getFloat(AnimParam p) const {
    const int i = paramFor({}, p.hash);
    if (!kindIs(def_.get(), i, AnimParamKind::Float, AnimParamKind::Float)) {
        report(i < 0 ? AnimSetResult::Unknown : AnimSetResult::WrongKind, {}, p.hash);
        return 0.0f;
    }
    return runtime_->value(i);
}
int Animator::getInt(std::string_view name) const {
    const auto h = animNameHash(name);
    const int i = paramFor(name, h);
    if (!kindIs(def_.get(), i, AnimParamKind::Int, AnimParamKind::Int)) {
        report(i < 0 ? AnimSetResult::Unknown : AnimSetResult::WrongKind, name, h);
        return 0;
    }
    return static_cast<int>(runtime_->value(i));
}
bool Animator::getBool(std::string_view name) const {
    const auto h = animNameHash(name);
    const int i = paramFor(name, h);
    // Triggers can be read as bools too; a non-zero value reads as true.
    if (!kindIs(def_.get(), i, AnimParamKind::Bool, AnimParamKind::Trigger)) {
        report(i < 0 ? AnimSetResult::Unknown : AnimSetResult::WrongKind, name, h);
        return false;
    }
    return runtime_->value(i) != 0.0f;
}

// ---------------------------------------------------------------- layers and states

int Animator::layerCount() const { return runtime_->layerCount(); }
int Animator::layerIndex(std::string_view name) const { return runtime_->layerIndex(name); }
float Animator::layerWeight(int layer) const { return runtime_->layerWeight(layer); }
void Animator::setLayerWeight(int layer, float weight) { runtime_->setLayerWeight(layer, weight); }
AnimStateView Animator::currentState(int layer) const { return runtime_->currentState(layer); }
AnimStateView Animator::nextState(int layer) const { return runtime_->nextState(layer); }
bool Animator::inTransition(int layer) const { return runtime_->inTransition(layer); }

void Animator::jumpTo(std::string_view state, int layer, float normalizedTime) {
    if (!runtime_->jumpTo(layer, runtime_->stateIndex(layer, animNameHash(state)), normalizedTime))
        warnOnce(state, "no state on layer " + std::to_string(layer) + " named");
}

void Animator::blendTo(std::string_view state, float duration, int layer) {
    if (!runtime_->blendTo(layer, runtime_->stateIndex(layer, animNameHash(state)), duration))
        warnOnce(state, "no state on layer " + std::to_string(layer) + " named");
}

// Searches the list built by setController, so it works before the first evaluate. An unknown name
// gives 0 without a warning, which matters to a caller that divides by the result.
float Animator::clipLength(std::string_view clip) const {
    for (const AnimClipInfo& c : clips_)
        if (c.name == clip) return c.length;
    return 0.0f;
}

// ---------------------------------------------------------------- enable and disable

void Animator::onEnable() {
    // The reset waits until enabling, so the last state can still be queried while the animator is
    // off. It comes before registration, so the first evaluation starts from the reset state.
    if (resetOnEnable_) {
        runtime_->reset();
        fallSpeed_ = 0.0f;
        resetOnEnable_ = false;
    }
    detail::animRegister(*this);
}

void Animator::onDisable() {
    detail::animUnregister(*this);
    aligning_ = false;
    // Pooled characters come back fresh unless asked to keep their state.
    resetOnEnable_ = !keepStateWhenOff;
}

// After onDisable this call changes nothing, because the registry ignores an object it does not
// hold.
void Animator::onDestroy() { detail::animUnregister(*this); }

// ---------------------------------------------------------------- evaluation

void Animator::evaluate() {
    if (!def_) return;
    if (!bound_) bind();
    // speed scales whichever clock is chosen: a 0.02 s frame at speed 0.5 advances the animation
    // by 0.01 s.
    const float dt = (clock == AnimatorClock::Scaled ? frameTime() : unscaledFrameTime()) * speed;
    runtime_->advance(dt);

    // Fields are written before events go out, so a receiver sees this frame's curve values.
    for (const Binding& b : bindings_) b.field.write(runtime_->targetValue(b.target));

    // Events may disable or destroy this animator; the buffer stays valid until the next advance.
    for (const AnimFiredEvent& fired : runtime_->firedEvents()) {
        dispatch(*fired.event);
        // A receiver that disables the animator ends its frame here: the remaining events, root
        // motion, matching and IK are skipped.
        if (!isActiveAndEnabled()) return;
    }

    applyRootMotion(dt);
    // Matching corrects the root from where this frame's root motion left it. IK follows because
    // its goals are in world space, and moving the root afterwards would drag the bones off them.
    if (aligning_) stepTargetMatching();
    runIk();
}

void Animator::dispatch(const ClipEvent& event) {
    // Without a dispatcher the receiver count is taken as 0, so that case and an event nobody
    // handles end in the same error.
    if ((detail::animEventDispatch ? detail::animEventDispatch(object(), event) : 0) == 0)
        logError([&] {
            return "animation event '" + event.method + "' on " + object().path() + " has no receiver";
        });
}

void Animator::applyRootMotion(float dt) {
    const AnimRootDelta& d = runtime_->rootDelta();
    Transform& t = transform();
    // The runtime's delta is in the object's own axes, and rotating it gives world space: with the
    // object turned 180 degrees about up, (0, 0, 1) becomes (0, 0, -1). Both deltas are stored
    // before the hooks below run.
    deltaPosition_ = t.rotation() * Vector3{d.position[0], d.position[1], d.position[2]};
    deltaRotation_ = Quaternion::angleAxis(d.yawDegrees, Vector3::up());
    SceneObject& o = object();
    bool hooked = false;
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        // Hooks on disabled components do not count, so they neither run nor suppress the built-in
        // movement.
        if (!c.hasHook(Hook::RootMotion) || !c.isActiveAndEnabled()) continue;
        hooked = true;
        guardedCall(c, "onRootMotion", [&] { c.onRootMotion(); });
    }
    // One active hook takes over the movement, and hooks run even when rootMotion_ is off.
    if (hooked || !rootMotion_) return;
    // Destinations are tried in order: an active mover, an active kinematic body, then the
    // transform. A disabled mover or a body that is not kinematic falls through to the next
    // choice.
    if (CharacterMover* mover = o.find<CharacterMover>(); mover && mover->isActiveAndEnabled()) {
        // Clips move only along the ground; gravity pulls a character that has walked off a ledge.
        if (mover->grounded()) fallSpeed_ = 0.0f;
        else fallSpeed_ += Physics::gravity().y * dt;
        Vector3 move = deltaPosition_;
        // fallSpeed_ is a velocity kept between frames. With gravity at -10 and dt at 0.02, the
        // first airborne frame reaches -0.2 and moves y by -0.004, the second reaches -0.4 and
        // moves it by -0.008.
        move.y += fallSpeed_ * dt;
        mover->move(move);
        // The move itself may have landed the character, so the grounded state is read again and
        // the fall speed does not carry into the next frame.
        if (mover->grounded() && fallSpeed_ < 0.0f) fallSpeed_ = 0.0f;
        // The delta multiplies from the left, so the yaw turns about the world up axis even if the
        // object is tilted.
        t.setRotation(deltaRotation_ * t.rotation());
        return;
    }
    if (RigidBody* body = o.find<RigidBody>(); body && body->isActiveAndEnabled() && body->isKinematic()) {
        body->moveTo(body->position() + deltaPosition_);
        body->turnTo(deltaRotation_ * body->rotation());
        return;
    }
    t.setPositionAndRotation(t.position() + deltaPosition_, deltaRotation_ * t.rotation());
}

// Arms target matching for the state now current on layer 0; stepTargetMatching does the moving in
// later evaluations. startNt and endNt bound the window in that state's normalized time, and an
// empty or reversed window is ignored. A new call replaces a request still in progress.
void Animator::alignPart(const Vector3& position, const Quaternion& rotation, HumanBone bone,
                         const Vector3& positionWeights, float rotationWeight, float startNt, float endNt) {
    if (!def_ || endNt <= startNt) return;
    aligning_ = true;
    alignState_ = runtime_->stateIndex(0, currentState(0).state->hash);
    alignBone_ = bone;
    alignPosition_ = position;
    alignRotation_ = rotation;
    alignWeights_ = positionWeights;
    alignRotationWeight_ = rotationWeight;
    alignStart_ = startNt;
    alignEnd_ = endNt;
}

// With complete set, the whole remaining correction is applied at once by using a fraction of 1.
// Otherwise the root stays where the last step left it.
void Animator::stopAligning(bool complete) {
    if (!aligning_) return;
    if (complete) {
        if (Transform* b = bone(alignBone_)) {
            Transform& root = transform();
            const Pose out = matchTargetStep({root.position(), root.rotation()}, {b->position(), b->rotation()},
                                             {alignPosition_, alignRotation_}, alignWeights_, alignRotationWeight_, 1.0f);
            root.setPositionAndRotation(out.position, out.rotation);
        }
    }
    aligning_ = false;
}

void Animator::stepTargetMatching() {
    const AnimStateView cur = currentState(0);
    if (runtime_->stateIndex(0, cur.state->hash) != alignState_) {
        aligning_ = false;   // the state it was matching for has ended
        return;
    }
    const float nt = cur.normalizedTime;
    // The window has not opened yet, so the request stays armed for a later frame.
    if (nt < alignStart_) return;
    Transform* b = bone(alignBone_);
    if (!b) {
        logError([&] { return "alignPart on " + object().path() + ": no bone " + humanBoneName(alignBone_); });
        aligning_ = false;
        return;
    }
    // Time before the window must not count: with a window of 0.2 to 0.6 and a step from 0.1 to
    // 0.3, prev becomes 0.2 and the fraction is 0.1 / 0.4 = 0.25.
    const float prev = std::max(runtime_->previousNormalizedTime(0), alignStart_);
    // The fraction is a share of what remains, not of the whole window. In a window ending at 0.6,
    // a step from 0.3 to 0.4 gives 1/3, from 0.4 to 0.5 gives 1/2, and reaching 0.6 gives 1. The
    // alignEnd_ <= prev test keeps the divisor positive when time has moved backwards.
    const float fraction = nt >= alignEnd_ || alignEnd_ <= prev ? 1.0f : (nt - prev) / (alignEnd_ - prev);
    Transform& root = transform();
    const Pose out = matchTargetStep({root.position(), root.rotation()}, {b->position(), b->rotation()},
                                     {alignPosition_, alignRotation_}, alignWeights_, alignRotationWeight_, fraction);
    root.setPositionAndRotation(out.position, out.rotation);
    if (nt >= alignEnd_) aligning_ = false;
}

// ---------------------------------------------------------------- IK

void Animator::setIkPosition(IkGoal g, const Vector3& p) { goals_[static_cast<int>(g)].position = p; }
void Animator::setIkRotation(IkGoal g, const Quaternion& q) { goals_[static_cast<int>(g)].rotation = q; }
// Weights are clamped when stored, so runIk uses them as they are: 1.5 becomes 1. Goals last until
// they are set again, as nothing here clears them between frames.
void Animator::setIkPositionWeight(IkGoal g, float w) { goals_[static_cast<int>(g)].positionWeight = std::clamp(w, 0.0f, 1.0f); }
void Animator::setIkRotationWeight(IkGoal g, float w) { goals_[static_cast<int>(g)].rotationWeight = std::clamp(w, 0.0f, 1.0f); }
Vector3 Animator::ikPosition(IkGoal g) const { return goals_[static_cast<int>(g)].position; }
Quaternion Animator::ikRotation(IkGoal g) const { return goals_[static_cast<int>(g)].rotation; }
float Animator::ikPositionWeight(IkGoal g) const { return goals_[static_cast<int>(g)].positionWeight; }
float Animator::ikRotationWeight(IkGoal g) const { return goals_[static_cast<int>(g)].rotationWeight; }
void Animator::setLookAtPosition(const Vector3& p) { lookAt_.position = p; }
void Animator::setLookAtWeight(float weight, float body, float head, float eyes, float clampWeight) {
    lookAt_.weight = std::clamp(weight, 0.0f, 1.0f);
    lookAt_.body = std::clamp(body, 0.0f, 1.0f);
    lookAt_.head = std::clamp(head, 0.0f, 1.0f);
    lookAt_.eyes = std::clamp(eyes, 0.0f, 1.0f);
    lookAt_.clamp = std::clamp(clampWeight, 0.0f, 1.0f);
}

namespace {
// Indexed by the same number as goals_, so this order must match the values of IkGoal.
constexpr HumanBone kGoalBones[4] = {HumanBone::LeftFoot, HumanBone::RightFoot, HumanBone::LeftHand,
                                     HumanBone::RightHand};
}

// Works in two stages. Hooks run first, for each layer with ikPass set, and may update goals and
// look-at; the bones are then posed once from the final values, however many layers asked for IK.
void Animator::runIk() {
    bool anyIkLayer = false;
    for (int l = 0; l < layerCount(); ++l) {
        if (!def_->layers[static_cast<std::size_t>(l)].ikPass) continue;
        anyIkLayer = true;
        SceneObject& o = object();
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            Component& c = o.componentAt(i);
            if (!c.hasHook(Hook::IkPass) || !c.isActiveAndEnabled()) continue;
            guardedCall(c, "onIkPass", [&] { c.onIkPass(l); });
        }
        // A hook may have disabled the animator, in which case neither further layers nor the
        // bones are processed.
        if (!isActiveAndEnabled()) return;
    }
    // Hooks run without a bone map as well; posing bones needs one.
    if (!anyIkLayer || !hasBoneMap_) return;
    // Bones start each pass from their authored pose, as the clip would leave them, so a goal's
    // weight means the same share every frame.
    for (int g = 0; g < 5; ++g) {
        // Indices 0 to 3 are the feet and hands, 4 is the head, matching the slots of authored_.
        Transform* b = bone(g < 4 ? kGoalBones[g] : HumanBone::Head);
        if (!b) continue;
        AuthoredPose& a = authored_[g];
        // The first pass after a bind or a new bone map records the pose, and later passes restore
        // it. Local values are used so the bone still follows its parent.
        if (!a.captured) {
            a.localPosition = b->localPosition();
            a.localRotation = b->localRotation();
            a.captured = true;
        } else {
            b->setLocalPositionAndRotation(a.localPosition, a.localRotation);
        }
        if (g < 4) {
            const Goal& goal = goals_[g];
            // This test comes after the restore, so a goal whose weights drop to 0 lets its bone
            // return to the authored pose.
            if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
            const Pose p = applyIkGoal({b->position(), b->rotation()}, {goal.position, goal.rotation}, goal.positionWeight,
                                       goal.rotationWeight);
            b->setPositionAndRotation(p.position, p.rotation);
        } else if (lookAt_.weight > 0.0f && lookAt_.head > 0.0f) {
            // Turns the head in place; its position is not touched. Either weight at 0 leaves the
            // restored pose.
            b->setRotation(lookAtRotation({b->position(), b->rotation()}, lookAt_.position, lookAt_.weight, lookAt_.head,
                                          lookAt_.clamp));
        }
    }
}

// ---------------------------------------------------------------- bones

bool Animator::setBoneMap(std::string_view model) {
    // As with setController, a failed lookup leaves the current map in place.
    std::string error;
    const BoneMap* map = AnimContent::boneMap(model, error);
    if (!map) {
        reportEngineError(error + " (on " + object().path() + ")");
        return false;
    }
    setBoneMap(*map);
    return true;
}

void Animator::setBoneMap(const BoneMap& map) {
    boneMap_ = map;
    hasBoneMap_ = true;
    // The slots may now stand for different bones, and restoring a pose captured from the old ones
    // would misplace them.
    for (int i = 0; i < 5; ++i) authored_[i].captured = false;
}

// The path is searched from this object's transform on every call, so nothing is cached when the
// hierarchy changes. Null is a normal result for a missing map, an unmapped bone or Count, and
// callers must check for it.
Transform* Animator::bone(HumanBone b) const {
    if (!hasBoneMap_ || b == HumanBone::Count) return nullptr;
    const std::string& path = boneMap_.path(b);
    if (path.empty()) return nullptr;
    return transform().find(path);
}

}  // namespace engine
