/*
 * Answers three Detour queries, the move along the surface, the height in a polygon and the
 * nearest boundary point, from a flat copy of the mesh's polygons. The constructor makes that
 * copy, so it shows the mesh's flags and links as they were at that time. Each public method first
 * tries its own calculation and passes what that cannot settle to the dtNavMeshQuery, counting it
 * in handedOn_. The query is held by reference and must outlive this object. Debug builds also ask
 * Detour and assert that the results match bit for bit, so the order of steps and the comparisons
 * here have to stay as Detour has them.
 */
#include "engine/nav/nav_surface.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

// Three cache lines: what a walk reads of every polygon it enters, what it reads of one it must
// walk out of (heights, neighbours), and what a height is found with (the heights again and the
// detail triangles), so that a step that stays in its polygon reads the first and the last.
struct alignas(64) NavSurface::Poly {
    float xz[maxVerts][2];  // the outline on the ground
    uint32_t sideFirst;     // its links over tile borders: sides_[sideFirst .. + sideCount)
    uint16_t flags;
    uint16_t sideCount;
    uint8_t vertCount;
    // The walk reads sides_ for these edges and nei for the others.
    uint8_t borderEdges;  // bit j: edge j (from vertex j to j + 1) lies on a tile border
    // Read by height() alone; the walk and the boundary query need no detail triangles.
    uint8_t handOn;       // an off-mesh connection, or a detail mesh larger than kept here
    uint8_t triCount;
    alignas(64) float y[maxVerts];
    uint32_t nei[maxVerts];         // across an inner edge: the neighbour, 0 for a wall
    uint16_t neiFlags[maxVerts];    // and its flags
    alignas(64) float height[maxVerts];     // y again, beside the triangles, so a height reads two lines
    uint8_t tris[maxTriangles][3];  // below vertCount a vertex of the outline, else a detail vertex
    uint32_t detailFirst;           // its first detail vertex in detailVerts_
};

// One link from a polygon's border edge to a polygon in another tile. The target's flags are
// copied here so that the filter can reject it without reading its record.
struct NavSurface::Side {
    uint32_t ref;
    uint16_t flags;  // of the polygon it leads to
    uint8_t edge;
    uint8_t unused;
};

// The block comes from std::aligned_alloc and so goes back through free; the records are plain
// data with nothing to destroy.
void NavSurface::Free::operator()(Poly* p) const { std::free(p); }

// Splits a reference into salt, tile and polygon, from high bits to low, and returns the record or
// null. With 4 polygon bits and 3 tile bits, 339 is salt 2, tile 5, polygon 3. Null covers
// reference 0, an index out of range, an empty tile slot and a salt that no longer matches the
// tile.
inline const NavSurface::Poly* NavSurface::find(uint32_t ref) const {
    const uint32_t salt = (ref >> saltShift_) & saltMask_;
    const uint32_t it = (ref >> polyBits_) & tileMask_;
    const uint32_t ip = ref & polyMask_;
    if (!ref || it >= tiles_.size()) return nullptr;
    const Tile& t = tiles_[it];
    if (t.polyCount == 0 || t.salt != salt || ip >= t.polyCount) return nullptr;
    return polys_.get() + t.first + ip;
}

namespace {

// The same bits as Detour's own answer to bad input, since the debug checks compare whole status
// words.
constexpr uint32_t surfaceFailed = DT_FAILURE | DT_INVALID_PARAM;

// Detour's dtPointInPolygon over an outline of x, z pairs.
inline bool surfaceInside(const float* pt, const float (*xz)[2], int nv) {
    bool c = false;
    for (int i = 0, j = nv - 1; i < nv; j = i++) {
        const float* vi = xz[i];
        const float* vj = xz[j];
        // Each edge that crosses the line running from the point towards +x flips the result. The
        // first half passes only if the ends differ in z, so the division never meets a zero.
        if (((vi[1] > pt[2]) != (vj[1] > pt[2])) && (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[1]) / (vj[1] - vi[1]) + vi[0]))
            c = !c;
    }
    return c;
}

