/*
 * Turns values into text without using the locale, and expands composite format patterns. A
 * pattern is scanned once from left to right; each item picks an argument, whose stored function
 * appends its text straight to the output, and padding is added afterwards. Finite numbers first
 * become a digit string with a decimal point position, so rounding and layout work on decimal
 * digits and not on binary fractions. The number format is then parsed to choose the layout. A bad
 * item or number format is logged and still yields text, so callers get no error result.
 */
#include "engine/core/format.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

namespace {

// A finite number as decimal digits: value = 0.d1 d2 d3 ... x 10^point, no leading zeros
// (zero has no digits).
struct Decimal {
    char digits[40];
    int count = 0;
    int point = 0;
    bool negative = false;

    // Positions outside the stored digits read as zero, which supplies the zeros on both sides.
    // For 0.05 (digit "5", point -1) the fraction reads positions -1 and 0, giving "05".
    int digitAt(int i) const { return (i >= 0 && i < count) ? digits[i] - '0' : 0; }
};

// The shortest digits that read back as the same value (the float's own precision for floats).
template <class T>
Decimal decimalOf(T v) {
    // The value must be finite; callers filter NaN and infinity through appendSpecial first. 12.5
    // is written as "1.25e+01", which leaves digits 125 and exponent 1, so point is 2: 0.125 x
    // 10^2.
    Decimal d;
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
    int exponent = 0;
    // from_chars does not accept a leading plus, so that sign is stepped over, while a minus is
    // left for it to read.
    if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    d.point = exponent + 1;
    // Strip leading zeros (only "0" itself has one) and trailing zeros.
    int lead = 0;
    while (lead < d.count && d.digits[lead] == '0') ++lead;
    // Zero keeps its negative flag, but the writers print no minus when there are no digits, so
    // -0.0 comes out as "0".
    if (lead == d.count) {
        d.count = 0;
        d.point = 0;
        return d;
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

Decimal decimalOfInteger(unsigned long long magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    if (magnitude == 0) return d;
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    (void)ec;
    for (const char* p = buf; p < end; ++p) d.digits[d.count++] = *p;
    // Must be set before trailing zeros are stripped, since it records the full length of the
    // number.
    d.point = d.count;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

Decimal decimalOfLong(long long v) {
    const bool negative = v < 0;
    // Negating as unsigned is defined even for the lowest long long, whose magnitude does not fit
    // in a signed one.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    return decimalOfInteger(magnitude, negative);
}

// Rounds to `decimals` digits after the point, halves away from zero (the digits are the exact
// decimal text, so looking at the next digit is enough).
void roundTo(Decimal& d, int decimals) {
    // The number of stored digits that survive. When it reaches the count there is nothing to cut,
    // and returning then also keeps digits[keep] within the stored text.
    const int keep = d.point + decimals;
    if (keep >= d.count) return;
    // The first nonzero digit lies beyond the one that decides rounding, so the value is under a
    // tenth of the last shown unit: 0.0004 at two decimals gives keep -1 and becomes zero.
    if (keep < 0) {
        d.count = 0;
        d.point = 0;
        return;
    }
    // Works on the magnitude, so negative halves also move away from zero. With shortest digits
    // 2.675 rounds to 2.68 at two decimals, although the nearest double is slightly below 2.675.
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        // Carries through nines from the right. 9.96 at one decimal keeps "99", turns it into
        // "00", then into "100" with point 2, which is 10.0. With nothing kept, 0.005 at two
        // decimals becomes the single digit 1 with point -1, which is 0.01.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All nines (or nothing kept): becomes 1 followed by zeros one place higher.
            for (int k = d.count; k > 0; --k) d.digits[k] = d.digits[k - 1];
            d.digits[0] = '1';
            ++d.count;
            ++d.point;
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    if (d.count == 0) d.point = 0;
}

// Integer digits (at least minDigits, none when minDigits is 0 and the part is zero), then
// `decimals` fraction digits of which those after `required` are dropped when zero.
void appendFixed(std::string& out, const Decimal& d, int minDigits, int decimals, int required) {
    // Runs after rounding, so a value that rounded away loses its sign: -0.004 with "F2" gives
    // "0.00".
    if (d.negative && d.count > 0) out.push_back('-');
    const int intDigits = d.point > 0 ? d.point : 0;
    for (int i = intDigits; i < minDigits; ++i) out.push_back('0');
    for (int i = 0; i < intDigits; ++i) out.push_back(static_cast<char>('0' + d.digitAt(i)));
    // Drops optional zeros from the right and stops at the first nonzero digit or at `required`.
    // With three decimals and one required, 1.5 is written "1.5" and 2 is written "2.0". The point
    // itself disappears when no fraction digit is left.
    int shown = decimals;
    while (shown > required && d.digitAt(d.point + shown - 1) == 0) --shown;
    if (shown > 0) {
        out.push_back('.');
        for (int i = 0; i < shown; ++i) out.push_back(static_cast<char>('0' + d.digitAt(d.point + i)));
    }
}

// Default text: plain digits, or d.dddE+XX when the exponent is far out (as the runtime the
// game data was made with writes them).
void appendShortest(std::string& out, const Decimal& d, int precision) {
    if (d.count == 0) {
        out.push_back('0');
        return;
    }
    if (d.negative) out.push_back('-');
    // The plain form is kept up to `precision` integer digits, or more when the value has that
    // many digits of its own. For floats (7), 12345678 stays plain, while 10000000 has one digit
    // and point 8 and becomes "1E+07". At the small end 0.0001 (point -3) is plain and 0.00001
    // becomes "1E-05".
    const int maxPoint = d.count > precision ? d.count : precision;
    if (d.point > maxPoint || d.point < -3) {
        out.push_back(d.digits[0]);
        if (d.count > 1) {
            out.push_back('.');
            out.append(d.digits + 1, d.digits + d.count);
        }
        // Point counts from before the first digit, but here one digit stands ahead of the decimal
        // point, so the exponent is one less.
        const int e = d.point - 1;
        out.push_back('E');
        out.push_back(e < 0 ? '-' : '+');
        const int a = e < 0 ? -e : e;
        if (a < 10) out.push_back('0');
        char buf[8];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, a);
        (void)ec;
        out.append(buf, end);
        return;
    }
    // The minus is already written, so the copy drops it to keep appendFixed from writing a second
    // one. The fraction length is the count of digits right of the point: 12.5 has 3 - 2 = 1,
    // while 1200 has 2 - 4, which is clamped to 0.
    Decimal copy = d;
    copy.negative = false;
    appendFixed(out, copy, 1, d.count - d.point > 0 ? d.count - d.point : 0, 0);
}

// Returns true when it wrote the text, and the caller must then stop. The number format plays no
// part for these values, so even an unsupported one is not reported.
bool appendSpecial(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

enum class SpecKind { Default, Fixed, Digits, Pattern, Bad };

// The result of parseSpec. `precision` is meaningful for Fixed and Digits, the later fields for
// Pattern. Prefix and suffix are views into the format text, with quotes still unresolved, so that
// text must outlive the Spec.
struct Spec {
    SpecKind kind = SpecKind::Default;
    int precision = -1;
    // Pattern form.
    std::string_view prefix;
    std::string_view suffix;
    int minDigits = 0;
    int required = 0;
    int optional = 0;
};

// Literal text of a pattern part, with quotes and backslashes resolved.
void appendLiteral(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            out.push_back(s[++i]);
        } else if (c == '\'' || c == '"') {
            const std::size_t close = s.find(c, i + 1);
            // A quote with no partner runs to the end of the text. A backslash at the very end has
            // nothing to escape and is written as it stands.
            const std::size_t stop = close == std::string_view::npos ? s.size() : close;
            out.append(s.substr(i + 1, stop - i - 1));
            i = stop;
        } else {
            out.push_back(c);
        }
    }
}

// Sorts a number format into one of the kinds without logging; reporting a Bad one is left to
// appendNumber, which also knows whether the value is whole.
Spec parseSpec(std::string_view s) {
    Spec spec;
    if (s.empty()) return spec;
    const char letter = s[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    // A standard format is one letter and at most two digits; anything else is a pattern.
    bool standard = isLetter && s.size() <= 3;
    for (std::size_t i = 1; standard && i < s.size(); ++i) standard = s[i] >= '0' && s[i] <= '9';
    if (standard) {
        // -1 means that no digits followed the letter, which differs from an explicit 0: "F" gives
        // two decimals, "F0" none.
        int precision = -1;
        if (s.size() > 1) {
            precision = 0;
            for (std::size_t i = 1; i < s.size(); ++i) precision = precision * 10 + (s[i] - '0');
        }
        switch (letter) {
            case 'F': case 'f': spec.kind = SpecKind::Fixed; spec.precision = precision < 0 ? 2 : precision; break;
            case 'D': case 'd': spec.kind = SpecKind::Digits; spec.precision = precision < 0 ? 1 : precision; break;
            case 'G': case 'g': case 'R': case 'r':
                // "G0" counts as plain "G"; a positive digit count is not supported for these
                // letters and goes the Bad way.
                spec.kind = precision <= 0 ? SpecKind::Default : SpecKind::Bad;
                break;
            default: spec.kind = SpecKind::Bad; break;
        }
        return spec;
    }
    // Pattern: literal prefix, then 0/#/. placeholders, then literal suffix.
    std::size_t first = s.find_first_of("0#.");
    if (first == std::string_view::npos) {
        spec.kind = SpecKind::Pattern;
        spec.prefix = s;
        return spec;
    }
    std::size_t last = first;
    bool afterPoint = false;
    for (std::size_t i = first; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '0' || c == '#') {
            if (afterPoint) {
                // In "0.##0" the two optional digits and this one make three required digits,
                // since a fixed last digit needs those before it shown.
                if (c == '0') {
                    // A '0' after '#'s makes those digits required as well.
                    spec.required += spec.optional + 1;
                    spec.optional = 0;
                } else {
                    ++spec.optional;
                }
            } else if (c == '0') {
                // A '#' left of the point is consumed without being counted. With no '0' there, a
                // zero integer part is left out, so "#.##" writes 0.5 as ".5".
                ++spec.minDigits;
            }
            last = i;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            last = i;
        } else {
            // Any other character, a second point included, ends the placeholders, and the suffix
            // begins there.
            break;
        }
    }
    spec.kind = SpecKind::Pattern;
    spec.prefix = s.substr(0, first);
    spec.suffix = s.substr(last + 1);
    return spec;
}

void reportBadSpec(std::string_view spec) {
    std::string line = "Unsupported number format \"";
    line.append(spec);
    line += "\"";
    logError(line);
}

// Takes the digits by value because rounding changes them. `precision` matters just for the
// default text of non-integers, where it sets when the exponent form begins.
void appendNumber(std::string& out, Decimal d, bool isInteger, std::string_view specText, int precision) {
    const Spec spec = parseSpec(specText);
    switch (spec.kind) {
        case SpecKind::Default:
            if (isInteger) {
                // Whole numbers are written in full here, never with an exponent, however large
                // they are.
                appendFixed(out, d, 1, 0, 0);
            } else {
                appendShortest(out, d, precision);
            }
            return;
        case SpecKind::Fixed:
            roundTo(d, spec.precision);
            appendFixed(out, d, 1, spec.precision, spec.precision);
            return;
        case SpecKind::Digits:
            // "D" on a float or double leaves the switch and is treated like an unsupported
            // format.
            if (!isInteger) break;
            appendFixed(out, d, spec.precision, 0, 0);
            return;
        case SpecKind::Pattern: {
            const int decimals = spec.required + spec.optional;
            // Rounding must come before layout, because appendFixed cuts digits without looking at
            // the next one. 1.26 with "0.0" would otherwise print 1.2.
            roundTo(d, decimals);
            appendLiteral(out, spec.prefix);
            appendFixed(out, d, spec.minDigits, decimals, spec.required);
            appendLiteral(out, spec.suffix);
            return;
        }
        case SpecKind::Bad:
            break;
    }
    // Reached by breaking out of the switch: the problem is logged, then the number is written in
    // its default form so the text still shows a value.
    reportBadSpec(specText);
    if (isInteger) {
        appendFixed(out, d, 1, 0, 0);
    } else {
        appendShortest(out, d, precision);
    }
}

void appendVectorComponents(std::string& out, const float* c, int n, std::string_view spec) {
    // Vectors default to two decimals, unlike single floats, which default to their shortest text.
    // A given format applies to each component separately.
    const std::string_view s = spec.empty() ? std::string_view("F2") : spec;
    out.push_back('(');
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ", ";
        detail::appendValue(out, &c[i], s);
    }
    out.push_back(')');
}

// Reads digits from `pos` and moves it past them. Fails when there is no digit or the value
// exceeds one million, a limit that also keeps v and the cast to int from overflowing. On overflow
// `out` is left unchanged.
bool parseNumber(std::string_view s, std::size_t& pos, int& out) {
    const std::size_t start = pos;
    long long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos] - '0');
        if (v > 1'000'000) return false;
        ++pos;
    }
    out = static_cast<int>(v);
    return pos > start;
}

