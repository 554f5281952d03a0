/*
 * Checks the footstep loop and the one-shot sounds on a whole cover scene rather than on a lone
 * component. The loop tests write the player's AnimStates by hand, run frames and read back the
 * Movement source and the FootSteps object. The one-shot test invokes each event by its name and
 * then searches the scene for the sources that playing it created. AudioControlScene comes first
 * in each test, because it switches off what would otherwise overwrite the written states.
 */
#include "missions/coverplayer/AudioControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;

// Dereferences the lookup unchecked, so the scene's player must carry an AudioControl.
AudioControl& audioControlOf(const CoverScene& s) { return *s.player().find<AudioControl>(); }

// The cover scene with the input hub and the cover system switched off, so the test's states stay
// as written.
struct AudioControlScene {
    AudioControlScene() {
        s.input().setEnabled(false);
        s.coverByHand();
    }
    CoverScene s;
};

// The footstep loop by stance: quiet in the combat stance, during parkour and standing still;
// walking and sprinting (not while aiming) out of cover; in cover only sideways, and walking.
TEST(AudioControl, FootstepLoopFollowsTheStance) {
    struct Case {
        const char* name;
        float speed, direction;
        bool inCover, sprint, aiming, aggressive, parkour;
        const char* clip;  // the loop playing, or null
    };
    // Each silent row but the standing one keeps a Speed of 1, so the silence comes from the
    // stance and not from a lack of movement. The row moving along cover sets sprint on purpose,
    // to show that it is ignored there, and strafing uses -1 to show that the sign of Direction
    // does not matter.
    const Case cases[] = {
        {"walking", 1.0f, 0.0f, false, false, false, false, false, "CoverWalk"},
        {"strafing", 0.0f, -1.0f, false, false, false, false, false, "CoverWalk"},
        {"sprinting", 1.0f, 0.0f, false, true, false, false, false, "CoverSprint"},
        {"sprinting while aiming", 1.0f, 0.0f, false, true, true, false, false, "CoverWalk"},
        {"standing", 0.0f, 0.0f, false, false, false, false, false, nullptr},
        {"combat stance", 1.0f, 0.0f, false, false, false, true, false, nullptr},
        {"parkour", 1.0f, 0.0f, false, false, false, false, true, nullptr},
        {"in cover, moving along it", 0.0f, 1.0f, true, true, false, false, false, "CoverWalk"},
        {"in cover, pushing forward only", 1.0f, 0.0f, true, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each row, so no loop or clip left by the row before can decide the
        // result.
        AudioControlScene scene;
        CoverScene& s = scene.s;
        AudioControl& sounds = audioControlOf(s);
        // Both links must point at the scene's own objects; otherwise the states written below
        // would not reach the component.
        EXPECT_EQ(sounds.anim.get(), &s.animator());
        EXPECT_EQ(sounds.as_script.get(), &s.states());
        AnimStates& st = s.states();
        st.Speed = c.speed;
        st.Direction = c.direction;
        st.InCover = c.inCover;
        st.Sprint = c.sprint;
        st.Aiming = c.aiming;
        st.Aggressive = c.aggressive;
        if (c.parkour) s.animator().fire("TestParkour");
        s.frames(2);
        // Confirms that parkour really began; without it the loop would be expected to walk at
        // Speed 1, and a silent result would prove nothing about parkour.
        if (c.parkour) { ASSERT_EQ(s.animator().getFloat("ParkourState"), 1.0f); }
        EXPECT_EQ(sounds.Movement->isPlaying(), c.clip != nullptr);
        // The clip is compared only when a loop is expected, since stopping the loop leaves its
        // last clip in place.
        if (c.clip) { EXPECT_EQ(sounds.Movement->clip.name(), c.clip); }
        // Only the combat stance hides the footsteps here: standing and parkour silence the loop
        // but leave the object active.
        EXPECT_EQ(sounds.FootSteps->activeSelf(), !c.aggressive);
    }
}

// A change of gait changes the loop's clip at once; stopping stops it, and switching the movement
// sounds off hides the footsteps.
TEST(AudioControl, LoopChangesClipStopsAndHidesWithTheMovementSounds) {
    AudioControlScene scene;
    CoverScene& s = scene.s;
    AudioControl& sounds = audioControlOf(s);
    AnimStates& st = s.states();
    st.Speed = 1.0f;
    s.frame();
    ASSERT_EQ(sounds.Movement->clip.name(), "CoverWalk");
    // Speed stays at 1, so the loop is already playing walk and has to swap its clip in a single
    // frame.
    st.Sprint = true;
    s.frame();
    EXPECT_EQ(sounds.Movement->clip.name(), "CoverSprint");
    EXPECT_TRUE(sounds.Movement->isPlaying());
    st.Speed = 0.0f;
    s.frame();
    EXPECT_FALSE(sounds.Movement->isPlaying());
    // Sprint is still set, so the loop starts again after a full stop with the sprint clip it
    // already holds.
    st.Speed = 1.0f;
    s.frame();
    ASSERT_TRUE(sounds.Movement->isPlaying());
    // The states still ask for sprinting, so only the switch can explain the silence that follows.
    sounds.MovementSounds = false;
    s.frame();
    EXPECT_FALSE(sounds.Movement->isPlaying());
    EXPECT_FALSE(sounds.FootSteps->activeSelf());
    // Nothing else is touched: the loop must resume from the states alone.
    sounds.MovementSounds = true;
    s.frame();
    EXPECT_TRUE(sounds.FootSteps->activeSelf());
    EXPECT_TRUE(sounds.Movement->isPlaying());
}

// Values copied out of a source, so the checks do not depend on the source object staying alive.
struct AudioControlOneShot {
    std::string clip;
    float volume;
    engine::Vector3 at;
};

// Collects the one-shots playing now. The object name sets them apart from the footstep loop's
// source, and the playing check leaves out finished ones.
std::vector<AudioControlOneShot> audioControlOneShots() {
    std::vector<engine::AudioSource*> all;
    engine::findAllOfType(all);
    std::vector<AudioControlOneShot> out;
    for (const engine::AudioSource* a : all)
        if (a->object().name() == "OneShotAudio" && a->isPlaying())
            out.push_back({a->clip.name(), a->volume(), a->transform().position()});
    return out;
}

// Each animation event plays its clip once at the player's position, at its volume, while its
// group is on; with the group off it plays nothing.
TEST(AudioControl, AnimationEventsPlayTheirClipWhileTheirGroupIsOn) {
    enum Group { MovementGroup, WeaponGroup, BreathingGroup };
    struct Case {
        const char* event;
        Group group;
        const char* clip;
        float volume;
    };
    const Case cases[] = {
        {"PlaySFX", MovementGroup, "CoverTakeCover", 0.9f},  {"SwitchSFX", MovementGroup, "CoverSwitchWeapon", 0.7f},
        {"SlidingSFX", MovementGroup, "CoverSlide", 0.8f},   {"GetUpSFX", MovementGroup, "CoverGetUp", 0.8f},
        {"VaultSFX", MovementGroup, "CoverVault", 0.8f},     {"ClimbSFX", MovementGroup, "CoverClimb", 0.8f},
        {"FallSFX", MovementGroup, "CoverFall", 0.8f},       {"SwishSFX", WeaponGroup, "CoverSwish", 0.8f},
        {"SwashSFX", WeaponGroup, "CoverSwash", 0.8f},       {"ReshaftSFX", WeaponGroup, "CoverReshaft", 0.8f},
        {"UnloadSFX", WeaponGroup, "CoverUnload", 0.8f},     {"ReloadSFX", WeaponGroup, "CoverReload", 0.8f},
        {"BreathSFX1", BreathingGroup, "CoverBreathe1", 1.0f}, {"BreathSFX2", BreathingGroup, "CoverBreathe2", 1.0f},
        {"BreathSFX3", BreathingGroup, "CoverBreathe3", 1.0f},
    };
    for (const Case& c : cases) {
        // Both switch positions run for each event, so fifteen events give thirty scenes.
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.event) + (on ? " with its group on" : " with its group off"));
            AudioControlScene scene;
            CoverScene& s = scene.s;
            AudioControl& sounds = audioControlOf(s);
            // A position away from the origin, so a sound played at a default place would fail the
            // last check.
            s.player().transform().setPosition({2.0f, 0.0f, 3.0f});
            // The order must match the Group enum, whose values index this array.
            bool* groups[] = {&sounds.MovementSounds, &sounds.WeaponSounds, &sounds.BreathingSounds};
            // Only the tested group can be off. For WeaponGroup, which is 1, with on false, the
            // switches become true, false, true, so an event that checked the wrong group would
            // still play and fail.
            for (int g = 0; g < 3; ++g) *groups[g] = g != c.group || on;
            // Invoked by name, so this also fails when a method is missing from the ENGINE_METHODS
            // list.
            ASSERT_TRUE(engine::invokeMethod(sounds, c.event));
            s.frame();
            const std::vector<AudioControlOneShot> playing = audioControlOneShots();
            if (!on) {
                EXPECT_TRUE(playing.empty());
                continue;
            }
            // Stops this test here unless exactly one sound plays, since the lines below read the
            // first element.
            ASSERT_EQ(playing.size(), 1u);
            EXPECT_EQ(playing[0].clip, c.clip);
            EXPECT_FLOAT_EQ(playing[0].volume, c.volume);
            EXPECT_EQ(playing[0].at, (engine::Vector3{2.0f, 0.0f, 3.0f}));
        }
    }
}

}  // namespace
