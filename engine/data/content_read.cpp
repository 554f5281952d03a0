/*
 * Supplies the non-template half of checked content reading: marks on stored values for missing
 * members, broken record rules and unnamed enumeration numbers, and the text that joins them. A
 * mark made through a StoredValue ends up in its document, so the checks return no result and
 * contentErrors() gathers the problems after the read.
 */
#include "engine/data/content_read.h"

namespace engine {
namespace {

std::string numberText(double d) { return JsonValue(d).dump(); }

}  // namespace

StoredValue requiredMember(const StoredValue& in, std::string_view key) {
    StoredValue member = in.member(key);
    // A parent that is absent or not an object gets no "missing" note for its member.
    if (in.present() && in.raw().isObject() && !member.present()) member.markWrong("missing");
    return member;
}

float readFloat(const StoredValue& v, float fallback, float min) {
    // The upper bound keeps the cast to float in range; fallback itself is not checked against
    // min.
    return static_cast<float>(v.asNumber(min, std::numeric_limits<float>::max()).value_or(fallback));
}

std::string contentErrors(std::string_view file, const StoredDocument& doc) {
    std::string out;
    for (const std::string& error : doc.errors()) out += (out.empty() ? std::string(file) + ": " : "; ") + error;
    return out;
}

// Rules apply to the values the file writes; a default left out is the code's own.
void ContentRules::fail(std::string_view field, std::string_view why) const { root_.member(field).markWrong(why); }

void ContentRules::atLeast(std::string_view field, double value, double min) const {
    if (!root_.member(field).present()) return;
    // Written as a negated >= so that a NaN value also fails.
    if (!(value >= min)) fail(field, "at least " + numberText(min) + " expected, " + numberText(value) + " found");
}

void ContentRules::positive(std::string_view field, double value) const {
    if (!root_.member(field).present()) return;
    if (!(value > 0.0)) fail(field, "more than 0 expected, " + numberText(value) + " found");
}

void ContentRules::notAbove(std::string_view lowField, double low, std::string_view highField, double high) const {
    // One written field is enough: with a default low of 1 and a file giving only "last": 0, the
    // error is "first: at most last (0) expected, 1 found".
    if (!root_.member(lowField).present() && !root_.member(highField).present()) return;
    if (!(low <= high))
        fail(lowField, "at most " + std::string(highField) + " (" + numberText(high) + ") expected, " + numberText(low) +
                           " found");
}

namespace content_read_detail {

std::string enumValueList(const detail::EnumTable& table) {
    std::string out;
    for (const long long v : table.values()) {
        if (!out.empty()) out += ", ";
        out += std::to_string(v) + " " + std::string(table.name(v));
    }
    return out;
}

void notAnEnumValue(const StoredValue& in, const detail::EnumTable& table, std::int64_t number) {
    in.markWrong("one of " + enumValueList(table) + " expected, " + std::to_string(number) + " found");
}

}  // namespace content_read_detail
}  // namespace engine
