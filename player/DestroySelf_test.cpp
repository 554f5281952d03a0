/*
 * Checks, in a simulated world running at 60 frames per second, that the object is switched off
 * one time, at the delay counted from the component's first start. The first test runs a table of
 * delays and scripted on/off steps, then looks at the object's state on a final frame and, where a
 * row gives one, on an earlier frame. The second switches the component or the whole object off
 * and on and looks for a repeated call. Both build a new world per case, so a call still pending
 * in one case cannot reach the next.
 */
#include "player/DestroySelf.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

namespace {

// Frames of 1/60 s; the object starts in the first frame (which lasts 0).
constexpr int framesPerSecond = 60;

TEST(DestroySelf, SwitchesItsObjectOffOnceAfterTheFirstStart) {
    struct Step {
        int frame;       // after this many frames since the start
        bool setActive;  // the object is switched to this
    };
    struct Case {
        const char* name;
        float destroyTime;
        std::vector<Step> steps;
        int checkFrame;
        bool activeAtCheck;
        int earlierFrame;  // -1: no earlier check; else the object is still on there
    };
    // In the second row the object goes off after frame 60 and on after frame 90; it is still on
    // at frame 119 and off at 120, which is 2 s times 60.
    const Case cases[] = {
        {"untouched: off at 2 s, not before", 2.0f, {}, 2 * framesPerSecond, false, 2 * framesPerSecond - 1},
        {"off at 1 s, on at 1.5 s: off at 2 s", 2.0f, {{60, false}, {90, true}}, 120, false, 119},
        {"on again at 3 s stays on", 2.0f, {{180, true}}, 300, true, -1},
        {"zero: off on the next frame", 0.0f, {}, 1, false, 0},
        {"negative: off on the next frame", -1.0f, {}, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto self = world.spawn<DestroySelf>("Effect");
        self->destroyTime = c.destroyTime;
        engine::SceneObject& o = self->object();
        world.frame();  // the start
        if (c.earlierFrame == 0) {
            EXPECT_TRUE(o.activeSelf()) << "not within the starting frame";
        }
        for (int frame = 1; frame <= c.checkFrame; ++frame) {
            world.frame();
            // A step takes effect after the frame it names has run, so the next frame is the first
            // to see it.
            for (const Step& s : c.steps)
                if (s.frame == frame) o.setActive(s.setActive);
            if (frame == c.earlierFrame) {
                EXPECT_TRUE(o.activeSelf()) << "frame " << frame;
            }
        }
        EXPECT_EQ(o.activeSelf(), c.activeAtCheck);
    }
}

TEST(DestroySelf, ALaterEnableOrActivationSchedulesNothingNew) {
    for (bool wholeObject : {false, true}) {
        SCOPED_TRACE(wholeObject ? "object switched off and on" : "component disabled and enabled");
        engine::test::World world;
        auto self = world.spawn<DestroySelf>("Effect");
        engine::SceneObject& o = self->object();
        // The first frame lasts 0, so 31 frames make 30/60 = 0.5 s; the 90 below add 1.5 s.
        world.runFrames(31);  // the start, then 0.5 s
        if (wholeObject) {
            o.setActive(false);
            o.setActive(true);
        } else {
            self->setEnabled(false);
            self->setEnabled(true);
        }
        world.runFrames(90);  // 2 s after the start
        EXPECT_FALSE(o.activeSelf());
        o.setActive(true);
        // Five seconds outlast the default 2 s delay, so a call scheduled by this activation would
        // show.
        world.runFrames(5 * framesPerSecond);
        EXPECT_TRUE(o.activeSelf()) << "one call only";
    }
}

}  // namespace
