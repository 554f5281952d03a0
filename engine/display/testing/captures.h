#pragma once
// Window tests read back what a capture wrote.
#include <string>

#include "engine/display/display.h"

namespace engine::test {

// Decodes a PNG file into RGBA rows from the top; false when it cannot be read.
bool readCapture(const std::string& path, display::FramePixels& out);

}  // namespace engine::test
