// The cover enemies' firing range at work: a minute of three enemies firing, reloading and
// shifting between points, and twenty of them in a steady state that allocates nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/alloc_counter.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverenemies/RoboFire.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/testing/CoverEnemyScene.h"
#include "services/startup/testing/log_switch_guard.h"

namespace cover_enemy_fire_range_test {

using cover_enemy_test::CoverEnemyScene;

constexpr float frameSeconds = 1.0f / 60.0f;

// One enemy of the range as the tests follow it.
struct Follow {
    engine::Ref<AIBrain> brain;
    engine::Ref<PlayerMovementController> motor;
    engine::Ref<AIFireBrain> gun;
    int shots = 0;
    int shotsAfterShift = 0;
    std::set<AIStates> exits;         // the brain's state right after each sequence end out of cover
    std::vector<float> reloads;       // lengths of the reloads that ran to their end, s
    std::set<const TargetSpot*> spots;
    bool wasFiring = false, wasReloading = false;
    float reloadFor = 0.0f;

    void step() {
        if (gun->isFiringNow != wasFiring && wasFiring && !motor->isInCover) exits.insert(brain->currentState);
        wasFiring = gun->isFiringNow;
        if (brain->isReloading) reloadFor += frameSeconds;
        // A reload that ends engaged ran its full time; one broken off by cover does not count.
        if (wasReloading && !brain->isReloading && brain->getEngaged) reloads.push_back(reloadFor);
        if (!brain->isReloading) reloadFor = 0.0f;
        wasReloading = brain->isReloading;
        if (motor->currentSpot) spots.insert(motor->currentSpot.get());
    }
};

std::vector<Follow> followAll() {
    std::vector<Follow> out;
    std::vector<engine::SceneObject*> all;
    engine::allObjects(all);
    for (engine::SceneObject* o : all)
        if (AIBrain* brain = o->find<AIBrain>()) {
            Follow f;
            f.brain = brain->self();
            f.motor = o->find<PlayerMovementController>()->self();
            f.gun = o->findInChildren<AIFireBrain>()->self();
            out.push_back(f);
        }
    return out;
}

void countShots(std::vector<Follow>& enemies) {
    for (Follow& f : enemies)
        f.gun->onStartFiring.add([&f] {
            ++f.shots;
            if (f.spots.size() > 1) ++f.shotsAfterShift;
        });
}

TEST(CoverEnemyFireRange, AMinuteOfFiringReloadingAndShifting) {
    CoverEnemyScene s({}, "CoverEnemyFireTest", "Enemy1");
    std::vector<Follow> enemies = followAll();
    ASSERT_EQ(enemies.size(), 3u);
    countShots(enemies);
    std::vector<std::string> shared;
    for (int i = 0; i < 3600; ++i) {
        s.frame();
        for (Follow& f : enemies) f.step();
        // Every living enemy holds its own point (each was given its own first one).
        for (size_t a = 0; a < enemies.size(); ++a)
            for (size_t b = a + 1; b < enemies.size(); ++b) {
                const Follow &x = enemies[a], &y = enemies[b];
                if (x.brain->isPlayerActive && y.brain->isPlayerActive && x.motor->currentSpot &&
                    x.motor->currentSpot == y.motor->currentSpot)
                    shared.push_back(x.motor->currentSpot->object().name() + " at frame " + std::to_string(i));
            }
    }
    EXPECT_EQ(shared, std::vector<std::string>{});
    for (const Follow& f : enemies) {
        SCOPED_TRACE(f.brain->object().name());
        EXPECT_TRUE(f.brain->isPlayerActive);
        EXPECT_GT(f.shots, 50);
        EXPECT_FALSE(f.exits.empty());
        for (const AIStates exit : f.exits) EXPECT_TRUE(exit == AIStates::Reloading || exit == AIStates::FiringIdle);
        ASSERT_FALSE(f.reloads.empty());
        for (const float length : f.reloads) EXPECT_NEAR(length, f.gun->reloadTime, 2.5f * frameSeconds);
        EXPECT_GE(f.spots.size(), 2u);
        EXPECT_GT(f.shotsAfterShift, 0);
    }
}

// Twenty enemies firing at the invincible target, walking, reloading, with bullets in flight,
// hits arriving and pooled sounds playing, and the robot gun: nothing is allocated per frame.
TEST(CoverEnemyFireRange, TwentyFiringEnemiesAllocateNothing) {
    test_startup::LogSwitchGuard logSwitch;
    CoverEnemyScene s({}, "CoverEnemyFireTest20", "Enemy1");
    engine::Log::setEnabled(false);  // the robot names each bullet that hits
    std::vector<Follow> enemies = followAll();
    ASSERT_EQ(enemies.size(), 20u);
    int robotShots = 0;
    engine::findFirstOfType<RoboFire>()->OnFire.add([&] { ++robotShots; });
    s.frames(600);
    countShots(enemies);
    int moving = 0, reloading = 0;
    engine::test::AllocationScope allocations;
    for (int i = 0; i < 600; ++i) {
        s.frame();
        for (const Follow& f : enemies) {
            moving += f.motor->isMoving;
            reloading += f.brain->isReloading;
        }
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Those on a long walk to a far point hold their fire meanwhile.
    int fired = 0;
    for (const Follow& f : enemies) fired += f.shots > 0;
    EXPECT_GE(fired, 12);
    EXPECT_GT(moving, 600);
    EXPECT_GT(reloading, 120);
    EXPECT_GT(robotShots, 0);
}

}  // namespace cover_enemy_fire_range_test
