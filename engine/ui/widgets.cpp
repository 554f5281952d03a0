/*
 * Turns pointer events into widget state, visuals and raised events. Buttons and toggles keep
 * their own flags, while sliders and scroll views pass the input to their models and then show the
 * result through rects. A scroll view reads its layout into the model, lets the model move, writes
 * the content position back, and raises its event last. Enabled scroll views are kept in one
 * shared list, which an engine reset empties.
 */
#include "engine/ui/widgets.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

#include "engine/core/reset.h"

// An event bound inside a template reaches the copy's target, not the prototype's: every
// widget's event lists are published, so copies remap them.
ENGINE_FIELDS(engine::Button, onClick)
ENGINE_FIELDS(engine::Toggle, onValueChanged)
ENGINE_FIELDS(engine::Slider, onValueChanged)
ENGINE_FIELDS(engine::ScrollView, onValueChanged)
ENGINE_FIELDS(engine::PointerRelay, down, up, click, dragBegan, dragged, dragEnded)

namespace engine {
namespace {
// The function-local static is built on first use, so it does not depend on the initialisation
// order of other files. The pointers are not owned: onDisable takes them out.
std::vector<ScrollView*>& scrollViews() {
    static std::vector<ScrollView*> v;
    return v;
}
void resetScrollViews() { scrollViews().clear(); }
ON_ENGINE_RESET(resetScrollViews)

// Where a scroll view's content lies against its viewport, per axis, in the viewport's space
// (the content is the viewport's child, with its own offset and scale).
struct ScrollBounds {
    float viewMin[2], viewSize[2];
    float contentMin[2], contentSize[2];
};
ScrollBounds scrollBounds(const UiRect& view, const UiRect& content) {
    const Rect v = view.rect();
    const Rect c = content.rect();
    const Vector3 lp = content.transform().localPosition();
    const Vector3 s = content.transform().localScale();
    // Content corners are brought into viewport space by scale and position: a local x of 10, an
    // xMin of -100 and a scale of 0.5 give -40.
    return {{v.xMin(), v.yMin()},
            {v.width, v.height},
            {lp.x + c.xMin() * s.x, lp.y + c.yMin() * s.y},
            {c.width * s.x, c.height * s.y}};
}
}  // namespace

void ScrollView::onEnable() { scrollViews().push_back(this); }
void ScrollView::onDisable() {
    auto& v = scrollViews();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<ScrollView*>& ScrollView::all() { return scrollViews(); }

// ------------------------------------------------------------------------------------ Control

bool Control::isInteractable() const { return interactable && UiGroup::effectOn(object()).interactable; }

// The order is the precedence: a disabled control reports Disabled even while pressed or hovered.
Control::State Control::state() const {
    if (!isInteractable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

// ------------------------------------------------------------------------------------ Button

void Button::onPointerDown(const PointerEvent&) {
    if (!isInteractable()) return;
    pressed_ = true;
    if (targetGraphic) targetGraphic->color = pressedColor;
}

void Button::onPointerUp(const PointerEvent&) {
    // Cleared before any interactable check, so a button disabled during a press does not stay
    // pressed.
    pressed_ = false;
    if (targetGraphic) targetGraphic->color = isInteractable() ? normalColor : disabledColor;
}

void Button::onPointerClick(const PointerEvent&) {
    // A non-interactable button still catches the pointer, but does nothing.
    if (isInteractable()) onClick.raise();
}

// ------------------------------------------------------------------------------------ Toggle

std::vector<Toggle*> ToggleGroup::members() const {
    std::vector<Toggle*> out;
    // Members are the toggles that name this group, found among this object's children.
    std::vector<Toggle*> all;
    // A toggle that names this group but lies outside this object's children is not found, and so
    // takes no part in the group's rules.
    object().findAllInChildren<Toggle>(all, true);
    for (Toggle* t : all)
        if (t->group == this) out.push_back(t);
    return out;
}

// Expects the given toggle to be on already. Each other toggle's setOn(false) looks for another
// one that is on, finds this one and gives way.
void ToggleGroup::notifyOn(Toggle& toggle) {
    for (Toggle* t : members())
        if (t != &toggle && t->isOn()) t->setOn(false);
}

void Toggle::setOn(bool on) {
    // Besides skipping needless events, this ends the recursion between setOn and notifyOn.
    if (on == on_) return;
    if (!on && group && !group->allowSwitchOff) {
        // The last one on stays on unless the group allows none.
        bool another = false;
        for (Toggle* t : group->members()) another = another || (t != this && t->isOn());
        if (!another) return;
    }
    // Must come before notifyOn. If A is on and B is clicked, B is marked on first, A then may
    // switch off and raises false, and B raises true last. With the order swapped, A would see no
    // other toggle on and refuse.
    on_ = on;
    if (on && group) group->notifyOn(*this);
    onValueChanged.raise(on_);
}

void Toggle::onPointerClick(const PointerEvent&) {
    if (isInteractable()) setOn(!on_);
}

// ------------------------------------------------------------------------------------ Slider

void Slider::changed(bool notify) {
    // Runs even when the value stayed the same, because a new range moves the handle: value 3 sits
    // at 0.3 of 0..10 but at 0.6 of 0..5. It also comes before the event, so listeners see current
    // visuals.
    updateVisuals();
    if (notify) onValueChanged.raise(model_.value());
}

void Slider::setValue(float v) { changed(model_.set(v)); }
void Slider::setQuietly(float v) { model_.setQuietly(v); changed(false); }
void Slider::setNormalizedValue(float t) { changed(model_.setNormalized(t)); }
void Slider::setMin(float v) { changed(model_.setMin(v)); }
void Slider::setMax(float v) { changed(model_.setMax(v)); }
void Slider::setWholeNumbers(bool whole) { changed(model_.setWholeNumbers(whole)); }

// Writes the anchors along the slider's axis only. The fill spans 0 to t and the handle's two
// anchors meet at t; the other axis keeps its layout.
void Slider::updateVisuals() {
    const float t = model_.normalized();
    const int axis = vertical ? 1 : 0;
    if (fillRect) {
        fillRect->lo[axis] = 0.0f;
        fillRect->hi[axis] = t;
    }
    if (handleRect) {
        handleRect->lo[axis] = t;
        handleRect->hi[axis] = t;
    }
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (!isInteractable()) return;
    const UiRect* r = object().find<UiRect>();
    if (!r) return;
    const std::optional<Vector2> local = screenToLocalInRect(*r, e.position, e.camera);
    if (!local) return;
    const Rect box = r->rect();
    const int axis = vertical ? 1 : 0;
    const float span = axis ? box.height : box.width;
    if (span <= 0.0f) return;
    // Fraction along the box: with xMin -50 and width 200, a local x of 0 gives 0.25. A pointer
    // beyond either end gives a value outside 0..1, which the model clamps, so the slider holds at
    // its end.
    const float t = ((*local)[axis] - (axis ? box.yMin() : box.xMin())) / span;
    setNormalizedValue(t);
}

// ------------------------------------------------------------------------------------ ScrollView

void ScrollView::readGeometry() {
    // The public settings may change at any time, so they are copied before each use. The
    // spring-back time is not among them and stays at the model's default.
    model_.movement = movement;
    model_.horizontal = horizontal;
    model_.vertical = vertical;
    model_.inertia = inertia;
    model_.decelerationRate = decelerationRate;
    const UiRect* view = viewport ? viewport : object().find<UiRect>();
    if (!view || !content) return;
    const ScrollBounds b = scrollBounds(*view, *content);
    ScrollAxis* axes[2] = {&model_.x, &model_.y};
    for (int i = 0; i < 2; ++i) {
        axes[i]->contentSize = b.contentSize[i];
        axes[i]->viewSize = b.viewSize[i];
        // Content whose low edge lies 200 below the viewport's low edge has offset 200.
        axes[i]->offset = b.viewMin[i] - b.contentMin[i];
    }
    Canvas* canvas = object().findInParents<Canvas>();
    const float sf = canvas ? canvas->rootCanvas()->scaleFactor : 1.0f;
    // Converts pointer pixels to content units: a scale factor of 2 gives 0.5. A factor of zero or
    // less falls back to 1.
    unitsPerPixel_ = sf > 0.0f ? 1.0f / sf : 1.0f;
}

void ScrollView::writeContent() {
    const UiRect* view = viewport ? viewport : object().find<UiRect>();
    if (!view || !content) return;
    const ScrollBounds b = scrollBounds(*view, *content);
    const float offset[2] = {model_.x.offset, model_.y.offset};
    const bool on[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!on[i]) continue;
        // The inverse of the offset formula in readGeometry. Only the difference is added to the
        // position, so the anchors need not be known: going from offset 200 to 250 moves the
        // content by -50.
        const float wantMin = b.viewMin[i] - offset[i];
        content->pos[i] += wantMin - b.contentMin[i];
    }
    content->rect();
}

Vector2 ScrollView::normalizedPosition() {
    readGeometry();
    return model_.normalizedPosition();
}

void ScrollView::setNormalizedPosition(Vector2 n) {
    readGeometry();
    const Vector2 before = model_.normalizedPosition();
    // An axis that is switched off keeps its present position. The model also drops its velocity,
    // so earlier inertia does not carry on from the new place.
    model_.setNormalizedPosition({horizontal ? n.x : before.x, vertical ? n.y : before.y});
    writeContent();
    if (!(model_.normalizedPosition() == before)) onValueChanged.raise(model_.normalizedPosition());
}

void ScrollView::onDragBegin(const PointerEvent&) {
    // Read first, because beginDrag stores the offsets as the starting point for measuring speed.
    readGeometry();
    model_.beginDrag();
}

void ScrollView::onDrag(const PointerEvent& e) {
    readGeometry();
    const Vector2 before = model_.normalizedPosition();
    model_.drag(e.delta * unitsPerPixel_);
    writeContent();
    if (!(model_.normalizedPosition() == before)) onValueChanged.raise(model_.normalizedPosition());
}

void ScrollView::onDragEnd(const PointerEvent&) { model_.endDrag(); }

void ScrollView::onScroll(const PointerEvent& e) {
    readGeometry();
    const Vector2 before = model_.normalizedPosition();
    model_.beginDrag();
    // The minus sign cancels the one in drag(), so a positive scroll raises the offset, towards
    // the top or right. Going through a short drag reuses the axis switches and the clamping.
    model_.drag(-e.scrollDelta * scrollSensitivity);
    model_.endDrag();
    model_.x.velocity = model_.y.velocity = 0.0f;
    writeContent();
    if (!(model_.normalizedPosition() == before)) onValueChanged.raise(model_.normalizedPosition());
}

void ScrollView::step(float unscaledDt) {
    if (!content) return;
    const float vx = model_.x.velocity, vy = model_.y.velocity;
    readGeometry();
    model_.x.velocity = vx;
    model_.y.velocity = vy;
    // False throughout a drag, when the step only measures speed; onDrag has already moved the
    // content and raised the event.
    if (model_.update(unscaledDt)) {
        writeContent();
        onValueChanged.raise(model_.normalizedPosition());
    }
}

}  // namespace engine
