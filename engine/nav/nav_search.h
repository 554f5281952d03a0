#pragma once
// Path search over one baked mesh. The mesh's polygons and links are flattened once into plain
// arrays, so the search walks arrays instead of decoding polygon references.
//
// The search runs over portals: a node is "standing at the midpoint of the edge crossed from one
// polygon into the next", and a step crosses the polygon just entered to one of its other edges,
// costing the distance between the two midpoints times that polygon's area cost. That graph is
// fixed, so A* over it returns the cheapest such walk (Detour's own search pins each polygon to
// the first edge it was reached by and can miss routes that are much cheaper).
//
// A* is guided by the larger of two lower bounds of the cost left: the straight distance, and a
// landmark bound. For up to 24 far-apart polygons, the cheapest walk from them to every portal is
// computed when the mesh is loaded; the walk from a landmark to the goal is never shorter than
// the walk from the landmark to a portal plus the walk on from it, which bounds the rest around
// obstacles where the straight distance sees none. Both bounds are consistent, so no node is
// expanded twice.
#include <cstddef>
#include <cstdint>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavGraph {
public:
    static constexpr int maxLandmarks = 24;
    // Memory the landmark table may take (4 bytes per landmark and portal): larger meshes get
    // fewer landmarks, and one too large for 4 gets none (the straight distance alone guides it).
    static constexpr size_t defaultLandmarkBytes = size_t{8} << 20;

    // `maxNodes` bounds the nodes a search may open, like the node pool of a Detour query (one
    // node per portal at most: a budget of at least the portal count never runs out).
    NavGraph(const dtNavMesh& mesh, int maxNodes, size_t landmarkBytes = defaultLandmarkBytes);

    int landmarkCount() const { return landmarkCount_; }

    // As dtNavMeshQuery::findPath: the polygon corridor from startRef towards endRef (the
    // cheapest portal walk), ending at the polygon whose portal came closest to the goal when the
    // goal cannot be reached. Returns Detour status bits.
    uint32_t findPath(uint32_t startRef, uint32_t endRef, const float* startPos, const float* endPos,
                      const dtQueryFilter& filter, uint32_t* path, int* pathCount, int maxPath);

    // A corridor's portals kept by its user (an agent) between string pulls, so that a pull along
    // the same corridor reads them from one small table instead of from all over the mesh. Slots
    // count from the corridor's end, which a corridor keeps while its start moves on. The memo
    // does not know the polygons a slot joins: before each pull its user says how much of the
    // corridor's end is as it was at the last one (Span::keepEnd), and only those portals are
    // read from it.
    struct PortalMemo {
        static constexpr int slots = 64;
        // Portal k joins the corridor's polygons k and k - 1 counted from its end (the last is 0),
        // in slot k % slots. What the 2D tests of a pull read, four a cache line; the heights
        // apart, read where a corner is made or two points lie within a hair of each other.
        struct Slot {
            float left[2], right[2];  // x, z
        };
        // Which portals the slots hold, kept by the memo's user beside what it reads anyway.
        struct Span {
            int16_t lo = 0, hi = 0;  // portals lo .. hi - 1 are those of the corridor
            void clear() { lo = hi = 0; }
            // Only the corridor's last `polys` polygons are those of the last pull (each at the
            // same place from the end): the portals beyond them are forgotten.
            void keepEnd(int polys) {
                if (polys < hi) hi = static_cast<int16_t>(polys);
                if (lo > hi) lo = hi;
            }
            // Portal k has just been written into its slot.
            void took(int k) {
                if (lo == hi || k < lo - 1 || k > hi) {
                    lo = static_cast<int16_t>(k);
                    hi = static_cast<int16_t>(k + 1);
                } else if (k == lo - 1) {
                    lo = static_cast<int16_t>(k);
                    if (hi > lo + slots) hi = static_cast<int16_t>(lo + slots);
                } else {
                    hi = static_cast<int16_t>(k + 1);
                    if (lo < hi - slots) lo = static_cast<int16_t>(hi - slots);
                }
            }
        };
        alignas(64) Slot slot[slots];
        float height[slots][2];  // left, right
#ifndef NDEBUG
        uint32_t joins[slots][2] = {};  // the polygons of each slot's portal, checked in test builds
#endif
    };

    // The string-pulled corners of a corridor from `start` to `end` (both already on the
    // corridor's first and last polygon boundaries), exactly as dtNavMeshQuery::findStraightPath
    // without options gives them, from the portals kept here. Writes at most maxCorners corners
    // (x, y, z each) and returns their count; -1 when two neighbours of the corridor are not linked.
    // `cornerApexes`, when given, receives per corner the corridor index the pull went on from
    // after it (-1 for the start, pathCount for the end): the corners after a turn depend on
    // nothing but that turn, the corridor beyond its index and the end.
    // With `memo` and what it holds in `memoSpan`, the portals of the first memo slots' worth of
    // the corridor come from it (and missing ones go into it): the same corners (a path of more
    // than 32,767 polygons is pulled without it);
    // `portalsRead`, when given, receives how far along the corridor's portals the pull read
    // (to the portal of its last turn, or all of them), a hint for what to have at hand next time.
    int straightPath(const float* start, const float* end, const uint32_t* path, int pathCount, float* corners,
                     int maxCorners, int* cornerApexes = nullptr, PortalMemo* memo = nullptr,
                     PortalMemo::Span* memoSpan = nullptr, int* portalsRead = nullptr) const;

    // After a search: the reached polygon holding the point closest to `goal` (3D distance, the
    // lower reference among equals), that point in `closest`; 0 when nothing was reached.
    uint32_t closestReached(const dtNavMeshQuery& query, const float* goal, float* closest);

    // False when no walk can join the two polygons whatever the filter (the mesh has them in
    // separate parts); true does not promise a walk.
    bool connected(uint32_t aRef, uint32_t bRef) const;

    // Without searching: the polygon reachable from startRef through polygons the filter allows
    // that holds the point closest to `goal` (the same pick as closestReached after a search
    // that reached everything), that point in `closest`; 0 for an unknown start.
    uint32_t closestReachable(const dtNavMeshQuery& query, uint32_t startRef, const dtQueryFilter& filter,
                              const float* goal, float* closest);

    // After a search that ran out of open nodes without running out of budget (every reached
    // node then holds its cheapest walk): the cheapest corridor to `pos` in reached polygon `ref`,
    // as a new search towards it would find. False when the last search cannot tell.
    bool corridorTo(uint32_t ref, const float* pos, const dtQueryFilter& filter, uint32_t* path, int* pathCount,
                    int maxPath) const;

    // The nodes the last search opened (its start and a node per portal reached).
    int reachedCount() const { return nodeCount_; }
    // The last search closed every node it reached (nothing cut it short).
    bool settled() const { return settled_; }
    // Polygons the last closestReachable visited.
    int floodedCount() const { return flooded_; }
    // closestReached and closestReachable mark the polygons they look at: the stamp of the last
    // marking, and whether a polygon is still known to have been marked by the one of `stamp`.
    uint32_t markStamp() const { return markGeneration_; }
    bool marked(uint32_t ref, uint32_t stamp) const;

