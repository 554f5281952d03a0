/*
 * Parses named bindings from JSON and turns queued raw events into the state that game code
 * queries. Names are interned to small ids, and an id indexes slots_, where a slot lists the
 * bindings of that name and holds the state of an on-screen or externally fed control. sample()
 * ages last frame's state, applies the queue, then advances the axes; queries combine the slot's
 * control with its device bindings. setMap must run before bound names resolve, and slots, axis
 * states and map indices have to stay in step.
 */
#include "engine/input/input_state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/data/content_read.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

// A second tap counts as a multi-tap within this time and distance of the previous one.
constexpr double multiTapSeconds = 0.5;
constexpr float multiTapPixels = 40.0f;

// A value without text leaves out untouched, so the binding keeps its default key. An unknown name
// sets Key::None and marks the value wrong.
void readKey(const StoredValue& v, Key& out) {
    const std::optional<std::string> name = v.asText();
    if (!name) return;
    out = keyFromName(*name);
    if (out == Key::None) v.markWrong("a key name expected, unknown key \"" + *name + "\" found");
}

void readIndices(const StoredValue& list, int count, std::vector<int>& out) {
    if (!list.expectArray()) return;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto v = list.element(i).asInteger(0, count - 1)) out.push_back(static_cast<int>(*v));
}

// Names interned for the whole process (content names and the few the code reads).
struct NameTable {
    // Transparent hashing lets find() take a string_view, so looking up a known name builds no
    // std::string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, InputId, Hash, std::equal_to<>> ids;
    // An id is the index of its name here. The empty string takes index 0, so the first real name
    // gets id 1.
    std::vector<std::string> names{std::string()};  // index 0: None
};

NameTable& names() {
    static NameTable* t = new NameTable();  // ids outlive every engine reset
    return *t;
}

}  // namespace

InputId inputId(std::string_view name) {
    if (name.empty()) return InputId::None;
    NameTable& t = names();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    // Taken before the name is appended, when the size equals the index the name is about to get.
    const auto id = static_cast<InputId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// An id outside the table gives the empty name. The reference points into the table's vector, so
// it is good only until a new name is interned.
const std::string& inputName(InputId id) {
    const NameTable& t = names();
    const auto i = static_cast<std::size_t>(id);
    return i < t.names.size() ? t.names[i] : t.names[0];
}

// Reading goes on past a bad entry so that one run can collect several errors. The result is built
// in a local map and moved to out only when there are none; on failure the caller's map is
// unchanged.
bool InputMap::parse(std::string_view jsonText, InputMap& out, std::string* error) {
    const StoredDocument doc = StoredDocument::content(jsonText);
    const StoredValue root = doc.root();
    InputMap map;
    const StoredValue buttons = root.member("buttons");
    if (buttons.expectArray()) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const StoredValue b = buttons.element(i);
            if (!b.expectObject()) continue;
            ButtonBinding binding;
            binding.name = requiredMember(b, "name").asText().value_or("");
            const StoredValue keys = b.member("keys");
            if (keys.expectArray()) {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    Key key = Key::None;
                    readKey(keys.element(k), key);
                    if (key != Key::None) binding.keys.push_back(key);
                }
            }
            readIndices(b.member("mouse"), mouseButtonCount, binding.mouseButtons);
            readIndices(b.member("gamepad"), gamepadButtonCount, binding.gamepadButtons);
            map.buttons.push_back(std::move(binding));
        }
    }
    const StoredValue axes = root.member("axes");
    if (axes.expectArray()) {
        for (std::size_t i = 0; i < axes.size(); ++i) {
            const StoredValue a = axes.element(i);
            if (!a.expectObject()) continue;
            AxisBinding binding;
            binding.name = requiredMember(a, "name").asText().value_or("");
            readKey(a.member("positive"), binding.positive);
            readKey(a.member("negative"), binding.negative);
            readKey(a.member("altPositive"), binding.altPositive);
            readKey(a.member("altNegative"), binding.altNegative);
            if (auto which = a.choice("mouse", {"x", "y", "wheel"})) {
                binding.source = *which == "x"   ? AxisBinding::Source::MouseX
                                 : *which == "y" ? AxisBinding::Source::MouseY
                                                 : AxisBinding::Source::Wheel;
            }
            // Read after "mouse", so a gamepad axis wins when an entry gives both. With neither,
            // the source stays at the binding's default.
            if (auto g = a.integer("gamepadAxis", 0, gamepadAxisCount - 1)) {
                binding.source = AxisBinding::Source::Gamepad;
                binding.gamepadAxis = static_cast<int>(*g);
            }
            binding.gravity = readFloat(a.member("gravity"), binding.gravity, 0.0f);
            binding.sensitivity = readFloat(a.member("sensitivity"), binding.sensitivity, 0.0f);
            binding.deadZone = static_cast<float>(a.number("deadZone", 0.0, 1.0).value_or(binding.deadZone));
            binding.snap = a.flag("snap").value_or(binding.snap);
            binding.invert = a.flag("invert").value_or(binding.invert);
            map.axes.push_back(std::move(binding));
        }
    }
    const std::string errors = contentErrors("input.json", doc);
    if (!errors.empty()) {
        if (error) *error = errors;
        return false;
    }
    out = std::move(map);
    return true;
}

