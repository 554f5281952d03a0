#include "engine/nav/nav_search.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/testing/lcg.h"

namespace engine {
namespace {

using test::NavFixture;

using engine::test::Lcg;

// A 40 x 40 m floor (several tiles) cluttered with blocks and strips of costly cover, so searches
// cross tile borders and weigh areas against distance, and a second floor out of its reach.
NavGeometry clutteredLevel() {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {20, 0.5f, 20}, 0);
    Lcg r{5};
    for (int i = 0; i < 12; ++i)
        g.addBox({r.range(-18, 18), -0.45f, r.range(-18, 18)}, {r.range(1, 4), 0.5f, r.range(0.5f, 2)},
                 NavFixture::coverArea);
    for (int i = 0; i < 40; ++i)
        g.addBox({r.range(-18, 18), 1.0f, r.range(-18, 18)}, {r.range(0.4f, 2), 1.0f, r.range(0.4f, 2)},
                 NavAreaTable::notWalkable);
    // A smaller floor of its own beyond x = 24, with a wall across most of it.
    g.addBox({30, -0.5f, 0}, {6, 0.5f, 8}, 0);
    g.addBox({30, 1.0f, -1.5f}, {4, 1.0f, 0.5f}, NavAreaTable::notWalkable);
    return g;
}

struct DetourMesh {
    dtNavMesh* nav = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    ~DetourMesh() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

std::unique_ptr<DetourMesh> load(const NavMeshBlob& blob, int maxNodes) {
    auto m = std::make_unique<DetourMesh>();
    EXPECT_TRUE(loadNavBlob(blob, *m->nav));
    EXPECT_TRUE(dtStatusSucceed(m->query->init(m->nav, maxNodes)));
    return m;
}

// Midpoint of the edge `from` shares with `to` (clamped to the part a neighbour tile shares),
// read from Detour's tile data; false when the two are not linked.
bool portalMidpoint(const dtNavMesh& nav, dtPolyRef from, dtPolyRef to, float* mid) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(nav.getTileAndPolyByRef(from, &tile, &poly))) return false;
    for (unsigned i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
        const dtLink& l = tile->links[i];
        if (l.ref != to) continue;
        const float* a = &tile->verts[poly->verts[l.edge] * 3];
        const float* b = &tile->verts[poly->verts[(l.edge + 1) % poly->vertCount] * 3];
        float left[3], right[3];
        dtVcopy(left, a);
        dtVcopy(right, b);
        if (l.side != 0xff && (l.bmin != 0 || l.bmax != 255)) {
            dtVlerp(left, a, b, l.bmin / 255.0f);
            dtVlerp(right, a, b, l.bmax / 255.0f);
        }
        for (int k = 0; k < 3; ++k) mid[k] = (left[k] + right[k]) * 0.5f;
        return true;
    }
    return false;
}

float areaCostOf(const dtNavMesh& nav, const dtQueryFilter& f, dtPolyRef ref) {
    unsigned char area = 0;
    nav.getPolyArea(ref, &area);
    return f.getAreaCost(area);
}

// Cost of walking a corridor from `a` over its portal midpoints to `b`, each leg weighted by the
// area of the polygon it crosses; -1 when two neighbours in it are not linked.
float walkCost(const dtNavMesh& nav, const dtQueryFilter& f, const dtPolyRef* path, int n, const float* a,
               const float* b) {
    float at[3], cost = 0.0f;
    dtVcopy(at, a);
    for (int i = 0; i + 1 < n; ++i) {
        float mid[3];
        if (!portalMidpoint(nav, path[i], path[i + 1], mid)) return -1.0f;
        cost += dtVdist(at, mid) * areaCostOf(nav, f, path[i]);
        dtVcopy(at, mid);
    }
    return cost + dtVdist(at, b) * areaCostOf(nav, f, path[n - 1]);
}

