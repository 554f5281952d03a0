#pragma once
// The slow-motion bullet camera's moves, on the bullet camera: while enabled it rides one of the
// designer's waypoint paths looking at the bullet, and at the end it glides to a fixed place
// before the hit.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine
class SlowMoBulletController;

// One path of the bullet camera and, optionally, where the camera starts it.
struct waypointGroups {
    std::vector<engine::Ref<engine::Transform>> waypointGroup;
    engine::Ref<engine::Transform> cameraTransform;
};

class BulletCameraAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(BulletCameraAnimation, engine::Behaviour)

public:
    // The glide to `beforeHitFinalPosition`, started by the controller before the hit.
    engine::Routine InitiateFinalCameraMOtion();

    std::vector<waypointGroups> animationGroups;
    std::vector<engine::Ref<engine::Transform>> waypoints;  // runtime: the chosen group's path
    float animSpeedd = 1.0f;
    engine::Ref<engine::Transform> bullet;
    float minStopDistance = 0.075f;
    bool stopFollowBullet = false;
    engine::Vector3 target;  // the hit point
    bool IstestingMode = false;
    int groupToPlay = 0;
    engine::Ref<engine::Transform> beforeHitFinalPosition;
    engine::Ref<SlowMoBulletController> slowMoBulletController;
    engine::Ref<engine::Renderer> bulletRenderer;
    std::vector<std::shared_ptr<engine::Material>> bulletMaterials;
    int curretNode = 0;  // runtime
    engine::RoutineHandle camAnimationRoutine;

protected:
    void onEnable() override;

private:
    engine::Routine FollowPath();
    engine::Routine LookAtBullet();
    void DetachParent();
};
