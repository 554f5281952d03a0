#pragma once
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {

// The colour maths of the full-screen filters, shared by their camera components and the window
// renderer.

// Rec. 709 luminance of a linear colour.
float luminance(Color c);
// The colour moved towards its grey by `fade` (clamped to 0..1); alpha kept.
Color applyGrayscale(Color c, float fade);

// A 3D colour look-up table of size³ entries. Built from a strip of size² × size pixels: the
// pixel at column x, row y (row 0 at the top) holds the output for red x % size, blue x / size,
// green y. An unbuilt or refused table is the identity.
class ColourLookupTable {
public:
    ColourLookupTable() = default;
    static ColourLookupTable identity(int size = 2);

    // False (table becomes the identity, `error` says why) for a bad size or missing pixels.
    bool build(const std::vector<Color>& strip, int width, int height, std::string& error);
    // Reads the strip from a PNG file and builds from it.
    bool buildFromPng(const std::string& path, std::string& error);

    int size() const { return n; }
    bool isIdentity() const { return entries.empty(); }
    // Trilinear look-up of a colour clamped to 0..1; alpha kept.
    Color lookUp(Color c) const;

private:
    Color entry(int r, int g, int b) const;
    int n = 0;
    std::vector<Color> entries;  // index r + n * (g + n * b)
};

// The look-up result blended over the source by `blend` (clamped to 0..1).
Color applyLookupTable(Color c, const ColourLookupTable& table, float blend);

// Reads a PNG into linear colours (8-bit channels / 255); false with `error` on failure.
bool loadPngPixels(const std::string& path, std::vector<Color>& pixels, int& width, int& height, std::string& error);

}  // namespace engine
