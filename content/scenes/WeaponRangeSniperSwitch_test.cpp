// Buttons of the range HUD held by a finger while the player switches weapons with the HUD's
// weapon buttons. The sniper rifle's hold-to-scope, release-to-shoot button: the release may shoot
// only the sniper that the press scoped, and only while it is ready; a switch ends a scope the
// hold raised, and the button hidden under the finger still lets go when the finger lifts. The
// trigger and the aim button held across a switch act on the weapon drawn as its own rules say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/WeaponRangeTest.h"
#include "content/scenes/testing/RangeView.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace weapon_range_sniper_switch_test {

constexpr int rifleSlot = 3;
constexpr int sniperSlot = 6;

// What the player sees: the weapon in the hands and the size of its first-person model (shrunk
// away in third person), the view, the HUD's scope, the main camera's field of view and the
// player's reticle.
struct SeenView {
    int weapon = -1;
    float gunScale = 0.0f;
    bool thirdPerson = false;
    bool scope = false;
    bool reticle = false;
    float fov = 0.0f;
};

// The range with the sniper drawn in third person and the player's own input on, so that the
// HUD's weapon buttons switch weapons.
struct SniperRange : range_test::RangeView {
    PlayerCameraControl* camera = nullptr;

    SniperRange() : range_test::RangeView(180.0f) {
        camera = engine::findFirstOfType<PlayerCameraControl>();
        EXPECT_TRUE(draw("Sniper"));
        if (input) input->setEnabled(true);
        if (camera) camera->thirdPersonActive = true;
        world.runFrames(30);
    }
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }
    void tap(const char* control) {
        weapon_range::touch(control, engine::TouchPhase::Began);
        world.runFrames(2);
        weapon_range::touch(control, engine::TouchPhase::Ended);
    }
    int rounds(int slot) const { return weapons->weaponOrder[slot]->find<WeaponBehavior>()->bulletsLeft; }
    const engine::TouchButton* sniperButton() const {
        for (engine::TouchRig* rig : engine::TouchRig::all())
            if (auto* b = dynamic_cast<engine::TouchButton*>(rig->control("SniperZoomBtn"))) return b;
        return nullptr;
    }
    SeenView seen() const {
        SeenView v;
        v.weapon = weapons->currentWeapon;
        if (const WeaponBehavior* held = weapons->CurrentWeaponBehaviorComponent.get(); held && held->weaponMesh)
            v.gunScale = held->weaponMesh->transform().localScale().x;
        v.thirdPerson = camera && camera->thirdPersonActive;
        const GamePlayUIController* hud = GamePlayUIController::instance.get();
        v.scope = hud && hud->sniperScope && hud->sniperScope->activeSelf();
        v.reticle = player->crosshairUiImage && player->crosshairUiImage->enabled();
        if (const engine::Camera* main = engine::Camera::main()) v.fov = main->fieldOfView;
        return v;
    }
};

// One step of a row's script, then a wait: a weapon button tapped, or the finger put on the
// sniper button or lifted from it.
struct SniperAct {
    enum Kind { Tap, Press, Lift } kind;
    double waitAfter;
    const char* button = nullptr;
};

struct SwitchRow {
    const char* what;
    std::vector<SniperAct> script;
    int sniperShots, rifleShots;
    int weaponAtEnd;
    bool scopedAtLift;  // the view just before the finger lifts: scoped by the hold, or as without it
};

struct RowSeen {
    SeenView atLift, settled;
};

// Runs the row's script; without the finger the presses and lifts are left out (their waits stay).
RowSeen runRow(SniperRange& range, const SwitchRow& row, bool withFinger) {
    RowSeen seen;
    for (const SniperAct& a : row.script) {
        if (a.kind == SniperAct::Tap) range.tap(a.button);
        if (a.kind == SniperAct::Lift) seen.atLift = range.seen();
        if (withFinger && a.kind != SniperAct::Tap)
            weapon_range::touch("SniperZoomBtn",
                                a.kind == SniperAct::Press ? engine::TouchPhase::Began : engine::TouchPhase::Ended);
        range.seconds(a.waitAfter);
    }
    range.seconds(0.6);
    seen.settled = range.seen();
    return seen;
}

void expectSameView(const SeenView& seen, const SeenView& expected) {
    EXPECT_EQ(seen.weapon, expected.weapon);
    EXPECT_NEAR(seen.gunScale, expected.gunScale, 1e-4f);
    EXPECT_EQ(seen.thirdPerson, expected.thirdPerson);
    EXPECT_EQ(seen.scope, expected.scope);
    EXPECT_EQ(seen.reticle, expected.reticle);
    EXPECT_NEAR(seen.fov, expected.fov, 0.5f);
}

