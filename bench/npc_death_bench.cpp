// NPC deaths: one ragdoll character's killing hit, from the death order to the end of the ragdoll
// hand-over (events, registry, brain and motor stopped, pushes and calls scheduled). Budget: 50 µs
// (release build).
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "enemies/testing/NpcRig.h"

namespace {

void BM_NpcRagdollDeath(benchmark::State& state) {
    engine::Log::setConsole(engine::LogConsole::None);
    {
        npc_test::NpcRig rig;
        engine::Ref<engine::RigidBody> chest;
        auto npc = rig.npc("Soldier", {0, 0, 6}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = 2;
            for (const char* name : {"Hips", "Chest", "Head", "LeftLeg", "RightLeg", "Arm"}) {
                engine::Ref<engine::SceneObject> part = engine::SceneObject::create(name, m.object());
                part->setLayer(13);
                part->add<engine::BoxCollider>().setSize({0.3f, 0.2f, 0.3f});
                part->add<engine::RigidBody>().setKinematic(true);
                part->add<LocationDamage>().AIComponent = m;
                if (std::string_view(name) == "Chest") chest = *part->find<engine::RigidBody>();
            }
        });
        rig.seconds(0.5);  // registered, the ragdoll posed
        AIDamageComponent& health = *npc->object().find<AIDamageComponent>();
        for (auto _ : state) {
            health.ApplyDamage(500.0f, {0, 0, 1}, {0, 1, 0}, rig.playerObj->transform(), true, false, chest, 0.0f,
                               HitBodyType::Body, false, 0);
            state.PauseTiming();
            health.DisableMe();
            npc->object().setActive(true);
            rig.frames(1);
            state.ResumeTiming();
        }
    }
    engine::Log::resetForTests();
}
BENCHMARK(BM_NpcRagdollDeath)->Unit(benchmark::kMicrosecond);

}  // namespace
