#include "engine/nav/nav_world.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/nav/nav_avoidance.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/nav_corridor.h"
#include "engine/nav/nav_search.h"
#include "engine/nav/nav_surface.h"

namespace engine {
namespace {

constexpr int maxPathPolys = 1024;     // search result and corridor size
constexpr int maxAgentCorners = NavPath::maxCorners;
constexpr int queryNodes = 8192;      // Detour queries (snapping, rays, agent corridors)
// Path searches: a node per portal, so a search that finds its goal out of reach walks the whole
// reachable part of a mesh of up to this many portals and ends at the truly closest point.
constexpr int searchNodes = 65536;
constexpr float pathReach = 2.0f;      // horizontal half-extent when snapping path ends
constexpr float restSpeed = 0.001f;    // slower than this counts as standing still
constexpr float teleportDistance = 0.5f;  // a followed body this far off the surface walk jumped
constexpr int maxNeighbours = NavVelocitySampler::maxCircles;
constexpr float neighbourRangeScale = 12.0f;
constexpr int unreachableMemory = 8;  // goals found out of reach, remembered for one update
// The corridor's marks: where the kept pull was made, and where the portal memo was last read.
constexpr int pullMark = 0;
constexpr int memoMark = 1;

// Prefetches the compiler keeps. A function that does nothing but prefetch counts as one without
// effects, and the optimizer drops its calls whole: the empty asm after each prefetch is an effect
// it cannot see through.
inline void navPrefetch(const void* p) {
    __builtin_prefetch(p);
    __asm__ __volatile__("" : : "r"(p));
}
inline void navPrefetchForWrite(const void* p) {
    __builtin_prefetch(p, 1);
    __asm__ __volatile__("" : : "r"(p));
}

// Memory handed out one piece after another and given back only all at once: the mesh's tiles,
// and the crowd's records and buffers in creation order. A large crowd's update walks tens of
// megabytes of both; on 4 KB pages each agent costs several address translations that miss, so
// blocks of more than a quarter of a 2 MB page are whole large pages, which they ask the system
// for (where it gives none, they work on small ones just the same). Blocks grow with what was
// taken before, so a crowd grown one agent at a time soon gets large ones too.
class NavArena {
public:
    static constexpr size_t page = size_t{2} << 20;
    static constexpr size_t align = 64;

    NavArena() = default;
    NavArena(const NavArena&) = delete;
    NavArena& operator=(const NavArena&) = delete;
    ~NavArena() {
        for (void* b : blocks_) std::free(b);
    }

    // Room for `bytes` more without a new block in between.
    void reserve(size_t bytes) {
        if (left_ < bytes) grow(bytes);
    }
    void* take(size_t bytes) {
        bytes = (bytes + align - 1) / align * align;
        if (left_ < bytes) grow(bytes);
        void* at = next_;
        next_ += bytes;
        left_ -= bytes;
        return at;
    }

private:
    void grow(size_t bytes) {
        constexpr size_t smallest = size_t{64} << 10;
        size_t size = std::max({bytes, taken_, smallest});
        const bool large = size > page / 4;
        size = large ? (size + page - 1) / page * page : (size + align - 1) / align * align;
        blocks_.reserve(blocks_.size() + 1);
        void* block = std::aligned_alloc(large ? page : align, size);
        if (!block) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (large) madvise(block, size, MADV_HUGEPAGE);  // a hint: refused, the block keeps small pages
#endif
        blocks_.push_back(block);
        next_ = static_cast<unsigned char*>(block);
        left_ = size;
        taken_ += size;
    }

