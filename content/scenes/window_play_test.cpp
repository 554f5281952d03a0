// The player scene played at the window as a person plays it: the events SDL would deliver are
// pushed (keys, mouse, focus) and the game reacts through its touch controls and named inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/content.h"
#include "engine/display/testing/virtual_display.h"
#include "engine/display/testing/window_events.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// What a test does at each frame (called at the frame's start, before input sampling).
std::function<void(int)> g_script;

class ScriptPilot : public Autopilot {
public:
    // The count goes up before the script is called, so a script sees 1 on its first frame, never
    // 0.
    void frameStart() override {
        ++frame_;
        if (g_script) g_script(frame_);
    }

private:
    int frame_ = 0;
};
ENGINE_AUTOPILOT(WindowPlayScript, ScriptPilot)

int g_pauses = 0, g_resumes = 0;
// The counts live in globals rather than in the component so that a test can still read them once
// the run, and the scene with it, is over.
class PauseCounter : public Component {
    ENGINE_COMPONENT(PauseCounter, Component)
protected:
    void onAppPause(bool paused) override { (paused ? g_pauses : g_resumes)++; }
};

// Runs the player scene for the given number of frames and returns the runner's status. The call
// blocks until the run ends and drops the script before returning, which is why the tests' scripts
// may capture their locals by reference.
int playWindowed(int frames, std::function<void(int)> script) {
    g_script = std::move(script);
    g_pauses = g_resumes = 0;
    const std::string previousRoot = Content::root();
    Runner::Options o;
    o.window = true;
    o.scene = "PlayerCoreTest";
    o.autopilot = "WindowPlayScript";
    o.frames = frames;
    o.screenWidth = 640;
    o.screenHeight = 360;
    // The process id keeps test processes running side by side out of each other's data, and
    // clearing the directory first stops an earlier run's leftovers from shaping this one.
    o.dataDir = (fs::temp_directory_path() / ("window_play_" + std::to_string(::getpid()))).string();
    fs::remove_all(o.dataDir);
    int status = -1;
    {
        // The inner block destroys the runner before the script is cleared, the content root put
        // back and the data directory removed.
        Runner runner(o);
        status = runner.run();
    }
    g_script = nullptr;
    Content::setRoot(previousRoot);
    fs::remove_all(o.dataDir);
    return status;
}

// Without a player this gives the zero vector, as the view below does without a camera, so a
// script can ask at any frame.
Vector3 playerPosition() { return FPSPlayer::instance ? FPSPlayer::instance->transform().position() : Vector3(); }
Vector3 viewForward() { return Camera::main() ? Camera::main()->transform().forward() : Vector3(); }

TEST(WindowPlay, HoldingWWalksThePlayerForward) {
    ENGINE_REQUIRE_DISPLAY();
    Vector3 start, forward, end;
    ASSERT_EQ(playWindowed(100, [&](int f) {
                  // The start is read before the key goes down, and the key then stays down for 60
                  // frames.
                  if (f == 30) {
                      start = playerPosition();
                      forward = viewForward();
                      test::pushKey(Key::W, true);
                  }
                  if (f == 90) {
                      end = playerPosition();
                      test::pushKey(Key::W, false);
                  }
              }),
              0);
    // Only the horizontal part of the view counts, so a camera tilted up or down does not shorten
    // the measured walk. The length check also stops the test when no camera was found, since a
    // zero vector has no direction to normalize.
    Vector3 flatForward(forward.x, 0, forward.z);
    ASSERT_GT(flatForward.magnitude(), 0.5f);
    flatForward = flatForward.normalized();
    const Vector3 moved = end - start;
    EXPECT_GT(Vector3::dot(moved, flatForward), 1.0f) << "moved " << moved.x << ", " << moved.z;
    // The cross product with up is the sideways axis, so this bounds the drift to either side. For
    // a view along (0, 0, 1) and a move of (0.1, 0, 3), the forward part is 3 and the drift 0.1.
    EXPECT_LT(std::fabs(Vector3::dot(moved, Vector3::cross(Vector3::up(), flatForward))), 0.3f);
}

