/*
 * Parses JSON text within size and depth limits and hands out typed views of it that record
 * problems instead of throwing. A StoredDocument owns the parsed tree and one findings record;
 * root() gives a StoredValue pointing at both, and values reached from it share the findings, so
 * problems from the whole tree meet in one place. A typed read checks absence first, then kind,
 * then range. The strict flag in the findings decides how a range problem counts, so it is set
 * before the first read.
 */
#include "engine/data/stored_json.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

// A member name from stored text as it appears in a path: printable ASCII, cut at 64 bytes, so a
// hostile key cannot make a log line long or unreadable.
std::string printableKey(std::string_view key) {
    constexpr std::size_t kMax = 64;
    std::string out;
    for (std::size_t i = 0; i < key.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
    }
    if (key.size() > kMax) out += "...";
    return out;
}

const char* kindName(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Bool: return "true or false";
        case JsonValue::Kind::Number: return "a number";
        case JsonValue::Kind::String: return "a text";
        case JsonValue::Kind::Array: return "a list";
        case JsonValue::Kind::Object: return "an object";
    }
    return "?";
}

std::string where(const std::string& path) { return path.empty() ? std::string("the top level") : path; }

// The value as the message shows it: its JSON text, cut at 40 bytes.
std::string shown(const JsonValue& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return text;
}

std::string numberText(double d) {
    JsonValue v(d);
    return v.dump();
}

// " between A and B", " of at least A", " of at most B" or "" for the open ends of a range.
std::string rangeWords(double min, double max, double lowest, double highest) {
    // An end equal to the widest value counts as no limit and is left out. A float field passes
    // the float limits, which are narrower than those of a double, so its message names both ends.
    const bool low = min > lowest, high = max < highest;
    if (low && high) return " between " + numberText(min) + " and " + numberText(max);
    if (low) return " of at least " + numberText(min);
    if (high) return " of at most " + numberText(max);
    return {};
}

// Line and column (both from 1) of a byte offset.
std::pair<int, int> lineAndColumn(std::string_view text, std::size_t offset) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

std::string StoredFindings::problem() const {
    if (refused()) return refusal;
    if (wrong > 0) return firstWrong + (wrong > 1 ? " (and " + std::to_string(wrong - 1) + " more)" : "");
    return {};
}

const JsonValue& StoredValue::raw() const {
    static const JsonValue none;
    return value_ ? *value_ : none;
}

// The path is built even when the member is missing, so a caller can still mark the absent value
// and have it named. Key "volume" under "active" gives "active.volume".
StoredValue StoredValue::member(std::string_view key) const {
    const JsonValue* v = value_ ? value_->find(key) : nullptr;
    std::string path = path_.empty() ? printableKey(key) : path_ + "." + printableKey(key);
    return StoredValue(v, std::move(path), findings_, lenient_);
}

StoredValue StoredValue::element(std::size_t index) const {
    const JsonValue* v = value_ && value_->isArray() && index < value_->size() ? &value_->items()[index] : nullptr;
    return StoredValue(v, path_ + "[" + std::to_string(index) + "]", findings_, lenient_);
}

std::size_t StoredValue::size() const {
    return value_ && (value_->isArray() || value_->isObject()) ? value_->size() : 0;
}

std::string_view StoredValue::keyAt(std::size_t index) const {
    if (!value_ || !value_->isObject() || index >= value_->keys().size()) return {};
    return value_->keys()[index];
}

// Pairs keys() and items() by position, so the two must run in step. Past the end, the absent
// value keeps this object's path, as there is no key to add.
StoredValue StoredValue::memberAt(std::size_t index) const {
    if (!value_ || !value_->isObject() || index >= value_->size()) return StoredValue(nullptr, path_, findings_, lenient_);
    const std::string key = printableKey(value_->keys()[index]);
    return StoredValue(&value_->items()[index], path_.empty() ? key : path_ + "." + key, findings_, lenient_);
}

bool StoredValue::expectObject() const {
    if (!value_) return false;
    if (value_->isObject()) return true;
    wrongKind("an object");
    return false;
}

