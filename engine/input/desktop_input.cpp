/*
 * Plays keyboard, mouse and gamepad input as fingers on the game's touch controls. The device
 * methods record what is held, forward the raw input to Input::source(), and latch presses or add
 * up motion for the bindings. Once a frame, frame() turns that into touches: it finds a binding's
 * control on screen, sets a finger down on it, and moves or lifts that finger later. Where a
 * button or stick control is absent, a named input is marked instead, and publishNamedInputs hands
 * over the changes. bindings_ and states_ run in parallel by index, which is why setBindings
 * rebuilds both together.
 */
#include "engine/input/desktop_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// The engine's gamepad numbering (the named inputs of content/input.json use it): buttons
// A 0, B 1, X 2, Y 3, left shoulder 4, right shoulder 5, back 6, start 7, stick clicks 8 and 9,
// guide 10, the pad's four directions 11 to 14; axes left stick 0 and 1, right stick 3 and 4,
// the pad 5 (right +1) and 6 (up +1), the triggers 8 and 9.
constexpr int kButtonIndex[] = {0, 1, 2, 3, 6, 10, 7, 8, 9, 4, 5, 11, 12, 13, 14, -1, -1};
// Indexed by PadAxis in forwardPad, so the entries must keep that enum's order.
constexpr int kAxisIndex[] = {0, 1, 3, 4, 8, 9};
constexpr int kDpadXAxis = 5, kDpadYAxis = 6;

constexpr float kStickDeadZone = 0.2f;
// A trigger counts as held above this value, not at it: 0.5 is still released.
constexpr float kTriggerHeld = 0.5f;
// A look finger lets go after this long without motion, and is set down afresh when it has
// wandered this far (it never leaves its pad, but its numbers should stay small).
constexpr float kPadIdleSeconds = 0.5f;
constexpr float kPadTravel = 4000.0f;

// Corners 0 and 2 are taken as opposite ones, so their average is the centre.
Vector2 rectCentre(const UiRect& r) {
    const auto w = r.worldCorners();
    return {(w[0].x + w[2].x) * 0.5f, (w[0].y + w[2].y) * 0.5f};
}

// A point of `rect` where a finger lands on `object` (or something under it) and not on what
// lies on top: the centre when free, else the nearest free point of a grid over the rect.
bool pressPoint(const UiRect& rect, const SceneObject& object, Vector2& out) {
    const auto w = rect.worldCorners();
    // Sorting the corners keeps x0 <= x1 and y0 <= y1 even for a mirrored rect.
    const float x0 = std::min(w[0].x, w[2].x), x1 = std::max(w[0].x, w[2].x);
    const float y0 = std::min(w[0].y, w[2].y), y1 = std::max(w[0].y, w[2].y);
    auto lands = [&](Vector2 p) {
        // Climbs from whatever the point hits to its parents, so a hit on a child, such as an icon
        // on a button, counts as a hit on the object.
        for (const SceneObject* o = uiHitTest(p); o; o = o->transform().parentObject())
            if (o == &object) return true;
        return false;
    };
    const Vector2 centre{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    if (lands(centre)) return out = centre, true;
    float best = -1.0f;
    // Tries 49 points at eighths of the rect, leaving out the edges: on an 80 by 40 rect they lie
    // 10 and 5 pixels apart. The distance is compared first, so a point that could not win skips
    // the hit test.
    for (int j = 1; j < 8; ++j)
        for (int i = 1; i < 8; ++i) {
            const Vector2 p{x0 + (x1 - x0) * i / 8.0f, y0 + (y1 - y0) * j / 8.0f};
            const float d = Vector2::distance(p, centre);
            if ((best < 0.0f || d < best) && lands(p)) {
                best = d;
                out = p;
            }
        }
    // best stays negative when no point was free, and out is then left as it was.
    return best >= 0.0f;
}

}  // namespace

DesktopInput::DesktopInput() { setBindings(DesktopBindings::defaults()); }

