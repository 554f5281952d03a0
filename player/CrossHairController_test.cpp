/*
 * Drives a crosshair frame by frame at 1/60 s and compares component and interface values with
 * numbers worked out by hand. Reticle builds the objects inactive and wires the controller;
 * start() then activates them and runs one frame, so that wake and start see finished references.
 * After that a test calls the controller, runs frames and reads the result. Sizes and opacities
 * reach the interface in the next frame, while tint and visibility change at once.
 */
#include "player/CrossHairController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace {
using engine::Color;
using engine::Ref;
using engine::SceneObject;

// These equal the controller's default normalColor and hitMarkColor, which the rig leaves as they
// are, so tints can be compared exactly.
const Color partGrey{0.5f, 0.5f, 0.5f, 1.0f};
const Color markRed{1.0f, 0.0f, 0.0f, 1.0f};

// A crosshair as the HUD builds it: a 100 x 100 reticle of four grey parts, a centre dot
// (centreReticleScale 0.5), a hit marker with its group, a punch tween and a sound (fade 2 per
// second), a 60 x 60 kill flash with its group and an iron-sight image. Options leave parts out.
struct Reticle {
    struct Parts {
        // A flag set to false leaves its part out; `partImages` removes just the image of part 1.
        bool killFlash = true, ironSight = true, sound = true, partImages = true, killFlashGroup = true;
    };
    // Declared first, so it is built before the references below and destroyed after them.
    engine::test::World world;
    Ref<SceneObject> root, reticle, dot, marker, flash, sight;
    std::vector<Ref<SceneObject>> parts;
    Ref<CrossHairController> cross;
    Ref<engine::AudioSource> sound;

    // A default argument of Parts{} in its place would need the member defaults of Parts before
    // Reticle is complete, which common compilers reject.
    Reticle() : Reticle(Parts{}) {}
    explicit Reticle(Parts with) {
        root = world.spawnObject("CrossHair");
        // Keeps onWake from running as soon as the controller is added, when it would log the
        // still empty references as missing.
        root->setActive(false);
        auto rect = [&](const char* name, SceneObject& parent, engine::Vector2 size) {
            Ref<SceneObject> o = SceneObject::create(name, parent);
            o->add<engine::UiRect>().grow = size;
            return o;
        };
        reticle = rect("Reticle", *root, {100, 100});
        for (int i = 0; i < 4; ++i) {
            parts.push_back(rect(("Part" + std::to_string(i)).c_str(), *reticle, {10, 30}));
            if (with.partImages || i != 1) parts.back()->add<engine::Image>().color = partGrey;
        }
        dot = rect("Dot", *root, {6, 6});
        marker = rect("HitMarker", *root, {40, 40});
        marker->add<engine::UiGroup>().setAlpha(0.0f);
        auto& punch = marker->add<engine::TweenComponent>();
        // Two yoyo loops of 0.1 s go to 1.2 and back in 0.2 s. With autoPlay off, the punch waits
        // for a hit.
        punch.kind = engine::TweenComponent::Kind::Scale;
        punch.endValue = {1.2f, 1.2f, 1.0f};
        punch.duration = 0.1f;
        punch.loops = 2;
        punch.loopType = engine::LoopType::Yoyo;
        punch.autoPlay = false;
        if (with.killFlash) {
            flash = rect("KillFlash", *root, {60, 60});
            if (with.killFlashGroup) flash->add<engine::UiGroup>().setAlpha(0.0f);
        }
        if (with.ironSight) {
            sight = rect("IronSight", *root, {300, 300});
            sight->setActive(false);
        }
        cross = root->add<CrossHairController>();
        cross->exapandableRoot = reticle;
        cross->centredDot = dot;
        cross->hitMarker = marker;
        cross->killFlash = flash;
        cross->ironSight = sight;
        cross->crossHairComponent = parts;
        cross->centreReticleScale = 0.5f;
        cross->hitMarketAlphsSlowDown = 2.0f;
        if (with.sound) {
            sound = root->add<engine::AudioSource>();
            // A source already playing before the hit would make the isPlaying check prove
            // nothing.
            sound->playOnEnable = false;
            sound->clip = engine::Audio::clip("HitMarker");
            cross->HitMarkSfx = sound;
        }
    }
    // Activation brings the wake, and the one frame brings onStart, which takes 100 and 60 as the
    // rest sizes.
    void start() {
        root->setActive(true);
        world.frame();
    }
    float reticleSize() const { return reticle->find<engine::UiRect>()->grow.x; }
    float dotScale() const { return dot->transform().localScale().x; }
    float markerAlpha() const { return marker->find<engine::UiGroup>()->alpha(); }
    float flashAlpha() const { return flash->find<engine::UiGroup>()->alpha(); }
    float flashSize() const { return flash->find<engine::UiRect>()->grow.x; }
    Color partColor(int i) const { return parts[static_cast<size_t>(i)]->find<engine::Image>()->color; }
};

