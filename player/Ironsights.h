#pragma once
// The weapon sights: the zoom mode and reload state the player core's aim toggle reads, and the
// swing, dip, bob and roll values the camera reads and writes.
#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

class WeaponBehavior;

class Ironsights : public engine::Behaviour {
    ENGINE_COMPONENT(Ironsights, engine::Behaviour)

public:
    int zoomMode = 0;  // 0 hold, 1 toggle, 2 both
    bool reloading = false;

    float side = 0.0f, raise = 0.0f;  // turn swing, written by the weapon sway
    float jumpAmt = 0.0f;             // landing dip, written by the camera
    engine::Vector2 camPositionBobAmt;  // current bob amounts the camera scales its offsets by
    engine::Vector3 camAngleBobAmt;
    // First-person camera roll
    float rollReturnSpeed = 0.0f, rollReturnSpeedSwim = 0.0f;
    float walkStrafeRoll = 0.0f, sprintStrafeRoll = 0.0f;
    float lookRoll = 0.0f, swimLookRoll = 0.0f, btLookRoll = 0.0f;
    // Dips of the weapon: the switch's (written by the inventory) and the climb's.
    float switchMove = 0.0f, climbMove = 0.0f;
    // The drawn weapon, set by the inventory on every switch.
    engine::Ref<engine::Transform> gun;
    engine::Ref<engine::SceneObject> gunObj;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
};