private:
    static constexpr uint32_t noLink = UINT32_MAX;

    struct Link {
        uint32_t to;   // neighbour polygon index
        float mid[3];  // portal midpoint, as Detour computes it from this polygon's edge
    };
    struct Portal {
        float left[3], right[3];  // the crossed edge, seen from the polygon the link leaves
    };
    struct Poly {
        uint32_t firstLink;
        uint16_t flags;
        uint8_t linkCount;
        uint8_t area;
    };
    struct Slot {
        uint32_t stamp;  // `node` is valid while this matches the search generation
        int32_t node;
    };
    struct Node {
        float cost;
        float total;
        float bound;      // lower bound of the cost left from here to the goal
        float closeness;  // straight distance to the goal, picks the end of a partial path
        int parent;       // node index, -1 at the start
        int heapIndex;
        uint32_t poly;    // polygon stood in
        uint32_t link;    // portal stood at (noLink: the start position)
        uint8_t flags;
    };
    struct HeapEntry {
        float total;
        int node;
    };

    int indexOf(uint32_t ref) const;
    const Portal* portalBetween(uint32_t fromRef, uint32_t toRef) const;
    int nodeFor(uint32_t link);
    void push(int node, float total);
    void bubbleUp(int i, HeapEntry e);
    void trickleDown(int i, HeapEntry e);
    uint32_t writePath(int endNode, uint32_t* path, int* pathCount, int maxPath) const;
    void nextMarks();
    void consider(const dtNavMeshQuery& query, uint32_t poly, const float* goal, uint32_t& bestRef, float& bestD2,
                  float* closest) const;
    void buildLandmarks(size_t landmarkBytes);
    void walksFrom(uint32_t poly, std::vector<float>& dist) const;
    bool prepareLandmarks(uint32_t endPoly, const float* endPos);
    float landmarkBound(uint32_t link) const;

    const dtNavMesh& mesh_;
    std::vector<uint32_t> tileStart_;  // first polygon index of each tile slot
    std::vector<uint32_t> refs_;       // polygon index -> reference
    std::vector<Poly> polys_;
    std::vector<Link> links_;
    std::vector<Portal> portals_;      // per link
    std::vector<float> polyBox_;       // per polygon: its outline's box on the ground (x0, z0, x1, z1)
    std::vector<uint32_t> inStart_;    // links entering polygon p: inLinks_[inStart_[p] .. inStart_[p + 1])
    std::vector<uint32_t> inLinks_;

    // Landmark walks, link-major (landmarkDist_[link * landmarkCount_ + k]), over the largest
    // connected part of the mesh; FLT_MAX where a portal cannot be walked to.
    int landmarkCount_ = 0;  // a multiple of 4
    std::vector<float> landmarkDist_;
    std::vector<uint32_t> component_;  // per polygon
    uint32_t landmarkComponent_ = 0;
    float goalWalk_[maxLandmarks] = {};   // per landmark: the cheapest walk to the current goal

    // Search scratch, sized once.
    int maxNodes_ = 1;
    uint32_t generation_ = 0;
    std::vector<Slot> slots_;  // per link
    std::vector<Node> nodes_;
    int nodeCount_ = 0;
    std::vector<HeapEntry> heap_;
    int heapSize_ = 0;
    bool settled_ = false;             // the last search closed every node it reached
    std::vector<uint32_t> polyMark_;   // per polygon, == markGeneration_ once visited
    std::vector<uint32_t> flood_;      // polygons waiting in closestReachable
    uint32_t markGeneration_ = 0;
    int flooded_ = 0;
};

}  // namespace engine
