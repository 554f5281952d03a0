#include "engine/display/testing/window_events.h"

#include <SDL.h>

#include "engine/display/window_events.h"

namespace engine::test {

void resizeWindow(int width, int height) {
    if (SDL_Window* w = display::openSdlWindow()) SDL_SetWindowSize(w, width, height);
}

}  // namespace engine::test
