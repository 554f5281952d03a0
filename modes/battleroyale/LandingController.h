#pragma once
// The start of the battle royale: LandingController puts the drop craft on a random start point,
// turns the floating region names to it and, on the jump button or 10 s after it starts, releases
// the falling character once. ShipPod flies the craft along its facing. JunkCars has no behaviour.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class SmoothMouseLook;

class LandingController : public engine::Behaviour {
    ENGINE_COMPONENT(LandingController, engine::Behaviour)

public:
    // The jump: once; a second call (button and timer both) does nothing.
    void ReleasePlayer();
    // Turns every area tag to face the craft horizontally (the craft taken at the tag's height).
    void FaceAreaTags();

    // Scene data
    std::vector<engine::Ref<engine::Transform>> PlainSpawnPositions;  // start points of the craft
    engine::Ref<engine::SceneObject> PlayerJetPot;                    // the craft
    std::vector<engine::Ref<engine::Transform>> AreaTags;             // region-name objects
    engine::Ref<engine::SceneObject> MainPodCamera;                   // camera of the ride, optional
    engine::Ref<engine::SceneObject> PlayerFollowCamera;              // follows the falling character
    engine::Ref<engine::Transform> PlayerSpawnPoint;                  // where the character jumps from
    engine::Ref<engine::SceneObject> PlayerCharacter;                 // the falling character
    engine::Ref<SmoothMouseLook> MouseLookComponent;                  // the first-person look, off in the ride
    engine::Ref<engine::SceneObject> DivingButton;                    // the jump button

    bool IsReleased = false;

protected:
    void onStart() override;
};

class ShipPod : public engine::Behaviour {
    ENGINE_COMPONENT(ShipPod, engine::Behaviour)

public:
    float MoveSpeed = 10.0f;  // units/s along its facing

protected:
    void onFrame() override;
};

class JunkCars : public engine::Behaviour {
    ENGINE_COMPONENT(JunkCars, engine::Behaviour)
};
