/*
 * Plays a bound controller and yields, per advance, the fired events, the curve target values and
 * a root motion delta. bind comes first: it turns names into indices and pointers, sizes the
 * arrays and calls reset. advance then works in a fixed order: for each layer it steps the playing
 * states and collects their events, then moves a running blend on or tests transitions; after all
 * layers come curves and finally root motion. Parameters of all kinds share values_ as floats,
 * written by setters, curves and consumed triggers, and read by conditions, state speeds and root
 * motion scales.
 */
#include "engine/anim/anim_runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/damping.h"

namespace engine {

namespace {
// A looping state fires each event at most this many times in one frame, so a huge frame time
// cannot flood receivers.
constexpr int kMaxLoopsPerFrame = 4;
// Normalised times are sums of many frame steps; this slack keeps an event or exit time that a
// step reaches exactly (1 s of a 1 s clip in 60 steps) from slipping a frame on rounding.
constexpr float kTimeSlack = 1e-5f;

float curveTime(float nt, bool loop) {
    if (loop) return nt - std::floor(nt);
    return std::clamp(nt, 0.0f, 1.0f);
}
}  // namespace

// Compares hashes, not text. A view without a state, such as nextState gives outside a blend,
// matches no name.
bool AnimStateView::isName(std::string_view name) const { return state && state->hash == animNameHash(name); }
bool AnimStateView::isTag(std::string_view tag) const { return state && state->tagHash == animNameHash(tag); }

// Playback position of one layer. A next of -1 means that no blend is running, and the other
// fields of the blend then have no meaning.
struct AnimatorRuntime::Layer {
    int current = 0;
    // Normalised time since entry, not wrapped for loops: 2.5 is the middle of the third pass.
    // Exit times beyond 1 depend on this.
    float nt = 0.0f;
    // Value of nt before the latest step, which lets exitReached notice an exit time that the step
    // jumped over.
    float prevNt = 0.0f;
    bool currentEntry = true;   // events at the entry time still due (state entered outside an advance)
    int next = -1;
    float nextNt = 0.0f;
    bool nextEntry = false;
    // Blend progress in seconds, unlike the normalised state times.
    float elapsed = 0.0f;
    float duration = 0.0f;
    float weight = 1.0f;

