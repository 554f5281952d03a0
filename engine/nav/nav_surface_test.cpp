// The mesh's compact copy against Detour's own queries: walks, heights and boundary points over
// levels of several tiles (blocks, a ramp, cover a filter may turn away) come out bit for bit as
// Detour gives them, the copy answers them itself, and what it hands on (walks larger than
// Detour's node pool or stack) still comes out the same.
#include "engine/nav/nav_surface.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/testing/lcg.h"

namespace engine::nav_surface_test {
namespace {

using engine::test::Lcg;
using engine::test::NavFixture;

struct SurfaceMesh {
    dtNavMesh* nav = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    std::unique_ptr<NavSurface> surface;
    float lo[3], hi[3];  // where points are picked
    ~SurfaceMesh() {
        surface.reset();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

enum class SurfaceLevel { Fixture, BlockedFloor };

std::unique_ptr<SurfaceMesh> surfaceLevel(SurfaceLevel level) {
    auto m = std::make_unique<SurfaceMesh>();
    const bool fixture = level == SurfaceLevel::Fixture;
    const NavMeshBlob blob = bakeNavMesh(fixture ? NavFixture::geometry() : NavFixture::blockedFloor(), NavFixture::config());
    EXPECT_TRUE(loadNavBlob(blob, *m->nav));
    EXPECT_TRUE(dtStatusSucceed(m->query->init(m->nav, 2048)));
    m->surface = std::make_unique<NavSurface>(*m->nav, *m->query);
    const float lo[3] = {fixture ? -10.0f : -20.0f, 0.0f, fixture ? -10.0f : -20.0f};
    const float hi[3] = {fixture ? 31.0f : 20.0f, fixture ? 3.0f : 0.0f, fixture ? 10.0f : 20.0f};
    dtVcopy(m->lo, lo);
    dtVcopy(m->hi, hi);
    return m;
}

bool surfacePick(const SurfaceMesh& m, Lcg& r, const dtQueryFilter& f, dtPolyRef& ref, float* pos) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const float at[3] = {r.range(m.lo[0], m.hi[0]), r.range(m.lo[1], m.hi[1]), r.range(m.lo[2], m.hi[2])};
        const float ext[3] = {2.0f, 4.0f, 2.0f};
        ref = 0;
        if (dtStatusSucceed(m.query->findNearestPoly(at, ext, &f, &ref, pos)) && ref != 0) return true;
    }
    return false;
}

int surfaceBelow(Lcg& r, int n) { return std::min(static_cast<int>(r.next() * static_cast<float>(n)), n - 1); }

bool sameFloats(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * size_t(n)) == 0; }

// One walk, then the height at its end and the boundary point of its start towards the end,
// each by both; the copy's answers must be Detour's to the bit.
void compareWalk(const SurfaceMesh& m, const dtQueryFilter& f, dtPolyRef start, const float* from, const float* to,
                 int maxVisited, const std::string& where) {
    constexpr int most = 32;
    float ours[3] = {7, 7, 7}, theirs[3] = {7, 7, 7};
    dtPolyRef ourRefs[most] = {}, theirRefs[most] = {};
    int nOurs = -1, nTheirs = -1;
    const uint32_t sOurs = m.surface->moveAlongSurface(start, from, to, f, ours, ourRefs, &nOurs, maxVisited);
    const uint32_t sTheirs = m.query->moveAlongSurface(start, from, to, &f, theirs, theirRefs, &nTheirs, maxVisited);
    ASSERT_EQ(sOurs, sTheirs) << where;
    ASSERT_EQ(nOurs, nTheirs) << where;
    ASSERT_TRUE(sameFloats(ours, theirs, 3)) << where << ": " << ours[0] << " " << ours[1] << " " << ours[2] << " vs "
                                             << theirs[0] << " " << theirs[1] << " " << theirs[2];
    ASSERT_EQ(0, std::memcmp(ourRefs, theirRefs, sizeof(dtPolyRef) * most)) << where;
    if (nOurs > 0) {
        const dtPolyRef last = ourRefs[nOurs - 1];
        float hOurs = -1.0f, hTheirs = -1.0f;
        ASSERT_EQ(m.surface->getPolyHeight(last, ours, &hOurs), m.query->getPolyHeight(last, ours, &hTheirs)) << where;
        ASSERT_TRUE(sameFloats(&hOurs, &hTheirs, 1)) << where << ": height " << hOurs << " vs " << hTheirs;
    }
    float bOurs[3] = {7, 7, 7}, bTheirs[3] = {7, 7, 7};
    ASSERT_EQ(m.surface->closestPointOnPolyBoundary(start, to, bOurs), m.query->closestPointOnPolyBoundary(start, to, bTheirs))
        << where;
    ASSERT_TRUE(sameFloats(bOurs, bTheirs, 3)) << where << ": boundary point";
}

struct SurfaceWalkCase {
    const char* name;
    SurfaceLevel level;
    bool noCover;   // the filter turns the cover strips away
    int maxVisited;
    float minLength, maxLength;
    bool handsOn;   // some of these walks are too large for Detour's pool or stack
};

class NavSurfaceWalk : public ::testing::TestWithParam<SurfaceWalkCase> {};

// Walks from random points in random directions: steps as an agent takes them, walks into walls
// and around blocks, onto and along the ramp, into cover the filter refuses, with a visited list
// shorter than the walk, and walks across the whole level.
TEST_P(NavSurfaceWalk, MatchesDetour) {
    const SurfaceWalkCase c = GetParam();
    const std::unique_ptr<SurfaceMesh> m = surfaceLevel(c.level);
    dtQueryFilter f;
    if (c.noCover) f.setIncludeFlags(navFlagsForMask(~(1u << NavFixture::coverArea)));
    Lcg r{17};
    int walked = 0;
    for (int i = 0; i < 600; ++i) {
        dtPolyRef start = 0;
        float from[3];
        if (!surfacePick(*m, r, f, start, from)) continue;
        const float angle = r.range(0.0f, 6.2831853f), length = r.range(c.minLength, c.maxLength);
        const float to[3] = {from[0] + std::cos(angle) * length, from[1] + r.range(-0.5f, 0.5f), from[2] + std::sin(angle) * length};
        compareWalk(*m, f, start, from, to, c.maxVisited, std::string(c.name) + " walk " + std::to_string(i));
        if (::testing::Test::HasFatalFailure()) return;
        ++walked;
    }
    EXPECT_GT(walked, 500);
    // A walk ending on a wall now and then rounds to a height between the detail triangles,
    // which Detour finds on the nearest detail edge; all else the copy answers itself.
    if (c.handsOn)
        EXPECT_GT(m->surface->handedOn(), 50u);
    else
        EXPECT_LT(m->surface->handedOn(), 10u);
}

std::string surfaceCaseName(const ::testing::TestParamInfo<SurfaceWalkCase>& param) {
    std::string name;
    for (const char* p = param.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavSurfaceWalk,
    ::testing::Values(SurfaceWalkCase{"agent steps", SurfaceLevel::BlockedFloor, false, 16, 0.01f, 0.3f, false},
                      SurfaceWalkCase{"steps on the ramp level", SurfaceLevel::Fixture, false, 16, 0.01f, 0.6f, false},
                      SurfaceWalkCase{"walks into walls", SurfaceLevel::BlockedFloor, false, 16, 1.0f, 5.0f, false},
                      SurfaceWalkCase{"walks the filter turns from cover", SurfaceLevel::BlockedFloor, true, 16, 0.2f, 4.0f, false},
                      SurfaceWalkCase{"a visited list of one", SurfaceLevel::BlockedFloor, false, 1, 0.5f, 4.0f, false},
                      SurfaceWalkCase{"a visited list of two", SurfaceLevel::Fixture, false, 2, 0.5f, 4.0f, false},
                      SurfaceWalkCase{"walks across the level", SurfaceLevel::BlockedFloor, false, 16, 25.0f, 60.0f, true}),
    surfaceCaseName);

// What the queries refuse, they refuse as Detour does: no polygon, a reference of a tile that is
// not there or of a polygon past the tile's last, positions that are not finite, no room for
// visited polygons, and heights asked for outside the polygon.
TEST(NavSurface, RefusesWhatDetourRefuses) {
    const std::unique_ptr<SurfaceMesh> m = surfaceLevel(SurfaceLevel::Fixture);
    const dtQueryFilter f;
    Lcg r{3};
    dtPolyRef ref = 0;
    float at[3];
    ASSERT_TRUE(surfacePick(*m, r, f, ref, at));
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(dtStatusSucceed(m->nav->getTileAndPolyByRef(ref, &tile, &poly)));
    unsigned int salt = 0, it = 0, ip = 0;
    m->nav->decodePolyId(ref, salt, it, ip);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float farAway[3] = {at[0] + 500.0f, at[1], at[2] + 500.0f};
    const float notANumber[3] = {nan, at[1], at[2]};
    const float infinite[3] = {at[0], at[1], inf};
    const float step[3] = {at[0] + 0.2f, at[1], at[2] + 0.1f};
    struct Refused {
        const char* name;
        dtPolyRef ref;
        const float* from;
        const float* to;
        int maxVisited;
    };
    const Refused cases[] = {
        {"no polygon", 0, at, step, 16},
        {"another salt", m->nav->encodePolyId(salt + 1, it, ip), at, step, 16},
        {"past the last polygon", m->nav->encodePolyId(salt, it, static_cast<unsigned int>(tile->header->polyCount)), at, step, 16},
        {"past the last tile", m->nav->encodePolyId(salt, static_cast<unsigned int>(m->nav->getMaxTiles()), 0), at, step, 16},
        {"start not a number", ref, notANumber, step, 16},
        {"end not finite", ref, at, infinite, 16},
        {"no room for the walk", ref, at, step, 0},
        {"end far off the mesh", ref, at, farAway, 16},
    };
    for (const Refused& c : cases) {
        compareWalk(*m, f, c.ref, c.from, c.to, c.maxVisited, c.name);
        if (::testing::Test::HasFatalFailure()) return;
        for (const float* p : {c.from, c.to, static_cast<const float*>(farAway)}) {
            float hOurs = -1.0f, hTheirs = -1.0f;
            EXPECT_EQ(m->surface->getPolyHeight(c.ref, p, &hOurs), m->query->getPolyHeight(c.ref, p, &hTheirs)) << c.name;
            EXPECT_TRUE(sameFloats(&hOurs, &hTheirs, 1)) << c.name;
            EXPECT_EQ(m->surface->getPolyHeight(c.ref, p, nullptr), m->query->getPolyHeight(c.ref, p, nullptr)) << c.name;
            float bOurs[3] = {7, 7, 7}, bTheirs[3] = {7, 7, 7};
            EXPECT_EQ(m->surface->closestPointOnPolyBoundary(c.ref, p, bOurs),
                      m->query->closestPointOnPolyBoundary(c.ref, p, bTheirs))
                << c.name;
            EXPECT_TRUE(sameFloats(bOurs, bTheirs, 3)) << c.name;
        }
    }
    EXPECT_EQ(m->surface->record(0), nullptr);
    EXPECT_NE(m->surface->record(ref), nullptr);
    EXPECT_EQ(m->surface->handedOn(), 0u);
}

// Heights over the whole ramp level, polygon by polygon, at points inside each (the ramp's detail
// meshes have vertices of their own) and near its corners and edges.
TEST(NavSurface, HeightsMatchDetourOnEveryPolygon) {
    const std::unique_ptr<SurfaceMesh> m = surfaceLevel(SurfaceLevel::Fixture);
    Lcg r{5};
    int asked = 0, detailed = 0;
    for (int t = 0; t < m->nav->getMaxTiles(); ++t) {
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(m->nav)->getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = m->nav->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (tile->detailMeshes[p].vertCount > 0) ++detailed;
            for (int k = 0; k < 24; ++k) {
                // A blend of two corners, pulled towards a third: inside, on an edge or a hair out.
                const float* a = &tile->verts[poly.verts[surfaceBelow(r, poly.vertCount)] * 3];
                const float* b = &tile->verts[poly.verts[surfaceBelow(r, poly.vertCount)] * 3];
                const float* c = &tile->verts[poly.verts[surfaceBelow(r, poly.vertCount)] * 3];
                const float s = r.range(-0.05f, 1.05f), u = r.range(0.0f, 1.0f);
                float pos[3];
                for (int i = 0; i < 3; ++i) pos[i] = (a[i] + (b[i] - a[i]) * s) * (1 - u) + c[i] * u;
                float hOurs = -1.0f, hTheirs = -1.0f;
                const dtPolyRef ref = base | static_cast<dtPolyRef>(p);
                ASSERT_EQ(m->surface->getPolyHeight(ref, pos, &hOurs), m->query->getPolyHeight(ref, pos, &hTheirs));
                ASSERT_TRUE(sameFloats(&hOurs, &hTheirs, 1)) << hOurs << " vs " << hTheirs;
                float bOurs[3], bTheirs[3];
                ASSERT_EQ(m->surface->closestPointOnPolyBoundary(ref, pos, bOurs),
                          m->query->closestPointOnPolyBoundary(ref, pos, bTheirs));
                ASSERT_TRUE(sameFloats(bOurs, bTheirs, 3));
                ++asked;
            }
        }
    }
    EXPECT_GT(asked, 1000);
    EXPECT_GT(detailed, 0);
}

}  // namespace
}  // namespace engine::nav_surface_test
