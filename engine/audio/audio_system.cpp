/*
 * Holds the shared audio state and runs the audio update at the end of the render stage. Sources
 * and listeners add and remove themselves through the detail functions. Each update advances the
 * clock, takes the first listener's position and lets the registered sources compute gains and
 * move their voices. collectVoices() then gives a back end a flat list of what is playing.
 * One-shots at a position use a ring of sources kept in the same state.
 */
#include <algorithm>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clock.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mix.h"
#include "engine/audio/mixer.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/content.h"
#include "engine/math/vector3.h"

namespace engine {

namespace {

constexpr int kOneShotPoolSize = 16;

// sources and listeners are plain pointers, valid because components take themselves off when
// disabled. oneShots holds Refs instead, so that destroyed sources can be noticed.
struct AudioState {
    AudioClock clock;
    Mixer mixer;
    bool mixerLoaded = false;
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    bool listenerPaused = false;
    float listenerVolume = 1.0f;
    std::vector<Ref<AudioSource>> oneShots;
    int oneShotCursor = 0;
    double (*deviceClock)() = nullptr;
    double deviceSeconds = 0.0;
};

// Built on first use, so code that runs during static initialisation can reach it in any order.
AudioState& state() {
    static AudioState s;
    return s;
}

// Clearing the lists touches no component: a source that stays enabled across a reset gets no
// updates until its onEnable() runs again.
void resetAudio() {
    AudioState& s = state();
    s.clock = AudioClock{};
    s.mixer = Mixer{};
    s.mixerLoaded = false;
    s.sources.clear();
    s.listeners.clear();
    s.listenerPaused = false;
    s.listenerVolume = 1.0f;
    s.oneShots.clear();
    s.oneShotCursor = 0;
    s.deviceClock = nullptr;
    s.deviceSeconds = 0.0;
}
ON_ENGINE_RESET(resetAudio)

class AudioSystem : public System {
public:
    // Audio is the last part of the render stage.
    int renderOrder() const override { return 1000; }

    void renderStage() override {
        AudioState& s = state();
        const double dt = unscaledFrameTime();
        if (s.deviceClock) {
            const double played = s.deviceClock();
            // The device reports a running total, so the clock advances by the difference:
            // readings of 2.0 and then 2.5 add 0.5 s.
            s.clock.advance(played - s.deviceSeconds);
            s.deviceSeconds = played;
        } else {
            s.clock.advance(dt);
        }
        const double now = s.clock.now();
        Vector3 listenerPosition;
        // Stays null without a listener, and sources then use distance 0.
        const Vector3* listener = nullptr;
        if (!s.listeners.empty()) {
            listenerPosition = s.listeners.front()->transform().position();
            listener = &listenerPosition;
        }
        // Nothing called from audioUpdate() may enable or disable a source, since changing the
        // vector would invalidate this loop.
        for (AudioSource* source : s.sources) source->audioUpdate(dt, now, listener, s.listenerVolume, s.listenerPaused);
    }