TEST(WindowPlay, MouseMotionTurnsTheView) {
    ENGINE_REQUIRE_DISPLAY();
    Vector3 before, after;
    CursorLock lock = CursorLock::None;
    ASSERT_EQ(playWindowed(80, [&](int f) {
                  if (f == 30) {
                      before = viewForward();
                      lock = Input::cursorLock();
                  }
                  // Frames 31 to 60 push 30 events of 12 each, 360 in total; the view is read 15
                  // frames after the last one.
                  if (f > 30 && f <= 60) test::pushMouseMotion(320, 180, 12, 0);
                  if (f == 75) after = viewForward();
              }),
              0);
    EXPECT_EQ(lock, CursorLock::Locked);
    // Moving the mouse right turns the view to the right (clockwise seen from above).
    const float turned = std::atan2(Vector3::cross(before, after).y, Vector3::dot(before, after)) * 57.2958f;
    // The angle is signed, so a turn to the left fails too. From (0, 0, 1) to (1, 0, 0) the cross
    // product's y is 1 and the dot product 0, which gives 90 degrees.
    EXPECT_GT(turned, 10.0f);
}

TEST(WindowPlay, LeftClickHoldsTheFireFlag) {
    ENGINE_REQUIRE_DISPLAY();
    // Both flags start at the opposite of what is expected, so the test fails if the input
    // component is never found.
    bool heldWhileDown = false, heldAfter = true;
    ASSERT_EQ(playWindowed(60, [&](int f) {
                  const InputControlFPS* input = FPSPlayer::instance ? FPSPlayer::instance->find<InputControlFPS>() : nullptr;
                  if (f == 30) test::pushMouseButton(0, true);
                  // Six frames after the press the flag must still be set, so one that lasts only
                  // for the frame of the click does not pass.
                  if (f == 36 && input) heldWhileDown = input->fireHold;
                  if (f == 40) test::pushMouseButton(0, false);
                  if (f == 46 && input) heldAfter = input->fireHold;
              }),
              0);
    EXPECT_TRUE(heldWhileDown);
    EXPECT_FALSE(heldAfter);
}

TEST(WindowPlay, EscapePausesThroughTheHudAndEscapeAgainResumes) {
    ENGINE_REQUIRE_DISPLAY();
    bool shown = false, hidden = false;
    float pausedScale = -1.0f, resumedScale = -1.0f;
    ASSERT_EQ(playWindowed(90, [&](int f) {
                  GamePlayUIController* hub = GamePlayUIController::instance.get();
                  // Each press is released three frames later, so the second Escape arrives as a
                  // new press. The script counts frames, not game time, and so still reaches frame
                  // 60 while the time scale is 0.
                  if (f == 30 || f == 60) test::pushKey(Key::Escape, true);
                  if (f == 33 || f == 63) test::pushKey(Key::Escape, false);
                  if (f == 50 && hub && hub->pausePanel) {
                      shown = hub->pausePanel->activeSelf();
                      pausedScale = timeScale();
                  }
                  if (f == 80 && hub && hub->pausePanel) {
                      hidden = !hub->pausePanel->activeSelf();
                      resumedScale = timeScale();
                  }
              }),
              0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(pausedScale, 0.0f);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(resumedScale, 1.0f);
}

TEST(WindowPlay, LosingTheFocusReleasesHeldKeysAndPausesTheAppOnce) {
    ENGINE_REQUIRE_DISPLAY();
    bool heldBefore = false, heldAfter = true, forwardAfter = true;
    int pausesAtLoss = -1, resumesAtReturn = -1;
    ASSERT_EQ(playWindowed(80, [&](int f) {
                  // The counter has to be in the scene before the focus is lost at frame 30, or
                  // the pause would go uncounted.
                  if (f == 2) SceneObject::create("PauseCounter")->add<PauseCounter>();
                  if (f == 20) {
                      test::pushKey(Key::W, true);
                      test::pushKey(Key::LeftShift, true);
                  }
                  if (f == 30) {
                      heldBefore = Input::key(Key::W) && Input::key(Key::LeftShift);
                      test::pushFocus(false);
                  }
                  if (f == 40) {
                      // No key release was pushed for either key, so only the loss of focus can
                      // have let them go.
                      heldAfter = Input::key(Key::W) || Input::key(Key::LeftShift);
                      forwardAfter = Input::button("Forward");
                      pausesAtLoss = g_pauses;
                      test::pushFocus(true);
                  }
                  if (f == 50) resumesAtReturn = g_resumes;
              }),
              0);
    EXPECT_TRUE(heldBefore);
    EXPECT_FALSE(heldAfter);
    EXPECT_FALSE(forwardAfter);
    EXPECT_EQ(pausesAtLoss, 1);
    // Read after the run has ended: neither the focus coming back nor the shutdown may add a
    // second pause.
    EXPECT_EQ(g_pauses, 1);
    EXPECT_EQ(resumesAtReturn, 1);
}

}  // namespace
