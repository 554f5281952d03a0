/*
 * Fires by itself on a timer: enabling starts a routine that waits, shoots and waits again. Each
 * shot searches the scene afresh, picks the nearest living enemy with an enabled head box and
 * damages that box, so no target is remembered between shots.
 */
#include "content/test/TestMarksman.h"

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/PlayerMovementController.h"

ENGINE_FIELDS(TestMarksman, interval, damage, kills)

// A routine outlives a mere disable: a second enable keeps the running one.
void TestMarksman::onEnable() {
    if (aiming.done()) aiming = startRoutine(Aim());
}

engine::Routine TestMarksman::Aim() {
    for (;;) {
        // The wait comes first, so the first shot falls one full interval after the start.
        co_await engine::waitSeconds(interval);
        Shoot();
    }
}

bool TestMarksman::Shoot() {
    found.clear();
    engine::findAllOfType(found);
    const engine::Vector3 from = transform().position();
    BodyPartHealth* best = nullptr;
    const PlayerMovementController* bestMotor = nullptr;
    float bestDistance = 0.0f;
    for (PlayerMovementController* motor : found) {
        const CharacterHealth* health = motor->find<CharacterHealth>();
        if (!health || health->_isDead || health->Health <= 0) continue;
        engine::Transform* head = motor->transform().find("Head");
        BodyPartHealth* box = head ? head->object().find<BodyPartHealth>() : nullptr;
        // An enemy without an enabled head box is passed over, even if it is the nearest.
        if (!box || !box->enabled()) continue;
        // Squared distances order the same way as real ones and save the root. On a tie the enemy
        // found first stays.
        const float distance = (head->position() - from).sqrMagnitude();
        if (!best || distance < bestDistance) {
            best = box;
            bestMotor = motor;
            bestDistance = distance;
        }
    }
    if (!best) return false;
    ++kills;
    engine::logInfo([&] { return "[TestMarksman] head shot on " + bestMotor->object().name(); });
    best->TakeDamage(damage, nullptr, engine::Hit{});
    return true;
}
