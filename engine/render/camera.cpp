/*
 * Keeps one shared list of enabled cameras and turns each camera's fields into projections.
 * Enabling and disabling edit the list and mark it changed; all() copies it into a second buffer
 * and sorts that by depth. Every conversion builds a new Projection from the current transform,
 * lens and target size, so there is no cached matrix to invalidate. main() does not use the list
 * but searches scene objects by tag.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/lifecycle.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/projection.h"
#include "engine/render/render_target.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// The sorted vector is a reusable buffer, rebuilt from the enabled one, which stays the source of
// truth. Any change to the enabled list must set dirty, because the two sizes have to match
// whenever dirty is false.
struct Cameras {
    std::vector<Camera*> enabled;   // in enable order
    std::vector<Camera*> sorted;
    bool dirty = true;
};

Cameras& cameras() {
    static Cameras c;
    return c;
}

void resetCameras() { cameras() = Cameras{}; }
ON_ENGINE_RESET(resetCameras)

}  // namespace

Camera* Camera::main() {
    // Skips the walk over the scene when no camera, derived types included, is alive.
    if (Camera::staticType().liveCountWithDerived() == 0) return nullptr;
    Camera* found = nullptr;
    detail::visitObjects(
        false,
        [](SceneObject& o, void* ctx) {
            // The callback captures nothing, so the result goes out through ctx. A tagged object
            // without a usable camera returns false and the search goes on to the next object.
            if (!o.compareTag("MainCamera")) return false;
            for (size_t i = 0; i < o.componentCount(); ++i) {
                Component& c = o.componentAt(i);
                // Derived camera types count too, which is why this tests isA instead of comparing
                // types for equality.
                if (c.type().isA(Camera::staticType()) && c.enabled() && !c.isDestroyMarked()) {
                    *static_cast<Camera**>(ctx) = static_cast<Camera*>(&c);
                    return true;
                }
            }
            return false;
        },
        &found);
    return found;
}

void Camera::onEnable() {
    cameras().enabled.push_back(this);
    cameras().dirty = true;
}

void Camera::onDisable() {
    auto& list = cameras().enabled;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    cameras().dirty = true;
}

// The returned reference is to the shared buffer: the next call rewrites it, so copy the list if
// it must survive one.
const std::vector<Camera*>& Camera::all() {
    Cameras& c = cameras();
    // Depth may change at any time; re-sort each call but only reallocate when the set changed.
    if (c.dirty) {
        c.sorted = c.enabled;
        c.dirty = false;
    } else {
        // Starting again from enable order, not from the last sorted order, keeps ties right after
        // depths change. The sizes are equal here because dirty is false.
        std::copy(c.enabled.begin(), c.enabled.end(), c.sorted.begin());
    }
    // Insertion sort: stable, in place and without the buffer std::stable_sort allocates.
    for (std::size_t i = 1; i < c.sorted.size(); ++i) {
        Camera* cam = c.sorted[i];
        std::size_t j = i;
        // The strict comparison leaves equal depths in enable order. Depths 5, -1, 5 become -1, 5,
        // 5 with the two fives still in their original order.
        for (; j > 0 && c.sorted[j - 1]->depth > cam->depth; --j) c.sorted[j] = c.sorted[j - 1];
        c.sorted[j] = cam;
    }
    return c.sorted;
}

Projection Camera::projection() const {
    Projection p;
    p.position = transform().position();
    p.rotation = transform().rotation();
    p.fieldOfView = fieldOfView;
    p.nearClip = nearClip;
    p.farClip = farClip;
    p.orthographic = orthographic;
    p.orthographicSize = orthographicSize;
    p.aspectOverride = aspectOverride;
    p.viewport = viewport;
    // A camera with a target measures in that target's pixels; otherwise the current screen size
    // is read, so a resize shows in the next conversion.
    p.targetSize = target ? Vector2(static_cast<float>(target->width()), static_cast<float>(target->height()))
                          : Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return p;
}

Rect Camera::pixelRect() const { return projection().pixelRect(); }
float Camera::aspect() const { return projection().aspect(); }
// Layers outside 0 to 31 would index past the array, so they get the far clip, as do layers whose
// distance is zero or negative. With layer 9 set to 60 and the rest at 0, layer 9 gives 60 and
// layer 3 gives farClip.
float Camera::cullDistance(int layer) const {
    if (layer < 0 || layer >= 32) return farClip;
    const float d = layerCullDistances[static_cast<std::size_t>(layer)];
    return d > 0.0f ? d : farClip;
}

Vector3 Camera::worldToScreen(Vector3 w) const { return projection().worldToScreen(w); }
Vector3 Camera::worldToViewport(Vector3 w) const { return projection().worldToViewport(w); }
Vector3 Camera::screenToWorld(Vector3 s) const { return projection().screenToWorld(s); }
Vector3 Camera::viewportToWorld(Vector3 v) const { return projection().viewportToWorld(v); }
Vector3 Camera::screenToViewport(Vector3 s) const { return projection().screenToViewport(s); }
Vector3 Camera::viewportToScreen(Vector3 v) const { return projection().viewportToScreen(v); }
Ray Camera::screenPointRay(Vector2 s) const { return projection().screenPointRay(s); }
Ray Camera::viewportPointRay(Vector2 v) const { return projection().viewportPointRay(v); }
Matrix4x4 Camera::viewMatrix() const { return projection().viewMatrix(); }
Matrix4x4 Camera::projectionMatrix() const { return projection().projectionMatrix(); }

// The render target and the replacement render count stay as they are, besides the pose and depth.
// A new lens or culling field must be added here by hand to be copied.
void Camera::copySettings(const Camera& o) {
    fieldOfView = o.fieldOfView;
    nearClip = o.nearClip;
    farClip = o.farClip;
    orthographic = o.orthographic;
    orthographicSize = o.orthographicSize;
    aspectOverride = o.aspectOverride;
    viewport = o.viewport;
    cullingMask = o.cullingMask;
    layerCullDistances = o.layerCullDistances;
    clear = o.clear;
    background = o.background;
    depthTextureFlags = o.depthTextureFlags;
}

}  // namespace engine
