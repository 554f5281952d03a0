/*
 * Resets the global engine before and after a test, so state left behind by other code does not
 * reach it.
 */
#include "engine/testing/world.h"

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"

namespace engine::test {

World::World() {
    Engine::reset();
    Prefs::openInMemory();
}

World::~World() { Engine::reset(); }

void World::frame() { Engine::frame(1.0 / 60.0); }

void World::runFrames(int count) {
    for (int i = 0; i < count && !Engine::hasQuit(); ++i) frame();
}

// The 1e-9 absorbs rounding in the summed frame times, which could otherwise cost an extra frame.
void World::runUntil(double seconds) {
    while (realTime() + 1e-9 < seconds && !Engine::hasQuit()) frame();
}

bool sceneLoaded(std::string_view name) { return Scenes::byName(name) != nullptr; }

}  // namespace engine::test
