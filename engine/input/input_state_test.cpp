#include "engine/input/input_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/testing/alloc_counter.h"

namespace engine {
namespace {

constexpr float dt = 0.1f;

InputMap testMap() {
    InputMap map;
    const char* text = R"({
      "buttons": [{"name": "Fire", "keys": ["left ctrl"], "mouse": [0], "gamepad": [5]}],
      "axes": [
        {"name": "Horizontal", "positive": "d", "negative": "a", "gravity": 2, "sensitivity": 4, "snap": true},
        {"name": "Horizontal", "gamepadAxis": 0, "deadZone": 0.2},
        {"name": "Mouse X", "mouse": "x", "sensitivity": 0.5},
        {"name": "Slow", "positive": "e", "negative": "q", "gravity": 1, "sensitivity": 1}
      ]})";
    EXPECT_TRUE(InputMap::parse(text, map));
    return map;
}

struct Rig {
    InputSource source;
    InputState input;
    Rig() { input.setMap(testMap()); }
    void frame() { input.sample(source, dt); }
};

TEST(InputKeys, PressAndReleaseInOneFrameAndHeldAcrossFrames) {
    Rig r;
    r.source.keyDown(Key::Space);
    r.source.keyUp(Key::Space);
    r.frame();
    EXPECT_TRUE(r.input.keyPressed(Key::Space));
    EXPECT_TRUE(r.input.keyReleased(Key::Space));
    EXPECT_FALSE(r.input.key(Key::Space));

    r.source.keyDown(Key::LeftControl);
    r.frame();
    EXPECT_TRUE(r.input.buttonPressed("Fire"));
    for (int i = 0; i < 3; ++i) {
        r.frame();
        EXPECT_TRUE(r.input.button("Fire"));
        EXPECT_FALSE(r.input.buttonPressed("Fire"));
        EXPECT_FALSE(r.input.keyPressed(Key::Space));
    }
    r.source.keyUp(Key::LeftControl);
    r.frame();
    EXPECT_FALSE(r.input.button("Fire"));
    EXPECT_TRUE(r.input.buttonReleased("Fire"));
    r.frame();
    EXPECT_FALSE(r.input.buttonReleased("Fire"));
}

TEST(InputAxes, KeySmoothingFollowsSensitivityAndGravity) {
    Rig r;
    r.source.keyDown(Key::D);
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) { r.frame(); seen.push_back(r.input.axis("Horizontal")); }
    r.source.keyUp(Key::D);
    for (int i = 0; i < 2; ++i) { r.frame(); seen.push_back(r.input.axis("Horizontal")); }
    // Up by 4/s, capped at 1; back by 2/s.
    const std::vector<float> expected = {0.4f, 0.8f, 1.0f, 0.8f, 0.6f};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << i;

    // Snap: the opposite key starts from 0 instead of travelling back through it.
    r.source.keyDown(Key::A);
    r.frame();
    EXPECT_NEAR(r.input.axis("Horizontal"), -0.4f, 1e-5f);
    EXPECT_EQ(r.input.axisRaw("Horizontal"), -1.0f);
}

