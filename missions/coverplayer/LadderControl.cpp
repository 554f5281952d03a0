/*
 * Pins the body to the line that LaddeTriggers sets, until a top trigger or death clears
 * isClimbing.
 */
#include "missions/coverplayer/LadderControl.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "missions/coverplayer/Health.h"

ENGINE_FIELDS(LadderControl, LadderPos, isClimbing, anim)

void LadderControl::onStart() {
    anim = find<engine::Animator>();
    health_ = find<Health>();
}

void LadderControl::onFrame() {
    // Checked before the hold, so death frees the body this same frame; LadderPos stays set.
    if (health_ && !health_->alive) isClimbing = false;
    if (!isClimbing || !LadderPos) return;
    engine::Transform& body = transform();
    const engine::Vector3 line = LadderPos->position();
    // Height stays the body's own: at y 1.5 on a line at (0.3, 0, 1), it goes to (0.3, 1.5, 1).
    body.setPositionAndRotation({line.x, body.position().y, line.z}, LadderPos->rotation());
}