    float blend() const {
        if (next < 0) return 0.0f;
        // A blend of zero duration counts as complete, which also avoids dividing by zero. With
        // 0.1 s of 0.4 s elapsed the incoming state has a share of 0.25.
        return duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    }
};

// Per-state lookups resolved at bind: which curve drives which target, and the root-motion scales.
struct AnimatorRuntime::StateCache {
    // Indexed like curveTargets and null where the clip has no such curve. The pointers come from
    // clips that def_ keeps alive, so the cache must be rebuilt whenever def_ changes.
    std::vector<const FloatCurve*> curveForTarget;
    // Parameter indices for the three position axes and, last, the yaw; -1 means a factor of 1.
    int scaleParam[4] = {-1, -1, -1, -1};
};

// Defined here because the containers of Layer and StateCache need those types to be complete.
AnimatorRuntime::AnimatorRuntime() = default;
AnimatorRuntime::~AnimatorRuntime() = default;

void AnimatorRuntime::bind(std::shared_ptr<const AnimControllerDef> controller) {
    def_ = std::move(controller);
    // Everything is emptied before the null check, so binding null leaves a runtime whose range
    // checks turn down every index.
    values_.clear();
    velocities_.clear();
    curveDriven_.clear();
    layers_.clear();
    cache_.clear();
    targetDefaults_.clear();
    targetValues_.clear();
    targetParam_.clear();
    fired_.clear();
    if (!def_) return;
    const std::size_t params = def_->parameters.size();
    values_.assign(params, 0.0f);
    velocities_.assign(params, 0.0f);
    curveDriven_.assign(params, 0);
    const std::size_t targets = def_->curveTargets.size();
    targetDefaults_.assign(targets, 0.0f);
    targetValues_.assign(targets, 0.0f);
    targetParam_.assign(targets, -1);
    for (std::size_t t = 0; t < targets; ++t) {
        const int p = def_->parameterIndex(def_->curveTargets[t]);
        // A curve named like a float parameter drives that parameter. It is flagged so that
        // setters refuse it, and its authored default becomes the value used where a state has no
        // such curve.
        if (p >= 0 && def_->parameters[static_cast<std::size_t>(p)].kind == AnimParamKind::Float) {
            targetParam_[t] = p;
            curveDriven_[static_cast<std::size_t>(p)] = 1;
            targetDefaults_[t] = def_->parameters[static_cast<std::size_t>(p)].defaultValue;
        }
    }
    layers_.resize(def_->layers.size());
    cache_.resize(def_->layers.size());
    std::size_t eventCapacity = 0;
    for (std::size_t l = 0; l < def_->layers.size(); ++l) {
        const LayerDef& layer = def_->layers[l];
        std::size_t mostEvents = 0;
        cache_[l].resize(layer.states.size());
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            const ClipDef& clip = *layer.states[s].clip;
            StateCache& c = cache_[l][s];
            c.curveForTarget.assign(targets, nullptr);
            // Looked up once per state and target, so evaluateCurves needs no string comparison.
            for (std::size_t t = 0; t < targets; ++t) c.curveForTarget[t] = clip.curve(def_->curveTargets[t]);
            for (int i = 0; i < 4; ++i)
                if (!clip.rootMotion.scale[i].empty()) c.scaleParam[i] = def_->parameterIndex(clip.rootMotion.scale[i]);
            mostEvents = std::max(mostEvents, clip.events.size());
        }
        // Two playing states, each crossing every event up to the loop limit, plus entry events.
        eventCapacity += 2 * (kMaxLoopsPerFrame + 1) * mostEvents;
    }
    // Clearing a vector keeps its capacity, so later frames reuse this memory. A layer whose
    // busiest clip has 3 events adds 2 * 5 * 3 = 30 places.
    fired_.reserve(eventCapacity);
    reset();
}

// Returns parameters and layers to their authored start without resolving anything again. Target
// defaults set through setTargetDefault are kept.
void AnimatorRuntime::reset() {
    if (!def_) return;
    for (std::size_t p = 0; p < values_.size(); ++p) {
        values_[p] = def_->parameters[p].defaultValue;
        velocities_[p] = 0.0f;
    }
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        Layer& layer = layers_[l];
        layer = Layer{};
        layer.weight = def_->layers[l].defaultWeight;
        enterPending(layer, def_->layers[l].defaultState, 0.0f);
    }
    fired_.clear();
    root_ = AnimRootDelta{};
    // Evaluated at once so that targets and curve-driven parameters hold the values of the default
    // states before the first advance.
    evaluateCurves();
}

// Places a layer in a state from outside an advance, dropping any running blend. The entry flag
// makes the next advance include events lying exactly at nt, which it would otherwise treat as
// already passed.
void AnimatorRuntime::enterPending(Layer& layer, int state, float nt) {
    layer.current = state;
    layer.nt = nt;
    layer.prevNt = nt;
    layer.currentEntry = true;
    layer.next = -1;
    layer.nextNt = 0.0f;
    layer.nextEntry = false;
    layer.elapsed = 0.0f;
    layer.duration = 0.0f;
}

// ---------------------------------------------------------------- parameters

