/*
 * Runs the grid on a real canvas and panel with seven cells under it, then reads the result back.
 * A case sets the panel width, padding and column count, calls arrange once, and checks both the
 * size it returns and where cell 4 lands through worldCorners, so the placing is tested as well as
 * the arithmetic.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "engine/ui/testing/ui_pixels.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// A grid of seven 100 x 50 cells 10 x 5 apart: how many columns it takes, where a cell lands and
// the size the grid asks for.
TEST(GridLayout, FillsTheColumnsThatFitOrThoseItIsGiven) {
    struct GridCase {
        const char* name;
        float width;
        float padLeft, padRight, padTop;
        int columns;
        Vector2 fifthCell;  // top-left of cell 4 from the panel's top-left, y down
        Vector2 preferred;
    };
    // In 400, three cells need 3 * 100 + 2 * 10 = 320 and a fourth would need 430. Cell 4 is then
    // column 1 of row 1, at 110, 55, and three rows take 3 * 50 + 2 * 5 = 160. Padding cuts 350 to
    // 310, which holds two columns, so cell 4 starts row 2 at 20, 8 + 2 * 55 = 118.
    const GridCase cases[] = {
        {"three fit in 400", 400, 0, 0, 0, 0, {110, 55}, {320, 160}},
        {"two given", 400, 0, 0, 0, 2, {0, 110}, {210, 215}},
        {"not even one fits: one", 50, 0, 0, 0, 0, {0, 220}, {100, 380}},
        {"padding narrows the fit to two", 350, 20, 20, 8, 0, {20, 118}, {250, 223}},
        {"an exact fit of three", 320, 0, 0, 0, 0, {110, 55}, {320, 160}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::World world;
        Ref<SceneObject> canvas = SceneObject::create("Canvas");
        canvas->add<UiRect>();
        canvas->add<Canvas>();
        Ref<SceneObject> panel = test::pixelObject(*canvas, "Panel", Rect(100, 100, c.width, 600));
        GridLayout& grid = panel->add<GridLayout>();
        grid.cellSize = {100, 50};
        grid.cellSpacing = {10, 5};
        grid.columns = c.columns;
        grid.padding.left = c.padLeft;
        grid.padding.right = c.padRight;
        grid.padding.top = c.padTop;
        for (int i = 0; i < 7; ++i) SceneObject::create("Cell" + std::to_string(i), *panel)->add<UiRect>();
        const Vector2 preferred = grid.arrange();
        EXPECT_FLOAT_EQ(preferred.x, c.preferred.x);
        EXPECT_FLOAT_EQ(preferred.y, c.preferred.y);
        // World y grows upward but the expected offsets grow downward, so y is subtracted the
        // other way round from x.
        const Vector3 panelTopLeft = panel->find<UiRect>()->worldCorners()[1];
        const UiRect& fifth = *panel->transform().child(4).object().find<UiRect>();
        const Vector3 cellTopLeft = fifth.worldCorners()[1];
        EXPECT_NEAR(cellTopLeft.x - panelTopLeft.x, c.fifthCell.x, 1e-3f);
        EXPECT_NEAR(panelTopLeft.y - cellTopLeft.y, c.fifthCell.y, 1e-3f);
        EXPECT_NEAR(fifth.size().x, 100.0f, 1e-3f);
        EXPECT_NEAR(fifth.size().y, 50.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace engine
