/*
 * Checks the device service from outside: which links pass, that quitting acts once, what a
 * capture writes and where its path lands. Two tests call the pure helpers linkIsAcceptable and
 * resolveScreenshotPath directly. The others build a platform over a temporary folder and judge it
 * by return values, files on disk and counted log lines.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "engine/platform/device/device_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

struct PngSize {
    unsigned width = 0, height = 0;
    unsigned firstPixel = 0;
};

// Decodes the file completely instead of only its header, so a truncated PNG gives nullopt too.
// The first pixel comes back packed with red in the top byte and alpha in the lowest, the order
// writeSolidPng takes.
std::optional<PngSize> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Asking for RGBA fixes four bytes per pixel, which PNG_IMAGE_SIZE below and the packing of
    // pixels[0] to pixels[3] depend on.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
    return PngSize{image.width, image.height,
                   (unsigned(pixels[0]) << 24) | (unsigned(pixels[1]) << 16) | (unsigned(pixels[2]) << 8) | pixels[3]};
}

TEST(PlatformDevice, LinksMustBeListedAndWellFormed) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    EXPECT_TRUE(p->device().openLink("https://example.com/privacy-policy"));
    EXPECT_EQ(h.countLog(PlatformLogLevel::Info, "headless: not opened"), 1u);
    // One link for each kind of refusal: not listed, two wrong schemes, a blank, and 3020
    // characters against the limit of 2048.
    for (const std::string& bad : {std::string("https://example.com/not-listed"), std::string("javascript:alert(1)"),
                                   std::string("file:///etc/passwd"), std::string("https://example.com/privacy policy"),
                                   "https://example.com/" + std::string(3000, 'a')}) {
        SCOPED_TRACE(bad.substr(0, 60));
        EXPECT_FALSE(p->device().openLink(bad));
    }
    // Five refused links must give exactly five lines, so a link that breaks several rules is
    // still reported once.
    EXPECT_EQ(h.countLog(PlatformLogLevel::Error, "link refused"), 5u);
}

TEST(PlatformDevice, AcceptanceRulesOnTheirOwn) {
    // The last two entries are listed on purpose: being on the list must not excuse a wrong scheme
    // or a control character.
    const std::vector<std::string> allowed{"https://a.example/x", "http://b.example/", "ftp://c.example/",
                                           "https://a.example/\x01"};
    std::string why;
    EXPECT_TRUE(linkIsAcceptable("https://a.example/x", allowed, why));
    EXPECT_TRUE(linkIsAcceptable("http://b.example/", allowed, why));
    EXPECT_FALSE(linkIsAcceptable("ftp://c.example/", allowed, why)) << "listed but not http";
    EXPECT_FALSE(linkIsAcceptable("https://a.example/\x01", allowed, why)) << "listed but has a control character";
}

TEST(PlatformDevice, QuitActsOnce) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    p->device().quit();
    p->device().quit();
    EXPECT_EQ(h.quitCalls, 1);
    EXPECT_TRUE(p->device().quitRequested());
}

TEST(PlatformDevice, CaptureWritesAPngOfTheScreenTimesSupersize) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});  // host screen 1280 x 720, clear colour opaque black
    ASSERT_TRUE(p->device().capture("Screenshot_3.png", 2));
    // The second capture under the same name must succeed too, replacing the first file.
    ASSERT_TRUE(p->device().capture("Screenshot_3.png", 2));
    auto png = readPng(folder.file("screenshots/Screenshot_3.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 2560u);
    EXPECT_EQ(png->height, 1440u);
    // Opaque black packs to zero colour bytes and a full alpha byte, 0x000000ff.
    EXPECT_EQ(png->firstPixel, 0x000000ffu);

    ASSERT_TRUE(p->device().capture("small.png", 0));
    EXPECT_EQ(readPng(folder.file("screenshots/small.png"))->width, 1280u) << "supersize below 1 counts as 1";
    // 1280 × 7 = 8960 exceeds 8192, although the height of 5040 would fit; one side over the limit
    // is enough to refuse.
    EXPECT_FALSE(p->device().capture("huge.png", 7)) << "8960 wide is over the limit";
    EXPECT_FALSE(std::filesystem::exists(folder.file("screenshots/huge.png")));
}

TEST(PlatformDevice, PathsNeverLeaveTheScreenshotsFolder) {
    struct Case {
        const char* given;
        const char* lands;  // relative to screenshots/
        bool ok;
    } cases[] = {
        {"a.png", "a.png", true},
        {"sub/b.png", "sub/b.png", true},
        {"/tmp/x.png", "x.png", false},
        {"../x.png", "x.png", false},
        {"sub/../../x.png", "x.png", false},
        {"C:\\Users\\dev\\x.png", "x.png", false},
        {"C:x.png", "x.png", false},
    };
    // A refused path still yields a usable location, so both the flag and the landing place are
    // checked for each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ScreenshotPath p = resolveScreenshotPath("/data/screenshots", c.given);
        EXPECT_EQ(p.ok, c.ok);
        EXPECT_EQ(p.path, std::string("/data/screenshots/") + c.lands);
        EXPECT_EQ(p.path.rfind("/data/screenshots/", 0), 0u);
    }

    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    // A path that leaves the folder does not fail the capture: the picture is written at the root
    // under its last name, with one error line.
    EXPECT_TRUE(p->device().capture("../escape.png", 1));
    EXPECT_TRUE(std::filesystem::exists(folder.file("screenshots/escape.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("escape.png")));
    EXPECT_EQ(h.countLog(PlatformLogLevel::Error, "leaves the screenshots folder"), 1u);

    // The folder is looked up before and after its creation, to show that both calls resolve names
    // against screenshots/.
    EXPECT_FALSE(p->device().directoryExists("shots"));
    EXPECT_TRUE(p->device().createDirectories("shots/day1"));
    EXPECT_TRUE(p->device().directoryExists("shots/day1"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("screenshots/shots/day1")));
}

}  // namespace
}  // namespace engine
