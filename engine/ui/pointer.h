#pragma once
// Pointer events for the UI: handler interfaces, the per-canvas receiver that makes a canvas's
// graphics hit-testable, hit testing and screen/rect conversions.
#include <optional>

#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/pointer_dispatch.h"

namespace engine {

class Camera;
class SceneObject;
class UiRect;

// What a handler receives. Positions are screen pixels (origin bottom-left).
struct PointerEvent {
    int pointerId = 0;            // touch id; the mouse is -1
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool dragging = false;
    Camera* camera = nullptr;     // the event camera of the hit's canvas (none for overlays)
    SceneObject* hit = nullptr;   // valid during the call only
};

// Handler interfaces: a component implementing one receives that event when the dispatcher
// picks its object (see PointerDispatcher for the rules).
struct PointerDownHandler { virtual ~PointerDownHandler() = default; virtual void onPointerDown(const PointerEvent&) = 0; };
struct PointerUpHandler { virtual ~PointerUpHandler() = default; virtual void onPointerUp(const PointerEvent&) = 0; };
struct PointerClickHandler { virtual ~PointerClickHandler() = default; virtual void onPointerClick(const PointerEvent&) = 0; };
struct PointerEnterHandler { virtual ~PointerEnterHandler() = default; virtual void onPointerEnter(const PointerEvent&) = 0; };
struct PointerExitHandler { virtual ~PointerExitHandler() = default; virtual void onPointerExit(const PointerEvent&) = 0; };
struct DragBeginHandler { virtual ~DragBeginHandler() = default; virtual void onDragBegin(const PointerEvent&) = 0; };
struct DragHandler { virtual ~DragHandler() = default; virtual void onDrag(const PointerEvent&) = 0; };
struct DragEndHandler { virtual ~DragEndHandler() = default; virtual void onDragEnd(const PointerEvent&) = 0; };
struct ScrollHandler { virtual ~ScrollHandler() = default; virtual void onScroll(const PointerEvent&) = 0; };

// On a canvas: makes its graphics hit-testable. Can come and go at run time.
class PointerReceiver : public Component {
    ENGINE_COMPONENT(PointerReceiver, Component)
};

// Touches a touch control took are not given to the UI (the rig calls this when it captures).
void releasePointerToControl(int pointerId);

// The topmost hit-testable graphic's object at a screen point, or null.
SceneObject* uiHitTest(Vector2 screen);

// Conversions. `camera` null = a screen-overlay canvas.
std::optional<Vector2> screenToLocalInRect(const UiRect& rect, Vector2 screen, const Camera* camera);
bool rectHasScreenPoint(const UiRect& rect, Vector2 screen, const Camera* camera);
std::optional<Vector3> screenToWorldInRect(const UiRect& rect, Vector2 screen, const Camera* camera);
Vector2 worldToScreen(const Camera* camera, Vector3 world);

// The dispatcher the UI system feeds (tests may drive it directly).
PointerDispatcher& uiPointerDispatcher();

}  // namespace engine
