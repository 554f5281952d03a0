#pragma once
// Window tests act as the person at the window: they push the events SDL would deliver (keys,
// mouse, focus, a resize, gamepads), which the window picks up at the end of the frame.
#include "engine/input/input_source.h"

namespace engine::test {

// The person drags the window to this size (drawable pixels equal window pixels on Xvfb).
void resizeWindow(int width, int height);

}  // namespace engine::test
