/*
 * Covers two pieces of global display state: a requested screen size that is applied only when the
 * frame ends, and a quality level kept inside the configured list. Each test builds a world first,
 * then drives the static calls.
 */
#include "engine/render/screen.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(Screen, DefaultsResizeAtFrameEndAndSafeArea) {
    test::World world;
    EXPECT_EQ(Screen::width(), 2340);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 2340, 1080));
    Screen::resize(1280, 720, false);
    EXPECT_EQ(Screen::width(), 2340);   // not before the frame ends
    world.frame();
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1280, 720));
    EXPECT_EQ(Screen::nativeWidth(), 2340);   // the display keeps its own mode
    Screen::setSafeArea(Rect(88, 0, 1104, 720));
    EXPECT_EQ(Screen::safeArea().x, 88.0f);
}

TEST(Quality, LevelsFromContentAndClamp) {
    test::World world;
    EXPECT_EQ(Quality::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(Quality::level(), 2);
    LogCapture log;
    // Three levels give indices 0 to 2, so 9 lands on 2, with one warning.
    Quality::setLevel(9);
    EXPECT_EQ(Quality::level(), 2);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // Below the range, -3 lands on index 0.
    Quality::setLevel(-3);
    EXPECT_EQ(Quality::current().name, "Low");
}

}  // namespace
}  // namespace engine
