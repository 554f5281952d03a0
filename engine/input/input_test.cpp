/*
 * Checks, through whole engine frames, that key events queued on the input source are sampled
 * before a component's per-frame call, so the component sees a press in the very next frame it
 * runs.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Reads the named inputs during its per-frame call, as game code does.
class FireWatcher : public Component {
    ENGINE_COMPONENT(FireWatcher, Component)
public:
    int presses = 0, heldFrames = 0;
    float lastHorizontal = 0.0f;
protected:
    void onFrame() override {
        presses += Input::buttonPressed("Fire") ? 1 : 0;
        heldFrames += Input::button("Fire") ? 1 : 0;
        lastHorizontal = Input::axisRaw("Horizontal");
    }
};

TEST(InputEngine, EventsQueuedBeforeAFrameReachThatFramesCalls) {
    test::World world;
    auto watcher = world.spawn<FireWatcher>("Watcher");
    world.frame();
    Input::source().keyDown(Key::LeftControl);
    Input::source().keyDown(Key::D);
    world.frame();
    EXPECT_EQ(watcher->presses, 1);
    EXPECT_EQ(watcher->lastHorizontal, 1.0f);   // the content map's Horizontal keys
    world.runFrames(3);
    EXPECT_EQ(watcher->presses, 1);
    // The press frame counts as held too: 1, plus the 3 further frames with the key still down.
    EXPECT_EQ(watcher->heldFrames, 4);
}

}  // namespace
}  // namespace engine
