#pragma once
// The first-person player's touch input turned into one set of per-frame flags and vectors. Every
// other part of the player reads these fields instead of asking the input layer itself.
#include "engine/core/component.h"
#include "engine/math/vector2.h"

class FPSPlayer;

class InputControlFPS : public engine::Behaviour {
    ENGINE_COMPONENT(InputControlFPS, engine::Behaviour)

public:
    // input × |input| × smoothed frame time × 60: small deflections stay fine, large ones speed up.
    static float AccelerateInput(float input);

    engine::Ref<FPSPlayer> FPSPlayerComponent;
    float deadzone = 0.2f;

    // Movement
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0.0f, moveYButton = 0.0f;
    engine::Vector2 moveInput;
    engine::Vector2 lookInput;
    float moveX = 0.0f, moveY = 0.0f;
    float lookX = 0.0f, lookY = 0.0f;

    // Buttons
    bool fireHold = false, fireHoldUp = false, firePress = false;
    bool zoomHold = false, zoomPress = false;
    bool reloadPress = false, fireModePress = false;
    bool jumpHold = false, jumpPress = false;
    bool crouchHold = false, proneHold = false, sprintHold = false;
    bool leanLeftHold = false, leanRightHold = false;
    bool useHold = false, usePress = false, usePressUp = false;
    bool toggleCameraHold = false, toggleCameraDown = false;
    bool grenadeHold = false, meleePress = false, flashlightPress = false;
    bool holsterPress = false, dropPress = false, bulletTimePress = false;
    bool deadzonePress = false, helpPress = false, menuPress = false, pausePress = false;
    bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false;
    bool selectWeap4Press = false, selectWeap5Press = false, selectWeap6Press = false;
    bool selectWeap7Press = false, selectWeap8Press = false, selectWeap9Press = false;
    bool selectWeap0Press = false;
    float mouseWheel = 0.0f;

    // Direction pad
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false, xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false, xboxDpadDownPress = false;
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;

    // Never set; kept for the readers that test them.
    bool moveHold = false, movePress = false, throwHold = false;

protected:
    void onWake() override;
    void onStart() override;
    void onFrame() override;

private:
    engine::Vector2 radialDeadzone(engine::Vector2 v) const;
};
