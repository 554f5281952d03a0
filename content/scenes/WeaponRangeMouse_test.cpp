// The range played with a mouse in the window: the shipped desktop bindings press the HUD's touch
// controls, the player's own input reads them. The left button is the trigger for every weapon;
// the sniper rifle's hold-to-scope, release-to-shoot button is its aim button (right), and no
// other weapon's trigger or aim ever works it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/testing/RangeView.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/content.h"
#include "engine/input/desktop_input.h"
#include "engine/input/input.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "player/WeaponBehavior.h"

namespace weapon_range_mouse_test {

struct WindowRange : range_test::RangeView {
    engine::DesktopInput desk;
    std::vector<std::string> bindingErrors;
    PlayerCameraControl* camera = nullptr;

    static engine::DesktopInput*& current() {
        static engine::DesktopInput* d = nullptr;
        return d;
    }

    WindowRange() : range_test::RangeView(180.0f, true) {
        desk.setBindings(engine::DesktopBindings::load(engine::Content::readFile("input/desktop.json"),
                                                       [this](const std::string& e) { bindingErrors.push_back(e); }));
        current() = &desk;
        engine::Input::setAfterSample([] { current()->publishNamedInputs(); });
        camera = engine::findFirstOfType<PlayerCameraControl>();
    }
    ~WindowRange() {
        engine::Input::setAfterSample(nullptr);
        engine::Input::setCursorLock(engine::CursorLock::None);
        current() = nullptr;
    }
    // The weapon drawn, then the player's own input back on and a quiet second in the given view.
    WeaponBehavior* ready(const char* name, bool firstPerson) {
        WeaponBehavior* w = draw(name);
        if (input) input->setEnabled(true);
        if (camera) camera->thirdPersonActive = !firstPerson;
        step(60);
        return w;
    }
    // What the window does each frame: the bindings step on the events, then the frame runs.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            desk.frame(1.0f / 60.0f);
            world.runFrames(1);
        }
    }
    bool firstPerson() const { return camera && !camera->thirdPersonActive; }
};

enum class Press { Left, Right, LeftAsPointer };

struct MouseCase {
    const char* weapon;
    Press press;
    int heldFrames;
    int shots;              // rounds the press and the release take together
    bool aimedHeld;         // the player aims ("Zoom") at the end of the hold
    bool firstPersonHeld;   // the view at the end of the hold
    bool firstPersonAfter;  // half a second after the release
    bool firstPersonAtStart = true;
};

TEST(WeaponRangeMouse, EachButtonFiresWhatAPlayerPressesAndNothingOnRelease) {
    const MouseCase cases[] = {
        // The trigger: one shot for a semi-automatic press, shots only while held, none on release.
        {"Pistol", Press::Left, 20, 1, false, true, true},
        {"Rifle", Press::Left, 3, 1, false, true, true},
        {"Sniper", Press::Left, 20, 1, false, true, true},
        // A click the game gets as a pointer (the cursor free, a pilot's click) holds "Fire" alone.
        {"Pistol", Press::LeftAsPointer, 20, 1, false, true, true},
        {"Rifle", Press::LeftAsPointer, 5, 1, false, true, true},
        // The aim button: it zooms the others; the sniper raises its scope and shoots on release,
        // and the view goes back to third person after it.
        {"Pistol", Press::Right, 30, 0, true, true, true},
        {"Rifle", Press::Right, 30, 0, true, true, true},
        {"Sniper", Press::Right, 30, 1, false, true, false, false},
        {"Sniper", Press::Right, 10, 1, false, false, false, false},  // let go before the scope rose
    };
    for (const MouseCase& c : cases) {
        const char* how = c.press == Press::Left ? "left" : c.press == Press::Right ? "right" : "left as a pointer";
        SCOPED_TRACE(std::string(c.weapon) + ", " + how);
        WindowRange range;
        EXPECT_TRUE(range.bindingErrors.empty());
        WeaponBehavior* w = range.ready(c.weapon, c.firstPersonAtStart);
        ASSERT_TRUE(w && range.camera);
        ASSERT_EQ(engine::Input::cursorLock(), engine::CursorLock::Locked) << "the look holds the mouse";
        ASSERT_EQ(range.firstPerson(), c.firstPersonAtStart);
        const int before = w->bulletsLeft;
        const int button = c.press == Press::Right ? 1 : 0;
        if (c.press == Press::LeftAsPointer) engine::Input::source().mouseDown(0);
        else range.desk.mouseButton(button, true);
        range.step(c.heldFrames);
        const bool firstPersonHeld = range.firstPerson();
        const bool aimedHeld = range.player->zoomed;
        if (c.press == Press::LeftAsPointer) engine::Input::source().mouseUp(0);
        else range.desk.mouseButton(button, false);
        range.step(30);
        EXPECT_EQ(before - w->bulletsLeft, c.shots);
        EXPECT_EQ(aimedHeld, c.aimedHeld);
        EXPECT_EQ(firstPersonHeld, c.firstPersonHeld);
        EXPECT_EQ(range.firstPerson(), c.firstPersonAfter);
    }
}

// The sniper's aim button held (right) while the wheel switches to the weapon before it (the
// drop rifle): the switch ends the scope the hold raised, and the release shoots neither the
// sniper nor the rifle, which never saw the press begin.
TEST(WeaponRangeMouse, TheSniperAimHeldAcrossAWheelSwitchShootsNothing) {
    WindowRange range;
    WeaponBehavior* sniper = range.ready("Sniper", false);
    ASSERT_TRUE(sniper && range.camera && range.weapons);
    range.desk.mouseButton(1, true);
    range.step(30);
    ASSERT_TRUE(range.firstPerson()) << "the hold scoped the sniper";
    const int sniperBefore = sniper->bulletsLeft;
    range.desk.wheel(-1.0f);
    range.step(60);
    WeaponBehavior* drawn = range.weapons->CurrentWeaponBehaviorComponent.get();
    ASSERT_TRUE(drawn && drawn != sniper);
    EXPECT_EQ(drawn->object().name(), "DropRifle");
    EXPECT_FALSE(range.firstPerson()) << "the switch ended the scope";
    const int drawnBefore = drawn->bulletsLeft;
    range.desk.mouseButton(1, false);
    range.step(30);
    EXPECT_EQ(sniper->bulletsLeft, sniperBefore);
    EXPECT_EQ(drawn->bulletsLeft, drawnBefore);
    EXPECT_FALSE(range.firstPerson());
    EXPECT_FALSE(engine::Input::button("SniperFire"));
}

}  // namespace weapon_range_mouse_test
