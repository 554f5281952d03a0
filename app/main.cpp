// The headless player: runs the game on the virtual 60 Hz clock (see `app --help`).
#include "engine/core/runner.h"

int main(int argc, char** argv) { return engine::Runner::main(argc, argv, SHOOTER_SOURCE_DIR "/content"); }
