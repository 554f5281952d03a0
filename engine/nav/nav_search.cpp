#include "engine/nav/nav_search.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include <algorithm>

namespace engine {
namespace {

// Detour's heuristic scale: slightly under the straight distance, so it never overestimates.
constexpr float heuristicScale = 0.999f;
constexpr uint8_t nodeOpen = 1;
constexpr uint8_t nodeClosed = 2;
constexpr int statesPerPoly = 4;
constexpr uint32_t stateShift = 30;
constexpr uint32_t polyMask = (1u << stateShift) - 1;

// The portal midpoint between `from` and `to`, taken from the first of from's links that leads to
// `to` and clamped to the part of the edge the neighbour tile shares, as Detour does.
void portalMid(const dtMeshTile& tile, const dtPoly& from, dtPolyRef to, float* mid) {
    const dtLink* link = nullptr;
    for (unsigned i = from.firstLink; i != DT_NULL_LINK; i = tile.links[i].next)
        if (tile.links[i].ref == to) {
            link = &tile.links[i];
            break;
        }
    const int v0 = from.verts[link->edge];
    const int v1 = from.verts[(link->edge + 1) % static_cast<int>(from.vertCount)];
    float left[3], right[3];
    dtVcopy(left, &tile.verts[v0 * 3]);
    dtVcopy(right, &tile.verts[v1 * 3]);
    if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255)) {
        const float s = 1.0f / 255.0f;
        const float tmin = static_cast<float>(link->bmin) * s;
        const float tmax = static_cast<float>(link->bmax) * s;
        dtVlerp(left, &tile.verts[v0 * 3], &tile.verts[v1 * 3], tmin);
        dtVlerp(right, &tile.verts[v0 * 3], &tile.verts[v1 * 3], tmax);
    }
    mid[0] = (left[0] + right[0]) * 0.5f;
    mid[1] = (left[1] + right[1]) * 0.5f;
    mid[2] = (left[2] + right[2]) * 0.5f;
}

}  // namespace

NavGraph::NavGraph(const dtNavMesh& mesh, int maxNodes)
    : mesh_(mesh), maxNodes_(std::clamp(maxNodes, 1, static_cast<int>(INT16_MAX))) {
    const int tiles = mesh.getMaxTiles();
    tileStart_.assign(static_cast<size_t>(tiles), 0);
    uint32_t total = 0;
    for (int t = 0; t < tiles; ++t) {
        tileStart_[static_cast<size_t>(t)] = total;
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile && tile->header) total += static_cast<uint32_t>(tile->header->polyCount);
    }
    refs_.resize(total);
    polys_.resize(total);
    std::vector<uint32_t> sides;  // crossing state per link until the neighbours are indices
    for (int t = 0; t < tiles; ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const uint32_t index = tileStart_[static_cast<size_t>(t)] + static_cast<uint32_t>(p);
            const dtPoly& poly = tile->polys[p];
            refs_[index] = base | static_cast<dtPolyRef>(p);
            Poly& out = polys_[index];
            out = Poly{};
            out.firstLink = static_cast<uint32_t>(links_.size());
            out.flags = poly.flags;
            out.area = poly.getArea();
            for (unsigned i = poly.firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
                const dtLink& l = tile->links[i];
                // A null neighbour is never followed; dropping it here keeps the order of the rest.
                if (!l.ref) continue;
                Link link{};
                portalMid(*tile, poly, l.ref, link.mid);
                link.to = l.ref;  // the reference for now; made an index once every tile is known
                links_.push_back(link);
                sides.push_back(l.side != 0xff ? static_cast<uint32_t>(l.side >> 1) : 0u);
            }
            out.linkCount = static_cast<uint8_t>(links_.size() - out.firstLink);
        }
    }
    for (size_t i = 0; i < links_.size(); ++i)
        links_[i].to = static_cast<uint32_t>(indexOf(links_[i].to)) | (sides[i] << stateShift);
    nodes_.resize(static_cast<size_t>(maxNodes_));
    heap_.resize(static_cast<size_t>(maxNodes_) + 1);
}

