/*
 * Keeps the playback state for a set of clips: a current clip, an outgoing one during a blend, and
 * the time of each. setClips comes first and builds one shared target list, so that clips with
 * different curves can blend target by target. Each advance moves the times, collects the crossed
 * events in order and samples one value per target for the caller to read.
 */
#include "engine/anim/clip_player_runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_clip.h"

namespace engine {

namespace {
constexpr int kMaxLoopsPerFrame = 4;
}

void ClipPlayerRuntime::setClips(std::vector<std::shared_ptr<const ClipDef>> clips) {
    clips_ = std::move(clips);
    targets_.clear();
    curveOf_.clear();
    std::size_t mostEvents = 0;
    // The first pass gathers the union of all curve targets, without duplicates. The second can
    // then map each target to a clip's curve index, or -1 where the clip has none.
    for (const auto& c : clips_) {
        for (const FloatCurve& curve : c->curves)
            if (std::find(targets_.begin(), targets_.end(), curve.target) == targets_.end()) targets_.push_back(curve.target);
        mostEvents = std::max(mostEvents, c->events.size());
    }
    for (const auto& c : clips_) {
        std::vector<int> map(targets_.size(), -1);
        for (std::size_t i = 0; i < c->curves.size(); ++i) {
            const auto it = std::find(targets_.begin(), targets_.end(), c->curves[i].target);
            map[static_cast<std::size_t>(it - targets_.begin())] = static_cast<int>(i);
        }
        curveOf_.push_back(std::move(map));
    }
    defaults_.assign(targets_.size(), 0.0f);
    values_.assign(targets_.size(), 0.0f);
    fired_.clear();
    // Room for two clips at once during a blend, so that push doesn't have to allocate while
    // playing.
    fired_.reserve(2 * (kMaxLoopsPerFrame + 1) * mostEvents);
    // The old indices refer to the replaced list, so playback ends here.
    current_ = previous_ = -1;
}

int ClipPlayerRuntime::clipIndex(std::string_view name) const {
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name == name) return static_cast<int>(i);
    return -1;
}

// A bad index leaves the running clip alone. A valid one restarts from 0, even if that clip is
// already playing, and drops a blend in progress.
bool ClipPlayerRuntime::play(int clip) {
    if (clip < 0 || clip >= clipCount()) return false;
    current_ = clip;
    time_ = 0.0f;
    entry_ = true;
    previous_ = -1;
    blendElapsed_ = blendDuration_ = 0.0f;
    return true;
}

bool ClipPlayerRuntime::blendTo(int clip, float seconds) {
    // Without a duration or a clip to blend from, this is a plain play, which does its own range
    // check.
    if (seconds <= 0.0f || current_ < 0) return play(clip);
    if (clip < 0 || clip >= clipCount()) return false;
    // Only one outgoing clip is kept: a blend started during another drops the older clip. The
    // outgoing clip keeps its time and plays on.
    previous_ = current_;
    previousTime_ = time_;
    current_ = clip;
    time_ = 0.0f;
    entry_ = true;
    blendElapsed_ = 0.0f;
    blendDuration_ = seconds;
    return true;
}

void ClipPlayerRuntime::stop() {
    current_ = previous_ = -1;
    time_ = 0.0f;
}

// Events between the old and new time don't fire, since the next advance collects from the new
// time. There is no upper limit here; advance or sampleTime deals with times past the end.
void ClipPlayerRuntime::setTime(float seconds) { time_ = std::max(0.0f, seconds); }

