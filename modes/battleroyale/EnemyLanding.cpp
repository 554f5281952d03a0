/*
 * Fills the drop-in sky with falling figures. The spawner queues its releases once at start, and
 * each released copy is a child of the spawner; the mover then shifts its object by frame time.
 */
#include "modes/battleroyale/EnemyLanding.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_METHODS(DropEnemySetUp, ReleasePlayer)
ENGINE_FIELDS(DropEnemySetUp, enemyTemplate)
ENGINE_FIELDS(EnemyLanding, LandingSpeed, forwardSpeed, animator)

void DropEnemySetUp::onStart() {
    const int figures = engine::Random::range(1, 4);
    // Gives one to three calls, each after a whole 2 to 7 s drawn separately, so two figures may
    // appear together. The string must match the method's name.
    for (int i = 0; i < figures; ++i) callLater("ReleasePlayer", static_cast<float>(engine::Random::range(2, 8)));
}

void DropEnemySetUp::ReleasePlayer() {
    if (!enemyTemplate) return;
    engine::Ref<engine::SceneObject> figure =
        engine::create(*enemyTemplate, transform().position(), engine::Quaternion::identity(), &transform());
    if (figure) figure->setActive(true);
}

// Scaled in place once, so figures drift apart: 10 becomes 4 to 12.5.
void EnemyLanding::onStart() { forwardSpeed *= engine::Random::range(0.4f, 1.25f); }

void EnemyLanding::onFrame() {
    const float dt = engine::frameTime();
    engine::Transform& t = transform();
    t.setPosition(t.position() - engine::Vector3::up() * (LandingSpeed * dt) + t.forward() * (forwardSpeed * dt));
    if (animator) animator->set("Vertical", 1.0f);
}
