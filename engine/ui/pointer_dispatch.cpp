/*
 * Turns raw down, move, up, cancel and scroll input into element events, with one slot of state
 * per pointer id. Each input hit-tests the position through the host, climbs from the hit to the
 * nearest ancestor with a fitting handler, and sends the event there. A press remembers both the
 * raw hit and its press target; later moves use the raw hit to find a drag target, and release
 * uses the press target to decide on a click.
 */
#include "engine/ui/pointer_dispatch.h"

namespace engine {
namespace {
// Up is left out on purpose of the search: an element with only an up handler does not become a
// press target, and the search climbs past it.
constexpr PointerHandlers pressMask = handles(PointerEventKind::Down) | handles(PointerEventKind::Click);
constexpr PointerHandlers dragMask = handles(PointerEventKind::DragBegan) | handles(PointerEventKind::Dragged) |
                                     handles(PointerEventKind::DragEnded);
constexpr PointerHandlers hoverMask = handles(PointerEventKind::Entered) | handles(PointerEventKind::Exited);
}  // namespace

PointerDispatcher::Pointer* PointerDispatcher::find(int id) {
    for (Pointer& p : pointers_)
        if (p.used && p.id == id) return &p;
    return nullptr;
}

PointerDispatcher::Pointer& PointerDispatcher::acquire(int id) {
    if (Pointer* p = find(id)) return *p;
    for (Pointer& p : pointers_) {
        if (!p.used) {
            p = Pointer{};
            p.used = true;
            p.id = id;
            return p;
        }
    }
    // More pointers than fingers: reuse the first slot that is not pressed.
    for (Pointer& p : pointers_) {
        if (!p.pressed) {
            p = Pointer{};
            p.used = true;
            p.id = id;
            return p;
        }
    }
    return pointers_[0];
}

// The search starts at the element itself, so a hit that has the handler wins over its ancestors.
// One matching bit of the mask is enough.
std::uint64_t PointerDispatcher::handlerFor(std::uint64_t element, PointerHandlers mask) {
    for (std::uint64_t e = element; e != 0; e = host_.parentOf(e))
        if (host_.handlersOf(e) & mask) return e;
    return 0;
}

void PointerDispatcher::send(std::uint64_t element, PointerEventKind kind, const Pointer& p, Vector2 delta,
                             std::uint64_t hit) {
    // A target is chosen by any bit of a mask, so it may lack this particular handler: a
    // click-only element becomes the press target but gets no Down.
    if (element == 0 || !(host_.handlersOf(element) & handles(kind))) return;
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.dragging = p.dragging;
    d.hit = hit;
    d.pressTarget = p.pressTarget;
    host_.deliver(element, kind, d);
}

void PointerDispatcher::updateHover(Pointer& p, std::uint64_t hit) {
    const std::uint64_t target = handlerFor(hit, hoverMask);
    if (target == p.hovered) return;
    const std::uint64_t old = p.hovered;
    // Stored before the sends, so a handler that feeds input back in sees the new target. Moving
    // between children of one hover element ends at the same target and sends nothing.
    p.hovered = target;
    send(old, PointerEventKind::Exited, p, {}, hit);
    send(target, PointerEventKind::Entered, p, {}, hit);
}

void PointerDispatcher::pointerDown(int id, Vector2 position) {
    Pointer& p = acquire(id);
    if (p.pressed) release(p);   // a lost release: finish the old press first
    p.position = position;
    const std::uint64_t hit = host_.hitTest(position);
    updateHover(p, hit);
    p.pressed = true;
    p.dragging = false;
    p.pressPosition = position;
    // The raw hit is kept beside the press target because a drag may belong to a different
    // ancestor, such as a list around a pressed row.
    p.pressHit = hit;
    p.dragTarget = 0;
    p.pressTarget = handlerFor(hit, pressMask);
    send(p.pressTarget, PointerEventKind::Down, p, {}, hit);
}

void PointerDispatcher::pointerMove(int id, Vector2 position) {
    Pointer& p = acquire(id);
    const Vector2 delta = position - p.position;
    p.position = position;
    const std::uint64_t hit = host_.hitTest(position);
    updateHover(p, hit);
    if (!p.pressed) return;
    if (!p.dragging && Vector2::distance(position, p.pressPosition) >= dragThreshold) {
        // The search starts from where the press began, not from what lies under the pointer now,
        // so a fast move off the element still drags it.
        p.dragTarget = handlerFor(p.pressHit, dragMask);
        if (p.dragTarget != 0) {
            p.dragging = true;
            if (p.pressTarget != 0 && p.pressTarget != p.dragTarget) {
                // Someone else drags: the press will not click.
                send(p.pressTarget, PointerEventKind::Up, p, delta, hit);
                p.pressTarget = 0;
            }
            send(p.dragTarget, PointerEventKind::DragBegan, p, delta, hit);
        }
    }
    // The move that starts a drag also sends Dragged, so no movement is lost to the threshold
    // step.
    if (p.dragging) send(p.dragTarget, PointerEventKind::Dragged, p, delta, hit);
}

void PointerDispatcher::release(Pointer& p) {
    const std::uint64_t hit = host_.hitTest(p.position);
    // DragEnded goes out before Up and Click, and the dragging flag is cleared only after them, so
    // a click that follows a drag can be told apart.
    if (p.dragging) send(p.dragTarget, PointerEventKind::DragEnded, p, {}, hit);
    if (p.pressTarget != 0) {
        send(p.pressTarget, PointerEventKind::Up, p, {}, hit);
        // Handlers are compared, not raw hits, so releasing over another child of the same button
        // still clicks.
        if (handlerFor(hit, pressMask) == p.pressTarget) send(p.pressTarget, PointerEventKind::Click, p, {}, hit);
    }
    p.pressed = false;
    p.dragging = false;
    p.pressTarget = 0;
    p.dragTarget = 0;
    p.pressHit = 0;
}

void PointerDispatcher::pointerUp(int id, Vector2 position) {
    Pointer* p = find(id);
    if (!p || !p->pressed) return;
    const Vector2 delta = position - p->position;
    // A release at a new place is first played as a move, which updates hover and may start a
    // drag; release then tests the final position.
    if (delta.sqrMagnitude() > 0.0f) pointerMove(id, position);
    release(*p);
    // A finger that lifted leaves whatever it hovered; the mouse keeps hovering.
    if (id != -1) {
        updateHover(*p, 0);
        p->used = false;
    }
}

void PointerDispatcher::pointerCancel(int id) {
    Pointer* p = find(id);
    if (!p) return;
    if (p->pressed) {
        // Hit 0 is passed throughout, as the pointer no longer counts as being over anything.
        if (p->dragging) send(p->dragTarget, PointerEventKind::DragEnded, *p, {}, 0);
        if (p->pressTarget != 0) send(p->pressTarget, PointerEventKind::Up, *p, {}, 0);
    }
    updateHover(*p, 0);
    p->used = false;
}

void PointerDispatcher::scroll(int id, Vector2 position, Vector2 delta) {
    Pointer& p = acquire(id);
    p.position = position;
    const std::uint64_t hit = host_.hitTest(position);
    const std::uint64_t target = handlerFor(hit, handles(PointerEventKind::Scrolled));
    if (target == 0) return;
    PointerEventData d;
    d.pointerId = id;
    d.position = position;
    d.scrollDelta = delta;
    d.hit = hit;
    // Delivered directly because send has no scroll delta to pass on. Hover and press state stay
    // as they were.
    host_.deliver(target, PointerEventKind::Scrolled, d);
}

bool PointerDispatcher::isPressed(int id) const {
    for (const Pointer& p : pointers_)
        if (p.used && p.id == id) return p.pressed;
    return false;
}

// Handlers get no Up, Exited or DragEnded from this.
void PointerDispatcher::reset() { pointers_.fill(Pointer{}); }

}  // namespace engine