// Turns seconds into the 0 to 1 position at which curves are evaluated. On a 2 s clip, 3 s is u =
// 1.5: Loop gives 0.5, PingPong gives 0.5 on the way back, and Once and ClampForever give 1.
float ClipPlayerRuntime::sampleTime(int clip, float seconds) const {
    const float len = clips_[static_cast<std::size_t>(clip)]->length;
    const float u = seconds / len;
    switch (wrap_) {
        case WrapMode::Loop: return u - std::floor(u);
        case WrapMode::PingPong: {
            const float p = u - 2.0f * std::floor(u * 0.5f);
            return p <= 1.0f ? p : 2.0f - p;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever: return std::clamp(u, 0.0f, 1.0f);
    }
    return 0.0f;
}

// Inserts in order of the moment within the frame, so events of two blending clips interleave
// correctly. Equal fractions keep the order in which they were added.
void ClipPlayerRuntime::push(const ClipEvent* ev, float fraction) {
    Fired f{ev, fraction};
    fired_.push_back(f);
    std::size_t i = fired_.size() - 1;
    while (i > 0 && fired_[i - 1].frameFraction > fraction) {
        fired_[i] = fired_[i - 1];
        --i;
    }
    fired_[i] = f;
}

void ClipPlayerRuntime::collect(int clip, float from, float to, bool inclusive) {
    const ClipDef& c = *clips_[static_cast<std::size_t>(clip)];
    if (c.events.empty() || to < from) return;
    // Work in "unfolded" normalised time: loop k spans [k, k + 1]; ping-pong runs backwards on odd legs.
    const float u0 = from / c.length, u1 = to / c.length;
    const float span = u1 - u0;
    // The start is left out except on a clip's first advance. An event at 0 thus fires on entry,
    // and one exactly on a frame boundary doesn't fire in both frames.
    auto crossed = [&](float u) { return (inclusive ? u >= u0 : u > u0) && u <= u1; };
    auto fraction = [&](float u) { return span > 0.0f ? (u - u0) / span : 0.0f; };
    if (wrap_ == WrapMode::Once || wrap_ == WrapMode::ClampForever) {
        for (const ClipEvent& ev : c.events)
            if (crossed(ev.time)) push(&ev, fraction(ev.time));
        return;
    }
    const float first = std::floor(u0);
    // Limits the loops looked at after a very long frame; events of the loops beyond are dropped.
    const float last = std::min(std::floor(u1), first + kMaxLoopsPerFrame);
    for (const ClipEvent& ev : c.events) {
        int count = 0;
        for (float k = first; k <= last && count < kMaxLoopsPerFrame; k += 1.0f) {
            const bool backwards = wrap_ == WrapMode::PingPong && std::fmod(k, 2.0f) != 0.0f;
            // From 0.9 to 1.2 on a looping 1 s clip, an event at 0.1 is tried at 0.1 and 1.1. The
            // second is crossed, with fraction 0.2 / 0.3 = 0.67. On an odd ping-pong leg, an event
            // at 0.25 falls at 1.75.
            const float u = backwards ? k + 1.0f - ev.time : k + ev.time;
            if (crossed(u)) {
                push(&ev, fraction(u));
                ++count;
            }
        }
    }
}

void ClipPlayerRuntime::advance(float dt) {
    fired_.clear();
    wrote_ = false;
    if (current_ < 0) return;
    const float from = time_;
    time_ += dt;
    // Stops exactly at the end, so an event at time 1 is still crossed and sampling gets the last
    // frame.
    if (wrap_ == WrapMode::Once) time_ = std::min(time_, clips_[static_cast<std::size_t>(current_)]->length);
    collect(current_, from, time_, entry_);
    entry_ = false;
    if (previous_ >= 0) {
        const float pf = previousTime_;
        previousTime_ += dt;
        if (wrap_ == WrapMode::Once)
            previousTime_ = std::min(previousTime_, clips_[static_cast<std::size_t>(previous_)]->length);
        // The outgoing clip goes on firing its events until the blend is over.
        collect(previous_, pf, previousTime_, false);
        blendElapsed_ += dt;
    }
    sample();
    // Tested after sampling, so the frame that completes the blend is still computed, with weight
    // 1.
    if (previous_ >= 0 && blendElapsed_ >= blendDuration_) previous_ = -1;
    // A clip played once ends at its last frame: its values are written, then playing stops.
    if (wrap_ == WrapMode::Once && time_ >= clips_[static_cast<std::size_t>(current_)]->length) current_ = previous_ = -1;
}

void ClipPlayerRuntime::sample() {
    // The current clip's weight, rising from 0 to 1 over the blend, or 1 without one. At 0.25 s of
    // a 1 s blend, going from 4 to 10 gives 4 + 6 * 0.25 = 5.5.
    const float a = previous_ >= 0 && blendDuration_ > 0.0f ? std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
    const float ct = sampleTime(current_, time_);
    const float pt = previous_ >= 0 ? sampleTime(previous_, previousTime_) : 0.0f;
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        const int ci = curveOf_[static_cast<std::size_t>(current_)][t];
        // A target this clip doesn't drive uses its default, so it blends back to that value and
        // doesn't stay where the other clip left it.
        float v = ci >= 0 ? clips_[static_cast<std::size_t>(current_)]->curves[static_cast<std::size_t>(ci)].evaluate(ct) : defaults_[t];
        if (previous_ >= 0) {
            const int pi = curveOf_[static_cast<std::size_t>(previous_)][t];
            const float pv =
                pi >= 0 ? clips_[static_cast<std::size_t>(previous_)]->curves[static_cast<std::size_t>(pi)].evaluate(pt) : defaults_[t];
            v = pv + (v - pv) * a;
        }
        values_[t] = v;
    }
    wrote_ = true;
}

}  // namespace engine
