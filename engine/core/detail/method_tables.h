/*
 * Turns member functions and data members into constexpr table entries, so that code holding only
 * a Component& can call a method with a Value or reach a field. For a method, MethodMaker matches
 * the member pointer's type and picks a thunk; when called, the thunk converts any argument
 * through ArgTraits, casts the component to its class and runs the method, starting the routine if
 * it returns one. For a field, the entry holds a kind, an address function and, for recognised
 * handle types, a remap function. The macros at the end build entries from a list of names.
 */
#pragma once
// The machinery behind the method and field tables of engine/core/methods.h: argument conversion,
// the call thunks and entry makers, field kinds and remapping, and the macros' argument walk.
// Included at the end of that header; nothing else includes it.
#include <concepts>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/detail/token_paste.h"

namespace engine {

namespace detail {
void setMethodTable(const TypeInfo& type, const MethodEntry* entries, uint32_t count);
void setFieldTable(const TypeInfo& type, const FieldEntry* entries, uint32_t count);
RoutineHandle startNamedRoutine(Component& host, Routine&& routine, const char* name);
// Gives a running routine the name it can be stopped by.
void nameRoutine(const RoutineHandle& handle, const char* name);

// Converts a Value to a parameter type: kind goes into the table entry, and get returns false,
// leaving out alone, when the argument doesn't fit. This general form has neither, so listing a
// method with an unlisted parameter type fails to compile.
template <class T>
struct ArgTraits {
    static constexpr bool supported = false;
};
template <>
struct ArgTraits<bool> {
    static constexpr ValueKind kind = ValueKind::Bool;
    // The comma expression makes the result true whatever was assigned; without it, passing false
    // would look like a failed conversion.
    static bool get(const Value& v, bool& out) { return v.kind() == kind && ((out = v.asBool()), true); }
};
template <>
struct ArgTraits<int> {
    static constexpr ValueKind kind = ValueKind::Int;
    static bool get(const Value& v, int& out) { return v.kind() == kind && ((out = v.asInt()), true); }
};
template <>
struct ArgTraits<float> {
    static constexpr ValueKind kind = ValueKind::Float;
    static bool get(const Value& v, float& out) {
        // Int is accepted too, so an integer argument can reach a float parameter; the int form
        // above refuses a Float.
        if (v.kind() != ValueKind::Float && v.kind() != ValueKind::Int) return false;
        out = v.asFloat();
        return true;
    }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ValueKind kind = ValueKind::String;
    static bool get(const Value& v, std::string& out) { return v.kind() == kind && ((out = v.asString()), true); }
};
template <>
struct ArgTraits<Vector3> {
    static constexpr ValueKind kind = ValueKind::Vector3;
    static bool get(const Value& v, Vector3& out) { return v.kind() == kind && ((out = v.asVector3()), true); }
};
template <>
struct ArgTraits<std::vector<Value>> {
    static constexpr ValueKind kind = ValueKind::List;
    static bool get(const Value& v, std::vector<Value>& out) { return v.kind() == kind && ((out = v.asList()), true); }
};
template <>
struct ArgTraits<Value> {
    // None is also the kind of a method without parameters, so the kind alone doesn't tell the two
    // apart. The thunk still hands the argument over, and get refuses nothing.
    static constexpr ValueKind kind = ValueKind::None;
    static bool get(const Value& v, Value& out) { return (out = v), true; }
};
// Data assets (AssetRef<T>) are passed by name.
template <class T>
concept LoadableByName = requires(std::string_view n) {
    { T::load(n) } -> std::same_as<T>;
};
// Chosen over the general form for types whose load(n) returns exactly T. Only the String kind
// decides success: whatever load gives for the name goes on to the method.
template <class T>
    requires LoadableByName<T>
struct ArgTraits<T> {
    static constexpr ValueKind kind = ValueKind::String;
    static bool get(const Value& v, T& out) { return v.kind() == kind && ((out = T::load(v.asString())), true); }
};
// A null componentType asks for a SceneObject; otherwise it is the component type wanted.
bool refArgument(const Value& v, const TypeInfo* componentType, RefBase& out);
template <class T>
struct ArgTraits<Ref<T>> {
    static constexpr ValueKind kind = std::is_same_v<T, SceneObject> ? ValueKind::Object : ValueKind::Component;
    static bool get(const Value& v, Ref<T>& out) {
        RefBase r;
        const TypeInfo* type = nullptr;
        if constexpr (!std::is_same_v<T, SceneObject>) type = &T::staticType();
        if (!refArgument(v, type, r)) return false;
        out = refFromBase<T>(r);
        return true;
    }
};

// M is a template argument, so each listed method gets its own invoke, whose address fits a plain
// function pointer. The cast to C is unchecked: an entry may be used only on a component that
// really is a C or derives from it.
template <class C, class R, auto M>
struct MethodThunk0 {
    static bool invoke(Component& self, const Value&, RoutineHandle* started) {
        C& obj = static_cast<C&>(self);
        // Decided at compile time, since a void call could not be passed to startNamedRoutine.
        // started may be null and is written only for a routine; other results are dropped.
        if constexpr (std::is_same_v<R, Routine>) {
            RoutineHandle h = startNamedRoutine(self, (obj.*M)(), nullptr);
            if (started) *started = h;
        } else {
            (obj.*M)();
        }
        return true;
    }
};
template <class C, class R, class A, auto M>
struct MethodThunk1 {
    static bool invoke(Component& self, const Value& argument, RoutineHandle* started) {
        using Arg = std::remove_cvref_t<A>;
        // Held without const or reference, so a const std::string& parameter has a std::string to
        // bind to. It lives only until invoke returns, so a method returning a Routine must not
        // keep a reference to it.
        Arg value{};
        // The method hasn't run at this point, so false stands for a mismatched argument, never
        // for the method's own result.
        if (!ArgTraits<Arg>::get(argument, value)) return false;
        C& obj = static_cast<C&>(self);
        if constexpr (std::is_same_v<R, Routine>) {
            RoutineHandle h = startNamedRoutine(self, (obj.*M)(value), nullptr);
            if (started) *started = h;
        } else {
            (obj.*M)(value);
        }
        return true;
    }
};

// Declared but not defined: a signature matching none of the forms below, such as one with two
// parameters, stops the build.
template <class P, P M>
struct MethodMaker;
template <class C, class R, R (C::*M)()>
struct MethodMaker<R (C::*)(), M> {
    static constexpr MethodEntry make(const char* n) {
        return MethodEntry{n, ValueKind::None, std::is_same_v<R, Routine>, &MethodThunk0<C, R, M>::invoke};
    }
};
template <class C, class R, class A, R (C::*M)(A)>
struct MethodMaker<R (C::*)(A), M> {
    static constexpr MethodEntry make(const char* n) {
        using Arg = std::remove_cvref_t<A>;
        return MethodEntry{n, ArgTraits<Arg>::kind, std::is_same_v<R, Routine>, &MethodThunk1<C, R, A, M>::invoke};
    }
};

// const is part of a member pointer's type, so const methods need forms of their own; they share
// the same thunks.
template <class C, class R, R (C::*M)() const>
struct MethodMaker<R (C::*)() const, M> {
    static constexpr MethodEntry make(const char* n) {
        return MethodEntry{n, ValueKind::None, std::is_same_v<R, Routine>, &MethodThunk0<C, R, M>::invoke};
    }
};
template <class C, class R, class A, R (C::*M)(A) const>
struct MethodMaker<R (C::*)(A) const, M> {
    static constexpr MethodEntry make(const char* n) {
        using Arg = std::remove_cvref_t<A>;
        return MethodEntry{n, ArgTraits<Arg>::kind, std::is_same_v<R, Routine>, &MethodThunk1<C, R, A, M>::invoke};
    }
};

// Deduces the pointer type from M, so a caller names the method once. For an inherited method, C
// is the class that declares it, and the thunk casts to that class.
template <auto M>
constexpr MethodEntry method(const char* name) {
    return MethodMaker<decltype(M), M>::make(name);
}

// Fields
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsRefList : std::false_type {};
template <class T>
struct IsRefList<std::vector<Ref<T>>> : std::true_type {};

// A list of records whose type remaps its own handles: `void remapRefs(RefRemap, void*)`.
template <class T>
struct IsRecordList : std::false_type {};
template <class R>
    requires requires(R& r, RefRemap fn, void* ctx) { r.remapRefs(fn, ctx); }
struct IsRecordList<std::vector<R>> : std::true_type {};

// Types must match exactly, except that Events takes in classes derived from RemappableField. An
// unknown type becomes Other rather than an error, and so does a record list, though field still
// gives it a remap function.
template <class F>
constexpr FieldKind fieldKind() {
    if constexpr (std::is_same_v<F, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<F, int>) return FieldKind::Int;
    else if constexpr (std::is_same_v<F, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<F, std::string>) return FieldKind::String;
    else if constexpr (std::is_same_v<F, Vector2>) return FieldKind::Vector2;
    else if constexpr (std::is_same_v<F, Vector3>) return FieldKind::Vector3;
    else if constexpr (std::is_same_v<F, Vector4>) return FieldKind::Vector4;
    else if constexpr (std::is_same_v<F, Color>) return FieldKind::Color;
    else if constexpr (IsRef<F>::value) return FieldKind::Ref;
    else if constexpr (IsRefList<F>::value) return FieldKind::RefList;
    else if constexpr (std::is_base_of_v<RemappableField, F>) return FieldKind::Events;
    else return FieldKind::Other;
}

template <auto M>
constexpr FieldEntry field(const char* name) {
    // Called at once; the unnamed parameter only lets the compiler deduce class C and field type F
    // from M. The inner lambdas capture nothing, as M is a template argument, and so can turn into
    // plain function pointers.
    return []<class C, class F>(const char* n, F C::*) {
        constexpr FieldKind kind = fieldKind<F>();
        // The pointer is untyped and leads into the live component; a reader must pick the type by
        // kind.
        void* (*address)(Component&) = [](Component& self) -> void* { return &(static_cast<C&>(self).*M); };
        // Stays null for field types not matched below, so test it before calling.
        void (*remap)(Component&, RefRemap, void*) = nullptr;
        if constexpr (kind == FieldKind::Ref) {
            remap = [](Component& self, RefRemap fn, void* ctx) {
                F& r = static_cast<C&>(self).*M;
                // fn receives the old handle and returns its replacement, which has to suit the
                // field's type: only the RefBase part is assigned, without a type check.
                static_cast<RefBase&>(r) = fn(r, ctx);
            };
        } else if constexpr (kind == FieldKind::RefList) {
            remap = [](Component& self, RefRemap fn, void* ctx) {
                for (auto& r : static_cast<C&>(self).*M) static_cast<RefBase&>(r) = fn(r, ctx);
            };
        } else if constexpr (kind == FieldKind::Events) {
            remap = [](Component& self, RefRemap fn, void* ctx) { (static_cast<C&>(self).*M).remapTargets(fn, ctx); };
        } else if constexpr (IsRecordList<F>::value) {
            remap = [](Component& self, RefRemap fn, void* ctx) {
                for (auto& record : static_cast<C&>(self).*M) record.remapRefs(fn, ctx);
            };
        }
        return FieldEntry{n, kind, address, remap};
    }(name, M);
}
}  // namespace detail
}  // namespace engine

