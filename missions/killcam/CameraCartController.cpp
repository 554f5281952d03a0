/*
 * Prepares a copied dolly for its flight: onWake finds the cart and camera, and InitDolly then
 * puts the cart on a track and aims the camera.
 */
#include "missions/killcam/CameraCartController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/cameras/virtual_camera.h"

ENGINE_FIELDS(CameraCartController, followTarget)

void CameraCartController::onWake() {
    if (!cart) cart = find<engine::DollyCart>();
    if (!virtualCamera) virtualCamera = object().findInChildren<engine::VirtualCamera>(true);
}

void CameraCartController::InitDolly(engine::Ref<engine::SplineTrack> dollyTrack, engine::Ref<engine::Transform> target,
                                     float speed) {
    if (cart) {
        if (speed != 0.0f) cart->speed = speed;
        // Assigned even when empty, so the cart does not stay on a track it had before.
        cart->track = dollyTrack;
    }
    if (followTarget && virtualCamera) virtualCamera->lookAt = target;
}
