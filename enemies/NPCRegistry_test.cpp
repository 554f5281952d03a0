#include "enemies/NPCRegistry.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "enemies/AIMotorController.h"

namespace {

using engine::Ref;

struct Npc {
    const char* name;
    int side;
    bool following, ordered, leading, voiced;
    bool sent;    // expected to run to the point
    bool speaks;  // expected to say its move-to line
};

TEST(NPCRegistry, OnlyFollowingCompanionsRunToThePointAndTheFirstVoicedOneSpeaks) {
    engine::test::World world;
    engine::AudioClip::define("moveTo", {1.0f, 48000, 1});
    auto registry = world.spawn<NPCRegistry>("NPC Manager");
    const Npc npcs[] = {
        {"follower without a voice", 1, true, false, false, false, true, false},
        {"follower", 1, true, false, false, true, true, true},
        {"second follower", 1, true, false, false, true, true, false},
        {"already ordered", 1, false, true, false, true, true, false},
        {"leader", 1, true, false, true, true, false, false},
        {"standing companion", 1, false, false, false, true, false, false},
        {"enemy", 2, true, false, false, true, false, false},
    };
    std::vector<Ref<AIMotorController>> motors;
    for (const Npc& n : npcs) {
        Ref<engine::SceneObject> o = world.spawnObject(n.name);
        auto& motor = o->add<AIMotorController>();
        motor.factionNum = n.side;
        motor.followPlayer = n.following;
        motor.orderedMove = n.ordered;
        motor.leadPlayer = n.leading;
        if (n.voiced) {
            motor.moveToFx1 = motor.moveToFx2 = engine::AudioClip::find("moveTo");
            motor.vocalFx = o->add<engine::AudioSource>();
            motor.vocalFx->playOnEnable = false;
            motor.vocalFx->spatialBlend = 1.0f;
        }
        motors.push_back(motor);
        registry->Npcs.push_back(motor);
    }
    registry->Npcs.push_back(motors[1]);  // a companion listed twice (activated twice) speaks once
    Ref<engine::SceneObject> gone = world.spawnObject("gone");
    registry->Npcs.push_back(gone->add<AIMotorController>());
    engine::destroy(*gone);
    world.frame();

    const engine::Vector3 point{4, 0, 9};
    registry->MoveFolowingNpcs(point);
    for (std::size_t i = 0; i < std::size(npcs); ++i) {
        const Npc& n = npcs[i];
        const AIMotorController& m = *motors[i];
        SCOPED_TRACE(n.name);
        EXPECT_EQ(m.orderedMove, n.sent || n.ordered);
        EXPECT_EQ(m.startPosition == point, n.sent);
        EXPECT_EQ(m.followPlayer, n.following && !n.sent);
        if (n.sent) {
            EXPECT_TRUE(m.cancelRotate);
        }
        if (m.vocalFx) {
            EXPECT_EQ(m.vocalFx->isPlaying(), n.speaks);
        }
        if (n.speaks) {
            EXPECT_EQ(m.vocalFx->spatialBlend, 0.0f);
            EXPECT_GE(m.vocalFx->pitch(), 0.94f);
            EXPECT_LE(m.vocalFx->pitch(), 1.0f);
        }
    }
}

}  // namespace
