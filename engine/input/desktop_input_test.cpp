// The desktop's devices played through the binding table: fingers on the on-screen controls,
// named inputs where a scene has no control, the pointer on the UI, gamepads coming and going,
// and the focus going away.
#include "engine/input/desktop_input.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/testing/ui_pixels.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// ------------------------------------------------------------------------------------ the table

std::vector<std::string> g_errors;
DesktopBindings load(std::optional<std::string_view> text) {
    g_errors.clear();
    return DesktopBindings::load(text, [](const std::string& line) { g_errors.push_back(line); });
}

TEST(DesktopBindings, TheFileReplacesDefaultsByNameAndAddsNewOnes) {
    const DesktopBindings t = load(R"({"bindings": [
        {"name": "Fire", "controls": ["ShootBtn"], "keys": ["f"], "mouse": ["middle"], "gamepad": ["a"], "input": "Shoot"},
        {"name": "Move", "controls": ["Stick"], "stick": {"up": "up", "down": "down", "left": "left", "right": "right"},
         "gamepadStick": "right"},
        {"name": "Look", "controls": ["Pad"], "mouse": "motion", "speed": 300},
        {"name": "Map", "keys": ["m"], "input": "Show Map"}]})");
    EXPECT_TRUE(g_errors.empty());
    const DesktopBinding* fire = t.find("Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->controls, std::vector<std::string>{"ShootBtn"});
    EXPECT_EQ(fire->keys, std::vector<Key>{Key::F});
    EXPECT_EQ(fire->mouseButtons, std::vector<int>{2});
    EXPECT_EQ(fire->pad, std::vector<PadControl>{PadControl::A});
    EXPECT_EQ(fire->input, "Shoot");
    const DesktopBinding* move = t.find("Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->kind, DesktopBinding::Kind::Stick);
    EXPECT_EQ(move->up, Key::UpArrow);
    EXPECT_EQ(move->padStick, PadStick::Right);
    EXPECT_EQ(t.find("Look")->speed, 300.0f);
    ASSERT_NE(t.find("Map"), nullptr);
    // Entries the file leaves out keep their defaults.
    EXPECT_EQ(t.find("Reload")->keys, std::vector<Key>{Key::R});
    EXPECT_EQ(t.bindings.size(), DesktopBindings::defaults().bindings.size() + 1);
}

TEST(DesktopBindings, ABadEntryIsOneLineNamingItAndItsDefaultStays) {
    struct Case {
        const char* name;
        const char* entry;
        const char* says;
    };
    const Case cases[] = {
        {"unknown key", R"({"name": "Reload", "keys": ["kk"]})", "unknown key \"kk\""},
        {"unknown stick key", R"({"name": "Move", "stick": {"up": "north"}})", "unknown key \"north\""},
        {"unknown mouse button", R"({"name": "Reload", "mouse": ["fourth"]})", "unknown mouse button"},
        {"unknown gamepad control", R"({"name": "Reload", "gamepad": ["z"]})", "unknown gamepad control \"z\""},
        {"unknown stick", R"({"name": "Move", "stick": {}, "gamepadStick": "middle"})", "unknown gamepad stick"},
        {"keys not a list", R"({"name": "Reload", "keys": "r"})", "\"keys\" is not a list"},
        {"bad speed", R"({"name": "Look", "mouse": "motion", "speed": "fast"})", "\"speed\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(R"({"bindings": [)") + c.entry + "]}";
        const DesktopBindings t = load(text);
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_NE(g_errors[0].find("content/input/desktop.json"), std::string::npos) << g_errors[0];
        EXPECT_NE(g_errors[0].find(c.says), std::string::npos) << g_errors[0];
        EXPECT_NE(g_errors[0].find("its default binding is used"), std::string::npos) << g_errors[0];
        const DesktopBinding* kept = t.find(c.entry[10] == 'R' ? "Reload" : c.entry[10] == 'M' ? "Move" : "Look");
        const DesktopBindings defaults = DesktopBindings::defaults();
        const DesktopBinding* def = defaults.find(kept->name);
        EXPECT_EQ(kept->keys, def->keys);
        EXPECT_EQ(kept->up, def->up);
        EXPECT_EQ(kept->speed, def->speed);
    }
}

TEST(DesktopBindings, MalformedOrMissingFilesKeepEveryDefault) {
    const std::size_t all = DesktopBindings::defaults().bindings.size();
    for (const char* text : {"{not json", R"({"keys": []})", R"({"bindings": {}})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(load(text).bindings.size(), all);
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_NE(g_errors[0].find("the default bindings are used"), std::string::npos) << g_errors[0];
    }
    EXPECT_EQ(load(std::nullopt).bindings.size(), all);
    EXPECT_TRUE(g_errors.empty());
    // An entry without a name cannot replace anything: it is left out, the rest still counts.
    const DesktopBindings t = load(R"({"bindings": [{"keys": ["x"]}, {"name": "Reload", "keys": ["t"]}]})");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("entry 1 has no name"), std::string::npos);
    EXPECT_EQ(t.find("Reload")->keys, std::vector<Key>{Key::T});
}

TEST(DesktopBindings, TheShippedFileSaysWhatTheDefaultsSay) {
    const auto text = [] {
        std::FILE* f = std::fopen((std::string(SHOOTER_SOURCE_DIR) + "/content/input/desktop.json").c_str(), "rb");
        std::string s;
        if (!f) return s;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
        return s;
    }();
    ASSERT_FALSE(text.empty());
    const DesktopBindings shipped = load(text);
    EXPECT_TRUE(g_errors.empty()) << g_errors[0];
    const DesktopBindings defaults = DesktopBindings::defaults();
    ASSERT_EQ(shipped.bindings.size(), defaults.bindings.size());
    for (const DesktopBinding& d : defaults.bindings) {
        SCOPED_TRACE(d.name);
        const DesktopBinding* s = shipped.find(d.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, d.kind);
        EXPECT_EQ(s->controls, d.controls);
        EXPECT_EQ(s->keys, d.keys);
        EXPECT_EQ(s->mouseButtons, d.mouseButtons);
        EXPECT_EQ(s->pad, d.pad);
        EXPECT_EQ(s->input, d.input);
        EXPECT_EQ(s->up, d.up);
        EXPECT_EQ(s->down, d.down);
        EXPECT_EQ(s->left, d.left);
        EXPECT_EQ(s->right, d.right);
        EXPECT_EQ(s->inputUp + s->inputDown + s->inputLeft + s->inputRight,
                  d.inputUp + d.inputDown + d.inputLeft + d.inputRight);
        EXPECT_EQ(s->padStick, d.padStick);
        EXPECT_EQ(s->mouseMotion, d.mouseMotion);
        EXPECT_EQ(s->speed, d.speed);
    }
}

// ------------------------------------------------------------------------------------ playing

int g_pauses = 0, g_resumes = 0, g_clicks = 0;

class PauseCounter : public Component {
    ENGINE_COMPONENT(PauseCounter, Component)
protected:
    void onAppPause(bool paused) override { (paused ? g_pauses : g_resumes)++; }
};

// A touch rig (move stick 100..300, fire button 2000..2200, look pad on the upper right), a pause
// button on the HUD, and a pause panel over everything with its resume button.
struct Desk {
    test::World world;
    DesktopInput input;
    TouchStick* stick = nullptr;
    TouchButton* fire = nullptr;
    TouchPad* pad = nullptr;
    Ref<SceneObject> panel;

    static DesktopInput*& current() {
        static DesktopInput* d = nullptr;
        return d;
    }

    explicit Desk(bool withRig = true) {
        g_pauses = g_resumes = g_clicks = 0;
        current() = &input;
        Input::setAfterSample([] { current()->publishNamedInputs(); });
        world.spawn<PauseCounter>("Counter");
        Ref<SceneObject> hud = SceneObject::create("Hud");
        hud->add<UiRect>();
        hud->add<Canvas>();
        hud->add<PointerReceiver>();
        test::pixelControl<Button>(*hud, "PauseBtn", Rect(1700, 900, 100, 100)).onClick.add([] { ++g_clicks; });
        panel = SceneObject::create("PausePanel", *hud);
        UiRect& pr = panel->add<UiRect>();
        pr.lo = {0, 0};
        pr.hi = {1, 1};
        pr.grow = {0, 0};
        panel->add<Image>();
        test::pixelControl<Button>(*panel, "ResumeBtn", Rect(900, 500, 100, 100)).onClick.add([] { g_clicks += 100; });
        panel->setActive(false);
        if (withRig) {
            Ref<SceneObject> rigObj = SceneObject::create("Rig");
            rigObj->add<UiRect>();
            rigObj->add<Canvas>().sortingOrder = -1;   // under the HUD and its panel
            rigObj->add<PointerReceiver>();
            stick = &test::pixelControl<TouchStick>(*rigObj, "MoveStick", Rect(100, 100, 200, 200));
            stick->radius = 100.0f;
            fire = &test::pixelControl<TouchButton>(*rigObj, "FireBtn", Rect(2000, 100, 200, 200));
            pad = &test::pixelControl<TouchPad>(*rigObj, "TrackPad-0", Rect(1170, 100, 600, 700));
            pad->sensitivity = 0.5f;
            rigObj->add<TouchRig>();
        }
        for (const char* n : {"Forward", "Back", "Left", "Right", "Reload", "Fire"}) Input::state().declareVirtual(n);
        world.frame();   // layout
    }
    ~Desk() {
        Input::setAfterSample(nullptr);
        Input::setCursorLock(CursorLock::None);
    }
    // What the window does each frame: the frame runs (sampling what was fed), then the window
    // collects the events (the test fed them before) and the bindings step.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            input.frame(1.0f / 60.0f);
            world.frame();
        }
    }
};

