#pragma once
// The mission's bullet-time kill camera: the final bullet is launched here, at the flight's slow
// time scale.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/physics/physics.h"

namespace engine {
class VirtualCamera;
}

class BulletLaunchController : public engine::Behaviour {
    ENGINE_COMPONENT(BulletLaunchController, engine::Behaviour)

public:
    // The camera of the magazine close-up; the director switches it off when the close-up ends.
    engine::Ref<engine::VirtualCamera> virtualMagCam;
    // Time scale of the flight.
    float slowDownFactor = 0.1f;
    // True once the final bullet has been handed to the kill camera, until it arrives.
    static bool isBulletLaunched;
    // The first live controller: a later one does not replace it.
    static inline engine::Instance<BulletLaunchController, engine::At::Wake, engine::Keep::First> instance;

    // Starts the flight of the final bullet from `bulletSpawnTransform` to `hitInfo`; the kill
    // event deals the kill when it arrives.
    void LaunchBullet(engine::Ref<engine::Transform> bulletSpawnTransform, const engine::Hit& hitInfo,
                      std::shared_ptr<engine::EventList<>> onKillEvent);
    // With true, the flight's time scale (and its fixed step); with false nothing.
    void IsSlowMoState(bool status);

protected:
    void onStart() override;
};
