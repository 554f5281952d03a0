/*
 * Tests the text helpers, number parsing, and the conversion of enum values to names and back.
 * Parsing is driven by tables in which each row pairs a text with the expected value, or with
 * nullopt where the text must be refused. The enum tests share two fixture enumerations, one
 * scoped with a gap in its values and one plain enum nested in a struct.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/enum_names.h"
#include "engine/core/format.h"
#include "engine/core/text.h"

namespace engine {
namespace {

TEST(TextCompare, CaseInsensitiveTrimAndBlank) {
    EXPECT_TRUE(equalsIgnoreCase("MainCamera", "maincamera"));
    EXPECT_FALSE(equalsIgnoreCase("Main", "MainCamera"));
    // Folded to lower case, 'a' sorts before 'b'; by raw bytes the capital 'B' would come first.
    EXPECT_LT(compareIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(compareIgnoreCase("b", "A"), 0);
    EXPECT_EQ(compareIgnoreCase("ab", "AB"), 0);
    // A text that is a prefix of the other sorts before it.
    EXPECT_LT(compareIgnoreCase("ab", "abc"), 0);
    EXPECT_EQ(trim("  \t hi there \r\n"), "hi there");
    EXPECT_EQ(trim(""), "");
    EXPECT_TRUE(isBlank(" \t\n"));
    EXPECT_TRUE(isBlank(""));
    EXPECT_FALSE(isBlank(" x "));
    EXPECT_EQ(toUpper("aBc1"), "ABC1");
    EXPECT_TRUE(startsWith("Weapon_AK47", "Weapon_"));
    EXPECT_TRUE(endsWith("level.json", ".json"));
    // The suffix is longer than the text, which must give false rather than read out of range.
    EXPECT_FALSE(endsWith("n", "json"));
}

// One row of the table; an empty value means that parseInt must refuse the text.
struct IntCase {
    const char* text;
    std::optional<int> value;
};
class TextParseInt : public ::testing::TestWithParam<IntCase> {};
// The text is added to the failure message, so a failing row can be told from the others.
TEST_P(TextParseInt, Parses) { EXPECT_EQ(parseInt(GetParam().text), GetParam().value) << GetParam().text; }
// The rows cover signs, surrounding space, trailing characters and the upper limit: 2147483647 is
// the largest 32-bit int, and one more must be refused rather than wrapped.
INSTANTIATE_TEST_SUITE_P(Rows, TextParseInt,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"  -7 ", -7}, IntCase{"+3", 3},
                                           IntCase{"", std::nullopt}, IntCase{"   ", std::nullopt},
                                           IntCase{"1.5", std::nullopt}, IntCase{"12abc", std::nullopt},
                                           IntCase{"+-1", std::nullopt}, IntCase{"-", std::nullopt},
                                           IntCase{"2147483647", 2147483647},
                                           IntCase{"2147483648", std::nullopt},
                                           IntCase{"0x10", std::nullopt}));

// The same layout for parseFloat. Values are compared exactly, so each expected literal must be
// the float nearest to its text.
struct FloatCase {
    const char* text;
    std::optional<float> value;
};
class TextParseFloat : public ::testing::TestWithParam<FloatCase> {};
TEST_P(TextParseFloat, Parses) { EXPECT_EQ(parseFloat(GetParam().text), GetParam().value) << GetParam().text; }
// Besides ordinary and exponent forms, the rows pin down that only the full word "Infinity" is
// accepted, that a comma is no decimal separator and that 1e999 is refused instead of becoming
// infinity.
INSTANTIATE_TEST_SUITE_P(Rows, TextParseFloat,
                         ::testing::Values(FloatCase{"1.5", 1.5f}, FloatCase{" -0.25 ", -0.25f},
                                           FloatCase{"3e2", 300.0f}, FloatCase{"1E-05", 1e-5f},
                                           FloatCase{".5", 0.5f}, FloatCase{"7", 7.0f},
                                           FloatCase{"Infinity", INFINITY}, FloatCase{"-Infinity", -INFINITY},
                                           FloatCase{"inf", std::nullopt}, FloatCase{"1,5", std::nullopt},
                                           FloatCase{"", std::nullopt}, FloatCase{"abc", std::nullopt},
                                           FloatCase{"1e999", std::nullopt}));

// Kept out of the table because NaN is not equal to itself, so EXPECT_EQ could not match it.
TEST(TextParseFloat, NaNReadsBack) {
    const auto v = parseFloat("NaN");
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(std::isnan(*v));
}

// A fixture enumeration with a gap and an explicit value, named the way game data stores it.
enum class Pickup { Ammo, Health = 4, Armor, Key_Red };
// The values are Ammo 0, Health 4, Armor 5 and Key_Red 6, which leaves 1 to 3 without names.
ENUM_NAMES(Pickup, Ammo, Health, Armor, Key_Red)

struct Holder {
    enum Mode { Idle, Running };
};
ENUM_NAMES(Holder::Mode, Idle, Running)

TEST(EnumNames, NamesAndUnnamedValues) {
    EXPECT_EQ(enumName(Pickup::Ammo), "Ammo");
    EXPECT_EQ(enumName(Pickup::Armor), "Armor");
    EXPECT_EQ(enumName(Pickup::Key_Red), "Key_Red");
    // Values without a name, in the gap or negative, are written as their number.
    EXPECT_EQ(enumName(static_cast<Pickup>(2)), "2");
    EXPECT_EQ(enumName(static_cast<Pickup>(-3)), "-3");
    EXPECT_EQ(enumName(Holder::Running), "Running");
    EXPECT_EQ(format("{0}/{1}", Pickup::Health, static_cast<Pickup>(9)), "Health/9");
    // A numeric format applies to the underlying value: Health is 4, padded to two digits.
    EXPECT_EQ(format("{0:D2}", Pickup::Health), "04");
}

TEST(EnumNames, ParseBack) {
    EXPECT_EQ(enumParse<Pickup>("Armor"), Pickup::Armor);
    // Case counts unless the second argument is true.
    EXPECT_EQ(enumParse<Pickup>("armor"), std::nullopt);
    EXPECT_EQ(enumParse<Pickup>("armor", true), Pickup::Armor);
    // Number text is accepted even for a value that has no name, so the output of enumName for
    // such values can be read back.
    EXPECT_EQ(enumParse<Pickup>("2"), static_cast<Pickup>(2));
    EXPECT_EQ(enumParse<Pickup>("Shield"), std::nullopt);
    EXPECT_EQ(enumParse<Pickup>(""), std::nullopt);
    EXPECT_EQ(enumParse<Holder::Mode>("Idle"), Holder::Idle);
    // Round trip: each listed value must survive being turned into its name and parsed again.
    for (const Pickup p : enumValues<Pickup>()) EXPECT_EQ(enumParse<Pickup>(enumName(p)), p);
    // Counts the named values, not the range from 0 to 6.
    EXPECT_EQ(enumValues<Pickup>().size(), 4u);
}

}  // namespace
}  // namespace engine
