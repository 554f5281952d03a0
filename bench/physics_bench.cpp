// Physics world costs: queries against a mixed scene, one busy step, character moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"

using namespace engine::phys;

namespace {

// A 100 x 100 grid of quads: 20,000 triangles.
struct GridMesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    // Holds raw pointers into the two vectors, so they must not grow or be destroyed while a world
    // uses this source.
    MeshSource source;
    GridMesh() {
        const int n = 100;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                vertices.push_back({float(x) - 50.0f, 0.3f * std::sin(float(x) * 0.3f) * std::cos(float(z) * 0.2f),
                                    float(z) - 50.0f});
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // Rows hold n + 1 = 101 vertices, so c lies one row past a. The first cell gives a
                // = 0, b = 1, c = 101, d = 102 and the triangles (0, 101, 1) and (1, 101, 102).
                std::uint32_t a = std::uint32_t(z * (n + 1) + x), b = a + 1, c = a + std::uint32_t(n + 1), d = c + 1;
                // Clockwise seen from above: front faces up.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        // Filled last, because growing the vectors would move their storage and leave these
        // pointers dangling. It covers 10,201 vertices and 60,000 indices.
        source = MeshSource{vertices.data(), int(vertices.size()), indices.data(), int(indices.size())};
    }
};

// Deterministic spread of values in [lo, hi).
float spread(int i, int salt, float lo, float hi) {
    // Unsigned arithmetic wraps, so large products are well defined. The salt gives each
    // coordinate its own sequence, and the same i and salt give the same value in every run.
    std::uint32_t h = std::uint32_t(i) * 2654435761u ^ std::uint32_t(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The remainder is 0 to 9999, so the fraction stops at 0.9999 and hi is not reached. For -45
    // to 45 the values lie on steps of 0.009.
    return lo + (hi - lo) * float(h % 10000u) / 10000.0f;
}

struct QueryScene {
    // Declared before the world, so the mesh arrays are built first and destroyed after it.
    GridMesh grid;
    World world;
    QueryScene() {
        resetSettings();
        ColliderDesc mesh;
        mesh.shape.kind = ShapeKind::Mesh;
        mesh.shape.mesh = &grid.source;
        world.createCollider(mesh);
        // With the mesh this makes 1,000 colliders, 333 of each of the three shapes. None has a
        // body.
        for (int i = 0; i < 999; ++i) {
            ColliderDesc d;
            d.pose.position = {spread(i, 1, -45, 45), spread(i, 2, 0.5f, 6), spread(i, 3, -45, 45)};
            switch (i % 3) {
                case 0: d.shape.halfExtents = {0.5f, 0.5f, 0.5f}; break;
                case 1:
                    d.shape.kind = ShapeKind::Sphere;
                    d.shape.radius = 0.5f;
                    break;
                default:
                    d.shape.kind = ShapeKind::Capsule;
                    d.shape.radius = 0.3f;
                    d.shape.height = 1.8f;
                    break;
            }
            world.createCollider(d);
        }
    }
};

void BM_RayCasts10k(benchmark::State& state) {
    QueryScene scene;
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < 10000; ++i) {
            // Rays start at height 8, above the tallest possible top (a capsule at just under 6
            // plus 0.9). Falling to the mesh's lowest point at -0.3 drifts them at most 4.15
            // sideways, so from 45 they still land inside the mesh edge at 50.
            Vec3 o{spread(i, 4, -45, 45), 8, spread(i, 5, -45, 45)};
            Vec3 d{spread(i, 6, -0.5f, 0.5f), -1, spread(i, 7, -0.5f, 0.5f)};
            RawHit h;
            hits += scene.world.castRay(o, d, 30, {}, &h);
        }
        // Using the sum keeps the compiler from dropping the queries as dead work.
        benchmark::DoNotOptimize(hits);
    }
}
// One iteration is 10,000 rays, so a reported 1 ms means 0.1 µs per ray.
BENCHMARK(BM_RayCasts10k)->Unit(benchmark::kMillisecond);

void BM_SphereOverlaps1k(benchmark::State& state) {
    QueryScene scene;
    // Room for 64 results, passed as the limit of each query and overwritten by the next one.
    ColliderId out[64];
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < 1000; ++i)
            found += scene.world.overlapSphere({spread(i, 8, -45, 45), 2, spread(i, 9, -45, 45)}, 2.0f, {}, out, 64);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SphereOverlaps1k)->Unit(benchmark::kMillisecond);

