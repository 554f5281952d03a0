#include "missions/coverplayer/LaddeTriggers.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/LadderControl.h"

ENGINE_FIELDS(LaddeTriggers, Starter, LadderPos)

namespace {

constexpr std::size_t ladderTriggerRoom = 4;

// The ladder climber a body collider belongs to: the one on its Health's object.
LadderControl* ladderClimberOf(const Hitmark& mark) {
    return mark.HealthScript ? mark.HealthScript->find<LadderControl>() : nullptr;
}

}  // namespace

void LaddeTriggers::onWake() { inside_.reserve(ladderTriggerRoom); }

// Switched off, the trigger sees no exits; switched on again, it sees those inside enter anew.
void LaddeTriggers::onDisable() { inside_.clear(); }

void LaddeTriggers::onTriggerEnter(engine::Collider& other) {
    Hitmark* mark = other.object().find<Hitmark>();
    if (!mark) return;
    if (Starter) {
        if (std::find(inside_.begin(), inside_.end(), engine::Ref<engine::Collider>(&other)) == inside_.end())
            inside_.emplace_back(other);
        return;
    }
    LadderControl* climber = ladderClimberOf(*mark);
    if (!climber || !climber->isClimbing) return;
    climber->isClimbing = false;
    if (climber->anim) climber->anim->fire("LadderExit");
    climber->LadderPos = {};
}

void LaddeTriggers::onTriggerExit(engine::Collider& other) {
    auto it = std::find(inside_.begin(), inside_.end(), engine::Ref<engine::Collider>(&other));
    if (it != inside_.end()) inside_.erase(it);
}

void LaddeTriggers::onFrame() {
    if (!Starter || inside_.empty()) return;
    // A collider switched off (as a parkour clip switches the body's) leaves without an exit: it
    // is no longer inside, wherever it is when it comes back on.
    std::erase_if(inside_, [](const engine::Ref<engine::Collider>& c) { return !c || !c->isActiveAndEnabled(); });
    if (!engine::Input::buttonPressed("Interact")) return;
    for (const engine::Ref<engine::Collider>& body : inside_) {
        const Hitmark* mark = body->object().find<Hitmark>();
        LadderControl* climber = mark ? ladderClimberOf(*mark) : nullptr;
        // One already on the ladder starts nothing: the animator would keep the trigger until
        // the climb ends and start a second climb at the top, with no ladder there.
        if (!climber || climber->isClimbing) continue;
        climber->LadderPos = LadderPos;
        climber->isClimbing = true;
        if (climber->anim) climber->anim->fire("LadderStart");
    }
}
