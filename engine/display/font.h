#pragma once
// Glyph atlases of the UI font (DejaVu Sans, regular and bold, through stb_truetype): one atlas
// per face and pixel size, built once when first asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/gl.h"

namespace engine::display {

struct GlyphQuad {
    float x0, y0, x1, y1;   // pixels from the pen position, y up
    float u0, v0, u1, v1;
    float advance;          // pixels
};

class FontAtlas {
public:
    GLuint texture() const { return texture_; }
    int pixelSize() const { return size_; }
    float ascent() const { return ascent_; }     // pixels above the baseline
    float descent() const { return descent_; }   // pixels below (negative)
    // The glyph of a code point ('?' for one the atlas lacks).
    const GlyphQuad& glyph(std::uint32_t codepoint) const;

private:
    friend class Fonts;
    GLuint texture_ = 0;
    int size_ = 0;
    float ascent_ = 0.0f, descent_ = 0.0f;
    std::vector<GlyphQuad> latin_;                        // code points 32..255
    std::unordered_map<std::uint32_t, GlyphQuad> extra_;  // a few more
};

class Fonts {
public:
    Fonts();
    ~Fonts();
    // Reads the font files; false with `error` when the regular face is missing.
    bool init(std::string& error);
    // The atlas of a face at a pixel size (clamped to 6..128), built on first use.
    const FontAtlas* atlas(bool bold, int pixelSize);
    void destroy();

private:
    struct Face;
    std::unique_ptr<Face> regular_, bold_;
    std::unordered_map<int, std::unique_ptr<FontAtlas>> atlases_;   // key: size * 2 + bold
};

}  // namespace engine::display