// Releases first, while states_ still belongs to the old table, because the fingers that are down
// need their old ids to end. Afterwards states_ has one entry per binding at the same index, which
// the loops in this class rely on.
void DesktopInput::setBindings(DesktopBindings bindings) {
    releaseAll();
    bindings_ = std::move(bindings);
    states_.assign(bindings_.bindings.size(), State{});
    for (std::size_t i = 0; i < states_.size(); ++i) states_[i].finger.id = kFingerBase + static_cast<int>(i);
}

// ------------------------------------------------------------------------------------ devices

void DesktopInput::key(Key k, bool down) {
    const auto i = static_cast<std::size_t>(k);
    // A repeated state is dropped, so the source gets one keyDown per press and no keyUp for a key
    // that was not down. This also makes a late key-up harmless after releaseDevices has already
    // sent it.
    if (k == Key::None || i >= keys_.size() || keys_[i] == down) return;
    keys_[i] = down;
    if (down) Input::source().keyDown(k);
    else Input::source().keyUp(k);
    if (!down) return;
    // Latching keeps a key that goes down and up between two frames from being lost: the next
    // frame() treats it as held and the one after lifts it. Only Button bindings latch here; a
    // stick reads its keys as they stand.
    for (std::size_t b = 0; b < bindings_.bindings.size(); ++b) {
        const DesktopBinding& d = bindings_.bindings[b];
        if (d.kind == DesktopBinding::Kind::Button && std::find(d.keys.begin(), d.keys.end(), k) != d.keys.end())
            states_[b].latched = true;
    }
}

void DesktopInput::mouseMotion(Vector2 position, Vector2 delta) {
    if (Input::cursorLock() == CursorLock::Locked) {
        // A locked cursor stays where it is; its motion drags the look pad.
        Input::source().mouseDelta(delta);
        // Motion adds up until frame() takes it, so events of (3, 0) and (2, 1) in one frame make
        // a single step of (5, 1).
        for (std::size_t b = 0; b < bindings_.bindings.size(); ++b)
            if (bindings_.bindings[b].mouseMotion) states_[b].motion += delta;
    } else {
        Input::source().mouseMove(position);
    }
}

void DesktopInput::mouseButton(int button, bool down) {
    if (button < 0 || button >= static_cast<int>(mouse_.size())) return;
    // The lock at the moment of the press decides which flag is set: bound for the bindings, raw
    // for the UI pointer. The release goes by the flags and not by the lock, so a pointer press
    // gets its mouseUp even if the cursor was locked in between.
    auto& bound = mouse_[static_cast<std::size_t>(button)];
    auto& raw = mouseRaw_[static_cast<std::size_t>(button)];
    if (down) {
        if (bound || raw) return;
        // With the cursor free a click is a pointer on the UI; locked, it presses what it is bound to.
        if (Input::cursorLock() != CursorLock::Locked) {
            raw = true;
            Input::source().mouseDown(button);
            return;
        }
        bound = true;
        for (std::size_t b = 0; b < bindings_.bindings.size(); ++b) {
            const auto& m = bindings_.bindings[b].mouseButtons;
            if (std::find(m.begin(), m.end(), button) != m.end()) states_[b].latched = true;
        }
        return;
    }
    bound = false;
    if (raw) {
        raw = false;
        Input::source().mouseUp(button);
    }
}

void DesktopInput::wheel(float delta) { Input::source().wheel(delta); }

void DesktopInput::touch(int finger, Vector2 position, TouchPhase phase) {
    // Ids from kFingerBase up belong to the fingers the bindings set down, so device fingers have
    // to stay below it to avoid a clash.
    if (finger < 0 || finger >= kFingerBase) return;
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const auto& t) { return t.first == finger; });
    if (phase == TouchPhase::Began) {
        if (it != touches_.end()) return;
        touches_.push_back({finger, position});
    } else {
        // A finger that releaseDevices cancelled is no longer listed. Its later moves and its end
        // are ignored until it goes down again.
        if (it == touches_.end()) return;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(it);
        else it->second = position;
    }
    Input::source().touch(finger, position, phase);
}

