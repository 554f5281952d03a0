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

void LaddeTriggers::onTriggerEnter(engine::Collider& other) {
    Hitmark* mark = other.object().find<Hitmark>();
    if (!mark) return;
    if (Starter) {
        inside_.emplace_back(*mark);
        return;
    }
    LadderControl* climber = ladderClimberOf(*mark);
    if (!climber || !climber->isClimbing) return;
    climber->isClimbing = false;
    if (climber->anim) climber->anim->fire("LadderExit");
    climber->LadderPos = {};
}

void LaddeTriggers::onTriggerExit(engine::Collider& other) {
    const Hitmark* mark = other.object().find<Hitmark>();
    if (!mark) return;
    auto it = std::find_if(inside_.begin(), inside_.end(), [&](const engine::Ref<Hitmark>& m) { return m.get() == mark; });
    if (it != inside_.end()) inside_.erase(it);
}

void LaddeTriggers::onFrame() {
    if (!Starter || inside_.empty() || !engine::Input::buttonPressed("Interact")) return;
    for (const engine::Ref<Hitmark>& mark : inside_) {
        LadderControl* climber = mark ? ladderClimberOf(*mark) : nullptr;
        if (!climber) continue;
        climber->LadderPos = LadderPos;
        climber->isClimbing = true;
        if (climber->anim) climber->anim->fire("LadderStart");
    }
}
