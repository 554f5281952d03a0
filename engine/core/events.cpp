/*
 * Carries out persistent event bindings at run time: a component target goes to invokeMethod by
 * name, while an object target is handled here. Listener exceptions are turned into engine errors.
 */
#include "engine/core/events.h"

#include "engine/core/errors.h"
#include "engine/core/scene_object.h"

namespace engine::detail {

RefBase refOfObject(SceneObject& object) { return RefBase(&object); }

void reportListenerException(const char* where, const char* what) {
    reportEngineError(std::string("exception in ") + where + ": " + what);
}

void callBinding(const RefBase& target, bool targetIsObject, const std::string& method, const Value& argument) {
    Object* o = target.object();
    if (!o) return;
    // The flag was fixed by the bind overload used and alone decides which static_cast is valid,
    // so it must match the target's real type.
    if (targetIsObject) {
        auto* object = static_cast<SceneObject*>(o);
        // An object's own table offers setActive(bool).
        if (method == "setActive" && argument.kind() == ValueKind::Bool) {
            object->setActive(argument.asBool());
        } else {
            errorLine("event binding: objects offer only setActive(bool), not " + method + " (" + object->path() + ")");
        }
        return;
    }
    invokeMethod(*static_cast<Component*>(o), method, argument);
}

}  // namespace engine::detail