// Slots are emptied of bindings but not removed, because they also hold control state that must
// survive a new map. The lists store indices into map_, so old ones would point at the wrong
// bindings. Bindings sharing a name land in the same slot and are combined by the queries; a
// binding with an empty name gets no slot.
void InputState::setMap(InputMap map) {
    map_ = std::move(map);
    for (Slot& slot : slots_) {
        slot.buttons.clear();
        slot.axes.clear();
    }
    for (std::size_t i = 0; i < map_.buttons.size(); ++i)
        if (InputId id = inputId(map_.buttons[i].name); id != InputId::None)
            slotFor(id).buttons.push_back(static_cast<int>(i));
    for (std::size_t i = 0; i < map_.axes.size(); ++i)
        if (InputId id = inputId(map_.axes[i].name); id != InputId::None)
            slotFor(id).axes.push_back(static_cast<int>(i));
    // Runs parallel to map_.axes: the same index finds an axis's binding and its smoothed value.
    axisStates_.assign(map_.axes.size(), AxisState{});
}

// Grows the table on demand: id 7 with three slots resizes it to eight. Growing can move the
// slots, so a reference from here must not be kept across another call.
InputState::Slot& InputState::slotFor(InputId id) {
    const auto i = static_cast<std::size_t>(id);
    if (i >= slots_.size()) slots_.resize(i + 1);
    return slots_[i];
}

// Lets go of held input without forgetting the setup: bindings and declared controls stay, as do
// the mouse position, the clock and the last tap.
void InputState::reset() {
    keys_ = {};
    mouse_ = {};
    pad_ = {};
    padAxes_.fill(0.0f);
    mouseDelta_ = {};
    wheel_ = 0.0f;
    touches_.clear();
    axisStates_.assign(map_.axes.size(), AxisState{});
    for (Slot& slot : slots_) slot.control = Virtual{};
}

