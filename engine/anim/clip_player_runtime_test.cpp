/*
 * Steps ClipPlayerRuntime on clips parsed from inline JSON, with no scene objects. Each test hands
 * over its clips, sets the wrap mode, starts a clip, then calls advance and reads the events and
 * curve values that step left behind. The clips of a test share one curve name, so target 0 is the
 * one read.
 */
#include "engine/anim/clip_player_runtime.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"

namespace engine {
namespace {

// A parse failure is reported with the parser's message but does not stop the test; the null
// pointer is still returned.
std::shared_ptr<const ClipDef> clip(const char* name, const char* json) {
    std::string err;
    auto c = parseClip(name, json, err);
    EXPECT_TRUE(c) << err;
    return c;
}

TEST(AnimClipPlayer, WrapModesShapeTimeAndEvents) {
    struct Row {
        const char* name;
        WrapMode mode;
        // Under Loop the fourth frame reaches 1.0 s and wraps to 0, so the ramp reads 0 there;
        // under PingPong the fifth frame, 1.25 s, mirrors back to 0.75.
        std::vector<float> values;   // the curve value after each 0.25 s frame
        std::vector<int> fires;      // events fired per frame
        bool playingAtEnd;
    };
    // One-second ramp 0 -> 1 with an event at 0.5.
    const Row rows[] = {
        {"once ends and stops", WrapMode::Once, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, {0, 1, 0, 0, 0}, false},
        {"loop wraps", WrapMode::Loop, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f}, {0, 1, 0, 0, 0, 1}, true},
        {"ping-pong runs back", WrapMode::PingPong, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f}, {0, 1, 0, 0, 0, 1}, true},
        {"clamp-forever holds and plays on", WrapMode::ClampForever, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, {0, 1, 0, 0, 0},
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClipPlayerRuntime p;
        p.setClips({clip("Ramp", R"({"length":1,"curves":{"ShowLogo.alpha":[[0,0],[1,1]]},"events":[{"time":0.5,"method":"ShowLogo"}]})")});
        p.setWrapMode(r.mode);
        // The default lies outside the ramp's 0..1, so a default showing up in place of a sampled
        // value fails the comparison.
        p.setTargetDefault(0, -1.0f);
        ASSERT_TRUE(p.play(p.clipIndex("Ramp")));
        for (std::size_t f = 0; f < r.values.size(); ++f) {
            p.advance(0.25f);
            // Values are compared only when this step wrote them, while the event count is checked
            // on every frame, including those after a Once clip has ended.
            if (p.wrote()) {
                EXPECT_NEAR(p.targetValue(0), r.values[f], 1e-5f) << "frame " << f + 1;
            }
            EXPECT_EQ(static_cast<int>(p.firedEvents().size()), r.fires[f]) << "frame " << f + 1;
        }
        EXPECT_EQ(p.isPlaying(), r.playingAtEnd);
    }
}

TEST(AnimClipPlayer, BlendStopAndTime) {
    ClipPlayerRuntime p;
    p.setClips({clip("A", R"({"length":1,"loop":true,"curves":{"x":[[0,0]]},"events":[{"time":0,"method":"DoFinish"}]})"),
                clip("B", R"({"length":1,"curves":{"x":[[0,4]]}})")});
    p.setWrapMode(WrapMode::Loop);
    // With two clips, index 7 is out of range and play refuses it.
    EXPECT_FALSE(p.play(7));
    p.play(0);
    p.advance(0.0f);
    ASSERT_EQ(p.firedEvents().size(), 1u);   // t = 0 fires when the clip starts
    EXPECT_EQ(p.firedEvents()[0].event->method, "DoFinish");
    p.blendTo(1, 0.5f);
    p.advance(0.25f);
    // Halfway through the 0.5 s blend the value is 0 + (4 - 0) × 0.5 = 2.
    EXPECT_NEAR(p.targetValue(0), 2.0f, 1e-5f);
    // The clip being faded out still counts as playing until the blend has run its full length.
    EXPECT_TRUE(p.isPlaying(0));
    p.advance(0.25f);
    EXPECT_NEAR(p.targetValue(0), 4.0f, 1e-5f);
    EXPECT_FALSE(p.isPlaying(0));
    EXPECT_TRUE(p.isPlaying(1));
    p.setTime(0.75f);
    EXPECT_EQ(p.time(), 0.75f);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    p.advance(0.25f);
    EXPECT_FALSE(p.wrote());
}

}  // namespace
}  // namespace engine
