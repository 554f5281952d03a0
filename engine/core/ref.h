#pragma once
// Weak handles to engine objects: a (slot, generation) pair that reads empty once the object's
// destroy has taken effect. Lookups are O(1); a handle never keeps anything alive.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The slot table lives in the core; handles only read it.
inline Slot* slotTable = nullptr;
inline uint32_t slotCount = 0;
}  // namespace detail

// Untyped handle; Ref<T> adds the type.
class RefBase {
public:
    constexpr RefBase() = default;
    explicit RefBase(const Object* object);

    Object* object() const {
        if (slot_ >= detail::slotCount) return nullptr;
        const detail::Slot& s = detail::slotTable[slot_];
        return s.generation == generation_ ? s.object : nullptr;
    }
    bool alive() const { return object() != nullptr; }
    explicit operator bool() const { return alive(); }
    void reset() { slot_ = 0; generation_ = 0; }

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

    friend bool operator==(const RefBase& a, const RefBase& b) {
        return a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }
    friend bool operator<(const RefBase& a, const RefBase& b) {
        return a.slot_ != b.slot_ ? a.slot_ < b.slot_ : a.generation_ < b.generation_;
    }
    size_t hash() const { return (static_cast<size_t>(slot_) << 32) ^ generation_; }

protected:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// Typed weak handle. T is SceneObject, a Component type or anything derived from Object.
template <class T>
class Ref : public RefBase {
public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}
    Ref(const T* object) : RefBase(object) {}  // NOLINT: implicit from a live object
    Ref(const T& object) : RefBase(&object) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : RefBase(other) {}

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // Narrows to a derived type when the object is one; empty otherwise.
    template <class U>
    Ref<U> as() const {
        T* p = get();
        return Ref<U>(p ? dynamic_cast<U*>(p) : nullptr);
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }
};

template <class T>
Ref<T> refFromBase(const RefBase& base) {
    Ref<T> r;
    static_cast<RefBase&>(r) = base;
    return r;
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const { return r.hash(); }
};
template <>
struct std::hash<engine::RefBase> {
    size_t operator()(const engine::RefBase& r) const { return r.hash(); }
};
