#pragma once
// The cover enemy test scenes loaded in a fresh engine, for the tests of the cover enemies: the
// enemy "Enemy" with its brain, driver, motor, gun, health and animator. `beforeStart` runs once
// the scene is built and woken, before anything starts; the scene has then run two frames, so
// every component has started and the brain has run one frame. The cover player's rig, where the
// scene has one, plays the rifle level.
#include <functional>
#include <string_view>

#include "engine/math/vector3.h"
#include "engine/testing/world.h"

namespace engine {
class Animator;
}
class AIBrain;
class AIBrainAnimationsController;
class AIFireBrain;
class CharacterHealth;
class PlayerMovementController;

namespace cover_enemy_test {

class CoverEnemyScene {
public:
    explicit CoverEnemyScene(const std::function<void(CoverEnemyScene&)>& beforeStart = {},
                             std::string_view scene = "CoverEnemyBrainTest", std::string_view enemy = "Enemy");

    void frame() { world.frame(); }
    void frames(int count) { world.runFrames(count); }

    engine::SceneObject& enemy() const;
    AIBrain& brain() const;
    AIBrainAnimationsController& driver() const;
    PlayerMovementController& motor() const;
    AIFireBrain& gun() const;
    CharacterHealth& health() const;
    engine::Animator& animator() const;

    // A copy of the "CoverEnemy" template at `position`, activated; without `motorOn` its motor is
    // switched off first (the brain's tests play the motor's part).
    static engine::SceneObject& spawnEnemy(engine::Vector3 position, bool motorOn = true);

    engine::test::World world;

private:
    std::string_view enemyName;
};

}  // namespace cover_enemy_test
