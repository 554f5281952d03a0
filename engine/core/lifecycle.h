#pragma once
// Destroying objects and components, and lookups over every loaded scene.
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

// Deferred to the frame-end destroy pass. A marked object gets no further start, per-frame,
// late or physics-step call, routine step or delayed call.
void destroy(SceneObject& object);
void destroy(Component& component);
// After `seconds` of scaled time (counted on inactive objects too).
void destroy(SceneObject& object, float seconds);
void destroy(Component& component, float seconds);
// Takes effect before returning.
void destroyNow(SceneObject& object);
void destroyNow(Component& component);
template <class T>
void destroy(const Ref<T>& ref) {
    if (T* p = ref.get()) destroy(*p);
}

namespace detail {
// Visits objects of the loaded scenes in load order, then the persistent scene, each in
// pre-order; stops when fn returns true.
using ObjectVisitor = bool (*)(SceneObject& object, void* context);
void visitObjects(bool includeInactive, ObjectVisitor fn, void* context);
// Every started, enabled component on an active object whose type overrides onGui, in the order
// of per-frame calls (execution order, then creation); changes during the walk count from the next.
void eachGuiComponent(void (*fn)(Component& component));
// When exactly one instance of a type (with derived types) lives: it, if a lookup would find it.
Component* soleInstance(const TypeInfo& type, bool includeInactive);
// With few instances: the first in search order, from the per-type instance lists (answered is
// false when the caller should walk instead).
Component* firstInstance(const TypeInfo& type, bool includeInactive, bool& answered);
}  // namespace detail

// First component of T (or derived) on an active object, in search order.
template <class T>
T* findFirstOfType(bool includeInactive = false) {
    if (!detail::anyLive<T>()) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (T::staticType().liveCountWithDerived() == 1)
            return static_cast<T*>(detail::soleInstance(T::staticType(), includeInactive));
        bool answered = false;
        Component* first = detail::firstInstance(T::staticType(), includeInactive, answered);
        if (answered) return static_cast<T*>(first);
    }
    T* found = nullptr;
    detail::visitObjects(
        includeInactive,
        [](SceneObject& o, void* ctx) { return (*static_cast<T**>(ctx) = o.find<T>()) != nullptr; },
        &found);
    return found;
}

template <class T>
void findAllOfType(std::vector<T*>& out, bool includeInactive = false) {
    if (!detail::anyLive<T>()) return;
    detail::visitObjects(
        includeInactive,
        [](SceneObject& o, void* ctx) {
            o.findAll<T>(*static_cast<std::vector<T*>*>(ctx));
            return false;
        },
        &out);
}

// First active object with this name, or the object at "Root/Child/Name".
SceneObject* findObject(std::string_view nameOrPath);
SceneObject* findWithTag(std::string_view tag);
void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);
// Every object (active or not) in search order.
void allObjects(std::vector<SceneObject*>& out);

}  // namespace engine
