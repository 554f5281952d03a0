#pragma once
// ClipPlayer: plays authored clips without a state machine (intro sequences, designer one-offs).
// Its curves drive component fields through binding paths and the local position, rotation
// (Euler) and scale of the object and its children; its events call methods by name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip_player_runtime.h"
#include "engine/core/component.h"

namespace engine {

class FieldTarget;

class ClipPlayer : public Component {
    ENGINE_COMPONENT(ClipPlayer, Component)

public:
    ClipPlayer();
    ClipPlayer(const ClipPlayer& other);
    ~ClipPlayer() override;

    // Data
    std::vector<std::string> clipNames;   // clips from content/clips, by name
    std::string defaultClip;
    bool playOnEnable = true;
    WrapMode wrapMode = WrapMode::Once;
    float speed = 1.0f;
    bool unscaled = false;   // update mode: scaled (default) or unscaled time

    // Calls
    bool play(std::string_view name = {});   // empty: the default clip
    bool blendTo(std::string_view name, float seconds);
    void stop();
    bool isPlaying(std::string_view name = {}) const;
    float time() const;
    void setTime(float seconds);

    // Called by the animation system once per frame.
    void evaluate();

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool load();

    ClipPlayerRuntime runtime_;
    std::vector<FieldTarget> targets_;
    std::vector<int> targetIndex_;
    bool loaded_ = false;
};

}  // namespace engine