void skipSpaces(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

}  // namespace

namespace detail {

void appendValue(std::string& out, const long long* v, std::string_view spec) {
    // The 0 is a filler: precision is not used for whole numbers.
    appendNumber(out, decimalOfLong(*v), true, spec, 0);
}

void appendValue(std::string& out, const unsigned long long* v, std::string_view spec) {
    appendNumber(out, decimalOfInteger(*v, false), true, spec, 0);
}

void appendValue(std::string& out, const float* v, std::string_view spec) {
    if (appendSpecial(out, *v)) return;
    // 7 for floats and 15 for doubles are the integer lengths up to which default text stays
    // plain.
    appendNumber(out, decimalOf(*v), false, spec, 7);
}

void appendValue(std::string& out, const double* v, std::string_view spec) {
    if (appendSpecial(out, *v)) return;
    appendNumber(out, decimalOf(*v), false, spec, 15);
}

void appendValue(std::string& out, const bool* v, std::string_view) { out += *v ? "True" : "False"; }

void appendValue(std::string& out, const char* const* v, std::string_view) {
    // A null C string adds nothing, so an item that refers to one becomes empty text or just its
    // padding.
    if (*v) out += *v;
}

void appendValue(std::string& out, const std::string_view* v, std::string_view) { out.append(*v); }

void appendValue(std::string& out, const std::string* v, std::string_view) { out.append(*v); }

void appendValue(std::string& out, const char* v, std::string_view) { out.push_back(*v); }

void appendValue(std::string& out, const Vector2* v, std::string_view spec) {
    const float c[2] = {v->x, v->y};
    appendVectorComponents(out, c, 2, spec);
}

void appendValue(std::string& out, const Vector3* v, std::string_view spec) {
    const float c[3] = {v->x, v->y, v->z};
    appendVectorComponents(out, c, 3, spec);
}

// Appends to `out` and leaves what is already there. Arguments are used by index, so one may
// appear several times, in any order, or not at all.
void formatArgs(std::string& out, std::string_view pattern, std::span<const FormatArg> args) {
    std::size_t i = 0;
    const std::size_t n = pattern.size();
    while (i < n) {
        const char c = pattern[i];
        if (c == '}') {
            out.push_back('}');
            // "}}" gives one brace, and a lone '}' outside an item is also written as itself
            // without an error.
            i += (i + 1 < n && pattern[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // A format item.
        const std::size_t itemStart = i;
        std::size_t pos = i + 1;
        int index = 0;
        int width = 0;
        bool leftAlign = false;
        std::string_view spec;
        bool ok = true;
        skipSpaces(pattern, pos);
        // On failure the later steps are skipped through `ok`, and the bad-item branch below
        // starts again from itemStart, so it does not matter where `pos` stopped.
        ok = parseNumber(pattern, pos, index);
        skipSpaces(pattern, pos);
        if (ok && pos < n && pattern[pos] == ',') {
            ++pos;
            skipSpaces(pattern, pos);
            if (pos < n && pattern[pos] == '-') {
                leftAlign = true;
                ++pos;
            }
            ok = parseNumber(pattern, pos, width);
            skipSpaces(pattern, pos);
        }
        if (ok && pos < n && pattern[pos] == ':') {
            // The format runs to the first '}', so it cannot contain one itself. `pos` then rests
            // on that brace, as it does for an item without a format.
            const std::size_t close = pattern.find('}', pos + 1);
            if (close == std::string_view::npos) {
                ok = false;
            } else {
                spec = pattern.substr(pos + 1, close - pos - 1);
                pos = close;
            }
        }
        ok = ok && pos < n && pattern[pos] == '}';
        // Also covers an index past the last argument. The item is copied unchanged up to its
        // closing brace, or to the end of the pattern if there is none, and scanning goes on after
        // it.
        if (!ok || index < 0 || static_cast<std::size_t>(index) >= args.size()) {
            const std::size_t close = pattern.find('}', itemStart);
            const std::size_t stop = close == std::string_view::npos ? n : close + 1;
            out.append(pattern.substr(itemStart, stop - itemStart));
            std::string line = "Bad format item \"";
            line.append(pattern.substr(itemStart, stop - itemStart));
            line += "\" in \"";
            line.append(pattern);
            line += "\"";
            logError(line);
            i = stop;
            continue;
        }
        // The argument writes directly into `out` with no temporary string, so its length is known
        // only afterwards. Width counts bytes, so a character of several UTF-8 bytes uses up more
        // than one place.
        const std::size_t before = out.size();
        args[static_cast<std::size_t>(index)].append(out, args[static_cast<std::size_t>(index)].value, spec);
        const std::size_t written = out.size() - before;
        if (static_cast<std::size_t>(width) > written) {
            const std::size_t pad = static_cast<std::size_t>(width) - written;
            if (leftAlign) {
                out.append(pad, ' ');
            } else {
                // Right alignment inserts the spaces where the text began: "{0,5}" with 42 moves
                // "42" along by three. Text already as long as the width is not cut.
                out.insert(before, pad, ' ');
            }
        }
        i = pos + 1;
    }
}

}  // namespace detail

// The empty format selects the default layout; in the vector versions the same empty format
// becomes "F2".
std::string toText(float v) {
    std::string s;
    detail::appendValue(s, &v, {});
    return s;
}

std::string toText(double v) {
    std::string s;
    detail::appendValue(s, &v, {});
    return s;
}

std::string toText(bool v) { return v ? "True" : "False"; }

std::string toText(const Vector2& v) {
    std::string s;
    detail::appendValue(s, &v, {});
    return s;
}

std::string toText(const Vector3& v) {
    std::string s;
    detail::appendValue(s, &v, {});
    return s;
}

std::string toText(float v, std::string_view spec) {
    std::string s;
    detail::appendValue(s, &v, spec);
    return s;
}

std::string toText(double v, std::string_view spec) {
    std::string s;
    detail::appendValue(s, &v, spec);
    return s;
}

// This and unsignedText do the work for the header's integer toText template, which widens its
// argument to 64 bits, so one signed and one unsigned version serve all the integer widths.
std::string detail::integerText(long long v, std::string_view spec) {
    std::string s;
    appendValue(s, &v, spec);
    return s;
}

std::string detail::unsignedText(unsigned long long v, std::string_view spec) {
    std::string s;
    appendValue(s, &v, spec);
    return s;
}

}  // namespace engine
