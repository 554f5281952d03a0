#pragma once
// What the firing range offers the scripts that drive it.
#include "engine/input/input_source.h"

namespace weapon_range {

// A finger on the range HUD's touch control `control` (a child of "TouchControls"), one finger per
// control, at the control's centre.
void touch(const char* control, engine::TouchPhase phase);

}  // namespace weapon_range