TEST(WeaponRangeSniperSwitch, TheReleaseShootsOnlyTheScopedReadySniperAndASwitchEndsTheScope) {
    using A = SniperAct;
    const A press{A::Press, 0.5}, lift{A::Lift, 0.0};
    auto tap = [](const char* button, double wait) { return A{A::Tap, wait, button}; };
    const SwitchRow rows[] = {
        {"no switch: the release shoots", {press, lift}, 1, 0, sniperSlot, true},
        {"released in the put-away dip (switch running)", {press, tap("Weapon3Btn", 0.1), lift}, 0, 0, rifleSlot, true},
        {"released on the rifle while it is still coming up", {press, tap("Weapon3Btn", 0.35), lift}, 0, 0, rifleSlot,
         false},
        {"released on the ready rifle", {press, tap("Weapon3Btn", 1.0), lift}, 0, 0, rifleSlot, false},
        {"held on, released on the ready rifle long after", {press, tap("Weapon3Btn", 3.0), lift}, 0, 0, rifleSlot,
         false},
        {"back to the sniper, released once it is ready",
         {press, tap("Weapon3Btn", 1.0), tap("Weapon6Btn", 1.0), lift}, 0, 0, sniperSlot, false},
        // A press that begins on the sniper drawn again belongs to it: a tap shoots, a hold scopes
        // and then shoots.
        {"pressed on the sniper drawn again, released at once",
         {tap("Weapon3Btn", 1.0), tap("Weapon6Btn", 0.5), A{A::Press, 0.1}, lift}, 1, 0, sniperSlot, false},
        {"pressed on the sniper drawn again, held into the scope",
         {tap("Weapon3Btn", 1.0), tap("Weapon6Btn", 0.5), A{A::Press, 0.6}, lift}, 1, 0, sniperSlot, true},
    };
    for (const SwitchRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The same script without the finger: what the player should see.
        SniperRange reference;
        ASSERT_TRUE(reference.weapons && reference.camera && reference.sniperButton());
        const RowSeen expected = runRow(reference, row, false);

        SniperRange range;
        const int sniperBefore = range.rounds(sniperSlot), rifleBefore = range.rounds(rifleSlot);
        const RowSeen seen = runRow(range, row, true);

        EXPECT_EQ(sniperBefore - range.rounds(sniperSlot), row.sniperShots);
        EXPECT_EQ(rifleBefore - range.rounds(rifleSlot), row.rifleShots);
        EXPECT_EQ(seen.settled.weapon, row.weaponAtEnd);
        if (row.scopedAtLift) {
            EXPECT_FALSE(seen.atLift.thirdPerson) << "the hold scoped the sniper";
            EXPECT_TRUE(seen.atLift.scope);
            EXPECT_EQ(seen.atLift.weapon, sniperSlot);
            EXPECT_NEAR(seen.atLift.gunScale, 1.0f, 1e-4f) << "the sniper shows in first person";
        } else {
            // Nothing of a scope the hold raised before the switch, no scope from a hold the weapon
            // in the hands never saw begin.
            expectSameView(seen.atLift, expected.atLift);
        }
        // Settled: third person without the scope, as if the finger had never been there.
        EXPECT_TRUE(seen.settled.thirdPerson);
        EXPECT_FALSE(seen.settled.scope);
        expectSameView(seen.settled, expected.settled);
        // The button let go with the finger, hidden under it or not.
        EXPECT_FALSE(engine::Input::button("SniperFire"));
        ASSERT_TRUE(range.sniperButton());
        EXPECT_FALSE(range.sniperButton()->engaged());
    }
}

// A press that begins while the sniper is still coming up (in first person it needs its full
// ready time) is the sniper's own: let go before the sniper is ready, nothing fires; held until
// it is, the release shoots.
TEST(WeaponRangeSniperSwitch, APressOnTheSniperStillComingUpShootsOnlyOnceItIsReady) {
    struct ReadyCase {
        double held;
        int shots;
    };
    for (const ReadyCase c : {ReadyCase{0.05, 0}, ReadyCase{0.6, 1}}) {
        SCOPED_TRACE(c.held);
        SniperRange range;
        range.tap("Weapon3Btn");
        range.seconds(1.0);
        range.camera->thirdPersonActive = false;
        range.tap("Weapon6Btn");
        for (int f = 0; f < 60 && !range.sniperButton()->object().activeSelf(); ++f) range.world.runFrames(1);
        const WeaponBehavior& sniper = *range.weapons->weaponOrder[sniperSlot]->find<WeaponBehavior>();
        ASSERT_EQ(range.weapons->currentWeapon, sniperSlot);
        ASSERT_TRUE(range.sniperButton()->object().activeSelf()) << "the sniper shows its button";
        ASSERT_LT(engine::time() - sniper.startTime, sniper.readyTimeAmt) << "and is not ready yet";
        const int before = range.rounds(sniperSlot);
        weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Began);
        range.seconds(c.held);
        weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Ended);
        range.seconds(0.5);
        EXPECT_EQ(before - range.rounds(sniperSlot), c.shots);
        EXPECT_TRUE(range.seen().thirdPerson) << "the release ends the scope";
        EXPECT_FALSE(range.seen().scope);
    }
}

