#pragma once
// Reading JSON the game stored earlier: state files of the services, caches, texts kept in the
// preference store. Such text may be cut off, damaged or written by someone else, so reading is
// bounded (size and nesting depth, no recursion past the depth anywhere) and member reads are
// typed: each answers a value or "absent or wrong", never an exception.
//
// What a read found wrong is kept in the document's findings:
// - the text as a whole refused (not JSON, too deep, too large, not an object);
// - a member of the wrong kind: the text is bad, the caller drops what it read and keeps its
//   defaults (under `lenient()` it only counts as a reset, see below);
// - a member of the right kind outside its range: it reads as absent (the caller's default) and
//   counts as a reset; the rest of the text is kept.
// Paths name the member in the usual way: "launches", "active.volume", "list[3].PlayerKD".
//
// Content (assets and configuration the game ships) is read the same way in strict mode
// (`StoredDocument::content`): there a value outside its range is as wrong as one of the wrong
// kind, and every problem is kept in `errors` ("path: what was expected, what was found"), so a
// content error names its field and all of them are listed, not only the first.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/data/json.h"

namespace engine {

struct StoredJsonLimits {
    std::size_t maxBytes = 1u << 20;  // every state file of today is far below
    std::size_t maxDepth = 256;       // as for content
};

// What one read found wrong: the first of each kind (path and why) and how many.
struct StoredFindings {
    std::string refusal;  // why the whole text was refused; empty when it was read
    std::string firstWrong;
    std::string firstReset;
    int wrong = 0;
    int reset = 0;
    bool strict = false;              // content: out of range is wrong too, every problem listed
    std::vector<std::string> errors;  // strict only: "path: why" of each problem, in reading order

    bool refused() const { return !refusal.empty(); }
    // Refused, or a member of the wrong kind: what was read must not be used.
    bool bad() const { return refused() || wrong > 0; }
    // The first reason the text is bad, for an error line ("" when it is not bad).
    std::string problem() const;
};

// A value inside a stored document, with its path. Cheap to copy; valid while its document lives.
class StoredValue {
public:
    bool present() const { return value_ != nullptr; }
    const std::string& path() const { return path_; }
    // The raw value (a null value when absent), for code that only needs to look.
    const JsonValue& raw() const;

    // Members and elements. Absent when missing, or when this value is not an object (array).
    StoredValue member(std::string_view key) const;
    StoredValue element(std::size_t index) const;
    // Number of members of an object or elements of an array, else 0.
    std::size_t size() const;
    // The key of member `index` of an object.
    std::string_view keyAt(std::size_t index) const;
    // Member `index` of an object, by position.
    StoredValue memberAt(std::size_t index) const;

    // Kind checks: true when the value has this kind; present with another kind is wrong.
    bool expectObject() const;
    bool expectArray() const;

    // Typed reads of this value: nullopt when absent, of the wrong kind (a wrong finding) or,
    // for the right kind, outside [min, max] (a reset finding). Numbers must be finite; a whole
    // number must be written without fraction.
    std::optional<std::int64_t> asInteger(std::int64_t min, std::int64_t max) const;
    std::optional<double> asNumber(double min, double max) const;
    std::optional<bool> asFlag() const;
    std::optional<std::string> asText(std::size_t maxBytes = SIZE_MAX) const;
    // A text that must be one of `allowed`; another text is out of range.
    std::optional<std::string> asChoice(std::initializer_list<std::string_view> allowed) const;

    // The same reads of a member of this object.
    std::optional<std::int64_t> integer(std::string_view key, std::int64_t min, std::int64_t max) const {
        return member(key).asInteger(min, max);
    }
    std::optional<double> number(std::string_view key, double min, double max) const {
        return member(key).asNumber(min, max);
    }
    std::optional<bool> flag(std::string_view key) const { return member(key).asFlag(); }
    std::optional<std::string> text(std::string_view key, std::size_t maxBytes = SIZE_MAX) const {
        return member(key).asText(maxBytes);
    }
    std::optional<std::string> choice(std::string_view key, std::initializer_list<std::string_view> allowed) const {
        return member(key).asChoice(allowed);
    }

    // This value and everything reached from it report a wrong kind as a reset only (for lists
    // whose bad entries are dropped or read as defaults while the rest is kept).
    StoredValue lenient() const;

