#pragma once
// Checked reads of content records: a JSON_RECORD struct read from a strict document
// (StoredDocument::content), every field by its type. A member of the wrong kind, an enumeration
// number that names no value, a whole number that does not fit its field or a number that is not
// finite is an error naming the field's path ("tiers[2].health: a number expected, a text found";
// "modeType: one of 0 CampaignMode, 1 SniperMode, ... expected, 999 found"); the field keeps its
// value. Absent members keep their value quietly (a designer leaves defaults out).
//
// A record type may add its own rules with
//     void engineContentRules(const T&, const engine::ContentRules&);
// called after the fields are read (see ContentRules).
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/data/json.h"
#include "engine/data/stored_json.h"

namespace engine {

template <class T>
class AssetRef;

// The rules of one record beyond the kinds of its fields: each broken rule is an error of the
// document naming the field.
class ContentRules {
public:
    explicit ContentRules(const StoredValue& root) : root_(root) {}
    // `field`, a member of the record, breaks a rule; `why` says what was expected and found.
    void fail(std::string_view field, std::string_view why) const;
    // value >= min.
    void atLeast(std::string_view field, double value, double min) const;
    // value > 0.
    void positive(std::string_view field, double value) const;
    // `low` <= `high` (e.g. minWave and maxWave); the error names `lowField`.
    void notAbove(std::string_view lowField, double low, std::string_view highField, double high) const;

private:
    StoredValue root_;
};

// The member `key` of `in`; noted as missing when `in` is present and has none.
StoredValue requiredMember(const StoredValue& in, std::string_view key);

// The number `v` as a float when it is one within [min, FLT_MAX]; otherwise `fallback` (a wrong
// value is marked on the document).
float readFloat(const StoredValue& v, float fallback, float min = -std::numeric_limits<float>::max());

// "<file>: <error>; <error>..." of a strict document (refused or with problems); "" when clean.
std::string contentErrors(std::string_view file, const StoredDocument& doc);

template <class T>
concept HasContentRules = requires(const T& t, const ContentRules& r) { engineContentRules(t, r); };

template <class T>
void readContentRecord(const StoredValue& in, T& out);

namespace content_read_detail {

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};

// "0 CampaignMode, 1 SniperMode, ..." of an enumeration.
std::string enumValueList(const detail::EnumTable& table);
// Notes on `in` that `number` names no value of the enumeration.
void notAnEnumValue(const StoredValue& in, const detail::EnumTable& table, std::int64_t number);

template <class F>
void readField(const StoredValue& in, F& field) {
    if (!in.present()) return;
    if constexpr (stored_detail::IsStoredScalar<F>) {
        stored_detail::readStoredScalar(in, field);
    } else if constexpr (detail::NamedEnum<F>) {
        using U = std::underlying_type_t<F>;
        const auto v = in.asInteger(static_cast<std::int64_t>(std::numeric_limits<U>::min()),
                                    static_cast<std::int64_t>(std::numeric_limits<U>::max()));
        if (!v) return;
        const detail::EnumTable& table = engineEnumTable(static_cast<F*>(nullptr));
        if (table.name(*v).empty()) notAnEnumValue(in, table, *v);
        else field = static_cast<F>(*v);
    } else if constexpr (std::is_enum_v<F>) {
        std::underlying_type_t<F> raw{};
        readField(in, raw);
        field = static_cast<F>(raw);
    } else if constexpr (json_detail::IsVector<F>::value) {
        if (!in.expectArray()) return;
        field.clear();
        field.reserve(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            typename F::value_type e{};
            readField(in.element(i), e);
            field.push_back(std::move(e));
        }
    } else if constexpr (IsAssetRef<F>::value) {
        // A name, or null for an unset reference.
        if (in.raw().isNull()) field = F();
        else if (auto name = in.asText()) field = name->empty() ? F() : F::load(*name);
    } else if constexpr (json_detail::Record<F>) {
        if (in.expectObject()) readContentRecord(in, field);
    } else {
        json_detail::Codec<F>::read(in.raw(), field);  // a value with a codec of its own (vectors, colours)
    }
}

struct FieldVisitor {
    const StoredValue& in;
    template <class F>
    void operator()(const char* name, F& field) const {
        readField(in.member(name), field);
    }
};

}  // namespace content_read_detail

template <class T>
void readContentRecord(const StoredValue& in, T& out) {
    engineJsonVisitRecord(content_read_detail::FieldVisitor{in}, out);
    if constexpr (HasContentRules<T>) engineContentRules(static_cast<const T&>(out), ContentRules(in));
}

}  // namespace engine
