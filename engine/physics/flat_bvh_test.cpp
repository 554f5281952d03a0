/*
 * Checks the flat tree against brute force: generated boxes and rays are walked through the tree
 * with a callback, and the outcome is compared with a plain loop over the boxes. The callback
 * receives a run of slots and the current limit, and returns the limit to go on with; items()
 * turns a slot into a box index. Returning the limit unchanged asks for everything along the ray,
 * while returning a smaller one cuts the walk short, and the tests use both. Refits, sets that are
 * hard to split, rebuilds and the empty tree are covered too.
 */
#include "engine/physics/flat_bvh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/testing/lcg.h"

using namespace engine::phys;

namespace {

using engine::test::Lcg;

// Where a ray enters a box within [0, limit], worked out in double precision; negative when it
// misses. The reference the tree is checked against.
double entry(const BvhBox& b, const double o[3], const double d[3], double limit) {
    // Each axis narrows [t0, t1] to the stretch between its two planes, and what is left after
    // three axes lies inside the box. Starting t0 at 0 makes a ray that begins inside enter at 0.
    double t0 = 0, t1 = limit;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to these planes either misses outright or gets no bound from this axis.
        // Dividing instead would give 0/0 for an origin lying on a plane.
        if (d[k] == 0) {
            if (o[k] < b.lo[k] || o[k] > b.hi[k]) return -1;
            continue;
        }
        double a = (b.lo[k] - o[k]) / d[k], c = (b.hi[k] - o[k]) / d[k];
        // A negative direction meets the hi plane first, so the two distances are put in order
        // before they narrow the interval.
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    return t0 <= t1 ? t0 : -1;
}

std::vector<BvhBox> randomBoxes(int n, std::uint32_t seed, float spread, float maxSize) {
    Lcg r{seed};
    std::vector<BvhBox> boxes(static_cast<std::size_t>(n));
    for (BvhBox& b : boxes)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = r.range(-spread, spread);
            // Adding a positive size to lo keeps every box from being inverted or flat; boxes may
            // reach up to maxSize beyond the spread.
            b.hi[k] = b.lo[k] + r.range(0.01f, maxSize);
        }
    return boxes;
}

struct Ray {
    float o[3], d[3];
};

// Needs n of at least 3, because the first three rays are overwritten with fixed ones. Directions
// have unit length, so distances along a ray are in world units.
std::vector<Ray> randomRays(int n, std::uint32_t seed, float spread) {
    Lcg r{seed};
    std::vector<Ray> rays(static_cast<std::size_t>(n));
    for (Ray& ray : rays) {
        for (int k = 0; k < 3; ++k) ray.o[k] = r.range(-spread, spread);
        float len = 0;
        for (int k = 0; k < 3; ++k) {
            ray.d[k] = r.range(-1, 1);
            len += ray.d[k] * ray.d[k];
        }
        len = std::sqrt(len);
        for (float& c : ray.d) c /= len;
    }
    // Axis-parallel rays meet the stand-in for 1/0.
    rays[0] = {{0, 0, 0}, {1, 0, 0}};
    rays[1] = {{3, -spread, 2}, {0, 1, 0}};
    rays[2] = {{-1, 1, spread}, {0, 0, -1}};
    return rays;
}

// With a fixed limit the walk must visit every item whose box the ray clearly crosses, each once.
void expectEveryCrossedBoxVisited(const FlatBvh& tree, const std::vector<BvhBox>& boxes, std::uint32_t leafSize) {
    const float limit = 30;
    for (const Ray& ray : randomRays(300, 11, 30)) {
        std::vector<int> seen(boxes.size(), 0);
        // Handing l back unchanged keeps the limit at 30, so a near box cannot hide one further
        // along.
        tree.cast(BvhRay(ray.o, ray.d), limit, [&](std::uint32_t first, std::uint32_t n, float l) {
            EXPECT_LE(n, leafSize);
            for (std::uint32_t s = first; s < first + n; ++s) ++seen[tree.items()[s]];
            return l;
        });
        const double o[3] = {ray.o[0], ray.o[1], ray.o[2]}, d[3] = {ray.d[0], ray.d[1], ray.d[2]};
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            ASSERT_LE(seen[i], 1) << "box " << i << " visited twice";
            // Clear cases only: a box the ray grazes within rounding may go either way.
            BvhBox shrunk = boxes[i];
            // The smallest random box is 0.01 wide and still keeps 0.008 after this, so shrinking
            // does not invert it.
            for (int k = 0; k < 3; ++k) {
                shrunk.lo[k] += 1e-3f;
                shrunk.hi[k] -= 1e-3f;
            }
            // The limit is shortened by the same margin, so a box entered right at 30 is not
            // demanded. The check runs one way only: a visited box that the ray misses is fine, as
            // a leaf hands over all its items together.
            if (entry(shrunk, o, d, limit - 1e-3) >= 0) {
                ASSERT_EQ(seen[i], 1) << "box " << i << " missed";
            }
        }
    }
}

TEST(PhysicsFlatBvh, AFixedLimitVisitsEveryItemWhoseBoxTheRayCrossesOnce) {
    // Boxes of mixed sizes, a few as large as the whole set, as a level with terrain has.
    std::vector<BvhBox> boxes = randomBoxes(700, 7, 40, 6);
    for (int i = 0; i < 5; ++i) boxes[std::size_t(i * 97)] = BvhBox{{-45, -2, -45}, {45, 1, 45}};
    for (std::uint32_t leafSize : {1u, 2u, 4u}) {
        SCOPED_TRACE(testing::Message() << "leaves of " << leafSize);
        FlatBvh tree;
        tree.build(boxes.data(), std::uint32_t(boxes.size()), leafSize);
        ASSERT_EQ(tree.items().size(), boxes.size());
        expectEveryCrossedBoxVisited(tree, boxes, leafSize);
    }
}

