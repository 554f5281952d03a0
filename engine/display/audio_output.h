#pragma once
// The window's sound device (internal to engine/display): opened with the window, closed with it.
namespace engine::display {

// Opens the device; without one the run continues silent (one info line).
void openAudio();
void closeAudio();

}  // namespace engine::display
