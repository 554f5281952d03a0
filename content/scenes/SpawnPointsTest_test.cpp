// The spawn-point scene: the respawn road of a bot match places the player on a free point, a
// scene without the placement service respawns him where he died, and nothing allocates once the
// placements are done.
#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "frontend/GameUtils.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/FPSPlayer.h"

namespace spawn_points_scene_test {

using engine::Vector3;

// The scene after its start placement (1 s), with the interstitial wait of deaths switched off.
struct SpawnScene {
    engine::test::World world;
    int savedAdSetting = GameUtils::Latest_MP_ShowAdAfterDeathCount;

    SpawnScene() {
        GameUtils::Latest_MP_ShowAdAfterDeathCount = 0;
        engine::Scenes::load("SpawnPointsTest");
        world.frame();
        world.runFrames(60);
    }
    ~SpawnScene() { GameUtils::Latest_MP_ShowAdAfterDeathCount = savedAdSetting; }

    FPSPlayer& player() const { return *FPSPlayer::instance; }
    Vector3 at() const { return player().transform().position(); }
    // The spawn point the player stands on, or null.
    const SpawnPoint* pointUnderPlayer() const {
        std::vector<engine::SceneObject*> all;
        engine::allObjects(all);
        for (const engine::SceneObject* o : all)
            if (const SpawnPoint* p = o->find<SpawnPoint>())
                if ((o->transform().position() - at()).magnitude() < 0.05f) return p;
        return nullptr;
    }
    void kill() {
        player().ApplyDamage(500.0f, engine::findObject("Soldier")->transform(), false);
    }
};

TEST(SpawnPointsScene, TheRespawnRoadPlacesThePlayerOnAFreePoint) {
    SpawnScene s;
    ASSERT_TRUE(FPSPlayer::instance);
    const SpawnPoint* start = s.pointUnderPlayer();
    ASSERT_NE(start, nullptr);  // placed 0.5 s after the start
    s.world.runFrames(120);     // the start point is free again before the death
    s.player().transform().setPosition({2.0f, 1.0f, 3.0f});
    const Vector3 diedAt = s.at();
    s.kill();
    MultiplayerPoolManager& road = *MultiplayerPoolManager::instance;
    s.world.runFrames(179);
    EXPECT_FALSE(road.SequenceExecuted);
    s.world.runFrames(2);  // the killer camera, 3 s after the death
    EXPECT_TRUE(road.SequenceExecuted);
    EXPECT_LT((s.at() - diedAt).magnitude(), 0.2f);
    s.world.runFrames(16);  // 0.25 s into the sequence
    const SpawnPoint* landed = s.pointUnderPlayer();
    ASSERT_NE(landed, nullptr);
    EXPECT_TRUE(landed->IsBusy);
    EXPECT_LT(s.player().hitPoints, s.player().maximumHitPoints);
    s.world.runFrames(60 * 6);  // the countdown, then the reset
    EXPECT_FALSE(road.SequenceExecuted);
    EXPECT_EQ(s.player().hitPoints, s.player().maximumHitPoints);
}

TEST(SpawnPointsScene, WithoutThePlacementServiceThePlayerRespawnsWhereHeDied) {
    SpawnScene s;
    engine::destroyNow(*engine::findObject("PlayerPositinUpdater"));
    ASSERT_FALSE(PlayerPositinUpdater::instance);  // the inactive second one never woke
    const Vector3 diedAt = s.at();
    engine::LogCapture log;
    s.kill();
    s.world.runFrames(60 * 11);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "PlayerPositinUpdater"), 1);
    EXPECT_LT((s.at() - diedAt).magnitude(), 0.2f);
    EXPECT_EQ(s.player().hitPoints, s.player().maximumHitPoints);
}

// Spawn points and the placement service do no work per frame.
TEST(SpawnPointsScene, NothingIsAllocatedOnceThePlayerIsPlaced) {
    SpawnScene s;
    s.world.runFrames(300);
    engine::test::AllocationScope allocations;
    s.world.runFrames(300);
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace spawn_points_scene_test