    std::vector<void*> blocks_;
    unsigned char* next_ = nullptr;
    size_t left_ = 0;
    size_t taken_ = 0;  // in all blocks
};

struct BakedNavMesh {
    NavArena tiles;  // the tiles' data
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<NavGraph> graph;  // path searches; reads `nav`, so it goes first
    std::unique_ptr<NavSurface> surface;  // what moves read, copied from `nav`; hands on to `query`
    ~BakedNavMesh() {
        surface.reset();
        graph.reset();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

void toArr(Vector3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 toVec(const float* a) { return {a[0], a[1], a[2]}; }

// Nearest polygon point inside the search box by true 3D distance (Detour's own pick favours
// points above a polygon, and polygons are found by their bounds, which reach past the box).
class NearestQuery final : public dtPolyQuery {
public:
    NearestQuery(const dtNavMeshQuery& q, const float* center, const float* ext) : q_(q) {
        dtVcopy(center_, center);
        dtVcopy(ext_, ext);
    }
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            // The closest point lies over the polygon, so the gap to its outline's box on the
            // ground bounds its distance from below: a polygon that cannot win is not measured.
            float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
            for (int v = 0; v < polys[i]->vertCount; ++v) {
                const float* p = &tile->verts[polys[i]->verts[v] * 3];
                lo[0] = std::min(lo[0], p[0]);
                hi[0] = std::max(hi[0], p[0]);
                lo[1] = std::min(lo[1], p[2]);
                hi[1] = std::max(hi[1], p[2]);
            }
            const float gx = std::max({lo[0] - center_[0], center_[0] - hi[0], 0.0f});
            const float gz = std::max({lo[1] - center_[2], center_[2] - hi[1], 0.0f});
            if (gx > ext_[0] || gz > ext_[2] || gx * gx + gz * gz >= bestD2) continue;
            float c[3];
            bool over = false;
            if (dtStatusFailed(q_.closestPointOnPoly(refs[i], center_, c, &over))) continue;
            if (std::fabs(c[0] - center_[0]) > ext_[0] || std::fabs(c[1] - center_[1]) > ext_[1] ||
                std::fabs(c[2] - center_[2]) > ext_[2])
                continue;
            const float d = dtVdistSqr(c, center_);
            if (d < bestD2) {
                bestD2 = d;
                best = refs[i];
                dtVcopy(bestPos, c);
            }
        }
    }
    float bestD2 = FLT_MAX;
    dtPolyRef best = 0;
    float bestPos[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& q_;
    float center_[3];
    float ext_[3];
};

struct Snap {
    int mesh = -1;
    dtPolyRef ref = 0;
    float pos[3] = {0, 0, 0};
    float d2 = FLT_MAX;
};

// Of the last full string pull, per corner: the corridor index the pull went on from after it
// (read while looking for a turn among the corners) and the length of the leg to it from the
// corner before (read to add up the distance left), side by side.
struct PullStep {
    int apex;
    float leg;
};

// What every update reads comes first and is packed into four cache lines (the corridor's
// bookkeeping and the kept pull's counts included); what only calls between updates and path
// plans read follows, then the filter, the portal memo and the corner list. The kept pull's
// buffers and the corridor's storage follow the record in the same piece of memory.
struct alignas(64) Agent {
    // The filter goes first: of it a move reads only the flags, which end it and so share a
    // cache line with the start of the hot part.
    dtQueryFilter filter;
    bool onMesh = false;
    bool hasRoute = false;
    bool unstacking = false;  // was on one spot with another agent and still overlaps one
    bool cornersDirty = false;
    bool endsAtEnd = false;  // the last corner is the end of the route
    bool tailKept = false;   // `tail` points into the kept pull's corners
    int16_t ncorners = 0;    // at most maxAgentCorners
    int mesh = -1;
    float distanceLeft = 0.0f;
    NavAgentParams p;
    float pos[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};  // reported: displacement / dt; without its height, what the agent steers on from
    float wanted[3] = {0, 0, 0};
    // The corners: the first `headCorners` in `head`, the rest from `tail` on (in the kept pull,
    // whose steps hold the legs between them, or in `corners` when the library found them).
    int8_t headCorners = 0;   // 0 to 2
    uint8_t portalReach = 0;  // portals the last pull to the first turn read (at most 255)
    int16_t turnPortal = -1;  // the memo's portal (from the corridor's end) of that pull's turn, -1: none
    NavGraph::PortalMemo::Span portalsHeld;  // which portals `portals` holds
    float head[6] = {0, 0, 0, 0, 0, 0};
    // The corridor's end point on its last polygon's boundary, for that polygon and target.
    dtPolyRef endRef = 0;  // 0: none
    // The last full string pull (its corners, steps and corridor in the buffers after the
    // record), made towards the end point as it is now: one that changes drops it. A later pull
    // that turns at one of these corners with the same corridor beyond it takes the rest from here.
    struct Pull {
        int16_t count = 0;  // 0: nothing kept
        int16_t npath = 0;
    } pull;
    const float* tail = nullptr;
    float endTarget[3] = {0, 0, 0};
    float endPoint[3] = {0, 0, 0};
    NavCorridor corridor;  // its rarely read part runs past the hot lines
    // Read between updates and by path plans.
    bool used = false;
    bool planning = false;
    bool queued = false;
    NavPathStatus status = NavPathStatus::Invalid;
    uint64_t order = 0;
    float dest[3] = {0, 0, 0};
    NavGraph::PortalMemo portals;  // of the corridor's first stretch, for the pull to its first turn
    // The library's corners, where the graph cannot pull them.
    unsigned char cornerFlags[maxAgentCorners] = {};
    float corners[maxAgentCorners * 3] = {};
    dtPolyRef cornerPolys[maxAgentCorners] = {};

    // The kept pull's buffers.
    float* pullCorners() const { return reinterpret_cast<float*>(slabAt(pullCornersAt())); }
    PullStep* pullSteps() const { return reinterpret_cast<PullStep*>(slabAt(pullStepsAt())); }
    dtPolyRef* pullPath() const { return reinterpret_cast<dtPolyRef*>(slabAt(pullPathAt())); }

    // The record and then its buffers, in one piece of the crowd's memory.
    // Each takes an odd number of cache lines in all: records a whole number of lines apart would
    // fall on a few sets of the cache, a power of two of them, and push each other out.
    static Agent* make(NavArena& arena) {
        auto* slab = static_cast<unsigned char*>(arena.take(bytes()));
        std::memset(slab + pullCornersAt(), 0, corridorAt() - pullCornersAt());
        return new (slab) Agent(slab + corridorAt());
    }
    struct End {  // the memory stays with the arena
        void operator()(Agent* a) const { a->~Agent(); }
    };
    static size_t bytes() { return (lines(slabEnd()) | 1) * NavArena::align; }

private:
    explicit Agent(void* corridorStorage) : corridor(maxPathPolys, corridorStorage) {}
    // Where the record's buffers start in its piece of memory, each on a cache line of its own.
    static constexpr size_t lines(size_t bytes) { return (bytes + NavArena::align - 1) / NavArena::align; }
    static constexpr size_t lined(size_t bytes) { return lines(bytes) * NavArena::align; }
    static size_t pullCornersAt() { return lined(sizeof(Agent)); }
    static size_t pullStepsAt() { return pullCornersAt() + lined(sizeof(float) * maxAgentCorners * 3); }
    static size_t pullPathAt() { return pullStepsAt() + lined(sizeof(PullStep) * maxAgentCorners); }
    static size_t corridorAt() { return pullPathAt() + lined(sizeof(dtPolyRef) * maxPathPolys); }
    static size_t slabEnd() { return corridorAt() + NavCorridor::storageBytes(maxPathPolys); }
    unsigned char* slabAt(size_t offset) const {
        return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(this)) + offset;
    }
};

// The part of a record every update reads, in four cache lines: from the line of the filter's
// flags to the end of the corridor's bookkeeping.
constexpr size_t agentHotFrom = (sizeof(dtQueryFilter) - 1) / 64 * 64;
constexpr size_t agentHotTo = offsetof(Agent, corridor) + NavCorridor::hotBytes();
static_assert(offsetof(Agent, filter) == 0 && agentHotTo - agentHotFrom <= 4 * 64);

const float* agentCornerAt(const Agent& a, int i) { return i < a.headCorners ? a.head + 3 * i : a.tail + 3 * (i - a.headCorners); }

}  // namespace

float NavPath::length() const {
    float len = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) {
        const float d[3] = {corners[i].x - corners[i - 1].x, corners[i].y - corners[i - 1].y,
                            corners[i].z - corners[i - 1].z};
        len += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    return len;
}

struct NavWorld::Impl {
    std::vector<std::unique_ptr<BakedNavMesh>> meshes;  // by id; removed ones are null
    NavAreaTable areas;
    float agentHeight = 2.0f;
    float shift[3] = {0, 0, 0};
    NavArena crowd;  // before the agents, which live in it
    std::vector<std::unique_ptr<Agent, Agent::End>> agents;  // by handle
    std::vector<int> freeAgents;
    std::vector<int> order;  // live agents sorted by creation order
    std::vector<int> queue;  // agents waiting for a path search, first in first out
    NavVelocitySampler avoidance;
    float separation[2] = {0.0f, 0.0f};  // x, z: the way out of the neighbours the moving agent overlaps
    mutable dtPolyRef polys[maxPathPolys];
    mutable float straight[maxAgentCorners * 3];
    mutable int apexes[maxAgentCorners];  // of a full pull, before they go into its steps
    mutable int searchWork = 0;  // nodes opened and polygons flooded by the last search
    int searchBudget = NavWorld::pathBudgetPerUpdate;
    int nodeBudget = NavWorld::nodeBudgetPerUpdate;

    // A goal found out of reach during this update: the reachable point closest to it, for every
    // start the same marking reached (the reachable part of the mesh a search or flood saw).
    struct Unreachable {
        int mesh;
        unsigned short include, exclude;
        dtPolyRef goalRef;
        float goal[3];
        uint32_t stamp;
        dtPolyRef bestRef;
        float end[3];
    };
    mutable Unreachable unreachable[unreachableMemory];
    mutable int unreachableCount = 0;
    mutable int unreachableNext = 0;

    // Agents by ground cell for the neighbour search of avoidance, sorted once per update: the
    // cells of a row lie side by side, so a search reads a few short runs of compact entries and
    // touches no agent record it does not pick. An agent stays listed under the cell it started
    // the update in while its entry follows it; searches widen by the farthest anyone has moved
    // since, so they still see everyone within range.
    struct Near {
        float x, z, y, height;  // where the agent is now
        int mesh, priority;
        int rank;  // place in creation order
        int handle;
    };
    struct NearMotion {  // read only for the picked neighbours
        float vel[3], wanted[3];
        float radius;
    };
    struct Grid {
        float cell = 0.0f;  // 0: not built this update
        int cx0 = 0, cz0 = 0, nx = 0, nz = 0;  // the box of cells holding every listed agent
        float drift = 0.0f;  // farthest a listed agent moved since the grid was built
        std::vector<int> start;  // per cell of the box, row by row, its first entry; one more at the end
        std::vector<Near> near;  // by cell
        std::vector<NearMotion> motion;  // by cell
        std::vector<int> slot;   // per agent handle: its entry, -1 unlisted
        std::vector<int> stage;   // the listed agents' handles in creation order, while sorting
        std::vector<int> stageRank;
        std::vector<int> cellOf;
    } grid;
    // Per agent handle, what the grid lists of it, kept current by every call that changes it
    // (the update's moves included), so that building the grid reads one line per agent instead
    // of its record.
    struct alignas(64) Listing {
        float x = 0.0f, z = 0.0f, y = 0.0f, height = 0.0f;
        int mesh = -1;  // -1: off the mesh
        int priority = 0;
        int avoidance = 0;  // 1: it avoids others, within a range that grows with its radius
        NearMotion motion{};
    };
    std::vector<Listing> listings;

    void toInternal(Vector3 v, float out[3]) const {
        out[0] = v.x - shift[0];
        out[1] = v.y - shift[1];
        out[2] = v.z - shift[2];
    }
    Vector3 toWorld(const float* a) const { return {a[0] + shift[0], a[1] + shift[1], a[2] + shift[2]}; }

    void makeFilter(uint32_t mask, dtQueryFilter& f) const {
        f.setIncludeFlags(navFlagsForMask(mask));
        f.setExcludeFlags(0);
        for (int a = 0; a < NavAreaTable::count; ++a) f.setAreaCost(a, areas.cost(a));
    }

    bool snapOn(int id, const float* c, const float* ext, const dtQueryFilter& f, Snap& best) const {
        const BakedNavMesh* m = meshes[static_cast<size_t>(id)].get();
        if (!m) return false;
        NearestQuery q(*m->query, c, ext);
        m->query->queryPolygons(c, ext, &f, &q);
        if (!q.best || q.bestD2 >= best.d2) return false;
        best.mesh = id;
        best.ref = q.best;
        dtVcopy(best.pos, q.bestPos);
        best.d2 = q.bestD2;
        return true;
    }

