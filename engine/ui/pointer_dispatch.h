#pragma once

#include <array>
#include <cstdint>

#include "engine/math/vector2.h"

namespace engine {

enum class PointerEventKind : std::uint8_t {
    Down, Up, Click, Entered, Exited, DragBegan, Dragged, DragEnded, Scrolled, Count,
};

// Which handlers an element has, as a bit mask of (1 << PointerEventKind).
using PointerHandlers = std::uint32_t;
constexpr PointerHandlers handles(PointerEventKind k) { return 1u << static_cast<unsigned>(k); }

// What a handler receives. `hit` is the element under the pointer (0 = none) when the event
// was made; positions are screen pixels.
struct PointerEventData {
    int pointerId = 0;            // touch id; the mouse is -1
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool dragging = false;
    std::uint64_t hit = 0;
    std::uint64_t pressTarget = 0;
};

// The UI tree as the dispatcher sees it: opaque element ids (0 = none), their parents, their
// handlers and a hit test. The UI system implements it over its graphics.
class PointerHost {
public:
    virtual ~PointerHost() = default;
    virtual std::uint64_t hitTest(Vector2 screen) = 0;
    virtual std::uint64_t parentOf(std::uint64_t element) = 0;
    virtual PointerHandlers handlersOf(std::uint64_t element) = 0;
    virtual void deliver(std::uint64_t element, PointerEventKind kind, const PointerEventData& data) = 0;
};

// Turns raw pointer input into element events, independent of the time scale:
// - enter and exit as the element under a pointer changes;
// - a press goes (as Down) to the first ancestor of the hit with a down or click handler;
// - moving `dragThreshold` px from the press begins a drag on the first ancestor with a drag
//   handler, then drags on each move and ends it on release;
// - a release over the press target clicks it; when a different element took the drag, the
//   press is cancelled (up, no click); when the same element took it, the click still comes,
//   with `dragging` set.
class PointerDispatcher {
public:
    static constexpr float dragThreshold = 10.0f;
    static constexpr int maxPointers = 11;   // ten fingers and the mouse

    explicit PointerDispatcher(PointerHost& host) : host_(host) {}

    void pointerDown(int id, Vector2 position);
    void pointerMove(int id, Vector2 position);
    void pointerUp(int id, Vector2 position);
    // The finger was taken away (e.g. a touch control captured it): ends drags, no click.
    void pointerCancel(int id);
    void scroll(int id, Vector2 position, Vector2 delta);
    // Hover without a press (mouse only).
    void hover(int id, Vector2 position) { pointerMove(id, position); }

    bool isPressed(int id) const;
    void reset();   // forgets every pointer without events

private:
    struct Pointer {
        int id = 0;
        bool used = false;
        bool pressed = false;
        bool dragging = false;
        Vector2 position, pressPosition;
        std::uint64_t hovered = 0;
        std::uint64_t pressHit = 0;
        std::uint64_t pressTarget = 0;
        std::uint64_t dragTarget = 0;
    };

    Pointer* find(int id);
    Pointer& acquire(int id);
    std::uint64_t handlerFor(std::uint64_t element, PointerHandlers mask);
    void send(std::uint64_t element, PointerEventKind kind, const Pointer& p, Vector2 delta, std::uint64_t hit);
    void updateHover(Pointer& p, std::uint64_t hit);
    void release(Pointer& p);

    PointerHost& host_;
    std::array<Pointer, maxPointers> pointers_{};
};

}  // namespace engine