void DesktopInput::padButton(int pad, PadControl control, bool down) {
    if (pad < 0 || pad >= kMaxPads || control >= PadControl::Count) return;
    const auto c = static_cast<std::size_t>(control);
    auto& held = padButtons_[static_cast<std::size_t>(pad)][c];
    if (held == down) return;
    held = down;
    if (down)
        for (std::size_t b = 0; b < bindings_.bindings.size(); ++b) {
            const auto& p = bindings_.bindings[b].pad;
            if (std::find(p.begin(), p.end(), control) != p.end()) states_[b].latched = true;
        }
    // Needed after each change of a pad's state, since this is what compares the pads with what
    // the source was last told.
    forwardPad();
}

void DesktopInput::padAxis(int pad, PadAxis axis, float value) {
    if (pad < 0 || pad >= kMaxPads || axis >= PadAxis::Count) return;
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    // A value that is not finite reads as centred. Triggers are limited to 0 to 1 and stick axes
    // to -1 to 1.
    value = std::isfinite(value) ? std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f) : 0.0f;
    float& v = padAxes_[static_cast<std::size_t>(pad)][static_cast<std::size_t>(axis)];
    const bool wasHeld = v > kTriggerHeld;
    v = value;
    // Latches only on the way up through the threshold: 0.4 to 0.6 is a press, 0.6 to 0.9 is the
    // same press going on.
    if (trigger && !wasHeld && v > kTriggerHeld) {
        const PadControl c = axis == PadAxis::LeftTrigger ? PadControl::LeftTrigger : PadControl::RightTrigger;
        for (std::size_t b = 0; b < bindings_.bindings.size(); ++b) {
            const auto& p = bindings_.bindings[b].pad;
            if (std::find(p.begin(), p.end(), c) != p.end()) states_[b].latched = true;
        }
    }
    forwardPad();
}

void DesktopInput::padRemoved(int pad) {
    if (pad < 0 || pad >= kMaxPads) return;
    // Only this pad's state is cleared; forwardPad then works out what that changes. A button
    // another pad still holds stays down.
    padButtons_[static_cast<std::size_t>(pad)].fill(false);
    padAxes_[static_cast<std::size_t>(pad)].fill(0.0f);
    forwardPad();
}

// Pads are merged: a control is held if it is held on one of them. The triggers are judged by
// their axis values as well as by the button table.
bool DesktopInput::padHeld(PadControl c) const {
    for (int p = 0; p < kMaxPads; ++p) {
        const auto& axes = padAxes_[static_cast<std::size_t>(p)];
        if (c == PadControl::LeftTrigger && axes[static_cast<std::size_t>(PadAxis::LeftTrigger)] > kTriggerHeld) return true;
        if (c == PadControl::RightTrigger && axes[static_cast<std::size_t>(PadAxis::RightTrigger)] > kTriggerHeld) return true;
        if (c < PadControl::Count && padButtons_[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)]) return true;
    }
    return false;
}