    Snap snapAll(const float* c, const float* ext, const dtQueryFilter& f) const {
        Snap best;
        for (size_t i = 0; i < meshes.size(); ++i) snapOn(static_cast<int>(i), c, ext, f, best);
        return best;
    }

    // Searches on one mesh from a snapped start. Leaves the polygons in `polys`.
    NavPathStatus search(int meshId, dtPolyRef startRef, const float* start, const float* to,
                         const dtQueryFilter& f, int& npolys, float* end) const {
        npolys = 0;
        // The end snaps to any area, so a goal in an excluded area reads as Partial, not moved.
        dtQueryFilter any;
        makeFilter(navAnyArea, any);
        const float ext[3] = {pathReach, agentHeight, pathReach};
        Snap goal;
        if (!snapOn(meshId, to, ext, any, goal)) return NavPathStatus::Invalid;
        const BakedNavMesh& m = *meshes[static_cast<size_t>(meshId)];
        searchWork = 0;
        // Known out of reach from here this update: straight for the point found then.
        if (const Unreachable* u = knownUnreachable(meshId, m, startRef, goal, f)) {
            dtVcopy(end, u->end);
            return toPartialEnd(m, startRef, start, u->bestRef, goal.pos, f, npolys, end);
        }
        if (!m.graph->connected(startRef, goal.ref)) {
            // The goal lies in another part of the mesh: no search can reach it, so go straight
            // for the reachable point closest to it.
            const dtPolyRef bestRef = m.graph->closestReachable(*m.query, startRef, f, goal.pos, end);
            searchWork += m.graph->floodedCount();
            if (!bestRef) return NavPathStatus::Invalid;
            rememberUnreachable(meshId, m, goal, f, bestRef, end);
            return toPartialEnd(m, startRef, start, bestRef, goal.pos, f, npolys, end);
        }
        const dtStatus st = m.graph->findPath(startRef, goal.ref, start, goal.pos, f, polys, &npolys, maxPathPolys);
        searchWork += m.graph->reachedCount();
        if (dtStatusFailed(st) || npolys == 0) return NavPathStatus::Invalid;
        if (polys[npolys - 1] == goal.ref && !dtStatusDetail(st, DT_PARTIAL_RESULT)) {
            dtVcopy(end, goal.pos);
            return NavPathStatus::Complete;
        }
        // The search stops at the portal that came closest; the reachable point closest to the
        // goal is found among every polygon it reached.
        const dtPolyRef bestRef = m.graph->closestReached(*m.query, goal.pos, end);
        if (!bestRef) return NavPathStatus::Invalid;
        // A search that settled reached everything reachable: what it found holds for every
        // start it reached.
        if (m.graph->settled()) rememberUnreachable(meshId, m, goal, f, bestRef, end);
        // Where the search settled every node, the cheapest corridor to that point is at hand;
        // one cut short by its budget keeps its own corridor when that ends there, else only a
        // new search knows the way.
        if (m.graph->corridorTo(bestRef, end, f, polys, &npolys, maxPathPolys) || bestRef == polys[npolys - 1])
            return NavPathStatus::Partial;
        return toPartialEnd(m, startRef, start, bestRef, goal.pos, f, npolys, end);
    }

    const Unreachable* knownUnreachable(int meshId, const BakedNavMesh& m, dtPolyRef startRef, const Snap& goal,
                                        const dtQueryFilter& f) const {
        for (int i = 0; i < unreachableCount; ++i) {
            const Unreachable& u = unreachable[i];
            if (u.mesh == meshId && u.goalRef == goal.ref && u.include == f.getIncludeFlags() &&
                u.exclude == f.getExcludeFlags() && u.goal[0] == goal.pos[0] &&
                u.goal[1] == goal.pos[1] && u.goal[2] == goal.pos[2] && m.graph->marked(startRef, u.stamp))
                return &u;
        }
        return nullptr;
    }

    void rememberUnreachable(int meshId, const BakedNavMesh& m, const Snap& goal, const dtQueryFilter& f, dtPolyRef bestRef,
                             const float* end) const {
        Unreachable& u = unreachable[unreachableNext];
        unreachableNext = (unreachableNext + 1) % unreachableMemory;
        unreachableCount = std::min(unreachableCount + 1, unreachableMemory);
        u.mesh = meshId;
        u.include = f.getIncludeFlags();
        u.exclude = f.getExcludeFlags();
        u.goalRef = goal.ref;
        dtVcopy(u.goal, goal.pos);
        u.stamp = m.graph->markStamp();
        u.bestRef = bestRef;
        dtVcopy(u.end, end);
    }

    // The corridor to `end` in the reachable polygon bestRef, searched anew; where the search runs
    // out of nodes first, it ends at its last polygon's point closest to the goal.
    NavPathStatus toPartialEnd(const BakedNavMesh& m, dtPolyRef startRef, const float* start, dtPolyRef bestRef,
                               const float* goal, const dtQueryFilter& f, int& npolys, float* end) const {
        const dtStatus st = m.graph->findPath(startRef, bestRef, start, end, f, polys, &npolys, maxPathPolys);
        searchWork += m.graph->reachedCount();
        if (dtStatusFailed(st) || npolys == 0) return NavPathStatus::Invalid;
        if (polys[npolys - 1] != bestRef) {
            bool over = false;
            m.query->closestPointOnPoly(polys[npolys - 1], goal, end, &over);
        }
        return NavPathStatus::Partial;
    }

    void writeStraight(int meshId, const float* start, const float* end, int npolys, NavPath& out) const {
        const BakedNavMesh& m = *meshes[static_cast<size_t>(meshId)];
        out.corners.clear();
        if (npolys <= 0) return;
        // Detour's string pull, from the graph's portals (no reference decoding per portal).
        float from[3], to[3];
        int count = 0;
        if (dtStatusSucceed(m.surface->closestPointOnPolyBoundary(polys[0], start, from)) &&
            dtStatusSucceed(m.surface->closestPointOnPolyBoundary(polys[npolys - 1], end, to)))
            count = m.graph->straightPath(from, to, polys, npolys, straight, maxAgentCorners);
        if (count < 0)
            m.query->findStraightPath(start, end, polys, npolys, straight, nullptr, nullptr, &count, maxAgentCorners);
        for (int i = 0; i < count; ++i) out.corners.push_back(toWorld(straight + 3 * i));
    }

    Agent* agent(int h) const {
        if (h < 0 || static_cast<size_t>(h) >= agents.size()) return nullptr;
        Agent* a = agents[static_cast<size_t>(h)].get();
        return a && a->used ? a : nullptr;
    }

    void dropRoute(Agent& a) {
        a.hasRoute = false;
        a.planning = false;
        a.ncorners = 0;
        a.distanceLeft = 0.0f;
        a.cornersDirty = false;
        if (a.onMesh) a.corridor.reset(a.corridor.getFirstPoly(), a.pos);
    }

    void goOffMesh(Agent& a) {
        dropRoute(a);
        a.portalsHeld.clear();  // the next mesh may reuse the references
        a.endRef = 0;
        a.onMesh = false;
        a.mesh = -1;
        a.corridor.reset(0, a.pos);
        std::fill(a.velocity, a.velocity + 3, 0.0f);
        std::fill(a.wanted, a.wanted + 3, 0.0f);
    }

