/*
 * Translates SDL events into calls on one DesktopInput and makes SDL's cursor follow the lock the
 * game asks for. The state sits in a single static Events object, whose pad and finger tables turn
 * SDL's ids into the small slot numbers DesktopInput takes. openEvents has to run first, because
 * windowEvent and afterEvents return at once while there is no input. windowEvent handles events
 * as they come; afterEvents then advances the bindings by one frame and applies changes of lock,
 * grab and cursor visibility. closeEvents releases what is held before it destroys the input.
 */
#include "engine/display/window_events.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/log.h"
#include "engine/data/content.h"
#include "engine/input/desktop_input.h"
#include "engine/input/input.h"

namespace engine::display {
namespace {

// A slot is free while controller is null. id is SDL's instance id, which stays with a connected
// pad, unlike the device index it is opened by.
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
};

struct Events {
    std::unique_ptr<DesktopInput> input;
    bool bindingsLoaded = false;
    bool controllers = false;
    std::array<Pad, DesktopInput::kMaxPads> pads{};
    std::array<SDL_FingerID, 16> fingers{};   // device touch ids by our finger number (0 = free)
    bool relative = false;
    // The state last given to SDL, 0 or 1. -1 means none yet, so the first afterEvents differs
    // from it and applies the real state.
    int grab = -1, cursorShown = -1;
};

Events& events() {
    static Events e;
    return e;
}

// Scancodes name key positions, not printed letters, so W, A, S and D keep their shape on other
// keyboard layouts. The ranges work by offset and need the letters, 1 to 9 and F1 to F12 to be
// consecutive in Key: D is three past A, giving Key::A + 3.
Key keyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // SDL places 0 after 9, so it falls outside the 1 to 9 range above.
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        default: return Key::None;
    }
}

PadControl padControlOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadControl::A;
        case SDL_CONTROLLER_BUTTON_B: return PadControl::B;
        case SDL_CONTROLLER_BUTTON_X: return PadControl::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadControl::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadControl::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadControl::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadControl::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadControl::LeftStickClick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadControl::RightStickClick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadControl::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadControl::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadControl::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadControl::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadControl::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadControl::DpadRight;
        // Count marks a button with no counterpart here; DesktopInput::padButton drops it.
        default: return PadControl::Count;
    }
}

// Compares occupied slots only. -1 means the pad was not opened or has gone, and the callers then
// ignore the event.
int padSlot(SDL_JoystickID id) {
    for (std::size_t i = 0; i < events().pads.size(); ++i)
        if (events().pads[i].controller && events().pads[i].id == id) return static_cast<int>(i);
    return -1;
}

// Takes the device index SDL gives for an added pad and looks up the instance id that later events
// carry. A pad already open is skipped, and with the slots all taken a new one is left unopened.
void openPad(int deviceIndex) {
    Events& ev = events();
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (padSlot(id) >= 0) return;
    for (Pad& p : ev.pads) {
        if (p.controller) continue;
        p.controller = SDL_GameControllerOpen(deviceIndex);
        // A failed open leaves the slot free, since controller is still null and id is not written
        // yet.
        if (!p.controller) return;
        p.id = id;
        const char* name = SDL_GameControllerName(p.controller);
        logInfo(std::string("input: gamepad connected (") + (name ? name : "unnamed") + ")");
        return;
    }
}

void closePad(SDL_JoystickID id) {
    const int slot = padSlot(id);
    if (slot < 0) return;
    Pad& p = events().pads[static_cast<std::size_t>(slot)];
    // The release comes before the slot is cleared. Without it, a button held while unplugging
    // would stay down and pass to the next pad that gets this slot.
    if (events().input) events().input->padRemoved(slot);
    SDL_GameControllerClose(p.controller);
    p = Pad{};
    logInfo("input: gamepad disconnected; its buttons and sticks are released");
}

// Device coordinates (window points, y down) to screen pixels (drawable, y up).
Vector2 toScreen(float x, float y, bool isDelta) {
    SDL_Window* w = openSdlWindow();
    int ww = 1, wh = 1, dw = 1, dh = 1;
    if (w) {
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
    }
    // An 800x600 window with a 1600x1200 drawable gives a scale of 2: the point (100, 50) becomes
    // (200, 1200 - 100) = (200, 1100), and the delta (3, 4) becomes (6, -8). A window size of zero
    // uses scale 1 instead of dividing by it.
    const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    if (isDelta) return {x * sx, -y * sy};
    return {x * sx, static_cast<float>(dh) - y * sy};
}

int fingerSlot(SDL_FingerID id, bool claim) {
    Events& ev = events();
    // Ids are stored plus one, because 0 marks a free entry and a device may number a finger 0.
    for (std::size_t i = 0; i < ev.fingers.size(); ++i)
        if (ev.fingers[i] == id + 1) return static_cast<int>(i);
    // Only a finger going down may claim a slot. Motion or an up from a finger that got none
    // returns -1 and is dropped.
    if (!claim) return -1;
    for (std::size_t i = 0; i < ev.fingers.size(); ++i)
        if (ev.fingers[i] == 0) {
            ev.fingers[i] = id + 1;
            return static_cast<int>(i);
        }
    return -1;
}