TEST(CrossHairPulse, OneShotPulsesThirteenFramesWithTheFiringPair) {
    Reticle r;
    r.start();
    EXPECT_EQ(CrossHairController::instance.get(), r.cross.get());
    r.cross->ActivateReticle(true);
    // Follows the phase apart from the controller: from 1 it gains 50 / 60 = 0.833 a frame. The
    // first frame gives sin(1.833) = 0.966, so a reticle of 109.66 and a dot scale of 1.48.
    float phase = 1.0f;
    // Twelve frames of 1/60 s use up the 0.2 s but for a rounding remainder, which gives a
    // thirteenth pulse frame; the fourteenth is at rest.
    for (int frame = 1; frame <= 13; ++frame) {
        r.world.frame();
        phase += 50.0f / 60.0f;
        ASSERT_NEAR(r.cross->speed, phase, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(r.reticleSize(), 100.0f + 10.0f * std::sin(phase), 1e-3f) << "frame " << frame;
        EXPECT_NEAR(r.reticle->find<engine::UiRect>()->grow.y, r.reticleSize(), 1e-6f);
        EXPECT_NEAR(r.dotScale(), 1.0f + 0.5f * std::sin(phase), 1e-4f) << "frame " << frame;
        EXPECT_NEAR(r.dot->transform().localScale().z, r.dotScale(), 1e-6f);
    }
    r.world.frame();
    EXPECT_FLOAT_EQ(r.reticleSize(), 100.0f);
    EXPECT_FLOAT_EQ(r.dotScale(), 1.0f);
    EXPECT_FLOAT_EQ(r.cross->speed, 1.0f);
}

TEST(CrossHairPulse, QuickShotsCarryThePhaseOnAndSprintKeepsPulsing) {
    Reticle r;
    r.start();
    r.cross->ActivateReticle(true);
    // Six frames are half the pulse and take the phase to 1 + 6 * 0.833 = 6.
    r.world.runFrames(6);
    const float midway = r.cross->speed;
    r.cross->ActivateReticle(true);
    r.world.frame();
    EXPECT_GT(r.cross->speed, midway);  // no reset to 1 between pulses
    // Longer than the rest of the pulse, so the sprint starts from a phase of 1.
    r.world.runFrames(20);
    // Sprint: the moving pulse every frame for 1 s, then 0.2 s more.
    for (int i = 0; i < 60; ++i) {
        // Refills the timer before every frame, so it cannot run out and reset the phase.
        r.cross->ActivateReticle(false);
        r.world.frame();
        ASSERT_NE(r.cross->speed, 1.0f) << "frame " << i;
    }
    // The last sprint frame was the first of thirteen pulse frames, so 12 more still pulse and the
    // two after them reach rest.
    r.world.runFrames(12);
    EXPECT_NE(r.cross->speed, 1.0f);
    r.world.runFrames(2);
    EXPECT_FLOAT_EQ(r.cross->speed, 1.0f);
}

TEST(CrossHairPulse, TimeScaleZeroFreezesSizeAndTimer) {
    Reticle r;
    r.start();
    r.cross->ActivateReticle(true);
    r.world.runFrames(3);
    const float size = r.reticleSize(), left = r.cross->currentReticleTime;
    // Frames still run but their time is 0: the phase takes no step, so the sine repeats the same
    // size, and the timer loses nothing.
    engine::setTimeScale(0.0f);
    r.world.runFrames(30);
    EXPECT_FLOAT_EQ(r.reticleSize(), size);
    EXPECT_FLOAT_EQ(r.cross->currentReticleTime, left);
    engine::setTimeScale(1.0f);
}

TEST(CrossHairHitMarker, FullOpacityThenAFallWithoutFloorTweenRestartedSoundEachTime) {
    Reticle r;
    r.start();
    engine::TweenComponent& punch = *r.marker->find<engine::TweenComponent>();
    r.cross->ActivateHitMarker();
    EXPECT_TRUE(r.sound->isPlaying());
    // This frame shows the value before lowering it, hence exactly 1; the loop then expects a drop
    // of 2 / 60 = 0.033 a frame, down to 0.833.
    r.world.frame();
    EXPECT_FLOAT_EQ(r.markerAlpha(), 1.0f);
    for (int i = 1; i <= 5; ++i) {
        r.world.frame();
        EXPECT_NEAR(r.markerAlpha(), 1.0f - 2.0f * static_cast<float>(i) / 60.0f, 1e-4f);
    }
    EXPECT_TRUE(punch.isPlaying());
    r.world.runFrames(40);  // past 0.5 s
    EXPECT_FLOAT_EQ(r.markerAlpha(), 0.0f);
    // After 46 frames the raw value is 1 - 46 * 2 / 60 = -0.53, while the group reads 0. The next
    // hit sets it to 1 and does not add to the negative rest.
    EXPECT_LT(r.cross->hitMarketAlpha, -0.3f);
    EXPECT_FALSE(punch.isPlaying());
    r.cross->ActivateHitMarker();
    EXPECT_TRUE(punch.isPlaying());
    EXPECT_NEAR(punch.tween().elapsed(), 0.0f, 1e-6f);
    r.world.frame();
    EXPECT_FLOAT_EQ(r.markerAlpha(), 1.0f);
}

TEST(CrossHairHitMarker, WithoutASoundNothingPlaysAndNothingComplains) {
    Reticle r(Reticle::Parts{.sound = false});
    engine::LogCapture log;
    r.start();
    r.cross->ActivateHitMarker();
    r.world.frame();
    EXPECT_FLOAT_EQ(r.markerAlpha(), 1.0f);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST(CrossHairKillFlash, TwoEasedTweensGrowAndFadeItAndARepeatRestartsThem) {
    Reticle r;
    r.start();
    engine::LogCapture log;
    // Counts the pair already made by onStart, so an equal count at the end means that kills
    // restart tweens and create none.
    const int liveTweens = engine::tweens().activeCount();
    r.cross->ShowKillFlash();
    EXPECT_EQ(engine::test::linesExactly(log, "showing kill flash"), 1);
    EXPECT_FLOAT_EQ(r.cross->killFlashSizeDelta, 1.0f);
    EXPECT_FLOAT_EQ(r.cross->killFlashAlpha, 1.0f);
    r.world.runFrames(12);  // 0.2 s: OutQuad at a half is 0.75
    // 0.75 of the way from 1 to 3 is 2.5, and from 1 to 0 it is 0.25.
    EXPECT_NEAR(r.cross->killFlashSizeDelta, 2.5f, 0.01f);
    EXPECT_NEAR(r.cross->killFlashAlpha, 0.25f, 0.01f);
    const float shownAt = r.cross->killFlashSizeDelta;
    r.world.frame();
    EXPECT_NEAR(r.flashSize(), 60.0f * shownAt, 1e-3f);  // the display follows a frame later
    r.world.runFrames(5);                                // 0.3 s
    r.cross->ShowKillFlash();
    EXPECT_FLOAT_EQ(r.cross->killFlashSizeDelta, 1.0f);
    EXPECT_FLOAT_EQ(r.cross->killFlashAlpha, 1.0f);
    // 23 frames after the repeat are 0.383 s, just short of 0.4 s. The first flash would have
    // ended by now, so a size below 3 proves the restart.
    r.world.runFrames(23);
    EXPECT_LT(r.cross->killFlashSizeDelta, 3.0f);
    r.world.runFrames(2);  // 0.7 s
    EXPECT_FLOAT_EQ(r.cross->killFlashSizeDelta, 3.0f);
    EXPECT_FLOAT_EQ(r.cross->killFlashAlpha, 0.0f);
    r.world.frame();
    EXPECT_FLOAT_EQ(r.flashAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(r.flashSize(), 180.0f);
    EXPECT_EQ(engine::tweens().activeCount(), liveTweens);
}

TEST(CrossHairTint, TheWalkStopsAtTheFirstImageAlreadyTinted) {
    struct Case {
        const char* what;
        std::vector<Color> before;
        bool target;
        std::vector<Color> after;
    };
    // In the last case the tint is grey: the first image turns grey, the second already is, and
    // the walk stops there, leaving the third red.
    const Case cases[] = {
        {"all grey, a target", {partGrey, partGrey, partGrey, partGrey}, true, {markRed, markRed, markRed, markRed}},
        {"first red, a target", {markRed, partGrey, partGrey, partGrey}, true, {markRed, partGrey, partGrey, partGrey}},
        {"second red, a target", {partGrey, markRed, partGrey, partGrey}, true, {markRed, markRed, partGrey, partGrey}},
        {"first and third red, no target", {markRed, partGrey, markRed, partGrey}, false, {partGrey, partGrey, markRed, partGrey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reticle r;
        r.start();
        for (int i = 0; i < 4; ++i) r.parts[static_cast<size_t>(i)]->find<engine::Image>()->color = c.before[static_cast<size_t>(i)];
        r.cross->TargetDetected(c.target);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.partColor(i), c.after[static_cast<size_t>(i)]) << "image " << i;
    }
}

TEST(CrossHairIronSight, ShowingTheSightOrHidingTheReticle) {
    struct Case {
        bool withSight, isActive, dontShow;
        bool sightShown, reticleShown;
    };
    // The third row leaves nothing on screen; the fourth shows that the reticle hides even with no
    // sight image to replace it.
    const Case cases[] = {
        {true, true, false, true, false},
        {true, false, false, false, true},
        {true, false, true, false, false},
        {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.withSight) + std::to_string(c.isActive) + std::to_string(c.dontShow));
        Reticle r(Reticle::Parts{.ironSight = c.withSight});
        r.start();
        r.cross->ShowIronSight(c.isActive, c.dontShow);
        if (c.withSight) {
            EXPECT_EQ(r.sight->activeSelf(), c.sightShown);
        }
        EXPECT_EQ(r.reticle->activeSelf(), c.reticleShown);
    }
}

TEST(CrossHairStart, EnableHidesAndShowsReticleAndMarkerAndTheStartSaysTheSize) {
    engine::LogCapture log;
    Reticle r;
    r.start();
    EXPECT_EQ(engine::test::linesExactly(log, "(100.0, 100.0)"), 1);
    r.cross->EnableCrossHair(false);
    EXPECT_FALSE(r.reticle->activeSelf());
    EXPECT_FALSE(r.marker->activeSelf());
    r.cross->EnableCrossHair(true);
    EXPECT_TRUE(r.reticle->activeSelf());
    EXPECT_TRUE(r.marker->activeSelf());
}

TEST(CrossHairParts, MissingPartsAreOneErrorEachAndSkipTheirSteps) {
    engine::LogCapture log;
    Reticle r(Reticle::Parts{.killFlash = false, .partImages = false});
    r.start();
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "killFlash"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "crossHairComponent entry 1"), 1);
    r.cross->ShowKillFlash();
    EXPECT_EQ(engine::test::linesExactly(log, "showing kill flash"), 1);
    // The walk passes over part 1, which has no image, and still reaches parts 2 and 3.
    r.cross->TargetDetected(true);
    EXPECT_EQ(r.partColor(0), markRed);
    EXPECT_EQ(r.partColor(2), markRed);
    EXPECT_EQ(r.partColor(3), markRed);
    r.world.runFrames(30);
    // Still two after 30 frames: gaps are reported at wake, not in every frame.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);

    engine::LogCapture bare;
    engine::test::World world;
    // Spawned active with nothing wired, so wake finds every reference empty. onStart must stay
    // silent about the absent marker, or that field would count twice.
    Ref<CrossHairController> empty = world.spawn<CrossHairController>("Bare");
    world.runFrames(3);
    for (const char* field : {"exapandableRoot", "centredDot", "hitMarker", "killFlash"})
        EXPECT_EQ(engine::test::linesWith(bare, engine::LogLevel::Error, field), 1) << field;
    // No values are checked here; the calls and frames only have to get through with empty
    // references.
    empty->ActivateReticle(true);
    empty->ActivateHitMarker();
    empty->ShowKillFlash();
    empty->ShowIronSight(true, true);
    empty->EnableCrossHair(false);
    world.runFrames(3);
}

// The error says which of the kill flash's parts is missing, and a kill still passes without it.
TEST(CrossHairParts, AnIncompleteKillFlashNamesWhatItLacks) {
    struct KillFlashCase {
        const char* name;
        Reticle::Parts parts;
        const char* says;
        const char* notSays;
    };
    // `notSays` catches the message of the other branch, so each gap must log its own error and
    // not both.
    const KillFlashCase cases[] = {
        {"no kill flash", {.killFlash = false}, "killFlash is missing", "fading group"},
        {"a kill flash without its group", {.killFlashGroup = false}, "killFlash has no fading group", "is missing"},
    };
    for (const KillFlashCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        Reticle r(c.parts);
        r.start();
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.says), 1);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.notSays), 0);
        r.cross->ShowKillFlash();
        r.world.runFrames(30);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    }
}

TEST(CrossHairAllocation, PulsesFadesAndKillFlashesAllocateNothing) {
    Reticle r;
    r.start();
    for (int i = 0; i < 4; ++i) {  // the log's buffers reach their size
        r.cross->ShowKillFlash();
        r.cross->ActivateHitMarker();
        r.world.runFrames(60);
    }
    engine::test::AllocationScope scope;
    for (int frame = 0; frame < 300; ++frame) {
        // Firing and moving alternate, with 30 hits and 5 kills in 300 frames, so restarts also
        // fall in the middle of pulses and marker fades.
        r.cross->ActivateReticle(frame % 2 == 0);
        if (frame % 10 == 0) r.cross->ActivateHitMarker();
        if (frame % 60 == 0) r.cross->ShowKillFlash();
        r.world.frame();
    }
    EXPECT_EQ(scope.count(), 0u);
    // Guards against an empty pass: the last kill, at frame 240, had 60 frames to grow, so the
    // flash did run.
    EXPECT_GT(r.cross->killFlashSizeDelta, 1.0f);
}

}  // namespace