    // The corners of the agent's corridor as dtPathCorridor::findCorners finds them, string-pulled
    // over the graph's portals instead of decoding each polygon; false when the graph cannot tell.
    // Only the pull up to the first turn is made anew each time while the corridor beyond that
    // turn stays as it was: the rest of the corners (and so the distance left) is taken from the
    // last full pull, which gives exactly the same corners.
    bool graphCorners(const BakedNavMesh& m, Agent& a) const {
        const dtPolyRef* path = a.corridor.getPath();
        const int npath = a.corridor.getPathCount();
        float from[3], to[3];
        if (npath <= 0 || dtStatusFailed(m.surface->closestPointOnPolyBoundary(path[0], a.pos, from))) return false;
        const float* target = a.corridor.getTarget();
        if (a.endRef != a.corridor.getLastPoly() || a.endTarget[0] != target[0] ||
            a.endTarget[1] != target[1] || a.endTarget[2] != target[2]) {
            if (dtStatusFailed(m.surface->closestPointOnPolyBoundary(path[npath - 1], target, to))) return false;
            // The kept pull was made towards the old end point.
            if (!(to[0] == a.endPoint[0] && to[1] == a.endPoint[1] && to[2] == a.endPoint[2])) a.pull.count = 0;
            a.endRef = path[npath - 1];
            dtVcopy(a.endTarget, target);
            dtVcopy(a.endPoint, to);
        }
        dtVcopy(to, a.endPoint);
        float head[6];
        int headApexes[2];
        int reach = 0;
        a.portalsHeld.keepEnd(a.corridor.keptEnd(memoMark));
        int count = m.graph->straightPath(from, to, path, npath, head, 2, headApexes, &a.portals, &a.portalsHeld, &reach);
        a.corridor.mark(memoMark);
        a.portalReach = static_cast<uint8_t>(std::min(reach, int{UINT8_MAX}));
        a.turnPortal = -1;
        if (count < 0) return false;
        if (count == 2 && headApexes[1] < npath && headApexes[1] < NavGraph::PortalMemo::slots)
            a.turnPortal = static_cast<int16_t>(npath - 1 - headApexes[1]);
        // The corners: `lead` of them at `leadAt`, the rest from `rest` on.
        int lead = count;
        const float* leadAt = head;
        const float* rest = nullptr;
        Agent::Pull& p = a.pull;
        float* const keptCorners = a.pullCorners();
        PullStep* const steps = a.pullSteps();
        if (count == 2 && headApexes[1] < npath) {
            const float* turn = head + 3;
            const int k = headApexes[1];
            int reuse = -1;
            if (p.count > 0)
                for (int j = 1; j < p.count; ++j) {
                    const int kj = steps[j].apex;
                    if (kj < 0 || kj >= p.npath) continue;
                    const float* c = keptCorners + 3 * j;
                    if (c[0] != turn[0] || c[1] != turn[1] || c[2] != turn[2]) continue;
                    // The corridor beyond the turn must be the kept one; no need to compare where
                    // it has not changed since the pull was kept.
                    if (npath - k != p.npath - kj) break;
                    const int changed = npath - k - 1 - a.corridor.keptEnd(pullMark);
                    if (changed > 0 &&
                        std::memcmp(path + k + 1, a.pullPath() + kj + 1, sizeof(dtPolyRef) * static_cast<size_t>(changed)) != 0)
                        break;
                    reuse = j;
                    break;
                }
            if (reuse >= 0 && 2 + (p.count - reuse - 1) <= maxAgentCorners) {
                lead = 2;
                rest = keptCorners + 3 * (reuse + 1);
                count = 2 + (p.count - reuse - 1);
            } else {
                p.count = 0;  // a pull that fails half-way keeps nothing
                count = m.graph->straightPath(from, to, path, npath, keptCorners, maxAgentCorners, apexes);
                if (count < 0) return false;
                // A pull cut short is not kept, nor one towards an end point that equals nothing.
                const bool whole = count < maxAgentCorners || dtVequal(keptCorners + 3 * (count - 1), to);
                p.count = static_cast<int16_t>(whole && to[0] == to[0] && to[1] == to[1] && to[2] == to[2] ? count : 0);
                p.npath = static_cast<int16_t>(npath);
                std::memcpy(a.pullPath(), path, sizeof(dtPolyRef) * static_cast<size_t>(npath));
                a.corridor.mark(pullMark);
                steps[0] = {apexes[0], 0.0f};
                for (int j = 1; j < count; ++j) steps[j] = {apexes[j], dtVdist(keptCorners + 3 * (j - 1), keptCorners + 3 * j)};
                lead = 0;
                rest = keptCorners;
            }
        }
        auto at = [&](int i) { return i < lead ? leadAt + 3 * i : rest + 3 * (i - lead); };
        const bool reachesEnd = count > 0 && (count < maxAgentCorners || dtVequal(at(count - 1), to));
        // Corners within a centimetre of the agent are behind it.
        int first = 0;
        while (first < count && dtVdist2DSqr(at(first), a.pos) <= 0.01f * 0.01f) ++first;
        a.ncorners = static_cast<int16_t>(count - first);
        a.headCorners = static_cast<int8_t>(std::max(lead - first, 0));
        for (int i = 0; i < a.headCorners; ++i) dtVcopy(a.head + 3 * i, leadAt + 3 * (first + i));
        const int skipped = std::max(first - lead, 0);
        a.tail = rest ? rest + 3 * skipped : nullptr;
        a.tailKept = rest != nullptr;
        a.endsAtEnd = a.ncorners > 0 && reachesEnd;
        return true;
    }

    void refreshCorners(Agent& a) {
        a.cornersDirty = false;
        if (!a.hasRoute || !a.onMesh) {
            a.ncorners = 0;
            a.distanceLeft = 0.0f;
            return;
        }
        const BakedNavMesh& m = *meshes[static_cast<size_t>(a.mesh)];
        if (!graphCorners(m, a)) {
            const int n = a.corridor.findCorners(a.corners, a.cornerFlags, a.cornerPolys, maxAgentCorners, *m.query);
            a.ncorners = static_cast<int16_t>(n);
            a.headCorners = 0;
            a.tail = a.corners;
            a.tailKept = false;
            a.endsAtEnd = n > 0 && (a.cornerFlags[n - 1] & DT_STRAIGHTPATH_END);
        }
        // Leg by leg from the agent; the legs between kept corners were measured with the pull.
        float len = 0.0f;
        const float* prev = a.pos;
        const int lead = std::min(int{a.headCorners}, int{a.ncorners});
        for (int i = 0; i < lead; ++i) {
            len += dtVdist(prev, a.head + 3 * i);
            prev = a.head + 3 * i;
        }
        const int rest = a.ncorners - lead;
        if (rest > 0) {
            len += dtVdist(prev, a.tail);
            if (a.tailKept) {
                const PullStep* legs = a.pullSteps() + (a.tail - a.pullCorners()) / 3;
                for (int k = 1; k < rest; ++k) len += legs[k].leg;
            } else {
                for (int k = 1; k < rest; ++k) len += dtVdist(a.tail + 3 * (k - 1), a.tail + 3 * k);
            }
        }
        a.distanceLeft = len;
    }

    void plan(Agent& a) {
        a.planning = false;
        const BakedNavMesh* m = a.mesh >= 0 ? meshes[static_cast<size_t>(a.mesh)].get() : nullptr;
        if (!m) return;
        int n = 0;
        float end[3];
        const NavPathStatus st = search(a.mesh, a.corridor.getFirstPoly(), a.pos, a.dest, a.filter, n, end);
        a.status = st;
        a.corridor.reset(a.corridor.getFirstPoly(), a.pos);
        if (st == NavPathStatus::Invalid) {
            a.hasRoute = false;
            a.ncorners = 0;
            a.distanceLeft = 0.0f;
            return;
        }
        a.corridor.setCorridor(end, polys, n);
        a.hasRoute = true;
        refreshCorners(a);
    }

    // The crowd's records lie all over the heap and a large crowd's do not stay in cache between
    // updates: the update asks for an agent's hot lines four agents ahead, for what its move
    // reads beyond the record (corridor, kept pull, portal memo) three ahead, for the polygon it
    // stands in, found from the corridor, two ahead, and for that polygon's vertices, first link
    // and detail one ahead; each step reads only what the one before asked for.
    static void prefetchRecord(const Agent& a) {
        const char* p = reinterpret_cast<const char*>(&a);
        for (size_t off = agentHotFrom; off < agentHotTo; off += 64) navPrefetch(p + off);
    }
    // What a move reads beyond the record, a line or two of each: the front of
    // the corridor (which a move changes and the pull to the first turn reads), the memo slots of
    // as many portals as the last such pull read and a few more (counting down from the one of
    // the first portal), the height of its turn, the kept corner a turn is first looked for at
    // and the steps after it (apexes and the legs the distance adds up).
    void prefetchRoute(const Agent& a) const {
        if (!a.onMesh) return;
        const int npath = a.corridor.getPathCount();
        const dtPolyRef* path = a.corridor.getPath();
        navPrefetchForWrite(path);
        if (npath > 16) navPrefetchForWrite(path + 16);
        if (!a.hasRoute || npath <= 0) return;
        navPrefetch(a.pullCorners() + 3);
        const PullStep* steps = a.pullSteps();
        navPrefetch(steps + 1);
        if (a.pull.count > 8) navPrefetch(steps + 9);
        constexpr int memoSlots = NavGraph::PortalMemo::slots;
        const auto* slot = a.portals.slot;
        const int last = npath - std::min(a.portalReach + 3, memoSlots);  // the lowest portal wanted
        for (int k = npath - 1; k > last; k -= 4) navPrefetch(slot + (k & (memoSlots - 1)));
        navPrefetch(slot + (last & (memoSlots - 1)));
        if (a.turnPortal >= 0) navPrefetch(a.portals.height[a.turnPortal % memoSlots]);
    }
    // Once the front of its corridor is at hand: the record of the polygon it stands in, which
    // the move, the height and the pull's start read.
    struct Ground {
        const char* record = nullptr;
    };
    Ground prefetchGround(const Agent& a) const {
        Ground g;
        if (!a.onMesh || a.corridor.getPathCount() <= 0) return g;
        const BakedNavMesh* m = meshes[static_cast<size_t>(a.mesh)].get();
        if (!m) return g;
        g.record = static_cast<const char*>(m->surface->record(a.corridor.getFirstPoly()));
        if (g.record) navPrefetch(g.record);
        return g;
    }
    // One agent later: what the height reads of it.
    static void prefetchGroundData(const Ground& g) {
        if (g.record) navPrefetch(g.record + NavSurface::heightLine);
    }

