/*
 * Runs the timeline of a trailer clip on real time: looks the clip up in content, waits out the
 * preparation time, then plays until its duration has passed. Play() only schedules the start; the
 * frame callback moves the state on and raises the events. One time stamp, the start, serves the
 * wait, the playing position and the loop.
 */
#include "engine/kits/video/video_player.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/content.h"

ENGINE_METHODS(engine::VideoPlayer, Play, Stop)
ENGINE_FIELDS(engine::VideoPlayer, clip, targetTexture, playOnEnable, loop, prepareSeconds, onStarted, onFinished)

namespace engine {

// The first entry with the name decides: if its duration is not positive the search fails without
// trying later ones. `out` is written only on success.
bool findVideoClip(const std::string& name, VideoClip& out) {
    auto text = Content::readFile("platform/video_clips.json");
    if (!text) return false;
    // Parsing without exceptions turns malformed text into a discarded value, which the object
    // check below rejects.
    auto root = nlohmann::json::parse(*text, nullptr, false);
    if (!root.is_object() || !root.contains("clips") || !root["clips"].is_array()) return false;
    for (const auto& c : root["clips"]) {
        if (!c.is_object() || c.value("name", "") != name) continue;
        const double duration = c.value("duration", 0.0);
        if (!(duration > 0.0)) return false;
        out = {name, static_cast<float>(duration), c.value("still", "")};
        return true;
    }
    return false;
}

void VideoPlayer::Play() {
    VideoClip found;
    if (!findVideoClip(clip, found)) {
        logError("video player on " + object().name() + ": no clip \"" + clip + "\" in the content; not started");
        state = State::Stopped;
        return;
    }
    loaded = found;
    state = State::Preparing;
    startAt = realTime() + prepareSeconds;
}

void VideoPlayer::Stop() { state = State::Stopped; }

double VideoPlayer::time() const { return state == State::Playing ? realTime() - startAt : 0.0; }

void VideoPlayer::onEnable() {
    if (playOnEnable) Play();
}

void VideoPlayer::onDisable() { Stop(); }

void VideoPlayer::onFrame() {
    const double now = realTime();
    if (state == State::Preparing && now >= startAt - 1e-9) {
        // Set before the event is raised, so a handler sees the clip playing and may call Stop(),
        // which the check below respects.
        state = State::Playing;
        onStarted.raise();
    }
    if (state != State::Playing || now - startAt < loaded.duration) return;
    if (loop) {
        // Skips whole passes and keeps the remainder: 10 s clip, start 5, now 27 gives start 25
        // and position 2.
        startAt += loaded.duration * std::floor((now - startAt) / loaded.duration);
        return;
    }
    // Stopped before the event, so a handler can call Play() again without its new state being
    // overwritten.
    state = State::Stopped;
    onFinished.raise();
}

}  // namespace engine