int AnimatorRuntime::parameterIndex(std::uint32_t nameHash) const {
    if (!def_) return -1;
    for (std::size_t i = 0; i < def_->parameters.size(); ++i)
        if (def_->parameters[i].hash == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorRuntime::parameterIndex(std::string_view name) const {
    return def_ ? def_->parameterIndex(name) : -1;
}

namespace {
bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }
}  // namespace

AnimSetResult AnimatorRuntime::setFloat(int param, float v) {
    if (!inRange(param, values_.size())) return AnimSetResult::Unknown;
    if (def_->parameters[static_cast<std::size_t>(param)].kind != AnimParamKind::Float) return AnimSetResult::WrongKind;
    // evaluateCurves would overwrite the value at the next advance, so the caller is told instead.
    if (curveDriven_[static_cast<std::size_t>(param)]) return AnimSetResult::CurveDriven;
    values_[static_cast<std::size_t>(param)] = v;
    // A direct set ends any damped movement; otherwise the next setDamped would start with the old
    // speed.
    velocities_[static_cast<std::size_t>(param)] = 0.0f;
    return AnimSetResult::Ok;
}

AnimSetResult AnimatorRuntime::setDamped(int param, float target, float dampTime, float dt) {
    if (!inRange(param, values_.size())) return AnimSetResult::Unknown;
    const auto p = static_cast<std::size_t>(param);
    if (def_->parameters[p].kind != AnimParamKind::Float) return AnimSetResult::WrongKind;
    if (curveDriven_[p]) return AnimSetResult::CurveDriven;
    // The velocity is kept per parameter between calls, so a smooth approach needs one call per
    // time step with that step's dt.
    values_[p] = criticalDamp(values_[p], target, velocities_[p], dampTime, dt);
    return AnimSetResult::Ok;
}

AnimSetResult AnimatorRuntime::setInt(int param, int v) {
    if (!inRange(param, values_.size())) return AnimSetResult::Unknown;
    if (def_->parameters[static_cast<std::size_t>(param)].kind != AnimParamKind::Int) return AnimSetResult::WrongKind;
    // Held as a float, which is exact for whole numbers up to 16,777,216, so Equals conditions
    // work on ints within that range.
    values_[static_cast<std::size_t>(param)] = static_cast<float>(v);
    return AnimSetResult::Ok;
}

AnimSetResult AnimatorRuntime::setBool(int param, bool v) {
    // No curve check is needed here, since bind lets curves drive Float parameters only.
    if (!inRange(param, values_.size())) return AnimSetResult::Unknown;
    if (def_->parameters[static_cast<std::size_t>(param)].kind != AnimParamKind::Bool) return AnimSetResult::WrongKind;
    values_[static_cast<std::size_t>(param)] = v ? 1.0f : 0.0f;
    return AnimSetResult::Ok;
}

AnimSetResult AnimatorRuntime::fire(int param) {
    if (!inRange(param, values_.size())) return AnimSetResult::Unknown;
    if (def_->parameters[static_cast<std::size_t>(param)].kind != AnimParamKind::Trigger) return AnimSetResult::WrongKind;
    // Stays set over any number of frames until a transition that tests it starts, or until
    // clearTrigger, reset or bind.
    values_[static_cast<std::size_t>(param)] = 1.0f;
    return AnimSetResult::Ok;
}

AnimSetResult AnimatorRuntime::clearTrigger(int param) {
    if (!inRange(param, values_.size())) return AnimSetResult::Unknown;
    if (def_->parameters[static_cast<std::size_t>(param)].kind != AnimParamKind::Trigger) return AnimSetResult::WrongKind;
    values_[static_cast<std::size_t>(param)] = 0.0f;
    return AnimSetResult::Ok;
}

float AnimatorRuntime::value(int param) const {
    return inRange(param, values_.size()) ? values_[static_cast<std::size_t>(param)] : 0.0f;
}

bool AnimatorRuntime::isCurveDriven(int param) const {
    return inRange(param, curveDriven_.size()) && curveDriven_[static_cast<std::size_t>(param)];
}

// ---------------------------------------------------------------- curve targets

int AnimatorRuntime::targetIndex(std::string_view name) const {
    if (!def_) return -1;
    for (std::size_t i = 0; i < def_->curveTargets.size(); ++i)
        if (def_->curveTargets[i] == name) return static_cast<int>(i);
    return -1;
}

void AnimatorRuntime::setTargetDefault(int target, float v) {
    // Takes effect at the next evaluation of the curves; the current target value is left as it
    // is.
    if (inRange(target, targetDefaults_.size())) targetDefaults_[static_cast<std::size_t>(target)] = v;
}

// ---------------------------------------------------------------- evaluation

float AnimatorRuntime::stateSpeed(int layer, int state) const {
    const StateDef& s = def_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    float speed = s.speed;
    // The parameter multiplies the authored speed: 1.5 with a parameter of 2 gives 3. A value of 0
    // freezes the state and a negative one plays it backwards.
    if (s.speedParameter >= 0) speed *= values_[static_cast<std::size_t>(s.speedParameter)];
    return speed;
}

void AnimatorRuntime::pushEvent(const ClipEvent* ev, int layer, float fraction) {
    // Keep the buffer in time order as events arrive (insertion sort: few events, no allocation).
    AnimFiredEvent fired{ev, layer, fraction};
    fired_.push_back(fired);
    std::size_t i = fired_.size() - 1;
    // The strict comparison keeps events of equal fraction in arrival order. Adding 0.5 to 0.2 and
    // 0.8 moves just the 0.8 back.
    while (i > 0 && fired_[i - 1].frameFraction > fraction) {
        fired_[i] = fired_[i - 1];
        --i;
    }
    fired_[i] = fired;
}

// Pushes the events of one state that lie between two unwrapped times. An event at `from` itself
// belongs to the previous step unless inclusive is set.
void AnimatorRuntime::collectEvents(int layerIndex, int state, float from, float to, bool inclusive) {
    const ClipDef& clip = *def_->layers[static_cast<std::size_t>(layerIndex)].states[static_cast<std::size_t>(state)].clip;
    // A state running backwards fires no events.
    if (clip.events.empty() || to < from) return;
    const float span = to - from;
    // Tells where in the frame the event lies: a step from 0.9 to 1.1 passes an event at 1.0 at
    // fraction 0.5. A step without length gives 0.
    auto fraction = [&](float t) { return span > 0.0f ? std::clamp((t - from) / span, 0.0f, 1.0f) : 0.0f; };
    // Both ends are shifted by the same slack, so consecutive steps meet without gap or overlap:
    // an event accepted just beyond the end of one step is left out at the start of the next.
    auto crossed = [&](float t) { return (inclusive ? t >= from : t > from + kTimeSlack) && t <= to + kTimeSlack; };
    if (!clip.loop) {
        // Time runs on past 1 without wrapping, so while the state plays forwards an event is
        // crossed once.
        for (const ClipEvent& ev : clip.events)
            if (crossed(ev.time)) pushEvent(&ev, layerIndex, fraction(ev.time));
        return;
    }
    const float first = std::floor(from);
    // The range holds up to five passes, because an event may lie before `from` in the first one.
    // From 0.5 to 10, an event at 0.25 misses pass 0 and fires in passes 1 to 4, while one at 0.75
    // fires in passes 0 to 3 and is then stopped by the count.
    const float last = std::min(std::floor(to + kTimeSlack), first + kMaxLoopsPerFrame);
    for (const ClipEvent& ev : clip.events) {
        int count = 0;
        for (float k = first; k <= last && count < kMaxLoopsPerFrame; k += 1.0f) {
            const float t = k + ev.time;
            if (crossed(t)) {
                pushEvent(&ev, layerIndex, fraction(t));
                ++count;
            }
        }
    }
}

void AnimatorRuntime::collectEntryEvents(int layerIndex, int state, float fraction) {
    const ClipDef& clip = *def_->layers[static_cast<std::size_t>(layerIndex)].states[static_cast<std::size_t>(state)].clip;
    for (const ClipEvent& ev : clip.events) {
        // Stopping at the first later event relies on the events being sorted by time.
        if (ev.time > 0.0f) break;
        pushEvent(&ev, layerIndex, fraction);
    }
}

void AnimatorRuntime::advanceState(int layerIndex, int state, float& nt, bool& inclusive, float dt) {
    const StateDef& s = def_->layers[static_cast<std::size_t>(layerIndex)].states[static_cast<std::size_t>(state)];
    const float from = nt;
    // Seconds become normalised time through the clip length: 0.1 s at speed 2 in a 0.5 s clip
    // adds 0.4. The speed parameter is the one left by setters and by the previous curve
    // evaluation.
    nt += dt * stateSpeed(layerIndex, state) / s.clip->length;
    const Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    // A layer of zero weight still moves on in time but fires nothing. The first layer fires
    // whatever its weight.
    if (layerIndex == 0 || layer.weight > 0.0f) collectEvents(layerIndex, state, from, nt, inclusive);
    // Entry events are due for one step only.
    inclusive = false;
}

// All conditions must hold, so an empty list is true; such a transition is governed by its exit
// time alone.
bool AnimatorRuntime::conditionsHold(const std::vector<TransitionCondition>& conditions) const {
    for (const TransitionCondition& c : conditions) {
        const float v = values_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEquals: ok = v != c.threshold; break;
            case ConditionMode::True: ok = v != 0.0f; break;
            case ConditionMode::False: ok = v == 0.0f; break;
        }
        if (!ok) return false;
    }
    return true;
}