bool StoredValue::expectArray() const {
    if (!value_) return false;
    if (value_->isArray()) return true;
    wrongKind("a list");
    return false;
}

std::optional<std::int64_t> StoredValue::asInteger(std::int64_t min, std::int64_t max) const {
    if (!value_) return std::nullopt;
    if (!value_->isNumber()) {
        wrongKind("a whole number");
        return std::nullopt;
    }
    // A number with a fraction or exponent is still a number: too big or not whole, it is only
    // out of range.
    const double d = value_->asDouble();
    // Called only when a read fails. An end at the limit of 64 bits counts as open and is not
    // mentioned.
    const auto expected = [&] {
        using L = std::numeric_limits<std::int64_t>;
        if (min > L::min() && max < L::max())
            return "a whole number between " + std::to_string(min) + " and " + std::to_string(max);
        if (min > L::min()) return "a whole number of at least " + std::to_string(min);
        if (max < L::max()) return "a whole number of at most " + std::to_string(max);
        return std::string("a whole number");
    };
    // A number not held as an integer passes only when it is finite, whole and below 2^53 in size,
    // where doubles hold whole numbers exactly and the cast cannot overflow. So 3.0 and 1e3 can
    // read as 3 and 1000, while 3.5 and 1e300 are out of range.
    if (!value_->isInteger() && !(std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)) {
        outOfRange(expected());
        return std::nullopt;
    }
    const std::int64_t v = value_->isInteger() ? value_->asInt() : static_cast<std::int64_t>(d);
    if (v < min || v > max) {
        outOfRange(expected());
        return std::nullopt;
    }
    return v;
}

std::optional<double> StoredValue::asNumber(double min, double max) const {
    if (!value_) return std::nullopt;
    if (!value_->isNumber()) {
        wrongKind("a number");
        return std::nullopt;
    }
    const double d = value_->asDouble();
    // The finite test is needed on its own: NaN compares false with both ends and would pass the
    // range tests.
    if (!std::isfinite(d) || d < min || d > max) {
        using L = std::numeric_limits<double>;
        outOfRange("a finite number" + rangeWords(min, max, -L::max(), L::max()));
        return std::nullopt;
    }
    return d;
}

std::optional<bool> StoredValue::asFlag() const {
    if (!value_) return std::nullopt;
    if (!value_->isBool()) {
        wrongKind("true or false");
        return std::nullopt;
    }
    return value_->asBool();
}