int NavGraph::indexOf(uint32_t ref) const {
    unsigned salt = 0, tile = 0, poly = 0;
    mesh_.decodePolyId(ref, salt, tile, poly);
    return static_cast<int>(tileStart_[tile] + poly);
}

// The node of (polygon, state), made on first use; -1 once the node budget is spent.
int NavGraph::nodeFor(uint32_t poly, uint32_t state) {
    Poly& p = polys_[poly];
    if (p.stamp != generation_) {
        p.stamp = generation_;
        std::fill(p.slots, p.slots + statesPerPoly, static_cast<int16_t>(-1));
    }
    int16_t& slot = p.slots[state];
    if (slot >= 0) return slot;
    if (nodeCount_ >= maxNodes_) return -1;
    slot = static_cast<int16_t>(nodeCount_++);
    Node& n = nodes_[static_cast<size_t>(slot)];
    n = Node{};
    n.poly = poly;
    n.parent = -1;
    return slot;
}

// Binary heap on the node total, moving entries exactly as Detour's open list does so that equal
// totals leave it in the same order.
void NavGraph::bubbleUp(int i, HeapEntry e) {
    int parent = (i - 1) / 2;
    while (i > 0 && heap_[static_cast<size_t>(parent)].total > e.total) {
        const HeapEntry& up = heap_[static_cast<size_t>(parent)];
        heap_[static_cast<size_t>(i)] = up;
        nodes_[static_cast<size_t>(up.node)].heapIndex = i;
        i = parent;
        parent = (i - 1) / 2;
    }
    heap_[static_cast<size_t>(i)] = e;
    nodes_[static_cast<size_t>(e.node)].heapIndex = i;
}

void NavGraph::trickleDown(int i, HeapEntry e) {
    int child = i * 2 + 1;
    while (child < heapSize_) {
        if (child + 1 < heapSize_ &&
            heap_[static_cast<size_t>(child)].total > heap_[static_cast<size_t>(child + 1)].total)
            ++child;
        const HeapEntry& up = heap_[static_cast<size_t>(child)];
        heap_[static_cast<size_t>(i)] = up;
        nodes_[static_cast<size_t>(up.node)].heapIndex = i;
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, e);
}

// Writes the polygons from the start to `endNode`; a path longer than the buffer keeps its start.
uint32_t NavGraph::writePath(int endNode, uint32_t* path, int* pathCount, int maxPath) const {
    int length = 0;
    for (int n = endNode; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) ++length;
    int n = endNode;
    int write = length;
    for (; write > maxPath; --write) n = nodes_[static_cast<size_t>(n)].parent;
    for (int i = write - 1; i >= 0; --i) {
        path[i] = refs_[nodes_[static_cast<size_t>(n)].poly];
        n = nodes_[static_cast<size_t>(n)].parent;
    }
    *pathCount = std::min(length, maxPath);
    return length > maxPath ? (DT_SUCCESS | DT_BUFFER_TOO_SMALL) : DT_SUCCESS;
}

