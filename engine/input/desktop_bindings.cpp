/*
 * Builds the table that ties keys, mouse buttons and gamepad controls to on-screen controls. load
 * starts from defaults() and goes through the JSON entries one by one: readEntry fills a fresh
 * binding, which then replaces the one of the same name or is appended. A bad entry is reported
 * and skipped without touching the table, so the caller gets a usable table whatever the text
 * holds. DesktopInput takes the result through setBindings and keeps one state per binding, by
 * position.
 */
#include "engine/input/desktop_bindings.h"

#include <array>

#include "engine/data/json.h"

namespace engine {
namespace {

// Indexed by PadControl, so the order must match the enum. The array size comes from Count: a name
// left out would leave a null pointer at the end, which padControlFromName would then compare
// against.
constexpr std::array<const char*, static_cast<std::size_t>(PadControl::Count)> kPadNames = {
    "a", "b", "x", "y", "back", "guide", "start", "left stick", "right stick", "left shoulder", "right shoulder",
    "dpad up", "dpad down", "dpad left", "dpad right", "left trigger", "right trigger",
};

// kind is not set here; it stays at the struct's default, Button.
DesktopBinding button(const char* name, std::vector<std::string> controls, std::vector<Key> keys,
                      std::vector<int> mouse, std::vector<PadControl> pad, const char* input) {
    DesktopBinding b;
    b.name = name;
    b.controls = std::move(controls);
    b.keys = std::move(keys);
    b.mouseButtons = std::move(mouse);
    b.pad = std::move(pad);
    b.input = input;
    return b;
}

// Reads one entry into `b` (its name set); false with `why`.
bool readEntry(const JsonValue& e, DesktopBinding& b, std::string& why) {
    if (const JsonValue* c = e.find("controls")) {
        // The comma form used throughout here stores the reason in why and then returns false.
        if (!c->isArray()) return why = "\"controls\" is not a list of names", false;
        for (const JsonValue& n : c->items()) {
            if (!n.isString() || n.asString().empty()) return why = "\"controls\" holds something other than a name", false;
            b.controls.push_back(n.asString());
        }
    }
    // Key::None doubles as the failure mark: an unknown name and a value that is not a string both
    // end there and set why.
    auto keyOf = [&](const JsonValue& v, Key& out) {
        out = v.isString() ? keyFromName(v.asString()) : Key::None;
        if (out == Key::None) why = "unknown key " + (v.isString() ? "\"" + v.asString() + "\"" : std::string("(not a name)"));
        return out != Key::None;
    };
    auto stickOf = [&](const JsonValue& v) {
        const std::string s = v.asString();
        if (s == "left") b.padStick = PadStick::Left;
        else if (s == "right") b.padStick = PadStick::Right;
        else return why = "unknown gamepad stick \"" + s + "\" (left or right)", false;
        return true;
    };
    const JsonValue* mouse = e.find("mouse");
    // The kind follows from the fields present. "stick" is looked at first, then a "mouse" that is
    // a string, and the rest are buttons. Fields of another kind are not read, so "keys" next to
    // "stick" has no effect.
    if (const JsonValue* stick = e.find("stick")) {
        b.kind = DesktopBinding::Kind::Stick;
        if (!stick->isObject()) return why = "\"stick\" is not an object of four keys", false;
        // The pairs point into b, so a direction found in the file goes straight to its field. An
        // absent one keeps Key::None, which DesktopInput::stickDirection treats as not held.
        const std::pair<const char*, Key*> dirs[] = {{"up", &b.up}, {"down", &b.down}, {"left", &b.left}, {"right", &b.right}};
        for (const auto& [dir, key] : dirs)
            if (const JsonValue* k = stick->find(dir); k && !keyOf(*k, *key)) return false;
        if (const JsonValue* in = e.find("inputs")) {
            if (!in->isObject()) return why = "\"inputs\" is not an object of four names", false;
            const std::pair<const char*, std::string*> names[] = {
                {"up", &b.inputUp}, {"down", &b.inputDown}, {"left", &b.inputLeft}, {"right", &b.inputRight}};
            for (const auto& [dir, name] : names)
                if (const JsonValue* n = in->find(dir)) *name = n->asString();
        }
    } else if (mouse && mouse->isString()) {
        if (mouse->asString() != "motion") return why = "unknown mouse drive \"" + mouse->asString() + "\" (motion)", false;
        b.kind = DesktopBinding::Kind::Pad;
        b.mouseMotion = true;
        if (const JsonValue* s = e.find("speed")) {
            b.speed = s->asFloat(b.speed);
            // Written as a negated >= so that NaN is refused along with negative numbers. Zero
            // passes, and the gamepad stick then adds no motion.
            if (!s->isNumber() || !(b.speed >= 0.0f)) return why = "\"speed\" is not a number of pixels a second", false;
        }
    } else {
        // The lists are optional. A button entry with no keys, mouse or gamepad is accepted,
        // though no device can then press it.
        b.kind = DesktopBinding::Kind::Button;
        if (const JsonValue* keys = e.find("keys")) {
            if (!keys->isArray()) return why = "\"keys\" is not a list", false;
            for (const JsonValue& k : keys->items()) {
                Key key = Key::None;
                if (!keyOf(k, key)) return false;
                b.keys.push_back(key);
            }
        }
        if (mouse) {
            if (!mouse->isArray()) return why = "\"mouse\" is not a list of buttons or \"motion\"", false;
            for (const JsonValue& m : mouse->items()) {
                const std::string s = m.asString();
                // These numbers must agree with those windowEvent passes to mouseButton.
                if (s == "left") b.mouseButtons.push_back(0);
                else if (s == "right") b.mouseButtons.push_back(1);
                else if (s == "middle") b.mouseButtons.push_back(2);
                else return why = "unknown mouse button \"" + s + "\"", false;
            }
        }
        if (const JsonValue* pad = e.find("gamepad")) {
            if (!pad->isArray()) return why = "\"gamepad\" is not a list", false;
            for (const JsonValue& p : pad->items()) {
                const PadControl c = padControlFromName(p.asString());
                // One unknown name rejects the whole entry, including the controls already read
                // from it.
                if (c == PadControl::Count) return why = "unknown gamepad control \"" + p.asString() + "\"", false;
                b.pad.push_back(c);
            }
        }
        if (const JsonValue* in = e.find("input")) {
            if (!in->isString()) return why = "\"input\" is not a name", false;
            b.input = in->asString();
        }
    }
    // Read last because it needs the kind settled above: a stick or pad binding takes it, a button
    // refuses it.
    if (const JsonValue* s = e.find("gamepadStick")) {
        if (b.kind == DesktopBinding::Kind::Button) return why = "a button binding has no gamepad stick", false;
        if (!stickOf(*s)) return false;
    }
    return true;
}

}  // namespace

// The index of the matching name is the enum value. The compare is exact, capitals included, so
// "A" gives Count while "a" gives PadControl::A.
PadControl padControlFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPadNames.size(); ++i)
        if (name == kPadNames[i]) return static_cast<PadControl>(i);
    return PadControl::Count;
}