namespace {
bool exitReached(const TransitionDef& tr, bool loop, float prevNt, float nt) {
    if (!tr.hasExitTime) return true;
    const float e = tr.exitTime;
    const float u = nt + kTimeSlack;
    // Here the time is counted from entry and stays reached once passed. On a looping clip an exit
    // time of 2.5 is reached in the middle of the third pass.
    if (!loop || e >= 1.0f) return u >= e;
    // Looping with e < 1: from e on in every loop, and also when a large step jumped over e.
    return u - std::floor(u) >= e || std::floor(prevNt + kTimeSlack - e) < std::floor(u - e);
}

bool usesTrigger(const TransitionDef& tr, const AnimControllerDef& def) {
    for (const TransitionCondition& c : tr.conditions)
        if (def.parameters[static_cast<std::size_t>(c.parameter)].kind == AnimParamKind::Trigger) return true;
    return false;
}
}  // namespace

// Starts at most one transition per call. Any transitions come before those of the current state,
// and within a list the first match wins, so the authored order is the priority.
bool AnimatorRuntime::tryTransitions(int layerIndex, float prevNt) {
    Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    const LayerDef& ldef = def_->layers[static_cast<std::size_t>(layerIndex)];
    const bool loop = ldef.states[static_cast<std::size_t>(layer.current)].clip->loop;
    for (const TransitionDef& tr : ldef.anyTransitions) {
        // An Any transition into the playing state would restart it every frame; only a trigger,
        // which the start consumes, may restart it.
        if (tr.to == layer.current && !usesTrigger(tr, *def_)) continue;
        if (conditionsHold(tr.conditions) && exitReached(tr, loop, prevNt, layer.nt)) {
            startTransition(layerIndex, tr);
            // Leave at once: starting a transition may have changed layer.current, on which both
            // loops depend.
            return true;
        }
    }
    for (const TransitionDef& tr : ldef.fromState[static_cast<std::size_t>(layer.current)]) {
        if (conditionsHold(tr.conditions) && exitReached(tr, loop, prevNt, layer.nt)) {
            startTransition(layerIndex, tr);
            return true;
        }
    }
    return false;
}

