/*
 * Checks the slider and scroll models with plain numbers, without rects, events or a running
 * engine. Tables of rows cover the slider rules and the offset conversion, each row on a fresh
 * object. The scroll motion test instead plays short sequences of drags and fixed 1/60 second
 * steps, then looks at where the offset and velocity end.
 */
#include "engine/ui/widget_models.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

TEST(UiSlider, SetClampWholeNumbersAndNotifyRules) {
    struct Row { const char* name; std::function<bool(SliderValue&)> act; bool notified; float value; };
    const Row rows[] = {
        {"a new value notifies", [](SliderValue& s) { return s.set(7.5f); }, true, 7.5f},
        {"the same value does not", [](SliderValue& s) { return s.set(3.0f); }, false, 3.0f},
        {"above max clamps", [](SliderValue& s) { return s.set(42.0f); }, true, 10.0f},
        {"below min clamps", [](SliderValue& s) { return s.set(-1.0f); }, true, 0.0f},
        {"whole numbers round", [](SliderValue& s) { s.setWholeNumbers(true); return s.set(6.6f); }, true, 7.0f},
        {"lowering max clamps and notifies", [](SliderValue& s) { return s.setMax(2.0f); }, true, 2.0f},
        {"lowering max above the value is quiet", [](SliderValue& s) { return s.setMax(5.0f); }, false, 3.0f},
        {"normalised", [](SliderValue& s) { return s.setNormalized(0.25f); }, true, 2.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SliderValue s;
        // Widening the default 0..1 range leaves the value at 0, then 3 is set, so each row acts
        // on 3 within 0..10.
        s.setMax(10.0f);
        s.setQuietly(3.0f);
        EXPECT_EQ(row.act(s), row.notified);
        EXPECT_FLOAT_EQ(s.value(), row.value);
    }
    SliderValue empty;
    empty.setMax(0.0f);
    EXPECT_EQ(empty.normalized(), 0.0f);
}

TEST(UiScroll, NormalisedPositionAndOffset) {
    struct Row { float content, view, offset, normalised; };
    const Row rows[] = {
        {1000, 200, 0, 0},      // bottom edge showing
        {1000, 200, 800, 1},    // top edge showing
        {1000, 200, 200, 0.25f},
        {1000, 200, -100, -0.125f},   // pulled past the bottom
        {100, 200, 0, 0},       // nothing to scroll
    };
    for (const Row& r : rows) {
        ScrollAxis a{r.content, r.view, r.offset, 0};
        EXPECT_FLOAT_EQ(a.normalized(), r.normalised);
        // With no range setNormalized can only give offset 0, so the way back is tested only where
        // there is something to scroll.
        if (a.range() > 0.0f) {
            ScrollAxis b{r.content, r.view, 0, 0};
            b.setNormalized(r.normalised);
            EXPECT_FLOAT_EQ(b.offset, r.offset);
        }
    }
}

// A vertical list with range 800, starting halfway at offset 400.
ScrollModel list(ScrollMovement movement) {
    ScrollModel m;
    m.movement = movement;
    m.horizontal = false;
    m.y = {1000, 200, 400, 0};
    return m;
}

TEST(UiScroll, DragInertiaAndBounds) {
    constexpr float dt = 1.0f / 60.0f;
    // Inertia carries a flick on and dies down.
    ScrollModel m = list(ScrollMovement::Elastic);
    m.beginDrag();
    // Each pass moves 5 units in 1/60 second, a speed of -300. Ten smoothed steps bring the
    // velocity to about -250. update() must follow drag(), since it measures the offset change
    // since its last call.
    for (int i = 0; i < 10; ++i) { m.drag({0, 5}); m.update(dt); }
    EXPECT_FLOAT_EQ(m.y.offset, 350.0f);
    m.endDrag();
    EXPECT_LT(m.y.velocity, -100.0f);
    float last = m.y.offset;
    // Ten seconds is ample: at 0.135 kept per second the speed falls below the cut-off of 1 in
    // under three.
    for (int i = 0; i < 600; ++i) m.update(dt);
    EXPECT_LT(m.y.offset, last - 50.0f);
    EXPECT_EQ(m.y.velocity, 0.0f);

    // Elastic goes past the end while dragged and springs back after.
    m = list(ScrollMovement::Elastic);
    m.beginDrag();
    // From 400 this pulls 100 units past the bottom.
    m.drag({0, 500});
    m.update(dt);
    EXPECT_FLOAT_EQ(m.y.offset, -100.0f);
    m.endDrag();
    for (int i = 0; i < 120; ++i) m.update(dt);
    EXPECT_FLOAT_EQ(m.y.offset, 0.0f);

    // Clamped never leaves the range; unrestricted stays where it was left.
    for (ScrollMovement mv : {ScrollMovement::Clamped, ScrollMovement::Unrestricted}) {
        m = list(mv);
        // Inertia is off so that only the movement mode decides the final offset.
        m.inertia = false;
        m.beginDrag();
        m.drag({0, 500});
        m.endDrag();
        for (int i = 0; i < 60; ++i) m.update(dt);
        EXPECT_FLOAT_EQ(m.y.offset, mv == ScrollMovement::Clamped ? 0.0f : -100.0f);
    }
    // Paused game: the model only moves with real time, so a zero step changes nothing.
    m = list(ScrollMovement::Elastic);
    m.y.velocity = 500.0f;
    EXPECT_FALSE(m.update(0.0f));
    // A step of 1/60 second at a velocity near 500 moves the offset about 8 units.
    EXPECT_TRUE(m.update(dt));
}

}  // namespace
}  // namespace engine
