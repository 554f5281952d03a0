#pragma once
// A first-person player rig for the camera and look tests, on a fresh headless world: the player
// object (player core, input, movement, sights, body model), the look object with the main
// camera (camera control, its animator, colour look-up filter) and the weapon holder with six
// weapons, and optionally the aim-assist controller. The input and movement components are
// switched off, so tests write their fields and they stay as written.
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "player/testing/FirstPersonRig.h"

class PlayerWeapons;
class GunSway;
class WeaponBehavior;
class AutoAssistController;

namespace player_test {

// The transform's yaw in degrees, from -180 to 180.
inline float yawOf(const engine::Transform& t) {
    const float y = t.euler().y;
    return y > 180.0f ? y - 360.0f : y;
}

// Slots of the rig's weapons.
enum RigWeapon : int { EmptyHands, Rifle, Sniper, NoFirstPerson, Scoped, Knife, SlowRifle };

struct CameraRig : FirstPersonRig {
    struct Options {
        bool start = true;       // run the first frame, so every component has started
        bool withAssist = true;  // an aim-assist controller in the scene
    };

    engine::Ref<engine::SceneObject> weaponObj;
    engine::Ref<PlayerWeapons> weapons;
    engine::Ref<GunSway> sway;
    engine::Ref<AutoAssistController> assist;

    CameraRig() : CameraRig(Options{}) {}
    explicit CameraRig(Options options);

    void frames(int count) { world.runFrames(count); }
    WeaponBehavior& weapon(RigWeapon slot) const;
    // Draws the weapon in `slot` and runs frames until it is in the hands.
    void draw(RigWeapon slot);
    // A wall of 8 x 8 x 0.2 m `distance` behind the player, facing its back.
    engine::Ref<engine::SceneObject> wallBehind(float distance, const char* tag = nullptr);
};

}  // namespace player_test
