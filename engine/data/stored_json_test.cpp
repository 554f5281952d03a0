/*
 * Tests reading stored JSON text from parse to result. StoredDocument::parse either refuses the
 * text or yields a document whose root StoredValue is read with typed calls. Those reads record
 * what went wrong in the document's shared findings, so each test reads first and then compares
 * the counts, paths and messages found there. Wrong kinds and out-of-range values are counted
 * separately, and the last test applies the same rules to a whole record.
 */
#include "engine/data/stored_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace storedtest {

// One member for each of four kinds: float, int, bool and text. The JSON_RECORD list sets the same
// member order that the toJson texts below expect, so a reordering has to change those rows too.
struct Match {
    float PlayerKD = 0;
    int PlayerTotalKills = 0;
    bool IsMVP = false;
    std::string Name;
};
JSON_RECORD(Match, PlayerKD, PlayerTotalKills, IsMVP, Name);

}  // namespace storedtest

namespace engine {
namespace {

// The outer object is a level of its own, so nested(n) is n + 1 levels deep: nested(255) has 256
// levels and nested(256) has 257.
std::string nested(size_t depth) { return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

TEST(StoredJson, TextThatCannotBeReadIsRefusedInOurOwnWords) {
    struct Row {
        const char* name;
        std::string text;
        const char* refusal;  // start of the refusal
    };
    // The size row holds 2097152 letters against a limit of 1048576 bytes. The long bad token has
    // only 100000, so it passes the size limit and fails as JSON instead.
    const Row rows[] = {
        {"not JSON", "{\"launches\": nul", "not valid JSON (at byte"},
        {"cut off", "{\"a\":[1,2", "not valid JSON"},
        {"NaN text", "{\"launches\": NaN}", "not valid JSON"},
        {"a number past the double range", "{\"launches\": 1e400}", "not valid JSON"},
        {"trailing junk", "{} {}", "not valid JSON"},
        {"empty", "", "empty"},
        {"blank", " \n\t ", "empty"},
        {"a list", "[1,2]", "not a JSON object (a list"},
        {"a number", "12", "not a JSON object (a number"},
        {"10,000 levels", nested(10000), "nesting deeper than 256 levels"},
        {"257 levels", nested(256), "nesting deeper than 256 levels"},
        {"larger than the limit", "{\"a\":\"" + std::string(2u << 20, 'x') + "\"}", "larger than 1048576 bytes"},
        {"a long bad token", "{\"a\": \"" + std::string(100000, 'x'), "not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoredDocument doc = StoredDocument::parse(row.text);
        EXPECT_TRUE(doc.findings().refused());
        EXPECT_TRUE(doc.findings().bad());
        // Only the start is compared, because a refusal may go on with details such as the byte
        // position.
        EXPECT_TRUE(doc.findings().refusal.starts_with(row.refusal)) << doc.findings().refusal;
        EXPECT_LT(doc.findings().refusal.size(), 100u) << "the text itself is never quoted";
        // A refused document still offers an object as its root, so typed reads on it answer
        // nothing instead of needing a separate branch in the caller.
        EXPECT_TRUE(doc.value().isObject());
        EXPECT_FALSE(doc.root().integer("launches", 0, 10).has_value());
    }
    EXPECT_FALSE(StoredDocument::parse(nested(255)).findings().refused()) << "256 levels are fine";
}

TEST(StoredJson, ADeeperLimitCannotPassTheEngineLimitAndASmallerOneHolds) {
    // The limits are bytes, then levels. Asking for 100000 levels does not lift the engine's 256,
    // so 301 levels are still refused.
    EXPECT_TRUE(StoredDocument::parse(nested(300), {1u << 20, 100000}).findings().refused());
    // Six levels against a limit of 4 are refused; the three levels of nested(2) on the next line
    // pass.
    EXPECT_TRUE(StoredDocument::parse(nested(5), {1u << 20, 4}).findings().refused());
    EXPECT_FALSE(StoredDocument::parse(nested(2), {1u << 20, 4}).findings().refused());
    // The text is 7 bytes long, one more than the limit of 6.
    EXPECT_TRUE(StoredDocument::parse("{\"a\":1}", {6, 256}).findings().refused());
}

// Each row reads one member of {"v": <value>} with one typed read.
TEST(StoredJson, TypedReadsAnswerAValueOrAbsentOrWrongOrOutOfRange) {
    enum class Read { Integer0To100, Number0To1, Flag, Text, Choice };
    // Wrong means another JSON kind than the read asks for; Reset means the right kind with a
    // value outside the range or the list of choices.
    enum class Found { Value, Absent, Wrong, Reset };
    struct Row {
        const char* value;  // nullptr: no member
        Read read;
        Found found;
        const char* text;  // the value read, as text
    };
    // Integers are judged by value, not spelling: 42.0 and 4e1 are accepted, while 4.5 and numbers
    // too large for any integer type are resets. A null member is present, so it counts as wrong
    // and not as absent.
    const Row rows[] = {
        {"42", Read::Integer0To100, Found::Value, "42"},
        {"42.0", Read::Integer0To100, Found::Value, "42"},
        {"4e1", Read::Integer0To100, Found::Value, "40"},
        {nullptr, Read::Integer0To100, Found::Absent, ""},
        {"null", Read::Integer0To100, Found::Wrong, ""},
        {"\"42\"", Read::Integer0To100, Found::Wrong, ""},
        {"[42]", Read::Integer0To100, Found::Wrong, ""},
        {"true", Read::Integer0To100, Found::Wrong, ""},
        {"101", Read::Integer0To100, Found::Reset, ""},
        {"-1", Read::Integer0To100, Found::Reset, ""},
        {"4.5", Read::Integer0To100, Found::Reset, ""},
        {"1e300", Read::Integer0To100, Found::Reset, ""},
        {"99999999999999999999999", Read::Integer0To100, Found::Reset, ""},
        {"0.25", Read::Number0To1, Found::Value, "0.25"},
        {"1.5", Read::Number0To1, Found::Reset, ""},
        {"\"0.5\"", Read::Number0To1, Found::Wrong, ""},
        {"true", Read::Flag, Found::Value, "1"},
        {"1", Read::Flag, Found::Wrong, ""},
        {"\"a\\u0000b\"", Read::Text, Found::Value, "a"},
        {"{}", Read::Text, Found::Wrong, ""},
        {"\"obtained\"", Read::Choice, Found::Value, "obtained"},
        {"\"stolen\"", Read::Choice, Found::Reset, ""},
        {"3", Read::Choice, Found::Wrong, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.value ? row.value : "(none)") + " read " + std::to_string(static_cast<int>(row.read)));
        StoredDocument doc = StoredDocument::parse(row.value ? std::string("{\"v\":") + row.value + "}" : "{}");
        ASSERT_FALSE(doc.findings().refused()) << doc.findings().refusal;
        const StoredValue root = doc.root();
        std::optional<std::string> got;
        switch (row.read) {
            case Read::Integer0To100:
                if (auto v = root.integer("v", 0, 100)) got = std::to_string(*v);
                break;
            case Read::Number0To1:
                // std::to_string writes six decimals, so 0.25 becomes "0.250000" and is cut to
                // "0.25".
                if (auto v = root.number("v", 0, 1)) got = std::to_string(*v).substr(0, 4);
                break;
            case Read::Flag:
                if (auto v = root.flag("v")) got = *v ? "1" : "0";
                break;
            case Read::Text:
                if (auto v = root.text("v")) got = v->c_str();
                break;
            case Read::Choice:
                if (auto v = root.choice("v", {"obtained", "declined"})) got = *v;
                break;
        }
        EXPECT_EQ(got.has_value(), row.found == Found::Value);
        if (got) {
            EXPECT_EQ(*got, row.text);
        }
        // An absent member leaves both counts at 0, and a reset alone does not make the document
        // bad.
        EXPECT_EQ(doc.findings().wrong, row.found == Found::Wrong ? 1 : 0);
        EXPECT_EQ(doc.findings().reset, row.found == Found::Reset ? 1 : 0);
        EXPECT_EQ(doc.findings().bad(), row.found == Found::Wrong);
    }
}

TEST(StoredJson, FindingsNameTheFirstPathOfEachKind) {
    StoredDocument doc = StoredDocument::parse(
        R"({"owned":["a",2,null],"limits":{"volume":7,"mode":"x"},"list":[{},{"kills":-5}]})");
    const StoredValue root = doc.root();
    const StoredValue owned = root.member("owned");
    ASSERT_TRUE(owned.expectArray());
    // The text "a" is fine; the number and the null are the first two wrong kinds.
    for (size_t i = 0; i < owned.size(); ++i) owned.element(i).asText();
    root.member("limits").integer("volume", 0, 5);
    // The text "x" is the third wrong kind. The volume of 7 above 5 and the kills of -5 below 0
    // are the two resets.
    root.member("limits").integer("mode", 0, 5);
    root.member("list").element(1).integer("kills", 0, 100);
    const StoredFindings& f = doc.findings();
    EXPECT_EQ(f.wrong, 3);
    EXPECT_EQ(f.firstWrong, "owned[1]: a text expected, a number found");
    // The summary quotes the first path and counts the others: 3 wrong in all gives "and 2 more".
    EXPECT_EQ(f.problem(), "owned[1]: a text expected, a number found (and 2 more)");
    EXPECT_EQ(f.reset, 2);
    EXPECT_EQ(f.firstReset, "limits.volume: out of range");
}

TEST(StoredJson, LenientValuesCountWrongKindsAsResetsOnly) {
    StoredDocument doc = StoredDocument::parse(R"({"list":[3,{"kills":"x"}],"top":"y"})");
    // Leniency passes on to the elements reached through this value, as the two reads below show.
    const StoredValue list = doc.root().member("list").lenient();
    EXPECT_FALSE(list.element(0).expectObject());
    EXPECT_FALSE(list.element(1).integer("kills", 0, 10).has_value());
    EXPECT_FALSE(doc.findings().bad());
    EXPECT_EQ(doc.findings().reset, 2);
    EXPECT_EQ(doc.findings().firstReset, "list[0]: an object expected, a number found");
    doc.root().integer("top", 0, 1);
    EXPECT_TRUE(doc.findings().bad()) << "outside the lenient part a wrong kind is still wrong";
}

TEST(StoredJson, HostileMemberNamesStayShortAndPrintableInPaths) {
    const std::string key = "\x1b[31m" + std::string(500, 'k');
    StoredDocument doc = StoredDocument::parse("{\"" + std::string("\\u001b[31m") + std::string(500, 'k') + "\":true}");
    ASSERT_EQ(doc.root().size(), 1u);
    // The key itself comes back whole, all 505 characters; only the path in a finding is shortened
    // and made printable.
    EXPECT_EQ(doc.root().keyAt(0), key);
    const StoredValue v = doc.root().memberAt(0);
    // The member holds true, so reading it as text records a wrong kind under the long key.
    v.asText();
    EXPECT_EQ(doc.findings().firstWrong.substr(0, 4), "?[31");
    EXPECT_LT(doc.findings().firstWrong.size(), 120u);
}

TEST(StoredJson, RecordsReadMemberByMemberWithTheirTypesRanges) {
    struct Row {
        const char* text;
        const char* expected;  // toJson of the result, from defaults {1.5, 7, true, "n"}
        int wrong;
        int reset;
    };
    // 3000000000 is above the int maximum of 2147483647 and 1e39 is above the float range, so both
    // count as resets. The int minimum is accepted, and the unknown member "Other" changes no
    // count.
    const Row rows[] = {
        {R"({"PlayerKD":2.5,"PlayerTotalKills":3,"IsMVP":false,"Name":"x"})",
         R"({"PlayerKD":2.5,"PlayerTotalKills":3,"IsMVP":false,"Name":"x"})", 0, 0},
        {R"({"PlayerTotalKills":3000000000,"PlayerKD":1e39})",
         R"({"PlayerKD":1.5,"PlayerTotalKills":7,"IsMVP":true,"Name":"n"})", 0, 2},
        {R"({"PlayerKD":"abc","IsMVP":3,"Name":null})",
         R"({"PlayerKD":1.5,"PlayerTotalKills":7,"IsMVP":true,"Name":"n"})", 3, 0},
        {R"({"PlayerTotalKills":-2147483648,"Other":[1]})",
         R"({"PlayerKD":1.5,"PlayerTotalKills":-2147483648,"IsMVP":true,"Name":"n"})", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        StoredDocument doc = StoredDocument::parse(row.text);
        // These start values differ from Match's own defaults, so a member that kept its value can
        // be told from one that was zeroed.
        storedtest::Match m{1.5f, 7, true, "n"};
        readStoredRecord(doc.root(), m);
        EXPECT_EQ(toJson(m), row.expected);
        EXPECT_EQ(doc.findings().wrong, row.wrong);
        EXPECT_EQ(doc.findings().reset, row.reset);
    }
}

}  // namespace
}  // namespace engine