TEST(PhysicsFlatBvh, ARefitTreeFindsItemsThatMovedAnywhere) {
    const std::vector<BvhBox> before = randomBoxes(500, 13, 40, 3);
    FlatBvh tree;
    tree.build(before.data(), std::uint32_t(before.size()), 2);
    // Every item moves to an unrelated place, the worst a refit has to carry.
    const std::vector<BvhBox> after = randomBoxes(500, 14, 40, 3);
    // Unlike build(), which takes boxes in item order, refit() takes them in slot order. If
    // items()[0] is 42, bySlot[0] has to be after[42].
    std::vector<BvhBox> bySlot(after.size());
    for (std::size_t s = 0; s < after.size(); ++s) bySlot[s] = after[tree.items()[s]];
    tree.refit(bySlot.data());
    expectEveryCrossedBoxVisited(tree, after, 2);
}

TEST(PhysicsFlatBvh, ShrinkingTheLimitFindsTheNearestBoxAndSkipsBoxesBeyondIt) {
    const std::vector<BvhBox> boxes = randomBoxes(1000, 3, 50, 3);
    FlatBvh tree;
    tree.build(boxes.data(), std::uint32_t(boxes.size()), 2);
    // Boxes and origins fit in a cube about 103 wide with a diagonal of about 178, so 200 reaches
    // past every box.
    const float limit = 200;
    for (const Ray& ray : randomRays(400, 5, 50)) {
        const BvhRay r(ray.o, ray.d);
        // Each box stands for a shape hit where the ray enters it.
        float best = limit;
        int visited = 0;
        tree.cast(r, limit, [&](std::uint32_t first, std::uint32_t n, float l) {
            for (std::uint32_t s = first; s < first + n; ++s) {
                ++visited;
                // A result above l counts as a miss. Lowering l inside the loop also tightens the
                // test for the remaining boxes of this leaf, and the return passes it on to the
                // walk.
                const float t = r.enter(boxes[tree.items()[s]], l);
                if (t <= l) {
                    best = std::min(best, t);
                    l = best;
                }
            }
            return l;
        });
        const double o[3] = {ray.o[0], ray.o[1], ray.o[2]}, d[3] = {ray.d[0], ray.d[1], ray.d[2]};
        // Starts at the same value as best, so a ray that crosses nothing compares 200 with 200.
        double nearest = limit;
        int crossed = 0;
        for (const BvhBox& b : boxes) {
            const double t = entry(b, o, d, limit);
            if (t >= 0) {
                nearest = std::min(nearest, t);
                ++crossed;
            }
        }
        EXPECT_NEAR(best, nearest, 1e-3);
        // The early-out is the point: far fewer boxes than the ray crosses.
        if (crossed > 20) {
            EXPECT_LT(visited, crossed);
        }
    }
}

TEST(PhysicsFlatBvh, DegenerateSetsKeepTheWalkWithinItsStack) {
    struct Case {
        const char* name;
        std::vector<BvhBox> boxes;
    };
    // Identical boxes offer no position that separates them, and 5000 of them in leaves of one
    // need many splits.
    std::vector<BvhBox> same(5000, BvhBox{{-1, -1, -1}, {1, 1, 1}});
    std::vector<BvhBox> line;
    for (int i = 0; i < 5000; ++i) line.push_back(BvhBox{{float(i), 0, 0}, {float(i) + 0.5f, 1, 1}});
    const Case cases[] = {{"all boxes the same", same}, {"boxes along the ray", line}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBvh tree;
        tree.build(c.boxes.data(), std::uint32_t(c.boxes.size()), 1);
        // This ray runs through all 5000 boxes of either set, the last of the line starting at x =
        // 4999, so with a fixed limit the count must match exactly.
        const float o[3] = {-5, 0.5f, 0.5f}, d[3] = {1, 0, 0};
        std::size_t seen = 0;
        tree.cast(BvhRay(o, d), 1e6f, [&](std::uint32_t, std::uint32_t n, float l) {
            seen += n;
            return l;
        });
        EXPECT_EQ(seen, c.boxes.size());
    }
}

TEST(PhysicsFlatBvh, RebuildsForgetTheOldItemsAndAnEmptyTreeVisitsNothing) {
    const std::vector<BvhBox> many = randomBoxes(200, 9, 10, 2);
    FlatBvh tree;
    tree.build(many.data(), std::uint32_t(many.size()), 2);
    const BvhBox one[] = {{{4, -1, -1}, {5, 1, 1}}};
    // Builds over the 200 items without clearing first; a leftover would show up as an extra entry
    // in seen.
    tree.build(one, 1, 2);
    ASSERT_EQ(tree.items().size(), 1u);
    const float o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    std::vector<std::uint32_t> seen;
    float end = tree.cast(BvhRay(o, d), 100, [&](std::uint32_t first, std::uint32_t n, float) {
        for (std::uint32_t s = first; s < first + n; ++s) seen.push_back(tree.items()[s]);
        // The ray enters the only box at x = 4, so this is the limit a real hit on its face would
        // return.
        return 4.0f;
    });
    EXPECT_EQ(seen, std::vector<std::uint32_t>{0});
    EXPECT_EQ(end, 4.0f) << "the last limit comes back";

    tree.build(nullptr, 0, 2);
    EXPECT_TRUE(tree.empty());
    bool called = false;
    // With nothing to visit, the limit passed in comes back as it was.
    EXPECT_EQ(tree.cast(BvhRay(o, d), 7.0f, [&](std::uint32_t, std::uint32_t, float l) {
        called = true;
        return l;
    }), 7.0f);
    EXPECT_FALSE(called);
}

}  // namespace