// Detour's dtDistancePtSegSqr2D from pt to the segment p q (points as x, z pairs).
inline float surfaceSegDist(const float* pt, const float* p, const float* q, float& t) {
    const float pqx = q[0] - p[0];
    const float pqz = q[1] - p[1];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[1];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // A segment of no length leaves t at 0 and measures to p. For p (0,0), q (4,0) and a point at
    // (6,3), t is 24 / 16 = 1.5, cut to 1, and the squared distance is 4 + 9 = 13.
    if (d > 0) t /= d;
    if (t < 0)
        t = 0;
    else if (t > 1)
        t = 1;
    dx = p[0] + t * pqx - pt[0];
    dz = p[1] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Detour's dtClosestHeightPointTriangle: the height at p of the triangle a b c when p lies over it.
inline bool surfaceTriangleHeight(const float* p, const float* a, const float* b, const float* c, float& h) {
    constexpr float eps = 1e-6f;
    float v0[3], v1[3], v2[3];
    dtVsub(v0, c, a);
    dtVsub(v1, b, a);
    dtVsub(v2, p, a);
    float denom = v0[0] * v1[2] - v0[2] * v1[0];
    // Seen from above the triangle has next to no area, so there is no height to interpolate.
    if (std::fabs(denom) < eps) return false;
    float u = v1[2] * v2[0] - v1[0] * v2[2];
    float v = v0[0] * v2[2] - v0[2] * v2[0];
    // u and v are still scaled by denom. Making denom positive lets one test serve both windings,
    // and the division waits until the point is known to be inside.
    if (denom < 0) {
        denom = -denom;
        u = -u;
        v = -v;
    }
    if (u >= 0.0f && v >= 0.0f && (u + v) <= denom) {
        // For a (0,1,0), b (2,1,0), c (0,3,2) and a point at x 0.5, z 1, denom is 4, u 2 and v 1
        // after the flip, so h = 1 + (2 * 2 + 0 * 1) / 4 = 2.
        h = a[1] + (v0[1] * u + v1[1] * v) / denom;
        return true;
    }
    return false;
}

// Needs at least one included bit and no excluded one: with include 3 and exclude 2, flags 1 pass
// and flags 3 do not. Flags 0 never pass.
inline bool surfacePasses(uint16_t flags, const dtQueryFilter& f) {
    return (flags & f.getIncludeFlags()) != 0 && (flags & f.getExcludeFlags()) == 0;
}

}  // namespace

