#pragma once
// A ring of inactive audio objects made from a template source when the pool starts. next()
// hands them out in order without asking whether they are still in use: a source still playing
// is simply reused. No object is created after start(); timing and deactivation are the caller's.

#include <vector>

#include "engine/core/ref.h"

namespace engine {

class AudioSource;
class SceneObject;
class Transform;

class AudioSourcePool {
public:
    // `templateSource` gives the settings (and clip) copied to every pooled source.
    AudioSourcePool(const AudioSource& templateSource, int size, Transform* parent = nullptr);

    void start();   // creates the objects (once)
    bool started() const { return started_; }
    int size() const { return size_; }

    // The next pooled source in ring order; its object stays as it is (inactive until the caller
    // activates it). Empty before start or when the objects were destroyed.
    Ref<AudioSource> next();

private:
    Ref<AudioSource> template_;
    Ref<Transform> parent_;
    int size_ = 0;
    bool started_ = false;
    int cursor_ = 0;
    std::vector<Ref<AudioSource>> sources_;
};

// Copies every setting of `from` (not its playback) onto `to`.
void copyAudioSettings(const AudioSource& from, AudioSource& to);

}  // namespace engine
