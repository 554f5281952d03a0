#pragma once
// Templates and clones. A template is a C++ builder registered by name (content/), built lazily
// once into a dormant prototype outside every scene. `create` deep-copies an object tree
// (template or live): objects, components and their fields; Refs and event-list targets that
// point inside the copied tree are remapped to the copies (fields listed with ENGINE_FIELDS).
// Routines and delayed calls are not copied. The copy's root is named "<name> (Clone)" and takes
// the source root's active flag: an active copy wakes and enables inside the call.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/detail/token_paste.h"
#include "engine/core/scene_object.h"

namespace engine {

using TemplateBuilder = void (*)(SceneObject& root);

class Templates {
public:
    // A name registered twice is an engine error at start naming both places; the first stays.
    static void registerBuilder(std::string_view name, TemplateBuilder builder, const char* file = nullptr,
                                int line = 0);
    // A test stand-in: replaces the template of that name wherever and whenever it is registered
    // (see ENGINE_TEMPLATE_OVERRIDE).
    static void overrideBuilder(std::string_view name, TemplateBuilder builder, const char* file = nullptr,
                                int line = 0);
    static bool exists(std::string_view name);
    // Every registered name, in name order.
    static std::vector<std::string> registeredNames();
    // The prototype (built on first use); null with an engine error when no template has the name.
    static SceneObject* get(std::string_view name);
};

// Parentless copies go to the active scene.
Ref<SceneObject> create(const SceneObject& source);
// keepWorld: the copy keeps the source's world pose under the new parent; otherwise its local
// pose is the source's local pose.
Ref<SceneObject> create(const SceneObject& source, Transform* parent, bool keepWorld = false);
Ref<SceneObject> create(const SceneObject& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// By template name; empty (and an engine error) when unknown.
Ref<SceneObject> create(std::string_view templateName);
Ref<SceneObject> create(std::string_view templateName, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace engine

// ENGINE_TEMPLATE(Name) { ...build below `root`... } registers a template under "Name".
#define ENGINE_TEMPLATE(Name)                                                                                \
    static void ENGINE_CAT(buildTemplate_, Name)(::engine::SceneObject & root);                              \
    static const bool ENGINE_CAT(templateRegistered_, Name) =                                                \
        (::engine::Templates::registerBuilder(#Name, &ENGINE_CAT(buildTemplate_, Name), __FILE__, __LINE__), \
         true);                                                                                              \
    static void ENGINE_CAT(buildTemplate_, Name)(::engine::SceneObject & root)
// ENGINE_TEMPLATE_OVERRIDE(Name) { ... }: a test's stand-in for the template "Name" of the content.
#define ENGINE_TEMPLATE_OVERRIDE(Name)                                                                       \
    static void ENGINE_CAT(buildTemplate_, Name)(::engine::SceneObject & root);                              \
    static const bool ENGINE_CAT(templateRegistered_, Name) =                                                \
        (::engine::Templates::overrideBuilder(#Name, &ENGINE_CAT(buildTemplate_, Name), __FILE__, __LINE__), \
         true);                                                                                              \
    static void ENGINE_CAT(buildTemplate_, Name)(::engine::SceneObject & root)
