#pragma once
// Builds the camera track and dolly that travel with the kill camera's bullet and switches to the
// last camera near the target.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class CameraDirector;
class SplineTrack;
}  // namespace engine
class Bullet;
class CameraCartController;
class CameraPathController;
class TimeScaleController;

class BulletTimeController : public engine::Behaviour {
    ENGINE_COMPONENT(BulletTimeController, engine::Behaviour)

public:
    // A track template and the dolly template that rides it.
    struct TargetTrackingSetup {
        engine::Ref<CameraPathController> avaliableTrack;
        engine::Ref<CameraCartController> avaliableDolly;
    };
    struct BulletTrackingSetup : TargetTrackingSetup {
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
    };

    // Developer option: always this setup.
    bool isTestingBullet = false;
    int testingBulletIndex = 0;
    // Its object is activated when a sequence starts.
    engine::Ref<engine::CameraDirector> cameraBrain;
    std::vector<BulletTrackingSetup> bulletTackingSetup;
    // Distance from the target at which the last camera takes over.
    float distanceToChangeCamera = 0.0f;
    // On the same object, found when this wakes.
    engine::Ref<TimeScaleController> timeScaleController;
    engine::Ref<engine::SplineTrack> trackInstance;
    engine::Ref<CameraCartController> dollyInstance;
    engine::Ref<Bullet> activeBullet;
    engine::Vector3 targetPosition;
    bool isLastCameraActive = false;
    int selectedTrackingSetup = -1;

    // A sequence for `bullet` flying to `target`: a copy of the chosen track rides on the bullet,
    // a copy of its dolly follows it at the speed that covers the track during the flight.
    void StartSequence(Bullet& bullet, engine::Vector3 target);
    // The next setup of the rotation kept in the stored "BulletTrack" (or the testing one); -1
    // without setups.
    int GetDistinguishedTrack();

protected:
    void onWake() override;
    void onFrame() override;
};
