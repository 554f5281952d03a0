#pragma once
// The keys a scene's autopilot holds down: each goes down once and comes up once, however often
// the script asks in between.
#include "engine/input/input.h"
#include "engine/input/input_source.h"

namespace pilot_keys {

class HeldKeys {
public:
    void hold(engine::Key key) {
        bool& down = held[static_cast<int>(key)];
        if (key == engine::Key::None || down) return;
        down = true;
        engine::Input::source().keyDown(key);
    }
    void release(engine::Key key) {
        bool& down = held[static_cast<int>(key)];
        if (key == engine::Key::None || !down) return;
        down = false;
        engine::Input::source().keyUp(key);
    }

private:
    bool held[static_cast<int>(engine::Key::Count)] = {};
};

}  // namespace pilot_keys
