#pragma once
// Layout of a serialised mesh: a header followed by (size, Detour tile data) per tile.
#include <cstdint>
#include <cstring>
#include <vector>

class dtNavMesh;

namespace engine {

inline constexpr uint32_t navBlobMagic = 0x4e415642;  // "NAVB"
inline constexpr uint32_t navBlobVersion = 1;

struct NavBlobHeader {
    uint32_t magic;
    uint32_t version;
    float origin[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
    uint32_t tileCount;
};

// The filter flag of an area type. Detour filters by 16 flag bits: types 0..14 have a bit each
// and 15..31 share the last one (content defines only a handful of types).
inline unsigned short navAreaFlag(int area) {
    return static_cast<unsigned short>(1u << (area < 15 ? area : 15));
}

inline unsigned short navFlagsForMask(uint32_t mask) {
    return static_cast<unsigned short>((mask & 0x7fffu) | ((mask >> 15) ? 0x8000u : 0u));
}

// Walks the tiles; false when the bytes are truncated or of another format.
template <class F>
bool forEachNavBlobTile(const std::vector<uint8_t>& blob, NavBlobHeader& header, F&& onTile) {
    if (blob.size() < sizeof(NavBlobHeader)) return false;
    std::memcpy(&header, blob.data(), sizeof(header));
    if (header.magic != navBlobMagic || header.version != navBlobVersion || header.maxTiles <= 0) return false;
    size_t at = sizeof(header);
    for (uint32_t i = 0; i < header.tileCount; ++i) {
        uint32_t size = 0;
        if (blob.size() - at < sizeof(size)) return false;
        std::memcpy(&size, blob.data() + at, sizeof(size));
        at += sizeof(size);
        if (size == 0 || blob.size() - at < size) return false;
        if (!onTile(blob.data() + at, size)) return false;
        at += size;
    }
    return at == blob.size();
}

inline bool navBlobWellFormed(const std::vector<uint8_t>& blob) {
    NavBlobHeader h{};
    return forEachNavBlobTile(blob, h, [](const uint8_t*, uint32_t) { return true; });
}

// Initialises `nav` from the blob's header and adds every tile (the mesh owns the tile data).
// False, with `nav` possibly half filled, when the blob is damaged or Detour refuses a tile.
bool loadNavBlob(const std::vector<uint8_t>& blob, dtNavMesh& nav);

}  // namespace engine
