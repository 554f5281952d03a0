#pragma once
// Component: the base of everything attached to a scene object. The engine calls the `on…` hooks;
// a type announces itself with ENGINE_COMPONENT(Type, Base) in its body, which records the hooks
// it overrides (only those are scheduled), its base (lookups by base type) and its clone function.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/detail/token_paste.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;
class Transform;
class Component;
class Routine;
class RoutineHandle;
struct MethodEntry;
struct FieldEntry;
class Value;
// Argument types of area hooks; each area defines its own.
class Collision;
class Collider;
class RenderTarget;

enum class Hook : uint32_t {
    Wake,
    Enable,
    Start,
    Frame,
    LateFrame,
    PhysicsStep,
    Disable,
    Destroy,
    AppPause,
    AppQuit,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    RootMotion,
    IkPass,
    Gui,
    CameraWillRender,
    CameraRendered,
    ParticleHit,
    Count
};
constexpr uint32_t hookBit(Hook h) { return 1u << static_cast<uint32_t>(h); }

class Component;
namespace detail {
class InstanceSlot;
}
// Per-type facts shared by every instance: name, base, hooks, execution order, tables.
struct TypeInfo {
    using CloneFn = Component* (*)(const Component&);
    TypeInfo(const char* typeName, const TypeInfo* baseType, uint32_t hookMask, CloneFn cloneFn);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    bool isA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    // Live instances of this type and all types derived from it (lookups skip the walk at 0).
    uint32_t liveCountWithDerived() const { return liveWithDerived; }

    const char* name;
    const TypeInfo* base;
    uint32_t hooks;
    CloneFn clone;
    // Per-frame, late and physics-step calls run by (order, creation sequence); default 0.
    int order = 0;
    // Filled by ENGINE_METHODS / ENGINE_FIELDS in the type's .cpp.
    const MethodEntry* methods = nullptr;
    uint32_t methodCount = 0;
    const FieldEntry* fields = nullptr;
    uint32_t fieldCount = 0;
    mutable uint32_t liveWithDerived = 0;
    // Live attached instances of exactly this type, and the types derived from it.
    mutable std::vector<Component*> instances;
    mutable std::vector<const TypeInfo*> derived;
    // The type's singleton handle, when it has one (engine/core/instance.h).
    mutable detail::InstanceSlot* instanceSlot = nullptr;
};

namespace detail {
template <class Sig>
using ComponentMember = Sig Component::*;

template <class T>
TypeInfo::CloneFn cloneFunction() {
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
        return +[](const Component& source) -> Component* {
            return new T(static_cast<const T&>(source));
        };
    else
        return nullptr;
}
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    // Identity and place
    virtual const TypeInfo& type() const;
    static const TypeInfo& staticType();
    bool hasHook(Hook h) const { return (type().hooks & hookBit(h)) != 0; }
    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    bool compareTag(std::string_view tag) const;

    // Enabled flag: while disabled no per-frame calls; enabling while inactive only sets it.
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const { return enableCalled_; }
    bool hasStarted() const { return started_; }

    // Components of this object (same as object().find<T>()).
    template <class T>
    T* find() const;

    // Routines hosted by this component (engine/core/routine.h).
    RoutineHandle startRoutine(Routine&& routine);
    // Starts a routine method published with ENGINE_METHODS; stoppable by that name.
    RoutineHandle startRoutine(std::string_view method);
    RoutineHandle startRoutine(std::string_view method, const Value& argument);
    void stopRoutine(const RoutineHandle& handle);
    void stopRoutine(std::string_view method);
    void stopAllRoutines();
    // A routine started by that name is running (diagnostics, content drivers).
    bool isRoutineRunning(std::string_view method) const;

    // Delayed calls of a published method, in scaled seconds; never inside the caller.
    void callLater(std::string_view method, float seconds);
    void callRepeating(std::string_view method, float firstDelay, float period);
    void cancelCalls(std::string_view method);
    void cancelCalls();
    bool isPending(std::string_view method) const;
    bool isPending() const;

    // Lifecycle hooks. Derived types call the base hook when they extend one.
    virtual void onWake() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppQuit() {}
    // Physics
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    // Animation
    virtual void onRootMotion() {}
    virtual void onIkPass(int /*layer*/) {}
    // Presentation
    virtual void onGui() {}
    virtual void onCameraWillRender() {}
    virtual void onCameraRendered(RenderTarget&, RenderTarget&) {}
    virtual void onParticleHit(SceneObject&) {}

protected:
    Component();
    // Clones copy the enabled flag and the derived type's fields, never engine bookkeeping.
    Component(const Component& other);

private:
    friend struct CoreAccess;
    SceneObject* owner_ = nullptr;
    uint64_t sequence_ = 0;       // creation order, ties the execution order
    uint64_t startSequence_ = 0;  // when it became startable
    uint32_t routineHead_ = 0xffffffffu;
    uint32_t pendingCalls_ = 0;
    uint32_t instanceIndex_ = 0;  // place in type().instances
    bool enabled_ = true;
    bool woke_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyCalled_ = false;
};