void AnimatorRuntime::startTransition(int layerIndex, const TransitionDef& tr) {
    // All triggers among the conditions are consumed, before any layer after this one is tested,
    // so one firing starts a transition in a single layer.
    for (const TransitionCondition& c : tr.conditions)
        if (def_->parameters[static_cast<std::size_t>(c.parameter)].kind == AnimParamKind::Trigger)
            values_[static_cast<std::size_t>(c.parameter)] = 0.0f;
    Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    const bool fires = layerIndex == 0 || layer.weight > 0.0f;
    if (tr.duration <= 0.0f) {
        layer.current = tr.to;
        layer.nt = 0.0f;
        layer.prevNt = 0.0f;
        // The entry events are pushed just below, so leaving the flag set would fire them again at
        // the next advance.
        layer.currentEntry = false;
        // Transitions are tested after the step, so the entry lies at the end of the frame,
        // fraction 1.
        if (fires) collectEntryEvents(layerIndex, tr.to, 1.0f);
        return;
    }
    // The current state keeps playing beside the new one until advance finds the duration used up.
    layer.next = tr.to;
    layer.nextNt = 0.0f;
    layer.nextEntry = false;
    layer.elapsed = 0.0f;
    layer.duration = tr.duration;
    if (fires) collectEntryEvents(layerIndex, tr.to, 1.0f);
}

