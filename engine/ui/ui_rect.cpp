/*
 * Solves UI rectangles on demand and places canvases on the screen. Reading a rect climbs through
 * the direct parents, solves each from its parent's rect and writes the pivot point into its
 * transform, so even const reads can move transforms. The climb ends at a root screen canvas,
 * which is sized from the screen and its scale factor, or at a rect whose direct parent has none.
 * Enabled canvases share one list.
 */
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/graphics.h"

namespace engine {
namespace {

struct Canvases {
    std::vector<Canvas*> enabled;
};

Canvases& canvases() {
    static Canvases c;
    return c;
}

void resetCanvases() { canvases() = Canvases{}; }
ON_ENGINE_RESET(resetCanvases)

}  // namespace

// ------------------------------------------------------------------------------------ UiRect

RectLayout UiRect::layout() const {
    RectLayout l;
    l.lo = lo;
    l.hi = hi;
    l.pivot = pivot;
    l.pos = pos;
    l.grow = grow;
    return l;
}

void UiRect::setLayout(const RectLayout& l) {
    lo = l.lo;
    hi = l.hi;
    pivot = l.pivot;
    pos = l.pos;
    grow = l.grow;
}

UiRect* UiRect::parentUiRect() const {
    SceneObject* p = transform().parentObject();
    return p ? p->find<UiRect>() : nullptr;
}

Canvas* UiRect::canvas() const { return object().findInParents<Canvas>(); }

// A plain object between two rects breaks the chain: just the direct parent is asked, and without
// a UiRect there the layout runs against an empty rect at the origin.
Rect UiRect::parentRect() const {
    if (UiRect* p = parentUiRect()) return p->rect();
    return Rect(0, 0, 0, 0);
}

Rect UiRect::apply() const {
    Canvas* own = object().find<Canvas>();
    if (own && own->isRoot() && own->mode != CanvasMode::World) {
        // A root screen canvas is sized by the screen, not by its own layout.
        own->placeRoot();
        // Read after placeRoot(), which rewrites grow from the screen size. On a 2340 x 1080
        // screen at scale 2, grow becomes 1170 x 540 and the rect starts at (-585, -270).
        const Vector2 s = grow;
        return Rect(-s.x * 0.5f, -s.y * 0.5f, s.x, s.y);
    }
    const RectSolution s = solveRect(layout(), parentRect());
    Transform& t = transform();
    const Vector3 lp = t.localPosition();
    // Skipping equal values keeps a read of an unchanged rect from touching the transform.
    if (lp.x != s.pivotPoint.x || lp.y != s.pivotPoint.y) t.setLocalPosition({s.pivotPoint.x, s.pivotPoint.y, lp.z});
    return s.rect;
}

Rect UiRect::rect() const { return apply(); }

void UiRect::setOffsetMin(Vector2 v) {
    RectLayout l = layout();
    l.setOffsetMin(v);
    setLayout(l);
}

void UiRect::setOffsetMax(Vector2 v) {
    RectLayout l = layout();
    l.setOffsetMax(v);
    setLayout(l);
}

// The parent's rect is needed because stretched anchors take part of the size from it. The
// engine:: prefix reaches the free function, which the member of the same name hides.
void UiRect::setSizeKeepingAnchors(int axis, float size) {
    RectLayout l = layout();
    engine::setSizeKeepingAnchors(l, axis, size, parentRect());
    setLayout(l);
}

std::array<Vector3, 4> UiRect::localCorners() const { return engine::localCorners(rect()); }

std::array<Vector3, 4> UiRect::worldCorners() const {
    const Rect r = rect();   // solves and places every rect up the chain
    return transformCorners(engine::localCorners(r), transform().localToWorldMatrix());
}

Vector2 UiRect::worldCentre() const {
    const auto c = worldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// ------------------------------------------------------------------------------------ Canvas

void Canvas::onEnable() {
    canvases().enabled.push_back(this);
    Graphic::bumpRegistryGeneration();
}
void Canvas::onDisable() {
    auto& v = canvases().enabled;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    Graphic::bumpRegistryGeneration();
}
const std::vector<Canvas*>& Canvas::all() { return canvases().enabled; }

bool Canvas::isRoot() const {
    SceneObject* p = transform().parentObject();
    return !p || !p->findInParents<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    for (SceneObject* p = transform().parentObject(); p; p = p->transform().parentObject())
        if (Canvas* up = p->find<Canvas>()) c = up;
    return c;
}

// Recurses up to the nearest canvas that overrides sorting or is the root. A nested canvas without
// override therefore has no use for its own sortingOrder.
Canvas* Canvas::sortingCanvas() {
    if (isRoot() || overrideSorting) return this;
    SceneObject* p = transform().parentObject();
    Canvas* up = p ? p->findInParents<Canvas>() : nullptr;
    return up ? up->sortingCanvas() : this;
}

int Canvas::effectiveSortingOrder() { return sortingCanvas()->sortingOrder; }

Camera* Canvas::eventCamera() {
    Canvas* root = rootCanvas();
    if (root->mode == CanvasMode::ScreenOverlay) return nullptr;
    return root->camera ? root->camera : Camera::main();
}

// A nested canvas under a screen root reports the whole screen, not its own part. A world canvas
// needs a UiRect and a camera; lacking either, it gives a default Rect.
Rect Canvas::pixelRect() {
    Canvas* root = rootCanvas();
    if (root->mode != CanvasMode::World)
        return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    UiRect* r = object().find<UiRect>();
    if (!r) return Rect();
    Camera* cam = eventCamera();
    const auto c = r->worldCorners();
    if (!cam) return Rect();
    const Vector3 a = cam->worldToScreen(c[0]);
    const Vector3 b = cam->worldToScreen(c[2]);
    // Sorts the corners on each axis, since a canvas seen from behind projects its left edge to
    // the right.
    return Rect::minMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The order matters: the scaler sets scaleFactor, the layout is sized with it, and the transform
// follows. Layout values set by hand on a root screen canvas are overwritten here.
void Canvas::placeRoot() {
    if (!isRoot() || mode == CanvasMode::World) return;
    if (UiScaler* s = object().find<UiScaler>()) scaleFactor = s->computeScale();
    const float sf = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    if (UiRect* r = object().find<UiRect>()) {
        r->lo = r->hi = r->pivot = {0.5f, 0.5f};
        r->pos = {};
        r->grow = {w / sf, h / sf};
    }
    Transform& t = transform();
    Camera* cam = mode == CanvasMode::ScreenCamera ? eventCamera() : nullptr;
    if (!cam) {
        // Overlay: canvas units times the scale factor are screen pixels, origin bottom-left.
        const Vector3 p(w * 0.5f, h * 0.5f, 0.0f);
        if (!(t.position() == p)) t.setPosition(p);
        if (!(t.localScale() == Vector3(sf, sf, 1.0f))) t.setLocalScale({sf, sf, 1.0f});
        return;
    }
    // In front of the camera, sized to fill its view at the plane distance.
    const float viewHeight = cam->orthographic
                                 ? 2.0f * cam->orthographicSize
                                 : 2.0f * planeDistance * std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // World units per canvas unit. A 60 degree view at plane distance 100 is 2 x 100 x tan(30) =
    // 115.47 high, so on a 1080 high screen at scale 1 a unit is about 0.107.
    const float unit = viewHeight / (h / sf) ;
    const Transform& ct = cam->transform();
    const Vector3 p = ct.position() + ct.forward() * planeDistance;
    t.setPositionAndRotation(p, ct.rotation());
    t.setLocalScale({unit, unit, unit});
}

// ------------------------------------------------------------------------------------ scaler, group

float UiScaler::computeScale() const {
    if (mode == Mode::ConstantPixelSize) return constantPixelScale(factor);
    return screenSizeScale({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, reference,
                           match);
}

void UiGroup::setAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

// Multiplies alpha from the object upwards, so two groups at 0.5 give 0.25, while a single group
// is enough to clear a flag. Disabled groups are skipped along with their ignoreParent; an enabled
// group with ignoreParent still counts itself before the climb stops.
GroupEffect UiGroup::effectOn(const SceneObject& object) {
    GroupEffect e;
    for (const SceneObject* o = &object; o; o = o->transform().parentObject()) {
        const UiGroup* g = o->find<UiGroup>();
        if (!g || !g->enabled()) continue;
        e.alpha *= g->alpha_;
        e.interactable = e.interactable && g->interactable;
        e.blocksPointer = e.blocksPointer && g->blocksPointer;
        if (g->ignoreParent) break;
    }
    return e;
}

}  // namespace engine