void afterSample() {
    if (events().input) events().input->publishNamedInputs();
}

}  // namespace

void openEvents() {
    Events& ev = events();
    ev.input = std::make_unique<DesktopInput>();
    ev.bindingsLoaded = false;
    ev.fingers.fill(0);
    ev.relative = false;
    ev.grab = ev.cursorShown = -1;
    // These hints stop SDL from making mouse events out of touches and touches out of the mouse;
    // otherwise one press could arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A failure costs only the gamepads: keyboard, mouse and touch carry on, and events for added
    // pads are ignored.
    ev.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ev.controllers) logInfo(std::string("input: no gamepad support (") + SDL_GetError() + ")");
    Input::setAfterSample(&afterSample);
}

void windowEvent(const SDL_Event& e) {
    Events& ev = events();
    DesktopInput* in = ev.input.get();
    if (!in) return;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key is one press. Unmapped keys arrive as
            // Key::None, which key() ignores.
            if (!e.key.repeat) in->key(keyOf(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in->mouseMotion(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false),
                            toScreen(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel), true));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (button < 0) break;
            // A free pointer is first moved to the click, so the press lands there even when no
            // motion event came before it. Under the lock the position means nothing and is left
            // out.
            if (Input::cursorLock() != CursorLock::Locked)
                in->mouseMotion(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), false), {});
            in->mouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // preciseY can carry fractions of a step; the whole steps in y stand in when it is
            // zero. Flipped scrolling is negated back to the usual direction.
            const float y = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            in->wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int slot = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            SDL_Window* w = openSdlWindow();
            int dw = 1, dh = 1;
            if (w) SDL_GL_GetDrawableSize(w, &dw, &dh);
            // Touch positions are fractions of the window with y down. On a drawable 1200 pixels
            // high, y 0.25 becomes (1 - 0.25) * 1200 = 900 from the bottom.
            const Vector2 at{e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh};
            in->touch(slot, at, e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
            // Freed once Ended has gone out, so the number can serve the next finger.
            if (e.type == SDL_FINGERUP) ev.fingers[static_cast<std::size_t>(slot)] = 0;
            break;
        }
        // SDL puts a device index in which for an added pad but an instance id for a removed one,
        // hence the different parameters of openPad and closePad.
        case SDL_CONTROLLERDEVICEADDED: if (ev.controllers) openPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const int slot = padSlot(e.cbutton.which); slot >= 0)
                in->padButton(slot, padControlOf(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const int slot = padSlot(e.caxis.which);
            if (slot < 0) break;
            using A = DesktopInput::PadAxis;
            A axis = A::Count;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: axis = A::LeftX; break;
                case SDL_CONTROLLER_AXIS_LEFTY: axis = A::LeftY; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: axis = A::RightX; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: axis = A::RightY; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: axis = A::LeftTrigger; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = A::RightTrigger; break;
                default: break;
            }
            // SDL axes run from -32768 to 32767, so the far negative end comes out just below -1;
            // padAxis clamps it.
            if (axis != A::Count) in->padAxis(slot, axis, static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in->focus(false);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) in->focus(true);
            break;
        default: break;
    }
}

void afterEvents(float unscaledDt) {
    Events& ev = events();
    if (!ev.input) return;
    if (!ev.bindingsLoaded) {
        // Read once the run's content is known, so the file can change between runs.
        ev.bindingsLoaded = true;
        ev.input->setBindings(DesktopBindings::load(Content::readFile("input/desktop.json"),
                                                    [](const std::string& line) { logError(line); }));
    }
    ev.input->frame(unscaledDt);
    // The cursor follows the game's lock: locked is SDL's relative mode (hidden, motion only).
    const bool locked = Input::cursorLock() == CursorLock::Locked;
    if (locked != ev.relative) {
        ev.relative = locked;
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    }
    const int grab = Input::cursorLock() == CursorLock::Confined ? 1 : 0;
    // The new value is recorded only when a window is open, so a change asked for without one is
    // tried again next frame.
    if (grab != ev.grab && openSdlWindow()) {
        ev.grab = grab;
        SDL_SetWindowGrab(openSdlWindow(), grab ? SDL_TRUE : SDL_FALSE);
    }
    // The lock wins: a locked cursor is hidden even if the game has it set visible.
    const int shown = Input::cursorVisible() && !locked ? 1 : 0;
    if (shown != ev.cursorShown) {
        ev.cursorShown = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
}

void closeEvents() {
    Events& ev = events();
    // Releases go out while the input still exists. The hook is removed next, before the object it
    // calls is destroyed at the end.
    if (ev.input) ev.input->releaseAll();
    Input::setAfterSample(nullptr);
    for (Pad& p : ev.pads)
        if (p.controller) SDL_GameControllerClose(p.controller);
    ev.pads = {};
    // The pads are closed above, ahead of their subsystem, and the quit is made only if the
    // matching init succeeded.
    if (ev.controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    ev.controllers = false;
    if (ev.relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    ev.relative = false;
    ev.input.reset();
}

}  // namespace engine::display
