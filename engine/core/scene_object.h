#pragma once
// SceneObject: a named node of a scene with one tag, a layer, an active flag, one Transform and its
// components in add order. Objects and components are created and destroyed only through the
// engine (create / add / destroy); keep Refs, not pointers, across calls.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Scene;

namespace detail {
template <class T>
bool componentIs(const Component& c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return c.type().isA(T::staticType());
    else
        return dynamic_cast<const T*>(&c) != nullptr;
}
template <class T>
T* componentAs(Component& c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(&c);
    else
        return dynamic_cast<T*>(&c);
}
template <class T>
bool anyLive() {
    if constexpr (std::is_base_of_v<Component, T>)
        return T::staticType().liveCountWithDerived() != 0;
    else
        return true;
}
}  // namespace detail

class SceneObject : public Object {
public:
    // Creation: a root in the active scene (or the scene being built), or a child of `parent`.
    static Ref<SceneObject> create(std::string_view name);
    static Ref<SceneObject> create(std::string_view name, SceneObject& parent);
    ~SceneObject() override;

    // Name, tag, layer
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    const std::string& tag() const;
    // An unknown tag is an engine error and leaves the tag unchanged.
    bool setTag(std::string_view tag);
    bool compareTag(std::string_view tag) const;
    int layer() const { return layer_; }
    void setLayer(int layer);
    // "Root/Child/Name", used in error lines.
    std::string path() const;

    // Activity: active-self and active-in-hierarchy (self and every ancestor, in a live scene).
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    // The scene of this object's root; null for templates outside every scene.
    Scene* scene() const;

    // Components
    template <class T>
    T& add() {
        static_assert(std::is_base_of_v<Component, T>, "add<T>() needs a component type");
        T* c = new T();
        attach(c);
        return *c;
    }
    // First component of T or derived, in add order.
    template <class T>
    T* find() const {
        if (!detail::anyLive<T>()) return nullptr;
        for (Component* c : components_)
            if (!c->isDestroyMarked() && detail::componentIs<T>(*c)) return detail::componentAs<T>(*c);
        return nullptr;
    }
    template <class T>
    void findAll(std::vector<T*>& out) const {
        if (!detail::anyLive<T>()) return;
        for (Component* c : components_)
            if (!c->isDestroyMarked() && detail::componentIs<T>(*c)) out.push_back(detail::componentAs<T>(*c));
    }
    // Self, then descendants in pre-order; inactive objects skipped unless asked.
    template <class T>
    T* findInChildren(bool includeInactive = false) const;
    template <class T>
    void findAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // Self, then each ancestor.
    template <class T>
    T* findInParents() const;
    template <class T>
    void findAllInParents(std::vector<T*>& out) const;

    size_t componentCount() const { return components_.size(); }
    Component& componentAt(size_t index) const { return *components_[index]; }

private:
    friend struct CoreAccess;
    friend class Transform;
    explicit SceneObject(std::string_view name);
    void attach(Component* component);
    template <class Fn>
    bool visitPreOrder(bool includeInactive, Fn&& fn) const;  // fn returns true to stop

    std::string name_;
    int tagIndex_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool dying_ = false;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<Component*> components_;
};

}  // namespace engine

#include "engine/core/transform.h"

namespace engine {

template <class T>
T* Component::find() const {
    return owner_->find<T>();
}

template <class Fn>
bool SceneObject::visitPreOrder(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return false;
    if (fn(*this)) return true;
    for (size_t i = 0; i < transform_->childCount(); ++i)
        if (transform_->child(i).object().visitPreOrder(includeInactive, fn)) return true;
    return false;
}

template <class T>
T* SceneObject::findInChildren(bool includeInactive) const {
    T* found = nullptr;
    if (!detail::anyLive<T>()) return nullptr;
    visitPreOrder(includeInactive, [&](const SceneObject& o) { return (found = o.find<T>()) != nullptr; });
    return found;
}

template <class T>
void SceneObject::findAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!detail::anyLive<T>()) return;
    visitPreOrder(includeInactive, [&](const SceneObject& o) {
        o.findAll<T>(out);
        return false;
    });
}

template <class T>
T* SceneObject::findInParents() const {
    for (const SceneObject* o = this; o; o = o->transform().parentObject())
        if (T* c = o->find<T>()) return c;
    return nullptr;
}

template <class T>
void SceneObject::findAllInParents(std::vector<T*>& out) const {
    for (const SceneObject* o = this; o; o = o->transform().parentObject()) o->findAll<T>(out);
}

}  // namespace engine