const char* padControlName(PadControl control) {
    const auto i = static_cast<std::size_t>(control);
    // Count lies one past the table, so it reads "none" rather than an entry.
    return i < kPadNames.size() ? kPadNames[i] : "none";
}

// The names are the keys by which load finds what a file entry replaces, so renaming one turns a
// file's override into an additional binding beside the default. The position in the list also
// decides a binding's first finger id in DesktopInput.
DesktopBindings DesktopBindings::defaults() {
    using P = PadControl;
    DesktopBindings t;
    DesktopBinding move;
    move.name = "Move";
    move.kind = DesktopBinding::Kind::Stick;
    move.controls = {"MoveStick"};
    move.up = Key::W, move.down = Key::S, move.left = Key::A, move.right = Key::D;
    move.padStick = PadStick::Left;
    move.inputUp = "Forward", move.inputDown = "Back", move.inputLeft = "Left", move.inputRight = "Right";
    t.bindings.push_back(move);
    DesktopBinding look;
    look.name = "Look";
    look.kind = DesktopBinding::Kind::Pad;
    look.controls = {"TrackPad-0"};
    look.mouseMotion = true;
    look.padStick = PadStick::Right;
    t.bindings.push_back(look);
    t.bindings.push_back(button("Fire", {"FireBtn"}, {}, {0}, {P::RightTrigger}, "Fire"));
    // Control names are tried in order and the first that can be pressed wins: SniperZoomBtn goes
    // before ZoomBtn, and AimBtn comes last.
    t.bindings.push_back(button("Aim", {"SniperZoomBtn", "ZoomBtn", "AimBtn"}, {}, {1}, {P::LeftTrigger}, "Zoom"));
    t.bindings.push_back(button("Reload", {"ReloadBtn"}, {Key::R}, {}, {P::X}, "Reload"));
    t.bindings.push_back(button("Grenade", {"GrenadeBtn"}, {Key::G}, {}, {P::DpadDown}, "Throw Grenade"));
    t.bindings.push_back(button("Jump", {"JumpBtn"}, {Key::Space}, {}, {P::A}, "Jump"));
    t.bindings.push_back(button("Crouch", {"CrouchBtn"}, {Key::C}, {}, {P::B}, "Crouch"));
    t.bindings.push_back(button("Sprint", {"SprintBtn"}, {Key::LeftShift}, {}, {P::LeftStickClick}, "Sprint"));
    t.bindings.push_back(button("Use", {"UseBtn", "InteractBtn"}, {Key::E}, {}, {P::Y}, "Use"));
    t.bindings.push_back(button("Cover", {"TakeCoverBtn"}, {Key::Q}, {}, {P::LeftShoulder}, "TakeCover"));
    t.bindings.push_back(button("NextWeapon", {"NextWeaponBtn"}, {}, {}, {P::RightShoulder}, "Select Next Weapon"));
    // With no control named, findTarget reports Missing, so the weapon keys always go to the named
    // input.
    t.bindings.push_back(button("Weapon1", {}, {Key::Alpha1}, {}, {}, "Select Weapon 1"));
    t.bindings.push_back(button("Weapon2", {}, {Key::Alpha2}, {}, {}, "Select Weapon 2"));
    t.bindings.push_back(button("Weapon3", {}, {Key::Alpha3}, {}, {}, "Select Weapon 3"));
    t.bindings.push_back(button("Weapon4", {}, {Key::Alpha4}, {}, {}, "Select Weapon 4"));
    t.bindings.push_back(button("Scoreboard", {"ScoreboardBtn", "KillBoardBtn"}, {Key::Tab}, {}, {P::Back}, ""));
    t.bindings.push_back(button("Pause", {"ResumeBtn", "PauseBtn"}, {Key::Escape}, {}, {P::Start}, ""));
    return t;
}