    // ---------------------------------------------------------------- neighbour grid
    int cellIndex(float v) const { return static_cast<int>(std::floor(v / grid.cell)); }

    // What the agent steers on from: its last velocity on the ground.
    static void steeringVelocity(const Agent& a, float* v) {
        v[0] = a.velocity[0];
        v[1] = 0.0f;
        v[2] = a.velocity[2];
    }
    static void copyListing(const Agent& a, Listing& l) {
        l.x = a.pos[0];
        l.z = a.pos[2];
        l.y = a.pos[1];
        l.height = a.p.height;
        l.mesh = a.onMesh ? a.mesh : -1;
        l.priority = a.p.priority;
        l.avoidance = a.p.avoidance ? 1 : 0;
        steeringVelocity(a, l.motion.vel);
        dtVcopy(l.motion.wanted, a.wanted);
        l.motion.radius = a.p.radius;
    }
    static void copyNear(const Listing& l, Near& e) {
        e.x = l.x;
        e.z = l.z;
        e.y = l.y;
        e.height = l.height;
        e.mesh = l.mesh;
        e.priority = l.priority;
    }
    // After anything changed what the grid lists of an agent.
    void relist(int h) {
        const Agent* a = agent(h);
        if (a) copyListing(*a, listings[static_cast<size_t>(h)]);
    }
    struct Relist {  // relists on the way out of a call, whichever way it leaves
        Impl& w;
        int h;
        ~Relist() { w.relist(h); }
    };

