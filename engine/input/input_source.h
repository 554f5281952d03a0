#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"

namespace engine {

// Keyboard keys the game reads. Names in content are lower case ("a", "space", "left shift").
enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Count,
};

// Key::None for an unknown name.
Key keyFromName(std::string_view name);
const char* keyName(Key key);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };

inline constexpr int mouseButtonCount = 3;
inline constexpr int gamepadButtonCount = 20;
inline constexpr int gamepadAxisCount = 12;

// One raw input event. Screen positions are pixels, origin bottom-left, y up.
struct InputEvent {
    enum class Kind : std::uint8_t {
        KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Wheel, Touch, GamepadAxis, GamepadDown, GamepadUp,
        MouseDelta,
    };
    Kind kind = Kind::KeyDown;
    Key key = Key::None;
    int index = 0;               // mouse button, gamepad button or axis, touch id
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;            // mouse and touch
    float value = 0.0f;          // wheel, gamepad axis
};

// The one way input reaches the game: tests, the autopilot, a keyboard and mouse or a touch
// screen queue events here; the frame's input sampling applies them in order.
class InputSource {
public:
    void keyDown(Key key);
    void keyUp(Key key);
    void mouseMove(Vector2 position);
    // Movement without a position (a locked cursor): the mouse delta grows, the position stays.
    void mouseDelta(Vector2 delta);
    void mouseDown(int button);
    void mouseUp(int button);
    void wheel(float delta);
    void touch(int id, Vector2 position, TouchPhase phase);
    void gamepadAxis(int axis, float value);
    void gamepadDown(int button);
    void gamepadUp(int button);

    InputSource();

    // Hands the queued events over (in order) and empties the queue, keeping its storage.
    const std::vector<InputEvent>& pending() const { return events_; }
    void clear() { events_.clear(); }

private:
    void push(const InputEvent& e);
    std::vector<InputEvent> events_;
};

}  // namespace engine
