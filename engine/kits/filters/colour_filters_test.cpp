/*
 * Checks the colour maths against values worked out by hand, using a tiny table that inverts
 * colours, and checks that refused strips and files leave an identity table. The last test writes
 * a real PNG, so decoding and building run together.
 */
#include "engine/kits/filters/colour_filters.h"

#include <gtest/gtest.h>

#include "engine/platform/device/simulated_device.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

void expectColour(Color got, Color want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// A size-2 strip whose every entry is the inverse of its own corner colour.
std::vector<Color> invertingStrip() {
    std::vector<Color> strip(8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Uses the strip layout for n = 2: the column gives red and blue, the row gives green.
            const float r = static_cast<float>(x % 2), b = static_cast<float>(x / 2), g = static_cast<float>(y);
            strip[static_cast<std::size_t>(y * 4 + x)] = {1.0f - r, 1.0f - g, 1.0f - b, 1.0f};
        }
    return strip;
}

TEST(KitsColourFilters, GrayscaleFadeClamps) {
    const Color c{1.0f, 0.0f, 0.0f, 0.5f};
    const float y = luminance(c);
    expectColour(applyGrayscale(c, -1.0f), c);
    expectColour(applyGrayscale(c, 2.0f), {y, y, y, 0.5f});
    // Halfway, each channel is the mean of its source and the grey y; the zero channels become y /
    // 2.
    expectColour(applyGrayscale(c, 0.5f), {(1.0f + y) / 2, y / 2, y / 2, 0.5f});
}

TEST(KitsColourFilters, IdentityTableLeavesColoursAlone) {
    const Color c{0.2f, 0.4f, 0.9f, 1.0f};
    expectColour(applyLookupTable(c, ColourLookupTable{}, 1.0f), c);
    // identity(4) reports a size but has no entries, so it takes the same path as an unbuilt
    // table.
    expectColour(applyLookupTable(c, ColourLookupTable::identity(4), 1.0f), c);
}

TEST(KitsColourFilters, InvertingTableAtThreeBlends) {
    ColourLookupTable table;
    std::string error;
    ASSERT_TRUE(table.build(invertingStrip(), 4, 2, error)) << error;
    const Color c{0.2f, 0.4f, 0.9f, 1.0f};
    // Inversion is linear, so interpolating between the corners reproduces it exactly: 0.2 becomes
    // 0.8. At blend 0.5 red is 0.2 + (0.8 - 0.2) * 0.5 = 0.5, and the other channels also meet at
    // 0.5.
    struct Case {
        float blend;
        Color want;
    } cases[] = {{0.0f, c}, {0.5f, {0.5f, 0.5f, 0.5f, 1.0f}}, {1.0f, {0.8f, 0.6f, 0.1f, 1.0f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.blend);
        expectColour(applyLookupTable(c, table, k.blend), k.want);
    }
}

TEST(KitsColourFilters, BadStripFallsBackToIdentity) {
    // Each case fails a different condition: 3 is not 2 * 2, 0 pixels are not the expected 8, and
    // a height of 1 is below the minimum.
    struct Case {
        const char* name;
        std::vector<Color> strip;
        int width, height;
    } cases[] = {{"not size² x size", std::vector<Color>(6), 3, 2},
                 {"no pixels", {}, 4, 2},
                 {"size 1", std::vector<Color>(1), 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ColourLookupTable table;
        std::string error;
        // A good build comes first, so the identity afterwards proves that the old entries were
        // dropped.
        ASSERT_TRUE(table.build(invertingStrip(), 4, 2, error));
        EXPECT_FALSE(table.build(k.strip, k.width, k.height, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(table.isIdentity());
    }
}

TEST(KitsColourFilters, StripLoadsFromAPng) {
    test::TempFolder folder;
    const std::string path = folder.file("lut.png");
    // 16 x 4 fits the strip shape for size 4.
    ASSERT_TRUE(writeSolidPng(path, 16, 4, 0xff0000ffu));
    ColourLookupTable table;
    std::string error;
    ASSERT_TRUE(table.buildFromPng(path, error)) << error;
    EXPECT_EQ(table.size(), 4);
    // The picture is one solid colour, so the corners agree and the result is the same for any
    // input.
    expectColour(table.lookUp({0.3f, 0.3f, 0.3f, 1.0f}), {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(table.buildFromPng(folder.file("missing.png"), error));
    // The table loaded above is discarded by the failed read.
    EXPECT_TRUE(table.isIdentity());
}

}  // namespace
}  // namespace engine