void BM_StepBusyWorld(benchmark::State& state) {
    resetSettings();
    World world;
    ColliderDesc floor;
    floor.shape.halfExtents = {60, 0.5f, 60};
    // Half a unit thick each way around y = -0.5, which puts the walking surface at y = 0.
    floor.pose.position = {0, -0.5f, 0};
    world.createCollider(floor);
    // 200 static triggers, each with a kinematic sphere inside: 200 touching trigger pairs.
    for (int i = 0; i < 200; ++i) {
        // A grid of 20 columns by 10 rows, 5 apart: i = 25 gives x = -25, z = -20. The triggers
        // are 2 wide, so neighbours don't overlap and each sphere touches just its own trigger.
        Vec3 at{float(i % 20) * 5.0f - 50.0f, 3, float(i / 20) * 5.0f - 25.0f};
        ColliderDesc t;
        t.trigger = true;
        t.shape.halfExtents = {1, 1, 1};
        t.pose.position = at;
        world.createCollider(t);
        BodyDesc kd;
        kd.kinematic = true;
        ColliderDesc s;
        s.shape.kind = ShapeKind::Sphere;
        s.shape.radius = 0.4f;
        // The body comes before its collider, which refers to it by id. Being kinematic, it
        // doesn't fall out of the trigger, so the pair keeps touching.
        s.body = world.createBody(kd, Pose{at, {}});
        world.createCollider(s);
    }
    // 300 dynamic boxes raining onto the floor.
    for (int i = 0; i < 300; ++i) {
        ColliderDesc c;
        c.shape.halfExtents = {0.4f, 0.4f, 0.4f};
        c.body = world.createBody(BodyDesc{}, Pose{{spread(i, 10, -40, 40), spread(i, 11, 1, 20), spread(i, 12, -40, 40)}, {}});
        world.createCollider(c);
    }
    // Runs 0.4 s of simulation untimed, so the creation of the colliders and first contacts of the
    // pairs stay out of the result.
    for (int i = 0; i < 20; ++i) world.step(0.02f);
    for (auto _ : state) {
        // The world is not rebuilt between iterations: each step continues from the last, so the
        // load depends on how far the boxes have already fallen.
        world.step(0.02f);
        benchmark::DoNotOptimize(world.events().size());
    }
}
BENCHMARK(BM_StepBusyWorld)->Unit(benchmark::kMillisecond);

void BM_CharacterMoves200(benchmark::State& state) {
    resetSettings();
    World world;
    ColliderDesc floor;
    floor.shape.halfExtents = {60, 0.5f, 60};
    floor.pose.position = {0, -0.5f, 0};
    world.createCollider(floor);
    for (int i = 0; i < 100; ++i) {
        ColliderDesc d;
        // Centred on the floor surface, so each box sticks out by its half height: obstacles range
        // from 0.1 steps to 1.0 blocks.
        d.shape.halfExtents = {0.5f, spread(i, 13, 0.1f, 1.0f), 0.5f};
        d.pose.position = {spread(i, 14, -20, 20), 0, spread(i, 15, -20, 20)};
        world.createCollider(d);
    }
    std::vector<ColliderId> movers;
    for (int i = 0; i < 200; ++i) {
        MoverDesc m;
        m.center = {0, 1, 0};
        movers.push_back(world.createMover(m, {spread(i, 16, -20, 20), 0.08f, spread(i, 17, -20, 20)}));
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            // The heading turns 0.05 rad per frame while the step is 0.05 long, so an unobstructed
            // mover circles with radius 1 in about 126 frames and stays near its start. Adding i
            // gives the movers different headings.
            float a = float(frame) * 0.05f + float(i);
            // The downward part presses the mover onto the ground, so the move has to resolve
            // floor contact as well as obstacles.
            world.move(movers[i], {0.05f * std::cos(a), -0.1f, 0.05f * std::sin(a)});
        }
    }
}
BENCHMARK(BM_CharacterMoves200)->Unit(benchmark::kMillisecond);