    void reset() override { resetAudio(); }
};
ENGINE_SYSTEM(AudioSystem)

}  // namespace

namespace detail {
// Registering twice has no effect, so a source is not updated twice in one frame.
void audioRegister(AudioSource& source) {
    auto& v = state().sources;
    if (std::find(v.begin(), v.end(), &source) == v.end()) v.push_back(&source);
}
// Removing an absent source does nothing, which lets onDisable() and onDestroy() both call this.
void audioUnregister(AudioSource& source) {
    auto& v = state().sources;
    v.erase(std::remove(v.begin(), v.end(), &source), v.end());
}
void audioRegisterListener(AudioListener& listener) {
    auto& v = state().listeners;
    if (std::find(v.begin(), v.end(), &listener) == v.end()) v.push_back(&listener);
}
void audioUnregisterListener(AudioListener& listener) {
    auto& v = state().listeners;
    v.erase(std::remove(v.begin(), v.end(), &listener), v.end());
}
}  // namespace detail

double Audio::clock() { return state().clock.now(); }

void Audio::setClockQuantum(double seconds) { state().clock.setQuantum(seconds); }

// Takes the current reading as the starting point, so time the device played earlier does not make
// the clock jump. Null goes back to frame time.
void Audio::setDeviceClock(double (*playedSeconds)()) {
    AudioState& s = state();
    s.deviceClock = playedSeconds;
    s.deviceSeconds = playedSeconds ? playedSeconds() : 0.0;
}

// Writes at most capacity entries and returns how many were written; playing voices beyond that
// are left out. Slot 0 is the main clip and one-shot i gets slot i + 1, so source and slot
// together tell voices apart. Gains are those of the last audio update, while pan, pitch and held
// are read now.
int Audio::collectVoices(VoiceState* out, int capacity) {
    AudioState& s = state();
    Vector3 ears, right = Vector3::right();
    const bool heard = !s.listeners.empty();
    if (heard) {
        ears = s.listeners.front()->transform().position();
        right = s.listeners.front()->transform().right();
    }
    int n = 0;
    for (AudioSource* src : s.sources) {
        const SourcePlayback& p = src->playback();
        // Held voices are still listed, with the flag set, so they can be told from voices that
        // ended.
        const bool held = p.paused() || (s.listenerPaused && !src->ignoreListenerPause);
        const float pan = heard ? spatialPan(src->transform().position(), ears, right, src->spatialBlend) : 0.0f;
        auto add = [&](const Voice& v, int slot) {
            if (!v.playing || n >= capacity) return;
            VoiceState& o = out[n++];
            o.source = src;
            o.slot = slot;
            o.starts = v.starts;
            o.clip = v.clip;
            o.position = v.position;
            o.pitch = src->pitch();
            o.gain = v.gain;
            o.pan = pan;
            o.loop = v.loop;
            o.held = held;
        };
        add(p.mainVoice(), 0);
        for (int i = 0; i < SourcePlayback::kMaxOneShots; ++i) add(p.oneShot(i), i + 1);
    }
    return n;
}

namespace {
// The initialiser exists for its side effect: it registers a content check that loads the mixer
// and so brings out errors in its file.
const bool kMixerChecked = (Content::addCheck([] { Audio::mixer(); }), true);
}  // namespace

Mixer& Audio::mixer() {
    AudioState& s = state();
    if (!s.mixerLoaded) {
        // Set before reading, so a missing or faulty file is tried once until the next reset. A
        // missing file is no error and leaves the default mixer.
        s.mixerLoaded = true;
        std::string error;
        if (const auto text = Content::readFile("audio/mixer.json"); text && !s.mixer.load(*text, error))
            Content::reportEngineError(error);
    }
    return s.mixer;
}

void AudioListener::setPaused(bool paused) { state().listenerPaused = paused; }
bool AudioListener::paused() { return state().listenerPaused; }
void AudioListener::setVolume(float volume) { state().listenerVolume = std::clamp(volume, 0.0f, 1.0f); }
float AudioListener::volume() { return state().listenerVolume; }
void AudioListener::onEnable() { detail::audioRegisterListener(*this); }
void AudioListener::onDisable() { detail::audioUnregisterListener(*this); }

void AudioSource::playOnceAt(AudioClip oneShot, const Vector3& position, float volume) {
    if (!oneShot) {
        logWarning("AudioSource::playOnceAt without a clip");
        return;
    }
    AudioState& s = state();
    // The ring is kept only if it has all 16 entries and none of their sources was destroyed; one
    // lost entry rebuilds it.
    bool alive = s.oneShots.size() == static_cast<std::size_t>(kOneShotPoolSize);
    for (const Ref<AudioSource>& r : s.oneShots) alive = alive && r;
    if (!alive) {
        // Made once (and again only if a scene change took them); never per call.
        s.oneShots.clear();
        for (int i = 0; i < kOneShotPoolSize; ++i) {
            Ref<SceneObject> o = SceneObject::create("OneShotAudio");
            AudioSource& src = o->add<AudioSource>();
            // A pooled source keeps its last clip, which would sound again on a later enable if
            // this were true.
            src.playOnEnable = false;
            src.spatialBlend = 1.0f;
            src.outputGroup = "SFX";
            s.oneShots.push_back(Ref<AudioSource>(&src));
        }
        s.oneShotCursor = 0;
    }
    AudioSource& src = *s.oneShots[static_cast<std::size_t>(s.oneShotCursor)];
    // The ring does not ask whether a source is busy: the 17th call returns to the first one and
    // replaces its sound.
    s.oneShotCursor = (s.oneShotCursor + 1) % kOneShotPoolSize;
    src.transform().setPosition(position);
    src.clip = oneShot;
    src.setVolume(volume);
    src.play();
}

}  // namespace engine
