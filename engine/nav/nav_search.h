#pragma once
// Path search over one baked mesh. The mesh's polygons and links are flattened once into plain
// arrays (neighbour index, crossing state and portal midpoint per link), so the A* loop walks
// arrays instead of decoding polygon references, hashing node lookups and recomputing portals.
// The search expands nodes in exactly the order Detour's findPath does and returns the same
// polygons and status bits, so swapping it in changes no route.
#include <cstddef>
#include <cstdint>
#include <vector>

class dtNavMesh;
class dtQueryFilter;

namespace engine {

class NavGraph {
public:
    // `maxNodes` bounds the search like the node pool of a Detour query of that size.
    NavGraph(const dtNavMesh& mesh, int maxNodes);

    // As dtNavMeshQuery::findPath: the polygon corridor from startRef towards endRef, ending at
    // the node closest to the goal when the goal cannot be reached. Returns Detour status bits.
    uint32_t findPath(uint32_t startRef, uint32_t endRef, const float* startPos, const float* endPos,
                      const dtQueryFilter& filter, uint32_t* path, int* pathCount, int maxPath);

    // The polygons the last search reached (one entry per search node, so a polygon entered
    // from several tile sides appears more than once).
    int reachedCount() const { return nodeCount_; }
    uint32_t reachedRef(int i) const { return refs_[nodes_[static_cast<size_t>(i)].poly]; }

private:
    // Kept small and together: a search touches a polygon's links, flags and node slots at once.
    struct Link {
        uint32_t to;    // neighbour polygon index (low 30 bits) and tile side crossed (top 2 bits:
                        // 0 inside a tile), as Detour keys its nodes by polygon and side
        float mid[3];   // portal midpoint, as Detour computes it from this polygon's edge
    };
    struct alignas(32) Poly {
        uint32_t firstLink;
        uint32_t stamp;      // the node slots are valid while this matches the search generation
        int16_t slots[4];    // node index per crossing state
        uint16_t flags;
        uint8_t linkCount;
        uint8_t area;
    };
    struct Node {
        float pos[3];
        float cost;
        float total;
        float heuristic;  // of `pos`, which never moves once set
        int parent;       // node index, -1 at the start
        int heapIndex;
        uint32_t poly;
        uint8_t flags;
    };
    struct HeapEntry {
        float total;
        int node;
    };

    int indexOf(uint32_t ref) const;
    int nodeFor(uint32_t poly, uint32_t state);
    void bubbleUp(int i, HeapEntry e);
    void trickleDown(int i, HeapEntry e);
    uint32_t writePath(int endNode, uint32_t* path, int* pathCount, int maxPath) const;

    const dtNavMesh& mesh_;
    std::vector<uint32_t> tileStart_;  // first polygon index of each tile slot
    std::vector<uint32_t> refs_;       // polygon index -> reference
    std::vector<Poly> polys_;
    std::vector<Link> links_;

    // Search scratch, sized once.
    int maxNodes_;
    uint32_t generation_ = 0;
    std::vector<Node> nodes_;
    int nodeCount_ = 0;
    std::vector<HeapEntry> heap_;
    int heapSize_ = 0;
};

}  // namespace engine
