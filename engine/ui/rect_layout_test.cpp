/*
 * Checks the layout arithmetic against numbers worked by hand: solved rects and their world
 * corners, edges and sizes changed under fixed anchors, canvas scale factors and group chains.
 * Tables of rows feed the solver, scaler and group tests, while the offset test changes one layout
 * step by step, so its later checks depend on the earlier ones. The tests share just a constant
 * 400 x 200 parent and a helper that fills a layout.
 */
#include "engine/ui/rect_layout.h"

#include <gtest/gtest.h>

#include "engine/math/quaternion.h"

namespace engine {
namespace {

// One solver case. expectRect is measured around the rect's own pivot, expectPivot in the parent's
// space and expectCorners in world space, so a failure shows which stage differs.
struct RectRow {
    const char* name;
    RectLayout layout;
    Matrix4x4 parentToWorld;
    Rect expectRect;
    Vector2 expectPivot;
    std::array<Vector2, 4> expectCorners;   // BL, TL, TR, BR in world
};

// The parent is 400 x 200 with its pivot in the middle.
const Rect parent(-200.0f, -100.0f, 400.0f, 200.0f);

RectLayout layout(Vector2 lo, Vector2 hi, Vector2 pivot, Vector2 pos, Vector2 grow) {
    RectLayout l;
    l.lo = lo;
    l.hi = hi;
    l.pivot = pivot;
    l.pos = pos;
    l.grow = grow;
    return l;
}

TEST(UiRect, SolvesRectAndWorldCorners) {
    const Matrix4x4 id = Matrix4x4::identity();
    // A quarter turn about z takes (x, y) to (-y, x), so the first row's corner (-40, -5) is
    // expected at (5, -40) in the turned row.
    const Matrix4x4 turned = Matrix4x4::rotate(Quaternion::fromEuler(0, 0, 90));
    // A screen-overlay canvas at scale factor 0.5, its pivot in the middle of a 2340 x 1080 screen.
    const Matrix4x4 canvas = Matrix4x4::trs({1170, 540, 0}, Quaternion::identity(), {0.5f, 0.5f, 1});
    // Each corner is the pivot point plus the local rect: in the first row -50 + 10 = -40 and -25
    // + 20 = -5. In the row stretched along x, the anchors span 400 and grow -20 leaves 380; the
    // top pivot lies at 100 - 10 = 90, so height 30 puts the bottom at 60. The scaled row halves
    // -196 to -98 before adding 1170, which gives 1072.
    const RectRow rows[] = {
        {"centred point anchors", layout({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}), id,
         Rect(-50, -25, 100, 50), {10, 20}, {{{-40, -5}, {-40, 45}, {60, 45}, {60, -5}}}},
        {"bottom-left anchor and pivot", layout({0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 40}), id,
         Rect(0, 0, 30, 40), {-195, -95}, {{{-195, -95}, {-195, -55}, {-165, -55}, {-165, -95}}}},
        {"stretched with a 4-unit margin", layout({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-8, -8}), id,
         Rect(-196, -96, 392, 192), {0, 0}, {{{-196, -96}, {-196, 96}, {196, 96}, {196, -96}}}},
        {"stretched along x only, top pivot", layout({0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {-20, 30}), id,
         Rect(-190, -30, 380, 30), {0, 90}, {{{-190, 60}, {-190, 90}, {190, 90}, {190, 60}}}},
        {"parent turned 90 degrees", layout({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}), turned,
         Rect(-50, -25, 100, 50), {10, 20}, {{{5, -40}, {-45, -40}, {-45, 60}, {5, 60}}}},
        {"scaled canvas", layout({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-8, -8}), canvas,
         Rect(-196, -96, 392, 192), {0, 0}, {{{1072, 492}, {1072, 588}, {1268, 588}, {1268, 492}}}},
    };
    for (const RectRow& row : rows) {
        SCOPED_TRACE(row.name);
        const RectSolution s = solveRect(row.layout, parent);
        EXPECT_EQ(s.rect, row.expectRect);
        EXPECT_EQ(s.pivotPoint, row.expectPivot);
        // The translation to the pivot acts first and the parent's matrix second. Swapped, the
        // turned row would add its offset (10, 20) without turning it.
        const Matrix4x4 toWorld = row.parentToWorld * Matrix4x4::translate({s.pivotPoint.x, s.pivotPoint.y, 0});
        const auto corners = transformCorners(localCorners(s.rect), toWorld);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, row.expectCorners[i].x, 1e-3f) << "corner " << i;
            EXPECT_NEAR(corners[i].y, row.expectCorners[i].y, 1e-3f) << "corner " << i;
        }
    }
}

TEST(UiRect, OffsetsAndSizeKeepTheAnchors) {
    RectLayout l = layout({0, 0}, {1, 1}, {0.25f, 0.5f}, {3, 0}, {-8, -8});
    // The x edge is 3 - (-8 * 0.25) = 5 and the y edge 0 - (-8 * 0.5) = 4; adding grow -8 to both
    // gives the max (-3, -4).
    EXPECT_EQ(l.offsetMin(), Vector2(5, 4));
    EXPECT_EQ(l.offsetMax(), Vector2(-3, -4));
    // Only the left edge moves, from 5 to 10. grow.x becomes -3 - 10 = -13, and the full 400 span
    // leaves a width of 387.
    l.setOffsetMin({10, 4});
    EXPECT_EQ(l.offsetMax(), Vector2(-3, -4));
    EXPECT_EQ(solveRect(l, parent).rect.width, 387.0f);

    setSizeKeepingAnchors(l, 0, 100.0f, parent);
    EXPECT_EQ(solveRect(l, parent).rect.width, 100.0f);
    EXPECT_EQ(l.lo, Vector2(0, 0));
    EXPECT_EQ(l.hi, Vector2(1, 1));
    // Moving the pivot keeps the anchored position and the size delta, so the rect moves.
    const Vector2 before = l.pos;
    // The size is still 100 x 192, so a pivot in the top-right corner puts the local origin of the
    // rect at (-100, -192).
    l.pivot = {1, 1};
    EXPECT_EQ(l.pos, before);
    EXPECT_EQ(solveRect(l, parent).rect, Rect(-100, -192, 100, 192));
}

TEST(UiCanvasScaler, ScaleFactor) {
    struct Row { Vector2 screen, reference; float match, expected; };
    // The first screen has width ratio 2340 / 1920 = 1.21875 and height ratio 1, so a half match
    // gives the square root, about 1.10397. The portrait row has ratios 0.5625 and 2.16667; their
    // product is also 1.21875, hence the same result.
    const Row rows[] = {
        {{2340, 1080}, {1920, 1080}, 1.0f, 1.0f},
        {{2340, 1080}, {1920, 1080}, 0.0f, 1.21875f},
        {{2340, 1080}, {1920, 1080}, 0.5f, 1.1039701f},
        {{1280, 720}, {1920, 1080}, 0.5f, 0.6666667f},
        {{1080, 2340}, {1920, 1080}, 0.5f, 1.1039701f},
        {{2340, 1080}, {1920, 1080}, 7.0f, 1.0f},   // match clamped to 0..1
    };
    for (const Row& r : rows) EXPECT_NEAR(screenSizeScale(r.screen, r.reference, r.match), r.expected, 1e-5f);
    EXPECT_EQ(constantPixelScale(2.0f), 2.0f);
    EXPECT_EQ(constantPixelScale(0.0f), 1.0f);
}

TEST(UiGroup, ChainCombination) {
    struct Row { const char* name; std::vector<GroupState> leafFirst; GroupEffect expected; };
    // In the ignore-parent row the leaf applies its own 0.5 and the 0.2 behind it is not reached.
    // The empty chain runs no loop step and keeps the GroupEffect defaults.
    const Row rows[] = {
        {"nested alphas multiply", {{0.5f, true, true, false}, {0.5f, true, true, false}}, {0.25f, true, true}},
        {"ignore-parent stops the chain", {{0.5f, true, true, true}, {0.2f, false, false, false}}, {0.5f, true, true}},
        {"interactable is an AND", {{1.0f, true, true, false}, {1.0f, false, true, false}}, {1.0f, false, true}},
        {"blocking is an AND", {{1.0f, true, false, false}, {0.8f, true, true, false}}, {0.8f, true, false}},
        {"no groups", {}, {1.0f, true, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const GroupEffect e = combineGroups(r.leafFirst.data(), static_cast<int>(r.leafFirst.size()));
        EXPECT_FLOAT_EQ(e.alpha, r.expected.alpha);
        EXPECT_EQ(e.interactable, r.expected.interactable);
        EXPECT_EQ(e.blocksPointer, r.expected.blocksPointer);
    }
}

}  // namespace
}  // namespace engine
