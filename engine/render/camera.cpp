#include "engine/render/camera.h"

#include "engine/core/lifecycle.h"

namespace engine {

Camera* Camera::main() {
    if (Camera::staticType().liveCountWithDerived() == 0) return nullptr;
    Camera* found = nullptr;
    detail::visitObjects(
        false,
        [](SceneObject& o, void* ctx) {
            if (!o.compareTag("MainCamera")) return false;
            for (size_t i = 0; i < o.componentCount(); ++i) {
                Component& c = o.componentAt(i);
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

}  // namespace engine
