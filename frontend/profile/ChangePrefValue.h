#pragma once
// One change of a stored preference by the type of the value, shared by the profile assets:
// a whole number is added (stopping at the ends of the 32-bit range), a float is added, a text
// replaces the stored one, and any other type (bool included) writes nothing but an error line.
// The store is saved at once in every case.
#include <climits>
#include <string>
#include <string_view>
#include <type_traits>

namespace pref_change_detail {
void addWhole(std::string_view key, long long value);
void addFloat(std::string_view key, double value);
void replaceText(std::string_view key, std::string_view value);
void unsupported(std::string_view key);
}  // namespace pref_change_detail

template <class T>
void ChangePrefValue(std::string_view key, const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        pref_change_detail::unsupported(key);
    } else if constexpr (std::is_integral_v<V>) {
        if constexpr (std::is_unsigned_v<V> && sizeof(V) >= sizeof(long long))
            pref_change_detail::addWhole(key, value > static_cast<V>(LLONG_MAX) ? LLONG_MAX
                                                                               : static_cast<long long>(value));
        else
            pref_change_detail::addWhole(key, static_cast<long long>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        pref_change_detail::addFloat(key, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        pref_change_detail::replaceText(key, std::string_view(value));
    } else {
        pref_change_detail::unsupported(key);
    }
}
