#include "engine/kits/overlays/world_markers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/overlay_math.h"
#include "engine/render/camera.h"
#include "engine/render/projection.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

ENGINE_FIELDS(engine::WorldMarkers, playerCamera, canvas, edgeMargin)
ENGINE_FIELDS(engine::WorldMarker, indicator, onScreenPicture, offScreenPicture, distanceText, maxDistance)

namespace engine {
namespace {

std::vector<WorldMarker*>& markers() {
    static std::vector<WorldMarker*> m;
    return m;
}
void forgetMarkers() { markers().clear(); }
ON_ENGINE_RESET(forgetMarkers)

// The indicator's anchored position for a screen point. The point goes through the canvas (its
// scale factor, and its camera for a screen-camera canvas) into the rect the indicator lays out
// in; with the anchors at that rect's bottom-left corner, the position is the offset from there.
// Without a canvas rect above the indicator, screen pixels are used as they are.
Vector2 anchoredPosition(const UiRect& indicator, const SceneObject& canvasObject, Vector2 screen) {
    UiRect* parent = indicator.parentUiRect();
    Canvas* canvas = canvasObject.find<Canvas>();
    if (!parent || !canvas) return screen;
    const std::optional<Vector2> local = screenToLocalInRect(*parent, screen, canvas->eventCamera());
    if (!local) return screen;
    const Rect area = parent->rect();
    return {local->x - area.xMin(), local->y - area.yMin()};
}

}  // namespace

void WorldMarker::onEnable() { markers().push_back(this); }

void WorldMarker::onDisable() {
    auto& m = markers();
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    hide();  // a disabled or destroyed target drops its element
}

void WorldMarker::hide() {
    visible = inView = false;
    if (indicator) indicator->object().setActive(false);
}

void WorldMarkers::onLateFrame() {
    const bool usable = playerCamera && playerCamera->enabled() && canvas && canvas->activeInHierarchy();
    if (!usable) {
        for (WorldMarker* m : markers()) m->hide();
        return;
    }
    const Projection view = playerCamera->projection();
    const Vector3 eye = playerCamera->transform().position();
    for (WorldMarker* m : markers()) {
        if (!m->indicator) continue;
        const Vector3 target = m->transform().position();
        const float distance = Vector3::distance(eye, target);
        if (m->maxDistance > 0.0f && distance > m->maxDistance) {
            m->hide();
            continue;
        }
        const MarkerPlacement place = placeMarker(view, target, edgeMargin);
        m->visible = true;
        m->inView = place.onScreen;
        m->indicator->object().setActive(true);
        m->indicator->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        m->indicator->pos = anchoredPosition(*m->indicator, *canvas, place.position);
        if (m->onScreenPicture) m->onScreenPicture->setActive(place.onScreen);
        if (m->offScreenPicture) {
            m->offScreenPicture->setActive(!place.onScreen);
            // Edge angles count clockwise from up; UI rotations count anticlockwise.
            m->offScreenPicture->transform().setLocalEuler({0.0f, 0.0f, -place.edgeAngle});
        }
        if (m->distanceText) m->distanceText->text = std::to_string(static_cast<int>(std::lround(distance))) + " m";
    }
}

}  // namespace engine
