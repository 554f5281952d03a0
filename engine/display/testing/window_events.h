#pragma once
// Window tests act as the person at the window: they push the events SDL would deliver (keys,
// mouse, focus, a resize), which the window picks up at the end of the frame.
#include "engine/input/input_source.h"

namespace engine::test {

// The person drags the window to this size (drawable pixels equal window pixels on Xvfb).
void resizeWindow(int width, int height);

void pushKey(Key key, bool down);
// Motion by (dx, dy) window pixels (y down, as the device reports it), the cursor at (x, y).
void pushMouseMotion(int x, int y, int dx, int dy);
// 0 left, 1 right, 2 middle, at window pixel (x, y) from the top-left.
void pushMouseButton(int button, bool down, int x = 0, int y = 0);
void pushFocus(bool focused);

}  // namespace engine::test
