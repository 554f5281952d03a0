#pragma once
// EventList<A...>: designer-bound persistent bindings (target + published method + fixed or
// passed argument), raised first and in order, then runtime listeners in add order; both over a
// snapshot of the list (listeners added or removed during a raise count from the next raise).
// Dead targets are skipped; listeners with an owner drop when it dies.
// Delegate<A...>: a copyable list of callables (a copy is a snapshot), for static and per-object
// notifications.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/methods.h"

namespace engine {

namespace detail {
using MemberKey = unsigned char[16];
template <class F>
void memberKey(F fn, MemberKey& out) {
    static_assert(sizeof(F) <= sizeof(MemberKey), "member function pointer too large");
    std::memset(out, 0, sizeof(MemberKey));
    std::memcpy(out, &fn, sizeof(F));
}
void reportListenerException(const char* where, const char* what);
RefBase refOfObject(SceneObject& object);
// Calls a persistent binding; `passed` is the raised argument when the binding takes it.
void callBinding(const RefBase& target, bool targetIsObject, const std::string& method, const Value& argument);
}  // namespace detail

// Identifies a runtime listener added as a callable.
using ListenerToken = uint64_t;

template <class... A>
class EventList : public detail::RemappableField {
    static_assert(sizeof...(A) <= 2, "event lists pass 0 to 2 arguments");

public:
    EventList() = default;
    // Copies (clones) take the persistent bindings only.
    EventList(const EventList& other) : bindings_(other.bindings_) {}
    EventList& operator=(const EventList& other) {
        if (this != &other) bindings_ = other.bindings_;
        return *this;
    }

    // Persistent bindings (builders): a published method of a component, or setActive(bool) of
    // an object; with a fixed argument, or (passArgument) the first raised argument.
    void bind(Component& target, std::string_view method, Value fixed = {}) {
        bindings_.push_back({RefBase(&target), false, std::string(method), std::move(fixed), false});
    }
    void bindPassingArgument(Component& target, std::string_view method) {
        bindings_.push_back({RefBase(&target), false, std::string(method), {}, true});
    }
    void bind(SceneObject& target, std::string_view method, Value fixed = {});

    // Runtime listeners
    template <class T>
    void add(T& owner, void (T::*fn)(A...)) {
        Listener l;
        l.owner = ownerRef(owner);
        // Only engine objects can die under a listener; plain owners outlive their lists.
        l.hasOwner = std::is_base_of_v<Object, T>;
        l.ownerPointer = &owner;
        detail::memberKey(fn, l.key);
        T* target = &owner;
        l.call = std::make_shared<const std::function<void(A...)>>([target, fn](A... args) { (target->*fn)(args...); });
        l.token = nextToken();
        listeners_.push_back(std::move(l));
    }
    template <class T>
    void remove(T& owner, void (T::*fn)(A...)) {
        detail::MemberKey key;
        detail::memberKey(fn, key);
        for (Listener& l : listeners_)
            if (!l.removed && l.ownerPointer == &owner && std::memcmp(l.key, key, sizeof(key)) == 0)
                drop(l);
    }
    // A callable, optionally owned by an object (dropped when it dies).
    ListenerToken add(std::function<void(A...)> fn, RefBase owner = {}) {
        Listener l;
        l.owner = owner;
        l.hasOwner = owner.generation() != 0;
        l.call = std::make_shared<const std::function<void(A...)>>(std::move(fn));
        l.token = nextToken();
        listeners_.push_back(std::move(l));
        return l.token;
    }
    void remove(ListenerToken token) {
        for (Listener& l : listeners_)
            if (!l.removed && l.token == token) drop(l);
    }
    // Runtime listeners only; persistent bindings stay.
    void removeAll() {
        for (Listener& l : listeners_) drop(l);
    }

    void raise(A... args) {
        ++raising_;
        const size_t nb = bindings_.size();
        for (size_t i = 0; i < nb; ++i) {
            const Binding& b = bindings_[i];
            if (!b.target.alive()) continue;
            if (b.passArgument) {
                if constexpr (sizeof...(A) >= 1) {
                    detail::callBinding(b.target, b.targetIsObject, b.method, firstValue(args...));
                }
            } else {
                detail::callBinding(b.target, b.targetIsObject, b.method, b.fixed);
            }
        }
        // Runtime listeners as they were when this raise began: those added since wait for the
        // next raise (they lie past nl), and those removed since are still called (their removal
        // stamp is newer than this raise). A dead owner is never called.
        const size_t nl = listeners_.size();
        const uint64_t begun = removals_;
        for (size_t i = 0; i < nl; ++i) {
            if (listeners_[i].removed && listeners_[i].removedAt <= begun) continue;
            if (listeners_[i].hasOwner && !listeners_[i].owner.alive()) {
                drop(listeners_[i]);
                continue;
            }
            // The list may grow (and move) while the listener runs: hold the callable itself.
            // Sharing it costs a count, not an allocation, so raising allocates nothing.
            const std::shared_ptr<const std::function<void(A...)>> call = listeners_[i].call;
            try {
                (*call)(args...);
            } catch (const std::exception& e) {
                detail::reportListenerException("an event listener", e.what());
            } catch (...) {
                detail::reportListenerException("an event listener", "unknown exception");
            }
        }
        if (--raising_ == 0 && dirty_) compact();
    }