// Script components are plain components with the enabled flag. Game code names the type
// Behaviour, engine code Component.
using Behaviour = Component;

}  // namespace engine

#define ENGINE_HOOK_TEST_(Type, hook, Sig, bit)                                           \
    (std::is_same_v<decltype(&Type::hook), ::engine::detail::ComponentMember<Sig>>         \
         ? 0u                                                                              \
         : ::engine::hookBit(bit))

// In the body of every component class: ENGINE_COMPONENT(Type, Base)
#define ENGINE_COMPONENT(Type, Base)                                                               \
public:                                                                                            \
    using Super = Base;                                                                            \
    static const ::engine::TypeInfo& staticType() {                                                \
        static ::engine::TypeInfo info(#Type, &Base::staticType(), Type::engineHookMask_(),  \
                                             ::engine::detail::cloneFunction<Type>());             \
        return info;                                                                               \
    }                                                                                              \
    const ::engine::TypeInfo& type() const override { return staticType(); }                       \
    ::engine::Ref<Type> self() const { return ::engine::Ref<Type>(this); }                         \
                                                                                                   \
private:                                                                                           \
    static uint32_t engineHookMask_() {                                                            \
        using H = ::engine::Hook;                                                                  \
        using V = void();                                                                          \
        return ENGINE_HOOK_TEST_(Type, onWake, V, H::Wake) |                                       \
               ENGINE_HOOK_TEST_(Type, onEnable, V, H::Enable) |                                   \
               ENGINE_HOOK_TEST_(Type, onStart, V, H::Start) |                                     \
               ENGINE_HOOK_TEST_(Type, onFrame, V, H::Frame) |                                     \
               ENGINE_HOOK_TEST_(Type, onLateFrame, V, H::LateFrame) |                             \
               ENGINE_HOOK_TEST_(Type, onPhysicsStep, V, H::PhysicsStep) |                         \
               ENGINE_HOOK_TEST_(Type, onDisable, V, H::Disable) |                                 \
               ENGINE_HOOK_TEST_(Type, onDestroy, V, H::Destroy) |                                 \
               ENGINE_HOOK_TEST_(Type, onAppPause, void(bool), H::AppPause) |                      \
               ENGINE_HOOK_TEST_(Type, onAppQuit, V, H::AppQuit) |                                 \
               ENGINE_HOOK_TEST_(Type, onCollisionEnter, void(const ::engine::Collision&),         \
                                 H::CollisionEnter) |                                              \
               ENGINE_HOOK_TEST_(Type, onCollisionStay, void(const ::engine::Collision&),          \
                                 H::CollisionStay) |                                               \
               ENGINE_HOOK_TEST_(Type, onCollisionExit, void(const ::engine::Collision&),          \
                                 H::CollisionExit) |                                               \
               ENGINE_HOOK_TEST_(Type, onTriggerEnter, void(::engine::Collider&), H::TriggerEnter) | \
               ENGINE_HOOK_TEST_(Type, onTriggerStay, void(::engine::Collider&), H::TriggerStay) | \
               ENGINE_HOOK_TEST_(Type, onTriggerExit, void(::engine::Collider&), H::TriggerExit) | \
               ENGINE_HOOK_TEST_(Type, onRootMotion, V, H::RootMotion) |                           \
               ENGINE_HOOK_TEST_(Type, onIkPass, void(int), H::IkPass) |                           \
               ENGINE_HOOK_TEST_(Type, onGui, V, H::Gui) |                                         \
               ENGINE_HOOK_TEST_(Type, onCameraWillRender, V, H::CameraWillRender) |               \
               ENGINE_HOOK_TEST_(Type, onCameraRendered,                                           \
                                 void(::engine::RenderTarget&, ::engine::RenderTarget&),           \
                                 H::CameraRendered) |                                              \
               ENGINE_HOOK_TEST_(Type, onParticleHit, void(::engine::SceneObject&), H::ParticleHit); \
    }                                                                                              \
                                                                                                   \
private:

// In a .cpp: ENGINE_EXECUTION_ORDER(Type, -100) sets the type's per-frame order.
#define ENGINE_EXECUTION_ORDER(Type, value)                                                   \
    static const bool ENGINE_CAT(engineOrder_, __COUNTER__) = [] {                            \
        const_cast<::engine::TypeInfo&>(Type::staticType()).order = (value);                \
        return true;                                                                        \
    }();
