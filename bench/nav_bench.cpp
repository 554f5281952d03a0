// Navigation benchmarks on a 200 x 200 m level with 500 blocks (budgets in the names' comments).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_avoidance.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_world.h"
#include "engine/testing/lcg.h"

namespace {

using engine::Vector3;

using engine::test::Lcg;

engine::NavGeometry bigLevel() {
    engine::NavGeometry g;
    g.addBox({0, -0.5f, 0}, {100, 0.5f, 100}, 0);
    Lcg r{7};
    for (int i = 0; i < 500; ++i)
        g.addBox({r.range(-95, 95), 1.0f, r.range(-95, 95)}, {r.range(0.5f, 2.0f), 1.0f, r.range(0.5f, 2.0f)},
                 engine::NavAreaTable::notWalkable);
    return g;
}

const engine::NavConfig& config() {
    static const engine::NavConfig c;
    return c;
}

std::string cacheFolder() {
    return (std::filesystem::temp_directory_path() / ("nav-bench-" + std::to_string(getpid()))).string();
}

// The baked level, shared by the query benchmarks.
const engine::NavMeshBlob& bigBlob() {
    static const engine::NavMeshBlob blob = engine::bakeNavMesh(bigLevel(), config());
    return blob;
}

// The level with an island beyond its north edge that no walk reaches.
const engine::NavMeshBlob& islandBlob() {
    static const engine::NavMeshBlob blob = [] {
        engine::NavGeometry g = bigLevel();
        g.addBox({0, -0.5f, 112}, {5, 0.5f, 5}, 0);
        return engine::bakeNavMesh(g, config());
    }();
    return blob;
}

std::vector<Vector3> randomPoints(int n, uint32_t seed) {
    Lcg r{seed};
    std::vector<Vector3> pts;
    for (int i = 0; i < n; ++i) pts.push_back({r.range(-95, 95), 0.0f, r.range(-95, 95)});
    return pts;
}

// Bake of the whole level (target under 10 s).
void BM_NavBakeLevel(benchmark::State& state) {
    const engine::NavGeometry g = bigLevel();
    for (auto _ : state) benchmark::DoNotOptimize(engine::bakeNavMesh(g, config()).size());
}
BENCHMARK(BM_NavBakeLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same level found in the cache (target under 50 ms).
void BM_NavBakeCacheHit(benchmark::State& state) {
    const engine::NavGeometry g = bigLevel();
    const std::string folder = cacheFolder();
    const engine::NavBakeCache cache(folder);
    cache.store(engine::navBakeKey(g, config()), bigBlob());
    for (auto _ : state) benchmark::DoNotOptimize(engine::bakeNavMeshCached(g, config(), &cache).size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NavBakeCacheHit)->Unit(benchmark::kMillisecond);

// Loading the baked level into a world: Detour tiles plus the search graph and its landmarks.
void BM_NavLoadMesh(benchmark::State& state) {
    bigBlob();  // baked before timing starts
    for (auto _ : state) {
        engine::NavWorld world;
        benchmark::DoNotOptimize(world.addMesh(bigBlob()));
    }
}
BENCHMARK(BM_NavLoadMesh)->Unit(benchmark::kMillisecond);

// 1,000 nearest-point queries of 2 m.
void BM_NavNearestPoint1000(benchmark::State& state) {
    engine::NavWorld world;
    world.addMesh(bigBlob());
    const auto pts = randomPoints(1000, 11);
    for (auto _ : state)
        for (const Vector3& p : pts) benchmark::DoNotOptimize(world.nearestPoint(p, 2.0f, engine::navAnyArea));
}
BENCHMARK(BM_NavNearestPoint1000)->Unit(benchmark::kMillisecond);

// 1,000 paths between random points (target under 20 ms in all).
void BM_NavComputePath1000(benchmark::State& state) {
    engine::NavWorld world;
    world.addMesh(bigBlob());
    const auto from = randomPoints(1000, 21), to = randomPoints(1000, 22);
    engine::NavPath path;
    for (auto _ : state)
        for (size_t i = 0; i < from.size(); ++i)
            benchmark::DoNotOptimize(world.computePath(from[i], to[i], engine::navAnyArea, path));
}
BENCHMARK(BM_NavComputePath1000)->Unit(benchmark::kMillisecond);

// 100 paths towards an island the level does not reach: each search walks the whole level and
// ends at the point closest to its goal.
void BM_NavComputePartialPath100(benchmark::State& state) {
    engine::NavWorld world;
    world.addMesh(islandBlob());
    const auto from = randomPoints(100, 41);
    Lcg r{42};
    std::vector<Vector3> to;
    for (int i = 0; i < 100; ++i) to.push_back({r.range(-4, 4), 0.0f, r.range(108, 116)});
    engine::NavPath path;
    for (auto _ : state)
        for (size_t i = 0; i < from.size(); ++i)
            benchmark::DoNotOptimize(world.computePath(from[i], to[i], engine::navAnyArea, path));
}
BENCHMARK(BM_NavComputePartialPath100)->Unit(benchmark::kMillisecond);

// One navigation phase of `count` agents walking between random points of the level; whoever
// arrived walks on, so the crowd keeps moving.
void crowdUpdate(benchmark::State& state, int count, float spread = 1.0f) {
    engine::NavWorld world;
    world.addMesh(bigBlob());
    world.reserveAgents(count);
    auto starts = randomPoints(count, 31), goals = randomPoints(count, 32);
    for (auto* list : {&starts, &goals})
        for (Vector3& p : *list) p = {p.x * spread, p.y, p.z * spread};
    std::vector<int> agents;
    for (int i = 0; i < count; ++i) {
        const int h = world.addAgent({}, static_cast<uint64_t>(i));
        world.place(h, starts[static_cast<size_t>(i)]);
        world.goTo(h, goals[static_cast<size_t>(i)]);
        agents.push_back(h);
    }
    for (int i = 0; i * 64 < count; ++i) world.update(1.0f / 60.0f);  // every first path planned
    int frame = 0;
    for (auto _ : state) {
        world.update(1.0f / 60.0f);
        if (++frame % 30 == 0) {
            state.PauseTiming();
            for (size_t i = 0; i < agents.size(); ++i)
                if (world.state(agents[i]).distanceLeft < 0.5f) world.goTo(agents[i], starts[(i + static_cast<size_t>(frame)) % starts.size()]);
            state.ResumeTiming();
        }
    }
    // Time per agent and update.
    state.counters["per_agent"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}

// 200 agents (target under 2 ms).
void BM_NavCrowdUpdate200(benchmark::State& state) { crowdUpdate(state, 200); }
BENCHMARK(BM_NavCrowdUpdate200)->Unit(benchmark::kMillisecond);

// The growth with the crowd over the same 10 s of walking: the cost per agent at 800 stays within
// 1.5 times the cost at 50.
void BM_NavCrowdUpdate(benchmark::State& state) { crowdUpdate(state, int(state.range(0))); }
BENCHMARK(BM_NavCrowdUpdate)->Arg(50)->Arg(200)->Arg(800)->Iterations(600)->Unit(benchmark::kMillisecond);

// 50 agents as crowded as the 800 above (a quarter of the level each way): the cost per agent
// that is left once the crowd is as dense, with as many neighbours to avoid.
void BM_NavCrowdUpdate50Dense(benchmark::State& state) { crowdUpdate(state, 50, 0.25f); }
BENCHMARK(BM_NavCrowdUpdate50Dense)->Iterations(600)->Unit(benchmark::kMillisecond);

// 40 characters re-pathing at once at a player standing where the level does not reach (the
// island): one flood finds the closest reachable point, the other searches go straight for it.
void BM_NavUnreachableBurst40(benchmark::State& state) {
    engine::NavWorld world;
    world.addMesh(islandBlob());
    const auto starts = randomPoints(40, 51);
    std::vector<int> agents;
    for (int i = 0; i < 40; ++i) {
        const int h = world.addAgent({}, static_cast<uint64_t>(i));
        world.place(h, starts[static_cast<size_t>(i)]);
        agents.push_back(h);
    }
    world.update(1.0f / 60.0f);
    for (auto _ : state) {
        for (int h : agents) world.goTo(h, {0, 0, 112});
        world.update(1.0f / 60.0f);
        state.PauseTiming();
        while (world.pendingSearches() > 0) world.update(1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NavUnreachableBurst40)->Unit(benchmark::kMillisecond);

}  // namespace

// The avoidance sampler alone, as the crowd calls it: an agent among six neighbours within its
// avoidance range (some overlapping it, standing, walking along or crossing), over a fixed table
// of 256 such crowds; the time is per agent (begin, six circles and the sample).
void BM_NavAvoidanceSample6(benchmark::State& state) {
    struct SampledNeighbour {
        float pos[3], vel[3], desired[3];
    };
    struct SampledAgent {
        float pos[3], vel[3], desired[3];
        SampledNeighbour near[6];
    };
    Lcg r{61};
    auto walk = [&](float* v, float speed) {
        const float a = r.range(0.0f, 6.2831853f), s = r.range(0.0f, speed);
        v[0] = s * std::cos(a);
        v[1] = 0.0f;
        v[2] = s * std::sin(a);
    };
    std::vector<SampledAgent> table(256);
    for (SampledAgent& a : table) {
        a.pos[0] = r.range(-90, 90);
        a.pos[1] = 0.0f;
        a.pos[2] = r.range(-90, 90);
        walk(a.vel, 3.5f);
        walk(a.desired, 3.5f);
        for (SampledNeighbour& n : a.near) {
            const float reach = r.next() < 0.3f ? 1.5f : 6.0f;
            n.pos[0] = a.pos[0] + r.range(-reach, reach);
            n.pos[1] = 0.0f;
            n.pos[2] = a.pos[2] + r.range(-reach, reach);
            walk(n.vel, 3.5f);
            walk(n.desired, 3.5f);
        }
    }
    engine::NavVelocitySampler sampler;
    float out[3];
    for (auto _ : state)
        for (const SampledAgent& a : table) {
            sampler.begin(a.pos, 0.5f, a.desired);
            for (const SampledNeighbour& n : a.near) sampler.addCircle(n.pos, 0.5f, n.vel, n.desired);
            sampler.sample(3.5f, a.vel, out);
            benchmark::DoNotOptimize(out);
        }
    state.counters["per_agent"] = benchmark::Counter(double(table.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavAvoidanceSample6)->Unit(benchmark::kMicrosecond);
