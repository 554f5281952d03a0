#pragma once
// The desktop binding table (content/input/desktop.json): which key, mouse button or gamepad
// control drives which on-screen touch control, with a named input for scenes that lack the
// control. A binding names its controls by object name ("FireBtn", "MoveStick", "TrackPad-0",
// a UI button such as "PauseBtn"); the first one present in the scene is pressed, as a finger
// would press it, so the game sees what a phone gives it.
//
//   {"bindings": [
//     {"name": "Move", "controls": ["MoveStick"], "stick": {"up": "w", "down": "s", "left": "a",
//      "right": "d"}, "gamepadStick": "left", "inputs": {"up": "Forward", "down": "Back", ...}},
//     {"name": "Look", "controls": ["TrackPad-0"], "mouse": "motion", "gamepadStick": "right",
//      "speed": 900},
//     {"name": "Fire", "controls": ["FireBtn"], "mouse": ["left"], "gamepad": ["right trigger"],
//      "input": "Fire"},
//     ...]}
//
// Keys use the engine's key names ("w", "left shift", "escape", "1"); mouse buttons "left",
// "right", "middle"; gamepad controls the names below ("a", "right trigger", "dpad up", ...).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"

namespace engine {

// Gamepad controls (SDL's game-controller layout). Triggers count as held past half way.
enum class PadControl : std::uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStickClick, RightStickClick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger, RightTrigger, Count,
};
// "a", "b", "x", "y", "back", "guide", "start", "left stick", "right stick", "left shoulder",
// "right shoulder", "dpad up", "dpad down", "dpad left", "dpad right", "left trigger",
// "right trigger"; Count for an unknown name.
PadControl padControlFromName(std::string_view name);
const char* padControlName(PadControl control);

enum class PadStick : std::uint8_t { None, Left, Right };

struct DesktopBinding {
    enum class Kind : std::uint8_t { Button, Stick, Pad };
    std::string name;
    Kind kind = Kind::Button;
    std::vector<std::string> controls;
    // Button: held while any of these is.
    std::vector<Key> keys;
    std::vector<int> mouseButtons;   // 0 left, 1 right, 2 middle (only while the cursor is locked)
    std::vector<PadControl> pad;
    std::string input;               // named button held instead when no control is present
    // Stick: four keys and a gamepad stick; named buttons per direction instead.
    Key up = Key::None, down = Key::None, left = Key::None, right = Key::None;
    std::string inputUp, inputDown, inputLeft, inputRight;
    // Stick and pad: the gamepad stick that drives it.
    PadStick padStick = PadStick::None;
    // Pad: mouse motion while the cursor is locked; a gamepad stick moves it `speed` pixels a
    // second at full tilt.
    bool mouseMotion = false;
    float speed = 900.0f;
};

struct DesktopBindings {
    std::vector<DesktopBinding> bindings;

    // The built-in table (the shipped file says the same).
    static DesktopBindings defaults();
    // The table from the file's text: each entry replaces the default of its name (or adds a
    // binding). A malformed entry is one `error` line naming it, and the default of its name
    // stays; malformed text (or none) keeps every default, with one line for malformed text.
    static DesktopBindings load(std::optional<std::string_view> text,
                                const std::function<void(const std::string&)>& error);
    const DesktopBinding* find(std::string_view name) const;
};

}  // namespace engine
