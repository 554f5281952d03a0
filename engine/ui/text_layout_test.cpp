/*
 * Checks the text layer without a scene: markup is parsed into styled runs, and strings or runs
 * are then measured and fitted to boxes. Parsing is tested through a returned vector and through
 * one passed in for reuse. The expected sizes rest on a simple metric: a glyph is 0.55 of the font
 * size wide and a line is 1.15 of it high.
 */
#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Tags that do not parse stay in the visible text as written, while a valid opening tag is dropped
// even when nothing closes it. In the mismatched row the bold tag is consumed, but the italic
// close has no partner and stays.
TEST(UiRichText, VisibleTextAndStyles) {
    struct Row { const char* name; const char* text; const char* visible; };
    const Row rows[] = {
        {"bold", "<b>Hi</b> there", "Hi there"},
        {"nested", "<b><i>x</i></b>y", "xy"},
        {"unclosed colour runs to the end", "<color=#ff0000>red and more", "red and more"},
        {"unknown tag stays", "<blink>x</blink>", "<blink>x</blink>"},
        {"bad colour value stays", "<color=nope>x</color>", "<color=nope>x</color>"},
        {"mismatched close stays", "<b>x</i>", "x</i>"},
        {"size", "<size=40>Big</size> small", "Big small"},
        {"lone brackets", "a < b > c", "a < b > c"},
        {"no closing bracket", "<b", "<b"},
        {"unicode", "<color=yellow>\xE2\x98\x85\xE2\x98\x85</color>", "\xE2\x98\x85\xE2\x98\x85"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(visibleText(r.text), r.visible);
    }

    // Four runs, cut where the style changes: b gets colour and size 30, c adds bold, and d is
    // back at size 0 because its size tag has closed. Hex 80 is 128, hence the alpha of 128 / 255.
    const auto runs = parseRichText("a<color=#00ff0080><size=30>b<b>c</b></size>d", Color::white());
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[0].color, Color::white());
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_EQ(runs[1].size, 30.0f);
    EXPECT_NEAR(runs[1].color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].size, 30.0f);
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_EQ(runs[3].size, 0.0f);
    EXPECT_EQ(runs[3].color.g, 1.0f);   // the colour is still open
}

// Parsing into a vector used before gives the same runs as a fresh parse: nothing of the
// earlier text (its styles, its longer strings, its extra runs) stays behind.
TEST(UiRichText, ReusedStorageHoldsOnlyTheNewText) {
    std::vector<TextRun> runs;
    // Leaves three runs with bold, italic, colour, size and a longer string, so the first reuse
    // below has old content to overwrite.
    parseRichText("<b>bold and long</b><color=red><i>x</i></color><size=30>y</size>", Color::white(), runs);
    ASSERT_EQ(runs.size(), 3u);
    for (const char* next : {"plain", "<i>a</i>b", "", "<size=12>s</size>"}) {
        SCOPED_TRACE(next);
        parseRichText(next, Color::white(), runs);
        const std::vector<TextRun> fresh = parseRichText(next, Color::white());
        ASSERT_EQ(runs.size(), fresh.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, fresh[i].text);
            EXPECT_EQ(runs[i].bold, fresh[i].bold);
            EXPECT_EQ(runs[i].italic, fresh[i].italic);
            EXPECT_EQ(runs[i].size, fresh[i].size);
            EXPECT_TRUE(runs[i].color == fresh[i].color);
        }
    }
}

TEST(UiText, MetricsAndWrapping) {
    // 4 glyphs at size 20: 44 wide, one line 23 high.
    TextExtent e = measureText("abcd", 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.width, 44.0f);
    EXPECT_FLOAT_EQ(e.height, 23.0f);
    EXPECT_EQ(e.lines, 1);
    e = measureText("ab\ncd", 20.0f, 0.0f);
    EXPECT_EQ(e.lines, 2);
    // Wrapped at 100: "aaaa bbbb" is 99 wide at size 20, so four words take two lines.
    e = measureText("aaaa bbbb cccc dddd", 20.0f, 100.0f);
    EXPECT_EQ(e.lines, 2);
    EXPECT_FLOAT_EQ(e.width, 99.0f);
    // A word wider than the line breaks between glyphs.
    e = measureText("abcdefghij", 20.0f, 50.0f);
    EXPECT_EQ(e.lines, 3);   // 4 + 4 + 2 glyphs of 11
    // Glyphs, not bytes.
    EXPECT_FLOAT_EQ(measureText("\xE2\x98\x85", 20.0f, 0.0f).width, 11.0f);
}

TEST(UiText, BestFit) {
    struct Row { const char* name; const char* text; float w, h; bool wrap; int expected; };
    const Row rows[] = {
        {"width bound", "abcdefghij", 100, 50, false, 18},
        {"height bound", "ab", 1000, 23, false, 20},
        {"wrapping changes the answer", "aaaa bbbb cccc dddd", 100, 60, true, 20},
        {"nothing fits: the minimum", "abcdefghij", 1, 1, false, 1},
        {"everything fits: the maximum", "a", 5000, 5000, false, 500},
        {"empty text", "", 10, 10, false, 500},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(bestFitSize(parseRichText(r.text, Color()), r.w, r.h, 1, 500, r.wrap), r.expected);
    }
}

}  // namespace
}  // namespace engine
