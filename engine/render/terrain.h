#pragma once
// Terrain: a height field (TerrainData) placed at its transform's position, plus an alpha map of
// named texture layers (footstep surfaces read it).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class TerrainData;

struct AlphaCell {
    int x = 0;
    int z = 0;
};

class Terrain : public Component {
    ENGINE_COMPONENT(Terrain, Component)

public:
    Terrain();
    Terrain(const Terrain& other);
    ~Terrain() override;

    // Height field (shared with a TerrainCollider on the same object)
    TerrainData& data() { return *data_; }
    const TerrainData& data() const { return *data_; }
    void setData(std::shared_ptr<TerrainData> data);
    int heightResolution() const;
    Vector3 size() const;
    // Normalised heights of a block, row-major [z][x]; writes rebuild the collider.
    std::vector<float> readHeights(int x, int z, int width, int depth) const;
    void writeHeights(int x, int z, int width, int depth, const std::vector<float>& values);
    // Bilinear height under a world point, in world y.
    float heightAt(Vector3 world) const;

    // Alpha map
    void setAlphaMap(int resolution, std::vector<std::string> layers);
    int alphaResolution() const { return alphaResolution_; }
    const std::vector<std::string>& layers() const { return layers_; }
    // Weights [z][x][layer], flattened.
    std::vector<float> readSplat(int x, int z, int width, int depth) const;
    void writeSplat(int x, int z, int width, int depth, const std::vector<float>& weights);
    // floor((world - position) / size * resolution), clamped to the map.
    AlphaCell worldToAlphaCell(Vector3 world) const;

    // The first active terrain, or null.
    static Terrain* active();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::shared_ptr<TerrainData> data_;
    int alphaResolution_ = 0;
    std::vector<std::string> layers_;
    std::vector<float> splat_;
};

}  // namespace engine