// Pooled copies that carry a dynamic body, made inactive at one spot and all activated in one
// frame (pools of bullets, shells and drops start so); arg: copies. Timed: the activation and
// the frame after it, whose physics step takes the first contacts. "apart" places them 2 m apart.
void coLocatedActivation(benchmark::State& state, bool apart) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::reset();
        std::vector<engine::Ref<engine::SceneObject>> copies;
        for (int i = 0; i < n; ++i) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Shell");
            // Set before the components are added, so the collider and body first become active in
            // the timed loop below.
            o->setActive(false);
            // Apart, rows hold 32 copies, so i = 33 stands at x = 2, z = 2, far beyond the 0.2
            // radius. At one spot every pair overlaps: 1,000 copies make 499,500 pairs.
            o->transform().setPosition(apart ? engine::Vector3{float(i % 32) * 2.0f, 1, float(i / 32) * 2.0f}
                                             : engine::Vector3{0, 1, 0});
            o->add<engine::SphereCollider>().setRadius(0.2f);
            o->add<engine::RigidBody>();
            copies.push_back(o);
        }
        engine::Engine::frame(1.0 / 60.0);  // the zero-length first frame
        state.ResumeTiming();
        for (auto& o : copies) o->setActive(true);
        engine::Engine::frame(1.0 / 60.0);
        state.PauseTiming();
        engine::Engine::reset();
        // The timer must be running again when the iteration ends, as the benchmark loop expects.
        state.ResumeTiming();
    }
}
void BM_PhysicsCoLocatedActivation(benchmark::State& state) { coLocatedActivation(state, false); }
void BM_PhysicsApartActivation(benchmark::State& state) { coLocatedActivation(state, true); }
// The count is fixed because the untimed setup is long; otherwise the library would repeat it
// until enough timed work had added up.
BENCHMARK(BM_PhysicsCoLocatedActivation)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhysicsApartActivation)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Characters that move and then cast their sight ray, each in its own update (arg 0), against
// the same moves made first for all and the rays cast after (arg 1); arg: movers, on the query
// scene's 1,000 colliders. The first pays a ray tree update after every move.
void moversAndRays(benchmark::State& state, bool moveThenRay) {
    QueryScene scene;
    const int n = int(state.range(0));
    std::vector<ColliderId> movers;
    for (int i = 0; i < n; ++i) {
        MoverDesc m;
        m.center = {0, 1, 0};
        // Starts at 0.5, above the mesh's highest crest of 0.3.
        movers.push_back(scene.world.createMover(m, {spread(i, 18, -40, 40), 0.5f, spread(i, 19, -40, 40)}));
    }
    int frame = 0;
    int hits = 0;
    auto step = [&](int i) {
        const float a = float(frame) * 0.05f + float(i);
        scene.world.move(movers[std::size_t(i)], {0.05f * std::cos(a), -0.1f, 0.05f * std::sin(a)});
    };
    auto ray = [&](int i) {
        // Origins are fixed per index and don't follow the movers, so both orders cast the same
        // rays in a given frame.
        Vec3 o{spread(i, 20, -40, 40), 1.5f, spread(i, 21, -40, 40)};
        // Falls 0.05 per unit forward, so from 1.5 the ray nears y = 0 at its full length of 30
        // and passes through the low shapes on its way.
        Vec3 d{std::cos(float(frame + i)), -0.05f, std::sin(float(frame + i))};
        RawHit h;
        hits += scene.world.castRay(o, d, 30, {}, &h);
    };
    for (auto _ : state) {
        ++frame;
        // Both branches do n moves and n rays with the same frame number; the order alone differs,
        // so the gap in time is the cost of interleaving.
        if (moveThenRay) {
            for (int i = 0; i < n; ++i) {
                step(i);
                ray(i);
            }
        } else {
            for (int i = 0; i < n; ++i) step(i);
            for (int i = 0; i < n; ++i) ray(i);
        }
    }
    benchmark::DoNotOptimize(hits);
}
void BM_MoveThenRay(benchmark::State& state) { moversAndRays(state, true); }
void BM_MoveAllThenRayAll(benchmark::State& state) { moversAndRays(state, false); }
BENCHMARK(BM_MoveThenRay)->Arg(40)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAllThenRayAll)->Arg(40)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
