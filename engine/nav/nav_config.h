#pragma once
// Navigation content settings: the agent type the mesh is baked for and the table of area types.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// How the mesh is voxelised and which agent it is baked for (one agent type per game).
struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlopeDegrees = 45.0f;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
    int tileSize = 64;  // cells per tile side
};

// Area types 0..31: a name, a cost multiplier, and whether the area is kept in the mesh at all.
class NavAreaTable {
public:
    static constexpr int count = 32;
    static constexpr int notWalkable = 1;  // always excluded from the mesh

    NavAreaTable();  // the three built-in areas: Walkable, Not Walkable, Jump

    void define(int index, std::string name, float cost, bool walkable = true);
    int indexOf(std::string_view name) const;  // -1 when unknown
    const std::string& name(int index) const { return names_[clampIndex(index)]; }
    float cost(int index) const { return costs_[clampIndex(index)]; }
    bool walkable(int index) const { return walkable_[clampIndex(index)]; }

private:
    static int clampIndex(int index) { return index < 0 ? 0 : (index >= count ? count - 1 : index); }
    std::array<std::string, count> names_;
    std::array<float, count> costs_{};
    std::array<bool, count> walkable_{};
};

struct NavConfig {
    NavBakeSettings bake;
    NavAreaTable areas;
};

// Reads the content file's JSON text. On a malformed file returns false, fills `error` and leaves
// `out` at the defaults, so a bad edit never yields a half-read table.
bool parseNavConfig(std::string_view jsonText, NavConfig& out, std::string& error);

}  // namespace engine
