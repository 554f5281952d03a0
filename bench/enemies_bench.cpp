// Enemy decisions: on the patrol level (a 60 x 60 m floor), generating the ten points of a wander
// region (one nearest-point query and one path per point) and choosing the next of 20 regions
// near the player; in the registry scene's crowd, one target query over 200 registered characters
// of mixed sides, distances and health. Budgets: 0.5 ms, 2 µs and 5 µs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/scenes/PatrolTest.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/data/content.h"
#include "engine/nav/nav.h"
#include "engine/core/lifecycle.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WanderRegion.h"

namespace {

// Handed from the scene builder, which returns nothing, to the benchmark that needs the level's
// region.
patrol_content::PatrolLevel benchLevel;

}  // namespace

ENGINE_SCENE(EnemiesBenchLevel) { benchLevel = patrol_content::buildPatrolLevel(); }

namespace {

// Starts from a reset engine, then loads the patrol level. The scene change happens inside a
// frame, so benchLevel can be used only after frames have been stepped.
void loadLevel() {
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Nav::setCacheFolder("");
    engine::Scenes::load("EnemiesBenchLevel");
    engine::Engine::frame(1.0 / 60.0);
    engine::Engine::frame(1.0 / 60.0);
}

// Each benchmark ends here, skipped or not, so engine and log settings don't carry over into the
// next one in the process.
void finish() {
    engine::Engine::reset();
    engine::Log::resetForTests();
}

void BM_GenerateWaypoints(benchmark::State& state) {
    loadLevel();
    WanderRegion* region = benchLevel.regionNear.get();
    // Without exactly one navigation mesh the loop would time queries on the wrong world, so the
    // benchmark is skipped.
    if (!region || engine::Nav::meshCount() != 1) {
        state.SkipWithError("the patrol level did not load");
    } else {
        // Equal limits pin the request at ten points, keeping the work per iteration comparable.
        region->minWaypoints = region->maxWaypoints = 10;
        std::vector<engine::Vector3> points;
        size_t generated = 0, runs = 0;
        for (auto _ : state) {
            region->GenerateWaypoints(points);
            generated += points.size();
            ++runs;
        }
        // The mean number of points per call, which shows whether the region really delivered the
        // ten asked for. The test for zero runs avoids dividing by zero.
        state.counters["points"] = runs ? static_cast<double>(generated) / static_cast<double>(runs) : 0.0;
    }
    finish();
}
BENCHMARK(BM_GenerateWaypoints)->Unit(benchmark::kMicrosecond);

void BM_GetClosestWanderRegion(benchmark::State& state) {
    loadLevel();
    engine::Ref<engine::SceneObject> player = engine::SceneObject::create("Player");
    player->transform().setPosition({3, 0, -7});
    auto& motor = engine::SceneObject::create("Hunter")->add<AIMotorController>();
    motor.HuntPlayerRegion = true;
    motor.playerTransform = player->transform();
    for (int i = 0; i < 20; ++i) {
        auto& region = engine::SceneObject::create("Region " + std::to_string(i))->add<WanderRegion>();
        // The remainders scatter the regions without randomness, within 25 m of the origin on each
        // axis. Region 8 gets 56 % 50 - 25 = -19 for x and 104 % 50 - 25 = -21 for z.
        region.transform().setPosition({static_cast<float>((i * 7) % 50 - 25), 0, static_cast<float>((i * 13) % 50 - 25)});
        motor.WanderRegions.push_back(region);
    }
    engine::Engine::frame(1.0 / 60.0);
    // Called once before the loop, so only the choice of region is timed.
    motor.PopulateRegion();
    for (auto _ : state) benchmark::DoNotOptimize(motor.GetClosestWanderRegion());
    finish();
}
BENCHMARK(BM_GetClosestWanderRegion)->Unit(benchmark::kMicrosecond);

void BM_FindClosestTarget(benchmark::State& state) {
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Scenes::load("NpcRegistryTestCrowd");
    for (int i = 0; i < 40; ++i) engine::Engine::frame(1.0 / 60.0);  // every character registered
    // Fetched after the frames above, since the registry comes with the loaded scene.
    NPCRegistry* registry = NPCRegistry::instance.get();
    engine::SceneObject* askerObject = engine::findObject("Side 5");
    AIMotorController* asker = askerObject ? askerObject->find<AIMotorController>() : nullptr;
    // A missing registry or asker, or a crowd below 200, would make the timing meaningless.
    if (!registry || !asker || registry->Npcs.size() < 200) {
        state.SkipWithError("the crowd is not registered");
    } else {
        const engine::Vector3 at = asker->transform().position();
        // No frame is stepped inside the loop, so the engine does not move the crowd between
        // queries, and the asker's position can be read once beforehand.
        for (auto _ : state) registry->FindClosestTarget(askerObject, *asker, at, asker->attackRange, asker->factionNum);
        state.counters["listed"] = static_cast<double>(registry->Npcs.size());
    }
    finish();
}
BENCHMARK(BM_FindClosestTarget)->Unit(benchmark::kMicrosecond);

}  // namespace
