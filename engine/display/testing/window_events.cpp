/*
 * Builds synthetic SDL events and puts them on SDL's own queue, so whatever polls that queue meets
 * them like real input. Each push function zeroes an event, fills in its fields and stamps it with
 * the ID of the open window; keys are first translated to SDL scancodes. Resizing instead changes
 * the real window through SDL. With no window open a resize does nothing, and pushed events carry
 * window ID 0.
 */
#include "engine/display/testing/window_events.h"

#include <SDL.h>

#include "engine/display/window_events.h"

namespace engine::test {
namespace {

SDL_Scancode scancodeOf(Key k) {
    const int i = static_cast<int>(k);
    // The range checks need A-Z, Alpha1-Alpha9 and F1-F12 to be consecutive in Key, as they are in
    // SDL: Key::C is A + 2 and becomes SDL_SCANCODE_A + 2.
    if (k >= Key::A && k <= Key::Z) return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (i - static_cast<int>(Key::A)));
    if (k >= Key::Alpha1 && k <= Key::Alpha9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (i - static_cast<int>(Key::Alpha1)));
    if (k >= Key::F1 && k <= Key::F12) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (i - static_cast<int>(Key::F1)));
    switch (k) {
        // SDL puts 0 after 9, so it cannot join the range counted from 1.
        case Key::Alpha0: return SDL_SCANCODE_0;
        case Key::Space: return SDL_SCANCODE_SPACE;
        case Key::Return: return SDL_SCANCODE_RETURN;
        case Key::Escape: return SDL_SCANCODE_ESCAPE;
        case Key::Tab: return SDL_SCANCODE_TAB;
        case Key::Backspace: return SDL_SCANCODE_BACKSPACE;
        case Key::LeftShift: return SDL_SCANCODE_LSHIFT;
        case Key::RightShift: return SDL_SCANCODE_RSHIFT;
        case Key::LeftControl: return SDL_SCANCODE_LCTRL;
        case Key::RightControl: return SDL_SCANCODE_RCTRL;
        case Key::LeftAlt: return SDL_SCANCODE_LALT;
        case Key::RightAlt: return SDL_SCANCODE_RALT;
        case Key::UpArrow: return SDL_SCANCODE_UP;
        case Key::DownArrow: return SDL_SCANCODE_DOWN;
        case Key::LeftArrow: return SDL_SCANCODE_LEFT;
        case Key::RightArrow: return SDL_SCANCODE_RIGHT;
        default: return SDL_SCANCODE_UNKNOWN;
    }
}

Uint32 windowId() {
    SDL_Window* w = display::openSdlWindow();
    // 0 is never the ID of a real SDL window.
    return w ? SDL_GetWindowID(w) : 0;
}

}  // namespace

void resizeWindow(int width, int height) {
    if (SDL_Window* w = display::openSdlWindow()) SDL_SetWindowSize(w, width, height);
}

void pushKey(Key key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancodeOf(key);
    // The keycode follows from the scancode through the current keyboard layout, so the two fields
    // agree.
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
}

void pushMouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void pushMouseButton(int button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId();
    // SDL numbers left, middle, right as 1, 2, 3, so the button needs mapping, not a cast;
    // anything but 0 and 1 becomes the middle button.
    e.button.button = static_cast<Uint8>(button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void pushFocus(bool focused) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId();
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

}  // namespace engine::test
