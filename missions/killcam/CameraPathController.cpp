/*
 * Checks whether the camera has room around a target, using the size and centre of a box collider
 * as the shape to test. The bullet version sweeps that box forward over a distance, while the
 * enemy version tests it in place. Both log what blocks the way and answer true when no box is
 * set.
 */
#include "missions/killcam/CameraPathController.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

bool BulletCameraPathController::CheckIfPathISClear(engine::Transform& target, float distance,
                                                    engine::Quaternion orientation) {
    if (!boxCollider) return true;
    const engine::Vector3 centre = target.transformPoint(boxCollider->center());
    engine::Hit hit;
    engine::QueryOptions options;
    // mask lists the layers to ignore, so it is inverted for the query: with only bit 2 set, every
    // layer but 2 can block.
    options.mask = ~mask;
    if (!engine::Physics::sweepBox(centre, boxCollider->size() * 0.5f, target.forward(), hit, orientation, distance,
                                   options))
        return true;
    engine::logError(hit.object ? hit.object->name() : std::string("(gone)"));
    return false;
}

bool EnemyCameraPathController::CheckIfPathISClear(engine::Transform& target, float /*distance*/,
                                                   engine::Quaternion orientation) {
    if (!boxCollider) return true;
    std::array<engine::Collider*, 32> found{};
    const int count = engine::Physics::collidersInBox(target.position() + boxCollider->center(),
                                                      boxCollider->size() * 0.5f, found.data(),
                                                      static_cast<int>(found.size()), orientation);
    for (int i = 0; i < count; ++i) {
        const engine::SceneObject& o = found[static_cast<size_t>(i)]->object();
        // An object on layer 9 is matched by a raw value of 9, not by the bit mask 512.
        for (const engine::LayerMask& listed : excludedMasks) {
            // The list holds layer numbers in the masks' raw values.
            if (listed.bits != static_cast<uint32_t>(o.layer())) continue;
            engine::logInfo(o.name());
            engine::logError("not free");
            return false;
        }
    }
    return true;
}
