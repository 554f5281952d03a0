#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// ASCII case-insensitive comparison (invariant culture: no locale-dependent folding).
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, comparing ASCII letters without case.
int compareIgnoreCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// Without leading and trailing white space (space, tab, CR, LF, VT, FF).
std::string_view trim(std::string_view s);
// Empty or only white space.
bool isBlank(std::string_view s);

// Decimal whole number: optional white space around, optional sign, digits only. None when the
// text is anything else or out of range.
std::optional<int> parseInt(std::string_view s);
std::optional<long long> parseLong(std::string_view s);
// Invariant decimal number ("1.5", "-2", "3e4", "Infinity", "NaN"), white space around allowed.
// None for anything else, including values out of float range.
std::optional<float> parseFloat(std::string_view s);
std::optional<double> parseDouble(std::string_view s);

}  // namespace engine