// The pointer leads into bindings, so adding or removing entries can leave it dangling. It is null
// when no binding has the name.
const DesktopBinding* DesktopBindings::find(std::string_view name) const {
    for (const DesktopBinding& b : bindings)
        if (b.name == name) return &b;
    return nullptr;
}

DesktopBindings DesktopBindings::load(std::optional<std::string_view> text,
                                      const std::function<void(const std::string&)>& error) {
    DesktopBindings table = defaults();
    // No text at all is a normal case and returns the defaults without an error line.
    if (!text) return table;
    auto doc = JsonValue::parse(*text);
    const JsonValue* list = doc ? doc->find("bindings") : nullptr;
    if (!doc || !list || !list->isArray()) {
        error(std::string("Input: content/input/desktop.json: ") +
              (!doc ? doc.error().message : std::string("no \"bindings\" list")) + "; the default bindings are used");
        return table;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const JsonValue& e = (*list)[i];
        const JsonValue* nameValue = e.isObject() ? e.find("name") : nullptr;
        if (!nameValue || !nameValue->isString() || nameValue->asString().empty()) {
            error("Input: content/input/desktop.json: entry " + std::to_string(i + 1) + " has no name; it is left out");
            continue;
        }
        // Starts blank, not from the default, so an entry replaces the whole binding. {"name":
        // "Fire", "mouse": ["left"]} drops FireBtn, the right trigger and the named input, because
        // it does not repeat them.
        DesktopBinding b;
        b.name = nameValue->asString();
        std::string why;
        DesktopBinding* existing = nullptr;
        // Searches the table as built so far, so a second entry of the same name replaces the
        // first. existing points into the vector and is used up before anything is appended, as
        // growth could move the elements.
        for (DesktopBinding& d : table.bindings)
            if (d.name == b.name) existing = &d;
        // On failure b may be half filled. It is discarded, and the table still holds what it had.
        if (!readEntry(e, b, why)) {
            error("Input: content/input/desktop.json: entry \"" + b.name + "\": " + why +
                  (existing ? "; its default binding is used" : "; it is left out"));
            continue;
        }
        if (existing) *existing = std::move(b);
        else table.bindings.push_back(std::move(b));
    }
    return table;
}

}  // namespace engine
