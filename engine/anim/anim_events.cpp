// Animation events reach the components of the animated object through their method tables.
#include <memory>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_glue.h"
#include "engine/core/methods.h"
#include "engine/core/errors.h"
#include "engine/core/scene_object.h"

namespace engine::detail {

namespace {
Value eventArgument(const EventArg& arg) {
    switch (arg.kind) {
        case EventArg::Kind::Int: return Value(arg.intValue);
        case EventArg::Kind::Float: return Value(arg.floatValue);
        case EventArg::Kind::String:
        case EventArg::Kind::Asset: return Value(arg.text);
        case EventArg::Kind::None: break;
    }
    return Value();
}
int dispatchEvent(SceneObject& object, const ClipEvent& event) {
    int receivers = 0;
    // Built at the first dispatch and kept on the event, so later dispatches and all receivers
    // share one Value. The cast below must name the type stored here.
    if (!event.dispatchArgument) event.dispatchArgument = std::make_shared<const Value>(eventArgument(event.arg));
    const Value& argument = *static_cast<const Value*>(event.dispatchArgument.get());
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.componentAt(i);
        // A component marked for destruction gets no event and does not count as a receiver.
        if (c.isDestroyMarked()) continue;
        const MethodEntry* m = findMethod(c.type(), event.method);
        if (!m) continue;
        ++receivers;
        guardedCall(c, "animation event", [&] { m->invoke(c, argument, nullptr); });
        // A receiver may deactivate the object; the components after it are then skipped, while
        // those already called stay counted.
        if (!object.activeInHierarchy()) break;
    }
    return receivers;
}

AnimFieldSlot lookupField(const Component& component, std::string_view name) {
    const FieldEntry* f = findField(component.type(), name);
    if (!f) return {};
    switch (f->kind) {
        case FieldKind::Float: return {f->address, 1};
        case FieldKind::Vector2: return {f->address, 2};
        case FieldKind::Vector3: return {f->address, 3};
        case FieldKind::Vector4: return {f->address, 4};
        // Other field kinds give the same empty slot as an unknown name, so the caller has one
        // failure to test: no address and 0 floats.
        default: return {};
    }
}

// The constant exists for the side effect of its initialiser, which sets both hooks during static
// initialisation.
const bool installed = [] {
    animEventDispatch = &dispatchEvent;
    animFieldLookup = &lookupField;
    return true;
}();

}  // namespace

}  // namespace engine::detail
