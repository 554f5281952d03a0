#pragma once
// The sequencer behind the ClipPlayer component: named clips played one at a time (with
// cross-fades), a wrap mode, the events crossed each frame and blended curve values. Free of
// scene objects.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ClipDef;
struct ClipEvent;

enum class WrapMode { Once, Loop, PingPong, ClampForever };

class ClipPlayerRuntime {
public:
    struct Fired {
        const ClipEvent* event = nullptr;
        float frameFraction = 0.0f;
    };

    void setClips(std::vector<std::shared_ptr<const ClipDef>> clips);
    int clipCount() const { return static_cast<int>(clips_.size()); }
    int clipIndex(std::string_view name) const;
    const ClipDef& clip(int index) const { return *clips_[static_cast<std::size_t>(index)]; }
    void setWrapMode(WrapMode mode) { wrap_ = mode; }
    WrapMode wrapMode() const { return wrap_; }

    // Playback.
    bool play(int clip);                    // from the start, ending any blend
    bool blendTo(int clip, float seconds);  // cross-fade from what plays now
    void stop();
    bool isPlaying() const { return current_ >= 0; }
    bool isPlaying(int clip) const { return current_ >= 0 && (current_ == clip || (previous_ == clip)); }
    int currentClip() const { return current_; }
    float time() const { return time_; }   // seconds into the current clip
    void setTime(float seconds);

    // One evaluation (dt already scaled by the player's speed): events, then curve values.
    void advance(float dt);
    const std::vector<Fired>& firedEvents() const { return fired_; }

    // Curve targets: every distinct curve name of the clips. Values are written only while
    // something plays; `wrote()` tells whether the last advance produced them.
    int targetCount() const { return static_cast<int>(targets_.size()); }
    const std::string& targetName(int t) const { return targets_[static_cast<std::size_t>(t)]; }
    void setTargetDefault(int t, float value) { defaults_[static_cast<std::size_t>(t)] = value; }
    float targetValue(int t) const { return values_[static_cast<std::size_t>(t)]; }
    bool wrote() const { return wrote_; }

private:
    float sampleTime(int clip, float seconds) const;   // normalised 0..1 for the curves
    void collect(int clip, float from, float to, bool inclusive);
    void push(const ClipEvent* ev, float fraction);
    void sample();

    std::vector<std::shared_ptr<const ClipDef>> clips_;
    std::vector<std::string> targets_;
    std::vector<std::vector<int>> curveOf_;   // [clip][target] -> curve index or -1
    std::vector<float> defaults_;
    std::vector<float> values_;
    std::vector<Fired> fired_;
    WrapMode wrap_ = WrapMode::Once;
    int current_ = -1;
    float time_ = 0.0f;
    bool entry_ = false;
    int previous_ = -1;
    float previousTime_ = 0.0f;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    bool wrote_ = false;
};

}  // namespace engine
