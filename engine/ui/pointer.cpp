/*
 * Finds the topmost graphic under a screen point and carries the dispatcher's events to the
 * components of scene objects. The dispatcher knows elements only as ids: a hit test turns an
 * object into an id, and the host turns that id back into a live object when handlers are queried
 * or called. Hit tests walk a sorted list of graphics held in one shared state object, which is
 * rebuilt when the frame or the graphic registry changes. Rect tests cast a ray through the screen
 * point onto the rect's plane and compare in local space.
 */
#include "engine/ui/pointer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// A graphic that may be hit, with its sort keys.
struct Candidate {
    Graphic* graphic;
    int sortingOrder;
    int drawOrder;
};

// Numbers graphics parent before children, so a higher number is drawn later. The counter is
// shared through the whole recursion and across canvases, which keeps the numbers unique. An
// inactive object drops its whole subtree; a disabled graphic is still listed, because uiHitTest
// checks that at the time of the hit.
void collectDrawOrder(SceneObject& o, int& counter, std::vector<std::pair<const Graphic*, int>>& out) {
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.componentCount(); ++i)
        if (Graphic* g = dynamic_cast<Graphic*>(&o.componentAt(i))) out.push_back({g, counter++});
    Transform& t = o.transform();
    for (std::size_t c = 0; c < t.childCount(); ++c) collectDrawOrder(t.child(c).object(), counter, out);
}

// The scene side of the dispatcher. An id is usable only after remember has stored its object, so
// every id handed out by hitTest or parentOf passes through there.
class UiPointerHost : public PointerHost {
public:
    std::uint64_t hitTest(Vector2 s) override {
        SceneObject* o = uiHitTest(s);
        return o ? remember(*o) : 0;
    }
    std::uint64_t parentOf(std::uint64_t e) override {
        SceneObject* o = lookup(e);
        SceneObject* p = o ? o->transform().parentObject() : nullptr;
        return p ? remember(*p) : 0;
    }
    // The mask joins the handlers of all enabled components on the object. An inactive or dead
    // object reports 0, so the dispatcher's search passes over it and its sends to it are dropped.
    PointerHandlers handlersOf(std::uint64_t e) override {
        SceneObject* o = lookup(e);
        if (!o || !o->activeInHierarchy()) return 0;
        PointerHandlers h = 0;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component& c = o->componentAt(i);
            if (!c.enabled() || c.isDestroyMarked()) continue;
            if (dynamic_cast<PointerDownHandler*>(&c)) h |= handles(PointerEventKind::Down);
            if (dynamic_cast<PointerUpHandler*>(&c)) h |= handles(PointerEventKind::Up);
            if (dynamic_cast<PointerClickHandler*>(&c)) h |= handles(PointerEventKind::Click);
            if (dynamic_cast<PointerEnterHandler*>(&c)) h |= handles(PointerEventKind::Entered);
            if (dynamic_cast<PointerExitHandler*>(&c)) h |= handles(PointerEventKind::Exited);
            if (dynamic_cast<DragBeginHandler*>(&c)) h |= handles(PointerEventKind::DragBegan);
            if (dynamic_cast<DragHandler*>(&c)) h |= handles(PointerEventKind::Dragged);
            if (dynamic_cast<DragEndHandler*>(&c)) h |= handles(PointerEventKind::DragEnded);
            if (dynamic_cast<ScrollHandler*>(&c)) h |= handles(PointerEventKind::Scrolled);
        }
        return h;
    }
    void deliver(std::uint64_t e, PointerEventKind kind, const PointerEventData& d) override {
        SceneObject* o = lookup(e);
        if (!o) return;
        PointerEvent ev;
        ev.pointerId = d.pointerId;
        ev.position = d.position;
        ev.delta = d.delta;
        ev.pressPosition = d.pressPosition;
        ev.scrollDelta = d.scrollDelta;
        ev.dragging = d.dragging;
        // Ids become pointers here; the result is null when nothing was hit or the hit object has
        // since died.
        ev.hit = lookup(d.hit);
        if (Canvas* c = o->findInParents<Canvas>()) ev.camera = c->eventCamera();
        Ref<SceneObject> alive(o);
        // Handlers can change the object they run on, so the component count and the reference are
        // tested again before each component. All components that implement the handler get the
        // event, in component order.
        for (std::size_t i = 0; i < o->componentCount() && alive; ++i) {
            Component& c = o->componentAt(i);
            if (!c.enabled() || c.isDestroyMarked()) continue;
            switch (kind) {
                case PointerEventKind::Down: if (auto* h = dynamic_cast<PointerDownHandler*>(&c)) h->onPointerDown(ev); break;
                case PointerEventKind::Up: if (auto* h = dynamic_cast<PointerUpHandler*>(&c)) h->onPointerUp(ev); break;
                case PointerEventKind::Click: if (auto* h = dynamic_cast<PointerClickHandler*>(&c)) h->onPointerClick(ev); break;
                case PointerEventKind::Entered: if (auto* h = dynamic_cast<PointerEnterHandler*>(&c)) h->onPointerEnter(ev); break;
                case PointerEventKind::Exited: if (auto* h = dynamic_cast<PointerExitHandler*>(&c)) h->onPointerExit(ev); break;
                case PointerEventKind::DragBegan: if (auto* h = dynamic_cast<DragBeginHandler*>(&c)) h->onDragBegin(ev); break;
                case PointerEventKind::Dragged: if (auto* h = dynamic_cast<DragHandler*>(&c)) h->onDrag(ev); break;
                case PointerEventKind::DragEnded: if (auto* h = dynamic_cast<DragEndHandler*>(&c)) h->onDragEnd(ev); break;
                case PointerEventKind::Scrolled: if (auto* h = dynamic_cast<ScrollHandler*>(&c)) h->onScroll(ev); break;
                case PointerEventKind::Count: break;
            }
        }
    }

    void clear() { known_.clear(); }

