/*
 * Tests the JSON layer from two sides: records declared with JSON_RECORD, which go through toJson
 * and fromJson, and free-form JsonValue trees, which go through parse, the lookups, the builders
 * and dump. Expected results are mostly exact texts, so member order, number format and escaping
 * are all part of what is held fixed. The record tests also draw the line between text that is
 * malformed, which gives an error, and text that is well formed but does not suit the record,
 * which leaves defaults in place.
 */
#include "engine/data/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace jsontest {

// Shapes of the stored layout and match-history texts.
struct HudElement {
    std::string elementId;
    float normalizedPosX = 0;
    float normalizedPosY = 0;
    float scale = 0;
    float opacity = 0;
};
// The order of names here is the order of members in the written text, so reordering them breaks
// the literal texts compared below.
JSON_RECORD(HudElement, elementId, normalizedPosX, normalizedPosY, scale, opacity);

struct HudLayout {
    std::vector<HudElement> elements;
};
JSON_RECORD(HudLayout, elements);

struct MatchStats {
    float PlayerKD = 0;
    int PlayerTotalKills = 0;
    int PlayerTotalDeaths = 0;
    int PlayerVictories = 0;
    int PlayerLosses = 0;
    bool IsMVP = false;
};
JSON_RECORD(MatchStats, PlayerKD, PlayerTotalKills, PlayerTotalDeaths, PlayerVictories, PlayerLosses, IsMVP);

struct MatchHistory {
    std::vector<MatchStats> list;
};
JSON_RECORD(MatchHistory, list);

// Stored as its number, not its name: Zombie is written as 3, and the text "Zombie" is treated as
// a wrong kind.
enum class Mode { Campaign = 0, Zombie = 3 };

// Every field kind with a non-zero default, so "kept the default" is visible.
struct Everything {
    int i = 11;
    float f = 1.5f;
    double d = 2.5;
    bool b = true;
    std::string s = "def";
    // A byte-sized field still has to be written as the number 9, not as a character.
    uint8_t small = 9;
    int64_t big = 12;
    Mode mode = Mode::Zombie;
    std::vector<int> ints = {1};
    // Four different numbers, so a partly read nested record shows which of its members were kept.
    HudElement nested = {"n", 1, 2, 3, 4};
};
JSON_RECORD(Everything, i, f, d, b, s, small, big, mode, ints, nested);

struct NoFields {};
JSON_RECORD(NoFields);

}  // namespace jsontest

namespace engine {
namespace {

using jsontest::Everything;
using jsontest::HudLayout;
using jsontest::MatchHistory;

TEST(JsonRecordTest, LayoutRoundTripKeepsOrderAndShortFloats) {
    HudLayout layout;
    layout.elements.push_back({"fire", 0.1f, 0.25f, 1.0f, 0.7f});
    // Covers escaped quotes, exponent form and a value without a short decimal: 1.0f / 3.0f is
    // written as 0.33333334, enough digits to read back as the same float.
    layout.elements.push_back({"jump \"big\"", 0.9f, 1e-7f, 2.5f, 1.0f / 3.0f});
    const std::string text = toJson(layout);
    EXPECT_EQ(text,
              R"({"elements":[{"elementId":"fire","normalizedPosX":0.1,"normalizedPosY":0.25,"scale":1,"opacity":0.7},)"
              R"({"elementId":"jump \"big\"","normalizedPosX":0.9,"normalizedPosY":1e-07,"scale":2.5,"opacity":0.33333334}]})");
    auto back = fromJson<HudLayout>(text);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->elements.size(), 2u);
    EXPECT_EQ(back->elements[1].elementId, "jump \"big\"");
    // Exact comparison is intended: the written digits must give back the identical float, not a
    // near one.
    EXPECT_EQ(back->elements[1].normalizedPosY, 1e-7f);
    EXPECT_EQ(back->elements[1].opacity, 1.0f / 3.0f);
    EXPECT_EQ(toJson(*back), text);
}

