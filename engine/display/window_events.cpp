#include "engine/display/window_events.h"

#include <SDL.h>

namespace engine::display {

void windowEvent(const SDL_Event&) {}
void closeEvents() {}

}  // namespace engine::display
