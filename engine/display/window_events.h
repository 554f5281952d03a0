#pragma once
// Window events beyond drawing, handed over by the desktop window's event pump: keys, mouse,
// wheel, touches and gamepads (hot-plugged) to the input through the desktop binding table
// (content/input/desktop.json), the focus, and the cursor lock the game asks for.
union SDL_Event;
struct SDL_Window;

namespace engine::display {

// The window opened: gamepads are looked for, the bindings hook into the input.
void openEvents();
// Every event the window collects, after the window handled its own (quit, resize, F3).
void windowEvent(const SDL_Event& event);
// After a frame's events: the bindings move their fingers; the cursor follows the lock.
void afterEvents(float unscaledDt);
// The window is closing: release what the events held.
void closeEvents();
// The open window, or null.
SDL_Window* openSdlWindow();

}  // namespace engine::display
