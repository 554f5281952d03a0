#pragma once
// The height field of a terrain, shared by its collider and its renderer.
//
// A square grid of resolution × resolution samples spanning size.x by size.z; heights are
// normalised to 0..1 and scaled by size.y. Every change bumps changeCount(), so users rebuild
// what they derived from the data only when it changed.
#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class TerrainData {
public:
    // At least 2 samples per side; heights start at 0.
    explicit TerrainData(int resolution = 33, Vector3 size = Vector3(100.0f, 30.0f, 100.0f));

    int resolution() const { return resolution_; }
    // Changes the grid (heights reset to 0).
    void setResolution(int resolution);
    Vector3 size() const { return size_; }
    // Negative components are taken as their magnitude.
    void setSize(Vector3 size);

    // Normalised height of sample (x, z); coordinates clamp to the grid.
    float height(int x, int z) const;
    // Height in world units of sample (x, z).
    float worldHeight(int x, int z) const { return height(x, z) * size_.y; }
    // Row-major samples: index z * resolution + x.
    const std::vector<float>& heights() const { return heights_; }

    // Writes clamp to 0..1 (NaN → 0). Out-of-grid samples are ignored.
    void setHeight(int x, int z, float h);
    // A block of `width` × `depth` samples at (x0, z0), row-major in `values`.
    void setHeights(int x0, int z0, int width, int depth, const std::vector<float>& values);

    uint64_t changeCount() const { return changes_; }

private:
    int resolution_;
    Vector3 size_;
    std::vector<float> heights_;
    uint64_t changes_ = 0;
};

}  // namespace engine
