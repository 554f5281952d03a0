/*
 * Each widget receives input through the handler interfaces it inherits, updates its own state and
 * then raises its public event lists. Control supplies the shared interactable test and state,
 * which Button, Toggle and Slider build on; ScrollView and PointerRelay are plain components
 * without that test. Slider and ScrollView leave their arithmetic to the models in widget_models.h
 * and add the rects and events. Links to other components are raw pointers, and the optional ones
 * may stay null.
 */
#pragma once
// UI widgets: buttons, toggles, sliders, scroll views and a pointer-event relay.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/math/color.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widget_models.h"

namespace engine {

class UiRect;
class Graphic;

// Anything the player can operate. Effective interactivity also needs every canvas group above.
class Control : public Component {
    ENGINE_COMPONENT(Control, Component)

public:
    // Worked out by state() on request, not stored.
    enum class State : std::uint8_t { Normal, Highlighted, Pressed, Disabled };

    // The control's own switch. False always disables it; true still leaves the decision to the
    // groups.
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    // Button applies these on press and release only. Hovering, or changing interactable, does not
    // recolour the graphic by itself.
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool isInteractable() const;
    State state() const;

protected:
    // Button writes this and hovered_. Toggle and Slider leave both false, so their state is
    // Normal or Disabled.
    bool pressed_ = false;
    bool hovered_ = false;
};

class Button : public Control, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler,
               public PointerEnterHandler, public PointerExitHandler {
    ENGINE_COMPONENT(Button, Control)

public:
    EventList<> onClick;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    // Recorded even while the button is disabled; state() then shows the highlight as soon as it
    // can be operated again.
    void onPointerEnter(const PointerEvent&) override { hovered_ = true; }
    void onPointerExit(const PointerEvent&) override { hovered_ = false; }
};

class Toggle;

// Keeps at most one toggle of the group on.
class ToggleGroup : public Component {
    ENGINE_COMPONENT(ToggleGroup, Component)

public:
    // When false, Toggle::setOn refuses to switch off the last toggle that is on.
    bool allowSwitchOff = false;
    // Searched anew on each call, so toggles added or regrouped later are picked up.
    std::vector<Toggle*> members() const;
    void notifyOn(Toggle& toggle);
};

class Toggle : public Control, public PointerClickHandler {
    ENGINE_COMPONENT(Toggle, Control)

public:
    EventList<bool> onValueChanged;
    // Null makes the toggle independent. Naming a group is not enough to join it: the toggle must
    // also be among the group object's children.
    ToggleGroup* group = nullptr;

    bool isOn() const { return on_; }
    void setOn(bool on);             // notifies on a change
    // Skips the group as well as the event, so the caller must keep the group to one active
    // toggle.
    void setOnQuietly(bool on) { on_ = on; }
    void onPointerClick(const PointerEvent&) override;

private:
    bool on_ = false;
};

class Slider : public Control, public PointerDownHandler, public DragHandler, public DragBeginHandler {
    ENGINE_COMPONENT(Slider, Control)

public:
    EventList<float> onValueChanged;
    UiRect* fillRect = nullptr;      // stretched from the low end to the value
    UiRect* handleRect = nullptr;    // anchored at the value
    bool vertical = false;

    float value() const { return model_.value(); }
    float minValue() const { return model_.min(); }
    float maxValue() const { return model_.max(); }
    bool wholeNumbers() const { return model_.wholeNumbers(); }
    float normalizedValue() const { return model_.normalized(); }
    void setValue(float v);
    // Still clamps and redraws; only the event is left out.
    void setQuietly(float v);
    void setNormalizedValue(float t);
    void setMin(float v);
    void setMax(float v);            // lowering it clamps the value and notifies
    void setWholeNumbers(bool whole);

    void onPointerDown(const PointerEvent& e) override;
    // Pressing, starting a drag and dragging all do the same thing: the value jumps to the
    // pointer.
    void onDragBegin(const PointerEvent& e) override { onPointerDown(e); }
    void onDrag(const PointerEvent& e) override { onPointerDown(e); }

private:
    void changed(bool notify);
    void updateVisuals();
    // Change it only through changed(), or the fill and handle fall behind the value.
    SliderValue model_;
};

// Scrolls `content` inside `viewport` on real time.
class ScrollView : public Component, public DragBeginHandler, public DragHandler, public DragEndHandler,
                   public ScrollHandler {
    ENGINE_COMPONENT(ScrollView, Component)

public:
    UiRect* content = nullptr;
    UiRect* viewport = nullptr;      // null = this object's rect
    bool horizontal = false;
    bool vertical = true;
    ScrollMovement movement = ScrollMovement::Elastic;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Content units per unit of scroll delta. The canvas scale is not applied here, unlike for
    // drags.
    float scrollSensitivity = 1.0f;
    EventList<Vector2> onValueChanged;

    // Not const, because it re-reads the layout first and so accounts for content moved or resized
    // elsewhere.
    Vector2 normalizedPosition();
    void setNormalizedPosition(Vector2 n);
    Vector2 velocity() const { return {model_.x.velocity, model_.y.velocity}; }
    // In content units per second. The next step slows it by the deceleration rate, or drops it
    // when inertia is off.
    void setVelocity(Vector2 v) { model_.x.velocity = v.x; model_.y.velocity = v.y; }
    void stopMovement() { setVelocity({}); }

    void onDragBegin(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onDragEnd(const PointerEvent& e) override;
    void onScroll(const PointerEvent& e) override;

    // The UI system steps every scroll view once per frame.
    void step(float unscaledDt);
    // Returns the live list: enabling or disabling a view while walking it can invalidate
    // iterators.
    static const std::vector<ScrollView*>& all();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    // Comes before any use of the model, and writeContent after it, since the rects hold the real
    // position between calls.
    void readGeometry();
    void writeContent();
    ScrollModel model_;
    float unitsPerPixel_ = 1.0f;
};

// Relays every pointer event to designer-bound event lists.
class PointerRelay : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler,
                     public DragBeginHandler, public DragHandler, public DragEndHandler {
    ENGINE_COMPONENT(PointerRelay, Component)

public:
    // The lists carry no arguments, so listeners learn that an event happened but not where.
    EventList<> down, up, click, dragBegan, dragged, dragEnded;
    void onPointerDown(const PointerEvent&) override { down.raise(); }
    void onPointerUp(const PointerEvent&) override { up.raise(); }
    void onPointerClick(const PointerEvent&) override { click.raise(); }
    void onDragBegin(const PointerEvent&) override { dragBegan.raise(); }
    void onDrag(const PointerEvent&) override { dragged.raise(); }
    void onDragEnd(const PointerEvent&) override { dragEnded.raise(); }
};

}  // namespace engine
