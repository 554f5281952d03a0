#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <vector>

#include "engine/tween/ease.h"

namespace engine {

class Tweens;

// Up to four animated floats: a float, a 2D or 3D vector or a colour.
struct TweenValue {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

enum class LoopType : std::uint8_t {
    Restart,      // every loop runs start -> end again
    Yoyo,         // loops alternate direction; each direction counts as one loop
    Incremental,  // every loop continues from where the last one ended
};

// Handle to one tween or sequence living in a `Tweens` runner. Cheap to copy; every call on a
// handle whose tween was killed (or on an empty handle) does nothing and reads as inactive.
class Tween {
public:
    Tween() = default;

    // Options (set them right after creation, before the tween first updates)
    Tween& setEase(Ease ease);
    Tween& setEaseCurve(std::function<float(float)> curve);   // progress 0..1 -> eased value
    Tween& setDelay(float seconds);                           // before the first loop only
    Tween& setLoops(int count, LoopType type = LoopType::Restart);  // -1 = endless
    Tween& setRelative(bool relative = true);   // the end value is added to the start value
    Tween& setUnscaled(bool unscaled = true);   // runs on real time, also at time scale 0
    Tween& setAutoKill(bool autoKill);          // on by default: a completed tween goes away
    // From-tween: `value` becomes the start and is written at once; the end is the current value.
    Tween& from(TweenValue value, bool relative = false);
    Tween& from(float value, bool relative = false);

    // Callbacks; `alive` (optional) is the owner's liveness: a dead owner's callback is skipped.
    using Callback = std::function<void()>;
    using Alive = std::function<bool()>;
    Tween& onStart(Callback fn, Alive alive = {});
    Tween& onUpdate(Callback fn, Alive alive = {});
    Tween& onStepComplete(Callback fn, Alive alive = {});
    Tween& onComplete(Callback fn, Alive alive = {});
    Tween& onKill(Callback fn, Alive alive = {});

    // Control
    void play();
    void playBackwards();                  // runs back towards the start, then pauses there
    void pause();
    void restart(bool includeDelay = true);
    void rewind();                         // back to the start value, paused
    void complete();                       // jump to the end, then the complete callback
    void kill(bool completeFirst = false);

    // State
    bool isActive() const;                 // not killed
    bool isPlaying() const;
    bool isComplete() const;
    float elapsed() const;                 // seconds into the loops, without the delay
    float duration() const;                // one loop, without the delay

    // Sequences (only on a handle made by Tweens::sequence()). A sequence owns the tweens put in
    // it: they no longer run on their own and die with it.
    Tween& append(Tween tween);
    Tween& join(Tween tween);              // runs alongside the last appended or inserted one
    Tween& insert(float at, Tween tween);
    Tween& appendInterval(float seconds);
    Tween& prependInterval(float seconds);
    Tween& appendCallback(Callback fn, Alive alive = {});
    Tween& insertCallback(float at, Callback fn, Alive alive = {});

    explicit operator bool() const { return isActive(); }
    bool operator==(const Tween& other) const = default;

private:
    friend class Tweens;
    Tween& hook(int which, Callback fn, Alive alive);
    Tween(Tweens* owner, std::uint32_t slot, std::uint32_t generation)
        : owner_(owner), slot_(slot), generation_(generation) {}

    Tweens* owner_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// Runs tweens in creation order, once per frame after the per-frame calls. Several tweens on one
// property all write, so the later-created one wins.
class Tweens {
public:
    using Getter = std::function<TweenValue()>;
    using Setter = std::function<void(const TweenValue&)>;
    using Alive = std::function<bool()>;

    Tweens();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Creation. `alive` reports whether the target still exists: once it reads false the tween
    // ends silently (no callbacks). The start value is read when the tween starts.
    Tween to(Getter get, Setter set, TweenValue end, float duration, Alive alive = {});
    Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration,
             Alive alive = {});
    // Punch about the value read at start: offset(t) = punch * (1 - t) * sin(pi * vibrato * t),
    // negative lobes scaled by `elasticity`; it ends exactly on the base value.
    Tween punch(Getter get, Setter set, TweenValue punch, float duration, float vibrato,
                float elasticity, Alive alive = {});
    Tween sequence();

    // Kills every tween created with this target key (see `setTarget`), optionally completing.
    int killTarget(const void* target, bool completeFirst = false);
    void setTarget(Tween tween, const void* target);
    int activeCount() const;

    // One frame: scaled tweens advance by `dt`, unscaled ones by `unscaledDt`.
    void update(float dt, float unscaledDt);
    void clear();

private:
    friend class Tween;
    struct Record;
    struct Child;

    Record* get(const Tween& handle) const;
    Tween handleOf(std::uint32_t slot);
    std::uint32_t allocate();
    void startRecord(Record& r);
    // Puts `r` at `time` seconds since it was played (delay included); fires callbacks.
    void gotoTime(Record& r, float time, bool allowCallbacks);
    void applyProgress(Record& r, int loop, float fraction);
    void completeRecord(Record& r);
    void killRecord(Record& r, bool silent);
    void resetRecord(Record& r);
    static bool fire(Record& r, int hook);
    float fullDuration(const Record& r) const;
    void sequenceAdd(Record& seq, float at, std::uint32_t childSlot, bool isJoin);

    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::uint32_t> order_;     // top-level tweens in creation order
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> pendingFree_;   // killed outside the order list, freed after update
    bool updating_ = false;
};

}  // namespace engine
