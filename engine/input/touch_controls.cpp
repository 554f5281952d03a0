/*
 * Gives each finger that lands on an on-screen control to that control, and turns the controls'
 * state into named virtual buttons and axes. One shared Routing keeps the enabled rigs, the
 * finger-to-owner list and the frame time. Touch calls go through that list and mostly change only
 * the control's own fields; publishAll then has the controls of the enabled rigs write those
 * fields to Input::state(). Touches therefore have to be routed before publishAll to count in the
 * same frame.
 */
#include "engine/input/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

struct Routing {
    // Not owned: a rig adds itself in onEnable and removes itself in onDisable.
    std::vector<TouchRig*> rigs;
    // Fingers and their owners; owner null = dropped by a reset, ignored until lifted.
    std::vector<std::pair<int, Ref<TouchControl>>> fingers;
    float dt = 0.0f;
};

Routing& routing() {
    static Routing r;
    return r;
}

void resetRouting() { routing() = Routing{}; }
ON_ENGINE_RESET(resetRouting)

std::pair<int, Ref<TouchControl>>* fingerEntry(int id) {
    // The result points into the vector, so use it before an entry is added or erased.
    for (auto& f : routing().fingers)
        if (f.first == id) return &f;
    return nullptr;
}

// Averages corners 0 and 2 of the rect, so (100, 50) and (300, 150) give (200, 100); without a
// UiRect the transform's position serves.
Vector2 centreOf(const TouchControl& c) {
    if (const UiRect* r = c.object().find<UiRect>()) {
        const auto w = r->worldCorners();
        return {(w[0].x + w[2].x) * 0.5f, (w[0].y + w[2].y) * 0.5f};
    }
    const Vector3 p = c.transform().position();
    return {p.x, p.y};
}

}  // namespace

// ------------------------------------------------------------------------------------ base

TouchRig* TouchControl::rig() const { return object().findInParents<TouchRig>(); }

void TouchControl::resetControl() {
    if (auto* f = fingerEntry(finger_)) f->second = nullptr;   // the finger stays ignored until it lifts
    // The control is free at once: a new finger can claim it while the old one is still down,
    // whose later events find a null owner.
    finger_ = noFinger;
}

void TouchControl::touchBegan(int id, Vector2) { finger_ = id; }
void TouchControl::touchMoved(int, Vector2, Vector2) {}
void TouchControl::touchEnded(int id) {
    if (id == finger_) finger_ = noFinger;
}

// ------------------------------------------------------------------------------------ stick

void TouchStick::declareNames() const {
    for (const InputName* n : {&xAxis, &yAxis, &positiveX, &negativeX, &positiveY, &negativeY})
        if (!n->empty()) Input::state().declareVirtual(n->id());
}

void TouchStick::update(Vector2 position) {
    // With radius 100, an offset of (30, 40) gives (0.3, 0.4), and (300, 400) gives (3, 4), which
    // the clamp below turns into (0.6, 0.8). A radius of 0 or less divides by 1 instead.
    Vector2 v = (position - origin_) / (radius > 0.0f ? radius : 1.0f);
    const float m = v.magnitude();
    if (m > 1.0f) v = v / m;
    if (m < deadZone) v = {};
    value_ = v;
}

void TouchStick::touchBegan(int id, Vector2 position) {
    TouchControl::touchBegan(id, position);
    origin_ = dynamicOrigin ? position : centreOf(*this);
    update(position);
}

void TouchStick::touchMoved(int id, Vector2 position, Vector2) {
    if (id == finger_) update(position);
}

void TouchStick::touchEnded(int id) {
    TouchControl::touchEnded(id);
    // The base call ignores a finger that is not the owner, so the value is cleared only if the
    // stick was really let go.
    if (!engaged()) value_ = {};
}

void TouchStick::resetControl() {
    TouchControl::resetControl();
    value_ = {};
}

void TouchStick::publish() {
    InputState& in = Input::state();
    const bool on = engaged();
    if (!xAxis.empty()) in.setVirtualAxis(xAxis.id(), value_.x, on);
    if (!yAxis.empty()) in.setVirtualAxis(yAxis.id(), value_.y, on);
    // Each half axis takes one sign: x = -0.6 feeds 0 to positiveX and 0.6 to negativeX.
    if (!positiveX.empty()) in.setVirtualAxis(positiveX.id(), std::max(0.0f, value_.x), on);
    if (!negativeX.empty()) in.setVirtualAxis(negativeX.id(), std::max(0.0f, -value_.x), on);
    if (!positiveY.empty()) in.setVirtualAxis(positiveY.id(), std::max(0.0f, value_.y), on);
    if (!negativeY.empty()) in.setVirtualAxis(negativeY.id(), std::max(0.0f, -value_.y), on);
}

// ------------------------------------------------------------------------------------ button

void TouchButton::declareNames() const {
    if (!buttonName.empty()) Input::state().declareVirtual(buttonName.id());
}

void TouchButton::publish() {
    if (!buttonName.empty()) Input::state().setVirtualButton(buttonName.id(), engaged());
}

void TouchButton::resetControl() {
    // Read first, because the base reset clears the finger that engaged() tests.
    const bool wasHeld = engaged();
    TouchControl::resetControl();
    if (wasHeld && !buttonName.empty()) Input::state().releaseVirtualButton(buttonName.id());
}