// The order matters: ageing must come before the events, or this frame's changes would be wiped,
// and axes come last so that they see the keys and deltas just applied.
void InputState::sample(InputSource& source, float unscaledDt) {
    clock_ += unscaledDt;
    keys_.beginFrame();
    mouse_.beginFrame();
    pad_.beginFrame();
    mouseDelta_ = {};
    wheel_ = 0.0f;
    // Touches that ended last frame go; the rest stand still until an event moves them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    for (Slot& slot : slots_) {
        Virtual& v = slot.control;
        // Remembers the hold as it stood before this frame's changes; buttonPressed and
        // buttonReleased compare against it. A release left pending during the last frame becomes
        // this frame's pulse and is gone at the next sampling.
        v.wasHeld = v.held;
        v.releasePulse = v.pendingRelease;
        v.pendingRelease = false;
    }

    for (const InputEvent& e : source.pending()) apply(e);
    source.clear();

    for (std::size_t i = 0; i < map_.axes.size(); ++i) {
        const AxisBinding& a = map_.axes[i];
        float& value = axisStates_[i].value;
        // Mouse, wheel and gamepad axes take their raw value directly; just the key axes are
        // smoothed over time.
        if (a.source != AxisBinding::Source::Keys) {
            value = rawValue(a);
            continue;
        }
        float target = keyTarget(a);
        if (a.invert) target = -target;
        if (target != 0.0f) {
            // Snap drops the old value when the direction turns. With value 0.6, target -1,
            // sensitivity 3 and a 0.1 s step, the axis goes to -0.3; without snap it would only
            // come down to 0.3.
            if (a.snap && value != 0.0f && (value > 0.0f) != (target > 0.0f)) value = 0.0f;
            value = mathf::moveTowards(value, target, a.sensitivity * unscaledDt);
        } else {
            // Also reached when opposite keys are held together, since their target is 0.
            value = mathf::moveTowards(value, 0.0f, a.gravity * unscaledDt);
        }
    }
}

void InputState::apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown: if (e.key != Key::None && e.key < Key::Count) keys_.down(index(e.key)); break;
        case K::KeyUp: if (e.key != Key::None && e.key < Key::Count) keys_.up(index(e.key)); break;
        case K::MouseMove:
            // Measured from the last known position and summed, so moves from x 10 to 14 and then
            // 20 in one frame give a delta of 10.
            mouseDelta_ += e.position - mousePosition_;
            mousePosition_ = e.position;
            break;
        case K::MouseDelta: mouseDelta_ += e.position; break;
        case K::MouseDown: if (validMouse(e.index)) mouse_.down(e.index); break;
        case K::MouseUp: if (validMouse(e.index)) mouse_.up(e.index); break;
        case K::Wheel: wheel_ += e.value; break;
        case K::GamepadAxis:
            // Unlike the wheel and mouse delta, an axis value stays until another event changes
            // it.
            if (e.index >= 0 && e.index < gamepadAxisCount) padAxes_[static_cast<std::size_t>(e.index)] = e.value;
            break;
        case K::GamepadDown: if (validPad(e.index)) pad_.down(e.index); break;
        case K::GamepadUp: if (validPad(e.index)) pad_.up(e.index); break;
        case K::Touch: {
            // Skips touches already over, so an id reused within the same frame starts a new touch
            // instead of reviving the ended one.
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) {
                return t.id == e.index && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
            });
            if (e.phase == TouchPhase::Began) {
                if (it != touches_.end()) break;   // a finger cannot begin twice
                Touch t;
                t.id = e.index;
                t.position = e.position;
                // The gap runs from the end of the last tap to this beginning. After a first tap
                // ending at 2.0 s, a touch at 2.4 s and 30 pixels away has tapCount 2; at 2.6 s it
                // is back to 1. A negative lastTapTime_ never matches.
                const bool quick = lastTapTime_ >= 0.0 && clock_ - lastTapTime_ <= multiTapSeconds &&
                                   Vector2::distance(lastTapPosition_, e.position) <= multiTapPixels;
                t.tapCount = quick ? lastTapCount_ + 1 : 1;
                touches_.push_back(t);
                break;
            }
            if (it == touches_.end()) break;
            it->delta += e.position - it->position;
            it->position = e.position;
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
                // The touch stays listed with this phase until the next sampling removes it, so
                // readers get one frame to see the end. One that begins and ends in the same frame
                // shows just the end.
                it->phase = e.phase;
                // A cancelled touch is no tap and leaves the multi-tap memory alone.
                if (e.phase == TouchPhase::Ended) {
                    lastTapTime_ = clock_;
                    lastTapPosition_ = e.position;
                    lastTapCount_ = it->tapCount;
                }
            } else if (it->phase != TouchPhase::Began) {
                // A touch that began in this sampling is not changed here: it keeps Began for its
                // first frame even if it has already moved.
                it->phase = e.phase == TouchPhase::Stationary ? TouchPhase::Stationary : TouchPhase::Moved;
            }
            break;
        }
    }
}