// The sniper drawn again after a switch under a held finger takes the next press as any other:
// scoped by the hold, one shot on the release.
TEST(WeaponRangeSniperSwitch, TheButtonWorksAgainAfterAFingerHeldItAcrossSwitches) {
    SniperRange range;
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Began);
    range.seconds(0.5);
    range.tap("Weapon3Btn");
    range.seconds(1.0);
    const engine::SceneObject* button = engine::findObject("AimButtons");
    ASSERT_TRUE(button);
    ASSERT_TRUE(range.sniperButton());
    EXPECT_FALSE(range.sniperButton()->object().activeSelf()) << "the rifle hides the sniper button";
    EXPECT_TRUE(engine::Input::button("SniperFire")) << "held by the finger under it";
    range.tap("Weapon6Btn");
    range.seconds(1.0);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Ended);
    range.seconds(0.5);
    ASSERT_EQ(range.weapons->currentWeapon, sniperSlot);
    ASSERT_TRUE(range.sniperButton()->object().activeSelf());

    const int before = range.rounds(sniperSlot);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Began);
    range.seconds(0.5);
    EXPECT_FALSE(range.seen().thirdPerson);
    EXPECT_TRUE(range.seen().scope);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Ended);
    range.seconds(0.5);
    EXPECT_EQ(before - range.rounds(sniperSlot), 1);
    EXPECT_TRUE(range.seen().thirdPerson);
    EXPECT_FALSE(range.seen().scope);
}

// The sniper seen in first person by the player's own view toggle shows its scope; switched to
// the rifle, the scope goes with the sniper and the view stays as the player chose.
TEST(WeaponRangeSniperSwitch, TheSniperTakesItsScopeAwayWhenPutAway) {
    SniperRange range;
    range.camera->ToggleTPS();
    range.seconds(0.3);
    ASSERT_FALSE(range.seen().thirdPerson);
    ASSERT_TRUE(range.seen().scope) << "the sniper shows its scope in first person";
    range.tap("Weapon3Btn");
    range.seconds(1.0);
    EXPECT_EQ(range.seen().weapon, rifleSlot);
    EXPECT_FALSE(range.seen().scope) << "no sniper scope over the rifle";
    EXPECT_FALSE(range.seen().thirdPerson);
    GameUtils::userDefinedZoomed = false;
}

// The finger lifts while the game is paused, where the weapon sees nothing: once the game runs
// again the hold is over without a shot, its scope closes, and the next press starts afresh.
TEST(WeaponRangeSniperSwitch, AHoldLetGoDuringAPauseEndsWithoutAShot) {
    SniperRange range;
    const int before = range.rounds(sniperSlot);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Began);
    range.seconds(0.5);
    ASSERT_TRUE(range.seen().scope);
    engine::setTimeScale(0.0f);
    range.world.runFrames(10);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Ended);
    range.world.runFrames(10);
    engine::setTimeScale(1.0f);
    range.seconds(0.5);
    EXPECT_EQ(range.rounds(sniperSlot), before);
    EXPECT_TRUE(range.seen().thirdPerson);
    EXPECT_FALSE(range.seen().scope);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Began);
    range.seconds(0.1);
    EXPECT_TRUE(range.seen().thirdPerson) << "a new press scopes only after its own 0.25 s";
    range.seconds(0.4);
    EXPECT_FALSE(range.seen().thirdPerson);
    weapon_range::touch("SniperZoomBtn", engine::TouchPhase::Ended);
    range.seconds(0.5);
    EXPECT_EQ(before - range.rounds(sniperSlot), 1);
}

// ---------------------------------------------------------------- the trigger and the aim

