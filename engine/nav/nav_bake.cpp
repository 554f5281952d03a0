/*
 * Turns level geometry into a blob of Detour navigation tiles and keeps such blobs on disk, filed
 * under a hash of what went into them. The cached entry point hashes geometry and settings, tries
 * the cache folder, and on a miss bakes and stores the result. A bake cuts the level's bounds into
 * a grid of square tiles, runs the Recast steps on each, and writes one header followed by the
 * tiles that hold polygons, each behind its byte size. A cache file wraps the blob in a header of
 * its own, whose key and checksum must match before the blob is handed out. The bake counter is
 * the one piece of mutable state shared between calls, and it is atomic.
 */
#include "engine/nav/nav_bake.h"

#include <unistd.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/log.h"
#include "engine/data/stored_file.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/nav_geometry.h"

namespace engine {
namespace {

// Calls to bakeNavMesh, counted even when the geometry is empty. Relaxed order is enough because
// no other data is published through it.
std::atomic<int> bakeCounter{0};

// Recast reserves area 0 for "not walkable": our area a is stored as a + 1 while voxelising.
unsigned char voxelArea(const NavAreaTable& areas, int area) {
    // An unwalkable area loses its type here: on a triangle it starts the surface as not walkable,
    // on a volume it cuts a hole in the floor beneath.
    return areas.walkable(area) ? static_cast<unsigned char>(area + 1) : RC_NULL_AREA;
}

// Owns the intermediate Recast objects of one tile, so that every early return in bakeTile frees
// what was allocated so far. The free functions accept null. A copy would free the same objects
// twice.
struct RecastParts {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastParts() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

struct TileBuild {
    rcConfig cfg{};
    float walkableClimb = 0.0f;
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
};

// Builds one tile's Detour data; empty when the tile holds no walkable polygon.
std::vector<uint8_t> bakeTile(const NavGeometry& g, const NavConfig& config,
                              const std::vector<unsigned char>& baseAreas, int tx, int ty,
                              const float meshMin[3], const float meshMax[3]) {
    // A Recast step that fails also returns empty, so the caller leaves that tile out just as it
    // does one with no floor.
    const NavBakeSettings& s = config.bake;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    // Sizes become whole cells, rounded against the agent: height and radius up, climb down. With
    // cells 0.2 high, a height of 1.9 gives 10 cells and a climb of 0.5 gives 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Short polygon edges keep the search (which walks edge midpoints) close to the best route.
    cfg.maxEdgeLen = static_cast<int>(3.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells: isolated regions under 64 are dropped, and those under
    // 400 are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour refuses polygons of more than six vertices.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The border lets the tile see its neighbours' floor. Erosion treats the edge of the field as
    // a wall, so without it every seam between tiles would lose a strip of walkable floor. A
    // radius of 2 cells gives a border of 5, and a 64-cell tile a field 74 wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch * 1.0f;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    // Tile row ty runs along z. With 64 cells of 0.25 a tile is 16 wide: from a mesh minimum of
    // 10, tile 2 spans 42 to 58, and a border of 5 cells widens that to 40.75 to 59.25.
    cfg.bmin[0] = meshMin[0] + static_cast<float>(tx) * tileWorld;
    cfg.bmin[1] = meshMin[1];
    cfg.bmin[2] = meshMin[2] + static_cast<float>(ty) * tileWorld;
    cfg.bmax[0] = cfg.bmin[0] + tileWorld;
    cfg.bmax[1] = meshMax[1];
    cfg.bmax[2] = cfg.bmin[2] + tileWorld;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] -= pad;
    cfg.bmin[2] -= pad;
    cfg.bmax[0] += pad;
    cfg.bmax[2] += pad;

    // Triangles touching this tile (with its border), their areas cleared where too steep.
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    const float* v = g.vertices.data();
    const int triCount = static_cast<int>(g.triangles.size() / 3);
    for (int t = 0; t < triCount; ++t) {
        const int* tri = &g.triangles[static_cast<size_t>(t) * 3];
        // Bounding box on the ground plane: index 0 is x, index 1 is z.
        float lo[2] = {v[tri[0] * 3], v[tri[0] * 3 + 2]}, hi[2] = {lo[0], lo[1]};
        for (int k = 1; k < 3; ++k) {
            lo[0] = std::min(lo[0], v[tri[k] * 3]);
            hi[0] = std::max(hi[0], v[tri[k] * 3]);
            lo[1] = std::min(lo[1], v[tri[k] * 3 + 2]);
            hi[1] = std::max(hi[1], v[tri[k] * 3 + 2]);
        }
        // Strict comparisons keep a triangle that just touches the edge. The box test may let in
        // one that misses the tile; rasterising clips it away.
        if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2])
            continue;
        tris.insert(tris.end(), tri, tri + 3);
        // Copied per tile because the slope test below overwrites these entries, while baseAreas
        // serves every tile.
        areas.push_back(baseAreas[static_cast<size_t>(t)]);
    }
    if (tris.empty()) return {};

