#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Names for an enumeration, for text, stored data and parsing:
//
//     enum class Weapon { Pistol, Rifle = 4, Knife };
//     ENUM_NAMES(Weapon, Pistol, Rifle, Knife)
//
// Put it at namespace scope in the enumeration's namespace (a nested enumeration is named with
// its class: ENUM_NAMES(Player::State, Idle, Running)). Then enumName(Weapon::Rifle) is "Rifle",
// an unnamed value reads as its decimal digits ("7"), and enumParse<Weapon>("Knife") reads it back.
#define ENUM_NAMES(Type, ...)                                                               \
    [[maybe_unused]] inline const ::engine::detail::EnumTable& engineEnumTable(Type*) {     \
        static const ::engine::detail::EnumTable table = [] {                               \
            using enum Type;                                                                \
            const Type values[] = {__VA_ARGS__};                                            \
            std::vector<long long> numbers;                                                 \
            for (const Type v : values) numbers.push_back(static_cast<long long>(v));       \
            return ::engine::detail::EnumTable(#__VA_ARGS__, numbers);                      \
        }();                                                                                \
        return table;                                                                       \
    }

namespace engine {

namespace detail {

// Value/name pairs of one enumeration, in declaration order of the ENUM_NAMES list.
class EnumTable {
public:
    // `names` is the comma-separated list exactly as written in the macro.
    EnumTable(std::string_view names, const std::vector<long long>& values);

    // Name of the first entry with this value, or empty when unnamed.
    std::string_view name(long long value) const;
    std::optional<long long> value(std::string_view name, bool ignoreCase) const;
    const std::vector<long long>& values() const { return values_; }

private:
    std::vector<std::string> names_;
    std::vector<long long> values_;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* p) {
    { engineEnumTable(p) } -> std::same_as<const EnumTable&>;
};

void appendDecimal(std::string& out, long long value);

}  // namespace detail

// The value's name, or its decimal digits when no name has that value.
template <detail::NamedEnum E>
std::string enumName(E value) {
    const auto n = static_cast<long long>(value);
    const std::string_view name = engineEnumTable(static_cast<E*>(nullptr)).name(n);
    if (!name.empty()) return std::string(name);
    std::string digits;
    detail::appendDecimal(digits, n);
    return digits;
}

// Appends the same text as enumName without a temporary.
template <detail::NamedEnum E>
void appendEnumName(std::string& out, E value) {
    const auto n = static_cast<long long>(value);
    const std::string_view name = engineEnumTable(static_cast<E*>(nullptr)).name(n);
    if (!name.empty()) {
        out.append(name);
    } else {
        detail::appendDecimal(out, n);
    }
}

// Reads a name back (exact letters unless ignoreCase); decimal digits give that value even when
// it is unnamed, so every enumName text parses. None for anything else.
template <detail::NamedEnum E>
std::optional<E> enumParse(std::string_view text, bool ignoreCase = false) {
    const auto v = engineEnumTable(static_cast<E*>(nullptr)).value(text, ignoreCase);
    if (!v) return std::nullopt;
    return static_cast<E>(*v);
}

// All named values in list order.
template <detail::NamedEnum E>
std::vector<E> enumValues() {
    std::vector<E> r;
    for (const long long v : engineEnumTable(static_cast<E*>(nullptr)).values()) r.push_back(static_cast<E>(v));
    return r;
}

}  // namespace engine