// The range with the pistol drawn and the player's own input on; `firstPersonPreferred` lets the
// aim button aim instead of the player being aimed all the time.
struct HeldRange : range_test::RangeView {
    explicit HeldRange(bool firstPersonPreferred) : range_test::RangeView(180.0f, firstPersonPreferred) {
        EXPECT_TRUE(draw("Pistol"));
        if (input) input->setEnabled(true);
        world.runFrames(30);
    }
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }
    int rounds(int slot) const { return weapons->weaponOrder[slot]->find<WeaponBehavior>()->bulletsLeft; }
};

// The trigger held across a switch is the trigger held on the weapon drawn: nothing fires while
// the switch runs; an automatic weapon fires once it is ready, a semi-automatic one spent the
// press's one shot while it came up and waits for the next press.
TEST(WeaponRangeHeldSwitch, TheTriggerHeldAcrossASwitchFiresOnlyTheReadyWeapon) {
    struct TriggerCase {
        const char* button;
        int slot;
        bool firesHeld;
    };
    constexpr int pistolSlot = 1, shotgunSlot = 4;
    for (const TriggerCase c : {TriggerCase{"Weapon3Btn", rifleSlot, true}, TriggerCase{"Weapon4Btn", shotgunSlot, false}}) {
        SCOPED_TRACE(c.button);
        HeldRange range(false);
        const int pistolBefore = range.rounds(pistolSlot), before = range.rounds(c.slot);
        weapon_range::touch("FireBtn", engine::TouchPhase::Began);
        range.seconds(0.3);
        ASSERT_EQ(pistolBefore - range.rounds(pistolSlot), 1) << "one semi-automatic shot";
        weapon_range::touch(c.button, engine::TouchPhase::Began);
        range.world.runFrames(2);
        weapon_range::touch(c.button, engine::TouchPhase::Ended);
        for (int f = 0; f < 60 && (range.weapons->switching || range.weapons->currentWeapon != c.slot); ++f) {
            range.world.runFrames(1);
            if (range.weapons->switching) {
                EXPECT_EQ(range.rounds(c.slot), before) << "a shot while the switch runs";
            }
        }
        ASSERT_EQ(range.weapons->currentWeapon, c.slot);
        range.seconds(0.5);
        EXPECT_EQ(range.rounds(c.slot) < before, c.firesHeld);
        EXPECT_EQ(range.rounds(pistolSlot), pistolBefore - 1);
        weapon_range::touch("FireBtn", engine::TouchPhase::Ended);
        range.seconds(0.2);
        const int lifted = range.rounds(c.slot);
        range.seconds(0.5);
        EXPECT_EQ(range.rounds(c.slot), lifted) << "the trigger let go with the finger";
        EXPECT_FALSE(engine::Input::button("Fire"));
        if (c.firesHeld) continue;
        weapon_range::touch("FireBtn", engine::TouchPhase::Began);
        range.seconds(0.2);
        weapon_range::touch("FireBtn", engine::TouchPhase::Ended);
        range.seconds(0.2);
        EXPECT_EQ(lifted - range.rounds(c.slot), 1) << "the next press shoots";
    }
}

// The aim held across a switch: the switch lowers the sights and the held button does not raise
// them on the weapon drawn; the next press does.
TEST(WeaponRangeHeldSwitch, TheSwitchLowersTheSightsOfAHeldAimButton) {
    HeldRange range(true);
    weapon_range::touch("ZoomBtn", engine::TouchPhase::Began);
    range.seconds(0.6);
    ASSERT_TRUE(range.player->zoomed) << "aimed while held";
    weapon_range::touch("Weapon3Btn", engine::TouchPhase::Began);
    range.world.runFrames(2);
    weapon_range::touch("Weapon3Btn", engine::TouchPhase::Ended);
    range.seconds(1.0);
    ASSERT_EQ(range.weapons->currentWeapon, rifleSlot);
    EXPECT_FALSE(range.player->zoomed);
    EXPECT_TRUE(engine::Input::button("Zoom"));
    weapon_range::touch("ZoomBtn", engine::TouchPhase::Ended);
    range.seconds(0.3);
    EXPECT_FALSE(range.player->zoomed);
    EXPECT_FALSE(engine::Input::button("Zoom"));
    weapon_range::touch("ZoomBtn", engine::TouchPhase::Began);
    range.seconds(0.6);
    EXPECT_TRUE(range.player->zoomed) << "the next press aims the rifle";
    weapon_range::touch("ZoomBtn", engine::TouchPhase::Ended);
    range.seconds(0.3);
    EXPECT_FALSE(range.player->zoomed) << "let go after a hold";
}

}  // namespace weapon_range_sniper_switch_test
