/*
 * Turns JSON text into a JsonValue tree and back. On the way in, nlohmann's parser fires one event
 * per token and TreeBuilder assembles the tree from them, so no nlohmann document is ever built;
 * errors come back as values. On the way out, dumpTo walks the tree recursively. The json_detail
 * functions write single values without a tree and share appendString and appendNumber with
 * dumpTo, which keeps both routes producing the same text.
 */
#include "engine/data/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

namespace engine {
namespace {

// Deeper documents are refused rather than risking the stack in the recursive tree code
// (writing, comparing, copying and destroying a tree all recurse once per level).
constexpr size_t kMaxDepth = 256;

// Builds a JsonValue tree straight from the parser's events, keeping member order.
class TreeBuilder {
public:
    using json = nlohmann::json;

    // The minimum lets a caller tighten the nesting limit but not raise it: asking for 1000 still
    // gives 256.
    explicit TreeBuilder(size_t maxDepth) : maxDepth_(std::min(maxDepth, kMaxDepth)) {}

    bool null() { return add(JsonValue()); }
    bool boolean(bool b) { return add(JsonValue(b)); }
    bool number_integer(json::number_integer_t i) { return add(JsonValue(static_cast<int64_t>(i))); }
    // 9223372036854775807 stays an exact integer, while 9223372036854775808 no longer fits int64_t
    // and becomes a double, which may lose low digits.
    bool number_unsigned(json::number_unsigned_t u) {
        if (u <= static_cast<json::number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return add(JsonValue(static_cast<int64_t>(u)));
        return add(JsonValue(static_cast<double>(u)));
    }
    bool number_float(json::number_float_t d, const json::string_t&) { return add(JsonValue(static_cast<double>(d))); }
    bool string(json::string_t& s) { return add(JsonValue(std::move(s))); }
    bool binary(json::binary_t&) { return add(JsonValue()); }
    bool start_object(std::size_t) { return open(JsonValue::object()); }
    // The key waits in the object's frame until its value is complete. If that value is a
    // container, child frames pile up above it and the key is used only when they have closed.
    bool key(json::string_t& k) {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonValue::array()); }
    bool end_array() { return close(); }
    // The parser counts the characters it has read, so the offending one is at position - 1: for
    // "[1,]" it stops after 4 characters and the offset is 3. Returning false ends the parse.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        error_ = JsonError{ex.what(), position > 0 ? position - 1 : 0};
        return false;
    }

    JsonValue root;
    std::optional<JsonError> error_;

private:
    struct Frame {
        JsonValue value;
        std::string key;
    };

    // Puts a finished value where it belongs: with no open container it is the whole document,
    // otherwise it goes into the innermost one.
    bool add(JsonValue v) {
        if (stack_.empty()) {
            root = std::move(v);
        } else if (stack_.back().value.isArray()) {
            stack_.back().value.push(std::move(v));
        } else {
            stack_.back().value.set(std::move(stack_.back().key), std::move(v));
        }
        return true;
    }
    bool open(JsonValue container) {
        // The stack holds one frame per open container, so with a limit of 2, "[[1]]" passes and
        // the third bracket of "[[[" is refused. Scalars take no frame.
        if (stack_.size() >= maxDepth_) {
            error_ = JsonError{"nesting deeper than " + std::to_string(maxDepth_) + " levels", 0};
            return false;
        }
        stack_.push_back(Frame{std::move(container), {}});
        return true;
    }
    // The frame must be popped before add() runs, so that add() sees the parent on top rather than
    // the container being closed.
    bool close() {
        JsonValue done = std::move(stack_.back().value);
        stack_.pop_back();
        return add(std::move(done));
    }

    size_t maxDepth_;
    std::vector<Frame> stack_;
};

template <class Number>
void appendNumber(std::string& out, Number n) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    // If the conversion fails, the range is empty and nothing is appended.
    out.append(buf, ec == std::errc() ? end : buf);
}

