#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_name.h"
#include "engine/input/input_source.h"
#include "engine/math/vector2.h"

namespace engine {

struct Touch {
    int id = 0;
    Vector2 position;
    Vector2 delta;          // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;       // 2 for the second quick tap at about the same place, and so on
};

enum class CursorLock : std::uint8_t { None, Locked, Confined };

// A named button: held while any of its keys, mouse buttons or gamepad buttons is held.
struct ButtonBinding {
    std::string name;
    std::vector<Key> keys;
    std::vector<int> mouseButtons;
    std::vector<int> gamepadButtons;
};

// A named axis fed by keys, a mouse movement or a gamepad axis.
struct AxisBinding {
    enum class Source : std::uint8_t { Keys, MouseX, MouseY, Wheel, Gamepad };
    std::string name;
    Source source = Source::Keys;
    Key positive = Key::None, negative = Key::None;
    Key altPositive = Key::None, altNegative = Key::None;
    int gamepadAxis = 0;
    float gravity = 3.0f;       // units per second back to 0 when no key is held
    float sensitivity = 3.0f;   // keys: units per second towards the target; others: a factor
    float deadZone = 0.001f;    // gamepad values below this read 0
    bool snap = false;          // keys: jump to 0 when the opposite key takes over
    bool invert = false;
};

// The named inputs of `content/input.json`.
struct InputMap {
    std::vector<ButtonBinding> buttons;
    std::vector<AxisBinding> axes;

    // Reads the content form; false (with `error` set) for malformed text or an unknown key name.
    static bool parse(std::string_view jsonText, InputMap& out, std::string* error = nullptr);
};

// Input as the game reads it during one frame: raw keys, mouse, touches and gamepad, the named
// buttons and axes, and what the on-screen touch controls feed into those names.
class InputState {
public:
    void setMap(InputMap map);

    // Once per frame: applies the queued events of `source` in order (and empties it), then
    // moves the smoothed axes. `unscaledDt` is real frame time, so input works while paused.
    void sample(InputSource& source, float unscaledDt);
    void reset();   // everything released, touches and axes cleared

    // Keys: a press and release within one frame reads pressed and released, not held.
    bool key(Key k) const { return keys_.held[index(k)]; }
    bool keyPressed(Key k) const { return keys_.pressed[index(k)]; }
    bool keyReleased(Key k) const { return keys_.released[index(k)]; }

    // Mouse
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    bool mouseButton(int b) const { return validMouse(b) && mouse_.held[b]; }
    bool mouseButtonPressed(int b) const { return validMouse(b) && mouse_.pressed[b]; }
    bool mouseButtonReleased(int b) const { return validMouse(b) && mouse_.released[b]; }
    float wheel() const { return wheel_; }

    // Touches, in the order they began; a touch that ended shows for one frame with its phase.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
    const Touch* touchById(int id) const;

    // Gamepad
    float gamepadAxis(int axis) const;
    bool gamepadButton(int b) const { return validPad(b) && pad_.held[b]; }

    // Named buttons and axes. A name nobody provides logs one error and reads false or 0. Game
    // code resolves its names once (inputId) and reads by id; the by-name forms cost one hash
    // look-up more.
    bool button(InputId id) const;
    bool buttonPressed(InputId id) const;
    bool buttonReleased(InputId id) const;
    float axis(InputId id) const;
    float axisRaw(InputId id) const;
    bool button(std::string_view name) const { return button(inputId(name)); }
    bool buttonPressed(std::string_view name) const { return buttonPressed(inputId(name)); }
    bool buttonReleased(std::string_view name) const { return buttonReleased(inputId(name)); }
    float axis(std::string_view name) const { return axis(inputId(name)); }
    float axisRaw(std::string_view name) const { return axisRaw(inputId(name)); }

    // Touch controls. A button is held when the device or a control holds it; an axis reads the
    // control while the control is engaged and the device otherwise. Declaring a name makes it
    // known (not an error) even while no control is feeding it.
    void declareVirtual(InputId id);
    void setVirtualButton(InputId id, bool held);
    // What a desktop binding holds under the same name, for scenes without its control. It adds to
    // what the controls hold (a key held while a touch button of that name is up still holds it).
    void setBoundButton(InputId id, bool held);
    // A control reset while held: not held from now on, released (once) during the next frame.
    void releaseVirtualButton(InputId id);
    void setVirtualAxis(InputId id, float value, bool engaged);
    void declareVirtual(std::string_view name) { declareVirtual(inputId(name)); }
    void setVirtualButton(std::string_view name, bool held) { setVirtualButton(inputId(name), held); }
    void setBoundButton(std::string_view name, bool held) { setBoundButton(inputId(name), held); }
    void releaseVirtualButton(std::string_view name) { releaseVirtualButton(inputId(name)); }
    void setVirtualAxis(std::string_view name, float value, bool engaged) {
        setVirtualAxis(inputId(name), value, engaged);
    }

    // Cursor (the window applies it; headless only stores it)
    CursorLock cursorLock = CursorLock::None;
    bool cursorVisible = true;

private:
    template <int N>
    struct Buttons {
        std::array<bool, N> held{}, pressed{}, released{};
        void beginFrame() { pressed.fill(false); released.fill(false); }
        void down(int i) { if (!held[i]) { held[i] = true; pressed[i] = true; } }
        void up(int i) { if (held[i]) { held[i] = false; released[i] = true; } }
    };
    struct Virtual {
        bool held = false, wasHeld = false, releasePulse = false, pendingRelease = false;
        bool byControl = false, byBinding = false;  // held = either
        bool engaged = false;
        float value = 0.0f;
    };
    struct AxisState { float value = 0.0f; };
    // Everything known about one name: its bindings in the map and what the controls feed.
    struct Slot {
        std::vector<int> buttons, axes;  // indices into map_
        bool hasVirtual = false;
        Virtual control;
    };

    static int index(Key k) { return static_cast<int>(k); }
    static bool validMouse(int b) { return b >= 0 && b < mouseButtonCount; }
    static bool validPad(int b) { return b >= 0 && b < gamepadButtonCount; }
    void apply(const InputEvent& e);
    bool deviceHeld(const ButtonBinding& b) const;
    bool devicePressed(const ButtonBinding& b) const;
    bool deviceReleased(const ButtonBinding& b) const;
    float keyTarget(const AxisBinding& a) const;
    float rawValue(const AxisBinding& a) const;
    const Slot* slot(InputId id) const {
        const auto i = static_cast<std::size_t>(id);
        return i < slots_.size() ? &slots_[i] : nullptr;
    }
    Slot& slotFor(InputId id);
    Virtual* virtualFor(InputId id);
    // The slot of a name that has bindings of that kind or a control; null (reported once) else.
    const Slot* known(InputId id, bool isAxis) const;

    InputMap map_;
    std::vector<Slot> slots_;  // by id
    std::vector<AxisState> axisStates_;
    mutable std::vector<bool> reported_;  // by id: unknown names are reported once

    Buttons<static_cast<int>(Key::Count)> keys_;
    Buttons<mouseButtonCount> mouse_;
    Buttons<gamepadButtonCount> pad_;
    std::array<float, gamepadAxisCount> padAxes_{};
    Vector2 mousePosition_, mouseDelta_;
    float wheel_ = 0.0f;
    std::vector<Touch> touches_;
    double clock_ = 0.0;
    double lastTapTime_ = -1.0;
    Vector2 lastTapPosition_;
    int lastTapCount_ = 0;
};

}  // namespace engine
