#pragma once
// The part of a run's autopilot that plays the win panel as a player would, once the HUD hub has
// opened it: it reports the counted reward, the XP rows and the stored XP, taps the continue
// button of the rank-up panel (or of the XP breakdown when no rank was reached) and asks to quit
// 1 s after the button row shows. Lines carry the tag the owning autopilot gives ("[Tag] ...").
#include <string>
#include <utility>

#include "engine/core/ref.h"
#include "engine/math/vector2.h"

namespace engine {
class SceneObject;
}
class WinGamePanel;

class WinPanelWatch {
public:
    explicit WinPanelWatch(std::string tag) : tag_(std::move(tag)) {}

    // Feeds the taps; call from the autopilot's frame start.
    void frameStart();
    // Inspects the panel; call from the autopilot's frame end. True once it has asked to quit.
    bool frameEnd();

private:
    void say(const std::string& text) const;
    void tap(const engine::SceneObject& button);

    std::string tag_;
    engine::Ref<WinGamePanel> panel_;
    int xpBefore_ = 0;
    bool rewardReported_ = false;
    bool rowsReported_ = false;
    bool xpReported_ = false;
    bool continued_ = false;
    double buttonRowAt_ = -1.0;
    bool quitting_ = false;
    int tapFrames_ = 0;   // 1: touch down at the next frame start, 2: up, then counting
    engine::Vector2 tapAt_;
};
