#include "engine/nav/nav_search.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstring>
#include <queue>
#include <utility>

namespace engine {
namespace {

// Bounds are scaled slightly down so that rounding never lifts them above the true cost left.
constexpr float boundScale = 0.999f;
constexpr uint8_t nodeOpen = 1;
constexpr uint8_t nodeClosed = 2;

// The edge crossed from `from` to `to`, taken from the first of from's links that leads to `to`
// and clamped to the part of the edge the neighbour tile shares, as Detour does.
void portalEdge(const dtMeshTile& tile, const dtPoly& from, dtPolyRef to, float* left, float* right) {
    const dtLink* link = nullptr;
    for (unsigned i = from.firstLink; i != DT_NULL_LINK; i = tile.links[i].next)
        if (tile.links[i].ref == to) {
            link = &tile.links[i];
            break;
        }
    const int v0 = from.verts[link->edge];
    const int v1 = from.verts[(link->edge + 1) % static_cast<int>(from.vertCount)];
    dtVcopy(left, &tile.verts[v0 * 3]);
    dtVcopy(right, &tile.verts[v1 * 3]);
    if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255)) {
        const float s = 1.0f / 255.0f;
        const float tmin = static_cast<float>(link->bmin) * s;
        const float tmax = static_cast<float>(link->bmax) * s;
        dtVlerp(left, &tile.verts[v0 * 3], &tile.verts[v1 * 3], tmin);
        dtVlerp(right, &tile.verts[v0 * 3], &tile.verts[v1 * 3], tmax);
    }
}

// Appends a corner unless it repeats the last one. True while the walk may go on (the buffer
// has room and this was not the end). A corner the funnel makes at the end point itself is
// repeated by the final append and so dropped there.
bool appendCorner(const float* pos, bool end, float* corners, int& count, int maxCorners, int* apexes, int apex) {
    if (count > 0 && dtVequal(&corners[(count - 1) * 3], pos)) return true;
    dtVcopy(&corners[count * 3], pos);
    if (apexes) apexes[count] = apex;
    ++count;
    return !end && count < maxCorners;
}

}  // namespace

NavGraph::NavGraph(const dtNavMesh& mesh, int maxNodes, size_t landmarkBytes) : mesh_(mesh) {
    const int tiles = mesh.getMaxTiles();
    tileStart_.assign(static_cast<size_t>(tiles), 0);
    uint32_t total = 0;
    for (int t = 0; t < tiles; ++t) {
        tileStart_[static_cast<size_t>(t)] = total;
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile && tile->header) total += static_cast<uint32_t>(tile->header->polyCount);
    }
    refs_.resize(total);
    for (int t = 0; t < tiles; ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p)
            refs_[tileStart_[static_cast<size_t>(t)] + static_cast<uint32_t>(p)] = base | static_cast<dtPolyRef>(p);
    }
    polys_.resize(total);
    polyBox_.resize(static_cast<size_t>(total) * 4);
    polyMark_.assign(total, 0);
    flood_.resize(total);
    for (int t = 0; t < tiles; ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const uint32_t index = tileStart_[static_cast<size_t>(t)] + static_cast<uint32_t>(p);
            const dtPoly& poly = tile->polys[p];
            Poly& out = polys_[index];
            out = Poly{};
            out.firstLink = static_cast<uint32_t>(links_.size());
            out.flags = poly.flags;
            out.area = poly.getArea();
            for (unsigned i = poly.firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
                const dtLink& l = tile->links[i];
                const int to = indexOf(l.ref);
                if (to < 0) continue;  // a null (or foreign) neighbour is never followed
                Portal portal{};
                portalEdge(*tile, poly, l.ref, portal.left, portal.right);
                Link link{};
                for (int k = 0; k < 3; ++k) link.mid[k] = (portal.left[k] + portal.right[k]) * 0.5f;
                link.to = static_cast<uint32_t>(to);
                links_.push_back(link);
                portals_.push_back(portal);
            }
            out.linkCount = static_cast<uint8_t>(links_.size() - out.firstLink);
            float* box = &polyBox_[static_cast<size_t>(index) * 4];
            box[0] = box[1] = FLT_MAX;
            box[2] = box[3] = -FLT_MAX;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* at = &tile->verts[poly.verts[v] * 3];
                box[0] = std::min(box[0], at[0]);
                box[1] = std::min(box[1], at[2]);
                box[2] = std::max(box[2], at[0]);
                box[3] = std::max(box[3], at[2]);
            }
        }
    }
    buildLandmarks(landmarkBytes);
    // A search never needs more nodes than there are portals (plus its start).
    maxNodes_ = static_cast<int>(std::clamp<int64_t>(maxNodes, 1, static_cast<int64_t>(links_.size()) + 1));
    slots_.assign(links_.size(), Slot{0, -1});
    nodes_.resize(static_cast<size_t>(maxNodes_));
    heap_.resize(static_cast<size_t>(maxNodes_) + 1);
}

