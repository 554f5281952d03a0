#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/enum_names.h"

namespace engine {

struct Vector2;
struct Vector3;

// Text of values as the game shows and stores them, independent of the machine's locale.
std::string toText(float v);   // shortest text that reads back as the same float: 0.1f -> "0.1"
std::string toText(double v);  // shortest text that reads back as the same double
std::string toText(bool v);    // "True" / "False"
std::string toText(const Vector2& v);  // "(1.00, 2.00)"
std::string toText(const Vector3& v);  // "(1.00, 2.00, 3.00)"
// With a number format: "F0".."F9", "D2", or a pattern such as "0", "00", "0.0", "0.".
std::string toText(float v, std::string_view spec);
std::string toText(double v, std::string_view spec);

namespace detail {

// One argument of format(): a pointer to the value and the function that appends its text.
struct FormatArg {
    using AppendFn = void (*)(std::string& out, const void* value, std::string_view spec);
    const void* value;
    AppendFn append;
};

void appendValue(std::string& out, const long long* v, std::string_view spec);
void appendValue(std::string& out, const unsigned long long* v, std::string_view spec);
void appendValue(std::string& out, const float* v, std::string_view spec);
void appendValue(std::string& out, const double* v, std::string_view spec);
void appendValue(std::string& out, const bool* v, std::string_view spec);
void appendValue(std::string& out, const char* const* v, std::string_view spec);
void appendValue(std::string& out, const std::string_view* v, std::string_view spec);
void appendValue(std::string& out, const std::string* v, std::string_view spec);
void appendValue(std::string& out, const char* v, std::string_view spec);  // one character
void appendValue(std::string& out, const Vector2* v, std::string_view spec);
void appendValue(std::string& out, const Vector3* v, std::string_view spec);

template <class T>
void appendSigned(std::string& out, const void* p, std::string_view spec) {
    const long long v = *static_cast<const T*>(p);
    appendValue(out, &v, spec);
}
template <class T>
void appendUnsigned(std::string& out, const void* p, std::string_view spec) {
    const unsigned long long v = *static_cast<const T*>(p);
    appendValue(out, &v, spec);
}
template <class T>
void appendDirect(std::string& out, const void* p, std::string_view spec) {
    appendValue(out, static_cast<const T*>(p), spec);
}
template <class E>
void appendEnum(std::string& out, const void* p, std::string_view spec) {
    if constexpr (NamedEnum<E>) {
        if (spec.empty()) {
            appendEnumName(out, *static_cast<const E*>(p));
            return;
        }
    }
    const auto v = static_cast<long long>(*static_cast<const E*>(p));
    appendValue(out, &v, spec);
}
// Any other type with a toText(const T&) found next to it.
template <class T>
void appendByToText(std::string& out, const void* p, std::string_view) {
    out += toText(*static_cast<const T*>(p));
}

template <class T>
FormatArg makeArg(const T& v) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return {&v, &appendDirect<bool>};
    } else if constexpr (std::is_same_v<U, char>) {
        return {&v, &appendDirect<char>};
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return {&v, &appendSigned<U>};
    } else if constexpr (std::is_integral_v<U>) {
        return {&v, &appendUnsigned<U>};
    } else if constexpr (std::is_enum_v<U>) {
        return {&v, &appendEnum<U>};
    } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double> ||
                         std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view> ||
                         std::is_same_v<U, const char*> || std::is_same_v<U, Vector2> ||
                         std::is_same_v<U, Vector3>) {
        return {&v, &appendDirect<U>};
    } else {
        return {&v, &appendByToText<U>};
    }
}

// String literals and char arrays are text.
template <std::size_t N>
FormatArg makeArg(const char (&v)[N]) {
    static_assert(N > 0);
    return {v, [](std::string& out, const void* p, std::string_view spec) {
                const std::string_view s(static_cast<const char*>(p));
                appendValue(out, &s, spec);
            }};
}

void formatArgs(std::string& out, std::string_view pattern, std::span<const FormatArg> args);

}  // namespace detail

namespace detail {
std::string integerText(long long v, std::string_view spec);
std::string unsignedText(unsigned long long v, std::string_view spec);
}  // namespace detail

// Whole numbers of any width, in decimal (or with a number format, as for floats).
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string toText(T v, std::string_view spec = {}) {
    if constexpr (std::is_signed_v<T>) {
        return detail::integerText(static_cast<long long>(v), spec);
    } else {
        return detail::unsignedText(static_cast<unsigned long long>(v), spec);
    }
}

// Composite formatting: "{index[,alignment][:format]}" items replaced by the arguments' text,
// "{{" and "}}" for literal braces. Numbers take "F0".."F9" (fixed decimals, halves rounded away
// from zero), "D<n>" (whole numbers, zero-padded), "G"/"R" (the default text) or a pattern of
// '0' (digit shown), '#' (digit if any) and '.', e.g. format("{0:00}:{1:00}", 5, 7) == "05:07".
// A bad item is written as it stands and reported as an error line.
template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
    std::string out;
    if constexpr (sizeof...(Args) == 0) {
        detail::formatArgs(out, pattern, {});
    } else {
        const detail::FormatArg list[] = {detail::makeArg(args)...};
        detail::formatArgs(out, pattern, list);
    }
    return out;
}

// Appends to `out`: reusing one buffer keeps per-frame text free of allocations.
template <class... Args>
void formatTo(std::string& out, std::string_view pattern, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        detail::formatArgs(out, pattern, {});
    } else {
        const detail::FormatArg list[] = {detail::makeArg(args)...};
        detail::formatArgs(out, pattern, list);
    }
}

}  // namespace engine
