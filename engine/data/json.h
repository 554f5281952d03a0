#pragma once
// JSON text for plain records and free-form documents.
//
// `JsonValue` is a small document tree (objects keep their member order); `JSON_RECORD` maps a
// struct's public fields to an object, and `fromJson<T>` / `toJson` convert text and records.
// Reading is forgiving: missing members keep their defaults, unknown ones are ignored, a member of
// the wrong kind keeps its default, any number fits a number field (whole-number fields truncate
// towards zero). Malformed text gives an error value, never an exception.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Where and why text could not be read.
struct JsonError {
    std::string message;
    size_t offset = 0;  // byte offset into the text
};

// A value of T or the error that prevented it.
template <class T>
class JsonResult {
public:
    JsonResult(T value) : data_(std::move(value)) {}
    JsonResult(JsonError error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    T& value() { return std::get<0>(data_); }
    const T& value() const { return std::get<0>(data_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // Only when !ok().
    const JsonError& error() const { return std::get<1>(data_); }

private:
    std::variant<T, JsonError> data_;
};

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Construction.
    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : kind_(Kind::Bool), bool_(b) {}
    // Whole numbers of any integer type (unsigned ones past the 64-bit signed range as doubles).
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    JsonValue(I i) : kind_(Kind::Number) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t)) {
            if (i > static_cast<I>(std::numeric_limits<int64_t>::max())) {
                number_ = Number::Double;
                double_ = static_cast<double>(i);
                return;
            }
        }
        int_ = static_cast<int64_t>(i);
        double_ = static_cast<double>(i);
    }
    JsonValue(double d) : kind_(Kind::Number), number_(Number::Double), double_(d) {}
    // Written as the shortest text that reads back as the same float (0.1f → 0.1).
    JsonValue(float f) : kind_(Kind::Number), number_(Number::Float), double_(static_cast<double>(f)) {}
    JsonValue(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    JsonValue(std::string_view s) : JsonValue(std::string(s)) {}
    JsonValue(const char* s) : JsonValue(std::string(s)) {}
    static JsonValue fromFloat(float f) { return JsonValue(f); }
    static JsonValue array();
    static JsonValue object();

    // Parsing and writing (compact, members in order; non-finite numbers are written as null).
    // Nesting deeper than `maxDepth` levels is refused (the default is the content limit, 256).
    static JsonResult<JsonValue> parse(std::string_view text);
    static JsonResult<JsonValue> parse(std::string_view text, std::size_t maxDepth);
    std::string dump() const;

    // Kind tests.
    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }
    // A number written without fraction or exponent that fits 64 bits.
    bool isInteger() const { return kind_ == Kind::Number && number_ == Number::Integer; }

    // Reads with a fallback for another kind. asInt truncates towards zero and falls back when
    // the number does not fit.
    bool asBool(bool def = false) const { return isBool() ? bool_ : def; }
    int64_t asInt(int64_t def = 0) const;
    double asDouble(double def = 0.0) const { return isNumber() ? double_ : def; }
    float asFloat(float def = 0.0f) const;
    std::string asString(std::string_view def = {}) const { return isString() ? string_ : std::string(def); }
    // The text of a string value, nullptr for other kinds.
    const std::string* stringPtr() const { return isString() ? &string_ : nullptr; }

    // Arrays (and the values of objects, in member order).
    size_t size() const { return items_.size(); }
    // Past the end: a null value.
    const JsonValue& operator[](size_t index) const;
    const std::vector<JsonValue>& items() const { return items_; }
    void push(JsonValue value);

    // Objects: members in order; set() replaces an existing member in place.
    const JsonValue* find(std::string_view key) const;
    const std::vector<std::string>& keys() const { return keys_; }
    void set(std::string key, JsonValue value);

    bool operator==(const JsonValue& other) const;

private:
    enum class Number : uint8_t { Integer, Double, Float };
    void dumpTo(std::string& out) const;

    Kind kind_ = Kind::Null;
    Number number_ = Number::Integer;
    bool bool_ = false;
    int64_t int_ = 0;
    double double_ = 0.0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<std::string> keys_;  // objects: keys_[i] names items_[i]
};