// Steps the whole controller by dt seconds. Events of the previous frame are dropped first, so
// they must be read before the next call.
void AnimatorRuntime::advance(float dt) {
    fired_.clear();
    if (!def_) return;
    for (int l = 0; l < layerCount(); ++l) {
        Layer& layer = layers_[static_cast<std::size_t>(l)];
        layer.prevNt = layer.nt;
        // During a blend the outgoing state keeps moving and still fires its events.
        advanceState(l, layer.current, layer.nt, layer.currentEntry, dt);
        if (layer.next >= 0) {
            advanceState(l, layer.next, layer.nextNt, layer.nextEntry, dt);
            layer.elapsed += dt;
            // The slack lets a blend finish on the frame that reaches its duration exactly,
            // despite rounding.
            if (layer.elapsed + kTimeSlack >= layer.duration) {
                layer.current = layer.next;
                // The incoming state takes over at the time it has already reached rather than
                // starting again, so the pose does not jump.
                layer.prevNt = layer.nt = layer.nextNt;
                layer.next = -1;
                layer.elapsed = layer.duration = 0.0f;
            }
            continue;   // a running transition is never interrupted
        }
        // Tested after the step, so a transition sees this frame's time. A blend started here has
        // a share of 0 until the next advance.
        tryTransitions(l, layer.prevNt);
    }
    // Curves go first because they may write parameters that scale the root motion.
    evaluateCurves();
    evaluateRootMotion(dt);
}

void AnimatorRuntime::evaluateCurves() {
    const std::size_t targets = targetValues_.size();
    if (targets == 0) return;
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const Layer& layer = layers_[l];
        // The first layer is the base and counts fully whatever its weight; it also overwrites the
        // values of the previous frame.
        const float w = l == 0 ? 1.0f : std::clamp(layer.weight, 0.0f, 1.0f);
        if (w <= 0.0f) continue;
        const LayerDef& ldef = def_->layers[l];
        const StateCache& cur = cache_[l][static_cast<std::size_t>(layer.current)];
        const float curT = curveTime(layer.nt, ldef.states[static_cast<std::size_t>(layer.current)].clip->loop);
        const float a = layer.blend();
        const StateCache* nxt = layer.next >= 0 ? &cache_[l][static_cast<std::size_t>(layer.next)] : nullptr;
        const float nxtT =
            nxt ? curveTime(layer.nextNt, ldef.states[static_cast<std::size_t>(layer.next)].clip->loop) : 0.0f;
        for (std::size_t t = 0; t < targets; ++t) {
            const float def = targetDefaults_[t];
            const FloatCurve* c = cur.curveForTarget[t];
            // A state without a curve for this target contributes the target's default, on upper
            // layers as well.
            float v = c ? c->evaluate(curT) : def;
            if (nxt) {
                const FloatCurve* n = nxt->curveForTarget[t];
                // Moves from the outgoing to the incoming value by the blend share: 2 and 6 at
                // 0.25 give 3.
                v += ((n ? n->evaluate(nxtT) : def) - v) * a;
            }
            // Upper layers pull the result so far towards their own value: 10 below and 20 here at
            // weight 0.25 give 12.5.
            targetValues_[t] = l == 0 ? v : targetValues_[t] + (v - targetValues_[t]) * w;
        }
    }
    // Parameters are written once all layers are mixed, so no reader sees a partial value.
    // Transitions and state speeds pick them up at the next advance.
    for (std::size_t t = 0; t < targets; ++t)
        if (targetParam_[t] >= 0) values_[static_cast<std::size_t>(targetParam_[t])] = targetValues_[t];
}

// Comes from the first layer alone and covers just this step; it is rebuilt from zero each time,
// not accumulated.
void AnimatorRuntime::evaluateRootMotion(float dt) {
    root_ = AnimRootDelta{};
    if (layers_.empty()) return;
    const Layer& layer = layers_.front();
    const LayerDef& ldef = def_->layers.front();
    const float a = layer.blend();
    auto add = [&](int state, float weight) {
        if (weight <= 0.0f) return;
        const RootMotionDef& rm = ldef.states[static_cast<std::size_t>(state)].clip->rootMotion;
        const StateCache& c = cache_[0][static_cast<std::size_t>(state)];
        auto scale = [&](int i) { return c.scaleParam[i] >= 0 ? values_[static_cast<std::size_t>(c.scaleParam[i])] : 1.0f; };
        for (int i = 0; i < 3; ++i) root_.position[i] += weight * rm.velocity[i] * scale(i) * dt;
        root_.yawDegrees += weight * rm.yawRate * scale(3) * dt;
    };
    // The two shares add up to 1. A velocity of 2 over 0.5 s with a blend of 0.25 gives 0.75 from
    // the outgoing state, and the incoming one adds its quarter.
    add(layer.current, 1.0f - a);
    if (layer.next >= 0) add(layer.next, a);
}