std::optional<std::string> StoredValue::asText(std::size_t maxBytes) const {
    if (!value_) return std::nullopt;
    const std::string* s = value_->stringPtr();
    if (!s) {
        wrongKind("a text");
        return std::nullopt;
    }
    if (s->size() > maxBytes) {
        outOfRange("a text of at most " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    return *s;
}

std::optional<std::string> StoredValue::asChoice(std::initializer_list<std::string_view> allowed) const {
    std::optional<std::string> s = asText();
    if (!s) return std::nullopt;
    // The list is complete only when nothing matched, which is the one case that uses it. In
    // strict mode a stored "lost" checked against none and obtained reads: one of none, obtained
    // expected, "lost" found.
    std::string names;
    for (std::string_view a : allowed) {
        if (*s == a) return s;
        names += (names.empty() ? "" : ", ") + std::string(a);
    }
    outOfRange("one of " + names);
    return std::nullopt;
}

StoredValue StoredValue::lenient() const { return StoredValue(value_, path_, findings_, true); }

void StoredValue::markWrong(std::string_view why) const {
    if (!findings_) return;
    // Strict mode wins over lenient, so content still reports a wrong kind as wrong.
    if (lenient_ && !findings_->strict) return markReset(why);
    // The counter rises each time, but the text is kept only when it was 0 before. Strict mode
    // lists this first problem in `errors` as well.
    if (findings_->wrong++ == 0) findings_->firstWrong = where(path_) + ": " + std::string(why);
    if (findings_->strict) findings_->errors.push_back(where(path_) + ": " + std::string(why));
}

void StoredValue::markReset(std::string_view why) const {
    if (!findings_) return;
    if (findings_->reset++ == 0) findings_->firstReset = where(path_) + ": " + std::string(why);
}

void StoredValue::wrongKind(const char* expected) const {
    markWrong(std::string(expected) + " expected, " + kindName(*value_) + " found");
}

void StoredValue::outOfRange(std::string_view expected) const {
    // Outside strict mode the stored value stays out of the message.
    if (findings_ && findings_->strict) markWrong(std::string(expected) + " expected, " + shown(*value_) + " found");
    else markReset("out of range");
}

// Both live on the heap, so the pointers held by a StoredValue stay good when the document is
// moved. The root starts as an empty object, so a refusal can return early with nothing more to
// set.
StoredDocument::StoredDocument()
    : root_(std::make_unique<JsonValue>(JsonValue::object())), findings_(std::make_unique<StoredFindings>()) {}

StoredDocument StoredDocument::parse(std::string_view text, const StoredJsonLimits& limits) {
    StoredDocument doc;
    if (text.size() > limits.maxBytes) {
        doc.findings_->refusal = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return doc;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        doc.findings_->refusal = "empty";
        return doc;
    }
    JsonResult<JsonValue> parsed = JsonValue::parse(text, limits.maxDepth);
    if (!parsed) {
        // Our own words only: the parser's message quotes the text, which may be anything.
        const std::string& message = parsed.error().message;
        if (message.starts_with("nesting deeper than")) doc.findings_->refusal = message;
        else doc.findings_->refusal = "not valid JSON (at byte " + std::to_string(parsed.error().offset) + ")";
        return doc;
    }
    if (!parsed->isObject()) {
        doc.findings_->refusal = std::string("not a JSON object (") + kindName(*parsed) + " at the top level)";
        return doc;
    }
    *doc.root_ = std::move(*parsed);
    return doc;
}

StoredDocument StoredDocument::content(std::string_view text, const StoredJsonLimits& limits) {
    StoredDocument doc;
    doc.findings_->strict = true;
    if (text.size() > limits.maxBytes) {
        doc.findings_->refusal = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return doc;
    }
    JsonResult<JsonValue> parsed = JsonValue::parse(text, limits.maxDepth);
    if (!parsed) {
        const auto [line, column] = lineAndColumn(text, parsed.error().offset);
        // The parser's own words without its library tag and position (given here).
        std::string_view why = parsed.error().message;
        if (why.starts_with("[json.exception.") && why.find("] ") != std::string_view::npos)
            why.remove_prefix(why.find("] ") + 2);
        if (why.starts_with("parse error at line ") && why.find(": ") != std::string_view::npos)
            why.remove_prefix(why.find(": ") + 2);
        doc.findings_->refusal = "not valid JSON at line " + std::to_string(line) + ", column " +
                                 std::to_string(column) + ": " + std::string(why);
        return doc;
    }
    return contentOf(std::move(*parsed));
}

StoredDocument StoredDocument::contentOf(JsonValue value) {
    StoredDocument doc;
    // Set here as well, since content() hands over only the parsed value and uses its own document
    // for refusals alone.
    doc.findings_->strict = true;
    if (!value.isObject()) {
        doc.findings_->refusal = std::string("an object expected at the top level, ") + kindName(value) + " found";
        return doc;
    }
    *doc.root_ = std::move(value);
    return doc;
}

std::vector<std::string> StoredDocument::errors() const {
    // A refusal stands alone, since the root is then an empty object. A document from parse() has
    // nothing else to list, because `errors` fills only in strict mode.
    if (findings_->refused()) return {findings_->refusal};
    return findings_->errors;
}

StoredDocument StoredDocument::refusedWith(std::string why) {
    StoredDocument doc;
    // An empty reason is replaced, because refused() tests for a non-empty refusal text and would
    // otherwise take the document as read.
    doc.findings_->refusal = why.empty() ? std::string("unreadable") : std::move(why);
    return doc;
}

StoredValue StoredDocument::root() const { return StoredValue(root_.get(), {}, findings_.get(), false); }

}  // namespace engine