// Goes over the tiles twice: first to check the references and count the polygons, so that one
// block can hold them all, then to fill the records. A slot without a tile keeps a count of 0,
// which find() treats as no match.
NavSurface::NavSurface(const dtNavMesh& mesh, const dtNavMeshQuery& query) : query_(query) {
    // A change to Poly's layout has to be matched in recordBytes and heightLine.
    static_assert(sizeof(Poly) == recordBytes);
    static_assert(offsetof(Poly, height) == heightLine);
    const dtNavMeshParams& params = *mesh.getParams();
    tileBits_ = dtIlog2(dtNextPow2(static_cast<unsigned int>(params.maxTiles)));
    polyBits_ = dtIlog2(dtNextPow2(static_cast<unsigned int>(params.maxPolys)));
    // 100 tiles round up to 128, 7 bits, and 1000 polygons to 1024, 10 bits, which leaves 15 for
    // the salt. The cap at 31 keeps the shift for the mask below the width of the type.
    saltBits_ = std::min(31u, 32 - tileBits_ - polyBits_);
    saltShift_ = polyBits_ + tileBits_;
    saltMask_ = (uint32_t{1} << saltBits_) - 1;
    tileMask_ = (uint32_t{1} << tileBits_) - 1;
    polyMask_ = (uint32_t{1} << polyBits_) - 1;
    const int maxTiles = mesh.getMaxTiles();
    tiles_.assign(static_cast<size_t>(std::max(maxTiles, 0)), Tile{});
    size_t total = 0;
    for (int i = 0; i < maxTiles; ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        // References decode as Detour decodes them, or nothing is kept (and Detour answers all).
        unsigned int salt = 0, it = 0, ip = 0;
        mesh.decodePolyId(mesh.getPolyRefBase(tile), salt, it, ip);
        const uint32_t mine = (tile->salt << (polyBits_ + tileBits_)) | (static_cast<uint32_t>(i) << polyBits_);
        // The last condition catches a salt wider than its field: find() compares a masked salt
        // with the stored one, so such a tile could never be found.
        if (it != static_cast<unsigned int>(i) || salt != tile->salt || ip != 0 || mine != mesh.getPolyRefBase(tile) ||
            (saltBits_ < 32 && tile->salt >> saltBits_)) {
            // An empty tiles_ is the signal by which the public methods send every call to Detour.
            tiles_.clear();
            return;
        }
        // The running total is the tile's first record, so tiles of 10 and 5 polygons start at 0
        // and 10.
        tiles_[static_cast<size_t>(i)] = {tile->salt, static_cast<uint32_t>(std::max(tile->header->polyCount, 0)),
                                          static_cast<uint32_t>(total)};
        total += static_cast<size_t>(std::max(tile->header->polyCount, 0));
    }
    // One block; a large one on whole 2 MB pages where the system gives them.
    constexpr size_t page = size_t{2} << 20;
    size_t bytes = std::max<size_t>(total, 1) * sizeof(Poly);
    const bool large = bytes > page / 4;
    // aligned_alloc wants a size that is a multiple of the alignment, so a 3 MB block grows to 4
    // MB. A small block already fits, as the size of Poly is a multiple of its own alignment.
    bytes = large ? (bytes + page - 1) / page * page : bytes;
    void* block = std::aligned_alloc(large ? page : alignof(Poly), bytes);
    if (!block) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Comes before the memset, because a page's size is settled when it is first touched. The
    // result is ignored, since ordinary pages work too.
    if (large) madvise(block, bytes, MADV_HUGEPAGE);
#endif
    // The fill below relies on the zeros: an edge it does not write stays a wall, and handOn and
    // borderEdges start clear.
    std::memset(block, 0, bytes);
    polys_.reset(static_cast<Poly*>(block));
    polyCount_ = total;

    for (int i = 0; i < maxTiles; ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int ip = 0; ip < tile->header->polyCount; ++ip) {
            const dtPoly& src = tile->polys[ip];
            Poly& p = polys_.get()[tiles_[static_cast<size_t>(i)].first + static_cast<uint32_t>(ip)];
            const int nv = std::min(int{src.vertCount}, maxVerts);
            p.vertCount = static_cast<uint8_t>(nv);
            p.flags = src.flags;
            p.handOn = src.getType() == DT_POLYTYPE_OFFMESH_CONNECTION ? 1 : 0;
            for (int v = 0; v < nv; ++v) {
                const float* at = &tile->verts[src.verts[v] * 3];
                p.xz[v][0] = at[0];
                p.y[v] = at[1];
                p.height[v] = at[1];
                p.xz[v][1] = at[2];
            }
            for (int j = 0; j < nv; ++j) {
                if (src.neis[j] & DT_EXT_LINK) {
                    p.borderEdges = static_cast<uint8_t>(p.borderEdges | (1u << j));
                } else if (src.neis[j]) {
                    // Detour stores an inner neighbour as its index plus one, so 5 means polygon 4
                    // of this tile and 0 a wall. The polygon bits of base are zero, so or-ing in
                    // the index makes the full reference.
                    const unsigned int idx = static_cast<unsigned int>(src.neis[j] - 1);
                    p.nei[j] = base | idx;
                    p.neiFlags[j] = tile->polys[idx].flags;
                }
            }
            p.sideFirst = static_cast<uint32_t>(sides_.size());
            if (p.borderEdges)
                for (unsigned int k = src.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                    const dtLink& link = tile->links[k];
                    // Only links on border edges are kept; inner neighbours are in nei already.
                    // The range test goes first, as a link may carry an edge number beyond the
                    // outline, too large to shift by.
                    if (link.edge >= nv || !((p.borderEdges >> link.edge) & 1)) continue;
                    Side s{link.ref, 0, link.edge, 0};
                    if (link.ref) {
                        const dtMeshTile* neiTile = nullptr;
                        const dtPoly* neiPoly = nullptr;
                        // The unchecked lookup will do here, because the reference comes from the
                        // mesh's own links and is not 0.
                        mesh.getTileAndPolyByRefUnsafe(link.ref, &neiTile, &neiPoly);
                        s.flags = neiPoly->flags;
                    }
                    sides_.push_back(s);
                }
            p.sideCount = static_cast<uint16_t>(sides_.size() - p.sideFirst);
            if (p.sideCount != sides_.size() - p.sideFirst) p.handOn = 1;
            if (!tile->detailMeshes) {
                p.handOn = 1;
                continue;
            }
            const dtPolyDetail& pd = tile->detailMeshes[ip];
            if (pd.triCount > maxTriangles) {
                p.handOn = 1;
                continue;
            }
            p.triCount = pd.triCount;
            // Counted in vertices, not floats, hence the division by 3.
            p.detailFirst = static_cast<uint32_t>(detailVerts_.size() / 3);
            detailVerts_.insert(detailVerts_.end(), tile->detailVerts + pd.vertBase * 3,
                                tile->detailVerts + (pd.vertBase + pd.vertCount) * 3);
            for (int t = 0; t < pd.triCount; ++t)
                for (int k = 0; k < 3; ++k) {
                    // Detour keeps four bytes for each triangle: three corners, then edge flags,
                    // which are not needed here.
                    const unsigned char at = tile->detailTris[(pd.triBase + static_cast<unsigned int>(t)) * 4 + static_cast<unsigned int>(k)];
                    p.tris[t][k] = at;
                    // A corner past the polygon's own vertices would make height() read another
                    // polygon's data or run off the array.
                    if (at >= src.vertCount + pd.vertCount) p.handOn = 1;
                }
        }
    }
}