// ---------------------------------------------------------------- layers and states

int AnimatorRuntime::layerCount() const { return static_cast<int>(layers_.size()); }

int AnimatorRuntime::layerIndex(std::string_view name) const { return def_ ? def_->layerIndex(name) : -1; }

float AnimatorRuntime::layerWeight(int layer) const {
    return inRange(layer, layers_.size()) ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void AnimatorRuntime::setLayerWeight(int layer, float weight) {
    // Kept within 0 to 1, as the layer mix expects. For the first layer the value is stored but
    // changes neither curves nor events.
    if (inRange(layer, layers_.size())) layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// During a blend this is still the outgoing state. The view points into the bound definition, so
// it must not be kept beyond the next bind.
AnimStateView AnimatorRuntime::currentState(int layer) const {
    if (!inRange(layer, layers_.size())) return {};
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    const StateDef& s = def_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.current)];
    return {&s, l.nt, s.clip->length, s.clip->loop};
}

AnimStateView AnimatorRuntime::nextState(int layer) const {
    if (!inRange(layer, layers_.size())) return {};
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    // Outside a blend the view has no state.
    if (l.next < 0) return {};
    const StateDef& s = def_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.next)];
    return {&s, l.nextNt, s.clip->length, s.clip->loop};
}

bool AnimatorRuntime::inTransition(int layer) const {
    return inRange(layer, layers_.size()) && layers_[static_cast<std::size_t>(layer)].next >= 0;
}

float AnimatorRuntime::previousNormalizedTime(int layer) const {
    return inRange(layer, layers_.size()) ? layers_[static_cast<std::size_t>(layer)].prevNt : 0.0f;
}

int AnimatorRuntime::stateIndex(int layer, std::uint32_t nameHash) const {
    if (!def_ || !inRange(layer, layers_.size())) return -1;
    const LayerDef& l = def_->layers[static_cast<std::size_t>(layer)];
    for (std::size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].hash == nameHash) return static_cast<int>(i);
    return -1;
}

// Switches at once, cutting off a running blend. The events at the target time fire at the next
// advance, not in this call.
bool AnimatorRuntime::jumpTo(int layer, int state, float normalizedTime) {
    if (!inRange(layer, layers_.size()) ||
        !inRange(state, def_->layers[static_cast<std::size_t>(layer)].states.size()))
        return false;
    enterPending(layers_[static_cast<std::size_t>(layer)], state, normalizedTime);
    return true;
}

bool AnimatorRuntime::blendTo(int layer, int state, float duration) {
    // Without a duration there is nothing to blend, so this becomes a jump to the start of the
    // state.
    if (duration <= 0.0f) return jumpTo(layer, state, 0.0f);
    if (!inRange(layer, layers_.size()) ||
        !inRange(state, def_->layers[static_cast<std::size_t>(layer)].states.size()))
        return false;
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (l.next >= 0) {
        // A requested blend replaces a running one: the state being blended in becomes the source.
        l.current = l.next;
        l.nt = l.prevNt = l.nextNt;
        // Carries over entry events still due: when two blends are requested before an advance,
        // the first target has not fired its own yet.
        l.currentEntry = l.nextEntry;
    }
    l.next = state;
    l.nextNt = 0.0f;
    l.nextEntry = true;   // its entry events fire at the next advance
    // Progress restarts from zero, so after a replaced blend the former incoming state has the
    // full share at first.
    l.elapsed = 0.0f;
    l.duration = duration;
    return true;
}

}  // namespace engine