uint32_t NavGraph::findPath(uint32_t startRef, uint32_t endRef, const float* startPos, const float* endPos,
                            const dtQueryFilter& filter, uint32_t* path, int* pathCount, int maxPath) {
    *pathCount = 0;
    nodeCount_ = 0;
    heapSize_ = 0;
    if (!mesh_.isValidPolyRef(startRef) || !mesh_.isValidPolyRef(endRef) || maxPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (startRef == endRef) {
        path[0] = startRef;
        *pathCount = 1;
        return DT_SUCCESS;
    }
    if (++generation_ == 0) {  // the stamps wrapped: forget every old one
        for (Poly& p : polys_) p.stamp = 0;
        generation_ = 1;
    }
    const unsigned short include = filter.getIncludeFlags(), exclude = filter.getExcludeFlags();
    float areaCost[DT_MAX_AREAS];
    for (int a = 0; a < DT_MAX_AREAS; ++a) areaCost[a] = filter.getAreaCost(a);

    const uint32_t endPoly = static_cast<uint32_t>(indexOf(endRef));
    const int start = nodeFor(static_cast<uint32_t>(indexOf(startRef)), 0);
    {
        Node& s = nodes_[static_cast<size_t>(start)];
        dtVcopy(s.pos, startPos);
        s.cost = 0.0f;
        s.heuristic = dtVdist(startPos, endPos) * heuristicScale;
        s.total = s.heuristic;
        s.flags = nodeOpen;
        heapSize_ = 1;
        bubbleUp(0, {s.total, start});
    }

    int lastBest = start;
    float lastBestCost = nodes_[static_cast<size_t>(start)].total;
    bool outOfNodes = false;
    while (heapSize_ > 0) {
        const int best = heap_[0].node;
        --heapSize_;
        if (heapSize_ > 0) trickleDown(0, heap_[static_cast<size_t>(heapSize_)]);
        Node& cur = nodes_[static_cast<size_t>(best)];
        cur.flags = static_cast<uint8_t>((cur.flags & ~nodeOpen) | nodeClosed);
        if (cur.poly == endPoly) {
            lastBest = best;
            break;
        }
        const int64_t parentPoly = cur.parent >= 0 ? nodes_[static_cast<size_t>(cur.parent)].poly : -1;
        const Poly& bp = polys_[cur.poly];
        const float stepScale = areaCost[bp.area];
        const float curCost = cur.cost;
        float curPos[3];
        dtVcopy(curPos, cur.pos);
        for (uint32_t li = bp.firstLink, le = bp.firstLink + bp.linkCount; li < le; ++li) {
            const Link& link = links_[li];
            const uint32_t to = link.to & polyMask;
            if (static_cast<int64_t>(to) == parentPoly) continue;
            const Poly& np = polys_[to];
            if (!(np.flags & include) || (np.flags & exclude)) continue;
            const int nIndex = nodeFor(to, link.to >> stateShift);
            if (nIndex < 0) {
                outOfNodes = true;
                continue;
            }
            // The node array never grows during a search, so this reference stays valid.
            Node& nn = nodes_[static_cast<size_t>(nIndex)];
            const bool fresh = !nn.flags;
            if (fresh) dtVcopy(nn.pos, link.mid);
            float cost, heuristic;
            if (to == endPoly) {
                cost = curCost + dtVdist(curPos, nn.pos) * stepScale + dtVdist(nn.pos, endPos) * areaCost[np.area];
                heuristic = 0.0f;
            } else {
                cost = curCost + dtVdist(curPos, nn.pos) * stepScale;
                if (fresh) nn.heuristic = dtVdist(nn.pos, endPos) * heuristicScale;
                heuristic = nn.heuristic;
            }
            const float total = cost + heuristic;
            if ((nn.flags & (nodeOpen | nodeClosed)) && total >= nn.total) continue;
            nn.parent = best;
            nn.cost = cost;
            nn.total = total;
            if (nn.flags & nodeOpen) {
                bubbleUp(nn.heapIndex, {total, nIndex});
            } else {
                nn.flags = nodeOpen;
                ++heapSize_;
                bubbleUp(heapSize_ - 1, {total, nIndex});
            }
            if (heuristic < lastBestCost) {
                lastBestCost = heuristic;
                lastBest = nIndex;
            }
        }
    }
    uint32_t status = writePath(lastBest, path, pathCount, maxPath);
    if (nodes_[static_cast<size_t>(lastBest)].poly != endPoly) status |= DT_PARTIAL_RESULT;
    if (outOfNodes) status |= DT_OUT_OF_NODES;
    return status;
}

}  // namespace engine