TEST(InputAxes, RawValuesForKeysMouseAndGamepad) {
    struct Row { const char* name; std::function<void(InputSource&)> feed; const char* axis; float raw; };
    const Row rows[] = {
        {"both keys cancel", [](InputSource& s) { s.keyDown(Key::D); s.keyDown(Key::A); }, "Horizontal", 0.0f},
        {"one key", [](InputSource& s) { s.keyDown(Key::E); }, "Slow", 1.0f},
        {"mouse delta times sensitivity", [](InputSource& s) { s.mouseMove({10, 0}); s.mouseMove({16, 3}); }, "Mouse X", 8.0f},
        {"gamepad inside the dead zone", [](InputSource& s) { s.gamepadAxis(0, 0.15f); }, "Horizontal", 0.0f},
        {"gamepad beyond it", [](InputSource& s) { s.gamepadAxis(0, -0.5f); }, "Horizontal", -0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        row.feed(r.source);
        r.frame();
        EXPECT_FLOAT_EQ(r.input.axisRaw(row.axis), row.raw);
    }
    // A mouse axis has no smoothing and drops to 0 once the mouse is still.
    Rig r;
    r.source.mouseMove({4, 0});
    r.frame();
    EXPECT_FLOAT_EQ(r.input.axis("Mouse X"), 2.0f);
    r.frame();
    EXPECT_FLOAT_EQ(r.input.axis("Mouse X"), 0.0f);
}

TEST(InputNames, UnknownNameLogsOnceAndReadsNothing) {
    Rig r;
    LogCapture log(true);
    r.source.keyDown(Key::F);
    r.frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(r.input.button("Fly"));
        EXPECT_FALSE(r.input.buttonPressed("Fly"));
        EXPECT_EQ(r.input.axis("Fly"), 0.0f);
        EXPECT_EQ(r.input.axisRaw("Teleport"), 0.0f);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_TRUE(log.contains("Fly"));
    EXPECT_TRUE(log.contains("Teleport"));
}

// A name resolves to one id for the whole process, taken before or after any map is loaded and
// across engine resets (a fresh state); reading by id is the same as by name and allocates nothing.
TEST(InputNames, IdsAreStableAndReadLikeTheirNames) {
    const InputId fire = inputId("Fire");
    const InputId early = inputId("Taken Before Any Map");
    EXPECT_NE(fire, InputId::None);
    EXPECT_EQ(inputId("Fire"), fire);
    EXPECT_NE(inputId("Horizontal"), fire);
    EXPECT_EQ(inputId(""), InputId::None);
    EXPECT_EQ(inputName(fire), "Fire");
    for (int run = 0; run < 2; ++run) {  // the second run is a fresh state, as after an engine reset
        SCOPED_TRACE(run);
        Rig r;
        r.input.declareVirtual(early);
        r.input.setVirtualButton(early, true);
        r.source.keyDown(Key::LeftControl);
        r.source.keyDown(Key::D);
        r.frame();
        test::AllocationScope scope;
        const InputId horizontal = inputId("Horizontal");
        EXPECT_TRUE(r.input.button(fire));
        EXPECT_TRUE(r.input.buttonPressed(fire));
        EXPECT_FALSE(r.input.buttonReleased(fire));
        EXPECT_TRUE(r.input.button(early));
        EXPECT_FLOAT_EQ(r.input.axis(horizontal), r.input.axis("Horizontal"));
        EXPECT_FLOAT_EQ(r.input.axisRaw(horizontal), 1.0f);
        EXPECT_EQ(scope.count(), 0u);
        r.source.keyUp(Key::LeftControl);
        r.frame();
        EXPECT_EQ(r.input.buttonReleased(fire), r.input.buttonReleased("Fire"));
        EXPECT_TRUE(r.input.buttonReleased(fire));
    }
}

TEST(InputNames, DeviceAndTouchControlCombine) {
    Rig r;
    r.input.declareVirtual("Fire");
    r.input.declareVirtual("Horizontal");
    // Button: either source holds it.
    r.source.mouseDown(0);
    r.frame();
    EXPECT_TRUE(r.input.button("Fire"));
    r.input.setVirtualButton("Fire", true);
    r.source.mouseUp(0);
    r.frame();
    EXPECT_TRUE(r.input.button("Fire"));
    r.input.setVirtualButton("Fire", false);
    r.frame();
    EXPECT_FALSE(r.input.button("Fire"));

    // Axis: the engaged control wins over the keys, the keys come back when it lets go.
    r.source.keyDown(Key::D);
    r.frame();
    r.input.setVirtualAxis("Horizontal", -0.3f, true);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), -0.3f);
    EXPECT_FLOAT_EQ(r.input.axisRaw("Horizontal"), -0.3f);
    r.input.setVirtualAxis("Horizontal", 0.0f, false);
    EXPECT_FLOAT_EQ(r.input.axisRaw("Horizontal"), 1.0f);

    // A name only a touch control provides reads as not held while no control feeds it.
    r.input.declareVirtual("CoverLeft");
    EXPECT_FALSE(r.input.button("CoverLeft"));
}