TEST(DesktopInput, KeysHoldTheControlsTheyAreBoundTo) {
    Desk d;
    d.input.key(Key::W, true);
    d.input.key(Key::D, true);
    d.step(3);
    // A thumb at the stick's edge, up and right.
    EXPECT_NEAR(d.stick->value().x, 0.707f, 0.01f);
    EXPECT_NEAR(d.stick->value().y, 0.707f, 0.01f);
    EXPECT_NEAR(Input::axis("Vertical"), 0.707f, 0.01f);
    // The raw keys reach the input as they are too.
    EXPECT_TRUE(Input::key(Key::W));
    d.input.key(Key::W, false);
    d.input.key(Key::D, false);
    d.step(2);
    EXPECT_EQ(d.stick->value(), Vector2());
    EXPECT_FALSE(d.stick->engaged());
    EXPECT_FALSE(Input::key(Key::W));
}

TEST(DesktopInput, ASceneWithoutTheControlGetsTheNamedInput) {
    Desk d(false);
    d.input.key(Key::W, true);
    d.input.key(Key::R, true);
    d.step();
    EXPECT_TRUE(Input::button("Forward"));
    EXPECT_TRUE(Input::buttonPressed("Reload"));
    d.step();
    EXPECT_TRUE(Input::button("Reload"));
    EXPECT_FALSE(Input::buttonPressed("Reload"));
    d.input.key(Key::R, false);
    d.input.key(Key::W, false);
    d.step();
    EXPECT_TRUE(Input::buttonReleased("Reload"));
    EXPECT_FALSE(Input::button("Forward"));
}

