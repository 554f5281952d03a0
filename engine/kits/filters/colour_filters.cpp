/*
 * Computes grey fades and table look-ups on single colours, and builds the table from a strip of
 * pixels or a PNG. A PNG is decoded to floats, checked for shape, then reordered into a cube,
 * which look-ups sample between its eight nearest entries. An empty entry list means identity, so
 * failed builds clear it and look-ups test it first.
 */
#include "engine/kits/filters/colour_filters.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace engine {

// The weights add up to 1, so a grey input keeps its value.
float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

Color applyGrayscale(Color c, float fade) {
    const float f = std::clamp(fade, 0.0f, 1.0f);
    const float y = luminance(c);
    return {c.r + (y - c.r) * f, c.g + (y - c.g) * f, c.b + (y - c.b) * f, c.a};
}

ColourLookupTable ColourLookupTable::identity(int size) {
    ColourLookupTable t;
    // Sets just the size and leaves the entries empty, so isIdentity() stays true and look-ups
    // take the shortcut.
    t.n = std::max(size, 2);
    return t;
}

bool ColourLookupTable::build(const std::vector<Color>& strip, int width, int height, std::string& error) {
    // Cleared before the checks, so a refused strip also discards an earlier table.
    entries.clear();
    n = 0;
    if (height < 2 || width != height * height) {
        error = "look-up strip of " + std::to_string(width) + " x " + std::to_string(height) +
                " is not size² x size (size 2 or more)";
        return false;
    }
    if (strip.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "look-up strip has " + std::to_string(strip.size()) + " pixels, expected " + std::to_string(width * height);
        return false;
    }
    n = height;
    entries.resize(static_cast<std::size_t>(n * n * n));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The strip is a row of n by n tiles, one per blue level. With n = 4, the pixel at x =
            // 6, y = 3 is red 2, blue 1, green 3 and moves from strip index 54 to entry 2 + 4 * (3
            // + 4 * 1) = 30.
            const int r = x % n, b = x / n, g = y;
            entries[static_cast<std::size_t>(r + n * (g + n * b))] = strip[static_cast<std::size_t>(y * width + x)];
        }
    return true;
}

bool ColourLookupTable::buildFromPng(const std::string& path, std::string& error) {
    std::vector<Color> pixels;
    int w = 0, h = 0;
    if (!loadPngPixels(path, pixels, w, h, error)) {
        // build() is not reached on this path, so the old table is dropped here.
        entries.clear();
        n = 0;
        return false;
    }
    return build(pixels, w, h, error);
}

Color ColourLookupTable::entry(int r, int g, int b) const {
    return entries[static_cast<std::size_t>(r + n * (g + n * b))];
}

Color ColourLookupTable::lookUp(Color c) const {
    if (entries.empty()) return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f), c.a};
    const float scale = static_cast<float>(n - 1);
    auto split = [&](float v, int& i0, float& f) {
        const float p = std::clamp(v, 0.0f, 1.0f) * scale;
        // Capped at n - 2 so that i0 + 1 is still a valid entry. With n = 4, an input of 1 gives p
        // = 3, i0 = 2 and f = 1, which is exactly the last entry; 0.5 gives p = 1.5, i0 = 1 and f
        // = 0.5.
        i0 = std::min(static_cast<int>(p), n - 2);
        f = p - static_cast<float>(i0);
    };
    int r0, g0, b0;
    float fr, fg, fb;
    split(c.r, r0, fr);
    split(c.g, g0, fg);
    split(c.b, b0, fb);
    auto lerp = [](Color a, Color b, float t) { return Color::lerpUnclamped(a, b, t); };
    // Blends the cell's eight corners along red into four, then along green into two, then along
    // blue into one.
    const Color c00 = lerp(entry(r0, g0, b0), entry(r0 + 1, g0, b0), fr);
    const Color c10 = lerp(entry(r0, g0 + 1, b0), entry(r0 + 1, g0 + 1, b0), fr);
    const Color c01 = lerp(entry(r0, g0, b0 + 1), entry(r0 + 1, g0, b0 + 1), fr);
    const Color c11 = lerp(entry(r0, g0 + 1, b0 + 1), entry(r0 + 1, g0 + 1, b0 + 1), fr);
    const Color out = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
    return {out.r, out.g, out.b, c.a};
}

Color applyLookupTable(Color c, const ColourLookupTable& table, float blend) {
    const float t = std::clamp(blend, 0.0f, 1.0f);
    const Color looked = table.lookUp(c);
    // At t = 0 the source comes back unclamped, even though the looked-up colour is limited to
    // 0..1.
    return {c.r + (looked.r - c.r) * t, c.g + (looked.g - c.g) * t, c.b + (looked.b - c.b) * t, c.a};
}

bool loadPngPixels(const std::string& path, std::vector<Color>& pixels, int& width, int& height, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so the format must be set first; RGBA gives four bytes
    // per pixel.
    std::vector<png_byte> raw(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top down, which matches the strip's row
    // order.
    if (!png_image_finish_read(&image, nullptr, raw.data(), 0, nullptr)) {
        error = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {raw[i * 4] / 255.0f, raw[i * 4 + 1] / 255.0f, raw[i * 4 + 2] / 255.0f, raw[i * 4 + 3] / 255.0f};
    return true;
}

}  // namespace engine
