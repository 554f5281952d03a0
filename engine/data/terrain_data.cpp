/*
 * Stores a square grid of heights in one row-major array, limits what is written to it and counts
 * changes. Reads clamp their coordinates to the edge, while writes outside the grid are dropped.
 */
#include "engine/data/terrain_data.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN is tested first because std::clamp would hand it back unchanged.
float clampHeight(float h) { return std::isnan(h) ? 0.0f : std::clamp(h, 0.0f, 1.0f); }

}  // namespace

TerrainData::TerrainData(int resolution, Vector3 size) : resolution_(0), size_() {
    setResolution(resolution);
    setSize(size);
    // The setters above counted as changes; a new terrain starts at 0.
    changes_ = 0;
}

void TerrainData::setResolution(int resolution) {
    resolution_ = std::clamp(resolution, 2, 4097);
    heights_.assign(static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_), 0.0f);
    ++changes_;
}

void TerrainData::setSize(Vector3 size) {
    size_ = Vector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
    ++changes_;
}

float TerrainData::height(int x, int z) const {
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)];
}

void TerrainData::setHeight(int x, int z, float h) {
    if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
    heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)] = clampHeight(h);
    ++changes_;
}

void TerrainData::setHeights(int x0, int z0, int width, int depth, const std::vector<float>& values) {
    if (width <= 0 || depth <= 0) return;
    for (int dz = 0; dz < depth; ++dz) {
        for (int dx = 0; dx < width; ++dx) {
            size_t i = static_cast<size_t>(dz) * static_cast<size_t>(width) + static_cast<size_t>(dx);
            // Once `values` runs out, later rows start past its end too and write nothing.
            if (i >= values.size()) break;
            int x = x0 + dx, z = z0 + dz;
            // With x0 = -1 the first column is skipped and the second value lands at x = 0.
            if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) continue;
            heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)] =
                clampHeight(values[i]);
        }
    }
    // One block counts as one change.
    ++changes_;
}

}  // namespace engine
