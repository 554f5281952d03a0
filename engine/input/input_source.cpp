/*
 * Turns device calls into uniform InputEvent records, appended in call order to a queue that
 * InputState::sample later walks and clears. Nothing is checked or applied here: unknown keys and
 * out-of-range indices are queued as they come and dropped in InputState::apply. The file also
 * maps between Key values and the lower-case names used in content.
 */
#include "engine/input/input_source.h"

#include <array>

namespace engine {
namespace {

// Indexed by the Key value, so the order must match the enum: Key::A is 1 and finds "a",
// Key::Alpha0 is 27 and finds "0". A name left out would shift those after it and leave a null
// pointer at the end.
constexpr std::array<const char*, static_cast<std::size_t>(Key::Count)> keyNames = {
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
    "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "space", "return", "escape", "tab", "backspace",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "up", "down", "left", "right",
};

}  // namespace

Key keyFromName(std::string_view name) {
    // Starts at 1, so "none" gives the same Key::None as an unknown name.
    for (std::size_t i = 1; i < keyNames.size(); ++i)
        if (name == keyNames[i]) return static_cast<Key>(i);
    return Key::None;
}

const char* keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < keyNames.size() ? keyNames[i] : "none";
}

// Room for a busy frame's events from the start, so a first chord of keys does not grow the queue
// in the middle of play.
InputSource::InputSource() { events_.reserve(64); }

void InputSource::push(const InputEvent& e) { events_.push_back(e); }

void InputSource::keyDown(Key key) { push({InputEvent::Kind::KeyDown, key, 0, TouchPhase::Began, {}, 0.0f}); }
void InputSource::keyUp(Key key) { push({InputEvent::Kind::KeyUp, key, 0, TouchPhase::Began, {}, 0.0f}); }
void InputSource::mouseMove(Vector2 position) {
    push({InputEvent::Kind::MouseMove, Key::None, 0, TouchPhase::Began, position, 0.0f});
}
void InputSource::mouseDelta(Vector2 delta) {
    // The movement travels in the event's position field; the kind tells apply not to treat it as
    // a place.
    push({InputEvent::Kind::MouseDelta, Key::None, 0, TouchPhase::Began, delta, 0.0f});
}
void InputSource::mouseDown(int button) { push({InputEvent::Kind::MouseDown, Key::None, button, TouchPhase::Began, {}, 0.0f}); }
void InputSource::mouseUp(int button) { push({InputEvent::Kind::MouseUp, Key::None, button, TouchPhase::Began, {}, 0.0f}); }
void InputSource::wheel(float delta) { push({InputEvent::Kind::Wheel, Key::None, 0, TouchPhase::Began, {}, delta}); }
void InputSource::touch(int id, Vector2 position, TouchPhase phase) {
    push({InputEvent::Kind::Touch, Key::None, id, phase, position, 0.0f});
}
void InputSource::gamepadAxis(int axis, float value) {
    push({InputEvent::Kind::GamepadAxis, Key::None, axis, TouchPhase::Began, {}, value});
}
void InputSource::gamepadDown(int button) { push({InputEvent::Kind::GamepadDown, Key::None, button, TouchPhase::Began, {}, 0.0f}); }
void InputSource::gamepadUp(int button) { push({InputEvent::Kind::GamepadUp, Key::None, button, TouchPhase::Began, {}, 0.0f}); }

}  // namespace engine