// The polygon index of a reference, or -1 when the reference names no polygon of this mesh (the
// stored reference carries the tile's salt, so a stale one from a replaced tile fails too).
int NavGraph::indexOf(uint32_t ref) const {
    unsigned salt = 0, tile = 0, poly = 0;
    mesh_.decodePolyId(ref, salt, tile, poly);
    if (!ref || tile >= tileStart_.size()) return -1;
    const size_t index = static_cast<size_t>(tileStart_[tile]) + poly;
    return index < refs_.size() && refs_[index] == ref ? static_cast<int>(index) : -1;
}

const NavGraph::Portal* NavGraph::portalBetween(uint32_t fromRef, uint32_t toRef) const {
    const int fromIndex = indexOf(fromRef), toIndex = indexOf(toRef);
    if (fromIndex < 0 || toIndex < 0) return nullptr;
    const Poly& from = polys_[static_cast<size_t>(fromIndex)];
    const auto to = static_cast<uint32_t>(toIndex);
    for (uint32_t l = from.firstLink; l < from.firstLink + from.linkCount; ++l)
        if (links_[l].to == to) return &portals_[l];
    return nullptr;
}

namespace {

// A point of the funnel: x and z, which its 2D tests read, and where its height is kept, read
// only where a corner is made or two points nearly meet.
struct FunnelPoint {
    float x, z;
    const float* y;
};

// dtTriArea2D of three funnel points, in the same order of operations.
inline float funnelArea(const FunnelPoint& a, const FunnelPoint& b, const FunnelPoint& c) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float acx = c.x - a.x, acz = c.z - a.z;
    return acx * abz - abx * acz;
}

// dtVequal of two funnel points. Adding the heights' square can only make the sum larger, so
// points this far apart on the ground are apart whatever their heights.
[[gnu::always_inline]] inline bool funnelPointsEqual(const FunnelPoint& a, const FunnelPoint& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    if (dx * dx + dz * dz >= dtSqr(1.0f / 16384.0f)) return false;
    const float p0[3] = {a.x, *a.y, a.z}, p1[3] = {b.x, *b.y, b.z};
    return dtVequal(p0, p1);
}

bool appendFunnelCorner(const FunnelPoint& p, float* corners, int& count, int maxCorners, int* apexes, int apex) {
    const float c[3] = {p.x, *p.y, p.z};
    return appendCorner(c, false, corners, count, maxCorners, apexes, apex);
}