TEST(JsonRecordTest, MatchHistoryRoundTrip) {
    MatchHistory history;
    history.list.push_back({2.5f, 10, 4, 1, 0, true});
    history.list.push_back({0.0f, 0, 3, 0, 1, false});
    const std::string text = toJson(history);
    EXPECT_EQ(text,
              R"({"list":[{"PlayerKD":2.5,"PlayerTotalKills":10,"PlayerTotalDeaths":4,"PlayerVictories":1,)"
              R"("PlayerLosses":0,"IsMVP":true},{"PlayerKD":0,"PlayerTotalKills":0,"PlayerTotalDeaths":3,)"
              R"("PlayerVictories":0,"PlayerLosses":1,"IsMVP":false}]})");
    auto back = fromJson<MatchHistory>(text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(toJson(*back), text);
}

TEST(JsonRecordTest, MembersReadForgivingly) {
    struct Row {
        const char* text;
        const char* expected;  // toJson of the result
    };
    // Rows hold a bare pointer into this string, so it must stay alive and unchanged until the
    // loop has finished.
    const std::string defaults = toJson(Everything{});
    // The range check applies after truncation: 255.5 becomes 255 and fits the byte, while 256
    // does not. Likewise -2147483649 is one below the smallest int, and 1e19 is above the int64_t
    // maximum of about 9.22e18.
    const Row rows[] = {
        // Missing members keep their defaults; unknown ones are ignored.
        {R"({})", defaults.c_str()},
        {R"({"unknown":[1,{"x":2}],"other":null})", defaults.c_str()},
        // Wrong kinds keep the default.
        {R"({"i":"3","f":true,"d":"x","b":1,"s":5,"mode":"Zombie","ints":{"0":1},"nested":[1]})", defaults.c_str()},
        {R"({"i":null,"s":null,"nested":null,"ints":null})", defaults.c_str()},
        // Any number fits a number field; whole-number fields truncate towards zero.
        {R"({"i":3.9,"f":2,"d":7,"big":-2.99,"small":255.5})",
         R"({"i":3,"f":2,"d":7,"b":true,"s":"def","small":255,"big":-2,"mode":3,"ints":[1],)"
         R"("nested":{"elementId":"n","normalizedPosX":1,"normalizedPosY":2,"scale":3,"opacity":4}})"},
        {R"({"i":-3.9,"f":1e2,"mode":0})",
         R"({"i":-3,"f":100,"d":2.5,"b":true,"s":"def","small":9,"big":12,"mode":0,"ints":[1],)"
         R"("nested":{"elementId":"n","normalizedPosX":1,"normalizedPosY":2,"scale":3,"opacity":4}})"},
        // Numbers that do not fit keep the default.
        {R"({"i":3e10,"small":256,"f":1e300,"big":1e19})", defaults.c_str()},
        {R"({"small":-1,"i":-2147483649})", defaults.c_str()},
        // Lists replace the default list; a bad element reads as a default element.
        {R"({"ints":[4,"x",5.5,null]})",
         R"({"i":11,"f":1.5,"d":2.5,"b":true,"s":"def","small":9,"big":12,"mode":3,"ints":[4,0,5,0],)"
         R"("nested":{"elementId":"n","normalizedPosX":1,"normalizedPosY":2,"scale":3,"opacity":4}})"},
        // Nested records read member by member.
        {R"({"nested":{"scale":9,"bogus":1}})",
         R"({"i":11,"f":1.5,"d":2.5,"b":true,"s":"def","small":9,"big":12,"mode":3,"ints":[1],)"
         R"("nested":{"elementId":"n","normalizedPosX":1,"normalizedPosY":2,"scale":9,"opacity":4}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto result = fromJson<Everything>(row.text);
        // Wrong kinds and numbers out of range are not errors, so each row must succeed before its
        // values are compared.
        ASSERT_TRUE(result.ok()) << result.error().message;
        EXPECT_EQ(toJson(*result), row.expected);
    }
}

TEST(JsonRecordTest, ExtremeIntegersAreExact) {
    // Both numbers sit exactly on the edge of their field's range, so the range check has to
    // include its ends.
    auto r = fromJson<Everything>(R"({"big":-9223372036854775808,"i":2147483647})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->big, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(r->i, std::numeric_limits<int>::max());
    auto huge = fromJson<Everything>(R"({"big":18446744073709551615})");
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge->big, 12);  // does not fit, default kept
}

TEST(JsonRecordTest, MalformedTextGivesAnErrorWithOffset) {
    struct Row {
        const char* text;
        size_t offset;
    };
    // The offset is where reading could not go on. In the third text the comma is at 10 and the
    // bracket found instead of a value is at 11; for "{" it is 1, the end of the text.
    const Row rows[] = {
        {"", 0},
        {"{", 1},
        {R"({"list":[1,]})", 11},
        {R"({"a":1} x)", 8},
        {R"({'a':1})", 1},
        {"[1,2]", 0},  // valid JSON, but not an object
        {"\"text\"", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto result = fromJson<MatchHistory>(row.text);
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.error().message.empty());
        EXPECT_EQ(result.error().offset, row.offset);
    }
}

TEST(JsonValueTest, DeepNestingIsRefusedNotFollowed) {
    // The brackets are never closed, so this text would fail anyway. The check on the message
    // shows that the depth limit stopped it, not the missing end.
    std::string deep(100000, '[');
    auto result = JsonValue::parse(deep);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("nesting"), std::string::npos);
    std::string ok = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(JsonValue::parse(ok).ok());
}

TEST(JsonValueTest, FreeFormDocumentsKeepOrderAndKinds) {
    auto doc = JsonValue::parse(R"({"z":1,"a":[true,null,"s\u00e9\n"],"m":{"k":-2.5e-3},"z2":12345678901234})");
    ASSERT_TRUE(doc.ok());
    ASSERT_EQ(doc->keys(), (std::vector<std::string>{"z", "a", "m", "z2"}));
    EXPECT_TRUE(doc->find("z")->isInteger());
    const JsonValue& a = *doc->find("a");
    ASSERT_TRUE(a.isArray());
    EXPECT_TRUE(a[0].asBool());
    EXPECT_TRUE(a[1].isNull());
    EXPECT_EQ(a[2].asString(), "s\xc3\xa9\n");
    EXPECT_EQ(a[2].asInt(-1), -1);  // another kind: the fallback
    EXPECT_TRUE(a[3].isNull());      // past the end
    EXPECT_DOUBLE_EQ(doc->find("m")->find("k")->asDouble(), -2.5e-3);
    EXPECT_EQ(doc->find("z2")->asInt(), 12345678901234);
    EXPECT_EQ(doc->find("missing"), nullptr);
    // On writing, the accented letter stays as raw UTF-8 while the newline is escaped again. The
    // literal is split because a raw string would not turn \xc3\xa9 into bytes.
    EXPECT_EQ(doc->dump(), R"({"z":1,"a":[true,null,"s)" "\xc3\xa9" R"(\n"],"m":{"k":-0.0025},"z2":12345678901234})");
    auto again = JsonValue::parse(doc->dump());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *doc);
}

