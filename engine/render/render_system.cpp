// The presentation part of the render stage: camera calls in depth order, after UI layout and
// before GUI calls and particles.
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/system.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"

namespace engine {
namespace {

class CameraCalls : public System {
public:
    void renderStage() override {
        RenderTarget::beginFrame();
        // Calls may enable or disable cameras; walk a snapshot.
        snapshot_.assign(Camera::all().begin(), Camera::all().end());
        for (std::size_t i = 0; i < snapshot_.size(); ++i) {
            Ref<Camera> cam(snapshot_[i]);
            if (!cam || !cam->isActiveAndEnabled()) continue;
            SceneObject& o = cam->object();
            for (std::size_t c = 0; c < o.componentCount(); ++c) {
                Component& comp = o.componentAt(c);
                if (comp.hasHook(Hook::CameraWillRender) && comp.isActiveAndEnabled()) comp.onCameraWillRender();
            }
            if (!cam) continue;
            // Headless passes stand-in targets of the camera's pixel size.
            const Rect px = cam->pixelRect();
            const RenderTargetDesc desc{static_cast<int>(px.width), static_cast<int>(px.height), 24, TargetFormat::Default};
            source_ = RenderTarget(desc);
            destination_ = RenderTarget(desc);
            for (std::size_t c = 0; c < o.componentCount(); ++c) {
                Component& comp = o.componentAt(c);
                if (comp.hasHook(Hook::CameraRendered) && comp.isActiveAndEnabled())
                    comp.onCameraRendered(source_, destination_);
            }
        }
    }
    void reset() override { snapshot_.clear(); }

private:
    std::vector<Camera*> snapshot_;
    RenderTarget source_, destination_;
};
ENGINE_SYSTEM(CameraCalls)

}  // namespace
}  // namespace engine
