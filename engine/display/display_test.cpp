// The desktop window on a virtual display: what reaches the pixels, and bad content handled once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/data/content.h"
#include "engine/data/mesh.h"
#include "engine/display/display.h"
#include "engine/display/testing/captures.h"
#include "engine/display/testing/virtual_display.h"
#include "engine/display/testing/window_events.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/pointer.h"
#include "engine/platform/device/device_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/input/input.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_samples.h"
#include "engine/core/autopilot.h"
#include "engine/core/component.h"
#include "engine/render/line.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/case_name.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A unit box, wound clockwise seen from outside.
const char* kBox = R"({"vertices": [-0.5,-0.5,-0.5, 0.5,-0.5,-0.5, 0.5,0.5,-0.5, -0.5,0.5,-0.5,
                                   -0.5,-0.5,0.5, 0.5,-0.5,0.5, 0.5,0.5,0.5, -0.5,0.5,0.5],
  "triangles": [0,2,1, 0,3,2, 4,5,6, 4,6,7, 0,1,5, 0,5,4, 3,7,6, 3,6,2, 0,4,7, 0,7,3, 1,2,6, 1,6,5]})";

// What the display scene shows; each test sets it before the run.
struct SceneSetup {
    int boxes = 1;
    const char* text = nullptr;
    const char* worldText = nullptr;   // a world text above the first box
    bool overlayCamera = false;        // a later screen camera of layer 8 only (a weapon camera)
    RenderTarget* target = nullptr;
    void (*spoil)(Mesh&) = nullptr;   // applied to the second box's mesh once loaded
};
SceneSetup g_setup;

