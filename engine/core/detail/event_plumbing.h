#pragma once
// The helpers behind engine/core/events.h: the identity of a member listener, guarded calls,
// listener tokens and the calls of persistent bindings. Included by that header only.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>

#include "engine/core/methods.h"

namespace engine {

// Identifies a runtime listener added as a callable.
using ListenerToken = uint64_t;

namespace detail {

// A member function pointer as bytes, so listeners of any type compare by (owner, member).
using MemberKey = unsigned char[16];
template <class F>
void memberKey(F fn, MemberKey& out) {
    static_assert(sizeof(F) <= sizeof(MemberKey), "member function pointer too large");
    std::memset(out, 0, sizeof(MemberKey));
    std::memcpy(out, &fn, sizeof(F));
}

// Tokens of callable listeners, unique for the process.
inline ListenerToken nextListenerToken() {
    static ListenerToken next = 1;
    return next++;
}

// The handle of an engine object owning a listener; plain owners get none (they outlive their
// lists, so nothing watches them).
template <class T>
RefBase ownerRef(T& owner) {
    if constexpr (std::is_base_of_v<Object, T>)
        return RefBase(&owner);
    else
        return RefBase();
}

// The first raised argument as a binding argument, when it converts to one.
template <class First, class... Rest>
Value firstValue(const First& first, const Rest&...) {
    if constexpr (std::is_constructible_v<Value, const First&>)
        return Value(first);
    else
        return Value();
}

void reportListenerException(const char* where, const char* what);

// Calls a listener; an exception it throws is an engine error naming `where`, and stops only it.
template <class F, class... A>
void callGuarded(const char* where, const F& call, A&... args) {
    try {
        call(args...);
    } catch (const std::exception& e) {
        reportListenerException(where, e.what());
    } catch (...) {
        reportListenerException(where, "unknown exception");
    }
}

RefBase refOfObject(SceneObject& object);
// Calls a persistent binding with `argument` (fixed, or the raised one).
void callBinding(const RefBase& target, bool targetIsObject, const std::string& method, const Value& argument);

}  // namespace detail
}  // namespace engine