private:
    // Elements are object ids; the table resolves them while the object lives.
    std::uint64_t remember(SceneObject& o) {
        auto it = known_.find(o.id());
        if (it == known_.end()) known_.emplace(o.id(), Ref<SceneObject>(&o));
        return o.id();
    }
    // A missing, dead or destroy-marked object gives null, which callers treat as no element.
    // Stale entries are erased as they are found, so the table shrinks without a separate sweep.
    SceneObject* lookup(std::uint64_t id) {
        if (id == 0) return nullptr;
        auto it = known_.find(id);
        if (it == known_.end()) return nullptr;
        SceneObject* o = it->second.get();
        if (!o || o->isDestroyMarked()) { known_.erase(it); return nullptr; }
        return o;
    }
    std::map<std::uint64_t, Ref<SceneObject>> known_;
};

// The hit-testable graphics in hit order (topmost first), rebuilt once per frame or when a
// graphic or canvas comes or goes.
struct HitEntry {
    Graphic* graphic;
    Canvas* canvas;
    Canvas* sorting;
};

// State shared by the hit test and the dispatcher. The host is declared before the dispatcher
// because members are built in that order and the dispatcher is constructed from it.
struct PointerGlobals {
    UiPointerHost host;
    PointerDispatcher dispatcher{host};
    std::vector<std::pair<const Graphic*, int>> order;
    std::vector<HitEntry> entries;
    std::vector<std::pair<int, int>> keys;   // (sorting order, draw order) per entry
    // Positions into entries and keys, topmost first. Those two stay parallel and only this list
    // is sorted.
    std::vector<std::size_t> index;
    // A value the frame counter does not reach in practice, so the first hit test builds the list.
    std::uint64_t frame = ~0ull;
    std::uint32_t generation = 0;
};

PointerGlobals& globals() {
    static PointerGlobals g;
    return g;
}

void resetPointer() {
    PointerGlobals& g = globals();
    g.dispatcher.reset();
    g.host.clear();
    g.order.clear();
    g.entries.clear();
    // The index list still holds old positions although entries is now empty; forcing a rebuild
    // replaces it before uiHitTest reads it.
    g.frame = ~0ull;
}
ON_ENGINE_RESET(resetPointer)

std::optional<Ray> pointerRay(Vector2 screen, const Camera* camera) {
    // Without a camera one world unit is one pixel, so the ray starts at the pixel's own x and y
    // and runs straight ahead.
    if (!camera) return Ray(Vector3(screen.x, screen.y, -1.0f), Vector3::forward());
    return camera->screenPointRay(screen);
}

}  // namespace

PointerDispatcher& uiPointerDispatcher() { return globals().dispatcher; }

// A held press gets Up without Click and a running drag gets DragEnded. The pointer is then
// forgotten, so the later pointerUp for this id does nothing.
void releasePointerToControl(int pointerId) { globals().dispatcher.pointerCancel(pointerId); }

// Intersects the pointer ray with the rect's plane, not its bounds, so points outside the rect
// give a result too. It reads the transform as it stands; the local-space callers solve the rect
// first.
std::optional<Vector3> screenToWorldInRect(const UiRect& rect, Vector2 screen, const Camera* camera) {
    const std::optional<Ray> ray = pointerRay(screen, camera);
    const Transform& t = rect.transform();
    const Vector3 normal = t.forward();
    const float denom = Vector3::dot(normal, ray->direction);
    if (std::abs(denom) < 1e-6f) return std::nullopt;   // looking along the rect's plane
    // Distance along the ray: the offset to the plane measured along the normal, divided by how
    // much of that each ray unit covers. An offset of 6 with a denom of 0.5 gives 12.
    const float d = Vector3::dot(t.position() - ray->origin, normal) / denom;
    // Without a camera a negative distance is accepted, so an overlay rect lying behind the ray's
    // start can still be hit.
    if (camera && d < 0.0f) return std::nullopt;         // behind the camera
    return ray->point(d);
}

