/*
 * Builds a fixed ring of sources from a template and hands them out in turn, and holds the
 * settings copy that cloning shares. start() must run before next() has anything to give; after
 * that, only the cursor moves.
 */
#include "engine/audio/audio_source_pool.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

// A setting missing from this list is lost in both clones and pools. Volume and pitch are private,
// so they pass through their clamping setters.
void copyAudioSettings(const AudioSource& from, AudioSource& to) {
    to.clip = from.clip;
    to.loop = from.loop;
    to.playOnEnable = from.playOnEnable;
    to.mute = from.mute;
    to.spatialBlend = from.spatialBlend;
    to.minDistance = from.minDistance;
    to.maxDistance = from.maxDistance;
    to.rollOff = from.rollOff;
    to.dopplerLevel = from.dopplerLevel;
    to.spread = from.spread;
    to.priority = from.priority;
    to.bypassEffects = from.bypassEffects;
    to.bypassListenerEffects = from.bypassListenerEffects;
    to.bypassReverbZones = from.bypassReverbZones;
    to.outputGroup = from.outputGroup;
    to.ignoreListenerPause = from.ignoreListenerPause;
    to.setVolume(from.volume());
    to.setPitch(from.pitch());
}

// A negative size becomes 0, which leaves next() returning an empty Ref.
AudioSourcePool::AudioSourcePool(const AudioSource& templateSource, int size, Transform* parent)
    : template_(&templateSource), parent_(parent), size_(size > 0 ? size : 0) {}

void AudioSourcePool::start() {
    if (started_) return;
    // Set before the template check, so a start() after the template is gone leaves the pool empty
    // for good.
    started_ = true;
    const AudioSource* templ = template_.get();
    if (!templ) return;
    sources_.reserve(static_cast<std::size_t>(size_));
    const std::string name = templ->object().name();
    for (int i = 0; i < size_; ++i) {
        Transform* parent = parent_.get();
        Ref<SceneObject> o = parent ? SceneObject::create(name, parent->object()) : SceneObject::create(name);
        // Inactive before the source is added, so play-on-enable cannot fire while it is built.
        o->setActive(false);
        AudioSource& src = o->add<AudioSource>();
        copyAudioSettings(*templ, src);
        sources_.push_back(Ref<AudioSource>(&src));
    }
}

Ref<AudioSource> AudioSourcePool::next() {
    if (sources_.empty()) return {};
    Ref<AudioSource> r = sources_[static_cast<std::size_t>(cursor_)];
    // With three sources the cursor runs 0, 1, 2, 0.
    cursor_ = (cursor_ + 1) % static_cast<int>(sources_.size());
    return r;
}

}  // namespace engine