// A touch button of another name feeding the bound input (the firing range's weapon buttons and
// the number keys): the key holds the input although the button publishes "up" every frame, and
// either one holding it keeps it held.
TEST(DesktopInput, AKeyAndATouchButtonOfItsInputBothHoldIt) {
    Desk d;
    Ref<SceneObject> rigObj = SceneObject::create("SpareRig");
    rigObj->add<UiRect>();
    rigObj->add<Canvas>().sortingOrder = -1;
    rigObj->add<PointerReceiver>();
    TouchButton& spare = test::pixelControl<TouchButton>(*rigObj, "SpareReloadBtn", Rect(1500, 100, 100, 100));
    spare.buttonName = "Reload";
    rigObj->add<TouchRig>();
    d.step();
    d.input.key(Key::R, true);
    d.step();
    EXPECT_TRUE(Input::buttonPressed("Reload"));
    d.step(3);
    EXPECT_TRUE(Input::button("Reload"));
    EXPECT_FALSE(Input::buttonPressed("Reload"));
    EXPECT_FALSE(Input::buttonReleased("Reload"));
    // The button touched and let go while the key stays down: still held, never released.
    spare.touchBegan(7, {1550, 150});
    d.step(2);
    spare.touchEnded(7);
    d.step();
    EXPECT_TRUE(Input::button("Reload"));
    EXPECT_FALSE(Input::buttonReleased("Reload"));
    // The rig switched off while the key is down: the key still holds it.
    rigObj->setActive(false);
    d.step();
    EXPECT_TRUE(Input::button("Reload"));
    EXPECT_FALSE(Input::buttonReleased("Reload"));
    d.input.key(Key::R, false);
    d.step();
    EXPECT_FALSE(Input::button("Reload"));
    EXPECT_TRUE(Input::buttonReleased("Reload"));
    d.step();
    EXPECT_FALSE(Input::buttonReleased("Reload"));
}