    size_t persistentCount() const { return bindings_.size(); }
    size_t listenerCount() const {
        size_t n = 0;
        for (const Listener& l : listeners_) n += l.removed ? 0 : 1;
        return n;
    }

    void remapTargets(RefRemap remap, void* context) override {
        for (Binding& b : bindings_) b.target = remap(b.target, context);
    }

private:
    struct Binding {
        RefBase target;
        bool targetIsObject;
        std::string method;
        Value fixed;
        bool passArgument;
    };
    struct Listener {
        RefBase owner;
        bool hasOwner = false;
        const void* ownerPointer = nullptr;
        detail::MemberKey key{};
        ListenerToken token = 0;
        std::shared_ptr<const std::function<void(A...)>> call;
        bool removed = false;
        uint64_t removedAt = 0;  // value of removals_ the removal took
    };
    template <class T>
    static RefBase ownerRef(T& owner) {
        if constexpr (std::is_base_of_v<Object, T>)
            return RefBase(&owner);
        else
            return RefBase();
    }
    template <class First, class... Rest>
    static Value firstValue(const First& first, const Rest&...) {
        if constexpr (std::is_constructible_v<Value, const First&>)
            return Value(first);
        else
            return Value();
    }
    static ListenerToken nextToken() {
        static ListenerToken next = 1;
        return next++;
    }
    void drop(Listener& l) {
        if (l.removed) return;
        l.removed = true;
        l.removedAt = ++removals_;
        dirty_ = true;
        if (raising_ == 0) compact();
    }
    void compact() {
        dirty_ = false;
        std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
    }

    std::vector<Binding> bindings_;
    std::vector<Listener> listeners_;
    int raising_ = 0;
    bool dirty_ = false;
    uint64_t removals_ = 0;  // counts removals, so a raise tells which happened after it began
};

template <class... A>
void EventList<A...>::bind(SceneObject& target, std::string_view method, Value fixed) {
    bindings_.push_back({detail::refOfObject(target), true, std::string(method), std::move(fixed), false});
}

template <class... A>
class Delegate {
public:
    template <class T>
    void add(T& owner, void (T::*fn)(A...)) {
        Entry e;
        e.ownerPointer = &owner;
        if constexpr (std::is_base_of_v<Object, T>) {
            e.owner = RefBase(&owner);
            e.hasOwner = true;
        }
        detail::memberKey(fn, e.key);
        T* target = &owner;
        e.call = [target, fn](A... args) { (target->*fn)(args...); };
        entries_.push_back(std::move(e));
    }
    // Removes the last entry added with this identity.
    template <class T>
    void remove(T& owner, void (T::*fn)(A...)) {
        detail::MemberKey key;
        detail::memberKey(fn, key);
        for (size_t i = entries_.size(); i-- > 0;)
            if (entries_[i].ownerPointer == &owner && std::memcmp(entries_[i].key, key, sizeof(key)) == 0) {
                entries_.erase(entries_.begin() + static_cast<long>(i));
                return;
            }
    }
    ListenerToken add(std::function<void(A...)> fn) {
        Entry e;
        e.token = nextToken();
        e.call = std::move(fn);
        entries_.push_back(std::move(e));
        return entries_.back().token;
    }
    void remove(ListenerToken token) {
        for (size_t i = entries_.size(); i-- > 0;)
            if (entries_[i].token == token) {
                entries_.erase(entries_.begin() + static_cast<long>(i));
                return;
            }
    }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // Calls every entry of the list as it is now; owners that died are skipped.
    void raise(A... args) const {
        if (entries_.empty()) return;
        const Delegate snapshot = *this;
        for (const Entry& e : snapshot.entries_) {
            if (e.hasOwner && !e.owner.alive()) continue;
            try {
                e.call(args...);
            } catch (const std::exception& ex) {
                detail::reportListenerException("a delegate", ex.what());
            } catch (...) {
                detail::reportListenerException("a delegate", "unknown exception");
            }
        }
    }
    void operator()(A... args) const { raise(args...); }

private:
    struct Entry {
        RefBase owner;
        bool hasOwner = false;
        const void* ownerPointer = nullptr;
        detail::MemberKey key{};
        ListenerToken token = 0;
        std::function<void(A...)> call;
    };
    static ListenerToken nextToken() {
        static ListenerToken next = 1;
        return next++;
    }
    std::vector<Entry> entries_;
};

}  // namespace engine
