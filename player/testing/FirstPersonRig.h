#pragma once
// What the first-person test rigs share, on a fresh headless world: the floor, the player object
// (player core, sights, a 2 m capsule, body model; input and movement switched off, so tests write
// their fields and they stay as written), the look object with the main camera (camera control and
// its animator) and, below the camera, the weapon holder "Weapons". Each rig builds what it tests
// around these pieces, in its own order.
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
namespace engine {
class LookupTableFilter;
}

namespace player_test {

struct FirstPersonRig {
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
    engine::Ref<engine::LookupTableFilter> filter;  // only with `colourFilter`

protected:
    struct BodyOptions {
        bool active = true;         // off: the player and look objects wait, inactive, for the rig to start them
        bool colourFilter = false;  // a colour look-up filter on the main camera, driven by the look
    };

    // A floor `size` m square, its top at y = 0.
    void addFloor(float size);
    // The player object, the look object with the main camera and the weapon holder below the camera
    // (returned), which the camera control knows as its weapon object.
    engine::Ref<engine::SceneObject> addPlayer(BodyOptions options);
    // The player's links to the main camera and to `weapons`, the holder's inventory.
    void linkInventory(PlayerWeapons& weapons);
};

}  // namespace player_test
