/*
 * Builds a canvas holding a panel and a button inside it, runs one frame, then probes points
 * around the button's edges. Repeating this for three panels shows that the button follows the
 * panel's corner and ignores its size.
 */
#include "engine/ui/testing/ui_pixels.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/world.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Gives a miss a name too, so hits and misses are compared in the same way.
std::string uiPixelsHit(Vector2 p) {
    SceneObject* o = uiHitTest(p);
    return o ? o->name() : "none";
}

// A control stays at its pixels from its parent's bottom-left corner, whatever the parent's
// place and size; the parent itself, without a graphic, takes no pointer.
TEST(UiPixels, AControlCoversItsPixelsFromTheParentsCorner) {
    for (const Rect panel : {Rect(0, 0, 2340, 1080), Rect(500, 300, 200, 100), Rect(1200, 40, 900, 900)}) {
        SCOPED_TRACE(panel.x);
        test::World world;
        Ref<SceneObject> canvas = SceneObject::create("Canvas");
        canvas->add<UiRect>();
        canvas->add<Canvas>();
        canvas->add<PointerReceiver>();
        Ref<SceneObject> panelObj = test::pixelObject(*canvas, "Panel", panel);
        Button& button = test::pixelControl<Button>(*panelObj, "Btn", Rect(10, 20, 30, 40));
        EXPECT_EQ(button.object().name(), "Btn");
        world.frame();
        const Vector2 corner{panel.x, panel.y};
        // The button spans x 10 to 40 and y 20 to 60 from the panel's corner. Two points lie one
        // unit inside opposite corners; the other two lie one unit past the left and top edges but
        // still within the panel.
        EXPECT_EQ(uiPixelsHit(corner + Vector2{11, 21}), "Btn");
        EXPECT_EQ(uiPixelsHit(corner + Vector2{39, 59}), "Btn");
        EXPECT_EQ(uiPixelsHit(corner + Vector2{9, 30}), "none");
        EXPECT_EQ(uiPixelsHit(corner + Vector2{25, 61}), "none");
        const Rect solved = panelObj->find<UiRect>()->rect();
        EXPECT_FLOAT_EQ(solved.width, panel.width);
        EXPECT_FLOAT_EQ(solved.height, panel.height);
    }
}

}  // namespace
}  // namespace engine