TEST(DesktopInput, ATapShorterThanAFrameStillPressesForAFrame) {
    Desk d;
    bool seen = false;
    d.input.key(Key::R, true);   // no reload button in the rig: the named input
    d.input.key(Key::R, false);
    d.input.mouseButton(0, false);
    d.step();
    seen = Input::buttonPressed("Reload");
    d.step();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Input::buttonReleased("Reload"));
    // The same for a control: locked, a quick click holds the fire button for a frame.
    Input::setCursorLock(CursorLock::Locked);
    d.input.mouseButton(0, true);
    d.input.mouseButton(0, false);
    d.step();
    EXPECT_TRUE(Input::buttonPressed("Fire"));
    d.step(2);
    EXPECT_FALSE(Input::button("Fire"));
}

TEST(DesktopInput, TheLockedMouseDragsTheLookPadAndClicksFire) {
    Desk d;
    Input::setCursorLock(CursorLock::Locked);
    d.input.mouseMotion({5, 5}, {10, -4});   // sets the finger down on the pad
    d.step();
    EXPECT_TRUE(d.pad->engaged());
    d.input.mouseMotion({5, 5}, {10, -4});
    d.step();
    EXPECT_NEAR(d.pad->value().x, 5.0f, 1e-4f);
    EXPECT_NEAR(d.pad->value().y, -2.0f, 1e-4f);
    EXPECT_NEAR(Input::axis("Mouse X"), 5.0f, 1e-4f);
    // The cursor itself stays put; only its delta moves.
    EXPECT_EQ(Input::mousePosition(), Vector2());
    EXPECT_EQ(Input::state().mouseDelta(), Vector2(10, -4));
    d.input.mouseButton(0, true);
    d.step();
    EXPECT_TRUE(d.fire->held());
    EXPECT_FALSE(Input::mouseButton(0));   // no pointer press on the UI
    d.input.mouseButton(0, false);
    d.step();
    EXPECT_FALSE(d.fire->held());
    // Still for a while: the finger lets go of the pad.
    d.step(40);
    EXPECT_FALSE(d.pad->engaged());
}

TEST(DesktopInput, TheFreeMouseIsThePointerOfTheUi) {
    Desk d;
    d.input.mouseMotion({1750, 950}, {0, 0});
    d.step();
    d.input.mouseButton(0, true);
    d.step();
    d.input.mouseButton(0, false);
    d.step();
    EXPECT_EQ(g_clicks, 1);
    EXPECT_FALSE(d.fire->held());
    // Motion moves the cursor; the pad stays untouched.
    d.input.mouseMotion({1400, 400}, {-350, -550});
    d.step(2);
    EXPECT_EQ(Input::mousePosition(), Vector2(1400, 400));
    EXPECT_FALSE(d.pad->engaged());
}