    // Lists every agent on a mesh; cells as large as the widest avoidance range, so a range
    // touches at most three cells a side, in three runs of entries (larger cells where the crowd
    // is spread so far that the box of cells would outgrow it). Grows only when the crowd does.
    void buildGrid() {
        Grid& g = grid;
        g.cell = 0.0f;
        g.drift = 0.0f;
        if (g.slot.size() < agents.size()) g.slot.resize(agents.size());
        if (g.stage.size() < order.size()) {
            g.stage.resize(order.size());
            g.stageRank.resize(order.size());
            g.near.resize(order.size());
            g.motion.resize(order.size());
            g.cellOf.resize(order.size());
        }
        // One pass over the listings, none over the agent records.
        float range = 0.0f;
        float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
        size_t listed = 0;
        for (size_t r = 0; r < order.size(); ++r) {
            if (r + 8 < order.size()) navPrefetch(&listings[static_cast<size_t>(order[r + 8])]);
            const int h = order[r];
            const Listing& l = listings[static_cast<size_t>(h)];
#ifndef NDEBUG
            {
                Listing fresh;
                copyListing(*agents[static_cast<size_t>(h)], fresh);
                assert(std::memcmp(&fresh, &l, offsetof(Listing, motion) + sizeof(NearMotion)) == 0 &&
                       "an agent changed without relisting");
            }
#endif
            g.slot[static_cast<size_t>(h)] = -1;
            if (l.mesh < 0 || !std::isfinite(l.x) || !std::isfinite(l.z)) continue;
            if (l.avoidance) range = std::max(range, l.motion.radius * neighbourRangeScale);
            lo[0] = std::min(lo[0], l.x);
            hi[0] = std::max(hi[0], l.x);
            lo[1] = std::min(lo[1], l.z);
            hi[1] = std::max(hi[1], l.z);
            g.stage[listed] = h;
            g.stageRank[listed] = static_cast<int>(r);
            ++listed;
        }
        if (!(range > 0.0f) || !std::isfinite(range)) return;
        // The box never takes more cells than this, so the cell table grows with the crowd only.
        const size_t maxCells = std::max<size_t>(64, 8 * listed);
        if (g.start.size() < maxCells + 1) g.start.resize(maxCells + 1);
        g.cell = std::max(range, 0.25f);
        for (;;) {
            const double nx = double(std::floor(hi[0] / g.cell)) - double(std::floor(lo[0] / g.cell)) + 1;
            const double nz = double(std::floor(hi[1] / g.cell)) - double(std::floor(lo[1] / g.cell)) + 1;
            if (nx * nz <= double(maxCells)) break;
            g.cell *= 2.0f;
        }
        g.cx0 = cellIndex(lo[0]);
        g.cz0 = cellIndex(lo[1]);
        g.nx = cellIndex(hi[0]) - g.cx0 + 1;
        g.nz = cellIndex(hi[1]) - g.cz0 + 1;
        const size_t cells = static_cast<size_t>(g.nx) * static_cast<size_t>(g.nz);
        // Counting sort by cell, in creation order within a cell.
        std::fill(g.start.begin(), g.start.begin() + static_cast<std::ptrdiff_t>(cells + 1), 0);
        for (size_t i = 0; i < listed; ++i) {
            const Listing& e = listings[static_cast<size_t>(g.stage[i])];
            const int c = (cellIndex(e.z) - g.cz0) * g.nx + (cellIndex(e.x) - g.cx0);
            g.cellOf[i] = c;
            ++g.start[static_cast<size_t>(c) + 1];
        }
        for (size_t c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
        for (size_t i = 0; i < listed; ++i) {
            const int at = g.start[static_cast<size_t>(g.cellOf[i])]++;
            const int h = g.stage[i];
            const Listing& l = listings[static_cast<size_t>(h)];
            Near& e = g.near[static_cast<size_t>(at)];
            copyNear(l, e);
            e.rank = g.stageRank[i];
            e.handle = h;
            g.motion[static_cast<size_t>(at)] = l.motion;
            g.slot[static_cast<size_t>(h)] = at;
        }
        // Each start was moved to its cell's end, which is the next cell's start.
        for (size_t c = cells; c > 0; --c) g.start[c] = g.start[c - 1];
        g.start[0] = 0;
    }

    // After an agent moved: its entry follows it.
    void regrid(const Agent& a, int h) {
        Listing& l = listings[static_cast<size_t>(h)];
        copyListing(a, l);
        if (grid.cell <= 0.0f || !a.onMesh) return;
        const int at = grid.slot[static_cast<size_t>(h)];
        if (at < 0) return;
        Near& e = grid.near[static_cast<size_t>(at)];
        const float dx = a.pos[0] - e.x, dz = a.pos[2] - e.z;
        grid.drift = std::max(grid.drift, std::sqrt(dx * dx + dz * dz) * 1.001f + 1e-4f);
        copyNear(l, e);
        grid.motion[static_cast<size_t>(at)] = l.motion;
    }

    // Where an agent at `at` wanting `mine` sees a neighbour that stands on its very spot and
    // wants `theirs`: a centimetre off it, on the side the neighbour heads for relative to the
    // agent, so each makes way towards its own goal. Two that want the same are told apart by
    // rank instead: each as if a centimetre off the spot in a direction of its own (the golden
    // angle times its rank). Either way the two see each other in opposite directions, any number
    // on one spot spread out, and every replay does the same.
    static void coLocatedOffset(const float* at, const float* mine, const float* theirs, int self, int other,
                                float* pos) {
        constexpr double spread = 0.01;
        constexpr double golden = 2.39996322972865332;
        double dx = double(theirs[0]) - double(mine[0]), dz = double(theirs[2]) - double(mine[2]);
        const double apart = std::sqrt(dx * dx + dz * dz);
        if (apart > 1e-3) {
            dx *= spread / apart;
            dz *= spread / apart;
        } else {
            dx = spread * (std::cos(golden * other) - std::cos(golden * self));
            dz = spread * (std::sin(golden * other) - std::sin(golden * self));
        }
        pos[0] = static_cast<float>(at[0] + dx);
        pos[2] = static_cast<float>(at[2] + dz);
        // Too far out (or two directions too close) to show in a float: one unit of precision.
        if (pos[0] == at[0] && pos[2] == at[2]) pos[0] = std::nextafter(at[0], other > self ? FLT_MAX : -FLT_MAX);
    }

    // Velocity picked by local avoidance among nearby agents of equal or higher importance: the
    // nearest few within range, nearer first and, at equal distance, earlier created first.
    bool avoid(Agent& a, int selfHandle, const float* desired, const float* vel, float* out) {
        separation[0] = separation[1] = 0.0f;
        const bool wasUnstacking = a.unstacking;
        a.unstacking = false;
        if (!a.p.avoidance || grid.cell <= 0.0f) return false;
        const float range = a.p.radius * neighbourRangeScale;
        int found = 0;
        // The nearest so far, nearest first (at equal distance, earlier created first).
        struct Pick {
            float d;
            int rank;
            int entry;
        };
        Pick picks[maxNeighbours];
        // A hair wider than the range, so rounding never drops an agent the distance test keeps.
        const Grid& g = grid;
        const float reach = range * 1.001f + 1e-4f + g.drift;
        // The box in cells, relative to the grid's own box and clipped to it.
        const int x0 = std::max(cellIndex(a.pos[0] - reach) - g.cx0, 0);
        const int x1 = std::min(cellIndex(a.pos[0] + reach) - g.cx0, g.nx - 1);
        const int z0 = std::max(cellIndex(a.pos[2] - reach) - g.cz0, 0);
        const int z1 = std::min(cellIndex(a.pos[2] + reach) - g.cz0, g.nz - 1);
        if (x0 > x1 || z0 > z1) return false;
        const Near* near = g.near.data();
        const int* start = g.start.data();
        // The distance first: it turns away most of those listed nearby.
        const float px = a.pos[0], py = a.pos[1], pz = a.pos[2], range2 = range * range, height = a.p.height;
        const int mesh = a.mesh, priority = a.p.priority;
        auto scan = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const Near& o = near[i];
                const float ox = o.x - px, oz = o.z - pz;
                const float d = ox * ox + oz * oz;
                if (d > range2) continue;
                if (o.handle == selfHandle || o.mesh != mesh || o.priority > priority) continue;
                if (std::fabs(o.y - py) > std::max(height, o.height)) continue;
                // After every pick that is not farther (nor as far and later created); with all
                // places taken, one that would go last stays out and the last drops out.
                const auto after = [&](const Pick& p) { return p.d > d || (p.d == d && p.rank > o.rank); };
                if (found == maxNeighbours && !after(picks[maxNeighbours - 1])) continue;
                int at = std::min(found, maxNeighbours - 1);
                for (; at > 0 && after(picks[at - 1]); --at) picks[at] = picks[at - 1];
                picks[at] = {d, o.rank, i};
                found = std::min(found + 1, maxNeighbours);
            }
        };
        // Cells cx..cx2 of row cz, one run of entries.
        auto row = [&](int cz, int cx, int cx2) {
            cx = std::max(cx, x0);
            cx2 = std::min(cx2, x1);
            if (cz < z0 || cz > z1 || cx > cx2) return;
            const int base = cz * g.nx;
            scan(start[base + cx], start[base + cx2 + 1]);
        };
        // Rings of cells around the agent's own, within the range's box: once the nearest few are
        // found and the next ring lies farther than the farthest of them, no agent beyond can
        // take a place (a crowd is searched only as far as its nearest members).
        const int cx0 = cellIndex(a.pos[0]) - g.cx0, cz0 = cellIndex(a.pos[2]) - g.cz0;
        const int rings = std::max({cx0 - x0, x1 - cx0, cz0 - z0, z1 - cz0});
        for (int r = 0; r <= rings; ++r) {
            if (found == maxNeighbours && r >= 2) {
                const float gap = static_cast<float>(r - 1) * g.cell - 0.01f - g.drift;
                if (gap > 0.0f && gap * gap > picks[maxNeighbours - 1].d) break;
            }
            row(cz0 - r, cx0 - r, cx0 + r);
            if (r == 0) continue;
            row(cz0 + r, cx0 - r, cx0 + r);
            for (int cz = std::max(cz0 - r + 1, z0); cz <= std::min(cz0 + r - 1, z1); ++cz) {
                row(cz, cx0 - r, cx0 - r);
                row(cz, cx0 + r, cx0 + r);
            }
        }
        if (found == 0) return false;
        avoidance.begin(a.pos, a.p.radius, desired);
        const int selfSlot = g.slot[static_cast<size_t>(selfHandle)];
        const int selfRank = selfSlot >= 0 ? near[selfSlot].rank : -1;
        for (int i = 0; i < found; ++i) {
            const Near& o = near[picks[i].entry];
            const NearMotion& m = g.motion[static_cast<size_t>(picks[i].entry)];
            float pos[3] = {o.x, o.y, o.z};
            // A neighbour right on the agent (two spawned at one point) has no direction to pass
            // it by: the sampler would divide by a zero offset and stop both for good. It is seen
            // a hair off the spot instead.
            const bool coLocated = o.x == a.pos[0] && o.z == a.pos[2];
            if (coLocated) {
                coLocatedOffset(a.pos, desired, m.wanted, selfRank, o.rank, pos);
                a.unstacking = true;
                agents[static_cast<size_t>(o.handle)]->unstacking = true;
            }
            avoidance.addCircle(pos, m.radius, m.vel, m.wanted);
            // Avoidance alone keeps two deep in each other crawling side by side: agents that
            // stood on one spot clear half of each overlap themselves (the other clears its own)
            // until they stand free.
            if (!coLocated && !wasUnstacking) continue;
            const float sx = pos[0] - a.pos[0], sz = pos[2] - a.pos[2];
            const float reachBoth = a.p.radius + m.radius;
            const float d2 = sx * sx + sz * sz;
            if (d2 < reachBoth * reachBoth && d2 > 0.0f) {
                a.unstacking = true;
                const float dist = std::sqrt(d2);
                const float k = 0.5f * (reachBoth - dist) / dist;
                separation[0] -= sx * k;
                separation[1] -= sz * k;
            }
        }
        avoidance.sample(a.p.speed, vel, out);
        return true;
    }

