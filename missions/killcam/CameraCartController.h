#pragma once
// One dolly template of the kill camera: a cart with its virtual camera among its children.
#include "engine/core/component.h"

namespace engine {
class DollyCart;
class SplineTrack;
class VirtualCamera;
}  // namespace engine

class CameraCartController : public engine::Behaviour {
    ENGINE_COMPONENT(CameraCartController, engine::Behaviour)

public:
    // The camera looks at the dolly's target.
    bool followTarget = false;
    // Found when this wakes: the cart on this object, the camera among its children.
    engine::Ref<engine::DollyCart> cart;
    engine::Ref<engine::VirtualCamera> virtualCamera;

    // Puts the cart on `dollyTrack`; a `speed` of 0 keeps the cart's own speed.
    void InitDolly(engine::Ref<engine::SplineTrack> dollyTrack, engine::Ref<engine::Transform> target, float speed);

protected:
    void onWake() override;
};
