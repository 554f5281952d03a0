#pragma once
// A first-person player rig for the camera and look tests, on a fresh headless world: the player
// object (player core, input, movement, sights, body model), the look object with the main
// camera (camera control, colour look-up filter) and the weapon holder with its weapons. The
// input component is switched off, so tests write its fields and they stay as written.
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

class FPSPlayer;
class InputControlFPS;
class FPSRigidBodyWalker;
class Ironsights;
class PlayerCharacter;
class SmoothMouseLook;
class CamAndWeapAnims;
class PlayerCameraControl;
class PlayerWeapons;
class GunSway;
namespace engine {
class LookupTableFilter;
}

namespace player_test {

struct CameraRig {
    engine::test::World world;
    engine::Ref<engine::SceneObject> floor;
    engine::Ref<engine::SceneObject> playerObj;
    engine::Ref<FPSPlayer> player;
    engine::Ref<InputControlFPS> input;
    engine::Ref<FPSRigidBodyWalker> walker;
    engine::Ref<Ironsights> sights;
    engine::Ref<PlayerCharacter> body;
    engine::Ref<engine::SceneObject> lookObj;
    engine::Ref<SmoothMouseLook> look;
    engine::Ref<CamAndWeapAnims> anims;
    engine::Ref<engine::SceneObject> cam;
    engine::Ref<PlayerCameraControl> camera;
    engine::Ref<engine::LookupTableFilter> filter;
    engine::Ref<engine::SceneObject> weaponObj;
    engine::Ref<PlayerWeapons> weapons;
    engine::Ref<GunSway> sway;

    // Builds the rig; `start` runs the first frame, so every component has started.
    explicit CameraRig(bool start = true);
    void frames(int count) { world.runFrames(count); }
};

}  // namespace player_test
