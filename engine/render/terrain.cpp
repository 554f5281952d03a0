/*
 * Keeps a height field and a layer weight map for a terrain component and answers queries given in
 * world coordinates. A world point is made relative to the transform's position, divided by the
 * terrain size and scaled to the height samples or the alpha cells. A collider on the same object
 * works from a raw pointer to the same height data, so it must be told when that data is replaced.
 * Enabled terrains join a shared list, which the lookup of the active one scans.
 */
#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/terrain_data.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

// Non-owning pointers in the order of enabling. The function-local static is built on first use,
// so it does not depend on initialisation order between source files.
std::vector<Terrain*>& terrains() {
    static std::vector<Terrain*> t;
    return t;
}
void resetTerrains() { terrains().clear(); }
ON_ENGINE_RESET(resetTerrains)

}  // namespace

Terrain::Terrain() : data_(std::make_shared<TerrainData>()) {}
// The height data is copied deeply, so writing heights to a clone leaves the source terrain
// unchanged.
Terrain::Terrain(const Terrain& other)
    : Component(other), data_(std::make_shared<TerrainData>(*other.data_)), alphaResolution_(other.alphaResolution_),
      layers_(other.layers_), splat_(other.splat_) {}
Terrain::~Terrain() = default;

void Terrain::setData(std::shared_ptr<TerrainData> data) {
    // Null keeps the current data; the other methods dereference data_ without checking.
    if (!data) return;
    data_ = std::move(data);
    if (TerrainCollider* c = object().find<TerrainCollider>()) c->setData(data_.get());
}

int Terrain::heightResolution() const { return data_->resolution(); }
Vector3 Terrain::size() const { return data_->size(); }

std::vector<float> Terrain::readHeights(int x, int z, int width, int depth) const {
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(std::max(0, width) * std::max(0, depth)));
    for (int j = 0; j < depth; ++j)
        for (int i = 0; i < width; ++i) out.push_back(data_->height(x + i, z + j));
    return out;
}

void Terrain::writeHeights(int x, int z, int width, int depth, const std::vector<float>& values) {
    // A short array rejects the whole write, so a block is not left half written.
    if (width <= 0 || depth <= 0 || values.size() < static_cast<std::size_t>(width * depth)) return;
    data_->setHeights(x, z, width, depth, values);   // the collider rebuilds on the change count
}

// With 5 samples over 40 units, x = 5 gives fx = 5 / 40 * 4 = 0.5, so x0 = 0 and tx = 0.5. The
// same in z, with corner a = 1 and the others 0.5, blends to 0.625, or 6.25 units at a height
// scale of 10.
float Terrain::heightAt(Vector3 world) const {
    const Vector3 p = transform().position();
    const Vector3 s = data_->size();
    const int n = data_->resolution();
    const float fx = std::clamp((world.x - p.x) / s.x, 0.0f, 1.0f) * static_cast<float>(n - 1);
    const float fz = std::clamp((world.z - p.z) / s.z, 0.0f, 1.0f) * static_cast<float>(n - 1);
    // Stopping at n - 2 keeps x0 + 1 inside the grid; on the far edge the last cell is used with
    // tx = 1.
    const int x0 = std::min(static_cast<int>(fx), n - 2), z0 = std::min(static_cast<int>(fz), n - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float a = data_->height(x0, z0), b = data_->height(x0 + 1, z0);
    const float c = data_->height(x0, z0 + 1), d = data_->height(x0 + 1, z0 + 1);
    const float h = (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
    return p.y + h * s.y;
}

void Terrain::setAlphaMap(int resolution, std::vector<std::string> layers) {
    alphaResolution_ = std::max(1, resolution);
    layers_ = std::move(layers);
    // Earlier weights are discarded, since a new resolution or layer count changes the position of
    // the cells in the array.
    splat_.assign(static_cast<std::size_t>(alphaResolution_ * alphaResolution_) * layers_.size(), 0.0f);
    // Everything starts on the first layer.
    for (std::size_t i = 0; !layers_.empty() && i < splat_.size(); i += layers_.size()) splat_[i] = 1.0f;
}

std::vector<float> Terrain::readSplat(int x, int z, int width, int depth) const {
    std::vector<float> out;
    const int n = alphaResolution_;
    const std::size_t L = layers_.size();
    for (int j = 0; j < depth; ++j)
        for (int i = 0; i < width; ++i) {
            // Cells outside the map repeat the nearest edge cell, so the result keeps its full
            // block size.
            const int cx = std::clamp(x + i, 0, n - 1), cz = std::clamp(z + j, 0, n - 1);
            // Cell (3, 4) of a 64-wide map with three layers starts at (4 * 64 + 3) * 3 = 777.
            const std::size_t base = (static_cast<std::size_t>(cz) * static_cast<std::size_t>(n) + static_cast<std::size_t>(cx)) * L;
            for (std::size_t l = 0; l < L; ++l) out.push_back(splat_[base + l]);
        }
    return out;
}

void Terrain::writeSplat(int x, int z, int width, int depth, const std::vector<float>& w) {
    const int n = alphaResolution_;
    const std::size_t L = layers_.size();
    if (w.size() < static_cast<std::size_t>(width * depth) * L) return;
    std::size_t k = 0;
    for (int j = 0; j < depth; ++j)
        for (int i = 0; i < width; ++i, k += L) {
            const int cx = x + i, cz = z + j;
            if (cx < 0 || cz < 0 || cx >= n || cz >= n) continue;   // outside the map: ignored
            const std::size_t base = (static_cast<std::size_t>(cz) * static_cast<std::size_t>(n) + static_cast<std::size_t>(cx)) * L;
            for (std::size_t l = 0; l < L; ++l) splat_[base + l] = w[k + l];
        }
}

AlphaCell Terrain::worldToAlphaCell(Vector3 world) const {
    const Vector3 p = transform().position();
    const Vector3 s = data_->size();
    // At least 1, so the clamp bounds stay valid before an alpha map has been set.
    const int n = std::max(1, alphaResolution_);
    const int x = static_cast<int>(std::floor((world.x - p.x) / s.x * static_cast<float>(n)));
    const int z = static_cast<int>(std::floor((world.z - p.z) / s.z * static_cast<float>(n)));
    return {std::clamp(x, 0, n - 1), std::clamp(z, 0, n - 1)};
}

Terrain* Terrain::active() {
    for (Terrain* t : terrains())
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

void Terrain::onEnable() {
    terrains().push_back(this);
    // Hands the data over again, because the collider may have been added after setData ran.
    if (TerrainCollider* c = object().find<TerrainCollider>()) c->setData(data_.get());
}

void Terrain::onDisable() {
    auto& v = terrains();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace engine
