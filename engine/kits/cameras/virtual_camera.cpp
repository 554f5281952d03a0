/*
 * Chooses one live virtual camera and puts its pose and lens on the real one. Enabled virtual
 * cameras sit in a shared registry, each with a serial from a common counter that breaks priority
 * ties. In the late frame each computes its pose, and the director, ordered after them, asks the
 * registry for the winner and copies it.
 */
#include "engine/kits/cameras/virtual_camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/live_camera.h"
#include "engine/kits/cameras/smooth_noise.h"
#include "engine/render/camera.h"

ENGINE_METHODS(engine::VirtualCamera, MoveToTop)
ENGINE_FIELDS(engine::VirtualCamera, priority, follow, followOffset, lookAt, lookAtOffset, fieldOfView, nearClip,
              farClip, noiseAmplitudeGain, noiseFrequencyGain)
// Virtual cameras place themselves after the rest of the late frame; the director copies after them.
ENGINE_EXECUTION_ORDER(engine::VirtualCamera, 9000)
ENGINE_EXECUTION_ORDER(engine::CameraDirector, 9500)

namespace engine {
namespace {

struct Registry {
    // Raw pointers: an entry must leave in onDisable before its camera goes away.
    std::vector<VirtualCamera*> cameras;
    std::vector<VirtualCameraState> states;  // scratch, reused
    std::uint64_t serial = 0;
};
Registry& registry() {
    static Registry r;
    return r;
}
void resetRegistry() {
    registry().cameras.clear();
    registry().serial = 0;
}
ON_ENGINE_RESET(resetRegistry)

}  // namespace

VirtualCamera* VirtualCamera::live() {
    Registry& r = registry();
    r.states.clear();
    // States are pushed in registry order, so the chosen index also selects the camera. The last
    // field is true because disabled cameras are not registered.
    for (VirtualCamera* c : r.cameras) r.states.push_back({c->priority, c->serial, true});
    const int i = chooseLiveCamera(r.states);
    return i < 0 ? nullptr : r.cameras[static_cast<std::size_t>(i)];
}

void VirtualCamera::MoveToTop() { serial = ++registry().serial; }

void VirtualCamera::onEnable() {
    serial = ++registry().serial;
    registry().cameras.push_back(this);
    // Reserving here lets live() refill the scratch list without allocating during a frame.
    registry().states.reserve(registry().cameras.size());
}

void VirtualCamera::onDisable() {
    auto& cams = registry().cameras;
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

void VirtualCamera::onLateFrame() {
    position = follow ? follow->transformPoint(followOffset) : transform().position();
    if (lookAt) {
        const Vector3 towards = lookAt->position() + lookAtOffset - position;
        // A target within about 1e-5 of the camera gives no usable direction, so the object's own
        // rotation stands in.
        rotation = towards.sqrMagnitude() > 1e-10f ? Quaternion::lookRotation(towards) : transform().rotation();
    } else {
        rotation = follow ? follow->rotation() : transform().rotation();
    }
    if (noiseAmplitudeGain > 0.0f) {
        // The gain scales the clock's step, not the total, so changing it alters the pace without
        // a jump in the noise.
        noiseClock += frameTime() * std::max(noiseFrequencyGain, 0.0f);
        const Vector3 wobble = smoothNoise3(noiseSeed, noiseClock) * noiseAmplitudeGain;
        // Multiplied on the right, the wobble turns about the camera's own axes.
        rotation = rotation * Quaternion::fromEuler(wobble);
    }
    transform().setPositionAndRotation(position, rotation);
}

VirtualCamera* CameraDirector::current() const { return last.get(); }

void CameraDirector::onLateFrame() {
    VirtualCamera* v = VirtualCamera::live();
    // Stored before the null check, so current() turns null when no camera is live.
    last = Ref<VirtualCamera>(v);
    if (!v) return;
    transform().setPositionAndRotation(v->posePosition(), v->poseRotation());
    if (Camera* cam = object().find<Camera>()) {
        cam->fieldOfView = v->fieldOfView;
        cam->nearClip = v->nearClip;
        cam->farClip = v->farClip;
    }
}

}  // namespace engine