TEST(JsonRecordTest, RecordWithoutFields) {
    EXPECT_EQ(toJson(jsontest::NoFields{}), "{}");
    EXPECT_TRUE(fromJson<jsontest::NoFields>(R"({"a":1})").ok());
}

// Records are written straight to text; the text is the one the document tree gives.
TEST(JsonRecordTest, DirectTextEqualsTheTreesText) {
    Everything odd;
    odd.i = std::numeric_limits<int>::min();
    odd.f = std::numeric_limits<float>::quiet_NaN();
    odd.d = -std::numeric_limits<double>::infinity();
    odd.b = false;
    // The zero byte is appended as a one-character string, because a "\0" literal would be taken
    // as empty.
    odd.s = "quote \" back \\ tab\t nul" + std::string(1, '\0') + " \xe2\x82\xac";
    odd.small = 255;
    odd.big = std::numeric_limits<int64_t>::max();
    // No enumerator has the value 17; both writers must still give the same text for it.
    odd.mode = static_cast<jsontest::Mode>(17);
    odd.ints = {};
    odd.nested = {"", 1e-7f, -0.0f, 3.4e38f, 0.1f};
    MatchHistory history;
    history.list.push_back({2.5f, 10, 4, 1, 0, true});
    history.list.push_back({});
    // Two separate routes produce these texts, so a change to number format or escaping in one has
    // to be matched in the other.
    EXPECT_EQ(toJson(Everything{}), toJsonValue(Everything{}).dump());
    EXPECT_EQ(toJson(odd), toJsonValue(odd).dump());
    EXPECT_EQ(toJson(history), toJsonValue(history).dump());
    EXPECT_EQ(toJson(MatchHistory{}), R"({"list":[]})");
    EXPECT_EQ(toJson(jsontest::NoFields{}), "{}");
}

TEST(JsonValueTest, BuildingAndWriting) {
    JsonValue v = JsonValue::object();
    v.set("b", JsonValue::fromFloat(0.1f));
    v.set("a", std::string("tab\t\x01"));
    // The key keeps its first position, so "b" still comes before "a" in the dump, and infinity,
    // which JSON cannot express, is written as null.
    v.set("b", JsonValue::fromFloat(std::numeric_limits<float>::infinity()));  // replaces in place
    JsonValue list = JsonValue::array();
    list.push(1);
    list.push(0.1);
    // The float must print as 0.1 like the double before it; widened to double first, it would
    // show as 0.10000000149011612.
    list.push(0.1f);
    list.push(size_t{7});
    // The expected text ends in 616, not 615: it is 2^64, the nearest double to this value.
    list.push(std::numeric_limits<uint64_t>::max());
    list.push(int8_t{-3});
    v.set("list", list);
    EXPECT_EQ(v.dump(), R"({"b":null,"a":"tab\t\u0001","list":[1,0.1,0.1,7,18446744073709551616,-3]})");
}

}  // namespace
}  // namespace engine
