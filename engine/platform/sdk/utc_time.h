#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// "2026-01-01T10:00:00Z" from UTC seconds since 1970: culture-free, sortable.
std::string formatUtc(std::int64_t seconds);
// The inverse; none for anything that is not exactly that shape or not a real date.
std::optional<std::int64_t> parseUtc(const std::string& text);

}  // namespace engine