// The funnel: the apex stays put while each next portal narrows the wedge between the left and
// right edges; when a portal's side crosses the other edge, that edge's end becomes a corner and
// the walk restarts from the portal after it. `portalAt(i, left, right)` gives the portal from
// the corridor's polygon i to the next (false when they are not linked).
template <class PortalAt>
int pullFunnel(const float* start, const float* end, int pathCount, float* corners, int maxCorners, int* cornerApexes,
               int* portalsRead, PortalAt&& portalAt) {
    if (portalsRead) *portalsRead = 0;
    if (pathCount <= 0 || maxCorners <= 0) return 0;
    int count = 0;
    if (!appendCorner(start, false, corners, count, maxCorners, cornerApexes, -1)) return count;
    if (pathCount > 1) {
        FunnelPoint apex{start[0], start[2], start + 1}, left = apex, right = apex, nextLeft, nextRight;
        const FunnelPoint last{end[0], end[2], end + 1};
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        for (int i = 0; i < pathCount; ++i) {
            if (i + 1 < pathCount) {
                if (!portalAt(i, nextLeft, nextRight)) return -1;
                // Starting right on the first portal: it narrows nothing.
                if (i == 0) {
                    const float l[3] = {nextLeft.x, 0.0f, nextLeft.z}, r[3] = {nextRight.x, 0.0f, nextRight.z};
                    float t = 0.0f;
                    if (dtDistancePtSegSqr2D(start, l, r, t) < 0.001f * 0.001f) continue;
                }
            } else {
                nextLeft = nextRight = last;
            }
            if (funnelArea(apex, right, nextRight) <= 0.0f) {
                if (funnelPointsEqual(apex, right) || funnelArea(apex, left, nextRight) > 0.0f) {
                    right = nextRight;
                    rightIndex = i;
                } else {
                    apex = left;
                    apexIndex = leftIndex;
                    if (!appendFunnelCorner(apex, corners, count, maxCorners, cornerApexes, apexIndex)) {
                        if (portalsRead) *portalsRead = i + 1;
                        return count;
                    }
                    left = right = apex;
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
            if (funnelArea(apex, left, nextLeft) >= 0.0f) {
                if (funnelPointsEqual(apex, left) || funnelArea(apex, right, nextLeft) < 0.0f) {
                    left = nextLeft;
                    leftIndex = i;
                } else {
                    apex = right;
                    apexIndex = rightIndex;
                    if (!appendFunnelCorner(apex, corners, count, maxCorners, cornerApexes, apexIndex)) {
                        if (portalsRead) *portalsRead = i + 1;
                        return count;
                    }
                    left = right = apex;
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    if (portalsRead) *portalsRead = std::max(pathCount - 1, 0);
    appendCorner(end, true, corners, count, maxCorners, cornerApexes, pathCount);
    return count;
}

}  // namespace

int NavGraph::straightPath(const float* start, const float* end, const uint32_t* path, int pathCount, float* corners,
                           int maxCorners, int* cornerApexes, PortalMemo* memo, PortalMemo::Span* memoSpan,
                           int* portalsRead) const {
    auto fromMesh = [&](int i, FunnelPoint& left, FunnelPoint& right) {
        const Portal* portal = portalBetween(path[i], path[i + 1]);
        if (!portal) return false;
        left = {portal->left[0], portal->left[2], portal->left + 1};
        right = {portal->right[0], portal->right[2], portal->right + 1};
        return true;
    };
    assert(!memo == !memoSpan);
    if (!memo || !memoSpan || pathCount > INT16_MAX) return pullFunnel(start, end, pathCount, corners, maxCorners, cornerApexes, portalsRead, fromMesh);
    // The first slots' worth of portals through the memo (each in a slot of its own, so the
    // heights a pull points at stay put), the rest from the mesh.
    auto fromMemo = [&](int i, FunnelPoint& left, FunnelPoint& right) {
        if (i >= PortalMemo::slots) return fromMesh(i, left, right);
        const int k = pathCount - 1 - i;
        const unsigned at = static_cast<unsigned>(k) % PortalMemo::slots;
        PortalMemo::Slot& s = memo->slot[at];
        float* h = memo->height[at];
        if (k < memoSpan->lo || k >= memoSpan->hi) {
            const Portal* portal = portalBetween(path[i], path[i + 1]);
            if (!portal) return false;
            s = {{portal->left[0], portal->left[2]}, {portal->right[0], portal->right[2]}};
            h[0] = portal->left[1];
            h[1] = portal->right[1];
#ifndef NDEBUG
            memo->joins[at][0] = path[i];
            memo->joins[at][1] = path[i + 1];
#endif
            memoSpan->took(k);
        }
        assert(memo->joins[at][0] == path[i] && memo->joins[at][1] == path[i + 1] &&
               "a memo read beyond what its corridor kept");
        left = {s.left[0], s.left[1], h};
        right = {s.right[0], s.right[1], h + 1};
        return true;
    };
    return pullFunnel(start, end, pathCount, corners, maxCorners, cornerApexes, portalsRead, fromMemo);
}

void NavGraph::nextMarks() {
    if (++markGeneration_ == 0) {  // the marks wrapped: forget every old one
        std::fill(polyMark_.begin(), polyMark_.end(), 0u);
        markGeneration_ = 1;
    }
}

// Measures `poly` against the best so far: the lower distance wins, the lower reference among
// equals. The closest point lies over the polygon, so the gap to its box on the ground bounds
// the distance from below, and a polygon that cannot win (nor tie) is not measured.
void NavGraph::consider(const dtNavMeshQuery& query, uint32_t poly, const float* goal, uint32_t& bestRef,
                        float& bestD2, float* closest) const {
    const float* box = &polyBox_[static_cast<size_t>(poly) * 4];
    const float gx = std::max({box[0] - goal[0], goal[0] - box[2], 0.0f});
    const float gz = std::max({box[1] - goal[2], goal[2] - box[3], 0.0f});
    if (gx * gx + gz * gz > bestD2) return;
    float c[3];
    bool over = false;
    if (dtStatusFailed(query.closestPointOnPoly(refs_[poly], goal, c, &over))) return;
    const float d2 = dtVdistSqr(c, goal);
    if (d2 < bestD2 || (d2 == bestD2 && refs_[poly] < bestRef)) {
        bestD2 = d2;
        bestRef = refs_[poly];
        dtVcopy(closest, c);
    }
}

uint32_t NavGraph::closestReached(const dtNavMeshQuery& query, const float* goal, float* closest) {
    nextMarks();
    uint32_t bestRef = 0;
    float bestD2 = FLT_MAX;
    for (int i = 0; i < nodeCount_; ++i) {
        const uint32_t p = nodes_[static_cast<size_t>(i)].poly;
        if (polyMark_[p] == markGeneration_) continue;
        polyMark_[p] = markGeneration_;
        consider(query, p, goal, bestRef, bestD2, closest);
    }
    return bestRef;
}

bool NavGraph::marked(uint32_t ref, uint32_t stamp) const {
    const int p = indexOf(ref);
    return p >= 0 && stamp != 0 && polyMark_[static_cast<size_t>(p)] == stamp;
}

bool NavGraph::connected(uint32_t aRef, uint32_t bRef) const {
    const int a = indexOf(aRef), b = indexOf(bRef);
    return a >= 0 && b >= 0 && component_[static_cast<size_t>(a)] == component_[static_cast<size_t>(b)];
}

uint32_t NavGraph::closestReachable(const dtNavMeshQuery& query, uint32_t startRef, const dtQueryFilter& filter,
                                    const float* goal, float* closest) {
    const int start = indexOf(startRef);
    if (start < 0) return 0;
    const unsigned short include = filter.getIncludeFlags(), exclude = filter.getExcludeFlags();
    nextMarks();
    uint32_t bestRef = 0;
    float bestD2 = FLT_MAX;
    size_t waiting = 0;
    flood_[waiting++] = static_cast<uint32_t>(start);
    polyMark_[static_cast<size_t>(start)] = markGeneration_;
    flooded_ = 0;
    while (waiting > 0) {
        const uint32_t p = flood_[--waiting];
        ++flooded_;
        consider(query, p, goal, bestRef, bestD2, closest);
        const Poly& poly = polys_[p];
        for (uint32_t l = poly.firstLink; l < poly.firstLink + poly.linkCount; ++l) {
            const uint32_t to = links_[l].to;
            const Poly& np = polys_[to];
            if (polyMark_[to] == markGeneration_ || !(np.flags & include) || (np.flags & exclude)) continue;
            polyMark_[to] = markGeneration_;
            flood_[waiting++] = to;  // each polygon waits at most once: the buffer holds them all
        }
    }
    return bestRef;
}

bool NavGraph::corridorTo(uint32_t ref, const float* pos, const dtQueryFilter& filter, uint32_t* path, int* pathCount,
                          int maxPath) const {
    const int target = indexOf(ref);
    if (!settled_ || target < 0 || nodeCount_ == 0 || maxPath <= 0) return false;
    const float scale = filter.getAreaCost(polys_[static_cast<size_t>(target)].area);
    int best = -1;
    float bestCost = FLT_MAX;
    for (int i = 0; i < nodeCount_; ++i) {
        const Node& n = nodes_[static_cast<size_t>(i)];
        if (n.poly != static_cast<uint32_t>(target) || !(n.flags & nodeClosed)) continue;
        // The start node stands at the start position, which the search no longer knows; it is
        // the start polygon's only node, so it wins there unopposed.
        const float cost = n.link == noLink ? 0.0f : n.cost + dtVdist(links_[n.link].mid, pos) * scale;
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    if (best < 0) return false;
    writePath(best, path, pathCount, maxPath);
    return true;
}

// The cheapest unit-cost walks from the portals leaving `poly` to every portal (FLT_MAX where none
// leads). Ties settle by link index, so the result never depends on anything but the mesh.
void NavGraph::walksFrom(uint32_t poly, std::vector<float>& dist) const {
    dist.assign(links_.size(), FLT_MAX);
    using Entry = std::pair<float, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const Poly& src = polys_[poly];
    for (uint32_t l = src.firstLink; l < src.firstLink + src.linkCount; ++l) {
        dist[l] = 0.0f;
        open.push({0.0f, l});
    }
    while (!open.empty()) {
        const auto [d, l] = open.top();
        open.pop();
        if (d > dist[l]) continue;
        const Link& from = links_[l];
        const Poly& q = polys_[from.to];
        for (uint32_t n = q.firstLink; n < q.firstLink + q.linkCount; ++n) {
            const float nd = d + dtVdist(from.mid, links_[n].mid);
            if (nd < dist[n]) {
                dist[n] = nd;
                open.push({nd, n});
            }
        }
    }
}

void NavGraph::buildLandmarks(size_t landmarkBytes) {
    const auto polyCount = static_cast<uint32_t>(polys_.size());
    const auto linkCount = static_cast<uint32_t>(links_.size());
    inStart_.assign(polyCount + 1, 0);
    for (const Link& l : links_) ++inStart_[l.to + 1];
    for (uint32_t p = 0; p < polyCount; ++p) inStart_[p + 1] += inStart_[p];
    inLinks_.resize(linkCount);
    std::vector<uint32_t> owner(linkCount);
    {
        std::vector<uint32_t> fill(inStart_.begin(), inStart_.end() - 1);
        for (uint32_t p = 0; p < polyCount; ++p)
            for (uint32_t l = polys_[p].firstLink; l < polys_[p].firstLink + polys_[p].linkCount; ++l) {
                owner[l] = p;
                inLinks_[fill[links_[l].to]++] = l;
            }
    }
    // Connected parts, following links either way (a tile-border link may lack its twin).
    component_.assign(polyCount, UINT32_MAX);
    std::vector<uint32_t> stack, sizes;
    for (uint32_t p = 0; p < polyCount; ++p) {
        if (component_[p] != UINT32_MAX) continue;
        const auto c = static_cast<uint32_t>(sizes.size());
        sizes.push_back(0);
        component_[p] = c;
        stack.push_back(p);
        while (!stack.empty()) {
            const uint32_t q = stack.back();
            stack.pop_back();
            ++sizes[c];
            auto visit = [&](uint32_t r) {
                if (component_[r] != UINT32_MAX) return;
                component_[r] = c;
                stack.push_back(r);
            };
            for (uint32_t l = polys_[q].firstLink; l < polys_[q].firstLink + polys_[q].linkCount; ++l) visit(links_[l].to);
            for (uint32_t i = inStart_[q]; i < inStart_[q + 1]; ++i) visit(owner[inLinks_[i]]);
        }
    }
    landmarkDist_.clear();
    landmarkCount_ = 0;
    if (linkCount == 0) return;
    const size_t affordable = landmarkBytes / (sizeof(float) * linkCount);
    landmarkCount_ = static_cast<int>(std::min<size_t>(maxLandmarks, affordable / 4 * 4));
    if (landmarkCount_ == 0) return;
    const auto count = static_cast<size_t>(landmarkCount_);
    // Landmarks serve the largest part: each is the polygon walked to farthest from those already
    // chosen, the first the farthest from the part's first polygon.
    landmarkComponent_ = static_cast<uint32_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    uint32_t seed = 0;
    while (component_[seed] != landmarkComponent_) ++seed;
    landmarkDist_.assign(static_cast<size_t>(linkCount) * count, FLT_MAX);
    std::vector<float> walk;
    walksFrom(seed, walk);
    std::vector<float> nearest = walk;
    for (size_t k = 0; k < count; ++k) {
        uint32_t far = UINT32_MAX;
        float farWalk = -1.0f;
        for (uint32_t l = 0; l < linkCount; ++l)
            if (nearest[l] != FLT_MAX && nearest[l] > farWalk) {
                farWalk = nearest[l];
                far = l;
            }
        if (far == UINT32_MAX) break;
        if (k == 0) std::fill(nearest.begin(), nearest.end(), FLT_MAX);
        walksFrom(links_[far].to, walk);
        for (uint32_t l = 0; l < linkCount; ++l) {
            landmarkDist_[static_cast<size_t>(l) * count + k] = walk[l];
            nearest[l] = std::min(nearest[l], walk[l]);
        }
    }
}

// Per landmark, the cheapest walk to the goal: to a portal entering the goal polygon, then
// straight to `endPos`. False when the goal lies outside the landmarks' part of the mesh, which
// leaves the straight distance alone to guide the search.
bool NavGraph::prepareLandmarks(uint32_t endPoly, const float* endPos) {
    if (landmarkDist_.empty() || component_[endPoly] != landmarkComponent_) return false;
    const int count = landmarkCount_;
    std::fill(goalWalk_, goalWalk_ + count, FLT_MAX);
    for (uint32_t i = inStart_[endPoly]; i < inStart_[endPoly + 1]; ++i) {
        const uint32_t l = inLinks_[i];
        const float rest = dtVdist(links_[l].mid, endPos);
        const float* d = &landmarkDist_[static_cast<size_t>(l) * static_cast<size_t>(count)];
        for (int k = 0; k < count; ++k) goalWalk_[k] = std::min(goalWalk_[k], d[k] + rest);
    }
    // A landmark that cannot walk to the goal (a one-way tile border in between) bounds nothing.
    for (int k = 0; k < count; ++k)
        if (goalWalk_[k] == FLT_MAX) goalWalk_[k] = 0.0f;
    return true;
}

// The walk left from portal `link` is at least (landmark to goal) - (landmark to link).
// Four lanes at a time (GCC and Clang map these onto SSE or NEON): this runs for every portal
// a search reaches, and the plain loop is not vectorised at the release settings.
float NavGraph::landmarkBound(uint32_t link) const {
    using Lanes = float __attribute__((vector_size(16)));
    const float* d = &landmarkDist_[static_cast<size_t>(link) * static_cast<size_t>(landmarkCount_)];
    Lanes best = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < landmarkCount_; k += 4) {
        Lanes goal, walked;
        std::memcpy(&goal, goalWalk_ + k, sizeof(goal));
        std::memcpy(&walked, d + k, sizeof(walked));
        const Lanes v = goal - walked;
        best = v > best ? v : best;
    }
    return std::max(std::max(best[0], best[1]), std::max(best[2], best[3]));
}

// The node standing at `link`, made on first use; -1 once the node budget is spent.
int NavGraph::nodeFor(uint32_t link) {
    Slot& s = slots_[link];
    if (s.stamp == generation_) return s.node;
    if (nodeCount_ >= maxNodes_) return -1;
    s.stamp = generation_;
    s.node = nodeCount_++;
    Node& n = nodes_[static_cast<size_t>(s.node)];
    n = Node{};
    n.link = link;
    n.poly = links_[link].to;
    n.parent = -1;
    return s.node;
}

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

void NavGraph::push(int node, float total) {
    Node& n = nodes_[static_cast<size_t>(node)];
    if (n.flags & nodeOpen) {
        bubbleUp(n.heapIndex, {total, node});
    } else {
        n.flags = nodeOpen;
        ++heapSize_;
        bubbleUp(heapSize_ - 1, {total, node});
    }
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
    settled_ = false;
    const int startIndex = indexOf(startRef), endIndex = indexOf(endRef);
    if (startIndex < 0 || endIndex < 0 || maxPath <= 0) return DT_FAILURE | DT_INVALID_PARAM;
    if (startRef == endRef) {
        path[0] = startRef;
        *pathCount = 1;
        return DT_SUCCESS;
    }
    if (++generation_ == 0) {  // the stamps wrapped: forget every old one
        for (Slot& s : slots_) s.stamp = 0;
        generation_ = 1;
    }
    const unsigned short include = filter.getIncludeFlags(), exclude = filter.getExcludeFlags();
    float areaCost[DT_MAX_AREAS];
    float cheapest = FLT_MAX;
    for (int a = 0; a < DT_MAX_AREAS; ++a) {
        areaCost[a] = filter.getAreaCost(a);
        cheapest = std::min(cheapest, areaCost[a]);
    }
    // Every step costs at least its length times the cheapest area cost: the bounds' scale.
    const float scale = std::max(cheapest, 0.0f) * boundScale;

    const auto startPoly = static_cast<uint32_t>(startIndex);
    const auto endPoly = static_cast<uint32_t>(endIndex);
    const bool landmarked = component_[startPoly] == landmarkComponent_ && prepareLandmarks(endPoly, endPos);

    // The start stands at `startPos`; it has no portal, so it takes the node no link can.
    const int start = nodeCount_++;
    {
        Node& s = nodes_[static_cast<size_t>(start)];
        s = Node{};
        s.poly = startPoly;
        s.link = noLink;
        s.parent = -1;
        s.closeness = dtVdist(startPos, endPos);
        s.bound = s.closeness * scale;
        s.total = s.bound;
        push(start, s.total);
    }

    int lastBest = start;
    float lastBestCloseness = nodes_[static_cast<size_t>(start)].closeness;
    bool outOfNodes = false;
    while (heapSize_ > 0) {
        const int best = heap_[0].node;
        --heapSize_;
        if (heapSize_ > 0) trickleDown(0, heap_[static_cast<size_t>(heapSize_)]);
        Node& cur = nodes_[static_cast<size_t>(best)];
        cur.flags = nodeClosed;
        if (cur.poly == endPoly) {
            lastBest = best;
            break;
        }
        const uint32_t backPoly = cur.parent >= 0 ? nodes_[static_cast<size_t>(cur.parent)].poly : UINT32_MAX;
        const Poly& bp = polys_[cur.poly];
        const float stepScale = areaCost[bp.area];
        const float curCost = cur.cost;
        const float* curPos = cur.link == noLink ? startPos : links_[cur.link].mid;
        for (uint32_t li = bp.firstLink, le = bp.firstLink + bp.linkCount; li < le; ++li) {
            const Link& link = links_[li];
            const uint32_t to = link.to;
            if (to == backPoly) continue;
            const Poly& np = polys_[to];
            if (!(np.flags & include) || (np.flags & exclude)) continue;
            const int nIndex = nodeFor(li);
            if (nIndex < 0) {
                outOfNodes = true;
                continue;
            }
            // The node array never grows during a search, so this reference stays valid.
            Node& nn = nodes_[static_cast<size_t>(nIndex)];
            if (nn.flags & nodeClosed) continue;
            const float cost = curCost + dtVdist(curPos, link.mid) * stepScale;
            if (!nn.flags) {
                // A portal into the goal polygon knows its exact rest: straight on to the goal.
                if (to == endPoly) {
                    nn.closeness = 0.0f;
                    nn.bound = dtVdist(link.mid, endPos) * areaCost[np.area];
                } else {
                    nn.closeness = dtVdist(link.mid, endPos);
                    nn.bound = std::max(nn.closeness, landmarked ? landmarkBound(li) : 0.0f) * scale;
                }
            }
            const float total = cost + nn.bound;
            if ((nn.flags & nodeOpen) && total >= nn.total) continue;
            nn.parent = best;
            nn.cost = cost;
            nn.total = total;
            push(nIndex, total);
            if (nn.closeness < lastBestCloseness) {
                lastBestCloseness = nn.closeness;
                lastBest = nIndex;
            }
        }
    }
    settled_ = heapSize_ == 0 && !outOfNodes;
    uint32_t status = writePath(lastBest, path, pathCount, maxPath);
    if (nodes_[static_cast<size_t>(lastBest)].poly != endPoly) status |= DT_PARTIAL_RESULT;
    if (outOfNodes) status |= DT_OUT_OF_NODES;
    return status;
}

}  // namespace engine