// Finds a touch in its last frame too. The pointer goes into touches_, so it must not be kept past
// the next sampling or reset.
const Touch* InputState::touchById(int id) const {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

float InputState::gamepadAxis(int axis) const {
    return axis >= 0 && axis < gamepadAxisCount ? padAxes_[static_cast<std::size_t>(axis)] : 0.0f;
}

bool InputState::deviceHeld(const ButtonBinding& b) const {
    for (Key k : b.keys) if (key(k)) return true;
    for (int m : b.mouseButtons) if (mouseButton(m)) return true;
    for (int g : b.gamepadButtons) if (gamepadButton(g)) return true;
    return false;
}
// Edges are taken per key or button, not for the binding as a whole: a second bound key going down
// counts as a press even while the first is held.
bool InputState::devicePressed(const ButtonBinding& b) const {
    for (Key k : b.keys) if (keyPressed(k)) return true;
    for (int m : b.mouseButtons) if (mouseButtonPressed(m)) return true;
    for (int g : b.gamepadButtons) if (validPad(g) && pad_.pressed[g]) return true;
    return false;
}
bool InputState::deviceReleased(const ButtonBinding& b) const {
    for (Key k : b.keys) if (keyReleased(k)) return true;
    for (int m : b.mouseButtons) if (mouseButtonReleased(m)) return true;
    for (int g : b.gamepadButtons) if (validPad(g) && pad_.released[g]) return true;
    return false;
}

// Gives -1, 0 or 1. The main and alternative keys of a side count once together, and both sides
// held cancel out.
float InputState::keyTarget(const AxisBinding& a) const {
    const bool pos = (a.positive != Key::None && key(a.positive)) || (a.altPositive != Key::None && key(a.altPositive));
    const bool neg = (a.negative != Key::None && key(a.negative)) || (a.altNegative != Key::None && key(a.altNegative));
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

// Sensitivity scales the mouse and wheel but not the gamepad, whose value passes unscaled outside
// the dead zone: with a dead zone of 0.2, 0.19 gives 0 and 0.25 stays 0.25.
float InputState::rawValue(const AxisBinding& a) const {
    float v = 0.0f;
    switch (a.source) {
        case AxisBinding::Source::Keys: v = keyTarget(a); break;
        case AxisBinding::Source::MouseX: v = mouseDelta_.x * a.sensitivity; break;
        case AxisBinding::Source::MouseY: v = mouseDelta_.y * a.sensitivity; break;
        case AxisBinding::Source::Wheel: v = wheel_ * a.sensitivity; break;
        case AxisBinding::Source::Gamepad: {
            const float g = gamepadAxis(a.gamepadAxis);
            v = std::fabs(g) < a.deadZone ? 0.0f : g;
            break;
        }
    }
    return a.invert ? -v : v;
}

// Marks the name as having a control, which makes it known to the queries without any binding in
// the map. The pointer is for immediate use, as a later slotFor may move the slots.
InputState::Virtual* InputState::virtualFor(InputId id) {
    if (id == InputId::None) return nullptr;
    Slot& slot = slotFor(id);
    slot.hasVirtual = true;
    return &slot.control;
}

void InputState::declareVirtual(InputId id) { virtualFor(id); }
// The control and the external binding keep separate flags and the button is held while either is
// set, so letting go of one does not cut off the other.
void InputState::setVirtualButton(InputId id, bool held) {
    if (Virtual* v = virtualFor(id)) {
        v->byControl = held;
        v->held = v->byControl || v->byBinding;
    }
}
void InputState::setBoundButton(InputId id, bool held) {
    if (Virtual* v = virtualFor(id)) {
        v->byBinding = held;
        v->held = v->byControl || v->byBinding;
    }
}
// Unlike setting the button to false, this delays the release edge. A release in the middle of
// frame 5 ends the hold at once, but buttonReleased stays quiet about it until frame 6, when
// sample() turns pendingRelease into releasePulse; by frame 7 it is gone.
void InputState::releaseVirtualButton(InputId id) {
    Virtual* v = virtualFor(id);
    if (!v) return;
    v->byControl = false;
    if (v->byBinding) return;  // still held by its key
    // Reported as released for the whole next frame, so every reader sees it exactly once.
    if (v->held) v->pendingRelease = true;
    v->held = false;
}
// While engaged, the control overrides the bound axes even at 0; once disengaged, the queries fall
// back to the bindings.
void InputState::setVirtualAxis(InputId id, float value, bool engaged) {
    Virtual* v = virtualFor(id);
    if (!v) return;
    v->value = engaged ? value : 0.0f;
    v->engaged = engaged;
}

// A binding must be of the kind asked for, so a name bound just as an axis is unknown as a button,
// while a control makes the name valid for both.
const InputState::Slot* InputState::known(InputId id, bool isAxis) const {
    const Slot* s = slot(id);
    if (s && (s->hasVirtual || !(isAxis ? s->axes : s->buttons).empty())) return s;
    const auto i = static_cast<std::size_t>(id);
    if (i >= reported_.size()) reported_.resize(i + 1);
    if (!reported_[i]) {
        // One flag per id, shared by button and axis queries, keeps a name polled each frame from
        // flooding the log.
        reported_[i] = true;
        logError([&] { return "Input name \"" + inputName(id) + "\" is not set up"; });
    }
    return nullptr;
}

bool InputState::button(InputId id) const {
    const Slot* s = known(id, false);
    if (!s) return false;
    if (s->hasVirtual && s->control.held) return true;
    for (int i : s->buttons)
        if (deviceHeld(map_.buttons[static_cast<std::size_t>(i)])) return true;
    return false;
}

bool InputState::buttonPressed(InputId id) const {
    const Slot* s = known(id, false);
    if (!s) return false;
    // A control set after sampling reads as pressed for the rest of that frame; the next sampling
    // copies held into wasHeld and ends the edge.
    if (s->hasVirtual && s->control.held && !s->control.wasHeld) return true;
    for (int i : s->buttons)
        if (devicePressed(map_.buttons[static_cast<std::size_t>(i)])) return true;
    return false;
}

bool InputState::buttonReleased(InputId id) const {
    const Slot* s = known(id, false);
    if (!s) return false;
    const Virtual& v = s->control;
    // Two ways to a release: the delayed pulse, or a plain drop from held since sampling. The
    // pendingRelease test keeps the delayed kind from being reported in both frames.
    if (s->hasVirtual && (v.releasePulse || (!v.held && v.wasHeld && !v.pendingRelease))) return true;
    for (int i : s->buttons)
        if (deviceReleased(map_.buttons[static_cast<std::size_t>(i)])) return true;
    return false;
}

float InputState::axis(InputId id) const {
    const Slot* s = known(id, true);
    if (!s) return 0.0f;
    if (s->hasVirtual && s->control.engaged) return s->control.value;
    float best = 0.0f;
    for (int i : s->axes) {
        const float value = axisStates_[static_cast<std::size_t>(i)].value;
        // The strongest binding wins with its sign: 0.4 and -0.9 give -0.9. On equal strength the
        // earlier one in the map stays.
        if (std::fabs(value) > std::fabs(best)) best = value;
    }
    return best;
}

// Works the value out from the current device state, so a held key gives a full 1 or -1 at once
// where axis() is still ramping up.
float InputState::axisRaw(InputId id) const {
    const Slot* s = known(id, true);
    if (!s) return 0.0f;
    if (s->hasVirtual && s->control.engaged) return s->control.value;
    float best = 0.0f;
    for (int i : s->axes) {
        const float value = rawValue(map_.axes[static_cast<std::size_t>(i)]);
        if (std::fabs(value) > std::fabs(best)) best = value;
    }
    return best;
}

}  // namespace engine