TEST(InputNames, ResetHeldControlReleasesOnce) {
    Rig r;
    r.input.setVirtualButton("Jump", true);
    r.frame();
    r.input.setVirtualButton("Jump", true);
    EXPECT_TRUE(r.input.button("Jump"));
    r.input.releaseVirtualButton("Jump");
    EXPECT_FALSE(r.input.button("Jump"));
    int releases = 0;
    for (int i = 0; i < 4; ++i) {
        r.frame();
        releases += r.input.buttonReleased("Jump") ? 1 : 0;
        EXPECT_FALSE(r.input.button("Jump"));
    }
    EXPECT_EQ(releases, 1);
}

TEST(InputTouches, PhasesDeltasAndTapCount) {
    Rig r;
    r.source.touch(3, {100, 100}, TouchPhase::Began);
    r.source.touch(7, {500, 200}, TouchPhase::Began);
    r.frame();
    ASSERT_EQ(r.input.touchCount(), 2);
    EXPECT_EQ(r.input.touch(0).phase, TouchPhase::Began);
    r.source.touch(3, {110, 95}, TouchPhase::Moved);
    r.frame();
    EXPECT_EQ(r.input.touchById(3)->phase, TouchPhase::Moved);
    EXPECT_EQ(r.input.touchById(3)->delta, Vector2(10, -5));
    EXPECT_EQ(r.input.touchById(7)->phase, TouchPhase::Stationary);
    r.source.touch(3, {110, 95}, TouchPhase::Ended);
    r.frame();
    EXPECT_EQ(r.input.touchById(3)->phase, TouchPhase::Ended);
    r.frame();
    EXPECT_EQ(r.input.touchCount(), 1);
    // A quick second tap at the same place counts as a double tap.
    r.source.touch(4, {112, 96}, TouchPhase::Began);
    r.frame();
    EXPECT_EQ(r.input.touchById(4)->tapCount, 2);
}

// A game's first busy frame (several fingers, keys and the mouse at once) queues its events in
// room the queue already has: a frame does not allocate because it is the busiest yet.
TEST(InputQueue, AFreshQueueTakesABusyFrameWithoutAllocating) {
    Rig r;
    r.frame();
    test::AllocationScope scope;
    for (int i = 0; i < 5; ++i) r.source.touch(i, {10.0f * static_cast<float>(i), 5.0f}, TouchPhase::Moved);
    r.source.keyDown(Key::W);
    r.source.keyDown(Key::LeftShift);
    r.source.mouseDelta({3, 1});
    r.source.mouseDown(0);
    EXPECT_EQ(scope.count(), 0u);
    r.frame();
    EXPECT_TRUE(r.source.pending().empty());
}

TEST(InputMapFile, ContentMapParsesAndBadKeysAreRejected) {
    std::ifstream file(std::string(SHOOTER_SOURCE_DIR) + "/content/input.json");
    std::stringstream text;
    text << file.rdbuf();
    InputMap map;
    std::string error;
    ASSERT_TRUE(InputMap::parse(text.str(), map, &error)) << error;
    EXPECT_FALSE(map.axes.empty());
    EXPECT_FALSE(InputMap::parse(R"({"buttons": [{"name": "X", "keys": ["hyperspace"]}]})", map, &error));
    EXPECT_NE(error.find("hyperspace"), std::string::npos);
    EXPECT_FALSE(InputMap::parse("{", map, &error));
}

}  // namespace
}  // namespace engine
