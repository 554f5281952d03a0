#pragma once
// Window events beyond drawing (input and focus), handed over by the desktop window's event pump.
union SDL_Event;
struct SDL_Window;

namespace engine::display {

// Every event the window collects, after the window handled its own (quit, resize, F3).
void windowEvent(const SDL_Event& event);
// The window is closing: release what the events held.
void closeEvents();
// The open window, or null.
SDL_Window* openSdlWindow();

}  // namespace engine::display
