/*
 * Compares, trims and parses text without regard to the locale. Letter case is folded for ASCII
 * only, so other bytes, such as those of UTF-8 sequences, pass through unchanged. The public parse
 * functions forward to two templates, which trim the text, settle the sign and then require
 * from_chars to consume all that is left.
 */
#include "engine/core/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Shared by parseInt and parseLong; out-of-range text gives no value rather than a clamped one.
template <class T>
std::optional<T> parseWhole(std::string_view s) {
    s = trim(s);
    // from_chars takes a leading '-' but not '+'; allow one sign of either kind.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this check "+-1" would lose its plus and then be read as -1.
        if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    }
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so "12abc" yields 12 with the end at
    // 'a'. Comparing the end refuses such text.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Takes the sign off first, parses the rest as an unsigned number and applies the sign at the end.
template <class T>
std::optional<T> parseReal(std::string_view s) {
    s = trim(s);
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) return std::nullopt;
    // The invariant names of the special values (also accepted by from_chars in other spellings
    // such as "inf", which we do not want).
    if (body == "Infinity") return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    // "NaN" and "+NaN" are accepted, "-NaN" is not.
    if (body == "NaN") return negative ? std::nullopt : std::optional<T>(std::numeric_limits<T>::quiet_NaN());
    const char c = body.front();
    // Keeps words such as "inf" and a second sign, as in "--1", away from from_chars. A leading
    // point is allowed, so ".5" is read as 0.5.
    if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // ASCII folding does not change the length, so texts of different length cannot be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

int compareIgnoreCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII on platforms where char is
        // signed too.
        const auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // With an equal common part the shorter text comes first: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

std::string toLower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lowerAscii(c);
    return r;
}

std::string toUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upperAscii(c);
    return r;
}

// substr shortens the count to the text's length, so a text shorter than the prefix simply
// compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size is tested first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isBlank(std::string_view s) { return trim(s).empty(); }

std::optional<int> parseInt(std::string_view s) { return parseWhole<int>(s); }
std::optional<long long> parseLong(std::string_view s) { return parseWhole<long long>(s); }
std::optional<float> parseFloat(std::string_view s) { return parseReal<float>(s); }
std::optional<double> parseDouble(std::string_view s) { return parseReal<double>(s); }

}  // namespace engine