namespace {
// The point in the rect's local space, given its already solved and placed transform.
std::optional<Vector2> localPoint(const UiRect& rect, Vector2 screen, const Camera* camera) {
    const std::optional<Vector3> w = screenToWorldInRect(rect, screen, camera);
    if (!w) return std::nullopt;
    const Vector3 local = rect.transform().inverseTransformPoint(*w);
    return Vector2(local.x, local.y);
}
}  // namespace

std::optional<Vector2> screenToLocalInRect(const UiRect& rect, Vector2 screen, const Camera* camera) {
    rect.rect();   // places the transforms up the chain
    return localPoint(rect, screen, camera);
}

bool rectHasScreenPoint(const UiRect& rect, Vector2 screen, const Camera* camera) {
    // This call must come before localPoint, since it also places the transforms that localPoint
    // reads.
    const Rect r = rect.rect();
    const std::optional<Vector2> p = localPoint(rect, screen, camera);
    if (!p) return false;
    // All four edges count as inside, so a point on an edge shared by two rects is in both and the
    // hit order decides.
    return p->x >= r.xMin() && p->x <= r.xMax() && p->y >= r.yMin() && p->y <= r.yMax();
}

Vector2 worldToScreen(const Camera* camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    const Vector3 s = camera->worldToScreen(world);
    return {s.x, s.y};
}

namespace {

void rebuildHitList(PointerGlobals& g) {
    // Draw order: pre-order through each root canvas, canvases in enable order.
    g.order.clear();
    int counter = 0;
    // Only root canvases start a walk, because the walk goes down into nested canvases; starting
    // there as well would list their graphics twice.
    for (Canvas* c : Canvas::all())
        if (c->isRoot() && c->object().activeInHierarchy()) collectDrawOrder(c->object(), counter, g.order);
    g.entries.clear();
    g.keys.clear();
    for (const auto& [cg, draw] : g.order) {
        Graphic* gr = const_cast<Graphic*>(cg);
        Canvas* canvas = gr->object().findInParents<Canvas>();
        if (!canvas) continue;
        // Both canvases are kept: the sorting one gives the order and holds the receiver, the
        // nearest one gives the event camera.
        Canvas* sorting = canvas->sortingCanvas();
        g.entries.push_back({gr, canvas, sorting});
        g.keys.push_back({sorting->sortingOrder, draw});
    }
    // Topmost first: higher canvas order, then later in draw order. Plain sort on indices (no
    // allocation); keys are unique because draw orders are.
    g.index.resize(g.entries.size());
    for (std::size_t i = 0; i < g.index.size(); ++i) g.index[i] = i;
    // Keys (0, 5), (10, 2) and (0, 9) come out as (10, 2), (0, 9), (0, 5).
    std::sort(g.index.begin(), g.index.end(), [&](std::size_t a, std::size_t b) {
        if (g.keys[a].first != g.keys[b].first) return g.keys[a].first > g.keys[b].first;
        return g.keys[a].second > g.keys[b].second;
    });
}

}  // namespace

// Returns the first graphic in hit order that passes every check; one that fails lets the point
// through to those below it. The checks on enabled state, receiver, group and rect run on each
// call, so changes to them count at once, while a new sortingOrder waits for the next rebuild.
SceneObject* uiHitTest(Vector2 screen) {
    PointerGlobals& g = globals();
    if (g.frame != frameCount() || g.generation != Graphic::registryGeneration()) {
        rebuildHitList(g);
        g.frame = frameCount();
        g.generation = Graphic::registryGeneration();
    }
    for (std::size_t k = 0; k < g.index.size(); ++k) {
        const HitEntry& e = g.entries[g.index[k]];
        Graphic* gr = e.graphic;
        if (!gr->isActiveAndEnabled() || !gr->catchesPointer || gr->isDestroyMarked()) continue;
        // The receiver sits on the canvas that sorts the graphic (root or overriding nested).
        const PointerReceiver* receiver = e.sorting->object().find<PointerReceiver>();
        if (!receiver || !receiver->enabled() || receiver->isDestroyMarked()) continue;
        if (!UiGroup::effectOn(gr->object()).blocksPointer) continue;
        const UiRect* r = gr->object().find<UiRect>();
        if (!r || !rectHasScreenPoint(*r, screen, e.canvas->eventCamera())) continue;
        return &gr->object();
    }
    return nullptr;
}

}  // namespace engine
