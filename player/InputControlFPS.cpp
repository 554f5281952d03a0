/*
 * Polls named inputs once a frame and stores levels, edges and combined axes in public fields.
 * Waking declares the names and starting looks up the player. Each frame then turns buttons and
 * dead-zoned sticks into clamped movement and unclamped look values. The direction pad has no
 * edges of its own, so its previous direction is kept in fields between frames. While the player
 * is missing or restarting, the frame step returns early and nearly all fields keep their last
 * values.
 */
#include "player/InputControlFPS.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "player/FPSPlayer.h"

ENGINE_EXECUTION_ORDER(InputControlFPS, -100)
ENGINE_FIELDS(InputControlFPS, FPSPlayerComponent, deadzone, moveX, moveY, lookX, lookY, fireHold, zoomHold,
              useHold, bulletTimePress)

namespace {

using engine::Input;

// Every name this component reads, in the order of Name. Declared so that a layout without one
// of these controls reads it as not held and 0 instead of reporting an unknown input.
constexpr const char* readNames[] = {
    "Left", "Right", "Forward", "Back", "Joystick Move X", "Joystick Move Y", "Joystick Look X",
    "Joystick Look Y", "Mouse X", "Mouse Y", "Xbox R Trigger", "Xbox L Trigger", "Fire", "Zoom",
    "Reload", "Fire Mode", "Jump", "Crouch", "Prone", "Sprint", "Lean Left", "Lean Right", "Use",
    "Toggle Camera", "Throw Grenade", "Melee Attack", "Toggle Flashlight", "Holster Weapon",
    "Drop Weapon", "Bullet Time", "Toggle Deadzone Aiming", "Help", "Main Menu", "Pause",
    "Select Next Weapon", "Select Previous Weapon", "Select Next Grenade", "Select Weapon 1",
    "Select Weapon 2", "Select Weapon 3", "Select Weapon 4", "Select Weapon 5", "Select Weapon 6",
    "Select Weapon 7", "Select Weapon 8", "Select Weapon 9", "Select Weapon 0", "Mouse Scroll Wheel",
    "Xbox Dpad X", "Xbox Dpad Y",
};
// Each value is an index into readNames, so both lists must keep the same order. kNameCount has to
// stay last, because it gives the table its length.
enum Name : std::size_t {
    kLeft, kRight, kForward, kBack, kJoystickMoveX, kJoystickMoveY, kJoystickLookX, kJoystickLookY, kMouseX,
    kMouseY, kXboxRTrigger, kXboxLTrigger, kFire, kZoom, kReload, kFireMode, kJump, kCrouch, kProne, kSprint,
    kLeanLeft, kLeanRight, kUse, kToggleCamera, kThrowGrenade, kMeleeAttack, kToggleFlashlight,
    kHolsterWeapon, kDropWeapon, kBulletTime, kToggleDeadzoneAiming, kHelp, kMainMenu, kPause,
    kSelectNextWeapon, kSelectPreviousWeapon, kSelectNextGrenade, kSelectWeapon1, kSelectWeapon2,
    kSelectWeapon3, kSelectWeapon4, kSelectWeapon5, kSelectWeapon6, kSelectWeapon7, kSelectWeapon8,
    kSelectWeapon9, kSelectWeapon0, kMouseScrollWheel, kXboxDpadX, kXboxDpadY, kNameCount,
};
// This catches a name added to only one of the lists. It can't catch two entries that are swapped,
// which would read the wrong control.
static_assert(sizeof(readNames) / sizeof(readNames[0]) == kNameCount);

// The ids of readNames, resolved once for the process; every read is an array read.
engine::InputId inputOf(Name n) {
    // A function-local static is built on the first call, so the lookups wait until an input is
    // first asked for. The index below is unchecked, and n must be less than kNameCount.
    static const std::array<engine::InputId, kNameCount> ids = [] {
        std::array<engine::InputId, kNameCount> out{};
        for (std::size_t i = 0; i < kNameCount; ++i) out[i] = engine::inputId(readNames[i]);
        return out;
    }();
    return ids[n];
}
bool held(Name n) { return Input::button(inputOf(n)); }
bool pressed(Name n) { return Input::buttonPressed(inputOf(n)); }
bool released(Name n) { return Input::buttonReleased(inputOf(n)); }
float axis(Name n) { return Input::axis(inputOf(n)); }
float axisRaw(Name n) { return Input::axisRaw(inputOf(n)); }

// One pad axis: `positive` for values above 0, `negative` below; each press is reported on the
// first frame of its direction only.
void padAxis(float value, bool& posHold, bool& negHold, bool& posPress, bool& negPress, bool& posState,
             bool& negState) {
    if (value > 0.0f) {
        posHold = true;
        negHold = false;
        // Forgetting the opposite direction lets a jump straight from right to left count as a new
        // press, with no frame at 0 between.
        negState = false;
        negPress = false;
        // The state still holds the previous call's answer here, so it must be read before it is
        // set. Values of 1, 1, 0, 1 give a press of true, false, false, true.
        posPress = !posState;
        posState = true;
    } else if (value < 0.0f) {
        negHold = true;
        posHold = false;
        posState = false;
        posPress = false;
        negPress = !negState;
        negState = true;
    } else {
        // Exactly 0 rearms both directions. There is no threshold, so even a tiny deflection
        // counts as held.
        posHold = negHold = posPress = negPress = posState = negState = false;
    }
}

}  // namespace

float InputControlFPS::AccelerateInput(float input) {
    // The 0.125 and the 8 cancel out, and only one factor is absolute, so the sign survives. At
    // 1/60 s an input of 0.5 gives 0.25. At 1/30 s it gives 0.5, and a full push gives 2, so the
    // result can exceed 1.
    return input * 0.125f * (std::fabs(input) * 8.0f) * engine::smoothedFrameTime() * 60.0f;
}

