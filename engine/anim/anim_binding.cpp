/*
 * Turns the text of a curve target into a handle that reads and writes one float on a live
 * component. BindingPath::parse splits the text, and FieldTarget::resolve uses the pieces to walk
 * from a root object to a child, then to a component, then to a Transform property or a published
 * field. After a successful resolve, read and write work from the stored kind, component and axis
 * without parsing again. Faults in a path come back as error text from resolve, while reads and
 * writes through an empty target do nothing harmful: they give 0 or return.
 */
#include "engine/anim/anim_binding.h"

#include "engine/anim/anim_glue.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace engine {

// Splits "Arm/Hand:StepCounter.offset.y" into child path "Arm/Hand", type "StepCounter", field
// "offset" and component 1. Without the ".y" the component stays -1, which marks a scalar.
std::optional<BindingPath> BindingPath::parse(std::string_view text) {
    // The last colon divides the text, so a child name may itself contain colons.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    BindingPath p;
    p.childPath = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    p.type = std::string(rest.substr(0, dot));
    std::string_view field = rest.substr(dot + 1);
    // A dot before the final character marks an axis. The size test keeps at least one character
    // for the field name, so "T.x" is a scalar field called x, not an axis without a field.
    if (field.size() > 2 && field[field.size() - 2] == '.') {
        static constexpr char kAxes[] = "xyzw";
        for (int i = 0; i < 4; ++i)
            if (field.back() == kAxes[i]) p.component = i;
        // Any other single letter, as in "offset.q", is refused instead of being taken as part of
        // the name.
        if (p.component < 0) return std::nullopt;
        field.remove_suffix(2);
    }
    // A dot still left here would mean a nested field, which is not supported.
    if (field.empty() || field.find('.') != std::string_view::npos) return std::nullopt;
    p.field = std::string(field);
    return p;
}

namespace {
float axisOf(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
// Works on its own copy of the vector, so nothing changes until the caller passes the result to a
// setter.
Vector3 withAxis(Vector3 v, int axis, float value) {
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
    return v;
}
}  // namespace

// Members are assigned only on the way to success, so a failed call leaves an earlier target as it
// was. On success `error` is not touched.
bool FieldTarget::resolve(SceneObject& root, std::string_view text, std::string& error) {
    const auto path = BindingPath::parse(text);
    if (!path) {
        error = "malformed binding path '" + std::string(text) + "'";
        return false;
    }
    Transform* at = path->childPath.empty() ? &root.transform() : root.transform().find(path->childPath);
    if (!at) {
        error = "binding path '" + std::string(text) + "': no child '" + path->childPath + "' under " + root.path();
        return false;
    }
    SceneObject& object = at->object();
    if (path->type == "Transform") {
        // Refuses both a missing axis (-1) and .w (3). axisOf and withAxis rely on this, since
        // they treat everything other than 0 and 1 as z.
        if (path->component < 0 || path->component > 2) {
            error = "binding path '" + std::string(text) + "': a transform target needs .x, .y or .z";
            return false;
        }
        if (path->field == "localPosition") kind_ = Kind::LocalPosition;
        else if (path->field == "localEuler" || path->field == "localRotation") kind_ = Kind::LocalEuler;
        else if (path->field == "localScale") kind_ = Kind::LocalScale;
        else {
            error = "binding path '" + std::string(text) + "': Transform has no animatable '" + path->field + "'";
            return false;
        }
        component_ = Ref<Component>(at);
        axis_ = path->component;
        return true;
    }
    Component* found = nullptr;
    for (std::size_t i = 0; i < object.componentCount() && !found; ++i)
        if (object.componentAt(i).type().name == path->type) found = &object.componentAt(i);
    if (!found) {
        error = "binding path '" + std::string(text) + "': no " + path->type + " on " + object.path();
        return false;
    }
    // The lookup is a hook that may be unset; a default slot then takes its place instead of a
    // call through a null pointer.
    const detail::AnimFieldSlot slot =
        detail::animFieldLookup ? detail::animFieldLookup(*found, path->field) : detail::AnimFieldSlot{};
    // A single float must be named without an axis, and a vector needs one within its size: with
    // three floats .z (2) fits, while .w (3) would point past the end.
    const bool fits = slot.address && ((slot.floats == 1 && path->component < 0) ||
                                       (slot.floats > 1 && path->component >= 0 && path->component < slot.floats));
    if (!fits) {
        error = "binding path '" + std::string(text) + "': " + path->type + " publishes no animatable field '" +
                path->field + "'" + (path->component >= 0 ? " with that axis" : "");
        return false;
    }
    kind_ = Kind::Field;
    component_ = Ref<Component>(found);
    // Keeps the accessor function, not the address it gives, so each read or write asks the
    // component for its field again.
    address_ = slot.address;
    axis_ = path->component;
    return true;
}

float FieldTarget::read() const {
    Component* c = component_.get();
    if (!c) return 0.0f;
    switch (kind_) {
        case Kind::LocalPosition: return axisOf(static_cast<Transform*>(c)->localPosition(), axis_);
        case Kind::LocalEuler: return axisOf(static_cast<Transform*>(c)->localEuler(), axis_);
        case Kind::LocalScale: return axisOf(static_cast<Transform*>(c)->localScale(), axis_);
        case Kind::Field: return *fieldFloat(*c);
        case Kind::None: break;
    }
    return 0.0f;
}

void FieldTarget::write(float value) const {
    Component* c = component_.get();
    if (!c) return;
    if (kind_ == Kind::Field) {
        *fieldFloat(*c) = value;
        return;
    }
    auto* t = static_cast<Transform*>(c);
    switch (kind_) {
        // The setters take whole vectors, so the current value is read, one axis is replaced and
        // the other two are written back as read.
        case Kind::LocalPosition: t->setLocalPosition(withAxis(t->localPosition(), axis_, value)); break;
        case Kind::LocalEuler: t->setLocalEuler(withAxis(t->localEuler(), axis_, value)); break;
        case Kind::LocalScale: t->setLocalScale(withAxis(t->localScale(), axis_, value)); break;
        case Kind::Field:
        case Kind::None: break;
    }
}

// For a scalar, axis -1 becomes offset 0. For a vector the offset stays inside the field because
// resolve checked it against the slot's float count.
float* FieldTarget::fieldFloat(Component& c) const {
    // Vector types are plain float members x, y, z, w in order.
    return static_cast<float*>(address_(c)) + (axis_ < 0 ? 0 : axis_);
}

}  // namespace engine