// The macros' argument walk: ENGINE_PP_EACH(m, T, a, b, c) -> m(T, a), m(T, b), m(T, c).
#define ENGINE_PP_NARGS(...) ENGINE_PP_NARGS_(__VA_ARGS__, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
// Picks the 65th argument. The real arguments push the countdown right: with a, b, c, the 65th is
// the 62nd number, 64 - 61 = 3. Past 64 arguments, N would be one of them instead of a count.
#define ENGINE_PP_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, N, ...) N
// The walk ends here without a trailing comma.
#define ENGINE_PP_EACH_1(m, T, x) m(T, x)
// A macro isn't expanded again inside itself, so each count has its own, which handles one name
// and passes the rest down: for a, b, c, step 3 gives m(T, a), step 2 m(T, b) and step 1 m(T, c).
#define ENGINE_PP_EACH_2(m, T, x, ...) m(T, x), ENGINE_PP_EACH_1(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_3(m, T, x, ...) m(T, x), ENGINE_PP_EACH_2(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_4(m, T, x, ...) m(T, x), ENGINE_PP_EACH_3(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_5(m, T, x, ...) m(T, x), ENGINE_PP_EACH_4(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_6(m, T, x, ...) m(T, x), ENGINE_PP_EACH_5(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_7(m, T, x, ...) m(T, x), ENGINE_PP_EACH_6(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_8(m, T, x, ...) m(T, x), ENGINE_PP_EACH_7(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_9(m, T, x, ...) m(T, x), ENGINE_PP_EACH_8(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_10(m, T, x, ...) m(T, x), ENGINE_PP_EACH_9(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_11(m, T, x, ...) m(T, x), ENGINE_PP_EACH_10(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_12(m, T, x, ...) m(T, x), ENGINE_PP_EACH_11(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_13(m, T, x, ...) m(T, x), ENGINE_PP_EACH_12(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_14(m, T, x, ...) m(T, x), ENGINE_PP_EACH_13(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_15(m, T, x, ...) m(T, x), ENGINE_PP_EACH_14(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_16(m, T, x, ...) m(T, x), ENGINE_PP_EACH_15(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_17(m, T, x, ...) m(T, x), ENGINE_PP_EACH_16(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_18(m, T, x, ...) m(T, x), ENGINE_PP_EACH_17(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_19(m, T, x, ...) m(T, x), ENGINE_PP_EACH_18(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_20(m, T, x, ...) m(T, x), ENGINE_PP_EACH_19(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_21(m, T, x, ...) m(T, x), ENGINE_PP_EACH_20(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_22(m, T, x, ...) m(T, x), ENGINE_PP_EACH_21(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_23(m, T, x, ...) m(T, x), ENGINE_PP_EACH_22(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_24(m, T, x, ...) m(T, x), ENGINE_PP_EACH_23(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_25(m, T, x, ...) m(T, x), ENGINE_PP_EACH_24(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_26(m, T, x, ...) m(T, x), ENGINE_PP_EACH_25(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_27(m, T, x, ...) m(T, x), ENGINE_PP_EACH_26(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_28(m, T, x, ...) m(T, x), ENGINE_PP_EACH_27(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_29(m, T, x, ...) m(T, x), ENGINE_PP_EACH_28(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_30(m, T, x, ...) m(T, x), ENGINE_PP_EACH_29(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_31(m, T, x, ...) m(T, x), ENGINE_PP_EACH_30(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_32(m, T, x, ...) m(T, x), ENGINE_PP_EACH_31(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_33(m, T, x, ...) m(T, x), ENGINE_PP_EACH_32(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_34(m, T, x, ...) m(T, x), ENGINE_PP_EACH_33(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_35(m, T, x, ...) m(T, x), ENGINE_PP_EACH_34(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_36(m, T, x, ...) m(T, x), ENGINE_PP_EACH_35(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_37(m, T, x, ...) m(T, x), ENGINE_PP_EACH_36(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_38(m, T, x, ...) m(T, x), ENGINE_PP_EACH_37(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_39(m, T, x, ...) m(T, x), ENGINE_PP_EACH_38(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_40(m, T, x, ...) m(T, x), ENGINE_PP_EACH_39(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_41(m, T, x, ...) m(T, x), ENGINE_PP_EACH_40(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_42(m, T, x, ...) m(T, x), ENGINE_PP_EACH_41(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_43(m, T, x, ...) m(T, x), ENGINE_PP_EACH_42(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_44(m, T, x, ...) m(T, x), ENGINE_PP_EACH_43(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_45(m, T, x, ...) m(T, x), ENGINE_PP_EACH_44(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_46(m, T, x, ...) m(T, x), ENGINE_PP_EACH_45(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_47(m, T, x, ...) m(T, x), ENGINE_PP_EACH_46(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_48(m, T, x, ...) m(T, x), ENGINE_PP_EACH_47(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_49(m, T, x, ...) m(T, x), ENGINE_PP_EACH_48(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_50(m, T, x, ...) m(T, x), ENGINE_PP_EACH_49(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_51(m, T, x, ...) m(T, x), ENGINE_PP_EACH_50(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_52(m, T, x, ...) m(T, x), ENGINE_PP_EACH_51(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_53(m, T, x, ...) m(T, x), ENGINE_PP_EACH_52(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_54(m, T, x, ...) m(T, x), ENGINE_PP_EACH_53(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_55(m, T, x, ...) m(T, x), ENGINE_PP_EACH_54(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_56(m, T, x, ...) m(T, x), ENGINE_PP_EACH_55(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_57(m, T, x, ...) m(T, x), ENGINE_PP_EACH_56(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_58(m, T, x, ...) m(T, x), ENGINE_PP_EACH_57(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_59(m, T, x, ...) m(T, x), ENGINE_PP_EACH_58(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_60(m, T, x, ...) m(T, x), ENGINE_PP_EACH_59(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_61(m, T, x, ...) m(T, x), ENGINE_PP_EACH_60(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_62(m, T, x, ...) m(T, x), ENGINE_PP_EACH_61(m, T, __VA_ARGS__)
#define ENGINE_PP_EACH_63(m, T, x, ...) m(T, x), ENGINE_PP_EACH_62(m, T, __VA_ARGS__)
// The longest list allowed. A longer one needs further steps here, as well as more parameters and
// numbers in the counting macros.
#define ENGINE_PP_EACH_64(m, T, x, ...) m(T, x), ENGINE_PP_EACH_63(m, T, __VA_ARGS__)
// The count has to become digits before the pasting: three names must give ENGINE_PP_EACH_3, not a
// name containing ENGINE_PP_NARGS.
#define ENGINE_PP_EACH(m, T, ...) ENGINE_CAT(ENGINE_PP_EACH_, ENGINE_PP_NARGS(__VA_ARGS__))(m, T, __VA_ARGS__)

// #name makes the C++ spelling the entry's name, so renaming the method changes the table too. An
// overloaded name can't be listed, because &T::name would be ambiguous.
#define ENGINE_METHOD_ENTRY_(T, name) ::engine::detail::method<&T::name>(#name)
// &T::name is formed where the macro is used, so a private field can be listed only from code with
// access to it.
#define ENGINE_FIELD_ENTRY_(T, name) ::engine::detail::field<&T::name>(#name)