ENGINE_SCENE(DisplayTestScene) {
    Ref<SceneObject> camObj = SceneObject::create("Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -4});
    Camera& cam = camObj->add<Camera>();
    cam.clear = CameraClear::SolidColor;
    cam.background = {0, 0, 1, 1};
    auto red = Material::create("DisplayTestRed");
    red->setColor({1, 0, 0, 1});
    for (int i = 0; i < g_setup.boxes; ++i) {
        Ref<SceneObject> box = SceneObject::create("Box" + std::to_string(i));
        box->transform().setPosition({i == 0 ? 0.0f : 1.5f, 0, 0});
        auto& r = box->add<MeshRenderer>();
        r.setMesh(i == 0 ? "TestBox" : "TestBoxB");
        r.setMaterial(red);
    }
    if (g_setup.spoil) g_setup.spoil(*AssetRef<Mesh>::load("TestBoxB").get());
    if (g_setup.target) {
        Ref<SceneObject> second = SceneObject::create("TargetCamera");
        second->transform().setPosition({0, 0, -4});
        Camera& c2 = second->add<Camera>();
        c2.clear = CameraClear::SolidColor;
        c2.background = {0, 1, 0, 1};
        c2.target = g_setup.target;
        c2.cullingMask = 0;
    }
    Ref<SceneObject> canvas = SceneObject::create("Canvas");
    canvas->add<UiRect>();
    canvas->add<Canvas>();
    Ref<SceneObject> corner = SceneObject::create("Corner", *canvas);
    UiRect& cr = corner->add<UiRect>();
    cr.lo = cr.hi = cr.pivot = {0, 1};
    cr.pos = {0, 0};
    cr.grow = {40, 40};
    corner->add<Image>().color = {0, 1, 0, 1};
    if (g_setup.text) {
        Ref<SceneObject> label = SceneObject::create("Label", *canvas);
        UiRect& lr = label->add<UiRect>();
        lr.lo = lr.hi = lr.pivot = {0, 0};
        lr.pos = {10, 10};
        lr.grow = {200, 40};
        Text& t = label->add<Text>();
        t.text = g_setup.text;
        t.size = 28;
        t.color = {1, 1, 1, 1};
    }
    if (g_setup.overlayCamera) {
        Ref<SceneObject> overlay = SceneObject::create("OverlayCamera");
        overlay->transform().setPosition({0, 0, -4});
        Camera& c = overlay->add<Camera>();
        c.clear = CameraClear::DepthOnly;
        c.depth = 1.0f;
        c.cullingMask = 1u << 8;
    }
    if (g_setup.worldText) {
        Ref<SceneObject> label = SceneObject::create("WorldLabel");
        label->transform().setPosition({0, 1.2f, 0});
        Text3D& t = label->add<Text3D>();
        t.text = g_setup.worldText;
        t.size = 1.0f;
        t.color = {1, 1, 0, 1};
    }
    if (g_setup.target) {
        Ref<SceneObject> shown = SceneObject::create("Shown", *canvas);
        UiRect& sr = shown->add<UiRect>();
        sr.lo = sr.hi = sr.pivot = {1, 0};
        sr.grow = {50, 50};
        shown->add<TextureImage>().target = g_setup.target;
    }
}

class DisplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ENGINE_REQUIRE_DISPLAY();
        root_ = fs::temp_directory_path() / ("display_test_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "content" / "meshes");
        std::ofstream(root_ / "content" / "meshes" / "TestBox.json") << kBox;
        std::ofstream(root_ / "content" / "meshes" / "TestBoxB.json") << kBox;
        g_setup = SceneSetup{};
        previousRoot_ = Content::root();
    }
    void TearDown() override {
        Content::setRoot(previousRoot_);
        display::watchFrames({}, nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs the scene in a 320 x 240 window; returns the exit status and keeps frame `watch`.
    int run(int frames, std::uint64_t watch) {
        const Runner::Options o = windowRun("DisplayTestScene", "", frames, 320, 240);
        display::watchFrames({watch}, [this](std::uint64_t, const display::FramePixels& p) { pixels_ = p; });
        Runner runner(o);
        return runner.run();
    }

    // A run of `scene` (with `autopilot`, or none) for `frames` frames in a `width` x `height`
    // window, on this test's content and data folders.
    Runner::Options windowRun(const char* scene, const char* autopilot, int frames, int width, int height) const {
        Runner::Options o;
        o.window = true;
        o.scene = scene;
        o.autopilot = autopilot;
        o.frames = frames;
        o.screenWidth = width;
        o.screenHeight = height;
        o.contentDir = (root_ / "content").string();
        o.dataDir = (root_ / "data").string();
        return o;
    }

    fs::path root_;
    std::string previousRoot_;
    display::FramePixels pixels_;
};

int displayErrors(const LogCapture& log) { return test::linesWith(log, LogLevel::Error, "display:"); }

int red(std::uint32_t c) { return static_cast<int>(c >> 24); }
int green(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
int blue(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }

TEST_F(DisplayWindow, DrawsTheLitMeshTheClearColourAndTheOverlay) {
    LogCapture log;
    ASSERT_EQ(run(5, 4), 0);
    ASSERT_EQ(pixels_.width, 320);
    ASSERT_EQ(pixels_.height, 240);
    const std::uint32_t centre = pixels_.at(160, 120);
    EXPECT_GT(red(centre), 60) << std::hex << centre;
    EXPECT_LT(green(centre), 30);
    EXPECT_LT(blue(centre), 30);
    const std::uint32_t edge = pixels_.at(300, 200);
    EXPECT_EQ(blue(edge), 255) << std::hex << edge;
    EXPECT_EQ(red(edge), 0);
    const std::uint32_t corner = pixels_.at(10, 10);
    EXPECT_EQ(green(corner), 255) << std::hex << corner;
    EXPECT_EQ(blue(corner), 0);
    EXPECT_EQ(displayErrors(log), 0);
    EXPECT_GE(display::lastFrameStats().drawCalls, 2);
    EXPECT_EQ(display::lastFrameStats().renderers, 1);
}

// A death test forks the test process and its child exits through the exit handlers: the child
// must not stop the virtual display the parent's later window tests still use.
TEST_F(DisplayWindow, AForkedChildExitingLeavesTheVirtualDisplayRunning) {
    ASSERT_EQ(run(2, 1), 0);
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    LogCapture log;
    EXPECT_EQ(run(2, 1), 0);
    EXPECT_EQ(displayErrors(log), 0);
}

TEST_F(DisplayWindow, TextGlyphsLandInsideTheLabelRect) {
    g_setup.text = "HELLO";
    ASSERT_EQ(run(4, 3), 0);
    // The label sits 10 px from the bottom-left, 200 x 40 (rows counted from the top here).
    int inside = 0, outside = 0;
    for (int y = 0; y < pixels_.height; ++y)
        for (int x = 0; x < pixels_.width; ++x) {
            const std::uint32_t c = pixels_.at(x, y);
            const bool white = red(c) > 200 && green(c) > 200 && blue(c) > 200;
            if (!white) continue;
            const bool inRect = x >= 10 && x < 210 && y >= 240 - 50 && y < 240 - 10;
            (inRect ? inside : outside)++;
        }
    EXPECT_GT(inside, 80);
    EXPECT_EQ(outside, 0);
}

class DisplayWorldText : public DisplayWindow, public ::testing::WithParamInterface<bool> {};

// Drawn through the main camera also when a weapon camera of other layers draws after it.
TEST_P(DisplayWorldText, IsDrawnAboveItsObjectCentredOnIt) {
    g_setup.worldText = "HIT 25";
    g_setup.overlayCamera = GetParam();
    ASSERT_EQ(run(4, 3), 0);
    // Yellow glyphs in the upper middle of the picture (the box below is red, the sky blue),
    // centred on the object's place on screen (the middle column).
    int glyphs = 0, below = 0;
    long sumX = 0;
    for (int y = 0; y < pixels_.height; ++y)
        for (int x = 0; x < pixels_.width; ++x) {
            const std::uint32_t c = pixels_.at(x, y);
            if (red(c) < 150 || green(c) < 150) continue;
            if (y >= 120) {
                ++below;
                continue;
            }
            ++glyphs;
            sumX += x;
        }
    ASSERT_GT(glyphs, 100);
    EXPECT_NEAR(static_cast<double>(sumX) / glyphs, 160.0, 20.0);
    EXPECT_EQ(below, 0);
}
INSTANTIATE_TEST_SUITE_P(Display, DisplayWorldText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "UnderAWeaponCamera" : "Alone"; });

// Meshes broken after loading: each is skipped with one error line, not one per frame.
struct BadMeshCase {
    const char* name;
    void (*spoil)(Mesh&);
    const char* why;
};

class DisplayBadMesh : public DisplayWindow, public ::testing::WithParamInterface<BadMeshCase> {};

TEST_P(DisplayBadMesh, IsSkippedWithOneErrorLine) {
    g_setup.boxes = 2;
    LogCapture log;
    g_setup.spoil = GetParam().spoil;
    ASSERT_EQ(run(20, 19), 0);
    const std::vector<std::string> lines = test::textsWith(log, LogLevel::Error, "\"TestBoxB\"");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(GetParam().why), std::string::npos) << lines[0];
    EXPECT_EQ(display::lastFrameStats().renderers, 1);   // the good box still draws
}

const BadMeshCase kBadMeshes[] = {
    {"IndexOutOfRange", [](Mesh& m) { m.triangles.push_back(0), m.triangles.push_back(1), m.triangles.push_back(99); },
     "out of range"},
    {"NanVertex", [](Mesh& m) { m.vertices[3].x = std::numeric_limits<float>::quiet_NaN(); }, "not finite"},
    {"Empty", [](Mesh& m) { m.vertices.clear(), m.triangles.clear(); }, "empty"},
};
INSTANTIATE_TEST_SUITE_P(Display, DisplayBadMesh, ::testing::ValuesIn(kBadMeshes),
                         test::caseName<BadMeshCase>);

TEST_F(DisplayWindow, RenderTargetShowsInARawImageAndBadSizesClampOnce) {
    struct SizeCase { int w, h; bool error; };
    for (const SizeCase c : {SizeCase{64, 64, false}, SizeCase{0, 64, true}, SizeCase{1 << 20, 8, true}}) {
        RenderTarget target({c.w, c.h, 24, TargetFormat::Default});
        g_setup.target = &target;
        LogCapture log;
        ASSERT_EQ(run(6, 5), 0);
        EXPECT_EQ(displayErrors(log), c.error ? 1 : 0) << c.w << "x" << c.h;
        // The target camera clears green; the raw image in the bottom-right corner shows it.
        const std::uint32_t shown = pixels_.at(300, 220);
        EXPECT_EQ(green(shown), 255) << std::hex << shown;
        EXPECT_EQ(blue(shown), 0);
    }
}

TEST(DisplayNoWindow, AMissingDisplayIsOneClearErrorAndExitTwo) {
    const char* saved = std::getenv("DISPLAY");
    const std::string keep = saved ? saved : "";
    const char* savedDriver = std::getenv("SDL_VIDEODRIVER");
    const std::string keepDriver = savedDriver ? savedDriver : "";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // A display nobody serves, and none at all.
    for (const char* display : {":987", ""}) {
        if (*display) setenv("DISPLAY", display, 1);
        else unsetenv("DISPLAY");
        Runner::Options o;
        o.window = true;
        o.scene = "DisplayTestScene";
        o.frames = 2;
        o.dataDir = (fs::temp_directory_path() / ("display_nowindow_" + std::to_string(::getpid()))).string();
        testing::internal::CaptureStderr();
        Runner runner(o);
        const int status = runner.run();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << display;
        EXPECT_NE(err.find("cannot open a window: no display"), std::string::npos) << err;
        EXPECT_NE(err.find("--headless"), std::string::npos) << err;
        // One line says it all (other lines may come from the system's libraries).
        std::size_t lines = 0;
        for (std::size_t at = err.find("app: "); at != std::string::npos; at = err.find("app: ", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << err;
    }
    if (saved) setenv("DISPLAY", keep.c_str(), 1);
    else unsetenv("DISPLAY");
    if (savedDriver) setenv("SDL_VIDEODRIVER", keepDriver.c_str(), 1);
}

}  // namespace

namespace {

// A busy frame of everything the window draws: 200 lit boxes, a point light, particles, a line,
// a moving trail, images (one a radial fill), a best-fit text, a rich text, a text that changes
// every frame, a world text and the F3 readout.
const char* const kChangingTexts[] = {"ammo 30 / 90", "ammo 29 / 90", "ammo 28 / 90 <b>low</b>", "reloading"};

class Busy : public Component {
    ENGINE_COMPONENT(Busy, Component)
public:
    Text* changing = nullptr;
    Text3D* world = nullptr;
    Trail* trail = nullptr;
    int frame = 0;
protected:
    void onFrame() override {
        ++frame;
        // How many points a trail keeps follows the frame rate of the wall clock; the trail stops
        // growing before the frames counted, so what they draw stays the same.
        if (trail && frame == 90) trail->emitting = false;
        if (changing) changing->text = kChangingTexts[frame % 4];
        if (world) world->text = kChangingTexts[(frame / 3) % 4];
        transform().setPosition({std::sin(frame * 0.05f) * 2.0f, 0.5f, 1.0f});
    }
};

ENGINE_SCENE(DisplayBusyScene) {
    Screen::setFrameRateTarget(-1);
    Ref<SceneObject> camObj = SceneObject::create("Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 3, -14});
    camObj->add<Camera>();
    Ref<SceneObject> lamp = SceneObject::create("Lamp");
    lamp->transform().setPosition({0, 2, 0});
    lamp->add<Light>().range = 8.0f;
    auto grey = Material::create("BusyGrey");
    auto redMat = Material::create("BusyRed");
    redMat->setColor({1, 0, 0, 1});
    for (int i = 0; i < 200; ++i) {
        Ref<SceneObject> box = SceneObject::create("Box");
        box->transform().setPosition({static_cast<float>(i % 20) - 10.0f, 0, static_cast<float>(i / 20) * 1.5f});
        box->transform().setLocalScale({0.6f, 0.6f, 0.6f});
        auto& r = box->add<MeshRenderer>();
        r.setMesh(i % 2 ? "Box" : "Sphere");
        r.setMaterial(i % 3 ? grey : redMat);
    }
    Ref<SceneObject> sparks = SceneObject::create("Sparks");
    sparks->add<ParticleSystem>().settings().rateOverTime = 60.0f;
    Ref<SceneObject> wire = SceneObject::create("Wire");
    wire->add<Line>().setPositions({{-3, 1, 0}, {0, 2, 0}, {3, 1, 0}});
    Ref<SceneObject> mover = SceneObject::create("Mover");
    Trail& trail = mover->add<Trail>();
    trail.time = 1000.0f;
    Busy& busy = mover->add<Busy>();
    busy.trail = &trail;
    Ref<SceneObject> label3d = SceneObject::create("Damage", *mover);
    busy.world = &label3d->add<Text3D>();

    Ref<SceneObject> canvas = SceneObject::create("Canvas");
    canvas->add<UiRect>();
    canvas->add<Canvas>();
    auto widget = [&](const char* name, Vector2 pos) {
        Ref<SceneObject> o = SceneObject::create(name, *canvas);
        UiRect& r = o->add<UiRect>();
        r.lo = r.hi = r.pivot = {0, 0};
        r.pos = pos;
        r.grow = {120, 30};
        return o;
    };
    Image& ring = widget("Ring", {10, 10})->add<Image>();
    ring.imageType = ImageType::Filled;
    ring.fillMethod = FillMethod::Radial360;
    ring.setFillAmount(0.6f);
    widget("Bar", {10, 50})->add<Image>().color = {0, 1, 0, 0.8f};
    Text& fit = widget("Fit", {10, 90})->add<Text>();
    fit.text = "best fit text";
    fit.bestFit = true;
    widget("Rich", {10, 130})->add<Text>().text = "<color=red>rich</color> <size=20>text</size>";
    busy.changing = &widget("Ammo", {10, 170})->add<Text>();

    // Controls the pilot plays (a fire button and a look pad), a listener and a looping sound.
    Ref<SceneObject> rig = SceneObject::create("Rig");
    rig->add<UiRect>();
    rig->add<Canvas>();
    rig->add<PointerReceiver>();
    auto control = [&](const char* name, Vector2 pos, Vector2 size) {
        Ref<SceneObject> o = SceneObject::create(name, *rig);
        UiRect& r = o->add<UiRect>();
        r.lo = r.hi = r.pivot = {0, 0};
        r.pos = pos;
        r.grow = size;
        o->add<Image>().color = {1, 1, 1, 0.2f};
        return o;
    };
    control("FireBtn", {250, 20}, {60, 60})->add<TouchButton>();
    control("TrackPad-0", {160, 100}, {150, 130})->add<TouchPad>();
    rig->add<TouchRig>();
    camObj->add<AudioListener>();
    AudioClipInfo hum;
    hum.length = 0.5f;
    Audio::addClip("DisplayBusyHum", hum);
    AudioSource& sound = sparks->add<AudioSource>();
    sound.clip = Audio::clip("DisplayBusyHum");
    sound.loop = true;
    sound.spatialBlend = 1.0f;
}

ENGINE_CLIP_SYNTH(DisplayBusyHum) {
    for (std::size_t i = 0; i < frames; ++i) out.samples.push_back(static_cast<std::int16_t>((i * 37) % 4000));
}

// Counts allocations over frames 100 to 199 of the run.
std::uint64_t g_allocations = 0;
int g_busyFired = 0;
class AllocationPilot : public Autopilot {
public:
    void frameStart() override {
        ++frame_;
        // Play from frame 50 on, the same way round and round: walk, look, fire (the cursor
        // locked as a game locks it), so the counted frames translate input and mix sound too.
        Input::setCursorLock(CursorLock::Locked);
        if (frame_ >= 50) {
            const int k = frame_ % 10;
            if (k == 0) test::pushKey(Key::W, true);
            if (k == 5) test::pushKey(Key::W, false);
            if (k == 2) test::pushMouseButton(0, true);
            if (k == 4) test::pushMouseButton(0, false);
            test::pushMouseMotion(100, 100, k < 5 ? 3 : -3, 1);
        }
        if (frame_ == 100) start_ = test::allocationCount();
        if (frame_ == 200) g_allocations = test::allocationCount() - start_;
        if (frame_ > 50 && Input::buttonPressed("Fire")) ++g_busyFired;
    }
private:
    int frame_ = 0;
    std::uint64_t start_ = 0;
};
ENGINE_AUTOPILOT(DisplayAllocationPilot, AllocationPilot)

TEST_F(DisplayWindow, SteadyFramesAllocateNothingInTheDrawPath) {
    display::setReadoutVisible(true);
    const Runner::Options o = windowRun("DisplayBusyScene", "DisplayAllocationPilot", 201, 320, 240);
    g_allocations = ~0ull;
    g_busyFired = 0;
    LogCapture log;
    int status = 0;
    {
        Runner runner(o);
        status = runner.run();
    }
    display::setReadoutVisible(false);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(displayErrors(log), 0);
    EXPECT_EQ(g_allocations, 0u);
    EXPECT_GT(display::lastFrameStats().renderers, 100);
    EXPECT_GT(g_busyFired, 0) << "the fire button was pressed through the bindings";
}

}  // namespace

namespace {

// Asks the platform for a screen capture at frame 3, as the game's capture call does.
class CapturePilot : public Autopilot {
public:
    void frameStart() override {
        if (++frame_ == 3 && PlatformRuntime::current())
            asked = PlatformRuntime::current()->device().capture("shots/frame.png", 2);
    }
    static inline bool asked = false;
private:
    int frame_ = 0;
};
ENGINE_AUTOPILOT(DisplayCapturePilot, CapturePilot)

TEST_F(DisplayWindow, ThePlatformCaptureWritesTheDrawnFrame) {
    const Runner::Options o = windowRun("DisplayTestScene", "DisplayCapturePilot", 6, 320, 240);
    CapturePilot::asked = false;
    LogCapture log;
    {
        Runner runner(o);
        ASSERT_EQ(runner.run(), 0);
    }
    EXPECT_TRUE(CapturePilot::asked);
    display::FramePixels shot;
    ASSERT_TRUE(test::readCapture((root_ / "data" / "screenshots" / "shots" / "frame.png").string(), shot));
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    // The picture itself, twice the size: the red box in the middle, the green corner, blue sky.
    EXPECT_GT(red(shot.at(320, 240)), 60);
    EXPECT_LT(blue(shot.at(320, 240)), 30);
    EXPECT_EQ(green(shot.at(20, 20)), 255);
    EXPECT_EQ(blue(shot.at(600, 400)), 255);
    EXPECT_TRUE(log.contains("display: captured frame.png 640 x 480"));
}

}  // namespace

namespace {

ENGINE_CLIP_SYNTH(DisplayTestHum) {
    for (std::size_t i = 0; i < frames; ++i)
        out.samples.push_back(static_cast<std::int16_t>(i % 100 < 50 ? 8000 : -8000));
}

// A listener and a looping source of a synthesized clip.
ENGINE_SCENE(DisplaySoundScene) {
    AudioClipInfo info;
    info.length = 0.5f;
    info.frequency = 48000;
    Audio::addClip("DisplayTestHum", info);
    Ref<SceneObject> camObj = SceneObject::create("Camera");
    camObj->add<Camera>();
    camObj->add<AudioListener>();
    Ref<SceneObject> speaker = SceneObject::create("Speaker");
    AudioSource& s = speaker->add<AudioSource>();
    s.clip = Audio::clip("DisplayTestHum");
    s.loop = true;
}

struct SoundSeen {
    display::AudioStats stats;
    double clock = 0.0;
};
SoundSeen g_sound;
class SoundPilot : public Autopilot {
public:
    void frameStart() override {
        if (++frame_ == 40) {
            g_sound.stats = display::audioStats();
            g_sound.clock = Audio::clock();
        }
    }
private:
    int frame_ = 0;
};
ENGINE_AUTOPILOT(DisplaySoundPilot, SoundPilot)

TEST_F(DisplayWindow, SoundPlaysOnTheDeviceAndItsClockIsTheAudioClock) {
    const Runner::Options o = windowRun("DisplaySoundScene", "DisplaySoundPilot", 45, 160, 120);
    g_sound = SoundSeen{};
    LogCapture log;
    {
        Runner runner(o);
        ASSERT_EQ(runner.run(), 0);
    }
    ASSERT_TRUE(g_sound.stats.open);
    EXPECT_GT(g_sound.stats.framesPlayed, 0u);
    EXPECT_EQ(g_sound.stats.voices, 1);
    EXPECT_NEAR(g_sound.stats.peak, 8000.0f / 32768.0f, 0.01f);
    // The engine's clock counts what the device played (in whole buffers), not frame time.
    const double played = static_cast<double>(g_sound.stats.framesPlayed) / g_sound.stats.rate;
    EXPECT_NEAR(g_sound.clock, played, 0.1);
    EXPECT_FALSE(display::audioStats().open) << "closed with the window";
}

TEST_F(DisplayWindow, WithoutASoundDeviceTheRunGoesOnSilent) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-sound-driver", 1);
    const Runner::Options o = windowRun("DisplaySoundScene", "DisplaySoundPilot", 45, 160, 120);
    g_sound = SoundSeen{};
    LogCapture log;
    int status = -1;
    {
        Runner runner(o);
        status = runner.run();
    }
    if (saved) setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(g_sound.stats.open);
    int lines = 0;
    for (const LogLine& l : log.lines())
        if (l.text.find("audio: no audio device") != std::string::npos) {
            ++lines;
            EXPECT_EQ(l.level, LogLevel::Info);
        }
    EXPECT_EQ(lines, 1);
    // The audio clock runs on frame time instead.
    EXPECT_GT(g_sound.clock, 0.0);
}

}  // namespace
