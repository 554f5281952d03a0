#include "player/InputControlFPS.h"

#include <algorithm>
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

// Every name this component reads. Declared so that a layout without one of these controls reads
// it as not held and 0 instead of reporting an unknown input.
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

bool held(const char* name) { return Input::button(name); }
bool pressed(const char* name) { return Input::buttonPressed(name); }

// One pad axis: `positive` for values above 0, `negative` below; each press is reported on the
// first frame of its direction only.
void padAxis(float value, bool& posHold, bool& negHold, bool& posPress, bool& negPress, bool& posState,
             bool& negState) {
    if (value > 0.0f) {
        posHold = true;
        negHold = false;
        negState = false;
        negPress = false;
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
        posHold = negHold = posPress = negPress = posState = negState = false;
    }
}

}  // namespace

float InputControlFPS::AccelerateInput(float input) {
    return input * 0.125f * (std::fabs(input) * 8.0f) * engine::smoothedFrameTime() * 60.0f;
}

void InputControlFPS::onWake() {
    for (const char* name : readNames) Input::state().declareVirtual(name);
}

void InputControlFPS::onStart() { FPSPlayerComponent = find<FPSPlayer>(); }

engine::Vector2 InputControlFPS::radialDeadzone(engine::Vector2 v) const {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A dead zone of the whole stick (or more) leaves nothing to scale into.
    if (length < deadzone || deadzone >= 1.0f) return {};
    if (length <= 0.00001f) return {};
    const float scale = (length - deadzone) / (1.0f - deadzone) / length;
    return {v.x * scale, v.y * scale};
}

void InputControlFPS::onFrame() {
    if (!FPSPlayerComponent || FPSPlayerComponent->restarting) {
        fireHold = false;
        return;
    }

    leftHold = held("Left");
    rightHold = held("Right");
    forwardHold = held("Forward");
    backHold = held("Back");
    moveXButton = leftHold && !rightHold ? -1.0f : (rightHold && !leftHold ? 1.0f : 0.0f);
    moveYButton = forwardHold && !backHold ? 1.0f : (backHold && !forwardHold ? -1.0f : 0.0f);

    moveInput = radialDeadzone({Input::axis("Joystick Move X"), Input::axis("Joystick Move Y")});
    lookInput = radialDeadzone({AccelerateInput(Input::axis("Joystick Look X")),
                                AccelerateInput(Input::axis("Joystick Look Y"))});

    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    lookX = Input::axisRaw("Mouse X") + lookInput.x;
    lookY = Input::axisRaw("Mouse Y") + lookInput.y;

    if (Input::axisRaw("Xbox R Trigger") > 0.1f || held("Fire")) {
        fireHold = true;
        fireHoldUp = false;
    } else {
        fireHold = false;
    }
    if (Input::buttonReleased("Fire")) fireHoldUp = true;

    zoomHold = Input::axisRaw("Xbox L Trigger") > 0.1f || held("Zoom");

    padAxis(Input::axis("Xbox Dpad X"), xboxDpadRightHold, xboxDpadLeftHold, xboxDpadRightPress, xboxDpadLeftPress,
            xbdpRstate, xbdpLstate);
    padAxis(Input::axis("Xbox Dpad Y"), xboxDpadUpHold, xboxDpadDownHold, xboxDpadUpPress, xboxDpadDownPress,
            xbdpUstate, xbdpDstate);

    mouseWheel = Input::axis("Mouse Scroll Wheel");
    firePress = pressed("Fire");
    zoomPress = pressed("Zoom");
    reloadPress = pressed("Reload");
    fireModePress = pressed("Fire Mode");
    jumpHold = held("Jump");
    jumpPress = pressed("Jump");
    crouchHold = held("Crouch");
    proneHold = held("Prone");
    sprintHold = held("Sprint");
    leanLeftHold = held("Lean Left");
    leanRightHold = held("Lean Right");
    useHold = held("Use");
    usePress = pressed("Use");
    usePressUp = Input::buttonReleased("Use");
    toggleCameraHold = held("Toggle Camera");
    toggleCameraDown = pressed("Toggle Camera");
    grenadeHold = held("Throw Grenade");
    meleePress = pressed("Melee Attack");
    flashlightPress = pressed("Toggle Flashlight");
    holsterPress = pressed("Holster Weapon");
    dropPress = pressed("Drop Weapon");
    bulletTimePress = pressed("Bullet Time");
    deadzonePress = pressed("Toggle Deadzone Aiming");
    helpPress = pressed("Help");
    menuPress = pressed("Main Menu");
    pausePress = pressed("Pause");
    selectNextPress = pressed("Select Next Weapon");
    selectPrevPress = pressed("Select Previous Weapon");
    selectGrenPress = pressed("Select Next Grenade");
    selectWeap1Press = pressed("Select Weapon 1");
    selectWeap2Press = pressed("Select Weapon 2");
    selectWeap3Press = pressed("Select Weapon 3");
    selectWeap4Press = pressed("Select Weapon 4");
    selectWeap5Press = pressed("Select Weapon 5");
    selectWeap6Press = pressed("Select Weapon 6");
    selectWeap7Press = pressed("Select Weapon 7");
    selectWeap8Press = pressed("Select Weapon 8");
    selectWeap9Press = pressed("Select Weapon 9");
    selectWeap0Press = pressed("Select Weapon 0");
}
