/*
 * Runs tweens that move values over time, alone or nested in sequences. A handle finds its record
 * by slot and generation and has no effect once the record is gone. update advances the clocks of
 * playing top-level records and hands them to gotoTime, which captures start values, writes
 * through applyProgress and fires hooks. A sequence has no value of its own: applyProgress turns
 * its position into times for its children. Callbacks can kill or create tweens, so active is
 * rechecked after them and slots are recycled only at the end of update.
 */
#include "engine/tween/tween.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace engine {

namespace {
constexpr std::uint32_t noParent = std::numeric_limits<std::uint32_t>::max();

enum class Kind : std::uint8_t { Lerp, Punch, Sequence };
enum TweenHook : int { StartHook, UpdateHook, StepHook, CompleteHook, KillHook, HookCount };

struct Bound {
    Tween::Callback fn;
    Tween::Alive alive;
};
}  // namespace

struct Tweens::Child {
    float at = 0.0f;
    std::uint32_t slot = noParent;   // noParent for a callback
    Bound callback;
};

// State of one tween, wiped whole when its slot is reused. active says the tween lives; inOrder
// says order_ still lists the slot, which decides how the slot is freed after a kill.
struct Tweens::Record {
    std::uint32_t generation = 0;
    std::uint32_t slot = 0;
    bool active = false;
    bool inOrder = false;
    Kind kind = Kind::Lerp;
    std::uint32_t parent = noParent;
    const void* target = nullptr;

    Getter getter;
    Setter setter;
    Alive alive;

    // given is what the caller passed: an end, an offset or a punch strength. The other three are
    // worked out from it when the tween starts, or set by from().
    TweenValue start, end, change, given;
    float vibrato = 1.0f;
    float elasticity = 1.0f;

    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = defaultEase;
    std::function<float(float)> curve;

    bool relative = false;
    bool startKnown = false;   // a from-tween knows its start before it starts
    bool unscaled = false;
    bool autoKill = true;

    bool playing = true;
    bool reversed = false;
    bool started = false;
    bool completed = false;
    float time = 0.0f;         // since play, delay included
    int completedLoops = 0;

    Bound hooks[HookCount];

    std::vector<Child> children;
    float lastInsertAt = 0.0f;
    // Below zero so that a callback at 0 counts as crossed on the first update.
    float innerTime = -1.0f;   // the sequence's own position last update
    int innerLoop = 0;
};

struct Tweens::State {
    // A deque keeps references to records valid when a callback adds a tween in the middle of an
    // update; a vector could move them.
    std::deque<Record> records;
    std::uint32_t nextGeneration = 1;   // never reused, so stale handles stay stale after clear()
};

// ------------------------------------------------------------------------------------ handle

Tweens::Record* Tweens::get(const Tween& h) const {
    if (h.owner_ != this || h.slot_ >= state_->records.size()) return nullptr;
    Record& r = state_->records[h.slot_];
    return r.active && r.generation == h.generation_ ? &r : nullptr;
}

// Declares r as the live record or null. It fits an if condition as well as a statement, and each
// call looks the record up afresh, so a stale handle changes nothing.
#define TWEEN_RECORD(r)                                   \
    Tweens::Record* r = owner_ ? owner_->get(*this) : nullptr