TEST(DesktopInput, EscapeTapsPauseAndResumeWhereTheyShow) {
    Desk d;
    d.input.key(Key::Escape, true);
    d.step();
    d.input.key(Key::Escape, false);
    d.step(2);
    EXPECT_EQ(g_clicks, 1);   // the pause button
    d.panel->setActive(true);
    d.step();
    d.input.key(Key::Escape, true);
    d.step();
    d.input.key(Key::Escape, false);
    d.step(2);
    EXPECT_EQ(g_clicks, 101);   // the resume button on the panel, not the pause button under it
}

TEST(DesktopInput, ACoveredControlIsNotPressedAndGetsNoNamedInput) {
    Desk d;
    d.panel->setActive(true);   // the panel lies over the whole rig
    d.step();
    Input::setCursorLock(CursorLock::Locked);
    d.input.mouseButton(0, true);
    d.step(2);
    EXPECT_FALSE(d.fire->held());
    EXPECT_FALSE(Input::button("Fire"));
}

TEST(DesktopInput, GamepadsDriveTheControlsAndAnUnplugReleasesThem) {
    Desk d;
    d.input.padAxis(0, DesktopInput::PadAxis::RightTrigger, 0.9f);
    d.input.padAxis(1, DesktopInput::PadAxis::LeftY, -1.0f);   // a second pad: up
    d.input.padButton(1, PadControl::A, true);
    d.step(3);
    EXPECT_TRUE(d.fire->held());
    EXPECT_NEAR(d.stick->value().y, 1.0f, 1e-3f);
    // The raw pads reach the input too, merged: axis 9 the right trigger, button 0 "a".
    EXPECT_NEAR(Input::state().gamepadAxis(9), 0.9f, 1e-6f);
    EXPECT_NEAR(Input::state().gamepadAxis(1), -1.0f, 1e-6f);
    EXPECT_TRUE(Input::state().gamepadButton(0));
    d.input.padRemoved(0);
    d.step(2);
    EXPECT_FALSE(d.fire->held());
    EXPECT_EQ(Input::state().gamepadAxis(9), 0.0f);
    EXPECT_NEAR(d.stick->value().y, 1.0f, 1e-3f);   // the other pad still holds its stick
    d.input.padRemoved(1);
    d.step(2);
    EXPECT_FALSE(d.stick->engaged());
    EXPECT_FALSE(Input::state().gamepadButton(0));
}

TEST(DesktopInput, LosingTheFocusReleasesEverythingAndPausesTheAppOnce) {
    Desk d;
    Input::setCursorLock(CursorLock::Locked);
    d.input.key(Key::W, true);
    d.input.key(Key::LeftShift, true);
    d.input.mouseButton(0, true);
    d.input.touch(3, {1000, 600}, TouchPhase::Began);
    d.step(3);
    ASSERT_TRUE(d.fire->held());
    ASSERT_TRUE(d.stick->engaged());
    ASSERT_EQ(Input::touchCount(), 3);
    d.input.focus(false);
    d.input.focus(false);
    d.step(2);
    EXPECT_FALSE(Input::key(Key::W));
    EXPECT_FALSE(Input::key(Key::LeftShift));
    EXPECT_FALSE(d.fire->held());
    EXPECT_FALSE(d.stick->engaged());
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(g_pauses, 1);
    EXPECT_EQ(g_resumes, 0);
    d.input.focus(true);
    d.step();
    EXPECT_EQ(g_resumes, 1);
    // Keys released by the focus do not come back by themselves.
    d.step(2);
    EXPECT_FALSE(d.stick->engaged());
}

}  // namespace
}  // namespace engine