    void move(Agent& a, int h, float dt) {
        if (!a.onMesh || dt <= 0.0f) return;
        const BakedNavMesh* m = meshes[static_cast<size_t>(a.mesh)].get();
        if (!m) return;
        if (a.cornersDirty) refreshCorners(a);

        float desired[3] = {0, 0, 0};
        const bool following = a.hasRoute && !a.p.stopped && a.ncorners > 0;
        if (following && a.distanceLeft > a.p.stoppingDistance) {
            float dir[3];
            dtVsub(dir, agentCornerAt(a, 0), a.pos);
            dir[1] = 0.0f;
            const float len = dtVlen(dir);
            if (len > 1e-6f) {
                float speed = a.p.speed;
                if (a.p.autoBraking)
                    speed = std::min(speed, std::sqrt(2.0f * a.p.acceleration * (a.distanceLeft - a.p.stoppingDistance)));
                dtVscale(desired, dir, speed / len);
            }
        }
        dtVcopy(a.wanted, desired);
        float vel[3];
        steeringVelocity(a, vel);
        float steer[3];
        if (!avoid(a, h, desired, vel, steer)) dtVcopy(steer, desired);
        steer[1] = 0.0f;

        float dv[3];
        dtVsub(dv, steer, vel);
        const float maxDv = a.p.acceleration * dt;
        const float dvLen = dtVlen(dv);
        if (dvLen > maxDv) dtVscale(dv, dv, maxDv / dvLen);
        dtVadd(vel, vel, dv);

        // Standing at the end of the route: nothing carries the agent past it.
        if (a.hasRoute && a.ncorners == 0) std::fill(vel, vel + 3, 0.0f);

        float npos[3];
        dtVmad(npos, a.pos, vel, dt);
        // Out of the overlap with agents it stood on one spot with, at no more than half the
        // agent's speed, whatever its route.
        const float sepLen = std::sqrt(separation[0] * separation[0] + separation[1] * separation[1]);
        if (sepLen > 0.0f) {
            const float k = std::min(1.0f, 0.5f * a.p.speed * dt / sepLen);
            npos[0] += separation[0] * k;
            npos[2] += separation[1] * k;
        }
        if (a.hasRoute && a.ncorners == 1 && a.endsAtEnd) {
            const float* last = agentCornerAt(a, 0);
            const float stepLen = dtVlen(vel) * dt;
            if (stepLen > 0.0f && stepLen >= std::sqrt(dtVdist2DSqr(a.pos, last))) dtVcopy(npos, last);
        }
        float before[3];
        dtVcopy(before, a.pos);
        if (dtVdist2DSqr(npos, a.pos) > 0.0f) {
            a.corridor.movePosition(npos, *m->surface, a.filter);
            dtVcopy(a.pos, a.corridor.getPos());
        }
        for (int k = 0; k < 3; ++k) a.velocity[k] = (a.pos[k] - before[k]) / dt;
        if (dtVlen(a.velocity) < restSpeed) std::fill(a.velocity, a.velocity + 3, 0.0f);
        refreshCorners(a);
    }
};

namespace {

// With `arena`, the tiles' data is taken from it (the mesh does not free it).
bool loadNavTiles(const NavMeshBlob& blob, dtNavMesh& nav, NavArena* arena) {
    NavBlobHeader header{};
    if (arena) {
        size_t bytes = 0;
        forEachNavBlobTile(blob, header, [&](const uint8_t*, uint32_t size) {
            bytes += (size_t{size} + NavArena::align - 1) / NavArena::align * NavArena::align;
            return true;
        });
        arena->reserve(bytes);
    }
    bool inited = false;
    const bool ok = forEachNavBlobTile(blob, header, [&](const uint8_t* bytes, uint32_t size) {
        if (!inited) {
            dtNavMeshParams params{};
            dtVcopy(params.orig, header.origin);
            params.tileWidth = header.tileWidth;
            params.tileHeight = header.tileHeight;
            params.maxTiles = header.maxTiles;
            params.maxPolys = header.maxPolys;
            if (dtStatusFailed(nav.init(&params))) return false;
            inited = true;
        }
        auto* data = static_cast<unsigned char*>(arena ? arena->take(size) : dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, bytes, size);
        if (dtStatusFailed(nav.addTile(data, static_cast<int>(size), arena ? 0 : DT_TILE_FREE_DATA, 0, nullptr))) {
            if (!arena) dtFree(data);
            return false;
        }
        return true;
    });
    return ok && inited;
}

}  // namespace

bool loadNavBlob(const NavMeshBlob& blob, dtNavMesh& nav) { return loadNavTiles(blob, nav, nullptr); }

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

int NavWorld::addMesh(const NavMeshBlob& blob) {
    auto mesh = std::make_unique<BakedNavMesh>();
    mesh->nav = dtAllocNavMesh();
    if (!mesh->nav || !loadNavTiles(blob, *mesh->nav, &mesh->tiles)) return -1;
    mesh->query = dtAllocNavMeshQuery();
    if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->nav, queryNodes))) return -1;
    mesh->graph = std::make_unique<NavGraph>(*mesh->nav, searchNodes);
    mesh->surface = std::make_unique<NavSurface>(*mesh->nav, *mesh->query);
    impl_->meshes.push_back(std::move(mesh));
    impl_->unreachableCount = 0;
    return static_cast<int>(impl_->meshes.size() - 1);
}

void NavWorld::removeMesh(int id) {
    if (id < 0 || static_cast<size_t>(id) >= impl_->meshes.size()) return;
    for (int h : impl_->order) {
        Agent& a = *impl_->agents[static_cast<size_t>(h)];
        if (a.mesh == id) {
            impl_->goOffMesh(a);
            impl_->relist(h);
        }
    }
    impl_->meshes[static_cast<size_t>(id)].reset();
    impl_->unreachableCount = 0;
}

int NavWorld::meshCount() const {
    return static_cast<int>(std::count_if(impl_->meshes.begin(), impl_->meshes.end(),
                                          [](const auto& m) { return m != nullptr; }));
}

void NavWorld::setAreas(const NavAreaTable& areas) {
    impl_->areas = areas;
    for (auto& a : impl_->agents)
        if (a && a->used) impl_->makeFilter(a->p.areaMask, a->filter);
}

void NavWorld::setAgentHeight(float height) { impl_->agentHeight = height; }

std::optional<NavPoint> NavWorld::nearestPoint(Vector3 source, float maxDistance, uint32_t mask) const {
    if (!(maxDistance > 0.0f) || mask == 0) return std::nullopt;
    float c[3];
    impl_->toInternal(source, c);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtQueryFilter f;
    impl_->makeFilter(mask, f);
    const Snap s = impl_->snapAll(c, ext, f);
    if (s.mesh < 0 || s.d2 > maxDistance * maxDistance) return std::nullopt;
    NavPoint p;
    p.position = impl_->toWorld(s.pos);
    p.distance = std::sqrt(s.d2);
    unsigned char area = 0;
    impl_->meshes[static_cast<size_t>(s.mesh)]->nav->getPolyArea(s.ref, &area);
    p.area = area;
    return p;
}

bool NavWorld::computePath(Vector3 from, Vector3 to, uint32_t mask, NavPath& out) const {
    out.corners.clear();
    out.status = NavPathStatus::Invalid;
    if (mask == 0) return false;
    float a[3], b[3], end[3];
    impl_->toInternal(from, a);
    impl_->toInternal(to, b);
    dtQueryFilter f;
    impl_->makeFilter(mask, f);
    const float ext[3] = {pathReach, impl_->agentHeight, pathReach};
    const Snap start = impl_->snapAll(a, ext, f);
    if (start.mesh < 0) return false;
    int n = 0;
    out.status = impl_->search(start.mesh, start.ref, start.pos, b, f, n, end);
    if (out.status == NavPathStatus::Invalid) return false;
    impl_->writeStraight(start.mesh, start.pos, end, n, out);
    return true;
}

NavRayHit NavWorld::edgeRay(Vector3 from, Vector3 to, uint32_t mask) const {
    NavRayHit hit;
    float a[3], b[3];
    impl_->toInternal(from, a);
    impl_->toInternal(to, b);
    dtQueryFilter f;
    impl_->makeFilter(mask, f);
    const float ext[3] = {pathReach, impl_->agentHeight, pathReach};
    const Snap start = mask ? impl_->snapAll(a, ext, f) : Snap{};
    if (start.mesh < 0) {
        hit.hit = true;
        hit.position = from;
        return hit;
    }
    dtRaycastHit rh{};
    impl_->meshes[static_cast<size_t>(start.mesh)]->query->raycast(start.ref, start.pos, b, &f, 0, &rh);
    float p[3];
    if (rh.t >= FLT_MAX * 0.5f) {
        dtVcopy(p, b);
    } else {
        hit.hit = true;
        dtVlerp(p, start.pos, b, rh.t);
    }
    hit.position = impl_->toWorld(p);
    hit.distance = dtVdist(start.pos, p);
    return hit;
}

void NavWorld::shiftOrigin(Vector3 offset) {
    impl_->shift[0] += offset.x;
    impl_->shift[1] += offset.y;
    impl_->shift[2] += offset.z;
}

Vector3 NavWorld::origin() const { return toVec(impl_->shift); }

int NavWorld::addAgent(const NavAgentParams& params, uint64_t order) {
    int h;
    if (!impl_->freeAgents.empty()) {
        h = impl_->freeAgents.back();
        impl_->freeAgents.pop_back();
    } else {
        h = static_cast<int>(impl_->agents.size());
        impl_->agents.emplace_back(Agent::make(impl_->crowd));
        impl_->listings.resize(impl_->agents.size());
    }
    Agent& a = *impl_->agents[static_cast<size_t>(h)];
    a.used = true;
    a.order = order;
    a.p = params;
    impl_->makeFilter(params.areaMask, a.filter);
    impl_->goOffMesh(a);
    a.queued = false;
    a.status = NavPathStatus::Invalid;
    auto& ord = impl_->order;
    const auto at = std::upper_bound(ord.begin(), ord.end(), order, [this](uint64_t o, int other) {
        return o < impl_->agents[static_cast<size_t>(other)]->order;
    });
    ord.insert(at, h);
    impl_->relist(h);
    return h;
}