namespace json_detail {

template <class T>
struct Codec;

// A struct declared with JSON_RECORD.
template <class T>
concept Record = requires(JsonValue& out, const JsonValue& in, const T& c, T& m) {
    engineJsonWriteRecord(out, c);
    engineJsonReadRecord(in, m);
};

template <class Int>
void readInteger(const JsonValue& in, Int& out) {
    if (!in.isNumber()) return;
    using Limits = std::numeric_limits<Int>;
    if (in.isInteger()) {
        int64_t v = in.asInt();
        if constexpr (std::is_unsigned_v<Int>) {
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max())) return;
        } else {
            if (v < static_cast<int64_t>(Limits::min()) || v > static_cast<int64_t>(Limits::max())) return;
        }
        out = static_cast<Int>(v);
        return;
    }
    // Fractional or huge: truncate towards zero when the whole part fits.
    double d = in.asDouble();
    double lowest = static_cast<double>(Limits::min());
    double above = static_cast<double>(Limits::max()) + 1.0;  // exact: a power of two
    if (!(d > lowest - 1.0 && d < above)) return;
    out = static_cast<Int>(d);
}

template <class T>
struct Codec {
    static constexpr bool primary = true;  // a type without a codec of its own
    static JsonValue write(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return JsonValue(v);
        } else if constexpr (std::is_enum_v<T>) {
            return JsonValue(static_cast<int64_t>(v));
        } else if constexpr (std::is_integral_v<T>) {
            return JsonValue(static_cast<int64_t>(v));
        } else if constexpr (std::is_same_v<T, float>) {
            return JsonValue::fromFloat(v);
        } else if constexpr (std::is_same_v<T, double>) {
            return JsonValue(v);
        } else {
            static_assert(Record<T>, "JSON field type needs JSON_RECORD or a Codec");
            JsonValue out = JsonValue::object();
            engineJsonWriteRecord(out, v);
            return out;
        }
    }
    static void read(const JsonValue& in, T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if (in.isBool()) v = in.asBool();
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            readInteger(in, raw);
            if (in.isNumber()) v = static_cast<T>(raw);
        } else if constexpr (std::is_integral_v<T>) {
            readInteger(in, v);
        } else if constexpr (std::is_same_v<T, float>) {
            if (in.isNumber()) v = in.asFloat(v);
        } else if constexpr (std::is_same_v<T, double>) {
            if (in.isNumber()) v = in.asDouble();
        } else {
            static_assert(Record<T>, "JSON field type needs JSON_RECORD or a Codec");
            if (in.isObject()) engineJsonReadRecord(in, v);
        }
    }
};

template <>
struct Codec<std::string> {
    static JsonValue write(const std::string& v) { return JsonValue(v); }
    static void read(const JsonValue& in, std::string& v) {
        if (const std::string* s = in.stringPtr()) v = *s;
    }
};

// Lists: arrays; an element of the wrong kind reads as a default element.
template <class E, class A>
struct Codec<std::vector<E, A>> {
    static JsonValue write(const std::vector<E, A>& v) {
        JsonValue out = JsonValue::array();
        for (const E& e : v) out.push(Codec<E>::write(e));
        return out;
    }
    static void read(const JsonValue& in, std::vector<E, A>& v) {
        if (!in.isArray()) return;
        v.clear();
        v.reserve(in.size());
        for (const JsonValue& item : in.items()) {
            E e{};
            Codec<E>::read(item, e);
            v.push_back(std::move(e));
        }
    }
};

// Text of values straight into a string, the same text as building the tree and dumping it.
void appendText(std::string& out, std::string_view text);  // quoted and escaped
void appendInteger(std::string& out, int64_t v);
void appendFloat(std::string& out, float v);    // null when not finite
void appendDouble(std::string& out, double v);  // null when not finite

template <class T>
void writeText(std::string& out, const T& v);

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

struct TextFieldWriter {
    std::string& out;
    mutable bool first = true;
    template <class F>
    void operator()(const char* name, const F& field) const {
        out.push_back(first ? '{' : ',');
        first = false;
        appendText(out, name);
        out.push_back(':');
        writeText(out, field);
    }
};

template <class T>
void writeText(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        appendInteger(out, static_cast<int64_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        appendFloat(out, v);
    } else if constexpr (std::is_same_v<T, double>) {
        appendDouble(out, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        appendText(out, v);
    } else if constexpr (IsVector<T>::value) {
        out.push_back('[');
        bool first = true;
        for (const auto& e : v) {
            if (!first) out.push_back(',');
            first = false;
            writeText(out, e);
        }
        out.push_back(']');
    } else if constexpr (!requires { Codec<T>::primary; }) {
        out += Codec<T>::write(v).dump();  // a type with a codec of its own
    } else {
        static_assert(Record<T>, "JSON field type needs JSON_RECORD or a Codec");
        TextFieldWriter writer{out};
        engineJsonVisitRecord(writer, v);
        if (writer.first) out.push_back('{');
        out.push_back('}');
    }
}

template <class T>
void writeMember(JsonValue& out, const char* name, const T& field) {
    out.set(name, Codec<T>::write(field));
}

template <class T>
void readMember(const JsonValue& in, const char* name, T& field) {
    if (const JsonValue* member = in.find(name)) Codec<T>::read(*member, field);
}

}  // namespace json_detail

