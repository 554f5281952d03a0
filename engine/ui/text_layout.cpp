/*
 * Parses tagged text into styled runs, then measures, places or fits them. collectGlyphs flattens
 * the runs to one entry per code point, and walkText decides the line breaks for both measureText
 * and layoutText, which is why measured and placed text agree. bestFitSize repeats the measurement
 * at trial sizes. Scratch buffers are thread_local: they keep their capacity between calls and are
 * not shared between threads.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

enum class TagKind { Color, Size, Bold, Italic };

// A tag that is still open. kind tells which value counts: color for Color, size for Size, neither
// for Bold and Italic.
struct Open {
    TagKind kind;
    Color color;
    float size;
};

struct NamedColor { const char* name; Color color; };
const NamedColor namedColors[] = {
    {"red", {1, 0, 0, 1}},       {"green", {0, 0.5f, 0, 1}},     {"blue", {0, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},        {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},      {"magenta", {1, 0, 1, 1}},      {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"lime", {0, 1, 0, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}}, {"brown", {0.647f, 0.165f, 0.165f, 1}},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseSize(std::string_view v, float& out) {
    if (v.empty() || v.size() > 12) return false;
    std::string s(v);
    char* end = nullptr;
    const float f = std::strtof(s.c_str(), &end);
    // The whole value must be a number, so "12px" fails. The negated comparison also refuses NaN,
    // which f <= 0 would let through.
    if (end != s.c_str() + s.size() || !(f > 0.0f)) return false;
    out = f;
    return true;
}

}  // namespace

// Writes out only on success. Names must match the table exactly, including case.
bool parseTagColor(std::string_view v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        // Alpha starts at 1, so the six-digit form is opaque.
        float parts[4] = {0, 0, 0, 1};
        // i counts characters in steps of one pair, and the + 1 skips the '#'. For "#ff8000" it
        // takes 0, 2 and 4, giving 1, 128 / 255 and 0.
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = hexDigit(v[i + 1]);
            const int lo = i + 2 < v.size() ? hexDigit(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }
    for (const NamedColor& n : namedColors) {
        if (v == n.name) { out = n.color; return true; }
    }
    return false;
}

std::vector<TextRun> parseRichText(std::string_view text, Color baseColor) {
    std::vector<TextRun> runs;
    parseRichText(text, baseColor, runs);
    return runs;
}

// Collects characters in current and turns them into a run whenever the style is about to change.
// In "a<b>c</b>", the opening tag flushes "a" as plain, then pushes Bold; the closing tag flushes
// "c" as bold, then pops. The flush has to come before the push or pop, or the collected text
// would get the wrong style.
void parseRichText(std::string_view text, Color baseColor, std::vector<TextRun>& runs) {
    // Scratch kept between calls, so a text drawn again and again parses without allocating.
    thread_local std::vector<Open> stack;
    thread_local std::string current;
    stack.clear();
    current.clear();
    // Runs below this index belong to this call. Those from it on are left from an earlier one,
    // and their string storage is reused.
    std::size_t used = 0;
    auto flush = [&] {
        if (current.empty()) return;
        TextRun style;
        style.color = baseColor;
        // Goes from the outermost tag to the innermost, so the innermost colour and size win.
        for (const Open& o : stack) {
            switch (o.kind) {
                case TagKind::Color: style.color = o.color; break;
                case TagKind::Size: style.size = o.size; break;
                case TagKind::Bold: style.bold = true; break;
                case TagKind::Italic: style.italic = true; break;
            }
        }
        // Joins neighbours of equal style: "a<b></b>c" ends as the single run "ac".
        if (used > 0) {
            TextRun& last = runs[used - 1];
            if (last.color == style.color && last.size == style.size && last.bold == style.bold &&
                last.italic == style.italic) {
                last.text += current;
                current.clear();
                return;
            }
        }
        if (used == runs.size()) runs.emplace_back();
        TextRun& r = runs[used++];
        r.text.assign(current);
        r.color = style.color;
        r.size = style.size;
        r.bold = style.bold;
        r.italic = style.italic;
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            // Without a '>' the '<' is plain text. An unrecognised tag also gives up only its '<',
            // and scanning resumes at the next character, so the <b> inside "<x<b>" still works.
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool recognised = false;
                if (!tag.empty() && tag[0] == '/') {
                    const std::string_view name = tag.substr(1);
                    TagKind kind{};
                    bool known = true;
                    if (name == "color") kind = TagKind::Color;
                    else if (name == "size") kind = TagKind::Size;
                    else if (name == "b") kind = TagKind::Bold;
                    else if (name == "i") kind = TagKind::Italic;
                    else known = false;
                    // Only the innermost open tag can be closed. In "<b><i>x</b>" the </b> stays
                    // as text because Italic is on top.
                    if (known && !stack.empty() && stack.back().kind == kind) {
                        flush();
                        stack.pop_back();
                        recognised = true;
                    }
                } else if (tag == "b" || tag == "i") {
                    flush();
                    stack.push_back({tag == "b" ? TagKind::Bold : TagKind::Italic, {}, 0.0f});
                    recognised = true;
                } else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (parseTagColor(tag.substr(6), c)) {
                        flush();
                        stack.push_back({TagKind::Color, c, 0.0f});
                        recognised = true;
                    }
                } else if (tag.rfind("size=", 0) == 0) {
                    float s = 0.0f;
                    if (parseSize(tag.substr(5), s)) {
                        flush();
                        stack.push_back({TagKind::Size, {}, s});
                        recognised = true;
                    }
                }
                if (recognised) {
                    i = close + 1;
                    continue;
                }
            }
        }
        current += text[i];
        ++i;
    }
    flush();
    // Drops runs left from a longer earlier text.
    runs.resize(used);
}

std::string visibleText(std::string_view text) {
    std::string out;
    for (const TextRun& r : parseRichText(text, Color())) out += r.text;
    return out;
}

namespace {

// run and byte lead back to the source text, so layoutText can decode the full code point when it
// places the glyph.
struct WalkGlyph {
    char c;          // the first byte of the code point
    float size;
    std::uint16_t run;
    std::uint32_t byte;
};

// The one line-breaking walk behind measuring and placing text. `onGlyph(index, x, line)` gets
// each glyph that stays on a line with its left edge; `onLine(width, height)` closes each line.
template <class OnGlyph, class OnLine>
void walkText(const std::vector<WalkGlyph>& glyphs, float size, float wrapWidth, float lineSpacing, OnGlyph&& onGlyph,
              OnLine&& onLine) {
    // Empty text has no lines and no height, while a lone '\n' has two lines: one closed by the
    // break, one by the final endLine.
    if (glyphs.empty()) return;
    float lineWidth = 0.0f;
    float lineMax = 0.0f;
    int line = 0;
    // A line without glyphs takes its height from the base size: at size 20 and spacing 1 that is
    // 23.
    auto endLine = [&] {
        onLine(lineWidth, TextMetrics::lineHeight * (lineMax > 0.0f ? lineMax : size) * lineSpacing);
        ++line;
        lineWidth = 0.0f;
        lineMax = 0.0f;
    };
    const bool wrap = wrapWidth > 0.0f;
    std::size_t i = 0;
    while (i < glyphs.size()) {
        if (glyphs[i].c == '\n') { endLine(); ++i; continue; }
        if (glyphs[i].c == ' ') {
            const float w = TextMetrics::advance * glyphs[i].size;
            // A space at the wrap point is swallowed by the break.
            if (!(wrap && lineWidth + w > wrapWidth)) {
                onGlyph(i, lineWidth, line);
                lineWidth += w;
                lineMax = std::max(lineMax, glyphs[i].size);
            }
            ++i;
            continue;
        }
        // Measures the whole word before placing it, since the break has to come before its first
        // glyph.
        std::size_t end = i;
        float wordWidth = 0.0f;
        float wordMax = 0.0f;
        while (end < glyphs.size() && glyphs[end].c != ' ' && glyphs[end].c != '\n') {
            wordWidth += TextMetrics::advance * glyphs[end].size;
            wordMax = std::max(wordMax, glyphs[end].size);
            ++end;
        }
        // The lineWidth test avoids an empty line before a word that already starts one. Spaces
        // that fitted stay in the closed width: "ab cd" at size 20 and wrap width 40 closes its
        // first line at 33, three advances of 11.
        if (wrap && lineWidth > 0.0f && lineWidth + wordWidth > wrapWidth) endLine();
        if (wrap && wordWidth > wrapWidth) {
            // Too wide for any line: break it between glyphs.
            for (std::size_t g = i; g < end; ++g) {
                const float w = TextMetrics::advance * glyphs[g].size;
                // A line takes at least one glyph even if that glyph is wider than wrapWidth, so
                // no empty lines pile up.
                if (lineWidth > 0.0f && lineWidth + w > wrapWidth) endLine();
                onGlyph(g, lineWidth, line);
                lineWidth += w;
                lineMax = std::max(lineMax, glyphs[g].size);
            }
        } else {
            float x = lineWidth;
            for (std::size_t g = i; g < end; ++g) {
                onGlyph(g, x, line);
                x += TextMetrics::advance * glyphs[g].size;
            }
            lineWidth += wordWidth;
            lineMax = std::max(lineMax, wordMax);
        }
        i = end;
    }
    // Closes the last line, which is an empty one if the text ends in '\n'.
    endLine();
}

// A run's own size replaces the base size and does not scale with it.
void collectGlyphs(const std::vector<TextRun>& runs, float size, std::vector<WalkGlyph>& out) {
    out.clear();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const float s = runs[r].size > 0.0f ? runs[r].size : size;
        const std::string& t = runs[r].text;
        for (std::size_t b = 0; b < t.size(); ++b) {
            // Skips UTF-8 continuation bytes, so a two-byte character gives one glyph, located at
            // its lead byte.
            if ((static_cast<unsigned char>(t[b]) & 0xC0) == 0x80) continue;
            out.push_back({t[b], s, static_cast<std::uint16_t>(r), static_cast<std::uint32_t>(b)});
        }
    }
}

// Expects i at a lead byte. Bytes past the end count as zero bits, so a cut-off sequence is not
// read beyond the string. For E2 82 AC the parts 2 << 12, 2 << 6 and 2C join to 20AC.
std::uint32_t decodeAt(const std::string& s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) -> std::uint32_t {
        return i + k < s.size() ? (static_cast<unsigned char>(s[i + k]) & 0x3Fu) : 0u;
    };
    if (b0 < 0x80) return b0;
    if ((b0 & 0xE0) == 0xC0) return ((b0 & 0x1Fu) << 6) | cont(1);
    if ((b0 & 0xF0) == 0xE0) return ((b0 & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
    if ((b0 & 0xF8) == 0xF0) return ((b0 & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    // A byte that fits no lead pattern gives the Unicode replacement character.
    return 0xFFFD;
}

}  // namespace

// Ignores the glyph positions and folds the closed lines into the widest width, the summed height
// and the count.
TextExtent measureText(const std::vector<TextRun>& runs, float size, float wrapWidth, float lineSpacing) {
    thread_local std::vector<WalkGlyph> glyphs;
    collectGlyphs(runs, size, glyphs);
    TextExtent out;
    walkText(glyphs, size, wrapWidth, lineSpacing, [](std::size_t, float, int) {},
             [&](float width, float height) {
                 out.width = std::max(out.width, width);
                 out.height += height;
                 ++out.lines;
             });
    return out;
}

// Lines close in order, one onLine call each, so a glyph's line is also its index in out.lines.
void layoutText(const std::vector<TextRun>& runs, float size, float wrapWidth, float lineSpacing, TextLayout& out) {
    out.glyphs.clear();
    out.lines.clear();
    thread_local std::vector<WalkGlyph> glyphs;
    collectGlyphs(runs, size, glyphs);
    walkText(
        glyphs, size, wrapWidth, lineSpacing,
        [&](std::size_t g, float x, int line) {
            const WalkGlyph& w = glyphs[g];
            out.glyphs.push_back({decodeAt(runs[w.run].text, w.byte), w.size, x, line, w.run});
        },
        [&](float width, float height) { out.lines.push_back({width, height}); });
}

// Tags are not parsed here and count as visible characters. The run keeps size 0, so it takes the
// size passed in.
TextExtent measureText(std::string_view plain, float size, float wrapWidth, float lineSpacing) {
    TextRun r;
    r.text = std::string(plain);
    return measureText(std::vector<TextRun>{r}, size, wrapWidth, lineSpacing);
}

// Accepts the bounds in either order. Runs with their own size keep it at each trial, so only the
// others shrink or grow.
int bestFitSize(const std::vector<TextRun>& runs, float width, float height, int minSize, int maxSize, bool wrap,
                float lineSpacing) {
    if (maxSize < minSize) std::swap(minSize, maxSize);
    auto fits = [&](int s) {
        const TextExtent e = measureText(runs, static_cast<float>(s), wrap ? width : 0.0f, lineSpacing);
        // The small margin keeps float rounding from refusing an exact fit.
        return e.width <= width + 1e-3f && e.height <= height + 1e-3f;
    };
    // Fitting is monotonic in the size, so search for the largest size that fits.
    int lo = minSize, hi = maxSize, best = minSize;
    while (lo <= hi) {
        // With bounds 10 and 40 and 21 as the largest fit, the trials are 25 no, 17 yes, 21 yes,
        // 23 no, 22 no, which leaves best at 21.
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid)) { best = mid; lo = mid + 1; } else { hi = mid - 1; }
    }
    return best;
}

}  // namespace engine
