/*
 * Checks the logo's scale and its turn about the up axis at chosen moments. Logo holds an inactive
 * object; a test sets fields, calls show() and moves time with at(). Yaw wraps at 360, so angles
 * are compared through apart(). The last tests count active tweens after a destroy and allocations
 * during the endless turn.
 */
#include "services/startup/SplashLogoAnimator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/tween/tween_system.h"

namespace {

// The logo, built inactive so its fields are set before it wakes.
struct Logo {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<SplashLogoAnimator> logo;

    Logo() {
        o = world.spawnObject("Logo");
        o->setActive(false);
        logo = o->add<SplashLogoAnimator>();
    }
    void show() { o->setActive(true); }
    float scale() const { return o->transform().localScale().x; }
    // The turn about the up axis, 0 .. 360.
    float yaw() const { return o->transform().localEuler().y; }
    void at(double seconds) { world.runUntil(seconds); }
};

// Angles compared on the circle.
float apart(float a, float b) {
    // The shorter way round: 350 and 10 differ by 340, which gives 20.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

}  // namespace

TEST(SplashLogoAnimator, PopsSpinsThenTurnsOnWithTheDefaults) {
    Logo l;
    l.show();
    EXPECT_EQ(l.scale(), 0.0f);
    l.at(0.19);
    EXPECT_EQ(l.scale(), 0.0f) << "still in the start delay";
    l.at(0.7);   // spin at 0.5 / 1.2 of its time: out-cubic 0.80 of 360
    EXPECT_LT(apart(l.yaw(), 288.0f), 4.0f);
    // The pop ends at 0.2 + 0.8 = 1.0 s, while the spin still runs.
    l.at(1.0);
    EXPECT_NEAR(l.scale(), 1.0f, 1e-3f);
    l.at(1.4);
    EXPECT_LT(apart(l.yaw(), 0.0f), 1.0f);
    // The endless turn starts at 1.4 s at 90 degrees a second: 0.5 s gives 45, 1 s gives 90, and 4
    // s a full circle, back at 0.
    for (const auto& [t, yaw] : {std::pair{1.9, 45.0f}, std::pair{2.4, 90.0f}, std::pair{5.4, 0.0f}}) {
        SCOPED_TRACE(t);
        l.at(t);
        EXPECT_LT(apart(l.yaw(), yaw), 2.0f);
    }
    EXPECT_NEAR(l.scale(), 1.0f, 1e-3f);
}

TEST(SplashLogoAnimator, WithoutTheLoopItEndsAtItsTarget) {
    struct Case {
        float spin, target;
    };
    // A spin of 360 ends where it began, so the 90 degree case is the one that shows the spin took
    // place.
    for (const Case c : {Case{360.0f, 1.0f}, Case{90.0f, 2.0f}}) {
        SCOPED_TRACE(c.spin);
        Logo l;
        l.logo->loopSpin = false;
        l.logo->spinDegrees = c.spin;
        l.logo->targetScale = c.target;
        l.show();
        l.at(2.0);
        EXPECT_NEAR(l.scale(), c.target, 1e-3f);
        EXPECT_LT(apart(l.yaw(), c.spin), 0.5f);
        // Looked at again 2 s later, since a loop started by mistake would have turned it by then.
        l.at(4.0);
        EXPECT_LT(apart(l.yaw(), c.spin), 0.5f);
    }
}

TEST(SplashLogoAnimator, DisablingStopsTheSpinAndEnablingRestartsIt) {
    Logo l;
    l.show();
    l.at(2.0);
    l.o->setActive(false);
    const float stoppedAt = l.yaw();
    l.at(3.0);
    EXPECT_EQ(l.yaw(), stoppedAt);
    l.show();
    EXPECT_EQ(l.scale(), 0.0f);
    // Enabled again at about 3.0 s, the logo waits until 3.2 s and its pop ends at 4.0 s.
    l.at(3.1);
    EXPECT_EQ(l.scale(), 0.0f);
    l.at(4.0);
    EXPECT_NEAR(l.scale(), 1.0f, 1e-3f);
    // It stopped near 54 degrees, 0.6 s into the turn. The replay makes a full spin from there and
    // by 5.0 s has turned another 54, to about 108.
    l.at(5.0);
    EXPECT_NE(l.yaw(), stoppedAt);
}

TEST(SplashLogoAnimator, DestroyedMidSpinLeavesNoTween) {
    Logo l;
    l.show();
    l.at(2.0);
    // Shows that the turn was running, so the zero count after the destroy means something.
    EXPECT_GT(engine::tweens().activeCount(), 0);
    engine::destroy(*l.o);
    l.at(3.0);
    EXPECT_FALSE(l.o);
    EXPECT_EQ(engine::tweens().activeCount(), 0);
}

TEST(SplashLogoAnimator, TheEndlessSpinAllocatesNothing) {
    Logo l;
    l.show();
    // The first loop ends at 2.4 s. The measured span from 3 s to 6 s takes in the loop ends at
    // 3.4, 4.4 and 5.4 s, so restarting a loop is covered too.
    l.at(3.0);   // after the first loop
    engine::test::AllocationScope allocations;
    l.at(6.0);
    EXPECT_EQ(allocations.count(), 0u);
}
