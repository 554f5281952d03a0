/*
 * Plays named clips on a scene object without a state machine. The first play or blendTo loads the
 * clips and resolves their curve targets to fields; after that the runtime keeps the time and the
 * blending, and this component carries values and events to the object. While enabled it is
 * registered with the animation system, which calls evaluate each frame to advance, write fields
 * and then fire events.
 */
#include "engine/anim/clip_player.h"

#include "engine/anim/anim_binding.h"
#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_content.h"
#include "engine/anim/anim_glue.h"
#include "engine/anim/anim_system.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {


// The constructors and destructor are defined here because the header only declares FieldTarget,
// and a vector of it needs the complete type.
ClipPlayer::ClipPlayer() = default;

// Copies the settings but not the runtime, the targets or loaded_. Resolved targets belong to the
// other object's fields, so the copy loads and resolves its own on first use.
ClipPlayer::ClipPlayer(const ClipPlayer& other)
    : Component(other),
      clipNames(other.clipNames),
      defaultClip(other.defaultClip),
      playOnEnable(other.playOnEnable),
      wrapMode(other.wrapMode),
      speed(other.speed),
      unscaled(other.unscaled) {}

ClipPlayer::~ClipPlayer() = default;

bool ClipPlayer::load() {
    if (loaded_) return true;
    // Set before the work, so a failed clip or target is reported once and not tried again. Later
    // changes to clipNames have no effect.
    loaded_ = true;
    std::vector<std::shared_ptr<const ClipDef>> clips;
    for (const std::string& name : clipNames) {
        std::string error;
        auto c = AnimContent::clips().find(name, error);
        if (!c) {
            reportEngineError("ClipPlayer on " + object().path() + ": " + error);
            continue;
        }
        clips.push_back(std::move(c));
    }
    runtime_.setClips(std::move(clips));
    runtime_.setWrapMode(wrapMode);
    targets_.clear();
    targetIndex_.clear();
    for (int t = 0; t < runtime_.targetCount(); ++t) {
        FieldTarget target;
        std::string error;
        if (!target.resolve(object(), runtime_.targetName(t), error)) {
            reportEngineError("ClipPlayer on " + object().path() + ": " + error);
            continue;
        }
        // Must follow setClips, which resets the defaults to 0. The field's present value is used
        // whenever a playing clip has no curve for it.
        runtime_.setTargetDefault(t, target.read());
        targets_.push_back(target);
        // Unresolved targets are skipped, so positions in the two lists differ from the runtime's:
        // if target 1 of 0, 1, 2 fails, this holds 0, 2.
        targetIndex_.push_back(t);
    }
    return true;
}

bool ClipPlayer::play(std::string_view name) {
    load();
    const std::string_view wanted = name.empty() ? std::string_view(defaultClip) : name;
    const int index = runtime_.clipIndex(wanted);
    if (index < 0) {
        logWarning([&] { return "ClipPlayer on " + object().path() + ": no clip '" + std::string(wanted) + "'"; });
        return false;
    }
    runtime_.setWrapMode(wrapMode);
    return runtime_.play(index);
}

bool ClipPlayer::blendTo(std::string_view name, float seconds) {
    load();
    const int index = runtime_.clipIndex(name);
    if (index < 0) {
        logWarning([&] { return "ClipPlayer on " + object().path() + ": no clip '" + std::string(name) + "'"; });
        return false;
    }
    return runtime_.blendTo(index, seconds);
}

void ClipPlayer::stop() { runtime_.stop(); }

// Doesn't load, so before the first play or blendTo a name finds no clip and the answer is false.
bool ClipPlayer::isPlaying(std::string_view name) const {
    if (name.empty()) return runtime_.isPlaying();
    const int index = runtime_.clipIndex(name);
    return index >= 0 && runtime_.isPlaying(index);
}

float ClipPlayer::time() const { return runtime_.time(); }
void ClipPlayer::setTime(float seconds) { runtime_.setTime(seconds); }

void ClipPlayer::onEnable() {
    detail::animRegister(*this);
    if (playOnEnable && !defaultClip.empty()) play();
}

void ClipPlayer::onDisable() {
    detail::animUnregister(*this);
    // Playback isn't resumed on enable; with playOnEnable the default clip starts again from 0.
    runtime_.stop();
}

void ClipPlayer::onDestroy() { detail::animUnregister(*this); }

void ClipPlayer::evaluate() {
    if (!runtime_.isPlaying()) return;
    // Copied again each frame, so a change to the public field takes effect during playback.
    runtime_.setWrapMode(wrapMode);
    runtime_.advance((unscaled ? unscaledFrameTime() : frameTime()) * speed);
    // Fields are written before events fire, so receivers see this frame's values. A clip that
    // ends during advance still gets its last values and events handled here.
    if (runtime_.wrote())
        for (std::size_t i = 0; i < targets_.size(); ++i) targets_[i].write(runtime_.targetValue(targetIndex_[i]));
    for (const ClipPlayerRuntime::Fired& f : runtime_.firedEvents()) {
        // With no dispatch hook installed the event counts as having no receiver.
        if ((detail::animEventDispatch ? detail::animEventDispatch(object(), *f.event) : 0) == 0)
            logError([&] { return "animation event '" + f.event->method + "' on " + object().path() + " has no receiver"; });
        // A receiver may have switched this component or its object off; the remaining events are
        // then dropped.
        if (!isActiveAndEnabled()) return;
    }
}

}  // namespace engine
