/*
 * Checks that setters clamp and that the look-up filter falls back to the identity, silently
 * without a picture and with one logged error for a bad one.
 */
#include "engine/kits/filters/colour_filter_components.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsColourFilterComponents, ValuesClampAndBadPicturesFallBackToIdentity) {
    test::World world;
    auto camera = world.spawnObject("Camera");
    auto& gray = camera->add<GrayscaleFilter>();
    gray.setFade(-1.0f);
    EXPECT_EQ(gray.fade(), 0.0f);
    gray.setFade(2.0f);
    EXPECT_EQ(gray.fade(), 1.0f);
    auto& blur = camera->add<RadialBlurFilter>();
    blur.setStrength(-3.0f);
    EXPECT_EQ(blur.strength(), 0.0f);

    auto& lut = camera->add<LookupTableFilter>();
    EXPECT_TRUE(lut.table().isIdentity()) << "no picture: identity, no error";
    lut.setBlend(7.0f);
    EXPECT_EQ(lut.blend(), 1.0f);
    // The first name is acceptable but has no file, so loading fails; the second climbs out of the
    // content folder and is refused by name.
    for (const char* bad : {"filters/missing_strip.png", "../outside.png"}) {
        SCOPED_TRACE(bad);
        // A fresh capture per pass keeps the count at one.
        LogCapture log;
        lut.picture = bad;
        lut.build();
        EXPECT_TRUE(lut.table().isIdentity());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
}

}  // namespace
}  // namespace engine
