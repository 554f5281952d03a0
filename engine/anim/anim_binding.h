#pragma once
// Curve targets that are not animator parameters: "Child/Path:ComponentType.field" with ".x",
// ".y", ".z" or ".w" for a vector component. The child path may be empty (the object itself).
// Transform targets are localPosition, localEuler (or localRotation, in Euler degrees) and
// localScale; other components are reached through their published field tables.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"

namespace engine {

class Component;
class SceneObject;

struct BindingPath {
    std::string childPath;
    std::string type;
    std::string field;
    int component = -1;   // -1 for a scalar field, else 0..3 for x, y, z, w

    static std::optional<BindingPath> parse(std::string_view text);
};

// A resolved float target. Reads and writes go straight to the component.
class FieldTarget {
public:
    // False with `error` when the object, component or field does not exist or is not numeric.
    bool resolve(SceneObject& root, std::string_view path, std::string& error);
    bool valid() const { return static_cast<bool>(component_); }
    float read() const;
    void write(float value) const;

private:
    enum class Kind { None, LocalPosition, LocalEuler, LocalScale, Field };
    Kind kind_ = Kind::None;
    Ref<Component> component_;
    int axis_ = -1;
    void* (*address_)(Component&) = nullptr;   // from the component type's field table

    float* fieldFloat(Component& c) const;
};

}  // namespace engine
