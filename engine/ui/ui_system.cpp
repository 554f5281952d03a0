// The UI's frame work: pointer input (after input sampling, independent of the time scale) and
// layout plus scroll views at the start of the render stage.
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/gui.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Turns the sampled input into pointer calls, then in the render stage solves the layout before
// the scroll views step, so they work with this frame's sizes.
class UiSystem : public System {
public:
    void pointerEvents() override {
        const InputState& in = Input::state();
        PointerDispatcher& d = uiPointerDispatcher();
        for (int i = 0; i < in.touchCount(); ++i) {
            const Touch& t = in.touch(i);
            switch (t.phase) {
                case TouchPhase::Began:
                    // When routing claims the finger, the dispatcher and the immediate GUI do not
                    // see the press; the later phases ask owned() so that they take the same path.
                    if (touch_routing::began(t.id, t.position, uiHitTest(t.position))) break;
                    d.pointerDown(t.id, t.position);
                    gui::pointerEvent(true, t.position);
                    break;
                case TouchPhase::Moved:
                    if (touch_routing::owned(t.id)) touch_routing::moved(t.id, t.position, t.delta);
                    else d.pointerMove(t.id, t.position);
                    break;
                case TouchPhase::Stationary: break;
                case TouchPhase::Ended:
                    if (touch_routing::owned(t.id)) { touch_routing::ended(t.id); break; }
                    d.pointerUp(t.id, t.position);
                    gui::pointerEvent(false, t.position);
                    break;
                case TouchPhase::Cancelled:
                    if (touch_routing::owned(t.id)) touch_routing::ended(t.id);
                    else d.pointerCancel(t.id);
                    break;
            }
        }
        const Vector2 mouse = in.mousePosition();
        // The mouse is pointer -1. Its move goes out before the press, and the press before the
        // release, so a click within one frame still arrives in order.
        if (!(in.mouseDelta() == Vector2())) d.pointerMove(-1, mouse);
        if (in.mouseButtonPressed(0)) { d.pointerDown(-1, mouse); gui::pointerEvent(true, mouse); }
        if (in.mouseButtonReleased(0)) { d.pointerUp(-1, mouse); gui::pointerEvent(false, mouse); }
        if (in.wheel() != 0.0f) d.scroll(-1, mouse, {0.0f, in.wheel()});
        touch_routing::publishAll(unscaledFrameTime());
    }

    void renderStage() override {
        forceUpdateLayout();
        const float dt = unscaledFrameTime();
        // Indexed, with the list fetched again on each turn, so a step that adds or removes a
        // scroll view leaves no stale iterator.
        for (std::size_t i = 0; i < ScrollView::all().size(); ++i) ScrollView::all()[i]->step(dt);
    }
    int renderOrder() const override { return -100; }
};
ENGINE_SYSTEM(UiSystem)

}  // namespace

// Roots are placed first because layout groups work inside their rects. placeRoot() must not
// enable or disable a canvas, as that would change the list being walked.
void forceUpdateLayout() {
    for (Canvas* c : Canvas::all())
        if (c->isRoot()) c->placeRoot();
    runLayoutGroups();
}

}  // namespace engine
