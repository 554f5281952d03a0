#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace engine {

// A stretch of text with one style, after rich-text tags were taken out.
struct TextRun {
    std::string text;
    Color color;
    float size = 0.0f;     // 0 = the text's own size
    bool bold = false;
    bool italic = false;
};

// Rich text: <color=name|#rrggbb[aa]>, <size=n>, <b> and <i>, nested, each closed by its </tag>.
// An unclosed tag runs to the end; unknown or mismatched tags stay as literal text.
std::vector<TextRun> parseRichText(std::string_view text, Color baseColor);
// The same into `out`, reusing its storage (drawing the same text again allocates nothing).
void parseRichText(std::string_view text, Color baseColor, std::vector<TextRun>& out);
std::string visibleText(std::string_view text);
// Named or #rrggbb[aa] colours as written in tags; false for anything else.
bool parseTagColor(std::string_view value, Color& out);

// Headless text metrics: every glyph advances 0.55 x its size, a line is 1.15 x the largest size
// on it (times `lineSpacing`). Wrapping breaks at spaces; a word wider than the line breaks
// between glyphs. '\n' always starts a line.
struct TextMetrics {
    static constexpr float advance = 0.55f;
    static constexpr float lineHeight = 1.15f;
};

struct TextExtent {
    float width = 0.0f;    // widest line
    float height = 0.0f;
    int lines = 0;
};

// `wrapWidth` <= 0 means no wrapping.
TextExtent measureText(const std::vector<TextRun>& runs, float size, float wrapWidth, float lineSpacing = 1.0f);
TextExtent measureText(std::string_view plain, float size, float wrapWidth, float lineSpacing = 1.0f);

// Glyphs placed by the same metrics and line breaks as measureText: each glyph's code point,
// size, left edge on its line and run; each line's width and height. Spaces swallowed by a break
// and line breaks themselves have no glyph. Storage is reused.
struct PlacedGlyph {
    std::uint32_t codepoint = 0;
    float size = 0.0f;
    float x = 0.0f;
    int line = 0;
    std::uint16_t run = 0;
};
struct PlacedLine {
    float width = 0.0f;
    float height = 0.0f;
};
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedLine> lines;
};
void layoutText(const std::vector<TextRun>& runs, float size, float wrapWidth, float lineSpacing, TextLayout& out);

// The largest whole size in [minSize, maxSize] whose text fits `width` x `height`; minSize when
// none does.
int bestFitSize(const std::vector<TextRun>& runs, float width, float height, int minSize, int maxSize,
                bool wrap, float lineSpacing = 1.0f);

}  // namespace engine
