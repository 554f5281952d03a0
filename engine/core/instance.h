#pragma once
// Scene singletons: the static handle through which the one component of a type is reached
// ("the player of the running scene", "the persistent ads facade").
//
//     // header, in the class body
//     static engine::Instance<FPSPlayer> instance;          // taken at wake, the latest wins
//     // .cpp
//     engine::Instance<FPSPlayer> FPSPlayer::instance;
//
// The engine itself hands the handle over at the hook the declaration names, just before the
// component's own hook runs (the hook need not be overridden for that), and clears every handle
// on engine reset. A copy of a derived type takes the handles of its base types too. A handle
// reads empty once its component is destroyed.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

// The lifecycle hook at which a copy takes the handle. `Call`: only when the type's own code
// calls `claim` (for a handle taken on a condition).
enum class At : uint8_t { Wake, Enable, Start, Call };

// Which copy holds the handle when several reach the hook.
enum class Keep : uint8_t {
    Latest,            // each copy takes it over: the last one to reach the hook
    LatestOnly,        // the newcomer takes it and the earlier component is destroyed at once
    First,             // the first copy keeps it while it lives; later copies are left alone
    FirstAcrossLoads,  // the first copy keeps it and stays across scene loads; a later copy
                       // destroys its own object (its hook still runs)
};

namespace detail {

class InstanceSlot {
public:
    InstanceSlot(const TypeInfo& type, At at, Keep keep, const char* consequence, const char* handleName);
    InstanceSlot(const InstanceSlot&) = delete;
    InstanceSlot& operator=(const InstanceSlot&) = delete;

    // Called by the lifecycle for a component of the slot's type (or a derived one).
    void claimAt(Component& component, At at);
    void claim(Component& component);
    // The holder, or null after writing "<Type>.<handle> is missing: <consequence>" once per
    // active scene (with the slot's own consequence when none is given).
    Component* findOrReport(const char* consequence);
    // A scene still to load brings the holder (a match's HUD comes with its controller scene):
    // while the active scene is the one that said so and `sceneName` is not loaded, a `find`
    // without a holder writes no line and is noted as missed instead.
    void expectFrom(std::string sceneName);
    // True once after a `find` went unanswered while the holder was expected.
    bool takeExpectedMiss();
    void reset();

protected:
    RefBase holder_;

private:
    bool expected() const;

    const TypeInfo& type_;
    const char* consequence_;
    const char* handleName_;
    uint32_t reportedScene_ = 0;
    bool reported_ = false;
    std::string expectedScene_;
    uint32_t expectedIn_ = 0;
    bool expectedMissed_ = false;
    At at_;
    Keep keep_;
};

// Hands the handles of `component`'s type and its base types over at `at`.
inline void claimInstances(Component& component, At at) {
    for (const TypeInfo* t = &component.type(); t; t = t->base)
        if (t->instanceSlot) t->instanceSlot->claimAt(component, at);
}

}  // namespace detail

// The handle. `handleName` is its name as callers write it and `consequence` completes the line
// that `find` writes when no copy holds it.
template <class T, At at = At::Wake, Keep keep = Keep::Latest>
class Instance : public detail::InstanceSlot {
public:
    Instance() : Instance("instance") {}
    explicit Instance(const char* handleName, const char* consequence = "call skipped")
        : InstanceSlot(T::staticType(), at, keep, consequence, handleName) {}

    T* get() const { return static_cast<T*>(holder_.object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return holder_.alive(); }
    Ref<T> ref() const { return refFromBase<T>(holder_); }
    operator Ref<T>() const { return ref(); }  // NOLINT: reads as the handle it holds
    friend bool operator==(const Instance& a, std::nullptr_t) { return !a.holder_.alive(); }
    friend bool operator==(const Instance& a, const T* b) { return a.get() == b; }

    // For callers that must not fail without the singleton: the holder, or null after one error
    // line per scene.
    T* find() { return static_cast<T*>(findOrReport(nullptr)); }
    T* find(const char* consequence) { return static_cast<T*>(findOrReport(consequence)); }

    // Takes the handle under the `keep` rule; only for handles declared `At::Call`.
    void claim(T& component)
        requires(at == At::Call)
    {
        InstanceSlot::claim(component);
    }
};

}  // namespace engine
