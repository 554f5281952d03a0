#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {

// A trailer clip from content (content/platform/video_clips.json): name, length, still picture.
struct VideoClip {
    std::string name;
    float duration = 0.0f;
    std::string still;  // the picture the target texture shows (nothing is decoded here)
};

// Finds a clip by name; false when the content does not list it.
bool findVideoClip(const std::string& name, VideoClip& out);

// Plays a trailer clip into a render texture on real time, so it runs at time scale 0 too.
// "started" is raised `prepareSeconds` after each play, "finished" at the end unless looping.
class VideoPlayer : public Component {
    ENGINE_COMPONENT(VideoPlayer, Component)

public:
    std::string clip;
    std::string targetTexture;
    bool playOnEnable = true;
    bool loop = false;
    float prepareSeconds = 0.2f;
    EventList<> onStarted;
    EventList<> onFinished;

    void Play();
    void Stop();
    bool playing() const { return state == State::Playing; }
    // Seconds into the clip while playing.
    double time() const;
    // What the target texture shows: the clip's still once it was found.
    const std::string& shownPicture() const { return loaded.still; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    enum class State { Stopped, Preparing, Playing };
    State state = State::Stopped;
    double startAt = 0.0;
    VideoClip loaded;
};

}  // namespace engine