    rcContext ctx(false);
    RecastParts p;
    // All vertices are passed, not just this tile's, so the triangles' indices stay valid as they
    // are.
    const int nverts = static_cast<int>(g.vertices.size() / 3);
    const int ntris = static_cast<int>(areas.size());
    p.hf = rcAllocHeightfield();
    if (!p.hf || !rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return {};
    rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, v, nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, v, nverts, tris.data(), areas.data(), ntris, *p.hf, cfg.walkableClimb))
        return {};
    // This filter can make spans walkable again, such as a kerb within climbing height of the
    // floor below it, so it has to run before the ledge filter, whose effect it would otherwise
    // undo.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);

    p.chf = rcAllocCompactHeightfield();
    if (!p.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf))
        return {};
    // Later sources win where they overlap: their volumes are stamped in source order.
    for (const NavAreaVolume& vol : g.volumes) {
        // Fewer than nine floats is fewer than three points, which encloses nothing.
        if (vol.footprint.size() < 9) continue;
        // The top is raised by one cell because voxelised floor lies up to a cell above the real
        // one; a floor exactly at maxY would otherwise escape. Recast skips spans that are already
        // unwalkable, so a volume can retype floor but not create it.
        rcMarkConvexPolyArea(&ctx, vol.footprint.data(), static_cast<int>(vol.footprint.size() / 3),
                             vol.minY, vol.maxY + cfg.ch, voxelArea(config.areas, vol.area), *p.chf);
    }
    // Runs after the volumes are stamped so that the agent's radius is also kept clear of
    // unwalkable volumes, not just of walls and ledges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) return {};
    // The region step below grows its regions from this distance field, so it must be built first.
    if (!rcBuildDistanceField(&ctx, *p.chf)) return {};
    if (!rcBuildRegions(&ctx, *p.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

    p.cset = rcAllocContourSet();
    if (!p.cset || !rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset))
        return {};
    if (p.cset->nconts == 0) return {};
    p.pmesh = rcAllocPolyMesh();
    if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) return {};
    p.dmesh = rcAllocPolyMeshDetail();
    if (!p.dmesh || !rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *p.dmesh))
        return {};
    if (p.pmesh->npolys == 0) return {};
    // Voxelising rounds every surface up by one cell: put the polygons and their height detail
    // back on the geometry so points and corners lie on the floor they stand for.
    for (int i = 0; i < p.dmesh->nverts; ++i) p.dmesh->verts[i * 3 + 1] -= cfg.ch;

    // Back from voxel areas to area types; the area bit doubles as the poly's filter flag.
    for (int i = 0; i < p.pmesh->npolys; ++i) {
        // Undoes voxelArea: a stored 3 is area 2. The null area maps to 0, since subtracting one
        // would wrap to 255 in the byte.
        const int area = p.pmesh->areas[i] == RC_NULL_AREA ? 0 : p.pmesh->areas[i] - 1;
        p.pmesh->areas[i] = static_cast<unsigned char>(area);
        p.pmesh->flags[i] = navAreaFlag(area);
    }

    dtNavMeshCreateParams params;
    // Zeroing also leaves the off-mesh connection count at 0, so Detour reads none of those
    // arrays.
    std::memset(&params, 0, sizeof(params));
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    // World units here, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Recast has already taken the border off this box, so it is the tile's own square and not the
    // padded one in cfg.
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    // Polygon vertices are whole cells counted from bmin, so lowering the box lowers them, in step
    // with the detail vertices moved above. Doing one without the other would leave the two a cell
    // apart.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    // The buffer comes from Detour's allocator and must go back through dtFree, hence the copy.
    std::vector<uint8_t> out(data, data + size);
    dtFree(data);
    return out;
}