// The cheapest such walk by plain Dijkstra over (polygon, portal stood at), with no guidance at
// all; -1 when the goal polygon cannot be reached through allowed polygons.
float cheapestWalk(const dtNavMesh& nav, const dtQueryFilter& f, dtPolyRef start, dtPolyRef goal, const float* a,
                   const float* b) {
    struct State {
        dtPolyRef poly;
        float pos[3];
    };
    std::vector<State> states{{start, {a[0], a[1], a[2]}}};
    std::map<std::pair<dtPolyRef, dtPolyRef>, int> portalState;  // (from, to) -> state
    std::vector<float> cost{0.0f};
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    open.push({0.0f, 0});
    float best = -1.0f;
    while (!open.empty()) {
        const auto [c, s] = open.top();
        open.pop();
        if (c > cost[static_cast<size_t>(s)]) continue;
        if (best >= 0.0f && c >= best) break;
        const State here = states[static_cast<size_t>(s)];
        const float scale = areaCostOf(nav, f, here.poly);
        if (here.poly == goal) {
            const float total = c + dtVdist(here.pos, b) * scale;
            if (best < 0.0f || total < best) best = total;
            continue;
        }
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        nav.getTileAndPolyByRef(here.poly, &tile, &poly);
        for (unsigned i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            const dtPolyRef to = tile->links[i].ref;
            const dtMeshTile* toTile = nullptr;
            const dtPoly* toPoly = nullptr;
            if (!to || dtStatusFailed(nav.getTileAndPolyByRef(to, &toTile, &toPoly)) || !(toPoly->flags & f.getIncludeFlags()) ||
                (toPoly->flags & f.getExcludeFlags()))
                continue;
            State next{to, {}};
            portalMidpoint(nav, here.poly, to, next.pos);
            const float nc = c + dtVdist(here.pos, next.pos) * scale;
            auto [it, fresh] = portalState.try_emplace({here.poly, to}, static_cast<int>(states.size()));
            if (fresh) {
                states.push_back(next);
                cost.push_back(FLT_MAX);
            }
            if (nc < cost[static_cast<size_t>(it->second)]) {
                cost[static_cast<size_t>(it->second)] = nc;
                open.push({nc, it->second});
            }
        }
    }
    return best;
}

struct SearchCase {
    const char* name;
    float coverCost;
    unsigned short include;  // filter flags
    float xLo, xHi;          // where both ends are picked
};

// The landmark-guided search must find the cheapest portal walk an unguided search finds, for
// any area costs (cover dearer than the straight distance assumes, or cheaper than the floor),
// and report Partial exactly when the goal cannot be reached.
TEST(NavGraph, FindsTheCheapestWalk) {
    NavConfig config = NavFixture::config();
    const NavMeshBlob blob = bakeNavMesh(clutteredLevel(), config);
    const unsigned short all = 0xffff;
    const unsigned short noCover = static_cast<unsigned short>(all & ~navAreaFlag(NavFixture::coverArea));
    const SearchCase cases[] = {
        {"cover costs 3", 3.0f, all, -19, 19},
        {"cover costs 20", 20.0f, all, -19, 19},
        {"cover cheaper than the floor", 0.5f, all, -19, 19},
        {"cover excluded", 3.0f, noCover, -19, 19},
        // The landmarks stand on the large floor: the small one is searched by distance alone.
        {"on the floor without landmarks", 3.0f, all, 24.5f, 35.5f},
        {"between the two floors", 3.0f, all, -19, 35.5f},
    };
    auto detour = load(blob, 8192);
    // However many landmarks the memory allows, down to none, the walks found are the cheapest.
    NavGraph full(*detour->nav, 8192), few(*detour->nav, 8192, 48 << 10), none(*detour->nav, 8192, 0);
    ASSERT_EQ(full.landmarkCount(), NavGraph::maxLandmarks);
    ASSERT_GT(few.landmarkCount(), 0);
    ASSERT_LT(few.landmarkCount(), NavGraph::maxLandmarks);
    ASSERT_EQ(none.landmarkCount(), 0);
    for (NavGraph* graphPtr : {&full, &few, &none}) {
        for (const SearchCase& c : cases) {
            NavGraph& graph = *graphPtr;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(graph.landmarkCount());
            dtQueryFilter filter;
            filter.setIncludeFlags(c.include);
            for (int a = 0; a < NavAreaTable::count; ++a) filter.setAreaCost(a, config.areas.cost(a));
            filter.setAreaCost(NavFixture::coverArea, c.coverCost);
            dtQueryFilter any;
            Lcg r{17};
            int complete = 0, partial = 0;
            for (int i = 0; i < 150; ++i) {
                const float ext[3] = {2, 2, 2};
                const float a[3] = {r.range(c.xLo, c.xHi), 0, r.range(-7.5f, 7.5f)};
                const float b[3] = {r.range(c.xLo, c.xHi), 0, r.range(-7.5f, 7.5f)};
                dtPolyRef ra = 0, rb = 0;
                float pa[3], pb[3];
                detour->query->findNearestPoly(a, ext, &filter, &ra, pa);
                detour->query->findNearestPoly(b, ext, &any, &rb, pb);
                if (!ra || !rb || ra == rb) continue;
                dtPolyRef got[1024];
                int n = 0;
                const dtStatus st = graph.findPath(ra, rb, pa, pb, filter, got, &n, 1024);
                ASSERT_TRUE(dtStatusSucceed(st)) << "query " << i;
                ASSERT_GT(n, 0);
                EXPECT_EQ(got[0], ra) << "query " << i;
                const float want = cheapestWalk(*detour->nav, filter, ra, rb, pa, pb);
                if (want < 0.0f) {
                    ++partial;
                    EXPECT_TRUE(dtStatusDetail(st, DT_PARTIAL_RESULT)) << "query " << i;
                    EXPECT_GE(walkCost(*detour->nav, filter, got, n, pa, pa), 0.0f) << "query " << i << ": broken corridor";
                    continue;
                }
                ++complete;
                EXPECT_FALSE(dtStatusDetail(st, DT_PARTIAL_RESULT)) << "query " << i;
                EXPECT_EQ(got[n - 1], rb) << "query " << i;
                EXPECT_NEAR(walkCost(*detour->nav, filter, got, n, pa, pb), want, want * 1e-4f + 1e-3f) << "query " << i;
            }
            EXPECT_GT(complete, 60);
            if (c.include != all || c.xHi - c.xLo > 50) {
                EXPECT_GT(partial, 10);
            }
        }
    }
}

