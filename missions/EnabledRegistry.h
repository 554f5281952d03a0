#pragma once
// The enabled components of one type by their object: the static lookup behind the hit-box and
// character maps of the missions. A later component on the same object replaces the earlier one;
// leaving removes only the component registered.
#include <unordered_map>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

template <class T>
class EnabledRegistry {
public:
    T* get(const engine::SceneObject& object) const {
        auto it = map_.find(&object);
        return it == map_.end() ? nullptr : it->second.get();
    }
    void enter(const engine::SceneObject& object, T& component) { map_[&object] = engine::Ref<T>(&component); }
    void leave(const engine::SceneObject& object, const T& component) {
        auto it = map_.find(&object);
        if (it != map_.end() && it->second.get() == &component) map_.erase(it);
    }
    void clear() { map_.clear(); }

private:
    std::unordered_map<const engine::SceneObject*, engine::Ref<T>> map_;
};