void InputControlFPS::onWake() {
    for (std::size_t n = 0; n < kNameCount; ++n) Input::state().declareVirtual(inputOf(static_cast<Name>(n)));
}

void InputControlFPS::onStart() { FPSPlayerComponent = find<FPSPlayer>(); }

engine::Vector2 InputControlFPS::radialDeadzone(engine::Vector2 v) const {
    // Scaling by the length instead of per axis keeps the direction. With a dead zone of 0.2, (0,
    // 0.6) becomes (0.6 − 0.2) / 0.8 = 0.5 along y. A length above 1 comes out above 1, and the
    // caller has to clamp it.
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A dead zone of the whole stick (or more) leaves nothing to scale into.
    if (length < deadzone || deadzone >= 1.0f) return {};
    // With a dead zone of 0 a centred stick passes the test above, and the division by its length
    // would be 0 / 0.
    if (length <= 0.00001f) return {};
    const float scale = (length - deadzone) / (1.0f - deadzone) / length;
    return {v.x * scale, v.y * scale};
}

void InputControlFPS::onFrame() {
    // Only fireHold is cleared here, so a held trigger can't keep firing through a restart. The
    // other fields, press flags included, stay as the last normal frame left them.
    if (!FPSPlayerComponent || FPSPlayerComponent->restarting) {
        fireHold = false;
        return;
    }

    leftHold = held(kLeft);
    rightHold = held(kRight);
    forwardHold = held(kForward);
    backHold = held(kBack);
    // Holding both directions gives 0, the same as holding neither, while the two hold flags still
    // report each button.
    moveXButton = leftHold && !rightHold ? -1.0f : (rightHold && !leftHold ? 1.0f : 0.0f);
    moveYButton = forwardHold && !backHold ? 1.0f : (backHold && !forwardHold ? -1.0f : 0.0f);

    moveInput = radialDeadzone({axis(kJoystickMoveX), axis(kJoystickMoveY)});
    // The dead zone acts on the accelerated value. At 60 frames a second a push along one axis
    // must pass about 0.447, whose square is 0.2, before the view turns.
    lookInput = radialDeadzone({AccelerateInput(axis(kJoystickLookX)),
                                AccelerateInput(axis(kJoystickLookY))});

    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    // The mouse skips both the acceleration and the dead zone, and the sum isn't clamped, so a
    // fast flick keeps its full size.
    lookX = axisRaw(kMouseX) + lookInput.x;
    lookY = axisRaw(kMouseY) + lookInput.y;

    if (axisRaw(kXboxRTrigger) > 0.1f || held(kFire)) {
        fireHold = true;
        fireHoldUp = false;
    } else {
        fireHold = false;
    }
    // This runs after the hold test, so a release seen in the same frame has the last word over
    // the line that lowers the flag.
    if (released(kFire)) fireHoldUp = true;

    zoomHold = axisRaw(kXboxLTrigger) > 0.1f || held(kZoom);

    // Positive means right here and up in the next call. Each axis needs its own pair of state
    // fields, since padAxis finds the previous frame's direction there.
    padAxis(axis(kXboxDpadX), xboxDpadRightHold, xboxDpadLeftHold, xboxDpadRightPress, xboxDpadLeftPress,
            xbdpRstate, xbdpLstate);
    padAxis(axis(kXboxDpadY), xboxDpadUpHold, xboxDpadDownHold, xboxDpadUpPress, xboxDpadDownPress,
            xbdpUstate, xbdpDstate);

    mouseWheel = axis(kMouseScrollWheel);
    // The press and release flags are overwritten on every normal frame, so a reader must look at
    // them in the frame they are set. The hold flags can be read at any time.
    firePress = pressed(kFire);
    zoomPress = pressed(kZoom);
    reloadPress = pressed(kReload);
    fireModePress = pressed(kFireMode);
    jumpHold = held(kJump);
    jumpPress = pressed(kJump);
    crouchHold = held(kCrouch);
    proneHold = held(kProne);
    sprintHold = held(kSprint);
    leanLeftHold = held(kLeanLeft);
    leanRightHold = held(kLeanRight);
    useHold = held(kUse);
    usePress = pressed(kUse);
    usePressUp = released(kUse);
    toggleCameraHold = held(kToggleCamera);
    toggleCameraDown = pressed(kToggleCamera);
    grenadeHold = held(kThrowGrenade);
    meleePress = pressed(kMeleeAttack);
    flashlightPress = pressed(kToggleFlashlight);
    holsterPress = pressed(kHolsterWeapon);
    dropPress = pressed(kDropWeapon);
    bulletTimePress = pressed(kBulletTime);
    deadzonePress = pressed(kToggleDeadzoneAiming);
    helpPress = pressed(kHelp);
    menuPress = pressed(kMainMenu);
    pausePress = pressed(kPause);
    selectNextPress = pressed(kSelectNextWeapon);
    selectPrevPress = pressed(kSelectPreviousWeapon);
    selectGrenPress = pressed(kSelectNextGrenade);
    selectWeap1Press = pressed(kSelectWeapon1);
    selectWeap2Press = pressed(kSelectWeapon2);
    selectWeap3Press = pressed(kSelectWeapon3);
    selectWeap4Press = pressed(kSelectWeapon4);
    selectWeap5Press = pressed(kSelectWeapon5);
    selectWeap6Press = pressed(kSelectWeapon6);
    selectWeap7Press = pressed(kSelectWeapon7);
    selectWeap8Press = pressed(kSelectWeapon8);
    selectWeap9Press = pressed(kSelectWeapon9);
    selectWeap0Press = pressed(kSelectWeapon0);
}