NavSurface::~NavSurface() = default;

const void* NavSurface::record(uint32_t ref) const { return find(ref); }

// Detour's walk: a breadth-first flood from the start polygon through the polygons whose portals
// touch the circle around the segment, to the polygon holding the end or the wall point nearest
// it. Detour keeps the flood in a pool of 64 nodes and a stack of 48; a walk that would fill
// either is handed on, so the cut Detour then makes is Detour's own.
uint32_t NavSurface::walk(uint32_t startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
                          float* resultPos, uint32_t* visited, int* visitedCount, int maxVisited, bool& handOn) const {
    *visitedCount = 0;
    // The count is cleared before the checks, so a failed walk reports no polygons; visitedCount
    // itself must not be null.
    const Poly* start = find(startRef);
    if (!start || !startPos || !dtVisfinite(startPos) || !endPos || !dtVisfinite(endPos) || !resultPos || !visited ||
        maxVisited <= 0)
        return surfaceFailed;
    constexpr int poolSize = 64, stackSize = 48;
    // The flood's nodes, held in parallel arrays and named by index. A node is marked closed when
    // it is queued and so enters the queue once at most, which is why the queue needs no wrapping
    // and 64 places are enough.
    uint32_t nodeRef[poolSize];
    const Poly* nodePoly[poolSize];
    int8_t parent[poolSize];
    bool closed[poolSize];
    int queue[poolSize];
    int nodes = 1, head = 0, tail = 0;
    nodeRef[0] = startRef;
    nodePoly[0] = start;
    parent[0] = -1;
    closed[0] = true;
    queue[tail++] = 0;

    float bestPos[3];
    float bestDist = FLT_MAX;
    int best = -1;
    dtVcopy(bestPos, startPos);
    float searchPos[3];
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    // The circle sits on the middle of the move with half its length as radius, plus 1 mm: 2.001 m
    // for a move of 4 m. That length includes any difference in height, while the portals are
    // measured on the ground.
    const float searchRadSqr = dtSqr(dtVdist(startPos, endPos) / 2.0f + 0.001f);

    while (head < tail) {
        const int cur = queue[head++];
        const Poly& p = *nodePoly[cur];
        const int nv = p.vertCount;
        if (surfaceInside(endPos, p.xz, nv)) {
            best = cur;
            // The end is taken as given, with its own y; the surface height there is a matter for
            // getPolyHeight.
            dtVcopy(bestPos, endPos);
            break;
        }
        // Edge j runs from vertex j to vertex i, beginning with the edge that closes the outline.
        // The order decides which of two equally near walls wins and which polygon is entered
        // first.
        for (int i = 0, j = nv - 1; i < nv; j = i++) {
            constexpr int maxNeis = 8;
            int nneis = 0;
            uint32_t neis[maxNeis];
            if ((p.borderEdges >> j) & 1) {
                const Side* s = sides_.data() + p.sideFirst;
                for (int k = 0; k < p.sideCount; ++k)
                    if (s[k].edge == j && s[k].ref != 0 && surfacePasses(s[k].flags, filter) && nneis < maxNeis)
                        neis[nneis++] = s[k].ref;
            } else if (p.nei[j] && surfacePasses(p.neiFlags[j], filter)) {
                neis[nneis++] = p.nei[j];
            }
            // An edge whose neighbours all fail the filter counts as a wall too.
            if (!nneis) {
                // A wall: the nearest point on it.
                float tseg;
                const float distSqr = surfaceSegDist(endPos, p.xz[j], p.xz[i], tseg);
                // Strictly nearer, so the first of several equal walls is kept.
                if (distSqr < bestDist) {
                    const float vj[3] = {p.xz[j][0], p.y[j], p.xz[j][1]};
                    const float vi[3] = {p.xz[i][0], p.y[i], p.xz[i][1]};
                    dtVlerp(bestPos, vj, vi, tseg);
                    bestDist = distSqr;
                    best = cur;
                }
                continue;
            }
            for (int k = 0; k < nneis; ++k) {
                int node = -1;
                for (int n = 0; n < nodes && node < 0; ++n)
                    if (nodeRef[n] == neis[k]) node = n;
                // A node is taken up before its portal is measured, as in Detour, so the pool runs
                // full at the same point even when many portals turn out too far away.
                if (node < 0) {
                    if (nodes >= poolSize) {
                        handOn = true;
                        return 0;
                    }
                    node = nodes++;
                    nodeRef[node] = neis[k];
                    nodePoly[node] = nullptr;
                    closed[node] = false;
                }
                if (closed[node]) continue;
                float tseg;
                const float distSqr = surfaceSegDist(searchPos, p.xz[j], p.xz[i], tseg);
                // The node stays open, since another edge may still lead to it from within the
                // circle.
                if (distSqr > searchRadSqr) continue;
                // The record is looked up only now, so neighbours that are never entered cost no
                // search.
                const Poly* next = find(neis[k]);
                if (tail - head >= stackSize || !next) {
                    handOn = true;
                    return 0;
                }
                nodePoly[node] = next;
                parent[node] = static_cast<int8_t>(cur);
                closed[node] = true;
                queue[tail++] = node;
            }
        }
    }

    uint32_t status = DT_SUCCESS;
    int n = 0;
    // best is still -1 if the flood met neither the end nor a wall; the result is then the start
    // position with no polygons visited.
    if (best >= 0) {
        int chain[poolSize];
        int len = 0;
        // The parents lead from the last polygon back to the start, so the chain is turned round
        // to list the start first.
        for (int v = best; v >= 0; v = parent[v]) chain[len++] = v;
        while (len > 0) {
            visited[n++] = nodeRef[chain[--len]];
            // A path of 5 polygons with room for 3 keeps the first 3. The flag is also set when
            // the path fits exactly, as Detour does.
            if (n >= maxVisited) {
                status |= DT_BUFFER_TOO_SMALL;
                break;
            }
        }
    }
    dtVcopy(resultPos, bestPos);
    *visitedCount = n;
    return status;
}

