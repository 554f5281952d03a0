#pragma once
// The part of a run's autopilot that plays the win panel as a player would, once the HUD hub has
// opened it: it reports the counted reward, the XP rows and the stored XP, taps the continue
// button of the rank-up panel (or of the XP breakdown when no rank was reached) and, 1 s after the
// button row shows, is done: it asks to quit, or leaves the row to its owner. Lines carry the tag
// the owning autopilot gives ("[Tag] ...").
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
    struct Options {
        bool quitWhenDone = true;   // off: the owner goes on from the button row
        bool logAlways = false;     // the lines bypass the game log (a run that switched it off)
    };
    explicit WinPanelWatch(std::string tag) : WinPanelWatch(std::move(tag), Options{}) {}
    WinPanelWatch(std::string tag, Options options) : tag_(std::move(tag)), options_(options) {}

    // Feeds the taps; call from the autopilot's frame start.
    void frameStart();
    // Inspects the panel; call from the autopilot's frame end. True once done (1 s after the
    // button row showed).
    bool frameEnd();
    // The panel being watched, once it has shown.
    WinGamePanel* panel() const;

private:
    void say(const std::string& text) const;
    void tap(const engine::SceneObject& button);

    std::string tag_;
    Options options_;
    engine::Ref<WinGamePanel> panel_;
    int xpBefore_ = 0;
    bool rewardReported_ = false;
    bool rowsReported_ = false;
    bool xpReported_ = false;
    bool continued_ = false;
    double buttonRowAt_ = -1.0;
    bool done_ = false;
    int tapFrames_ = 0;   // 1: touch down at the next frame start, 2: up, then counting
    engine::Vector2 tapAt_;
};
