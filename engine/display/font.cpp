/*
 * Loads a regular and a bold TrueType face from fixed paths and bakes their glyphs into
 * one-channel GL textures. init() has to succeed before atlas() is called, because atlas() falls
 * back to the regular face without testing it. atlas() packs the glyphs on the CPU, converts each
 * packed box to a quad and uploads the bitmap, then keeps the result in a map so that later calls
 * only look it up. Text drawing then takes quads from glyph() and samples the atlas texture.
 */
#include "engine/display/font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine::display {
namespace {

const char* const kRegular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
const char* const kBold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};
// Beyond Latin-1: the punctuation and symbols game texts use.
const int kExtra[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122,
                      0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2713, 0x2715, 0x25B6, 0x25C0};

}  // namespace

// stbtt_fontinfo points into `data`, so the bytes must stay unchanged for as long as `info` is
// used.
struct Fonts::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Constructor and destructor live here because unique_ptr<Face> needs the complete Face, which the
// header only declares.
Fonts::Fonts() = default;
Fonts::~Fonts() = default;

namespace {
// A template because Face is a private member of Fonts: init() may name it, a free function may
// not. The first path that opens and parses wins.
template <class FaceT>
std::unique_ptr<FaceT> loadFaceT(const char* const* paths, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::ifstream in(paths[i], std::ios::binary);
        if (!in) continue;
        auto face = std::make_unique<FaceT>();
        face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) return face;
    }
    return nullptr;
}
}  // namespace

bool Fonts::init(std::string& error) {
    regular_ = loadFaceT<Face>(kRegular, std::size(kRegular));
    bold_ = loadFaceT<Face>(kBold, std::size(kBold));
    if (!regular_) {
        error = std::string("the UI font is missing (") + kRegular[0] + ", Debian package fonts-dejavu-core)";
        return false;
    }
    return true;
}

const GlyphQuad& FontAtlas::glyph(std::uint32_t cp) const {
    // The latin table starts at code point 32, so 'A' (65) is entry 33 and '?' (63) is entry 31.
    if (cp >= 32 && cp <= 255 && !latin_.empty()) return latin_[cp - 32];
    auto it = extra_.find(cp);
    if (it != extra_.end()) return it->second;
    return latin_['?' - 32];
}

const FontAtlas* Fonts::atlas(bool bold, int pixelSize) {
    const int size = std::clamp(pixelSize, 6, 128);
    Face* face = bold && bold_ ? bold_.get() : regular_.get();
    // Size 16 gives key 32 for regular and 33 for bold. A bold request without a bold face yields
    // the regular key, so both requests share one atlas.
    const int key = size * 2 + (face == bold_.get() ? 1 : 0);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) return it->second.get();
    auto atlas = std::make_unique<FontAtlas>();
    atlas->size_ = size;
    // Em-based scale, matching STBTT_POINT_SIZE below; a plain positive font size would mean
    // ascent-to-descent height and disagree with these metrics.
    const float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(size));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &asc, &desc, &gap);
    atlas->ascent_ = asc * scale;
    atlas->descent_ = desc * scale;

    const int latinCount = 256 - 32;
    const int extraCount = static_cast<int>(std::size(kExtra));
    std::vector<stbtt_packedchar> latin(latinCount), extra(extraCount);
    std::vector<unsigned char> pixels;
    int side = 256;
    for (;; side *= 2) {
        // Cleared on every attempt, since a failed packing leaves glyphs behind. The side doubles
        // from 256 up to 4096.
        pixels.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pc;
        // One texel of padding keeps linear filtering from bleeding neighbouring glyphs together.
        if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pc, 1, 1);
        stbtt_pack_range ranges[2]{};
        ranges[0].font_size = STBTT_POINT_SIZE(static_cast<float>(size));
        ranges[0].first_unicode_codepoint_in_range = 32;
        ranges[0].num_chars = latinCount;
        ranges[0].chardata_for_range = latin.data();
        ranges[1].font_size = STBTT_POINT_SIZE(static_cast<float>(size));
        ranges[1].array_of_unicode_codepoints = const_cast<int*>(kExtra);
        ranges[1].num_chars = extraCount;
        ranges[1].chardata_for_range = extra.data();
        const int ok = stbtt_PackFontRanges(&pc, face->data.data(), 0, ranges, 2);
        stbtt_PackEnd(&pc);
        if (ok || side >= 4096) break;
    }
    auto quad = [&](const stbtt_packedchar& c) {
        GlyphQuad q;
        q.x0 = c.xoff;
        q.x1 = c.xoff2;
        // stb measures y downwards, the quad upwards: yoff -10 and yoff2 2 become y0 -2 and y1 10.
        // The v coordinates swap to match.
        q.y0 = -c.yoff2;
        q.y1 = -c.yoff;
        q.u0 = c.x0 / static_cast<float>(side);
        q.u1 = c.x1 / static_cast<float>(side);
        q.v0 = c.y1 / static_cast<float>(side);
        q.v1 = c.y0 / static_cast<float>(side);
        q.advance = c.xadvance;
        return q;
    };
    atlas->latin_.reserve(latinCount);
    for (const auto& c : latin) atlas->latin_.push_back(quad(c));
    for (int i = 0; i < extraCount; ++i) atlas->extra_[static_cast<std::uint32_t>(kExtra[i])] = quad(extra[static_cast<std::size_t>(i)]);
    glGenTextures(1, &atlas->texture_);
    glBindTexture(GL_TEXTURE_2D, atlas->texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Without mipmaps the default minifying filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const FontAtlas* result = atlas.get();
    // The map owns the atlas through a pointer, so the returned address survives rehashing and is
    // good until destroy().
    atlases_.emplace(key, std::move(atlas));
    return result;
}

// Needs the GL context current. The faces stay loaded.
void Fonts::destroy() {
    for (auto& [k, a] : atlases_)
        if (a->texture_) glDeleteTextures(1, &a->texture_);
    atlases_.clear();
}

}  // namespace engine::display