void NavWorld::removeAgent(int h) {
    Agent* a = impl_->agent(h);
    if (!a) return;
    impl_->goOffMesh(*a);
    a->used = false;
    a->queued = false;
    auto& ord = impl_->order;
    ord.erase(std::remove(ord.begin(), ord.end(), h), ord.end());
    auto& q = impl_->queue;
    q.erase(std::remove(q.begin(), q.end(), h), q.end());
    impl_->freeAgents.push_back(h);
}

void NavWorld::reserveAgents(int count) {
    const auto n = static_cast<size_t>(std::max(0, count));
    impl_->order.reserve(n);
    impl_->queue.reserve(n);
    impl_->freeAgents.reserve(n);
    impl_->agents.reserve(n);
    if (n > impl_->agents.size()) impl_->crowd.reserve((n - impl_->agents.size()) * Agent::bytes());
    impl_->listings.reserve(n);
}

void NavWorld::setParams(int h, const NavAgentParams& params) {
    Agent* a = impl_->agent(h);
    if (!a) return;
    const bool maskChanged = a->p.areaMask != params.areaMask;
    a->p = params;
    if (maskChanged) {
        impl_->makeFilter(params.areaMask, a->filter);
        a->cornersDirty = true;
    }
    impl_->relist(h);
}

const NavAgentParams& NavWorld::params(int h) const {
    static const NavAgentParams none;
    const Agent* a = impl_->agent(h);
    return a ? a->p : none;
}

bool NavWorld::place(int h, Vector3 position) {
    Agent* a = impl_->agent(h);
    if (!a) return false;
    const Impl::Relist relisted{*impl_, h};
    float c[3];
    impl_->toInternal(position, c);
    const float ext[3] = {pathReach, a->p.height, pathReach};
    const Snap s = impl_->snapAll(c, ext, a->filter);
    impl_->goOffMesh(*a);
    if (s.mesh < 0) {
        dtVcopy(a->pos, c);
        return false;
    }
    a->onMesh = true;
    a->mesh = s.mesh;
    dtVcopy(a->pos, s.pos);
    a->corridor.reset(s.ref, s.pos);
    return true;
}

bool NavWorld::warp(int h, Vector3 position) {
    Agent* a = impl_->agent(h);
    if (!a) return false;
    float c[3];
    impl_->toInternal(position, c);
    const float ext[3] = {pathReach, a->p.height, pathReach};
    const Snap s = impl_->snapAll(c, ext, a->filter);
    if (s.mesh < 0) return false;
    return place(h, position);
}

void NavWorld::follow(int h, Vector3 position) {
    Agent* a = impl_->agent(h);
    if (!a) return;
    const Impl::Relist relisted{*impl_, h};
    if (!a->onMesh) {
        place(h, position);
        return;
    }
    float c[3];
    impl_->toInternal(position, c);
    if (dtVdistSqr(c, a->pos) < 1e-12f) return;
    const BakedNavMesh& m = *impl_->meshes[static_cast<size_t>(a->mesh)];
    a->corridor.movePosition(c, *m.surface, a->filter);
    dtVcopy(a->pos, a->corridor.getPos());
    impl_->refreshCorners(*a);
    // A body put somewhere the surface does not lead (across a wall, onto another mesh) is
    // snapped there instead, and its destination planned again from the new spot.
    if (dtVdist2DSqr(a->pos, c) > teleportDistance * teleportDistance) {
        const float ext[3] = {pathReach, a->p.height, pathReach};
        const Snap s = impl_->snapAll(c, ext, a->filter);
        if (s.mesh < 0) return;
        const bool replan = a->hasRoute || a->planning;
        const Vector3 destination = impl_->toWorld(a->dest);
        place(h, position);
        if (replan) goTo(h, destination);
    }
}

bool NavWorld::goTo(int h, Vector3 destination) {
    Agent* a = impl_->agent(h);
    if (!a || !a->onMesh) return false;
    impl_->toInternal(destination, a->dest);
    a->planning = true;
    if (!a->queued) {
        a->queued = true;
        impl_->queue.push_back(h);
    }
    return true;
}

void NavWorld::clearRoute(int h) {
    Agent* a = impl_->agent(h);
    if (a) impl_->dropRoute(*a);
}

bool NavWorld::computeAgentPath(int h, Vector3 target, NavPath& out) const {
    out.corners.clear();
    out.status = NavPathStatus::Invalid;
    const Agent* a = impl_->agent(h);
    if (!a || !a->onMesh) return false;
    float b[3], end[3];
    impl_->toInternal(target, b);
    int n = 0;
    out.status = impl_->search(a->mesh, a->corridor.getFirstPoly(), a->pos, b, a->filter, n, end);
    if (out.status == NavPathStatus::Invalid) return false;
    impl_->writeStraight(a->mesh, a->pos, end, n, out);
    return true;
}

NavAgentState NavWorld::state(int h) const {
    NavAgentState s;
    const Agent* a = impl_->agent(h);
    if (!a) return s;
    s.onMesh = a->onMesh;
    s.hasRoute = a->hasRoute;
    s.planning = a->planning;
    s.routeStatus = a->status;
    s.destination = impl_->toWorld(a->dest);
    s.position = impl_->toWorld(a->pos);
    s.velocity = toVec(a->velocity);
    s.wantedVelocity = toVec(a->wanted);
    s.distanceLeft = a->distanceLeft;
    return s;
}

int NavWorld::cornerCount(int h) const {
    const Agent* a = impl_->agent(h);
    if (!a || !a->hasRoute) return 0;
    if (a->cornersDirty) impl_->refreshCorners(*const_cast<Agent*>(a));
    return a->ncorners + 1;
}

Vector3 NavWorld::corner(int h, int i) const {
    const Agent* a = impl_->agent(h);
    if (!a) return {};
    // Past the last corner: the last one (the agent's own position when it has none).
    if (i <= 0 || a->ncorners == 0) return impl_->toWorld(a->pos);
    return impl_->toWorld(agentCornerAt(*a, std::min(i, int{a->ncorners}) - 1));
}

void NavWorld::setVelocity(int h, Vector3 v) {
    Agent* a = impl_->agent(h);
    if (!a) return;
    toArr(v, a->velocity);
    impl_->relist(h);
}

void NavWorld::update(float dt) {
    Impl& w = *impl_;
    w.unreachableCount = 0;
    // Requests in order while the budgets last (always at least one); the rest wait, in order,
    // for the next update.
    int searched = 0;
    int work = 0;
    size_t taken = 0;
    while (taken < w.queue.size() && searched < w.searchBudget && (searched == 0 || work < w.nodeBudget)) {
        Agent* a = w.agent(w.queue[taken++]);
        if (!a || !a->queued) continue;
        a->queued = false;
        if (!a->planning || !a->onMesh) continue;
        w.plan(*a);
        work += w.searchWork;
        ++searched;
    }
    w.queue.erase(w.queue.begin(), w.queue.begin() + static_cast<std::ptrdiff_t>(taken));
    w.buildGrid();
    const size_t n = w.order.size();
    Impl::Ground ground[4] = {};  // the polygons found two agents ahead, read one ahead
    for (size_t i = 0; i < n; ++i) {
        if (i + 4 < n) {
            const auto ahead = static_cast<size_t>(w.order[i + 4]);
            w.prefetchRecord(*w.agents[ahead]);
            navPrefetchForWrite(&w.listings[ahead]);
        }
        if (i + 3 < n) w.prefetchRoute(*w.agents[static_cast<size_t>(w.order[i + 3])]);
        if (i + 2 < n) ground[(i + 2) % 4] = w.prefetchGround(*w.agents[static_cast<size_t>(w.order[i + 2])]);
        if (i + 1 < n) w.prefetchGroundData(ground[(i + 1) % 4]);
        const int h = w.order[i];
        Agent& a = *w.agents[static_cast<size_t>(h)];
        w.move(a, h, dt);
        w.regrid(a, h);
    }
}

void NavWorld::setSearchBudget(int searches, int nodes) {
    impl_->searchBudget = std::max(1, searches);
    impl_->nodeBudget = std::max(1, nodes);
}

int NavWorld::pendingSearches() const {
    int n = 0;
    for (int h : impl_->queue) {
        const Agent* a = impl_->agent(h);
        if (a && a->queued && a->planning) ++n;
    }
    return n;
}

}  // namespace engine