Tween& Tween::setEase(Ease ease) {
    if (TWEEN_RECORD(r)) r->ease = ease;
    return *this;
}
Tween& Tween::setEaseCurve(std::function<float(float)> curve) {
    if (TWEEN_RECORD(r)) { r->ease = Ease::Curve; r->curve = std::move(curve); }
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    if (TWEEN_RECORD(r)) r->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::setLoops(int count, LoopType type) {
    if (TWEEN_RECORD(r)) { r->loops = count < 0 ? -1 : std::max(1, count); r->loopType = type; }
    return *this;
}
Tween& Tween::setRelative(bool relative) {
    if (TWEEN_RECORD(r)) r->relative = relative;
    return *this;
}
Tween& Tween::setUnscaled(bool unscaled) {
    if (TWEEN_RECORD(r)) r->unscaled = unscaled;
    return *this;
}
Tween& Tween::setAutoKill(bool autoKill) {
    if (TWEEN_RECORD(r)) r->autoKill = autoKill;
    return *this;
}
Tween& Tween::from(TweenValue value, bool relative) {
    TWEEN_RECORD(r);
    if (!r || r->kind != Kind::Lerp || !r->getter) return *this;
    // The end becomes the current value; the given value (or current + given) is the start,
    // written right away so nothing shows the end value for a frame.
    r->end = r->getter();
    // With a current value of 10, from(4) runs 4 to 10 with change 6; a relative 4 runs 14 to 10
    // with change -4.
    for (int i = 0; i < 4; ++i) {
        r->start.v[i] = relative ? r->end.v[i] + value.v[i] : value.v[i];
        r->change.v[i] = r->end.v[i] - r->start.v[i];
    }
    r->relative = false;
    r->startKnown = true;
    if (r->setter) r->setter(r->start);
    return *this;
}
Tween& Tween::from(float value, bool relative) { return from(TweenValue{{value, 0, 0, 0}}, relative); }

Tween& Tween::hook(int which, Callback fn, Alive alive) {
    if (TWEEN_RECORD(r)) r->hooks[which] = Bound{std::move(fn), std::move(alive)};
    return *this;
}
Tween& Tween::onStart(Callback fn, Alive alive) { return hook(StartHook, std::move(fn), std::move(alive)); }
Tween& Tween::onUpdate(Callback fn, Alive alive) { return hook(UpdateHook, std::move(fn), std::move(alive)); }
Tween& Tween::onStepComplete(Callback fn, Alive alive) { return hook(StepHook, std::move(fn), std::move(alive)); }
Tween& Tween::onComplete(Callback fn, Alive alive) { return hook(CompleteHook, std::move(fn), std::move(alive)); }
Tween& Tween::onKill(Callback fn, Alive alive) { return hook(KillHook, std::move(fn), std::move(alive)); }

// The control calls ignore a child, since its sequence sets its time. A completed tween needs
// restart, rewind or playBackwards before it can run again.
void Tween::play() {
    if (TWEEN_RECORD(r); r && r->parent == noParent && !r->completed) {
        r->playing = true;
        r->reversed = false;
    }
}
void Tween::playBackwards() {
    TWEEN_RECORD(r);
    if (!r || r->parent != noParent || !r->started) return;
    if (r->completed) {
        // Back from the end of the last loop.
        r->completed = false;
        r->time = owner_->fullDuration(*r);
        r->completedLoops = r->loops < 0 ? 0 : r->loops;
    }
    r->playing = true;
    r->reversed = true;
}
void Tween::pause() {
    if (TWEEN_RECORD(r); r && r->parent == noParent) r->playing = false;
}

// Start values captured earlier are kept, not read again. Without the delay, the start is applied
// at once instead of on the next update.
void Tween::restart(bool includeDelay) {
    TWEEN_RECORD(r);
    if (!r || r->parent != noParent) return;
    owner_->resetRecord(*r);
    r->time = includeDelay ? 0.0f : r->delay;
    r->playing = true;
    if (!includeDelay) owner_->gotoTime(*r, r->time, true);
}

void Tween::rewind() {
    TWEEN_RECORD(r);
    if (!r || r->parent != noParent) return;
    owner_->resetRecord(*r);
    r->time = 0.0f;
    r->playing = false;
}

void Tween::complete() {
    TWEEN_RECORD(r);
    if (!r || r->parent != noParent || r->completed) return;
    owner_->completeRecord(*r);
}

void Tween::kill(bool completeFirst) {
    TWEEN_RECORD(r);
    if (!r || r->parent != noParent) return;
    if (completeFirst && !r->completed) {
        owner_->completeRecord(*r);
        if (!r->active) return;   // auto-kill already took it
    }
    owner_->killRecord(*r, false);
}

bool Tween::isActive() const { return owner_ && owner_->get(*this); }
bool Tween::isPlaying() const {
    TWEEN_RECORD(r);
    return r && r->playing && !r->completed;
}
bool Tween::isComplete() const {
    TWEEN_RECORD(r);
    return r && r->completed;
}
float Tween::elapsed() const {
    TWEEN_RECORD(r);
    if (!r) return 0.0f;
    const float p = std::max(0.0f, r->time - r->delay);
    return r->loops < 0 ? p : std::min(p, owner_->fullDuration(*r) - r->delay);
}
float Tween::duration() const {
    TWEEN_RECORD(r);
    return r ? r->duration : 0.0f;
}

// The child must be a live, unowned tween of the same runner and the sequence must not have
// started; otherwise the call is ignored. After 2 seconds of content, a tween of 1 second with
// delay 0.5 goes in at 2 and the duration becomes 3.5.
Tween& Tween::append(Tween tween) {
    TWEEN_RECORD(r);
    Tweens::Record* c = owner_ ? owner_->get(tween) : nullptr;
    if (r && c && r->kind == Kind::Sequence && c != r && c->parent == noParent && !r->started)
        owner_->sequenceAdd(*r, r->duration, tween.slot_, false);
    return *this;
}
// Starts together with the tween last appended or inserted, since callbacks and trailing intervals
// leave lastInsertAt alone.
Tween& Tween::join(Tween tween) {
    TWEEN_RECORD(r);
    Tweens::Record* c = owner_ ? owner_->get(tween) : nullptr;
    if (r && c && r->kind == Kind::Sequence && c != r && c->parent == noParent && !r->started)
        owner_->sequenceAdd(*r, r->lastInsertAt, tween.slot_, true);
    return *this;
}
Tween& Tween::insert(float at, Tween tween) {
    TWEEN_RECORD(r);
    Tweens::Record* c = owner_ ? owner_->get(tween) : nullptr;
    if (r && c && r->kind == Kind::Sequence && c != r && c->parent == noParent && !r->started)
        owner_->sequenceAdd(*r, std::max(0.0f, at), tween.slot_, false);
    return *this;
}
Tween& Tween::appendInterval(float seconds) {
    if (TWEEN_RECORD(r); r && r->kind == Kind::Sequence && !r->started)
        r->duration += std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::prependInterval(float seconds) {
    TWEEN_RECORD(r);
    if (!r || r->kind != Kind::Sequence || r->started) return *this;
    const float s = std::max(0.0f, seconds);
    // Everything already placed moves by the same amount, so relative timing holds: entries at 0
    // and 1 with s = 0.5 go to 0.5 and 1.5.
    for (Tweens::Child& c : r->children) c.at += s;
    r->duration += s;
    r->lastInsertAt += s;
    return *this;
}
Tween& Tween::appendCallback(Callback fn, Alive alive) {
    TWEEN_RECORD(r);
    if (r) insertCallback(r->duration, std::move(fn), std::move(alive));
    return *this;
}
Tween& Tween::insertCallback(float at, Callback fn, Alive alive) {
    TWEEN_RECORD(r);
    if (!r || r->kind != Kind::Sequence || r->started) return *this;
    Tweens::Child c;
    c.at = std::max(0.0f, at);
    c.callback = Bound{std::move(fn), std::move(alive)};
    r->children.push_back(std::move(c));
    r->duration = std::max(r->duration, at);
    return *this;
}

#undef TWEEN_RECORD

// ------------------------------------------------------------------------------------ runner

Tweens::Tweens() : state_(std::make_unique<State>()) {}
Tweens::~Tweens() = default;

Tween Tweens::handleOf(std::uint32_t slot) {
    return Tween(this, slot, state_->records[slot].generation);
}

// Assigning a blank Record drops the old callbacks, and the new generation cuts off handles to the
// previous tween.
std::uint32_t Tweens::allocate() {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        state_->records[slot] = Record{};
    } else {
        slot = static_cast<std::uint32_t>(state_->records.size());
        state_->records.emplace_back();
    }
    Record& r = state_->records[slot];
    r.slot = slot;
    r.generation = state_->nextGeneration++;
    r.active = true;
    r.inOrder = true;
    order_.push_back(slot);
    return slot;
}

Tween Tweens::to(Getter get, Setter set, TweenValue end, float duration, Alive alive) {
    const std::uint32_t slot = allocate();
    Record& r = state_->records[slot];
    r.kind = Kind::Lerp;
    r.getter = std::move(get);
    r.setter = std::move(set);
    r.alive = std::move(alive);
    r.given = end;
    r.duration = std::max(0.0f, duration);
    return handleOf(slot);
}

Tween Tweens::to(std::function<float()> get, std::function<void(float)> set, float end,
                 float duration, Alive alive) {
    return to([g = std::move(get)] { return TweenValue{{g(), 0, 0, 0}}; },
              [s = std::move(set)](const TweenValue& v) { s(v.v[0]); },
              TweenValue{{end, 0, 0, 0}}, duration, std::move(alive));
}

Tween Tweens::punch(Getter get, Setter set, TweenValue amount, float duration, float vibrato,
                    float elasticity, Alive alive) {
    Tween t = to(std::move(get), std::move(set), amount, duration, std::move(alive));
    Record& r = state_->records[t.slot_];
    r.kind = Kind::Punch;
    r.vibrato = vibrato;
    r.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return t;
}

Tween Tweens::sequence() {
    const std::uint32_t slot = allocate();
    Record& r = state_->records[slot];
    r.kind = Kind::Sequence;
    r.ease = Ease::Linear;
    return handleOf(slot);
}

void Tweens::setTarget(Tween tween, const void* target) {
    if (Record* r = get(tween)) r->target = target;
}

int Tweens::killTarget(const void* target, bool completeFirst) {
    // Tweens without a target store null, so a null argument would match them all.
    if (!target) return 0;
    int killed = 0;
    // Callbacks may append to order_ meanwhile, so the loop goes by index; killing removes no
    // entries, so none is skipped.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Record& r = state_->records[order_[i]];
        if (!r.active || r.parent != noParent || r.target != target) continue;
        if (completeFirst && !r.completed) completeRecord(r);
        if (r.active) killRecord(r, false);
        ++killed;
    }
    return killed;
}