    // Notes a problem the typed reads cannot see (e.g. a duplicate entry): as a wrong kind, or
    // as a reset.
    void markWrong(std::string_view why) const;
    void markReset(std::string_view why) const;

private:
    friend class StoredDocument;
    StoredValue(const JsonValue* value, std::string path, StoredFindings* findings, bool lenient)
        : value_(value), path_(std::move(path)), findings_(findings), lenient_(lenient) {}
    void wrongKind(const char* expected) const;
    // `expected` says the range, for the strict (content) reading.
    void outOfRange(std::string_view expected) const;

    const JsonValue* value_ = nullptr;
    std::string path_;
    StoredFindings* findings_ = nullptr;
    bool lenient_ = false;
};

// One stored text, parsed within its limits. A refused text reads as an empty object.
class StoredDocument {
public:
    static StoredDocument parse(std::string_view text, const StoredJsonLimits& limits = {});
    // Content text in strict mode. Text that cannot be read is refused with its line and
    // column ("not valid JSON at line 3, column 14: ...").
    static StoredDocument content(std::string_view text, const StoredJsonLimits& limits = {});
    // An already parsed content value (an object) in strict mode.
    static StoredDocument contentOf(JsonValue value);
    // Every problem of a strict document, refusal included, as "path: why" lines.
    std::vector<std::string> errors() const;
    // A document that was refused before parsing (a file that could not be read).
    static StoredDocument refusedWith(std::string why);

    StoredValue root() const;
    const JsonValue& value() const { return *root_; }
    const StoredFindings& findings() const { return *findings_; }

private:
    StoredDocument();
    std::unique_ptr<JsonValue> root_;
    std::unique_ptr<StoredFindings> findings_;
};

// Reads the members of a JSON_RECORD struct from a stored object with typed, range-checked reads:
// whole numbers must fit the field's type, floats must be finite and within the float range.
// Members keep their value when absent, wrong or out of range.
template <class T>
void readStoredRecord(const StoredValue& in, T& out);

namespace stored_detail {

// The plain values a stored or content field can hold: flags, whole numbers that fit 64 bits,
// floats, doubles and text.
template <class F>
inline constexpr bool IsStoredScalar =
    std::is_same_v<F, bool> || std::is_same_v<F, float> || std::is_same_v<F, double> ||
    std::is_same_v<F, std::string> ||
    (std::is_integral_v<F> && sizeof(F) <= sizeof(std::int64_t) &&
     !(std::is_unsigned_v<F> && sizeof(F) == sizeof(std::int64_t)));

// One plain value, typed and range-checked: whole numbers must fit the field's type, floats must be
// finite and within the float range. The field keeps its value when the read fails.
template <class F>
void readStoredScalar(const StoredValue& in, F& field) {
    static_assert(IsStoredScalar<F>);
    if constexpr (std::is_same_v<F, bool>) {
        if (auto v = in.asFlag()) field = *v;
    } else if constexpr (std::is_same_v<F, float>) {
        using L = std::numeric_limits<float>;
        if (auto v = in.asNumber(-static_cast<double>(L::max()), static_cast<double>(L::max())))
            field = static_cast<float>(*v);
    } else if constexpr (std::is_same_v<F, double>) {
        using L = std::numeric_limits<double>;
        if (auto v = in.asNumber(-L::max(), L::max())) field = *v;
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (auto v = in.asText()) field = std::move(*v);
    } else {
        using L = std::numeric_limits<F>;
        if (auto v = in.asInteger(static_cast<std::int64_t>(L::min()), static_cast<std::int64_t>(L::max())))
            field = static_cast<F>(*v);
    }
}

template <class F>
void readStoredField(const StoredValue& in, F& field) {
    if constexpr (IsStoredScalar<F>) {
        readStoredScalar(in, field);
    } else {
        if (in.expectObject()) readStoredRecord(in, field);
    }
}

struct StoredFieldVisitor {
    const StoredValue& in;
    template <class F>
    void operator()(const char* name, F& field) const {
        readStoredField(in.member(name), field);
    }
};

}  // namespace stored_detail

template <class T>
void readStoredRecord(const StoredValue& in, T& out) {
    engineJsonVisitRecord(stored_detail::StoredFieldVisitor{in}, out);
}

}  // namespace engine