// Reads a record from text. The text must hold one JSON object.
template <class T>
JsonResult<T> fromJson(std::string_view text) {
    JsonResult<JsonValue> doc = JsonValue::parse(text);
    if (!doc) return doc.error();
    if (!doc->isObject()) return JsonError{"expected a JSON object", 0};
    T out{};
    json_detail::Codec<T>::read(*doc, out);
    return out;
}

// Reads a record from a parsed value (e.g. a member of a free-form document).
template <class T>
T fromJsonValue(const JsonValue& value) {
    T out{};
    json_detail::Codec<T>::read(value, out);
    return out;
}

template <class T>
JsonValue toJsonValue(const T& value) {
    return json_detail::Codec<T>::write(value);
}

// Compact text of a record, members in the order JSON_RECORD lists them (written directly, the
// same text as toJsonValue(value).dump()).
template <class T>
std::string toJson(const T& value) {
    std::string out;
    json_detail::writeText(out, value);
    return out;
}

}  // namespace engine

// Field iteration for JSON_RECORD (any number of fields).
#define ENGINE_JSON_PARENS ()
#define ENGINE_JSON_EXPAND(...) ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(ENGINE_JSON_EXPAND3(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND3(...) ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(ENGINE_JSON_EXPAND2(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND2(...) ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(ENGINE_JSON_EXPAND1(__VA_ARGS__))))
#define ENGINE_JSON_EXPAND1(...) __VA_ARGS__
#define ENGINE_JSON_FOR_EACH(macro, ...) __VA_OPT__(ENGINE_JSON_EXPAND(ENGINE_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ENGINE_JSON_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(ENGINE_JSON_FOR_EACH_AGAIN ENGINE_JSON_PARENS(macro, __VA_ARGS__))
#define ENGINE_JSON_FOR_EACH_AGAIN() ENGINE_JSON_FOR_EACH_STEP
#define ENGINE_JSON_WRITE_FIELD(field) ::engine::json_detail::writeMember(out_, #field, obj_.field);
#define ENGINE_JSON_READ_FIELD(field) ::engine::json_detail::readMember(in_, #field, obj_.field);
#define ENGINE_JSON_VISIT_FIELD(field) visit_(#field, obj_.field);

// Declares a struct's public fields as a JSON object, written in this order. Place it at namespace
// scope, in the struct's namespace, after the struct.
#define JSON_RECORD(Type, ...)                                                                      \
    [[maybe_unused]] inline void engineJsonWriteRecord(::engine::JsonValue& out_, const Type& obj_) { \
        (void)out_;                                                                                 \
        (void)obj_;                                                                                 \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_WRITE_FIELD, __VA_ARGS__)                                  \
    }                                                                                               \
    [[maybe_unused]] inline void engineJsonReadRecord(const ::engine::JsonValue& in_, Type& obj_) {   \
        (void)in_;                                                                                  \
        (void)obj_;                                                                                 \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_READ_FIELD, __VA_ARGS__)                                   \
    }                                                                                               \
    /* Calls visit_(name, field) for each field in order (e.g. the checked stored reads). */       \
    template <class Visit_>                                                                         \
    [[maybe_unused]] inline void engineJsonVisitRecord(const Visit_& visit_, Type& obj_) {          \
        (void)visit_;                                                                               \
        (void)obj_;                                                                                 \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_VISIT_FIELD, __VA_ARGS__)                                  \
    }                                                                                               \
    template <class Visit_>                                                                         \
    [[maybe_unused]] inline void engineJsonVisitRecord(const Visit_& visit_, const Type& obj_) {    \
        (void)visit_;                                                                               \
        (void)obj_;                                                                                 \
        ENGINE_JSON_FOR_EACH(ENGINE_JSON_VISIT_FIELD, __VA_ARGS__)                                  \
    }                                                                                               \
    static_assert(sizeof(Type) > 0)
