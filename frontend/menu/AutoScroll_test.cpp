/*
 * Runs the scroll hint in a simulated world and samples the view's horizontal position over time.
 * The fixture builds a scrollable list with the hint inactive, so each test can adjust the hint
 * before activating it. One test follows the full course, the other checks that a missing speed or
 * view leaves the position alone.
 */
#include "frontend/menu/AutoScroll.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace {

// A horizontal list three times as wide as its view, on a canvas, with the hint inactive.
struct List {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<engine::ScrollView> view;
    engine::Ref<AutoScroll> hint;

    List() {
        engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
        canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
        canvas->add<engine::Canvas>();
        o = engine::SceneObject::create("Levels", *canvas);
        o->add<engine::UiRect>().grow = {600.0f, 200.0f};
        engine::Ref<engine::SceneObject> content = engine::SceneObject::create("Content", *o);
        engine::UiRect& rect = content->add<engine::UiRect>();
        rect.grow = {1800.0f, 200.0f};
        view = o->add<engine::ScrollView>();
        view->content = &rect;
        view->horizontal = true;
        view->vertical = false;
        view->inertia = false;
        // A frame passes before the position is set, giving the new rectangles a chance to be laid
        // out.
        world.frame();
        // Starts at neither end, so both a jump to 0 and no movement at all can be recognised.
        view->setNormalizedPosition({0.3f, 0.0f});
        o->setActive(false);
        hint = o->add<AutoScroll>();
        hint->scrollRect = view;
    }
    float x() { return view->normalizedPosition().x; }
};

}  // namespace

TEST(AutoScroll, GoesToTheEndAndBackOnce) {
    List l;
    const double start = engine::unscaledTime();
    l.o->setActive(true);
    l.world.frame();
    EXPECT_NEAR(l.x(), 0.0f, 1e-3f);
    // 0.5 s still, 2 s out at 0.5 per second, 1 s at the end, 1 s back at twice the speed.
    const std::pair<double, float> samples[] = {{0.45, 0.0f}, {1.5, 0.5f}, {2.6, 1.0f}, {3.4, 1.0f}, {4.0, 0.5f}, {4.6, 0.0f}};
    // At 1.5 s the view has moved for 1 s at 0.5 per second, giving 0.5; at 4.0 s it has been
    // returning for 0.5 s at 1 per second, again 0.5.
    for (const auto& [at, expected] : samples) {
        SCOPED_TRACE(at);
        l.world.runUntil(start + at);
        EXPECT_NEAR(l.x(), expected, 0.05f);
    }
    // Moved by hand after the return; a repeating hint would pull it away from 0.7.
    l.view->setNormalizedPosition({0.7f, 0.0f});
    l.world.runUntil(start + 8.0);
    EXPECT_NEAR(l.x(), 0.7f, 1e-3f);   // ran once
}

// The routine begins by setting 0, so a position still at 0.3 shows that it never ran.
TEST(AutoScroll, WithoutASpeedOrAViewNothingMoves) {
    {
        SCOPED_TRACE("speed 0");
        List l;
        l.hint->scrollSpeed = 0.0f;
        l.o->setActive(true);
        l.world.runFrames(120);
        EXPECT_NEAR(l.x(), 0.3f, 1e-3f);
    }
    {
        SCOPED_TRACE("no scroll view");
        List l;
        l.hint->scrollRect = {};
        l.o->setActive(true);
        l.world.runFrames(120);
        EXPECT_NEAR(l.x(), 0.3f, 1e-3f);
    }
}