int Tweens::activeCount() const {
    int n = 0;
    for (std::uint32_t slot : order_) {
        const Record& r = state_->records[slot];
        if (r.active && r.parent == noParent) ++n;
    }
    return n;
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. An endless
// tween counts as one pass.
float Tweens::fullDuration(const Record& r) const {
    return r.delay + r.duration * static_cast<float>(r.loops < 0 ? 1 : r.loops);
}

void Tweens::sequenceAdd(Record& seq, float at, std::uint32_t childSlot, bool isJoin) {
    Record& c = state_->records[childSlot];
    c.parent = seq.slot;
    c.playing = true;
    if (c.loops < 0) c.loops = 1;   // an endless child would make the sequence endless
    Child entry;
    entry.at = at;
    entry.slot = childSlot;
    seq.children.push_back(std::move(entry));
    if (!isJoin) seq.lastInsertAt = at;
    // The child's delay, duration and loops are read only here, so they must be set before it is
    // added. At 1, a child with delay 0.5, duration 1 and 2 loops ends at 3.5.
    seq.duration = std::max(seq.duration, at + fullDuration(c));
}

// Fires a hook; false once the record died inside it.
bool Tweens::fire(Tweens::Record& r, int hook) {
    Bound& b = r.hooks[hook];
    if (b.fn && (!b.alive || b.alive())) b.fn();
    return r.active;
}

// Runs once the delay is over, so a tween begins from the value the property has by then. With
// start 3 and given 5, the end is 5 and the change 2, or 8 and 5 when relative. A punch ends on
// its start and takes given as its swing.
void Tweens::startRecord(Record& r) {
    r.started = true;
    if (r.kind == Kind::Sequence) return;
    if (!r.startKnown) {
        if (r.getter) r.start = r.getter();
        for (int i = 0; i < 4; ++i) {
            if (r.kind == Kind::Punch) {
                r.change.v[i] = r.given.v[i];
                r.end.v[i] = r.start.v[i];
            } else {
                r.end.v[i] = r.relative ? r.start.v[i] + r.given.v[i] : r.given.v[i];
                r.change.v[i] = r.end.v[i] - r.start.v[i];
            }
        }
        r.startKnown = true;
    }
}

void Tweens::applyProgress(Record& r, int loop, float fraction) {
    const bool backwards = r.loopType == LoopType::Yoyo && (loop % 2) == 1;
    const float f = backwards ? 1.0f - fraction : fraction;
    if (r.kind == Kind::Sequence) {
        if (r.loopType == LoopType::Restart && loop != r.innerLoop) {
            // A new loop of a restarting sequence: put its tweens back and replay its callbacks.
            resetRecord(r);
        }
        r.innerLoop = loop;
        const float inner = f * r.duration;
        const float before = r.innerTime;
        r.innerTime = inner;
        for (std::size_t i = 0; i < r.children.size() && r.active; ++i) {
            Child& c = r.children[i];
            if (c.slot == noParent) {
                // The span counts its later end but not its earlier one, so landing on a callback
                // and then moving on fires it once. Going from 0.9 to 1.1 fires one at 1.0, and so
                // does the way back.
                const bool crossed = before < inner ? (c.at > before && c.at <= inner)
                                                    : (c.at <= before && c.at > inner);
                if (crossed && c.callback.fn && (!c.callback.alive || c.callback.alive())) c.callback.fn();
                continue;
            }
            // Children die only with their sequence, as kill and killTarget pass over them, so the
            // slot still holds the same tween. A child at 2 gets time 0.5 when the sequence is at
            // 2.5.
            Record& child = state_->records[c.slot];
            if (child.active) gotoTime(child, inner - c.at, true);
        }
        return;
    }
    if (!r.setter) return;
    float offset[4] = {0, 0, 0, 0};
    // Each pass begins where the last one ended: for 0 to 5, loop 2 adds 10 and runs 10 to 15.
    if (r.loopType == LoopType::Incremental)
        for (int i = 0; i < 4; ++i) offset[i] = r.change.v[i] * static_cast<float>(loop);
    TweenValue out;
    if (r.kind == Kind::Punch) {
        if (f >= 1.0f || f <= 0.0f) {
            out = r.start;   // a punch begins and ends exactly on its base
        } else {
            // vibrato is the number of half swings, which fade by 1 - f, and elasticity scales the
            // negative ones. With vibrato 2 and elasticity 0.5, f = 0.25 gives 0.75 of change and
            // f = 0.75 gives -0.125.
            float wave = std::sin(mathf::pi * r.vibrato * f);
            if (wave < 0.0f) wave *= r.elasticity;
            for (int i = 0; i < 4; ++i) out.v[i] = r.start.v[i] + r.change.v[i] * (1.0f - f) * wave;
        }
    } else if (f >= 1.0f) {
        for (int i = 0; i < 4; ++i) out.v[i] = r.end.v[i] + offset[i];
    } else if (f <= 0.0f) {
        for (int i = 0; i < 4; ++i) out.v[i] = r.start.v[i] + offset[i];
    } else {
        // The exact ends were handled above without the ease, so a custom curve that misses 0 or 1
        // still lands right. An empty curve falls back to evaluateEase, which is linear for Curve.
        const float e = r.ease == Ease::Curve && r.curve ? r.curve(f) : evaluateEase(r.ease, f);
        for (int i = 0; i < 4; ++i) out.v[i] = r.start.v[i] + offset[i] + r.change.v[i] * e;
    }
    r.setter(out);
}

// Time includes the delay: update passes the record's clock, a sequence its position less the
// child's offset. The order is start hook, value, update hook, step hooks, complete hook, and a
// hook that kills the record ends the call.
void Tweens::gotoTime(Record& r, float time, bool allowCallbacks) {
    if (time < r.delay) {
        // Only a sequence playing backwards brings a started child before its start.
        if (r.started && r.parent != noParent) applyProgress(r, 0, 0.0f);
        return;
    }
    if (!r.started) {
        startRecord(r);
        if (allowCallbacks && !fire(r, StartHook)) return;
    }
    const float p = time - r.delay;
    const bool endless = r.loops < 0;
    const float total = endless ? 0.0f : r.duration * static_cast<float>(r.loops);
    const bool done = !endless && p >= total;
    int loop = 0;
    // Stays 1 when the tween is done or a pass has no length, which avoids dividing by 0 and shows
    // the end. Duration 2 at p = 5 gives loop 2 and fraction 0.5.
    float fraction = 1.0f;
    if (done) {
        // The last pass decides the final value: a yoyo of 2 loops finishes on loop 1, run back,
        // at its start value.
        loop = r.loops - 1;
    } else if (r.duration > 0.0f) {
        loop = static_cast<int>(std::floor(p / r.duration));
        fraction = (p - static_cast<float>(loop) * r.duration) / r.duration;
        // Exactly on a loop boundary the finished loop shows its end; the next one starts after.
        if (fraction <= 0.0f && loop > 0) { --loop; fraction = 1.0f; }
    }
    applyProgress(r, loop, fraction);
    if (!r.active) return;
    if (allowCallbacks && !fire(r, UpdateHook)) return;
    const int finished = done ? r.loops : loop;
    while (r.completedLoops < finished) {
        ++r.completedLoops;
        if (allowCallbacks && !fire(r, StepHook)) return;
    }
    if (done && !r.completed) {
        r.completed = true;
        if (r.parent == noParent) r.playing = false;
        if (allowCallbacks) fire(r, CompleteHook);
    }
}

// Works on a paused tween or one still in its delay. Starting it first captures the values that
// the final write needs.
void Tweens::completeRecord(Record& r) {
    if (!r.started) {
        startRecord(r);
        if (!fire(r, StartHook)) return;
    }
    const float end = r.loops < 0 ? r.delay + r.duration : fullDuration(r);
    if (r.loops < 0) {
        // An endless tween completes at the end of its current pass.
        applyProgress(r, 0, 1.0f);
        r.completed = true;
        r.playing = false;
        if (!fire(r, CompleteHook)) return;
    } else {
        r.time = end;
        gotoTime(r, end, true);
    }
    // update passes over completed records, so the auto-kill has to happen here.
    if (r.active && r.completed && r.autoKill) killRecord(r, false);
}

// Puts the start value back and clears completion, but leaves started set, so the start hook does
// not fire a second time. A tween that has not started writes nothing.
void Tweens::resetRecord(Record& r) {
    if (r.kind == Kind::Sequence) {
        // Later children first, so that where two write one property the earliest start wins.
        for (auto it = r.children.rbegin(); it != r.children.rend(); ++it)
            if (it->slot != noParent) resetRecord(state_->records[it->slot]);
        r.innerTime = -1.0f;
        r.innerLoop = 0;
    } else if (r.started) {
        applyProgress(r, 0, 0.0f);
    }
    r.completed = false;
    r.completedLoops = 0;
}

void Tweens::killRecord(Record& r, bool silent) {
    if (!r.active) return;
    // Cleared before the hook runs, so a kill from inside it returns at once.
    r.active = false;
    if (!silent) {
        Bound& b = r.hooks[KillHook];
        if (b.fn && (!b.alive || b.alive())) b.fn();
    }
    for (Child& c : r.children)
        if (c.slot != noParent) killRecord(state_->records[c.slot], true);
    // The record keeps its callbacks until the slot is reused after the update: one of them may
    // be running right now.
    if (!r.inOrder) pendingFree_.push_back(r.slot);
}

void Tweens::update(float dt, float unscaledDt) {
    // Tweens created during this update (from callbacks) first run next frame.
    const std::size_t count = order_.size();
    updating_ = true;
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = state_->records[order_[i]];
        if (!r.active || r.parent != noParent) continue;
        // The guard is asked before the getter or setter can run, and a tween whose guard fails
        // goes without its kill hook.
        if (r.alive && !r.alive()) { killRecord(r, true); continue; }
        if (!r.playing || r.completed) continue;
        if (r.reversed) {
            // Backwards: no callbacks; at the start it writes the start value and pauses.
            r.time -= r.unscaled ? unscaledDt : dt;
            if (r.time <= r.delay) {
                resetRecord(r);
                r.time = r.delay;
                r.playing = false;
                r.reversed = false;
            } else {
                const float p = r.time - r.delay;
                const int loop = r.duration > 0.0f ? static_cast<int>(std::floor(p / r.duration)) : 0;
                const float fraction = r.duration > 0.0f ? (p - static_cast<float>(loop) * r.duration) / r.duration : 1.0f;
                r.completedLoops = loop;
                applyProgress(r, loop, fraction);
            }
            continue;
        }
        r.time += r.unscaled ? unscaledDt : dt;
        gotoTime(r, r.time, true);
        if (r.active && r.completed && r.autoKill) killRecord(r, false);
    }
    updating_ = false;
    // Drop dead and adopted entries in place, keeping creation order.
    std::size_t out = 0;
    // Entries added during the update are swept too. An adopted child leaves order_ but keeps its
    // slot, since its sequence still points at it.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const std::uint32_t slot = order_[i];
        Record& r = state_->records[slot];
        if (r.active && r.parent == noParent) { order_[out++] = slot; continue; }
        // A slot killed while order_ lists it is freed here; a child dropped from order_ earlier
        // goes through pendingFree_ instead, so neither is freed twice.
        r.inOrder = false;
        if (!r.active) freeSlots_.push_back(slot);
    }
    order_.resize(out);
    // The loop's callbacks have returned by now, so allocate may overwrite the killed records.
    freeSlots_.insert(freeSlots_.end(), pendingFree_.begin(), pendingFree_.end());
    pendingFree_.clear();
}

void Tweens::clear() {
    state_->records.clear();
    order_.clear();
    freeSlots_.clear();
    pendingFree_.clear();
}

}  // namespace engine
