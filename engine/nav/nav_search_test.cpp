#include "engine/nav/nav_search.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/testing/nav_fixture.h"

namespace engine {
namespace {

using test::NavFixture;

struct Lcg {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// A 40 x 40 m floor (several tiles) cluttered with blocks and strips of costly cover, so searches
// cross tile borders, re-open nodes and weigh areas against distance.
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

struct SearchCase {
    const char* name;
    int maxNodes;
    int maxPath;
    unsigned short include;  // filter flags
};

// The flattened search must pick the very polygons Detour's own search picks (status bits too),
// whatever the budget: routes, partial ends and the golden scene all rest on that.
TEST(NavGraph, SameCorridorsAsDetour) {
    const NavConfig config = NavFixture::config();
    const NavMeshBlob blob = bakeNavMesh(clutteredLevel(), config);
    const SearchCase cases[] = {
        {"roomy budget", 8192, 1024, 0xffff},
        {"node budget runs out", 48, 1024, 0xffff},
        {"corridor longer than the buffer", 8192, 7, 0xffff},
        {"cover excluded", 8192, 1024, static_cast<unsigned short>(0xffff & ~navAreaFlag(NavFixture::coverArea))},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto detour = load(blob, c.maxNodes);
        NavGraph graph(*detour->nav, c.maxNodes);
        dtQueryFilter filter;
        filter.setIncludeFlags(c.include);
        for (int a = 0; a < NavAreaTable::count; ++a) filter.setAreaCost(a, config.areas.cost(a));
        dtQueryFilter any;
        Lcg r{17};
        int searched = 0, partial = 0;
        for (int i = 0; i < 300; ++i) {
            const float ext[3] = {2, 2, 2};
            const float a[3] = {r.range(-19, 19), 0, r.range(-19, 19)};
            const float b[3] = {r.range(-19, 19), 0, r.range(-19, 19)};
            dtPolyRef ra = 0, rb = 0;
            float pa[3], pb[3];
            detour->query->findNearestPoly(a, ext, &filter, &ra, pa);
            detour->query->findNearestPoly(b, ext, &any, &rb, pb);
            if (!ra || !rb) continue;
            ++searched;
            dtPolyRef want[1024], got[1024];
            int nWant = 0, nGot = 0;
            const dtStatus sWant = detour->query->findPath(ra, rb, pa, pb, &filter, want, &nWant, c.maxPath);
            const dtStatus sGot = graph.findPath(ra, rb, pa, pb, filter, got, &nGot, c.maxPath);
            ASSERT_EQ(sGot, sWant) << "query " << i;
            ASSERT_EQ(nGot, nWant) << "query " << i;
            for (int k = 0; k < nWant; ++k) ASSERT_EQ(got[k], want[k]) << "query " << i << " polygon " << k;
            if (dtStatusDetail(sWant, DT_PARTIAL_RESULT)) ++partial;
            // The partial-path end is picked among the reached polygons: they must be Detour's nodes
            // (Detour leaves its pool as it was when start and end share a polygon).
            if (ra == rb) continue;
            const dtNodePool& pool = *detour->query->getNodePool();
            ASSERT_EQ(graph.reachedCount(), pool.getNodeCount()) << "query " << i;
            for (int k = 0; k < graph.reachedCount(); ++k)
                ASSERT_EQ(graph.reachedRef(k), pool.getNodeAtIdx(static_cast<unsigned>(k + 1))->id) << "query " << i;
        }
        EXPECT_GT(searched, 200);
        if (c.maxNodes < 100) {
            EXPECT_GT(partial, 10);
        }
    }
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