void put(NavMeshBlob& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
// Writes the value's bytes as they lie in memory, so the type passed in fixes the width in the
// blob; callers cast to the width they mean.
template <class T>
void putValue(NavMeshBlob& b, T v) {
    put(b, &v, sizeof(v));
}

// Folds bytes into 64 bits by xor and multiply, so their order matters but not how they are split
// between calls. Cache file names and checksums rest on both constants: change either and existing
// cache files no longer match.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(T v) {
        add(&v, sizeof(v));
    }
};

}  // namespace

NavMeshBlob bakeNavMesh(const NavGeometry& g, const NavConfig& config) {
    bakeCounter.fetch_add(1, std::memory_order_relaxed);
    if (g.empty()) return {};
    float bmin[3], bmax[3];
    g.bounds(bmin, bmax);
    // Needs one area per triangle, since bakeTile looks areas up by triangle index.
    std::vector<unsigned char> baseAreas(g.triangleAreas.size());
    for (size_t i = 0; i < baseAreas.size(); ++i) baseAreas[i] = voxelArea(config.areas, g.triangleAreas[i]);

    const float tileWorld = static_cast<float>(config.bake.tileSize) * config.bake.cellSize;
    // Rounded up so the last partial tile is covered: 33 units over tiles of 16 gives 3. The
    // minimum of 1 handles geometry with no extent along an axis.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    std::vector<std::vector<uint8_t>> tiles;
    for (int ty = 0; ty < tilesZ; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            auto tile = bakeTile(g, config, baseAreas, tx, ty, bmin, bmax);
            if (!tile.empty()) tiles.push_back(std::move(tile));
        }
    if (tiles.empty()) return {};

    // Tile and polygon bits share the 22 bits of a 32-bit polygon reference.
    int tileBits = 0;
    while ((1 << tileBits) < tilesX * tilesZ && tileBits < 14) ++tileBits;
    NavBlobHeader header{};
    header.magic = navBlobMagic;
    header.version = navBlobVersion;
    header.origin[0] = bmin[0];
    header.origin[1] = bmin[1];
    header.origin[2] = bmin[2];
    header.tileWidth = tileWorld;
    header.tileHeight = tileWorld;
    // A 3 by 2 grid needs 3 tile bits, giving room for 8 tiles of up to 524288 polygons. At the
    // cap of 14 bits, 8 remain for polygons: 256 per tile.
    header.maxTiles = 1 << tileBits;
    header.maxPolys = 1 << (22 - tileBits);
    header.tileCount = static_cast<uint32_t>(tiles.size());
    NavMeshBlob blob;
    put(blob, &header, sizeof(header));
    for (const auto& t : tiles) {
        putValue(blob, static_cast<uint32_t>(t.size()));
        put(blob, t.data(), t.size());
    }
    return blob;
}

// Whatever shapes the baked bytes has to be fed in here, or a changed input would load a stale
// blob. The fixed numbers inside bakeTile are not hashed: after changing one, old cache files
// still match unless a version changes too.
uint64_t navBakeKey(const NavGeometry& g, const NavConfig& config) {
    Fnv f;
    f.value(navBlobFormatVersion);
    f.value(navBlobVersion);
    f.add(g.vertices.data(), g.vertices.size() * sizeof(float));
    // The count marks where the array ends, so bytes cannot move between vertices and triangles
    // and give the same key.
    f.value(g.vertices.size());
    f.add(g.triangles.data(), g.triangles.size() * sizeof(int));
    f.value(g.triangles.size());
    f.add(g.triangleAreas.data(), g.triangleAreas.size());
    // Volume order changes the key, as it should: later volumes overwrite earlier ones.
    for (const auto& v : g.volumes) {
        f.add(v.footprint.data(), v.footprint.size() * sizeof(float));
        f.value(v.minY);
        f.value(v.maxY);
        f.value(v.area);
    }
    const NavBakeSettings& s = config.bake;
    for (float x : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlopeDegrees, s.cellSize, s.cellHeight})
        f.value(x);
    f.value(s.tileSize);
    // Only walkability shapes the bytes; costs are applied at query time.
    for (int a = 0; a < NavAreaTable::count; ++a) f.value(config.areas.walkable(a));
    return f.h;
}

int navBakeCount() { return bakeCounter.load(std::memory_order_relaxed); }
void resetNavBakeCount() { bakeCounter.store(0, std::memory_order_relaxed); }