// Gives the detail mesh's height at pos, whose y is neither checked nor used. A position outside
// the outline is a failure, and out is written only when a triangle is found.
uint32_t NavSurface::height(uint32_t ref, const float* pos, float* out, bool& handOn) const {
    const Poly* p = find(ref);
    if (!p || !pos || !dtVisfinite2D(pos)) return surfaceFailed;
    if (p->handOn) {
        handOn = true;
        return 0;
    }
    if (!surfaceInside(pos, p->xz, p->vertCount)) return surfaceFailed;
    if (!out) return DT_SUCCESS;
    for (int j = 0; j < p->triCount; ++j) {
        float v[3][3];
        for (int k = 0; k < 3; ++k) {
            // With 5 outline vertices and detailFirst 40, corner 7 is detail vertex 40 + 2 = 42,
            // whose floats start at 126.
            const int at = p->tris[j][k];
            if (at < p->vertCount) {
                v[k][0] = p->xz[at][0];
                v[k][1] = p->height[at];
                v[k][2] = p->xz[at][1];
            } else {
                dtVcopy(v[k], &detailVerts_[(p->detailFirst + static_cast<uint32_t>(at - p->vertCount)) * 3]);
            }
        }
        float h;
        if (surfaceTriangleHeight(pos, v[0], v[1], v[2], h)) {
            *out = h;
            return DT_SUCCESS;
        }
    }
    // Between the triangles (on an edge of a degenerate one): Detour's nearest detail edge.
    handOn = true;
    return 0;
}

