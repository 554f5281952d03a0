// Strict reading of content: every problem listed with its path and what was expected and found;
// enumerations by their named values; record rules.
#include "engine/data/content_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/testing/case_name.h"

namespace contentreadtest {

// The gap between 1 and 5 gives the tests numbers that fit the type but have no name, such as 2.
enum class Side { Red = 0, Blue = 1, Green = 5 };
ENUM_NAMES(Side, Red, Blue, Green)

struct Spot {
    float x = 0;
    Side side = Side::Red;
};
JSON_RECORD(Spot, x, side);

struct Wave {
    int number = 1;
    int first = 1;
    int last = 2;
    std::string title = "none";
    std::vector<Spot> spots;
};
JSON_RECORD(Wave, number, first, last, title, spots);

// Found by argument-dependent lookup in Wave's namespace, which makes HasContentRules true for
// Wave; readContentRecord() calls it once the fields are read. The defaults (number 1, first 1,
// last 2) satisfy both rules, so a field that keeps its default after a wrong value adds no second
// error.
void engineContentRules(const Wave& wave, const engine::ContentRules& rules) {
    rules.atLeast("number", wave.number, 1);
    rules.notAbove("first", wave.first, "last", wave.last);
}

}  // namespace contentreadtest

namespace {

using contentreadtest::Side;
using contentreadtest::Wave;

struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> errors;  // exactly these, in reading order
};

// The range cases use numbers that are valid JSON but do not fit the field: 3000000000 is above
// the int limit 2147483647, and 1e300 is a finite double above the largest float, about 3.4e38.
const std::vector<Case> kCases = {
    {"clean", R"({"number": 3, "title": "dusk", "spots": [{"x": 1.5, "side": 5}]})", {}},
    {"defaults left out", "{}", {}},
    {"wrong kinds, all listed", R"({"number": "3", "title": 4, "spots": {}})",
     {"number: a whole number expected, a text found", "title: a text expected, a number found",
      "spots: a list expected, an object found"}},
    {"enum value not named", R"({"spots": [{"side": 1}, {"side": 2}]})",
     {"spots[1].side: one of 0 Red, 1 Blue, 5 Green expected, 2 found"}},
    {"number too large for its field", R"({"last": 3000000000})",
     {"last: a whole number between -2147483648 and 2147483647 expected, 3000000000 found"}},
    {"fraction in a whole number", R"({"first": 1.5})",
     {"first: a whole number between -2147483648 and 2147483647 expected, 1.5 found"}},
    {"float out of its range", R"({"spots": [{"x": 1e300}]})",
     {"spots[0].x: a finite number between -3.4028234663852886e+38 and 3.4028234663852886e+38 expected, 1e+300 found"}},
    {"rule below its minimum", R"({"number": 0})", {"number: at least 1 expected, 0 found"}},
    {"rule order", R"({"first": 4, "last": 2})", {"first: at most last (2) expected, 4 found"}},
    {"not an object", "[1]", {"an object expected at the top level, a list found"}},
    {"not JSON", "{\n  \"number\": 3,\n  \"title\" \"x\"\n}", {"not valid JSON at line 3, column 13: "}},
};

class ContentRead : public ::testing::TestWithParam<Case> {};

TEST_P(ContentRead, ListsEachProblemWithItsPath) {
    const Case& c = GetParam();
    const engine::StoredDocument doc = engine::StoredDocument::content(c.text);
    Wave wave;
    // A refused document is not read into the record; its errors() must still hold the reason.
    if (!doc.findings().refused()) engine::readContentRecord(doc.root(), wave);
    const std::vector<std::string> errors = doc.errors();
    ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
    // Only the start is compared, so the syntax error case can leave out the text that follows its
    // position.
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_TRUE(errors[i].starts_with(c.errors[i])) << errors[i];
}

// Case names hold spaces and commas, which gtest does not accept in a test name, so caseName
// supplies the name.
INSTANTIATE_TEST_SUITE_P(Strict, ContentRead, ::testing::ValuesIn(kCases), engine::test::caseName<Case>);

TEST(ContentRead, AWrongFieldKeepsItsValueAndTheRestIsRead) {
    const engine::StoredDocument doc =
        engine::StoredDocument::content(R"({"number": "x", "title": "dusk", "spots": [{"x": 2, "side": 9}]})");
    Wave wave;
    // 7 differs from the default 1, so the check shows that the value from before the read is
    // kept.
    wave.number = 7;
    engine::readContentRecord(doc.root(), wave);
    EXPECT_EQ(wave.number, 7);
    EXPECT_EQ(wave.title, "dusk");
    // The element is kept although its side is wrong: readField() appends it with x read as 2 and
    // side left at Red.
    ASSERT_EQ(wave.spots.size(), 1u);
    EXPECT_EQ(wave.spots[0].x, 2.0f);
    EXPECT_EQ(wave.spots[0].side, Side::Red);
    // One for number and one for spots[0].side.
    EXPECT_EQ(doc.errors().size(), 2u);
}

TEST(ContentRead, StoredStateStaysLenientWhereContentIsStrict) {
    // The same text read as stored state: out of range is only a reset, nothing is listed.
    const engine::StoredDocument stored = engine::StoredDocument::parse(R"({"n": 40})");
    EXPECT_FALSE(stored.root().integer("n", 0, 10).has_value());
    EXPECT_FALSE(stored.findings().bad());
    EXPECT_TRUE(stored.errors().empty());
    // Same text and same bounds; only the factory differs, and it decides whether 40 is listed as
    // a problem.
    const engine::StoredDocument content = engine::StoredDocument::content(R"({"n": 40})");
    EXPECT_FALSE(content.root().integer("n", 0, 10).has_value());
    EXPECT_TRUE(content.findings().bad());
    ASSERT_EQ(content.errors().size(), 1u);
    EXPECT_EQ(content.errors()[0], "n: a whole number between 0 and 10 expected, 40 found");
}

TEST(ContentRead, ContentErrorsJoinEveryProblemAfterTheFileName) {
    const engine::StoredDocument doc = engine::StoredDocument::content(R"({"a": 1})");
    EXPECT_EQ(engine::contentErrors("x.json", doc), "");
    // Both calls are made for the marks they leave, and their results are dropped. The mark on b
    // comes first, so it leads the joined text.
    engine::requiredMember(doc.root(), "b");
    doc.root().member("a").asText();
    EXPECT_EQ(engine::contentErrors("x.json", doc), "x.json: b: missing; a: a text expected, a number found");
}

}  // namespace
