/*
 * Backs the ENUM_NAMES tables: the constructor splits the macro's list text into names that pair
 * by index with the values, and both lookups scan those pairs in list order.
 */
#include "engine/core/enum_names.h"

#include <charconv>

#include "engine/core/text.h"

namespace engine::detail {

EnumTable::EnumTable(std::string_view names, const std::vector<long long>& values) : values_(values) {
    std::size_t start = 0;
    // For "Idle, Running" the first comma is at 4, so "Idle" is stored and start becomes 5; the
    // rest, trimmed, is the last name.
    while (start <= names.size()) {
        const std::size_t comma = names.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? names.size() : comma;
        names_.emplace_back(trim(names.substr(start, end - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

std::string_view EnumTable::name(long long value) const {
    for (std::size_t i = 0; i < values_.size() && i < names_.size(); ++i)
        if (values_[i] == value) return names_[i];
    return {};
}

std::optional<long long> EnumTable::value(std::string_view text, bool ignoreCase) const {
    const std::string_view t = trim(text);
    for (std::size_t i = 0; i < values_.size() && i < names_.size(); ++i) {
        if (ignoreCase ? equalsIgnoreCase(names_[i], t) : names_[i] == t) return values_[i];
    }
    // Digits are tried only after every name has failed.
    if (auto n = parseLong(t)) return *n;
    return std::nullopt;
}

void appendDecimal(std::string& out, long long value) {
    // A 64-bit value takes at most 20 characters with its sign.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

}  // namespace engine::detail