uint32_t NavSurface::boundary(uint32_t ref, const float* pos, float* closest) const {
    const Poly* p = find(ref);
    if (!p || !pos || !dtVisfinite(pos) || !closest) return surfaceFailed;
    // As dtDistancePtPolyEdgesSqr: inside by the crossing test, else the nearest point of the
    // nearest edge (edges measured only when outside, where Detour's answer reads them).
    const int nv = p->vertCount;
    // A point inside comes back unchanged, y included; only a point outside gets a height from the
    // edge.
    if (surfaceInside(pos, p->xz, nv)) {
        dtVcopy(closest, pos);
        return DT_SUCCESS;
    }
    float edged[maxVerts], edget[maxVerts];
    // Results are stored under the vertex an edge starts from, so edged[imin] and edget[imin]
    // belong to the edge from imin to the next vertex.
    for (int i = 0, j = nv - 1; i < nv; j = i++) edged[j] = surfaceSegDist(pos, p->xz[j], p->xz[i], edget[j]);
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i)
        if (edged[i] < dmin) {
            dmin = edged[i];
            imin = i;
        }
    // The last edge ends at vertex 0: with 5 vertices, edge 4 runs from 4 to 0.
    const int next = (imin + 1) % nv;
    const float va[3] = {p->xz[imin][0], p->y[imin], p->xz[imin][1]};
    const float vb[3] = {p->xz[next][0], p->y[next], p->xz[next][1]};
    dtVlerp(closest, va, vb, edget[imin]);
    return DT_SUCCESS;
}

#ifndef NDEBUG
namespace {
// Compares bits, not values, so 0 and -0 count as different and even the last digit has to agree.
bool surfaceSameFloats(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0; }
}  // namespace
#endif

// Runs the walk and, if it gives up, lets Detour do the whole move again from the start. By then
// the walk has written nothing but a zero count, so no half result gets through.
uint32_t NavSurface::moveAlongSurface(uint32_t startRef, const float* startPos, const float* endPos,
                                      const dtQueryFilter& filter, float* resultPos, uint32_t* visited,
                                      int* visitedCount, int maxVisited) const {
    bool handOn = tiles_.empty();
    const uint32_t status =
        handOn ? 0 : walk(startRef, startPos, endPos, filter, resultPos, visited, visitedCount, maxVisited, handOn);
    if (handOn) {
        ++handedOn_;
        return query_.moveAlongSurface(startRef, startPos, endPos, &filter, resultPos, visited, visitedCount, maxVisited);
    }
#ifndef NDEBUG
    constexpr int checked = 64;
    // The comparison buffer holds 64 references. A larger limit is not checked, because a smaller
    // one given to Detour could cut the path elsewhere.
    if (maxVisited <= checked) {
        float pos[3] = {0, 0, 0};
        dtPolyRef refs[checked];
        int n = 0;
        const uint32_t theirs = query_.moveAlongSurface(startRef, startPos, endPos, &filter, pos, refs, &n, maxVisited);
        assert(theirs == status && n == *visitedCount && "the surface walk differs from Detour's");
        // Positions and polygons are compared only on success, since a failed walk does not write
        // them.
        assert((dtStatusFailed(status) || (surfaceSameFloats(pos, resultPos, 3) &&
                                           std::memcmp(refs, visited, sizeof(dtPolyRef) * static_cast<size_t>(n)) == 0)) &&
               "the surface walk differs from Detour's");
    }
#endif
    return status;
}

// Same pattern as the move, but handing on depends on the polygon's detail mesh or on a point that
// no triangle covers.
uint32_t NavSurface::getPolyHeight(uint32_t ref, const float* pos, float* out) const {
    bool handOn = tiles_.empty();
    const uint32_t status = handOn ? 0 : height(ref, pos, out, handOn);
    if (handOn) {
        ++handedOn_;
        return query_.getPolyHeight(ref, pos, out);
    }
#ifndef NDEBUG
    float theirs = 0.0f;
    // A null out is passed on as null, so that both sides answer the same question.
    const uint32_t st = query_.getPolyHeight(ref, pos, out ? &theirs : nullptr);
    assert(st == status && (dtStatusFailed(status) || !out || surfaceSameFloats(&theirs, out, 1)) &&
           "the surface height differs from Detour's");
#endif
    return status;
}

// Hands on only when there is no copy at all, because the outline it needs is kept for each
// polygon.
uint32_t NavSurface::closestPointOnPolyBoundary(uint32_t ref, const float* pos, float* closest) const {
    if (tiles_.empty()) {
        ++handedOn_;
        return query_.closestPointOnPolyBoundary(ref, pos, closest);
    }
    const uint32_t status = boundary(ref, pos, closest);
#ifndef NDEBUG
    float theirs[3] = {0, 0, 0};
    const uint32_t st = query_.closestPointOnPolyBoundary(ref, pos, closest ? theirs : nullptr);
    assert(st == status && (dtStatusFailed(status) || surfaceSameFloats(theirs, closest, 3)) &&
           "the surface boundary point differs from Detour's");
#endif
    return status;
}

}  // namespace engine
