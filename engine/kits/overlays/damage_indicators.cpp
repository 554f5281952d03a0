/*
 * Passes player damage to the enabled managers and keeps their indicators pointing at the senders.
 * Managers join and leave a shared list as they are enabled and disabled, and raisePlayerDamage()
 * walks it. Each hit fills a slot in the manager's set, with a reference to the sender stored at
 * the same index. The late frame copies live sender positions into the set and then ages it.
 */
#include "engine/kits/overlays/damage_indicators.h"

#include <algorithm>
#include <vector>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_FIELDS(engine::DamageIndicatorManager, playerCamera, displaySeconds)

namespace engine {
namespace {

// Holds plain pointers without owning them, so each manager has to take itself out in onDisable().
std::vector<DamageIndicatorManager*>& listeners() {
    static std::vector<DamageIndicatorManager*> l;
    return l;
}
void forgetListeners() { listeners().clear(); }
ON_ENGINE_RESET(forgetListeners)

}  // namespace

bool playerDamageHasListeners() { return !listeners().empty(); }

// The result tells whether anyone listens, not whether something was drawn: a null sender still
// gives true but shows no indicator.
bool raisePlayerDamage(float, SceneObject* sender) {
    if (listeners().empty()) return false;
    if (sender) {
        // A copy, as a listener may switch off while shown to; kept to reuse its room.
        static std::vector<DamageIndicatorManager*> snapshot;
        snapshot.assign(listeners().begin(), listeners().end());
        for (DamageIndicatorManager* m : snapshot) m->showFor(*sender);
    }
    return true;
}

void DamageIndicatorManager::onEnable() { listeners().push_back(this); }

void DamageIndicatorManager::onDisable() {
    auto& l = listeners();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void DamageIndicatorManager::showFor(SceneObject& sender) {
    // Copied on a hit only, so a changed display time takes effect with the next one, and then for
    // the indicators already on show too.
    set.displaySeconds = displaySeconds;
    const std::uint64_t key = sender.id();
    set.show(key, sender.transform().position());
    // show() does not say which slot it took, so the slot is found again by key. Writing the
    // reference here also replaces the one left by the slot's former sender.
    for (std::size_t i = 0; i < set.indicators().size(); ++i)
        if (set.indicators()[i].active && set.indicators()[i].sender == key) senders[i] = Ref<SceneObject>(&sender);
}

void DamageIndicatorManager::onLateFrame() {
    const auto& all = set.indicators();
    // Runs before update() so that the angles use this frame's positions. Once a sender is gone
    // its reference is empty, and the set keeps the last position it was given.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].active && senders[i]) set.track(all[i].sender, senders[i]->transform().position());
    Vector3 position, forward = Vector3::forward();
    if (playerCamera) {
        position = playerCamera->position();
        forward = playerCamera->forward();
    }
    set.update(frameTime(), position, forward);
}

}  // namespace engine
