#pragma once
// A keyboard, mouse and gamepads played as a phone is: device events reach the input source as
// they are (keys, mouse, wheel, touches, gamepad buttons and axes), and the desktop binding table
// turns them into fingers on the on-screen controls they name (a held key is a finger on its
// button, WASD a thumb on the move stick, mouse motion with the cursor locked a finger dragging
// the look pad). A scene without the control gets the binding's named input instead.
//
// The window feeds it the events of a frame, then calls frame() once; the fingers it moves are
// sampled with the next frame. Positions are screen pixels, origin bottom-left, y up.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/desktop_bindings.h"
#include "engine/math/vector2.h"

namespace engine {

class SceneObject;
class TouchControl;

class DesktopInput {
public:
    // Gamepad axes as the game-controller layout has them; sticks -1..1 (down and right
    // positive), triggers 0..1.
    enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
    static constexpr int kMaxPads = 4;

    DesktopInput();
    void setBindings(DesktopBindings bindings);
    const DesktopBindings& bindings() const { return bindings_; }

    // Device events.
    void key(Key key, bool down);
    void mouseMotion(Vector2 position, Vector2 delta);   // delta in pixels, y up
    void mouseButton(int button, bool down);              // 0 left, 1 right, 2 middle
    void wheel(float delta);
    void touch(int finger, Vector2 position, TouchPhase phase);
    void padButton(int pad, PadControl control, bool down);
    void padAxis(int pad, PadAxis axis, float value);
    void padRemoved(int pad);   // its held buttons and axes are released

    // The window lost the focus: every held key, button and finger lets go, and the app pauses
    // as on a phone going to the background (once); the focus back resumes it.
    void focus(bool focused);

    // Once per frame, after the events: presses, moves and lifts the fingers of the bindings.
    void frame(float unscaledDt);
    // Writes the named inputs of bindings whose scene has no control (the input's after-sample
    // hook calls it).
    void publishNamedInputs();
    // Everything released without an app pause (the window closes).
    void releaseAll();

    // Fingers of the bindings use ids from here up; device touches stay below.
    static constexpr int kFingerBase = 1000;

private:
    struct Finger {
        bool down = false;
        int id = 0;
        Vector2 position;
        std::uint64_t begun = 0;   // frame of the press; moves wait for the next frame
    };
    struct State {
        bool latched = false;   // pressed since the last frame step (a tap shorter than a frame)
        bool held = false;      // held as of the last frame step
        Finger finger;
        bool named = false;     // driving the named inputs instead of a control
        bool namedHeld[4] = {};   // what they should read (stick: up, down, left, right)
        bool namedShown[4] = {};  // what they were last told
        Vector2 origin;         // stick: where its value is measured from
        float radius = 0.0f;    // stick: full deflection in pixels
        Vector2 travel;         // pad: the finger's way from its press point
        float idle = 0.0f;      // pad: seconds without motion
        Vector2 motion;         // pad: mouse motion since the last frame step
    };
    enum class Target : std::uint8_t { Missing, Covered, Found };

    bool buttonActive(const DesktopBinding& b, const State& s) const;
    Vector2 stickDirection(const DesktopBinding& b) const;
    Vector2 padStick(PadStick stick) const;
    // The control (or UI button) a binding presses: its screen centre and, for sticks, the radius.
    // Missing when the scene has none of its controls (the named input stands in), Covered when
    // something lies over them (nothing is pressed, as on a phone).
    Target findTarget(const DesktopBinding& b, Vector2& at, TouchControl** control);
    void press(State& s, Vector2 at);
    void moveTo(State& s, Vector2 at);
    void lift(State& s);
    void setNamed(State& s, int slot, bool held);
    void releaseDevices();
    bool padHeld(PadControl c) const;
    float padValue(PadAxis a) const;
    void forwardPad();

    DesktopBindings bindings_;
    std::vector<State> states_;
    std::array<bool, static_cast<std::size_t>(Key::Count)> keys_{};
    std::array<bool, 3> mouse_{};      // held as bound buttons (pressed with the cursor locked)
    std::array<bool, 3> mouseRaw_{};   // held as the UI's pointer (pressed with the cursor free)
    std::array<std::array<bool, static_cast<std::size_t>(PadControl::Count)>, kMaxPads> padButtons_{};
    std::array<std::array<float, static_cast<std::size_t>(PadAxis::Count)>, kMaxPads> padAxes_{};
    // What the input source was last told of the gamepad (all pads together).
    std::array<bool, static_cast<std::size_t>(PadControl::Count)> sentButtons_{};
    std::array<float, gamepadAxisCount> sentAxes_{};
    std::vector<std::pair<int, Vector2>> touches_;   // device fingers down
    std::vector<TouchControl*> scratch_;
    bool focused_ = true;
    bool pausedApp_ = false;
    bool locked_ = false;
};

}  // namespace engine
