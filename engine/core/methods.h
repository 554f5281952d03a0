#pragma once
// Method and field tables: a component type publishes operations and fields by name in its .cpp
// (method arguments: bool, int, float, string, Vector3, object or component Ref, a data asset by
// name, or a value list; an int converts to a float parameter),
//   ENGINE_METHODS(Door, Use, Close, Swing)      // 0 or 1 argument; routine methods too
//   ENGINE_FIELDS(Door, openSeconds, creak, onOpened)
// Delayed calls, messages, routines by name, animation events and event bindings reach methods
// through these tables; clones remap the Ref and event-list fields listed here, and lists of
// records whose type has `void remapRefs(RefRemap, void*)`. Tables chain to the base type; a
// derived entry overrides one of the same name.
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/detail/token_paste.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

class SceneObject;

enum class ValueKind : uint8_t { None, Bool, Int, Float, String, Vector3, Object, Component, List };
const char* valueKindName(ValueKind kind);

// An argument of a call by name.
class Value {
public:
    Value() = default;
    Value(bool b) : kind_(ValueKind::Bool), b_(b) {}
    Value(int i) : kind_(ValueKind::Int), i_(i) {}
    Value(float f) : kind_(ValueKind::Float), f_(f) {}
    Value(double f) : kind_(ValueKind::Float), f_(static_cast<float>(f)) {}
    Value(const char* s) : kind_(ValueKind::String), s_(std::make_shared<std::string>(s)) {}
    Value(std::string_view s) : kind_(ValueKind::String), s_(std::make_shared<std::string>(s)) {}
    Value(const std::string& s) : kind_(ValueKind::String), s_(std::make_shared<std::string>(s)) {}
    Value(const Vector3& v) : kind_(ValueKind::Vector3), v_(v) {}
    Value(const Ref<SceneObject>& o) : kind_(ValueKind::Object), ref_(o) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
    Value(const Ref<T>& c) : kind_(ValueKind::Component), ref_(c) {}
    Value(std::vector<Value> list)
        : kind_(ValueKind::List), list_(std::make_shared<std::vector<Value>>(std::move(list))) {}

    ValueKind kind() const { return kind_; }
    bool isNone() const { return kind_ == ValueKind::None; }
    bool asBool() const { return b_; }
    int asInt() const { return i_; }
    float asFloat() const { return kind_ == ValueKind::Int ? static_cast<float>(i_) : f_; }
    const std::string& asString() const;
    const Vector3& asVector3() const { return v_; }
    const RefBase& asRef() const { return ref_; }
    const std::vector<Value>& asList() const;

private:
    ValueKind kind_ = ValueKind::None;
    bool b_ = false;
    int i_ = 0;
    float f_ = 0.0f;
    Vector3 v_{};
    RefBase ref_;
    std::shared_ptr<const std::string> s_;
    std::shared_ptr<const std::vector<Value>> list_;
};

struct MethodEntry {
    const char* name;
    ValueKind argument;  // None: takes no argument (an argument given is ignored)
    bool routine;
    // False when the argument does not fit; `started` receives a routine method's handle.
    bool (*invoke)(Component& self, const Value& argument, RoutineHandle* started);
};

enum class FieldKind : uint8_t { Float, Int, Bool, String, Vector2, Vector3, Vector4, Color, Ref, RefList, Events, Other };

// Maps a handle inside a copied subtree to its copy (and leaves others alone).
using RefRemap = RefBase (*)(const RefBase& original, void* context);

namespace detail {
// Fields that hold handles to remap on clone (event lists) derive from this.
struct RemappableField {
    virtual ~RemappableField() = default;
    virtual void remapTargets(RefRemap remap, void* context) = 0;
};
}  // namespace detail

struct FieldEntry {
    const char* name;
    FieldKind kind;
    void* (*address)(Component& self);  // the field itself
    void (*remap)(Component& self, RefRemap remap, void* context);
};

// Lookups (derived entries first).
const MethodEntry* findMethod(const TypeInfo& type, std::string_view name);
const FieldEntry* findField(const TypeInfo& type, std::string_view name);

// Calls a published method now; reports a missing method or mismatched argument as an error
// line. Returns whether it was called.
bool invokeMethod(Component& target, std::string_view method, const Value& argument = {});

// Messages: every component of the object having the method, in order, synchronously; disabled
// components receive, inactive objects do not. Required but unreceived is an error line.
void message(SceneObject& object, std::string_view method, const Value& argument = {},
             bool receiverRequired = false);
void messageUp(SceneObject& object, std::string_view method, const Value& argument = {},
               bool receiverRequired = false);
void messageDown(SceneObject& object, std::string_view method, const Value& argument = {},
                 bool receiverRequired = false);

// Fields by name; nothing when absent or of another kind.
std::optional<float> getFloat(Component& c, std::string_view field);
std::optional<int> getInt(Component& c, std::string_view field);
std::optional<bool> getBool(Component& c, std::string_view field);
std::optional<Vector3> getVector3(Component& c, std::string_view field);
bool setFloat(Component& c, std::string_view field, float value);
bool setInt(Component& c, std::string_view field, int value);
bool setBool(Component& c, std::string_view field, bool value);
bool setVector3(Component& c, std::string_view field, const Vector3& value);

}  // namespace engine

// In the type's .cpp: ENGINE_METHODS(Type, methodA, methodB, ...)
#define ENGINE_METHODS(T, ...) ENGINE_METHODS_AT_(__COUNTER__, T, __VA_ARGS__)
#define ENGINE_METHODS_AT_(id, T, ...)                                          \
    static const ::engine::MethodEntry ENGINE_CAT(engineMethods_, id)[] = {         \
        ENGINE_PP_EACH(ENGINE_METHOD_ENTRY_, T, __VA_ARGS__)};                 \
    static const bool ENGINE_CAT(engineMethodsSet_, id) =                       \
        (::engine::detail::setMethodTable(                                     \
             T::staticType(), ENGINE_CAT(engineMethods_, id),                   \
             static_cast<uint32_t>(sizeof(ENGINE_CAT(engineMethods_, id)) /     \
                                   sizeof(::engine::MethodEntry))),            \
         true);

// In the type's .cpp: ENGINE_FIELDS(Type, fieldA, fieldB, ...)
#define ENGINE_FIELDS(T, ...) ENGINE_FIELDS_AT_(__COUNTER__, T, __VA_ARGS__)
#define ENGINE_FIELDS_AT_(id, T, ...)                                          \
    static const ::engine::FieldEntry ENGINE_CAT(engineFields_, id)[] = {         \
        ENGINE_PP_EACH(ENGINE_FIELD_ENTRY_, T, __VA_ARGS__)};                 \
    static const bool ENGINE_CAT(engineFieldsSet_, id) =                       \
        (::engine::detail::setFieldTable(                                     \
             T::staticType(), ENGINE_CAT(engineFields_, id),                   \
             static_cast<uint32_t>(sizeof(ENGINE_CAT(engineFields_, id)) /     \
                                   sizeof(::engine::FieldEntry))),            \
         true);

#include "engine/core/detail/method_tables.h"
