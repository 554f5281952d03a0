/*
 * Loads a cover enemy scene and hands tests references to the enemy's components. The constructor
 * selects the level, loads the scene and runs two frames with the caller's hook between them. The
 * accessors search for the enemy by name on every call instead of caching it, and pass each result
 * through one check that records a test failure.
 */
#include "missions/testing/CoverEnemyScene.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"

namespace cover_enemy_test {

namespace {
template <class T>
T& required(T* p) {
    if (!p) ADD_FAILURE() << "the cover enemy lacks a part";
    return *p;
}
}  // namespace

// `enemy` is kept as a view, not copied, so its characters must outlive this object.
CoverEnemyScene::CoverEnemyScene(const std::function<void(CoverEnemyScene&)>& beforeStart, std::string_view scene,
                                 std::string_view enemy)
    : enemyName(enemy) {
    // Set before the load, so the selection is already in place when the scene's components wake.
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CoverRifleLevel");
    engine::Scenes::load(scene);
    world.frame();  // the load applies at the end of this frame
    if (beforeStart) beforeStart(*this);
    world.frame();
}

engine::SceneObject& CoverEnemyScene::enemy() const { return required(engine::findObject(enemyName)); }
AIBrain& CoverEnemyScene::brain() const { return required(enemy().find<AIBrain>()); }
AIBrainAnimationsController& CoverEnemyScene::driver() const {
    return required(enemy().find<AIBrainAnimationsController>());
}
PlayerMovementController& CoverEnemyScene::motor() const { return required(enemy().find<PlayerMovementController>()); }
// Searched for through the enemy's children, while the other parts must sit on the enemy object
// itself.
AIFireBrain& CoverEnemyScene::gun() const { return required(enemy().findInChildren<AIFireBrain>()); }
CharacterHealth& CoverEnemyScene::health() const { return required(enemy().find<CharacterHealth>()); }
engine::Animator& CoverEnemyScene::animator() const { return required(enemy().find<engine::Animator>()); }

engine::SceneObject& CoverEnemyScene::spawnEnemy(engine::Vector3 position, bool motorOn) {
    engine::Ref<engine::SceneObject> copy = engine::create("CoverEnemy", position, engine::Quaternion::identity());
    if (!copy) return required(copy.get());
    // Has to come before `setActive`, or the motor would be enabled when the copy comes alive.
    if (!motorOn) copy->find<PlayerMovementController>()->setEnabled(false);
    copy->setActive(true);
    return required(copy.get());
}

}  // namespace cover_enemy_test
