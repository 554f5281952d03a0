// NPC senses and shots on the NPC test level: the per-frame work of 40 hunters' motors (layer
// blending, perception with its rays, facing and the movement blend), half of them behind the
// wall, budget 0.2 ms per frame; 40 hitscan soldiers firing a shot each a frame, budget 0.15 ms
// per frame (release build).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/testing/NpcRig.h"

namespace {

// Reaches the motor's per-frame hook, which the engine calls.
struct MotorFrame : AIMotorController {
    static void run(AIMotorController& motor) {
        void (AIMotorController::*frame)() = &MotorFrame::onFrame;
        (motor.*frame)();
    }
};

void BM_NpcSenses40(benchmark::State& state) {
    engine::Log::setConsole(engine::LogConsole::None);
    {
        npc_test::NpcRig rig;
        std::vector<engine::Ref<AIMotorController>> hunters;
        for (int i = 0; i < 40; ++i) {
            const bool hidden = i % 2 == 1;  // behind the wall, which stands at z = 8
            const engine::Vector3 at{-4.0f + 0.4f * static_cast<float>(i / 2), 0, hidden ? 12.0f : -8.0f};
            hunters.push_back(rig.npc("Hunter " + std::to_string(i), at, [](AIMotorController& m) {
                m.huntPlayer = true;
                m.factionNum = 2;
                m.activateOnStart = false;  // only the per-frame work runs
            }));
            hunters.back()->transform().setRotation(engine::Quaternion::fromEuler(0, hidden ? 180.0f : 0.0f, 0));
        }
        rig.seconds(1.2);  // past the blind second
        for (auto _ : state)
            for (const auto& hunter : hunters) MotorFrame::run(*hunter);
        int visible = 0;
        for (const auto& hunter : hunters) visible += hunter->targetVisible ? 1 : 0;
        state.counters["visible"] = visible;
    }
    engine::Log::resetForTests();
}
BENCHMARK(BM_NpcSenses40)->Unit(benchmark::kMicrosecond);

// 40 hitscan soldiers 10 m south of the player, half of them behind the wall's line (their
// rays stop at it), each firing one shot a frame: sound, muzzle light, the aim point's scatter,
// the all-hits ray and its hit. Budget: 0.15 ms per frame (release build).
void BM_NpcShots40(benchmark::State& state) {
    engine::Log::setConsole(engine::LogConsole::None);
    {
        npc_test::NpcRig rig;
        std::vector<engine::Ref<AIAttackBrainController>> brains;
        for (int i = 0; i < 40; ++i) {
            const bool hidden = i % 2 == 1;  // behind the wall, which stands at z = 8
            const engine::Vector3 at{-4.0f + 0.4f * static_cast<float>(i / 2), 0, hidden ? 14.0f : -10.0f};
            engine::Ref<AIMotorController> soldier = rig.npc("Soldier " + std::to_string(i), at, [](AIMotorController& m) {
                m.factionNum = 2;
                m.activateOnStart = false;
                m.find<AIAttackBrainController>()->useRaycast = true;
            });
            soldier->transform().setRotation(engine::Quaternion::fromEuler(0, hidden ? 180.0f : 0.0f, 0));
            soldier->target = rig.playerObj->transform();
            soldier->lastVisibleTargetPosition = rig.playerObj->transform().position() + engine::Vector3{0, 1, 0};
            brains.push_back(soldier->find<AIAttackBrainController>());
        }
        int hits = 0;
        for (auto _ : state)
            for (const auto& brain : brains) {
                brain->shooting = false;  // a new shot every frame
                brain->Fire();
                hits += brain->hitObject ? 1 : 0;
            }
        state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
    }
    engine::Log::resetForTests();
}
BENCHMARK(BM_NpcShots40)->Unit(benchmark::kMicrosecond);

}  // namespace
