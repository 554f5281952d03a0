#pragma once
// Input as game code reads it: one engine-wide state, sampled once per frame before the
// per-frame calls, fed through Input::source() (tests, the autopilot, the window).
#include <string_view>

#include "engine/input/input_source.h"
#include "engine/input/input_state.h"

namespace engine {

class Input {
public:
    // Where events are queued; they apply at the next frame's sampling, in order.
    static InputSource& source();
    static InputState& state();

    // Keys and mouse
    static bool key(Key k) { return state().key(k); }
    static bool keyPressed(Key k) { return state().keyPressed(k); }
    static bool keyReleased(Key k) { return state().keyReleased(k); }
    static Vector2 mousePosition() { return state().mousePosition(); }
    static bool mouseButton(int b) { return state().mouseButton(b); }
    static bool mouseButtonPressed(int b) { return state().mouseButtonPressed(b); }
    static bool mouseButtonReleased(int b) { return state().mouseButtonReleased(b); }
    static float wheel() { return state().wheel(); }

    // Touches
    static int touchCount() { return state().touchCount(); }
    static const Touch& touch(int index) { return state().touch(index); }

    // Named buttons and axes (content/input.json plus the touch controls): by an id resolved once
    // (array reads), or by name (one hash look-up more).
    static InputId id(std::string_view name) { return inputId(name); }
    static bool button(InputId id) { return state().button(id); }
    static bool buttonPressed(InputId id) { return state().buttonPressed(id); }
    static bool buttonReleased(InputId id) { return state().buttonReleased(id); }
    static float axis(InputId id) { return state().axis(id); }
    static float axisRaw(InputId id) { return state().axisRaw(id); }
    static bool button(std::string_view name) { return state().button(name); }
    static bool buttonPressed(std::string_view name) { return state().buttonPressed(name); }
    static bool buttonReleased(std::string_view name) { return state().buttonReleased(name); }
    static float axis(std::string_view name) { return state().axis(name); }
    static float axisRaw(std::string_view name) { return state().axisRaw(name); }

    // Cursor
    static CursorLock cursorLock() { return state().cursorLock; }
    static void setCursorLock(CursorLock lock) { state().cursorLock = lock; }
    static bool cursorVisible() { return state().cursorVisible; }
    static void setCursorVisible(bool visible) { state().cursorVisible = visible; }

    // Loads the named inputs from `content/input.json` now (otherwise done at the first frame).
    static bool loadMap();

    // A feeder that writes named inputs itself (the desktop window's bindings) runs right after
    // each frame's sampling, before the touch controls publish; null removes it.
    static void setAfterSample(void (*hook)());
};

}  // namespace engine