// ------------------------------------------------------------------------------------ pad

void TouchPad::declareNames() const {
    for (const InputName* n : {&xAxis, &yAxis, &tapButton})
        if (!n->empty()) Input::state().declareVirtual(n->id());
}

void TouchPad::touchBegan(int id, Vector2 position) {
    TouchControl::touchBegan(id, position);
    heldFor_ = 0.0f;
    frameDelta_ = {};
    travel_ = {};
}

void TouchPad::touchMoved(int id, Vector2, Vector2 delta) {
    if (id == finger_) {
        frameDelta_ += delta;
        // Unlike frameDelta_, this is not cleared by publish, so it is the net offset since the
        // touch began: 10 right, then 4 left, leaves 6.
        travel_ += delta;
    }
}

void TouchPad::touchEnded(int id) {
    // Has to run before the base call, which clears finger_. A touch that begins and ends between
    // two publishes still has heldFor_ at 0, so only its travel decides.
    if (id == finger_ && heldFor_ <= tapSeconds && travel_.magnitude() <= tapPixels)
        tapped_ = true;
    TouchControl::touchEnded(id);
}

void TouchPad::resetControl() {
    TouchControl::resetControl();
    // tapShown_ is left alone, so the next publish can still let go of a tap button that is
    // showing.
    frameDelta_ = value_ = {};
    tapped_ = false;
}

void TouchPad::publish() {
    InputState& in = Input::state();
    value_ = frameDelta_ * sensitivity;
    // Movement is used up once: 30 pixels at sensitivity 0.1 publish 3, and a still finger
    // publishes 0 next time.
    frameDelta_ = {};
    if (engaged()) heldFor_ += routing().dt;
    // Movement made just before the finger lifted still goes out, as a nonzero value keeps the
    // axis engaged for this publish.
    const bool on = engaged() || !(value_ == Vector2());
    if (!xAxis.empty()) in.setVirtualAxis(xAxis.id(), value_.x, on);
    if (!yAxis.empty()) in.setVirtualAxis(yAxis.id(), value_.y, on);
    if (!tapButton.empty()) {
        // A tap holds the button for exactly one frame.
        if (tapShown_) { in.setVirtualButton(tapButton.id(), false); tapShown_ = false; }
        if (tapped_) { in.setVirtualButton(tapButton.id(), true); tapShown_ = true; tapped_ = false; }
    }
}

// ------------------------------------------------------------------------------------ rig

void TouchRig::onEnable() {
    routing().rigs.push_back(this);
    std::vector<TouchControl*> list;
    controls(list);
    for (TouchControl* c : list) c->declareNames();
}

void TouchRig::onDisable() {
    auto& v = routing().rigs;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Switched off: every control lets go and reads as idle.
    std::vector<TouchControl*> list;
    controls(list);
    // The rig has already left the list that publishAll walks, so without this publish the input
    // would keep the last values, such as a pushed stick.
    for (TouchControl* c : list) {
        c->resetControl();
        c->publish();
    }
}

const std::vector<TouchRig*>& TouchRig::all() { return routing().rigs; }

void TouchRig::controls(std::vector<TouchControl*>& out) const { object().findAllInChildren<TouchControl>(out, true); }

TouchControl* TouchRig::control(const std::string& name) const {
    std::vector<TouchControl*> list;
    controls(list);
    // When several controls share the name, the first in the list wins.
    for (TouchControl* c : list)
        if (c->object().name() == name) return c;
    return nullptr;
}

void TouchRig::resetControl(const std::string& name) {
    if (TouchControl* c = control(name)) {
        c->resetControl();
        c->publish();
    }
}

// ------------------------------------------------------------------------------------ routing

namespace touch_routing {

bool began(int id, Vector2 position, SceneObject* hit) {
    if (fingerEntry(id)) return true;
    // Searches upwards from the hit object, so a touch on a child of the control counts as well.
    TouchControl* c = hit ? hit->findInParents<TouchControl>() : nullptr;
    if (!c || !c->isActiveAndEnabled()) return false;   // a disabled control ignores touches
    TouchRig* rig = c->rig();
    if (!rig || !rig->isActiveAndEnabled()) return false;
    if (c->engaged()) return true;   // a second finger on a held control is swallowed
    routing().fingers.push_back({id, Ref<TouchControl>(c)});
    c->touchBegan(id, position);
    return true;
}

bool owned(int id) { return fingerEntry(id) != nullptr; }

void moved(int id, Vector2 position, Vector2 delta) {
    if (auto* f = fingerEntry(id))
        if (TouchControl* c = f->second.get()) c->touchMoved(id, position, delta);
}

void ended(int id) {
    auto& list = routing().fingers;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].first != id) continue;
        if (TouchControl* c = list[i].second.get()) c->touchEnded(id);
        // began keeps one entry per id, so the search can stop here, and the id is free for a new
        // touch.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void publishAll(float unscaledDt) {
    // Set before the loop because TouchPad::publish adds it to the hold time that decides a tap.
    routing().dt = unscaledDt;
    for (TouchRig* rig : routing().rigs) {
        // Controls are few; the list is reused to avoid allocating each frame.
        static std::vector<TouchControl*> list;
        list.clear();
        rig->controls(list);
        for (TouchControl* c : list) c->publish();
    }
}

}  // namespace touch_routing
}  // namespace engine
