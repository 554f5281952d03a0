// The corridor against Detour's own: the same walks, replans and resets give the same path,
// position, target and corners after every step; and a string pull along it with the portals
// a memo kept since the previous step (as an agent keeps them) gives the corners of one without.
#include "engine/nav/nav_corridor.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_blob.h"
#include "engine/nav/nav_search.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/testing/lcg.h"

namespace engine::nav_corridor_test {
namespace {

using engine::test::Lcg;
using engine::test::NavFixture;

struct Mesh {
    dtNavMesh* nav = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    std::unique_ptr<NavGraph> graph;
    dtQueryFilter filter;
    float lo[3], hi[3];  // where points are picked
    ~Mesh() {
        graph.reset();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

std::unique_ptr<Mesh> loadLevel(const NavGeometry& g, Vector3 lo, Vector3 hi) {
    auto m = std::make_unique<Mesh>();
    const NavMeshBlob blob = bakeNavMesh(g, NavFixture::config());
    EXPECT_TRUE(loadNavBlob(blob, *m->nav));
    EXPECT_TRUE(dtStatusSucceed(m->query->init(m->nav, 4096)));
    m->graph = std::make_unique<NavGraph>(*m->nav, 4096);
    m->filter.setAreaCost(NavFixture::coverArea, 3.0f);
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    dtVcopy(m->lo, l);
    dtVcopy(m->hi, h);
    return m;
}

bool pickPoint(const Mesh& m, Lcg& r, dtPolyRef& ref, float* pos) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const float at[3] = {r.range(m.lo[0], m.hi[0]), r.range(m.lo[1], m.hi[1]), r.range(m.lo[2], m.hi[2])};
        const float ext[3] = {2.0f, 4.0f, 2.0f};
        ref = 0;
        if (dtStatusSucceed(m.query->findNearestPoly(at, ext, &m.filter, &ref, pos)) && ref != 0) return true;
    }
    return false;
}

// Both corridors side by side, compared after every change.
struct Pair {
    dtPathCorridor theirs;
    std::vector<uint64_t> storage;  // ours, when it lives in memory of the caller's (left dirty)
    NavCorridor ours;
    std::vector<uint32_t> marked;  // our path at the last mark
    std::unique_ptr<NavGraph::PortalMemo> memo = std::make_unique<NavGraph::PortalMemo>();
    NavGraph::PortalMemo::Span memoSpan;
    int pulls = 0;
    int memoPulls = 0;  // pulls compared

    explicit Pair(int maxPolys, bool inStorage = false)
        : storage(inStorage ? (NavCorridor::storageBytes(maxPolys) + 7) / 8 : 0, ~uint64_t{0}),
          ours(maxPolys, inStorage ? storage.data() : nullptr) {
        theirs.init(maxPolys);
    }

