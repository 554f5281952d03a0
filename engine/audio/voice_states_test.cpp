// What the window's sound device is told each frame: every playing voice with its place, gain,
// stereo side and pause, and a restart it can tell from a voice going on.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

struct Heard {
    VoiceState voices[8];
    int count = 0;
    void collect() { count = Audio::collectVoices(voices, 8); }
    const VoiceState* of(const AudioSource& s, int slot) const {
        for (int i = 0; i < count; ++i)
            if (voices[i].source == &s && voices[i].slot == slot) return &voices[i];
        return nullptr;
    }
};

TEST(AudioVoiceStates, PlayingVoicesWithTheirSideGainAndPause) {
    test::World world;
    const AudioClip clip = Audio::addClip("StatesLong", {2.0f, 48000, 1});
    const AudioClip shot = Audio::addClip("StatesShot", {1.0f, 48000, 1});
    Ref<SceneObject> ears = world.spawnObject("Ears");
    ears->add<AudioListener>();
    ears->transform().setEuler({0, 90, 0});   // facing +x: its right is -z
    auto make = [&](const char* name, Vector3 at, float blend) -> AudioSource& {
        Ref<SceneObject> o = world.spawnObject(name);
        o->transform().setPosition(at);
        AudioSource& s = o->add<AudioSource>();
        s.playOnEnable = false;
        s.clip = clip;
        s.spatialBlend = blend;
        s.minDistance = 100.0f;   // no roll-off at these distances
        return s;
    };
    AudioSource& right = make("Right", {0, 0, -5}, 1.0f);
    AudioSource& flat = make("Flat", {0, 0, 5}, 0.0f);
    AudioSource& quiet = make("Quiet", {5, 0, 0}, 1.0f);
    AudioSource& idle = make("Idle", {0, 0, 0}, 0.0f);
    right.play();
    flat.play();
    quiet.setVolume(0.25f);
    quiet.setPitch(1.5f);
    quiet.play();
    quiet.playOnce(shot, 0.5f);
    world.runFrames(6);
    Heard h;
    h.collect();
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(h.of(idle, 0), nullptr);
    ASSERT_NE(h.of(right, 0), nullptr);
    EXPECT_NEAR(h.of(right, 0)->pan, 1.0f, 1e-3f);
    EXPECT_NEAR(h.of(flat, 0)->pan, 0.0f, 1e-6f);
    EXPECT_NEAR(h.of(quiet, 0)->pan, 0.0f, 1e-3f);   // straight ahead
    EXPECT_NEAR(h.of(right, 0)->gain, 1.0f, 1e-4f);
    EXPECT_NEAR(h.of(quiet, 0)->gain, 0.25f, 1e-4f);
    EXPECT_NEAR(h.of(quiet, 0)->pitch, 1.5f, 1e-6f);
    const VoiceState* once = h.of(quiet, 1);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->clip, shot);
    EXPECT_NEAR(once->gain, 0.125f, 1e-4f);
    EXPECT_GT(h.of(right, 0)->position, 0.05);
    EXPECT_FALSE(h.of(right, 0)->held);

    // A pause holds the voice where it is; the listener's pause holds all but those that ignore it.
    flat.pause();
    flat.ignoreListenerPause = true;
    AudioListener::setPaused(true);
    world.frame();
    h.collect();
    EXPECT_TRUE(h.of(right, 0)->held);
    EXPECT_TRUE(h.of(flat, 0)->held);
    flat.resume();
    world.frame();
    h.collect();
    EXPECT_FALSE(h.of(flat, 0)->held);
    EXPECT_TRUE(h.of(quiet, 0)->held);
    AudioListener::setPaused(false);

    // Playing again from the start is a new voice to the device, though the slot is the same.
    const std::uint32_t before = h.of(right, 0)->starts;
    right.play();
    world.frame();
    h.collect();
    EXPECT_NE(h.of(right, 0)->starts, before);
    // Room for fewer voices than play: the first ones, no more.
    EXPECT_EQ(Audio::collectVoices(h.voices, 2), 2);
}

}  // namespace
}  // namespace engine
