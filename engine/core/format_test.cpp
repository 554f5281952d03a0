/*
 * Checks the text that toText, format and formatTo produce for numbers, booleans, vectors and
 * composite strings. Two parameterised suites run tables of values and expected texts through one
 * test body each, and the float suite also parses its text back. The plain tests after them cover
 * composite items, malformed items with the errors they log, and appending to a buffer. A small
 * type defined here with its own toText shows how format reaches types beyond the built-in ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/math/vector3.h"

namespace engine {
namespace {

struct FloatTextCase {
    float value;
    const char* text;
};

class FormatShortestFloat : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FormatShortestFloat, WritesShortestRoundTripText) {
    const FloatTextCase& c = GetParam();
    const std::string text = toText(c.value);
    EXPECT_EQ(text, c.text);
    // NaN compares unequal to itself, so the round trip is checked for finite values only;
    // infinities are left out with it.
    if (std::isfinite(c.value)) {
        const auto back = parseFloat(text);
        // A fatal assertion, because dereferencing an empty result on the next line would be
        // undefined.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.value);
    }
}

// Size alone does not choose the exponent form: 16777216 stays plain while the smaller 1e7f
// becomes "1E+07". On the small side 0.0001f stays plain and 0.00001f becomes "1E-05".
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatShortestFloat,
    ::testing::Values(FloatTextCase{0.1f, "0.1"}, FloatTextCase{1.0f, "1"}, FloatTextCase{-2.5f, "-2.5"},
                      FloatTextCase{0.0f, "0"}, FloatTextCase{100.0f, "100"},
                      FloatTextCase{1.0f / 3.0f, "0.33333334"}, FloatTextCase{16777216.0f, "16777216"},
                      FloatTextCase{1234567.0f, "1234567"}, FloatTextCase{1e7f, "1E+07"},
                      FloatTextCase{0.0001f, "0.0001"}, FloatTextCase{0.00001f, "1E-05"},
                      FloatTextCase{3.4028235e38f, "3.4028235E+38"},
                      FloatTextCase{std::numeric_limits<float>::infinity(), "Infinity"},
                      FloatTextCase{-std::numeric_limits<float>::infinity(), "-Infinity"},
                      FloatTextCase{std::numeric_limits<float>::quiet_NaN(), "NaN"}));

struct SpecCase {
    // Held as a double for both kinds. Float rows are narrowed just before formatting, so 2.675
    // becomes the nearest float first.
    double value;
    bool isFloat;  // format as float (else double)
    const char* spec;
    const char* text;
};

class FormatNumberSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(FormatNumberSpec, Formats) {
    const SpecCase& c = GetParam();
    const std::string text = c.isFloat ? toText(static_cast<float>(c.value), c.spec) : toText(c.value, c.spec);
    EXPECT_EQ(text, c.text) << c.value << " with " << c.spec;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormatNumberSpec,
    ::testing::Values(
        // F-formats round halves away from zero (unlike the math rounding).
        SpecCase{0.5, true, "F0", "1"}, SpecCase{1.5, true, "F0", "2"}, SpecCase{2.5, true, "F0", "3"},
        SpecCase{-2.5, true, "F0", "-3"}, SpecCase{0.25, true, "F1", "0.3"},
        SpecCase{0.125, true, "F2", "0.13"}, SpecCase{-0.125, true, "F2", "-0.13"},
        // The float's own text decides: 2.675f shows as 2.675, so it rounds up.
        SpecCase{2.675, true, "F2", "2.68"}, SpecCase{1.005, false, "F2", "1.01"},
        SpecCase{9.995, true, "F2", "10.00"}, SpecCase{99.5, true, "F0", "100"},
        SpecCase{3.0, true, "F2", "3.00"}, SpecCase{0.001, true, "F2", "0.00"},
        SpecCase{-0.001, true, "F2", "0.00"}, SpecCase{1234.5678, false, "F9", "1234.567800000"},
        SpecCase{5.0, true, "F", "5.00"}, SpecCase{0.1, true, "f1", "0.1"},
        // Patterns.
        SpecCase{5.0, true, "00", "05"}, SpecCase{123.0, true, "00", "123"}, SpecCase{7.25, true, "0", "7"},
        SpecCase{16.666, true, "0.0", "16.7"}, SpecCase{59.5, true, "0.", "60"},
        SpecCase{0.5, true, "0.##", "0.5"}, SpecCase{0.0, true, "0.0", "0.0"},
        SpecCase{-0.04, true, "0.0", "0.0"}, SpecCase{0.75, true, "#.00", ".75"},
        SpecCase{12.0, true, "0'%'", "12%"}, SpecCase{3.5, true, "x 0.0 y", "x 3.5 y"},
        SpecCase{2.0, true, "G", "2"}));

TEST(FormatComposite, Items) {
    EXPECT_EQ(format("{0:00}:{1:00}", 5, 7), "05:07");
    EXPECT_EQ(format("{0:00}:{1:00}", 12, 0), "12:00");
    // An index may repeat with another spec; the argument is formatted anew for each item.
    EXPECT_EQ(format("{0} {1:00} {0:F2}", 3.14159f, 4), "3.14159 04 3.14");
    EXPECT_EQ(format("{0:0.0} ms ({1:0.} fps)", 16.6667f, 59.7f), "16.7 ms (60 fps)");
    EXPECT_EQ(format("{0} and {1}", true, false), "True and False");
    // Vector components default to two decimals and round like F2, so 2.345f becomes 2.35.
    EXPECT_EQ(format("{0}", Vector3{1, 2.345f, -3}), "(1.00, 2.35, -3.00)");
    EXPECT_EQ(format("{0:F1}", Vector3{1, 2, 3}), "(1.0, 2.0, 3.0)");
    EXPECT_EQ(format("{0}-{1}-{2}", "a", std::string("b"), std::string_view("c")), "a-b-c");
    // Doubled braces are literal ones; the inner pair is the item.
    EXPECT_EQ(format("{{{0}}}", 1), "{1}");
    // A positive width pads on the left, a negative one on the right.
    EXPECT_EQ(format("[{0,5}][{0,-5}]", 42), "[   42][42   ]");
    EXPECT_EQ(format("{0:F0}", 80), "80");
    EXPECT_EQ(format("{0:F2}", -3), "-3.00");
    EXPECT_EQ(format("{0:D3}", 7), "007");
    EXPECT_EQ(format("{0}", 1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(format("{0}", 1e15), "1E+15");
    EXPECT_EQ(format("{0}", std::numeric_limits<float>::infinity()), "Infinity");
    // The smallest 64-bit value has no literal of its own, since 9223372036854775808 does not fit
    // a long long; hence the subtraction.
    EXPECT_EQ(format("{0}", -9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(format("{0}", 4000000000u), "4000000000");
    EXPECT_EQ(format("no items"), "no items");
}

TEST(FormatComposite, BadItemsAreWrittenAsTheyStandAndReported) {
    LogCapture capture;
    EXPECT_EQ(format("{1} left", 3), "{1} left");
    EXPECT_EQ(format("{x}", 3), "{x}");
    EXPECT_EQ(format("{0", 3), "{0");
    EXPECT_EQ(capture.count(LogLevel::Error), 3);
    // An unknown spec still writes the value, unlike the bad items above, but it logs an error as
    // well.
    EXPECT_EQ(format("{0:Q2}", 3), "3");
    EXPECT_EQ(capture.count(LogLevel::Error), 4);
}

TEST(FormatToText, WholeNumbersOfAnyWidthAndBools) {
    EXPECT_EQ(toText(-5), "-5");
    EXPECT_EQ(toText(std::size_t{7}), "7");
    EXPECT_EQ(toText(std::uint64_t{18446744073709551615ULL}), "18446744073709551615");
    EXPECT_EQ(toText(3, "00"), "03");
    EXPECT_EQ(toText(true), "True");
    EXPECT_EQ(toText(0.1f), "0.1");
    EXPECT_EQ(toText(0.1), "0.1");
    EXPECT_EQ(toText(Vector3{0.5f, -1, 2}), "(0.50, -1.00, 2.00)");
    EXPECT_EQ(toText(Vector2{0.125f, 3}), "(0.13, 3.00)");
}

// formatTo appends: the second call keeps "03" and adds "|x". A caller that wants fresh text has
// to clear the buffer first.
TEST(FormatComposite, FormatToReusesTheBuffer) {
    std::string buffer;
    formatTo(buffer, "{0:00}", 3);
    formatTo(buffer, "|{0}", "x");
    EXPECT_EQ(buffer, "03|x");
}

struct Meters {
    float value;
};
// Must stay in the namespace of Meters: it is declared after the format header, so the template
// can find it only by argument-dependent lookup.
std::string toText(const Meters& m) { return format("{0:F1} m", m.value); }

TEST(FormatComposite, OtherTypesUseTheirToText) { EXPECT_EQ(format("<{0}>", Meters{2.25f}), "<2.3 m>"); }

}  // namespace
}  // namespace engine
