#pragma once
// Baking a tiled navigation mesh from static geometry, and the on-disk cache of baked meshes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/nav_config.h"

namespace engine {

class NavGeometry;

// Serialised tiled mesh: the same inputs always give the same bytes.
using NavMeshBlob = std::vector<uint8_t>;

inline constexpr uint32_t navBlobFormatVersion = 1;  // bump with any change of the bytes

// Bakes every tile of the geometry's bounds. Thread-safe: touches no shared state except the
// bake counter. An empty geometry gives an empty blob (a scene without walkable sources).
NavMeshBlob bakeNavMesh(const NavGeometry& geometry, const NavConfig& config);

// Hash of everything the baked bytes depend on: geometry, areas, settings and format version.
uint64_t navBakeKey(const NavGeometry& geometry, const NavConfig& config);

// Number of real bakes since start (cache hits do not count).
int navBakeCount();
void resetNavBakeCount();

// A folder of baked meshes named by their key. Each file holds the key it was baked for and a
// checksum over that key and every byte of the mesh; unreadable files, files of another key and
// files whose checksum fails (a byte flipped anywhere, the header included) count as misses.
class NavBakeCache {
public:
    explicit NavBakeCache(std::string folder) : folder_(std::move(folder)) {}

    bool load(uint64_t key, NavMeshBlob& out) const;
    bool store(uint64_t key, const NavMeshBlob& blob) const;  // atomic: temp file then rename
    std::string pathFor(uint64_t key) const;

    // The file's bytes, and back: false (and `out` untouched) for anything but an intact file of
    // that key.
    static std::vector<uint8_t> encode(uint64_t key, const NavMeshBlob& blob);
    static bool decode(const std::vector<uint8_t>& file, uint64_t key, NavMeshBlob& out);

private:
    std::string folder_;
};

// Loads from the cache, else bakes and stores the result.
NavMeshBlob bakeNavMeshCached(const NavGeometry& geometry, const NavConfig& config,
                              const NavBakeCache* cache);

}  // namespace engine
