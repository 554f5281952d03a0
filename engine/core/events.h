#pragma once
// Two kinds of listener list (engine/README.md says which to use):
// EventList<A...>: designer-bound persistent bindings (target + published method + fixed or
// passed argument), raised first and in order, then runtime listeners in add order; both over a
// snapshot of the list (listeners added or removed during a raise count from the next raise).
// Dead targets are skipped; listeners with an owner drop when it dies. `remove` drops every
// listener that matches.
// Delegate<A...>: a copyable list of callables whose copy is a snapshot value (later changes to
// either leave the other alone). An entry added twice runs twice; `remove` drops the last match.
// Raising either allocates nothing.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/detail/event_plumbing.h"
#include "engine/core/methods.h"

namespace engine {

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
    void bind(SceneObject& target, std::string_view method, Value fixed = {}) {
        bindings_.push_back({detail::refOfObject(target), true, std::string(method), std::move(fixed), false});
    }

    // Runtime listeners: a member of an owner (an engine object owner that dies drops it), or a
    // callable, optionally owned by an object.
    template <class T>
    void add(T& owner, void (T::*fn)(A...));
    template <class T>
    void remove(T& owner, void (T::*fn)(A...));
    ListenerToken add(std::function<void(A...)> fn, RefBase owner = {});
    void remove(ListenerToken token) {
        for (Listener& l : listeners_)
            if (!l.removed && l.token == token) drop(l);
    }
    // Runtime listeners only; persistent bindings stay.
    void removeAll() {
        for (Listener& l : listeners_) drop(l);
    }

    void raise(A... args);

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
        // Shared, so a raise can hold it while the list grows, at the cost of a count.
        std::shared_ptr<const std::function<void(A...)>> call;
        bool removed = false;
        uint64_t removedAt = 0;  // value of removals_ the removal took
    };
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
class Delegate {
public:
    // A member of an owner; an engine object owner that died is skipped.
    template <class T>
    void add(T& owner, void (T::*fn)(A...));
    // Removes the last entry added with this identity.
    template <class T>
    void remove(T& owner, void (T::*fn)(A...));
    ListenerToken add(std::function<void(A...)> fn);
    void remove(ListenerToken token) {
        eraseLast([token](const Entry& e) { return e.token == token; });
    }
    void clear() {
        if (entries_ && entries_.use_count() == 1) entries_->clear();
        else entries_.reset();
    }
    bool empty() const { return !entries_ || entries_->empty(); }
    size_t size() const { return entries_ ? entries_->size() : 0; }

    // Calls every entry of the list as it is now, whatever the entries change meanwhile.
    void raise(A... args) const;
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
    using Entries = std::vector<Entry>;
    // The entries, shared by copies and by a raise in progress: a change copies them first unless
    // nothing else holds them, so a snapshot costs a count, not a copy.
    Entries& writable() {
        if (!entries_) entries_ = std::make_shared<Entries>();
        else if (entries_.use_count() > 1) entries_ = std::make_shared<Entries>(*entries_);
        return *entries_;
    }
    template <class Match>
    void eraseLast(Match match) {
        if (!entries_) return;
        for (size_t i = entries_->size(); i-- > 0;)
            if (match((*entries_)[i])) {
                Entries& e = writable();
                e.erase(e.begin() + static_cast<long>(i));
                return;
            }
    }

    std::shared_ptr<Entries> entries_;
};

// ------------------------------------------------------------------ EventList

template <class... A>
template <class T>
void EventList<A...>::add(T& owner, void (T::*fn)(A...)) {
    Listener l;
    l.owner = detail::ownerRef(owner);
    l.hasOwner = std::is_base_of_v<Object, T>;
    l.ownerPointer = &owner;
    detail::memberKey(fn, l.key);
    T* target = &owner;
    l.call = std::make_shared<const std::function<void(A...)>>([target, fn](A... args) { (target->*fn)(args...); });
    l.token = detail::nextListenerToken();
    listeners_.push_back(std::move(l));
}

template <class... A>
template <class T>
void EventList<A...>::remove(T& owner, void (T::*fn)(A...)) {
    detail::MemberKey key;
    detail::memberKey(fn, key);
    for (Listener& l : listeners_)
        if (!l.removed && l.ownerPointer == &owner && std::memcmp(l.key, key, sizeof(key)) == 0) drop(l);
}

template <class... A>
ListenerToken EventList<A...>::add(std::function<void(A...)> fn, RefBase owner) {
    Listener l;
    l.owner = owner;
    l.hasOwner = owner.generation() != 0;
    l.call = std::make_shared<const std::function<void(A...)>>(std::move(fn));
    l.token = detail::nextListenerToken();
    const ListenerToken token = l.token;
    listeners_.push_back(std::move(l));
    return token;
}

template <class... A>
void EventList<A...>::raise(A... args) {
    ++raising_;
    const size_t nb = bindings_.size();
    for (size_t i = 0; i < nb; ++i) {
        const Binding& b = bindings_[i];
        if (!b.target.alive()) continue;
        if (b.passArgument) {
            if constexpr (sizeof...(A) >= 1) detail::callBinding(b.target, b.targetIsObject, b.method, detail::firstValue(args...));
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
        const std::shared_ptr<const std::function<void(A...)>> call = listeners_[i].call;
        detail::callGuarded("an event listener", *call, args...);
    }
    if (--raising_ == 0 && dirty_) compact();
}

// ------------------------------------------------------------------ Delegate

template <class... A>
template <class T>
void Delegate<A...>::add(T& owner, void (T::*fn)(A...)) {
    Entry e;
    e.ownerPointer = &owner;
    e.owner = detail::ownerRef(owner);
    e.hasOwner = std::is_base_of_v<Object, T>;
    detail::memberKey(fn, e.key);
    T* target = &owner;
    e.call = [target, fn](A... args) { (target->*fn)(args...); };
    writable().push_back(std::move(e));
}

template <class... A>
template <class T>
void Delegate<A...>::remove(T& owner, void (T::*fn)(A...)) {
    detail::MemberKey key;
    detail::memberKey(fn, key);
    eraseLast([&](const Entry& e) { return e.ownerPointer == &owner && std::memcmp(e.key, key, sizeof(key)) == 0; });
}

template <class... A>
ListenerToken Delegate<A...>::add(std::function<void(A...)> fn) {
    Entry e;
    e.token = detail::nextListenerToken();
    e.call = std::move(fn);
    const ListenerToken token = e.token;
    writable().push_back(std::move(e));
    return token;
}

template <class... A>
void Delegate<A...>::raise(A... args) const {
    const std::shared_ptr<Entries> snapshot = entries_;  // held, so changes meanwhile copy
    if (!snapshot) return;
    for (const Entry& e : *snapshot) {
        if (e.hasOwner && !e.owner.alive()) continue;
        detail::callGuarded("a delegate", e.call, args...);
    }
}

}  // namespace engine