    void same(const Mesh& m, const std::string& where) {
        ASSERT_EQ(ours.getPathCount(), theirs.getPathCount()) << where;
        ASSERT_EQ(0, std::memcmp(ours.getPath(), theirs.getPath(), sizeof(uint32_t) * size_t(theirs.getPathCount())))
            << where;
        ASSERT_EQ(ours.getFirstPoly(), theirs.getFirstPoly()) << where;
        ASSERT_EQ(ours.getLastPoly(), theirs.getLastPoly()) << where;
        ASSERT_EQ(0, std::memcmp(ours.getPos(), theirs.getPos(), sizeof(float) * 3)) << where;
        ASSERT_EQ(0, std::memcmp(ours.getTarget(), theirs.getTarget(), sizeof(float) * 3)) << where;
        constexpr int maxCorners = 16;
        float va[maxCorners * 3], vb[maxCorners * 3];
        unsigned char fa[maxCorners], fb[maxCorners];
        dtPolyRef pa[maxCorners], pb[maxCorners];
        const int na = ours.findCorners(va, fa, pa, maxCorners, *m.query);
        const int nb = theirs.findCorners(vb, fb, pb, maxCorners, m.query, &m.filter);
        ASSERT_EQ(na, nb) << where;
        for (int i = 0; i < na; ++i) {
            ASSERT_EQ(0, std::memcmp(va + 3 * i, vb + 3 * i, sizeof(float) * 3)) << where << " corner " << i;
            ASSERT_EQ(fa[i], fb[i]) << where << " corner " << i;
            ASSERT_EQ(pa[i], pb[i]) << where << " corner " << i;
        }
        // What the mark kept is still the end of the path.
        const int kept = ours.keptEnd();
        ASSERT_LE(kept, int(marked.size())) << where;
        ASSERT_LE(kept, ours.getPathCount()) << where;
        if (kept > 0) {
            ASSERT_EQ(0, std::memcmp(ours.getPath() + ours.getPathCount() - kept, marked.data() + marked.size() - size_t(kept),
                                     sizeof(uint32_t) * size_t(kept)))
                << where;
        }
        // The pull to the first turn (now and then the whole pull) with the memo, which the
        // corridor's second mark tells how much of the corridor it may still read.
        const uint32_t* path = ours.getPath();
        const int n = ours.getPathCount();
        float from[3], to[3];
        if (n > 0 && dtStatusSucceed(m.query->closestPointOnPolyBoundary(path[0], ours.getPos(), from)) &&
            dtStatusSucceed(m.query->closestPointOnPolyBoundary(path[n - 1], ours.getTarget(), to))) {
            const int most = ++pulls % 7 == 0 ? maxPull : 2;
            float want[maxPull * 3], got[maxPull * 3];
            const int nWant = m.graph->straightPath(from, to, path, n, want, most);
            memoSpan.keepEnd(ours.keptEnd(1));
            const int nGot = m.graph->straightPath(from, to, path, n, got, most, nullptr, memo.get(), &memoSpan);
            ours.mark(1);
            ASSERT_EQ(nGot, nWant) << where;
            if (nWant > 0) {
                ASSERT_EQ(0, std::memcmp(got, want, sizeof(float) * 3 * size_t(nWant))) << where;
            }
            ++memoPulls;
        }
    }
    static constexpr int maxPull = 256;
    void mark() {
        ours.mark();
        marked.assign(ours.getPath(), ours.getPath() + ours.getPathCount());
    }
    void setCorridor(const float* target, const dtPolyRef* path, int n) {
        ours.setCorridor(target, path, n);
        theirs.setCorridor(target, path, n);
        marked.clear();
    }
    void reset(dtPolyRef ref, const float* pos) {
        ours.reset(ref, pos);
        theirs.reset(ref, pos);
        marked.clear();
    }
};

// A new path from where the pair stands to a random point (false when none is found).
bool replan(const Mesh& m, Lcg& r, Pair& p, std::vector<dtPolyRef>& scratch) {
    dtPolyRef goalRef = 0;
    float goal[3];
    if (!pickPoint(m, r, goalRef, goal)) return false;
    int n = 0;
    // The library takes no path as long as its corridor.
    scratch.resize(size_t(p.ours.maxPolys()));
    m.query->findPath(p.theirs.getFirstPoly(), goalRef, p.theirs.getPos(), goal, &m.filter, scratch.data(), &n,
                      p.ours.maxPolys() - 1);
    if (n <= 0) return false;
    if (scratch[size_t(n) - 1] != goalRef) {
        bool over = false;
        m.query->closestPointOnPoly(scratch[size_t(n) - 1], goal, goal, &over);
    }
    p.setCorridor(goal, scratch.data(), n);
    return true;
}

struct WalkCase {
    const char* level;
    int maxPolys;
    uint32_t seed;
    bool inStorage = false;  // the corridor in memory its owner hands it
};

class NavCorridorWalk : public ::testing::TestWithParam<WalkCase> {};

// Walks that follow the corners, stray sideways, wander off one way for a while (adding the
// polygons walked through to the front, far past the room kept there), jump, replan and reset.
TEST_P(NavCorridorWalk, MatchesDetourEveryStep) {
    const WalkCase c = GetParam();
    const std::string level = c.level;
    const std::unique_ptr<Mesh> m = level == "fixture"
                                        ? loadLevel(NavFixture::geometry(), {-10, 0, -10}, {31, 3, 10})
                                        : loadLevel(NavFixture::blockedFloor(), {-20, 0, -20}, {20, 0, 20});
    Lcg r{c.seed};
    Pair p(c.maxPolys, c.inStorage);
    std::vector<dtPolyRef> scratch;
    int moved = 0, walkedBack = 0;
    for (int trial = 0; trial < 12; ++trial) {
        dtPolyRef ref = 0;
        float start[3];
        ASSERT_TRUE(pickPoint(*m, r, ref, start));
        p.reset(ref, start);
        if (!replan(*m, r, p, scratch)) continue;
        p.mark();
        int backFor = 0;
        float wander[3] = {0, 0, 0};
        for (int step = 0; step < 400; ++step) {
            const std::string where = level + " seed " + std::to_string(c.seed) + " trial " + std::to_string(trial) +
                                      " step " + std::to_string(step);
            const float roll = r.next();
            if (roll < 0.01f) {
                replan(*m, r, p, scratch);
            } else if (roll < 0.012f) {
                p.reset(p.theirs.getFirstPoly(), p.theirs.getPos());
                replan(*m, r, p, scratch);
            } else if (roll < 0.03f) {
                p.mark();
            } else {
                float corner[3];
                unsigned char flag;
                dtPolyRef poly;
                const int n = p.theirs.findCorners(corner, &flag, &poly, 1, m->query, &m->filter);
                const float* pos = p.theirs.getPos();
                float dir[3] = {0, 0, 0};
                if (n > 0) dtVsub(dir, corner, pos);
                dir[1] = 0;
                float len = dtVlen(dir);
                if (len > 1e-4f) dtVscale(dir, dir, 1.0f / len);
                if (backFor == 0 && r.next() < 0.01f) {
                    // Wandering off one way for a while, the corridor behind left further behind.
                    backFor = 150 + int(r.next() * 250);
                    const float a = r.range(0.0f, 6.2831853f);
                    wander[0] = std::cos(a);
                    wander[2] = std::sin(a);
                }
                float speed = 0.06f + 0.3f * r.next();
                if (backFor > 0) {
                    --backFor;
                    ++walkedBack;
                    dtVcopy(dir, wander);
                    len = 1.0f;
                }
                if (r.next() < 0.03f) speed = 2.0f + 4.0f * r.next();  // a jump: a long walk at once
                if (backFor > 0 && r.next() < 0.08f) {
                    // A long walk back the way it wandered, through the polygons it added.
                    dtVscale(dir, wander, -1.0f);
                    speed = 1.0f + 3.0f * r.next();
                }
                const float side = r.range(-0.6f, 0.6f) * speed;
                float npos[3] = {pos[0] + dir[0] * speed - dir[2] * side, pos[1], pos[2] + dir[2] * speed + dir[0] * side};
                if (len <= 1e-4f) {
                    npos[0] = pos[0] + r.range(-0.5f, 0.5f);
                    npos[2] = pos[2] + r.range(-0.5f, 0.5f);
                }
                const bool a = p.ours.movePosition(npos, *m->query, m->filter);
                const bool b = p.theirs.movePosition(npos, m->query, &m->filter);
                ASSERT_EQ(a, b) << where;
                moved += a ? 1 : 0;
            }
            p.same(*m, where);
        }
    }
    EXPECT_GT(moved, 3000);
    EXPECT_GT(walkedBack, 300);
    EXPECT_GT(p.memoPulls, 3000);
}

INSTANTIATE_TEST_SUITE_P(Levels, NavCorridorWalk,
                         ::testing::Values(WalkCase{"fixture", NavCorridor::defaultMaxPolys, 1},
                                           WalkCase{"blocked", NavCorridor::defaultMaxPolys, 2},
                                           WalkCase{"blocked", NavCorridor::defaultMaxPolys, 3},
                                           // Paths and walks longer than the corridor holds.
                                           WalkCase{"blocked", 12, 4}, WalkCase{"fixture", 6, 5},
                                           WalkCase{"blocked", NavCorridor::defaultMaxPolys, 6, true},
                                           WalkCase{"blocked", 12, 7, true}));

// A path that holds polygons more than once (there and back again) merges its moves as the
// library merges them: at the furthest repeat.
TEST(NavCorridor, PathWithRepeatsMergesAsDetour) {
    const std::unique_ptr<Mesh> m = loadLevel(NavFixture::blockedFloor(), {-20, 0, -20}, {20, 0, 20});
    Lcg r{11};
    std::vector<dtPolyRef> scratch(1024);
    int checked = 0;
    for (int trial = 0; trial < 20; ++trial) {
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        ASSERT_TRUE(pickPoint(*m, r, a, pa));
        ASSERT_TRUE(pickPoint(*m, r, b, pb));
        int n = 0;
        m->query->findPath(a, b, pa, pb, &m->filter, scratch.data(), &n, 300);
        if (n < 12) continue;
        // There, back, and there again.
        std::vector<dtPolyRef> path(scratch.begin(), scratch.begin() + n);
        for (int i = n - 2; i >= 0; --i) path.push_back(scratch[size_t(i)]);
        for (int i = 1; i < n; ++i) path.push_back(scratch[size_t(i)]);
        Pair p(NavCorridor::defaultMaxPolys);
        p.reset(a, pa);
        p.setCorridor(pb, path.data(), int(path.size()));
        for (int step = 0; step < 300; ++step) {
            float corner[3];
            unsigned char flag;
            dtPolyRef poly;
            const int nc = p.theirs.findCorners(corner, &flag, &poly, 1, m->query, &m->filter);
            const float* pos = p.theirs.getPos();
            float npos[3];
            dtVcopy(npos, pos);
            if (nc > 0) {
                float dir[3];
                dtVsub(dir, corner, pos);
                dir[1] = 0;
                const float len = dtVlen(dir);
                if (len > 1e-4f) dtVmad(npos, pos, dir, std::min(1.0f, 0.3f / len));
            }
            npos[0] += r.range(-0.2f, 0.2f);
            npos[2] += r.range(-0.2f, 0.2f);
            ASSERT_EQ(p.ours.movePosition(npos, *m->query, m->filter), p.theirs.movePosition(npos, m->query, &m->filter));
            p.same(*m, "trial " + std::to_string(trial) + " step " + std::to_string(step));
        }
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

// A short path walked to its end, then a long way off it in big strides: the many polygons
// added at the front go into a small index that already holds the whole path, and the corridor
// still moves as the library's (rather than probing a full index for ever).
TEST(NavCorridor, ShortPathThenFarOffItMovesAsDetour) {
    const std::unique_ptr<Mesh> m = loadLevel(NavFixture::blockedFloor(), {-20, 0, -20}, {20, 0, 20});
    Lcg r{21};
    std::vector<dtPolyRef> scratch(64);
    int checked = 0;
    for (int trial = 0; trial < 400 && checked < 40; ++trial) {
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        ASSERT_TRUE(pickPoint(*m, r, a, pa));
        ASSERT_TRUE(pickPoint(*m, r, b, pb));
        int n = 0;
        m->query->findPath(a, b, pa, pb, &m->filter, scratch.data(), &n, 64);
        if (n < 12 || n > 16 || scratch[size_t(n) - 1] != b) continue;
        Pair p(NavCorridor::defaultMaxPolys);
        p.reset(a, pa);
        p.setCorridor(pb, scratch.data(), n);
        const std::string where = "trial " + std::to_string(trial);
        for (int step = 0; step < 12; ++step) {  // standing still for a while
            ASSERT_EQ(p.ours.movePosition(pa, *m->query, m->filter), p.theirs.movePosition(pa, m->query, &m->filter));
            p.same(*m, where + " standing");
        }
        for (int step = 0; step < 300 && p.theirs.getPathCount() > 1; ++step) {  // to the end of the path
            float corner[3];
            unsigned char flag;
            dtPolyRef poly;
            if (p.theirs.findCorners(corner, &flag, &poly, 1, m->query, &m->filter) == 0) break;
            const float* pos = p.theirs.getPos();
            float dir[3];
            dtVsub(dir, corner, pos);
            dir[1] = 0;
            const float len = dtVlen(dir);
            float npos[3];
            dtVcopy(npos, pos);
            if (len > 1e-4f) dtVmad(npos, pos, dir, std::min(1.0f, 0.5f / len));
            ASSERT_EQ(p.ours.movePosition(npos, *m->query, m->filter), p.theirs.movePosition(npos, m->query, &m->filter));
            p.same(*m, where + " along step " + std::to_string(step));
        }
        const float angle = r.range(0.0f, 6.2831853f);
        for (int step = 0; step < 40; ++step) {  // far off it
            const float* pos = p.theirs.getPos();
            const float stride = r.range(1.5f, 4.0f);
            const float npos[3] = {pos[0] + std::cos(angle) * stride, pos[1], pos[2] + std::sin(angle) * stride};
            ASSERT_EQ(p.ours.movePosition(npos, *m->query, m->filter), p.theirs.movePosition(npos, m->query, &m->filter));
            p.same(*m, where + " off step " + std::to_string(step));
        }
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

// A corridor that holds fewer polygons than a move may walk through: long walks keep the
// polygons walked through nearest the new position, as many as it holds, move after move.
TEST(NavCorridor, WalksLongerThanTheCorridorKeepTheirNearestPolygons) {
    const std::unique_ptr<Mesh> m = loadLevel(NavFixture::blockedFloor(), {-20, 0, -20}, {20, 0, 20});
    Lcg r{31};
    constexpr int holds = 4;
    NavCorridor ours(holds);
    dtPolyRef ref = 0;
    float start[3];
    ASSERT_TRUE(pickPoint(*m, r, ref, start));
    ours.reset(ref, start);
    int longWalks = 0;
    for (int step = 0; step < 300; ++step) {
        const float* pos = ours.getPos();
        const float angle = r.range(0.0f, 6.2831853f), stride = r.range(2.0f, 12.0f);
        const float npos[3] = {pos[0] + std::cos(angle) * stride, pos[1], pos[2] + std::sin(angle) * stride};
        // The walk the corridor makes, from its first polygon.
        float result[3];
        dtPolyRef walked[NavCorridor::maxWalked];
        int nwalked = 0;
        ASSERT_TRUE(dtStatusSucceed(m->query->moveAlongSurface(ours.getFirstPoly(), pos, npos, &m->filter, result, walked,
                                                               &nwalked, NavCorridor::maxWalked)));
        const std::vector<dtPolyRef> before(ours.getPath(), ours.getPath() + ours.getPathCount());
        ASSERT_TRUE(ours.movePosition(npos, *m->query, m->filter));
        const std::string where = "step " + std::to_string(step);
        ASSERT_LE(ours.getPathCount(), holds) << where;
        ASSERT_GE(ours.getPathCount(), 1) << where;
        ASSERT_EQ(ours.getFirstPoly(), walked[nwalked - 1]) << where;
        ASSERT_EQ(ours.getLastPoly(), ours.getPath()[ours.getPathCount() - 1]) << where;
        // A walk onto polygons the corridor did not hold: those walked through, from the last back.
        bool fresh = nwalked > holds;
        for (int j = 1; j < nwalked && fresh; ++j) fresh = std::find(before.begin(), before.end(), walked[j]) == before.end();
        if (!fresh) continue;
        ++longWalks;
        for (int i = 0; i < holds; ++i) ASSERT_EQ(ours.getPath()[i], walked[nwalked - 1 - i]) << where << " polygon " << i;
    }
    EXPECT_GT(longWalks, 20);
}

// Standing nowhere (a reset to no polygon) the corridor cannot move, and says so.
TEST(NavCorridor, NoPolygonDoesNotMove) {
    const std::unique_ptr<Mesh> m = loadLevel(NavFixture::geometry(), {-10, 0, -10}, {10, 0, 10});
    Pair p(NavCorridor::defaultMaxPolys);
    const float at[3] = {1, 0, 5}, to[3] = {2, 0, 5};
    p.reset(0, at);
    EXPECT_FALSE(p.ours.movePosition(to, *m->query, m->filter));
    EXPECT_FALSE(p.theirs.movePosition(to, m->query, &m->filter));
    EXPECT_EQ(p.ours.getFirstPoly(), 0u);
    p.same(*m, "off the mesh");
}

}  // namespace
}  // namespace engine::nav_corridor_test