void appendString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[(c >> 4) & 0xf]);
                    out.push_back(hex[c & 0xf]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace

void json_detail::appendText(std::string& out, std::string_view text) { appendString(out, text); }
void json_detail::appendInteger(std::string& out, int64_t v) { appendNumber(out, v); }
void json_detail::appendFloat(std::string& out, float v) {
    // JSON has no spelling for infinity or NaN, hence null, as in dumpTo.
    if (std::isfinite(v)) appendNumber(out, v);
    else out += "null";
}
void json_detail::appendDouble(std::string& out, double v) {
    if (std::isfinite(v)) appendNumber(out, v);
    else out += "null";
}

JsonValue JsonValue::array() {
    JsonValue v;
    v.kind_ = Kind::Array;
    return v;
}

JsonValue JsonValue::object() {
    JsonValue v;
    v.kind_ = Kind::Object;
    return v;
}

JsonResult<JsonValue> JsonValue::parse(std::string_view text) { return parse(text, kMaxDepth); }

JsonResult<JsonValue> JsonValue::parse(std::string_view text, size_t maxDepth) {
    TreeBuilder builder(maxDepth);
    bool ok = false;
    try {
        // Handlers run inside this call, so an exception thrown while building the tree is also
        // turned into an error value.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        return JsonError{e.what(), 0};
    }
    // A refusal by the depth check leaves its own message in error_. The partly built root is
    // dropped with the builder.
    if (!ok || builder.error_) return builder.error_.value_or(JsonError{"malformed JSON", 0});
    return std::move(builder.root);
}

int64_t JsonValue::asInt(int64_t def) const {
    if (!isNumber()) return def;
    if (number_ == Number::Integer) return int_;
    // 2^63 is exact as a double; anything at or past it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Written as a negated range test so that NaN, which fails every comparison, also takes the
    // fallback. The cast is undefined for values out of range, so the test must come first.
    if (!(double_ > -limit - 1.0 && double_ < limit)) return def;
    return static_cast<int64_t>(double_);
}

float JsonValue::asFloat(float def) const {
    if (!isNumber()) return def;
    // A finite number too large for float, such as 1e39, gives the fallback instead of
    // overflowing; infinity and NaN pass through. Integers work here too, since their constructor
    // also fills double_.
    if (std::isfinite(double_) && std::fabs(double_) > static_cast<double>(std::numeric_limits<float>::max()))
        return def;
    return static_cast<float>(double_);
}

const JsonValue& JsonValue::operator[](size_t index) const {
    // Static, so the returned reference stays valid after the call.
    static const JsonValue none;
    return index < items_.size() ? items_[index] : none;
}

// A null value turns into an array on its first push. Objects must grow through set() instead,
// because push() adds no key to pair with the item.
void JsonValue::push(JsonValue value) {
    if (kind_ == Kind::Null) kind_ = Kind::Array;
    items_.push_back(std::move(value));
}

// Linear search, in member order. The pointer refers into items_, so adding a member later can
// invalidate it.
const JsonValue* JsonValue::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &items_[i];
    return nullptr;
}

// Keys stay unique, so a duplicate in parsed text overwrites the earlier value but keeps its
// place: {"a":1,"b":2,"a":3} is stored as a:3, b:2.
void JsonValue::set(std::string key, JsonValue value) {
    if (kind_ == Kind::Null) kind_ = Kind::Object;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            items_[i] = std::move(value);
            return;
        }
    }
    keys_.push_back(std::move(key));
    items_.push_back(std::move(value));
}

bool JsonValue::operator==(const JsonValue& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return bool_ == other.bool_;
        case Kind::Number:
            // Two integers are compared exactly, since neighbours above 2^53 can share one double.
            // Any other pair compares as doubles, so 1 equals 1.0.
            if (number_ == Number::Integer && other.number_ == Number::Integer) return int_ == other.int_;
            return double_ == other.double_;
        case Kind::String: return string_ == other.string_;
        case Kind::Array: return items_ == other.items_;
        // Member order counts: the same members in a different order compare unequal.
        case Kind::Object: return keys_ == other.keys_ && items_ == other.items_;
    }
    return false;
}

std::string JsonValue::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

void JsonValue::dumpTo(std::string& out) const {
    switch (kind_) {
        case Kind::Null: out += "null"; break;
        case Kind::Bool: out += bool_ ? "true" : "false"; break;
        case Kind::Number:
            if (number_ == Number::Integer) {
                appendNumber(out, int_);
            } else if (!std::isfinite(double_)) {
                out += "null";
            } else if (number_ == Number::Float) {
                // Narrowing back to float gives the short form: 0.1f is written as 0.1, where its
                // double value would print as 0.10000000149011612.
                appendNumber(out, static_cast<float>(double_));
            } else {
                // A whole double such as 1.0 is written as "1" and so parses back as an integer;
                // operator== still treats the two as equal.
                appendNumber(out, double_);
            }
            break;
        case Kind::String: appendString(out, string_); break;
        case Kind::Array:
            out.push_back('[');
            for (size_t i = 0; i < items_.size(); ++i) {
                if (i) out.push_back(',');
                items_[i].dumpTo(out);
            }
            out.push_back(']');
            break;
        case Kind::Object:
            out.push_back('{');
            for (size_t i = 0; i < items_.size(); ++i) {
                if (i) out.push_back(',');
                appendString(out, keys_[i]);
                out.push_back(':');
                items_[i].dumpTo(out);
            }
            out.push_back('}');
            break;
    }
}

}  // namespace engine