// Sixteen hex digits, lowest four bits last, with leading zeros kept: key 0x2a becomes
// 000000000000002a.navmesh.
std::string NavBakeCache::pathFor(uint64_t key) const {
    static const char* hex = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 0; i < 16; ++i) name[static_cast<size_t>(15 - i)] = hex[(key >> (4 * i)) & 15];
    return (std::filesystem::path(folder_) / (name + ".navmesh")).string();
}

namespace {

inline constexpr uint32_t cacheFileMagic = 0x4e415643;  // "NAVC"
inline constexpr uint32_t cacheFileVersion = 1;

// Copied to and from the file as raw memory, so field order and widths are the file layout: 32
// bytes without padding. A change here needs a new cacheFileVersion.
struct CacheFileHeader {
    uint32_t magic;
    uint32_t version;
    uint64_t key;
    uint64_t blobSize;
    uint64_t checksum;  // over the fields above and the blob
};

// The checksum field itself is left out, so the result is the same while encode still holds 0
// there and when decode has the stored value.
uint64_t cacheChecksum(const CacheFileHeader& h, const uint8_t* blob, size_t size) {
    Fnv f;
    f.value(h.magic);
    f.value(h.version);
    f.value(h.key);
    f.value(h.blobSize);
    f.add(blob, size);
    return f.h;
}

}  // namespace

std::vector<uint8_t> NavBakeCache::encode(uint64_t key, const NavMeshBlob& blob) {
    CacheFileHeader h{cacheFileMagic, cacheFileVersion, key, blob.size(), 0};
    h.checksum = cacheChecksum(h, blob.data(), blob.size());
    std::vector<uint8_t> file(sizeof(h) + blob.size());
    std::memcpy(file.data(), &h, sizeof(h));
    if (!blob.empty()) std::memcpy(file.data() + sizeof(h), blob.data(), blob.size());
    return file;
}

// Leaves `out` untouched unless every test passes.
bool NavBakeCache::decode(const std::vector<uint8_t>& file, uint64_t key, NavMeshBlob& out) {
    CacheFileHeader h{};
    if (file.size() < sizeof(h)) return false;
    std::memcpy(&h, file.data(), sizeof(h));
    // Comparing the key catches a file that sits under another key's name.
    if (h.magic != cacheFileMagic || h.version != cacheFileVersion || h.key != key) return false;
    // Cannot wrap, as the file is known to be at least a header long. It rejects both cut files
    // and ones with extra bytes.
    if (h.blobSize != file.size() - sizeof(h)) return false;
    const uint8_t* blob = file.data() + sizeof(h);
    if (h.checksum != cacheChecksum(h, blob, file.size() - sizeof(h))) return false;
    NavMeshBlob data(blob, blob + h.blobSize);
    if (!navBlobWellFormed(data)) return false;
    out = std::move(data);
    return true;
}

bool NavBakeCache::load(uint64_t key, NavMeshBlob& out) const {
    const std::string path = pathFor(key);
    std::ifstream in(path, std::ios::binary);
    // A missing file is an ordinary miss and stays silent; the log line below is for one that
    // exists but is refused.
    if (!in) return false;
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (decode(file, key, out)) return true;
    logInfo([&] { return "navigation cache " + path + " does not match its mesh (damaged or cut); baking again"; });
    return false;
}

bool NavBakeCache::store(uint64_t key, const NavMeshBlob& blob) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // Tests the error code and not the return value, which is also false when the folder already
    // exists.
    if (ec) return false;
    // A temporary file of this process and call, synced, then renamed over the old one: several
    // processes, and several workers of one process, may bake the same level at once.
    const std::vector<uint8_t> file = encode(key, blob);
    return writeFileAtomically(pathFor(key), std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

// Without a cache every call bakes.
NavMeshBlob bakeNavMeshCached(const NavGeometry& g, const NavConfig& config, const NavBakeCache* cache) {
    if (!cache) return bakeNavMesh(g, config);
    const uint64_t key = navBakeKey(g, config);
    NavMeshBlob blob;
    if (cache->load(key, blob)) return blob;
    blob = bakeNavMesh(g, config);
    // The result is ignored on purpose: a failed write costs another bake next time, while this
    // caller still gets its mesh.
    cache->store(key, blob);
    return blob;
}

}  // namespace engine