// All pads together: the strongest deflection of an axis.
float DesktopInput::padValue(PadAxis a) const {
    float best = 0.0f;
    for (int p = 0; p < kMaxPads; ++p) {
        const float v = padAxes_[static_cast<std::size_t>(p)][static_cast<std::size_t>(a)];
        // Compared by size with the sign kept, so 0.3 on one pad and -0.8 on another give -0.8. On
        // a tie the lower slot wins.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// Sends the merged state of the pads as differences from what was last sent. A held on two pads
// gives one gamepadDown, and the gamepadUp comes when both have let go.
void DesktopInput::forwardPad() {
    InputSource& src = Input::source();
    for (std::size_t c = 0; c < sentButtons_.size(); ++c) {
        const int index = kButtonIndex[c];
        // The triggers have no button number and go out only as axes.
        if (index < 0) continue;
        const bool held = padHeld(static_cast<PadControl>(c));
        if (held == sentButtons_[c]) continue;
        sentButtons_[c] = held;
        if (held) src.gamepadDown(index);
        else src.gamepadUp(index);
    }
    auto send = [&](int index, float value) {
        float& sent = sentAxes_[static_cast<std::size_t>(index)];
        if (sent == value) return;
        sent = value;
        src.gamepadAxis(index, value);
    };
    for (std::size_t a = 0; a < static_cast<std::size_t>(PadAxis::Count); ++a)
        send(kAxisIndex[a], padValue(static_cast<PadAxis>(a)));
    // Opposite directions cancel: right and left held together give 1 - 1 = 0.
    send(kDpadXAxis, (padHeld(PadControl::DpadRight) ? 1.0f : 0.0f) - (padHeld(PadControl::DpadLeft) ? 1.0f : 0.0f));
    send(kDpadYAxis, (padHeld(PadControl::DpadUp) ? 1.0f : 0.0f) - (padHeld(PadControl::DpadDown) ? 1.0f : 0.0f));
}

void DesktopInput::focus(bool focused) {
    // A repeated report of the same focus state ends here, so the app is paused or resumed once
    // per change.
    if (focused == focused_) return;
    focused_ = focused;
    if (!focused) {
        releaseAll();
        if (!pausedApp_) {
            pausedApp_ = true;
            App::setPaused(true);
        }
    } else if (pausedApp_) {
        pausedApp_ = false;
        App::setPaused(false);
    }
}

void DesktopInput::releaseDevices() {
    // Goes through key, mouseButton and padRemoved rather than clearing the arrays, so the source
    // is told about the releases too.
    for (std::size_t k = 0; k < keys_.size(); ++k)
        if (keys_[k]) key(static_cast<Key>(k), false);
    for (int b = 0; b < static_cast<int>(mouse_.size()); ++b) mouseButton(b, false);
    for (int p = 0; p < kMaxPads; ++p) padRemoved(p);
    for (const auto& [id, at] : touches_) Input::source().touch(id, at, TouchPhase::Cancelled);
    touches_.clear();
}

void DesktopInput::releaseAll() {
    releaseDevices();
    // Clearing the latch and the motion matters as much as lifting the finger: left over, they
    // would press or drag in the next frame.
    for (State& s : states_) {
        lift(s);
        for (int slot = 0; slot < 4; ++slot) setNamed(s, slot, false);
        s.named = false;
        s.latched = s.held = false;
        s.motion = {};
    }
}

// ------------------------------------------------------------------------------------ fingers

void DesktopInput::press(State& s, Vector2 at) {
    s.finger.down = true;
    s.finger.position = at;
    // The frame of the press is kept so that frame() can hold the first move back until a later
    // one.
    s.finger.begun = frameCount();
    s.travel = {};
    s.idle = 0.0f;
    Input::source().touch(s.finger.id, at, TouchPhase::Began);
}

void DesktopInput::moveTo(State& s, Vector2 at) {
    if (!s.finger.down || at == s.finger.position) return;
    s.finger.position = at;
    Input::source().touch(s.finger.id, at, TouchPhase::Moved);
}

void DesktopInput::lift(State& s) {
    if (!s.finger.down) return;
    s.finger.down = false;
    // Ends at the last position sent, so lifting does not drag the control.
    Input::source().touch(s.finger.id, s.finger.position, TouchPhase::Ended);
    // The next press is another finger, so the lift and a new press never meet in one frame.
    s.finger.id += static_cast<int>(states_.size());
    if (s.finger.id > kFingerBase + 100000) s.finger.id = kFingerBase + static_cast<int>(&s - states_.data());
}

// Only notes what is wanted; publishNamedInputs compares it with namedShown and passes on the
// difference.
void DesktopInput::setNamed(State& s, int slot, bool held) { s.namedHeld[slot] = held; }

// Found gives a point to press in at. Covered means a control exists but cannot be pressed now,
// because something lies over it or its button is not interactable. Missing means there is none.
// The callers keep the last two apart: a named input stands in only for Missing, so it cannot get
// round a control that is blocked.
DesktopInput::Target DesktopInput::findTarget(const DesktopBinding& b, Vector2& at, TouchControl** control) {
    *control = nullptr;
    bool present = false;
    for (const std::string& name : b.controls) {
        for (TouchRig* rig : TouchRig::all()) {
            if (!rig->isActiveAndEnabled()) continue;
            scratch_.clear();
            rig->controls(scratch_);
            for (TouchControl* c : scratch_) {
                if (c->object().name() != name || !c->isActiveAndEnabled()) continue;
                const UiRect* r = c->object().find<UiRect>();
                if (!r) continue;
                present = true;
                // A covered control does not end the search, as another of the same name, or the
                // next name in the list, may be free.
                if (!pressPoint(*r, c->object(), at)) continue;
                *control = c;
                return Target::Found;
            }
        }
        // A UI button of that name (the pause and resume buttons): tapped where it shows.
        for (Graphic* g : Graphic::all()) {
            SceneObject& o = g->object();
            if (o.name() != name || !g->isActiveAndEnabled()) continue;
            const Button* button = o.findInParents<Button>();
            const UiRect* r = o.find<UiRect>();
            if (!button || !r) continue;
            present = true;
            if (button->isInteractable() && pressPoint(*r, o, at)) return Target::Found;
        }
    }
    return present ? Target::Covered : Target::Missing;
}

bool DesktopInput::buttonActive(const DesktopBinding& b, const State& s) const {
    // A latched press counts even though the key or button may be up again by now.
    if (s.latched) return true;
    for (Key k : b.keys)
        if (keys_[static_cast<std::size_t>(k)]) return true;
    for (int m : b.mouseButtons)
        if (m >= 0 && m < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(m)]) return true;
    for (PadControl c : b.pad)
        if (padHeld(c)) return true;
    return false;
}

Vector2 DesktopInput::padStick(PadStick stick) const {
    if (stick == PadStick::None) return {};
    const bool left = stick == PadStick::Left;
    // Device sticks point down for positive y; the screen's y is up.
    Vector2 v{padValue(left ? PadAxis::LeftX : PadAxis::RightX), -padValue(left ? PadAxis::LeftY : PadAxis::RightY)};
    const float m = v.magnitude();
    // The dead zone goes by length, not by axis: (0.19, 0) is ignored, while (0.15, 0.15) has
    // length 0.21 and passes. Beyond length 1 the vector is scaled back, so (1, 1) becomes about
    // (0.71, 0.71).
    if (m < kStickDeadZone) return {};
    return m > 1.0f ? v / m : v;
}

Vector2 DesktopInput::stickDirection(const DesktopBinding& b) const {
    auto held = [&](Key k) { return k != Key::None && keys_[static_cast<std::size_t>(k)]; };
    Vector2 v{(held(b.right) ? 1.0f : 0.0f) - (held(b.left) ? 1.0f : 0.0f),
              (held(b.up) ? 1.0f : 0.0f) - (held(b.down) ? 1.0f : 0.0f)};
    const float m = v.magnitude();
    // Keys win over the gamepad stick and give full tilt: up and right together make about (0.71,
    // 0.71). Opposite keys cancel to zero, and the gamepad stick is then read.
    if (m > 0.0f) return v / m;
    return padStick(b.padStick);
}

void DesktopInput::frame(float unscaledDt) {
    const bool locked = Input::cursorLock() == CursorLock::Locked;
    // The cursor came free: what the mouse held through the lock lets go.
    if (locked_ && !locked) mouse_.fill(false);
    locked_ = locked;
    for (std::size_t i = 0; i < bindings_.bindings.size(); ++i) {
        const DesktopBinding& b = bindings_.bindings[i];
        State& s = states_[i];
        Vector2 at;
        TouchControl* control = nullptr;
        switch (b.kind) {
            case DesktopBinding::Kind::Button: {
                const bool active = buttonActive(b, s);
                // Used up once read, so a quick tap is pressed in this frame and lifted in the
                // next.
                s.latched = false;
                // The target is looked for only when the press starts. If it is Covered, held
                // still becomes true below, so nothing more is tried until the input is let go and
                // pressed again.
                if (active && !s.held) {
                    const Target t = findTarget(b, at, &control);
                    if (t == Target::Found) press(s, at);
                    else if (t == Target::Missing && !b.input.empty()) s.named = true;
                } else if (!active && s.held) {
                    lift(s);
                    s.named = false;
                }
                s.held = active;
                setNamed(s, 0, s.named);
                break;
            }
            case DesktopBinding::Kind::Stick: {
                const Vector2 dir = stickDirection(b);
                const bool active = !(dir == Vector2());
                if (active && !s.held) {
                    const Target t = findTarget(b, at, &control);
                    if (t == Target::Found) {
                        press(s, at);
                        // A stick with a fixed centre measures from it; a floating one from the press.
                        const auto* stick = dynamic_cast<const TouchStick*>(control);
                        const UiRect* r = control->object().find<UiRect>();
                        s.origin = stick && !stick->dynamicOrigin && r ? rectCentre(*r) : at;
                        // 100 pixels stand in for a control that gives no radius of its own.
                        s.radius = stick && stick->radius > 0.0f ? stick->radius : 100.0f;
                    } else if (t == Target::Missing) {
                        s.named = true;
                    }
                } else if (!active && s.held) {
                    lift(s);
                    s.named = false;
                }
                s.held = active;
                // The first move waits for a frame after the press, so the control sees the finger
                // land before it moves. From origin (200, 200) with radius 100, a direction of
                // (0.71, 0.71) puts the finger at (271, 271).
                if (s.finger.down && frameCount() > s.finger.begun) moveTo(s, s.origin + dir * s.radius);
                // A diagonal has 0.71 on both axes, so it holds two named buttons at once, while a
                // slight lean of 0.3 holds none.
                constexpr float on = 0.35f;
                setNamed(s, 0, s.named && dir.y > on);
                setNamed(s, 1, s.named && dir.y < -on);
                setNamed(s, 2, s.named && dir.x < -on);
                setNamed(s, 3, s.named && dir.x > on);
                break;
            }
            case DesktopBinding::Kind::Pad: {
                // Mouse motion counts only under the lock. It is cleared either way, so old motion
                // cannot jump in later.
                Vector2 delta = locked ? s.motion : Vector2();
                s.motion = {};
                // The speed is multiplied by the frame time, so turning does not depend on the
                // frame rate: full tilt at 900 over 0.02 seconds moves 18 pixels.
                delta += padStick(b.padStick) * (b.speed * unscaledDt);
                if (!(delta == Vector2())) {
                    s.idle = 0.0f;
                    if (!s.finger.down) {
                        // The motion that sets the finger down is not applied; dragging starts
                        // with the motion of a later frame. If no free point is found, the search
                        // is repeated on the next frame with motion.
                        if (findTarget(b, at, &control) == Target::Found) press(s, at);
                    } else if (frameCount() > s.finger.begun) {
                        moveTo(s, s.finger.position + delta);
                        s.travel += delta;
                        // travel is the net offset since the press, so moves back and forth cancel
                        // out. After the lift, the next motion presses again at a fresh point of
                        // the pad.
                        if (s.travel.magnitude() > kPadTravel) lift(s);
                    }
                } else if (s.finger.down) {
                    s.idle += unscaledDt;
                    // idle restarts with each motion, so only an unbroken pause lifts the finger.
                    if (s.idle > kPadIdleSeconds) lift(s);
                }
                break;
            }
        }
    }
}

void DesktopInput::publishNamedInputs() {
    InputState& in = Input::state();
    for (std::size_t i = 0; i < bindings_.bindings.size(); ++i) {
        const DesktopBinding& b = bindings_.bindings[i];
        State& s = states_[i];
        // The slots must match those frame() fills: a button uses slot 0 alone, a stick uses up,
        // down, left and right in this order.
        const std::string* names[4] = {&b.input, nullptr, nullptr, nullptr};
        if (b.kind == DesktopBinding::Kind::Stick) {
            names[0] = &b.inputUp, names[1] = &b.inputDown, names[2] = &b.inputLeft, names[3] = &b.inputRight;
        }
        for (int slot = 0; slot < 4; ++slot) {
            const bool held = s.namedHeld[slot];
            // Only changes are written, so between a press and its release this leaves the named
            // button alone.
            if (held == s.namedShown[slot]) continue;
            s.namedShown[slot] = held;
            if (names[slot] && !names[slot]->empty()) in.setBoundButton(*names[slot], held);
        }
    }
}

}  // namespace engine
