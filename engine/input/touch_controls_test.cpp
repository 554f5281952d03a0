/*
 * Drives on-screen touch controls with scripted fingers and checks what the game reads back
 * through Input. Each test builds a World first, then a RigScene inside it, and runs one frame
 * before the first finger lands. From there the rhythm is fixed: feed a touch phase, run a frame,
 * then read the axis or button, because the checks look at the state that frame produced. The
 * finger id ties the phases of one touch together, so a new id stands for a new finger.
 */
#include "engine/input/touch_controls.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/testing/ui_pixels.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// A rig canvas with a stick (200 px square at 100..300), a fire button (2000..2200) and a look pad
// over the upper right quarter.
struct RigScene {
    // Plain pointers that own nothing: the Ref to the canvas is local to the constructor, so use
    // them only while the test's World is alive.
    TouchRig* rig;
    TouchStick* stick;
    TouchButton* fire;
    TouchPad* pad;

    RigScene() {
        Ref<SceneObject> canvas = SceneObject::create("Rig");
        canvas->add<UiRect>();
        canvas->add<Canvas>();
        canvas->add<PointerReceiver>();
        rig = &canvas->add<TouchRig>();
        stick = &test::pixelControl<TouchStick>(*canvas, "MoveStick", Rect(100, 100, 200, 200));
        stick->radius = 100.0f;
        stick->deadZone = 0.2f;
        stick->positiveX = "CoverRight";
        stick->negativeX = "CoverLeft";
        fire = &test::pixelControl<TouchButton>(*canvas, "FireBtn", Rect(2000, 100, 200, 200));
        pad = &test::pixelControl<TouchPad>(*canvas, "TrackPad-0", Rect(1170, 540, 1170, 540));
        pad->sensitivity = 0.5f;
        pad->tapButton = "Tap";
        // Must stay after the axis and button names above are assigned, since the names are picked
        // up at this enable.
        rig->setEnabled(false);   // re-enable so that it declares its controls' names
        rig->setEnabled(true);
    }
};

// Feeds one phase of one finger, in screen pixels; the tests run world.frame() before they expect
// to see its effect.
void touch(int id, Vector2 p, TouchPhase phase) { Input::source().touch(id, p, phase); }

