#pragma once
// A track template of the kill camera: its spline and the box that describes the room its camera
// needs, with a check that this room is free around a target.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/quaternion.h"

namespace engine {
class BoxCollider;
class SplineTrack;
}  // namespace engine

class CameraPathController : public engine::Behaviour {
    ENGINE_COMPONENT(CameraPathController, engine::Behaviour)

public:
    engine::Ref<engine::SplineTrack> path;
    engine::Ref<engine::BoxCollider> boxCollider;

    // True when the camera's room around `target` is free.
    virtual bool CheckIfPathISClear(engine::Transform& target, float distance, engine::Quaternion orientation) = 0;
};

// Free when a box the size of `boxCollider`, cast from its centre in the target's space along the
// target's forward, hits nothing outside `mask`'s layers.
class BulletCameraPathController : public CameraPathController {
    ENGINE_COMPONENT(BulletCameraPathController, CameraPathController)

public:
    engine::LayerMask mask;

    bool CheckIfPathISClear(engine::Transform& target, float distance, engine::Quaternion orientation) override;
};

// Not free when a box the size of `boxCollider` at the target overlaps an object whose layer
// number is one of `excludedMasks`' raw values.
class EnemyCameraPathController : public CameraPathController {
    ENGINE_COMPONENT(EnemyCameraPathController, CameraPathController)

public:
    std::vector<engine::LayerMask> excludedMasks;

    bool CheckIfPathISClear(engine::Transform& target, float distance, engine::Quaternion orientation) override;
};