// Budgets as Detour's: a search that runs out of nodes ends nearest the goal with the bits saying
// so, and a corridor longer than the buffer keeps its start.
TEST(NavGraph, BudgetsCutTheSearchAndTheCorridor) {
    const NavConfig config = NavFixture::config();
    const NavMeshBlob blob = bakeNavMesh(clutteredLevel(), config);
    auto detour = load(blob, 8192);
    NavGraph roomy(*detour->nav, 8192), tight(*detour->nav, 48);
    dtQueryFilter filter;
    for (int a = 0; a < NavAreaTable::count; ++a) filter.setAreaCost(a, config.areas.cost(a));
    const float ext[3] = {2, 2, 2};
    const float a[3] = {-18, 0, -18}, b[3] = {18, 0, 18};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    detour->query->findNearestPoly(a, ext, &filter, &ra, pa);
    detour->query->findNearestPoly(b, ext, &filter, &rb, pb);
    ASSERT_TRUE(ra && rb);

    dtPolyRef full[1024];
    int nFull = 0;
    ASSERT_EQ(roomy.findPath(ra, rb, pa, pb, filter, full, &nFull, 1024), DT_SUCCESS);
    ASSERT_GT(nFull, 7);

    dtPolyRef cut[7];
    int nCut = 0;
    EXPECT_EQ(roomy.findPath(ra, rb, pa, pb, filter, cut, &nCut, 7), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    ASSERT_EQ(nCut, 7);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(cut[k], full[k]) << "polygon " << k;

    dtPolyRef part[1024];
    int nPart = 0;
    const dtStatus st = tight.findPath(ra, rb, pa, pb, filter, part, &nPart, 1024);
    EXPECT_EQ(st, DT_SUCCESS | DT_PARTIAL_RESULT | DT_OUT_OF_NODES);
    ASSERT_GT(nPart, 1);
    EXPECT_EQ(part[0], ra);
    EXPECT_GE(walkCost(*detour->nav, filter, part, nPart, pa, pa), 0.0f) << "broken corridor";
    // It got on its way: its end is nearer the goal than the start.
    float endMid[3];
    ASSERT_TRUE(portalMidpoint(*detour->nav, part[nPart - 2], part[nPart - 1], endMid));
    EXPECT_LT(dtVdist(endMid, pb), dtVdist(pa, pb));
    EXPECT_LE(tight.reachedCount(), 48);
}

// Ends of partial paths. After a search that reached everything it could, the closest reached
// polygon is the one a flood without search finds, and the corridor kept there costs what a new
// search towards it costs; a search cut short by its budget keeps no corridors.
TEST(NavGraph, PartialEndsWithoutSearchingAgain) {
    const NavConfig config = NavFixture::config();
    const NavMeshBlob blob = bakeNavMesh(clutteredLevel(), config);
    auto detour = load(blob, 8192);
    NavGraph graph(*detour->nav, 1 << 16), tight(*detour->nav, 48);
    struct Case {
        const char* name;
        unsigned short include;
        float goalXLo, goalXHi;  // goals; starts lie on the large floor
    };
    const unsigned short all = 0xffff;
    const Case cases[] = {
        {"goal on the other floor", all, 25, 35},
        {"goal in excluded cover", static_cast<unsigned short>(all & ~navAreaFlag(NavFixture::coverArea)), -19, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dtQueryFilter filter;
        filter.setIncludeFlags(c.include);
        for (int a = 0; a < NavAreaTable::count; ++a) filter.setAreaCost(a, config.areas.cost(a));
        dtQueryFilter any;
        Lcg r{23};
        int checked = 0;
        for (int i = 0; i < 300; ++i) {
            const float ext[3] = {2, 2, 2};
            const float a[3] = {r.range(-19, 19), 0, r.range(-19, 19)};
            const float b[3] = {r.range(c.goalXLo, c.goalXHi), 0, r.range(-7.5f, 7.5f)};
            dtPolyRef ra = 0, rb = 0;
            float pa[3], pb[3];
            detour->query->findNearestPoly(a, ext, &filter, &ra, pa);
            detour->query->findNearestPoly(b, ext, &any, &rb, pb);
            if (!ra || !rb || ra == rb) continue;
            dtPolyRef path[1024];
            int n = 0;
            const dtStatus st = graph.findPath(ra, rb, pa, pb, filter, path, &n, 1024);
            if (!dtStatusDetail(st, DT_PARTIAL_RESULT)) continue;
            ++checked;
            EXPECT_EQ(graph.connected(ra, rb), c.include != all) << "query " << i;
            float reached[3], flooded[3];
            const dtPolyRef best = graph.closestReached(*detour->query, pb, reached);
            ASSERT_NE(best, 0u);
            EXPECT_EQ(graph.closestReachable(*detour->query, ra, filter, pb, flooded), best) << "query " << i;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(flooded[k], reached[k]) << "query " << i;

            dtPolyRef kept[1024], fresh[1024];
            int nKept = 0, nFresh = 0;
            ASSERT_TRUE(graph.corridorTo(best, reached, filter, kept, &nKept, 1024)) << "query " << i;
            EXPECT_EQ(kept[0], ra);
            EXPECT_EQ(kept[nKept - 1], best);
            const float keptCost = walkCost(*detour->nav, filter, kept, nKept, pa, reached);
            ASSERT_EQ(graph.findPath(ra, best, pa, reached, filter, fresh, &nFresh, 1024), DT_SUCCESS);
            const float freshCost = walkCost(*detour->nav, filter, fresh, nFresh, pa, reached);
            EXPECT_NEAR(keptCost, freshCost, freshCost * 1e-4f + 1e-3f) << "query " << i;

            tight.findPath(ra, rb, pa, pb, filter, path, &n, 1024);
            EXPECT_FALSE(tight.corridorTo(best, reached, filter, kept, &nKept, 1024)) << "query " << i;
        }
        EXPECT_GT(checked, 20);
    }
}

// The graph's string pull must give Detour's corners bit for bit: from random spots, from a spot
// right on the first portal (which Detour skips), and into a corner buffer too small to hold them;
// and the same with the portals taken from a memo that every other corridor wrote into before
// (told that nothing of the corridor is kept, then that all of it is).
TEST(NavGraph, StringPullMatchesDetour) {
    const NavConfig config = NavFixture::config();
    const NavMeshBlob blob = bakeNavMesh(clutteredLevel(), config);
    auto detour = load(blob, 8192);
    NavGraph graph(*detour->nav, 8192);
    dtQueryFilter filter;
    for (int a = 0; a < NavAreaTable::count; ++a) filter.setAreaCost(a, config.areas.cost(a));
    Lcg r{29};
    int compared = 0, cut = 0;
    auto memo = std::make_unique<NavGraph::PortalMemo>();
    NavGraph::PortalMemo::Span span;
    for (int i = 0; i < 200; ++i) {
        const float ext[3] = {2, 2, 2};
        const float a[3] = {r.range(-19, 19), 0, r.range(-19, 19)};
        const float b[3] = {r.range(-19, 19), 0, r.range(-19, 19)};
        dtPolyRef ra = 0, rb = 0;
        float pa[3], pb[3];
        detour->query->findNearestPoly(a, ext, &filter, &ra, pa);
        detour->query->findNearestPoly(b, ext, &filter, &rb, pb);
        if (!ra || !rb) continue;
        dtPolyRef path[1024];
        int n = 0;
        graph.findPath(ra, rb, pa, pb, filter, path, &n, 1024);
        float onPortal[3];
        const bool second = n > 1 && portalMidpoint(*detour->nav, path[0], path[1], onPortal);
        for (const float* from : {static_cast<const float*>(pa), second ? static_cast<const float*>(onPortal) : nullptr}) {
            if (!from) continue;
            for (const int maxCorners : {256, 3}) {
                float want[256 * 3], got[256 * 3], s[3], e[3];
                int nWant = 0;
                detour->query->findStraightPath(from, pb, path, n, want, nullptr, nullptr, &nWant, maxCorners);
                ASSERT_TRUE(dtStatusSucceed(detour->query->closestPointOnPolyBoundary(path[0], from, s)));
                ASSERT_TRUE(dtStatusSucceed(detour->query->closestPointOnPolyBoundary(path[n - 1], pb, e)));
                for (const int pass : {0, 1, 2}) {
                    NavGraph::PortalMemo* kept = pass > 0 ? memo.get() : nullptr;
                    span.keepEnd(pass == 1 ? 0 : n);
                    const int nGot = graph.straightPath(s, e, path, n, got, maxCorners, nullptr, kept, kept ? &span : nullptr);
                    ASSERT_EQ(nGot, nWant) << "query " << i << (kept ? " with the memo" : "");
                    for (int k = 0; k < nWant * 3; ++k)
                        ASSERT_EQ(got[k], want[k]) << "query " << i << " value " << k << (kept ? " with the memo" : "");
                }
                ++compared;
                if (maxCorners == 3 && nWant == 3) ++cut;
            }
        }
    }
    EXPECT_GT(compared, 400);
    EXPECT_GT(cut, 50);
}

// A corridor whose neighbours are not linked cannot be pulled: the caller falls back.
TEST(NavGraph, StringPullRejectsBrokenCorridors) {
    const NavMeshBlob blob = bakeNavMesh(NavFixture::geometry(), NavFixture::config());
    auto detour = load(blob, 256);
    NavGraph graph(*detour->nav, 256);
    dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    const float p[3] = {-6, 0, 6}, q[3] = {6, 0, -6};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    detour->query->findNearestPoly(p, ext, &filter, &ra, pa);
    detour->query->findNearestPoly(q, ext, &filter, &rb, pb);
    ASSERT_TRUE(ra && rb && ra != rb);
    const dtPolyRef apart[2] = {ra, rb};
    float corners[8 * 3];
    EXPECT_EQ(graph.straightPath(pa, pb, apart, 2, corners, 8), -1);
    EXPECT_EQ(graph.straightPath(pa, pb, apart, 1, corners, 8), 2);
    NavGraph::PortalMemo memo;
    NavGraph::PortalMemo::Span span;
    EXPECT_EQ(graph.straightPath(pa, pb, apart, 2, corners, 8, nullptr, &memo, &span), -1);
}

TEST(NavGraph, RejectsUnknownPolygonsAndEmptyBuffers) {
    const NavMeshBlob blob = bakeNavMesh(NavFixture::geometry(), NavFixture::config());
    auto detour = load(blob, 256);
    NavGraph graph(*detour->nav, 256);
    dtQueryFilter filter;
    const float p[3] = {-6, 0, 6}, q[3] = {6, 0, -6};
    dtPolyRef ra = 0, rb = 0;
    const float ext[3] = {1, 1, 1};
    float pa[3], pb[3];
    detour->query->findNearestPoly(p, ext, &filter, &ra, pa);
    detour->query->findNearestPoly(q, ext, &filter, &rb, pb);
    ASSERT_TRUE(ra && rb);
    dtPolyRef path[8];
    int n = -1;
    EXPECT_TRUE(dtStatusFailed(graph.findPath(0, rb, pa, pb, filter, path, &n, 8)));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(dtStatusFailed(graph.findPath(ra, rb, pa, pb, filter, path, &n, 0)));
    EXPECT_TRUE(dtStatusSucceed(graph.findPath(ra, ra, pa, pa, filter, path, &n, 8)));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(path[0], ra);
}

}  // namespace
}  // namespace engine
