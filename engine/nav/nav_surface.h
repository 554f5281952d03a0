#pragma once
// What the crowd reads of a mesh on every move, copied once when the mesh is loaded into one
// compact record per polygon: its outline, its neighbours across each edge (with their flags, so
// a filter passes them without reading their polygons) and the triangles its height is found on.
// Detour spreads the same over the tile (polygon, vertices, links, detail mesh and detail
// vertices); here a polygon is three neighbouring cache lines, found from its reference by a
// small table of tiles.
// The walks, heights and boundary points below are those of dtNavMeshQuery (moveAlongSurface,
// getPolyHeight, closestPointOnPolyBoundary): the same floats from the same operations in the same
// order, with the same tie-breaks; what they do not cover (a walk that fills Detour's small node
// pool or stack, an off-mesh connection, a height that falls between the detail triangles) they
// hand to Detour itself. Test builds compare every answer with Detour's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavSurface {
public:
    static constexpr int maxVerts = 6;     // per polygon, as Detour's
    static constexpr int maxTriangles = 12;  // of a polygon's detail mesh kept here; more: Detour's

    // Copies the mesh as it stands (every tile loaded); `query` answers what is handed on.
    NavSurface(const dtNavMesh& mesh, const dtNavMeshQuery& query);
    ~NavSurface();
    NavSurface(const NavSurface&) = delete;
    NavSurface& operator=(const NavSurface&) = delete;

    // As the dtNavMeshQuery calls of the same names; Detour status bits.
    uint32_t moveAlongSurface(uint32_t startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
                              float* resultPos, uint32_t* visited, int* visitedCount, int maxVisited) const;
    uint32_t getPolyHeight(uint32_t ref, const float* pos, float* height) const;
    uint32_t closestPointOnPolyBoundary(uint32_t ref, const float* pos, float* closest) const;

    // The record of a polygon (for prefetching: recordBytes from there; a step that stays in the
    // polygon reads its first line and the one at heightLine), nullptr for a reference the mesh
    // does not hold.
    const void* record(uint32_t ref) const;
    static constexpr size_t recordBytes = 192;
    static constexpr size_t heightLine = 128;  // where in it what a height reads beside the first line

    const dtNavMeshQuery& query() const { return query_; }
    // The calls handed on to Detour since the copy was made.
    uint64_t handedOn() const { return handedOn_; }

private:
    struct Poly;
    struct Side;
    struct Tile {
        uint32_t salt = 0;
        uint32_t polyCount = 0;  // 0: no tile here
        uint32_t first = 0;      // its first polygon's record
    };
    const Poly* find(uint32_t ref) const;
    uint32_t walk(uint32_t startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
                  float* resultPos, uint32_t* visited, int* visitedCount, int maxVisited, bool& handOn) const;
    uint32_t height(uint32_t ref, const float* pos, float* out, bool& handOn) const;
    uint32_t boundary(uint32_t ref, const float* pos, float* closest) const;

    const dtNavMeshQuery& query_;
    uint32_t saltBits_ = 0, tileBits_ = 0, polyBits_ = 0;
    uint32_t saltShift_ = 0, saltMask_ = 0, tileMask_ = 0, polyMask_ = 0;
    std::vector<Tile> tiles_;
    struct Free {
        void operator()(Poly* p) const;
    };
    std::unique_ptr<Poly, Free> polys_;  // records, tile by tile
    size_t polyCount_ = 0;
    std::vector<Side> sides_;          // the links over tile borders, per polygon in link order
    std::vector<float> detailVerts_;   // the detail meshes' own vertices (x, y, z)
    mutable uint64_t handedOn_ = 0;
};

}  // namespace engine