TEST(TouchStick, DeadZoneClampAndHalfAxes) {
    // right and left are the two half axes: each reads the size of the push towards its own side
    // and 0 otherwise, so a push to the left gives a positive CoverLeft.
    struct Row { const char* name; Vector2 finger; Vector2 value; float right, left; };
    // Values are the finger's offset from the centre (200, 200) divided by the radius of 100.
    // (210, 205) is about 0.11 out, under the dead zone of 0.2, so it reads zero. (250, 200) reads
    // exactly 0.5, so the range past the dead zone is not rescaled. (100, 100) is 1.41 out and is
    // shortened to length 1, which gives -0.7071 on both axes.
    const Row rows[] = {
        {"inside the dead zone", {210, 205}, {0, 0}, 0, 0},
        {"half way right", {250, 200}, {0.5f, 0}, 0.5f, 0},
        {"clamped to the disc", {200, 500}, {0, 1}, 0, 0},
        {"diagonal beyond the rim", {100, 100}, {-0.7071068f, -0.7071068f}, 0, 0.7071068f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::World world;
        RigScene s;
        world.frame();
        touch(1, {200, 200}, TouchPhase::Began);   // the stick's centre
        world.frame();
        touch(1, r.finger, TouchPhase::Moved);
        world.frame();
        EXPECT_NEAR(s.stick->value().x, r.value.x, 1e-5f);
        EXPECT_NEAR(s.stick->value().y, r.value.y, 1e-5f);
        EXPECT_NEAR(Input::axis("Horizontal"), r.value.x, 1e-5f);
        EXPECT_NEAR(Input::axis("CoverRight"), r.right, 1e-5f);
        EXPECT_NEAR(Input::axis("CoverLeft"), r.left, 1e-5f);
        // Lifting the finger must bring the stick and its axis back to exactly zero, hence
        // EXPECT_EQ instead of a tolerance.
        touch(1, r.finger, TouchPhase::Ended);
        world.frame();
        EXPECT_EQ(s.stick->value(), Vector2());
        EXPECT_EQ(Input::axis("Horizontal"), 0.0f);
    }
}

TEST(TouchStick, DynamicOriginCentresOnTheFinger) {
    test::World world;
    RigScene s;
    s.stick->dynamicOrigin = true;
    world.frame();
    // Measured from the fixed centre this finger would read (-0.7, 0.8); zero shows that the
    // origin moved to where it landed.
    touch(4, {130, 280}, TouchPhase::Began);
    world.frame();
    EXPECT_EQ(s.stick->value(), Vector2());
    // 50 px below the landing point over a radius of 100 gives -0.5.
    touch(4, {130, 230}, TouchPhase::Moved);
    world.frame();
    EXPECT_NEAR(s.stick->value().y, -0.5f, 1e-5f);
}

TEST(TouchPad, DeltaTimesSensitivityAndZeroWhenStill) {
    test::World world;
    RigScene s;
    world.frame();
    touch(2, {1500, 700}, TouchPhase::Began);
    world.frame();
    // The finger moves by (20, -10), which the sensitivity of 0.5 turns into (10, -5).
    touch(2, {1520, 690}, TouchPhase::Moved);
    world.frame();
    EXPECT_FLOAT_EQ(Input::axisRaw("Mouse X"), 10.0f);
    EXPECT_FLOAT_EQ(Input::axisRaw("Mouse Y"), -5.0f);
    // A frame without a new touch phase: the axis carries movement per frame, so it must fall to
    // zero although the finger is still down.
    world.frame();
    EXPECT_EQ(Input::axisRaw("Mouse X"), 0.0f);
    touch(2, {1520, 690}, TouchPhase::Ended);
    world.frame();
    // A long press-and-move is not a tap.
    EXPECT_FALSE(Input::button("Tap"));
    // Down and up at the same spot, one frame apart, which is what counts as a tap here.
    touch(3, {1600, 800}, TouchPhase::Began);
    world.frame();
    touch(3, {1600, 800}, TouchPhase::Ended);
    world.frame();
    EXPECT_TRUE(Input::button("Tap"));   // a quick tap holds it for one frame
    world.frame();
    EXPECT_FALSE(Input::button("Tap"));
}

TEST(TouchButton, HeldDisabledResetAndBlocker) {
    // heldAfterPress serves for both the held state and the pressed edge, which must agree in the
    // frame the finger lands.
    struct Row { const char* name; int setup; bool heldAfterPress; };
    // setup: 0 plain, 1 control disabled, 2 full-screen blocker above the rig
    const Row rows[] = {{"held while touched", 0, true}, {"a disabled button ignores touches", 1, false},
                        {"a blocker above the rig takes the touch", 2, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::World world;
        RigScene s;
        if (r.setup == 1) s.fire->setEnabled(false);
        if (r.setup == 2) {
            Ref<SceneObject> top = SceneObject::create("Popup");
            top->add<UiRect>();
            // Sorted above the rig's canvas, so the popup gets the first chance at the touch.
            top->add<Canvas>().sortingOrder = 50;
            top->add<PointerReceiver>();
            Ref<SceneObject> blocker = SceneObject::create("Blocker", *top);
            UiRect& br = blocker->add<UiRect>();
            // Anchors at opposite corners with no extra size stretch the blocker over the whole
            // canvas, fire button included.
            br.setAnchors({0, 0}, {1, 1});
            br.grow = {};
            blocker->add<Image>();
        }
        world.frame();
        touch(7, {2100, 200}, TouchPhase::Began);
        world.frame();
        EXPECT_EQ(Input::button("Fire"), r.heldAfterPress);
        EXPECT_EQ(Input::buttonPressed("Fire"), r.heldAfterPress);
    }
}

TEST(TouchButton, ResetWhileHeldReleasesOnceAndIgnoresThatFinger) {
    test::World world;
    RigScene s;
    world.frame();
    touch(7, {2100, 200}, TouchPhase::Began);
    world.frame();
    ASSERT_TRUE(Input::button("Fire"));
    // Finger 7 is still down here, so the release has to come from the reset and not from the
    // touch ending.
    s.rig->resetControl("FireBtn");
    int releases = 0;
    for (int i = 0; i < 4; ++i) {
        // Stays inside the button (x 2000 to 2200, y 100 to 300) and keeps moving, so a button
        // that took the old finger back would show as held again.
        touch(7, {2110, 200 + static_cast<float>(i)}, TouchPhase::Moved);
        world.frame();
        releases += Input::buttonReleased("Fire") ? 1 : 0;
        EXPECT_FALSE(Input::button("Fire"));
    }
    // Summed over four frames, so both a missing release and a repeated one fail.
    EXPECT_EQ(releases, 1);
    touch(7, {2110, 200}, TouchPhase::Ended);
    world.frame();
    touch(8, {2100, 200}, TouchPhase::Began);   // a new finger works again
    world.frame();
    EXPECT_TRUE(Input::button("Fire"));
    // Controls are looked up by their object's name, and an unknown name gives null.
    EXPECT_NE(s.rig->control("TrackPad-0"), nullptr);
    EXPECT_EQ(s.rig->control("Nope"), nullptr);
}

// A button under the stick's finger path never sees a touch the stick captured.
class Counter : public Component, public PointerDownHandler, public PointerClickHandler {
    ENGINE_COMPONENT(Counter, Component)
public:
    // Downs and clicks share one total, so a zero rules out both.
    int events = 0;
    void onPointerDown(const PointerEvent&) override { ++events; }
    void onPointerClick(const PointerEvent&) override { ++events; }
};

TEST(TouchRig, CapturedTouchIsNotDispatchedAndRigOffReleasesAll) {
    test::World world;
    RigScene s;
    Ref<SceneObject> menu = SceneObject::create("Menu");
    menu->add<UiRect>();
    // Below the rig's canvas in sorting order, so the menu is reached only where no control takes
    // the touch.
    menu->add<Canvas>().sortingOrder = -5;
    menu->add<PointerReceiver>();
    Ref<SceneObject> b = SceneObject::create("Under", *menu);
    UiRect& r = b->add<UiRect>();
    r.setAnchors({0, 0}, {1, 1});
    r.grow = {};
    b->add<Image>();
    Counter& counter = b->add<Counter>();
    world.frame();
    touch(1, {200, 200}, TouchPhase::Began);   // on the stick
    touch(2, {2100, 200}, TouchPhase::Began);  // on fire
    world.frame();
    touch(1, {900, 200}, TouchPhase::Moved);   // far off the stick, over the menu
    world.frame();
    touch(1, {900, 200}, TouchPhase::Ended);
    world.frame();
    // The finger travelled over the menu and was lifted there, yet it belongs to the stick from
    // its first contact until it ends.
    EXPECT_EQ(counter.events, 0);
    EXPECT_TRUE(Input::button("Fire"));
    // Finger 2 never lifted, so Fire can only be released by the rig being switched off.
    s.rig->setEnabled(false);
    world.frame();
    EXPECT_FALSE(Input::button("Fire"));
    touch(3, {200, 200}, TouchPhase::Began);   // rig off: the stick no longer takes touches
    world.frame();
    // With the rig on, 60 px to the right would read 0.6.
    touch(3, {260, 200}, TouchPhase::Moved);
    world.frame();
    EXPECT_EQ(Input::axis("Horizontal"), 0.0f);
    touch(4, {900, 200}, TouchPhase::Began);   // off the controls: the menu gets it
    world.frame();
    // One down event from finger 4, which has not lifted and so has not clicked. The exact count
    // also shows that finger 3, pressed on the switched-off stick, did not reach the menu.
    EXPECT_EQ(counter.events, 1);
}

}  // namespace
}  // namespace engine
