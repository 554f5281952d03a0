#pragma once
// On-screen touch controls: sticks, buttons and pads laid out as UI rects in a canvas. They feed
// named axes and buttons of the engine input. A touch that begins on a control (as the UI hit
// test decides) belongs to that control until lifted, and the UI does not see it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/input_name.h"
#include "engine/math/vector2.h"

namespace engine {

class TouchRig;

class TouchControl : public Component {
    ENGINE_COMPONENT(TouchControl, Component)

public:
    bool engaged() const { return finger_ != noFinger; }
    int finger() const { return finger_; }

    // Drops the finger and zeroes the control; a held button reports one release.
    virtual void resetControl();
    // Names this control feeds (declared so that reading them is never an error).
    virtual void declareNames() const {}
    // Writes this frame's values into the engine input.
    virtual void publish() {}

    // The rig drives these.
    virtual void touchBegan(int id, Vector2 position);
    virtual void touchMoved(int id, Vector2 position, Vector2 delta);
    virtual void touchEnded(int id);
    TouchRig* rig() const;

protected:
    static constexpr int noFinger = -1000;
    int finger_ = noFinger;
};

// Value = finger offset / radius, clamped to the unit disc, with a radial dead zone; 0 on release.
class TouchStick : public TouchControl {
    ENGINE_COMPONENT(TouchStick, TouchControl)

public:
    InputName xAxis = "Horizontal";
    InputName yAxis = "Vertical";
    // Optional half axes fed 0..1 from each side of the stick.
    InputName positiveX, negativeX, positiveY, negativeY;
    float radius = 100.0f;       // pixels
    float deadZone = 0.1f;       // fraction of the radius
    bool dynamicOrigin = false;  // centre where the finger lands instead of the control's centre

    Vector2 value() const { return value_; }
    void resetControl() override;
    void declareNames() const override;
    void publish() override;
    void touchBegan(int id, Vector2 position) override;
    void touchMoved(int id, Vector2 position, Vector2 delta) override;
    void touchEnded(int id) override;

private:
    void update(Vector2 position);
    Vector2 origin_;
    Vector2 value_;
};

// Held while touched.
class TouchButton : public TouchControl {
    ENGINE_COMPONENT(TouchButton, TouchControl)

public:
    InputName buttonName = "Fire";
    bool held() const { return engaged(); }
    void resetControl() override;
    void declareNames() const override;
    void publish() override;
};

// Value = finger movement in pixels x sensitivity per frame (like the mouse axes); 0 when still.
class TouchPad : public TouchControl {
    ENGINE_COMPONENT(TouchPad, TouchControl)

public:
    InputName xAxis = "Mouse X";
    InputName yAxis = "Mouse Y";
    InputName tapButton;       // optional: held for the frame of a short tap
    float sensitivity = 0.1f;
    float tapSeconds = 0.25f;
    float tapPixels = 15.0f;

    Vector2 value() const { return value_; }
    void resetControl() override;
    void declareNames() const override;
    void publish() override;
    void touchBegan(int id, Vector2 position) override;
    void touchMoved(int id, Vector2 position, Vector2 delta) override;
    void touchEnded(int id) override;

private:
    Vector2 frameDelta_, value_, travel_;
    float heldFor_ = 0.0f;
    bool tapped_ = false, tapShown_ = false;
};

// The set of controls under one object (usually a canvas). Disabling it releases everything.
class TouchRig : public Component {
    ENGINE_COMPONENT(TouchRig, Component)

public:
    // A control by its object's name ("FireBtn", "TrackPad-0"), or null.
    TouchControl* control(const std::string& name) const;
    void resetControl(const std::string& name);
    void controls(std::vector<TouchControl*>& out) const;

    static const std::vector<TouchRig*>& all();

protected:
    void onEnable() override;
    void onDisable() override;
};

// Called by the UI system once per frame after input sampling: routes touches to controls or
// hands them back (false) for UI dispatch.
namespace touch_routing {
// A new touch at `position` landed on `hit` (the UI hit test's object, or null): true when a
// control took it.
bool began(int id, Vector2 position, class SceneObject* hit);
// True when the touch belongs to a control (or was dropped by a reset), so the UI skips it.
bool owned(int id);
void moved(int id, Vector2 position, Vector2 delta);
void ended(int id);
void publishAll(float unscaledDt);
}  // namespace touch_routing

}  // namespace engine
