/*
 * Keeps the singleton handles: it registers a slot with its type, hands it to a component at the
 * declared hook and reports when it is empty. The constructor stores the slot in its TypeInfo,
 * claimInstances later finds it there and calls claimAt, and the keep rule decides whether the
 * newcomer replaces the holder. findOrReport reads the holder, but stays quiet for repeated misses
 * in one scene and while the holder is expected from a scene not yet loaded. An engine reset
 * empties the registered slots without unregistering them.
 */
#include "engine/core/instance.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/scenes.h"

namespace engine::detail {

namespace {
// Every handle of the program; they live as long as it does.
std::vector<InstanceSlot*>& slots() {
    // Built on first use, because handles are static objects whose constructors may run before
    // this file's own statics; never freed, so no exit order can pull it away.
    static auto* all = new std::vector<InstanceSlot*>();
    return *all;
}

void resetInstances() {
    for (InstanceSlot* slot : slots()) slot->reset();
}
ON_ENGINE_RESET(resetInstances)
}  // namespace

InstanceSlot::InstanceSlot(const TypeInfo& type, At at, Keep keep, const char* consequence, const char* handleName)
    : type_(type), consequence_(consequence), handleName_(handleName), at_(at), keep_(keep) {
    if (type.instanceSlot) {
        // Two handles for one type would race for the same copies; a build mistake, caught at start-up.
        std::fprintf(stderr, "%s has two singleton handles\n", type.name);
        std::abort();
    }
    type.instanceSlot = this;
    slots().push_back(this);
}

void InstanceSlot::claimAt(Component& component, At at) {
    if (at == at_) claim(component);
}

void InstanceSlot::claim(Component& component) {
    Object* current = holder_.object();
    // A component can reach its hook again, for instance at a second enable. Without this exit
    // LatestOnly would destroy the very component that is claiming.
    if (current == &component) return;
    switch (keep_) {
        case Keep::Latest:
            break;
        case Keep::LatestOnly:
            if (current) destroyNow(static_cast<Component&>(*current));
            break;
        case Keep::First:
            if (current) return;
            break;
        case Keep::FirstAcrossLoads:
            if (current) {
                // Only queues the newcomer's object, so its own hook can still run after this
                // returns.
                destroy(component.object());
                return;
            }
            keepAcrossLoads(component.object());
            break;
    }
    holder_ = RefBase(&component);
}

Component* InstanceSlot::findOrReport(const char* consequence) {
    if (Object* current = holder_.object()) return static_cast<Component*>(current);
    if (expected()) {
        expectedMissed_ = true;
        return nullptr;
    }
    const Scene* scene = Scenes::active();
    const uint32_t handle = scene ? scene->handle() : 0;
    // Handle 0 stands for no active scene and is also the initial reportedScene_, so reported_ is
    // needed to let a first miss without a scene through.
    if (reported_ && handle == reportedScene_) return nullptr;
    reported_ = true;
    reportedScene_ = handle;
    logError(std::string(type_.name) + "." + handleName_ + " is missing: " + (consequence ? consequence : consequence_));
    return nullptr;
}

void InstanceSlot::expectFrom(std::string sceneName) {
    const Scene* active = Scenes::active();
    // The active scene's handle is stored too, so the expectation lapses by itself once another
    // scene becomes active.
    expectedScene_ = std::move(sceneName);
    expectedIn_ = active ? active->handle() : 0;
    expectedMissed_ = false;
}

bool InstanceSlot::expected() const {
    const Scene* active = Scenes::active();
    if (expectedScene_.empty() || !active || active->handle() != expectedIn_) return false;
    const Scene* scene = Scenes::byName(expectedScene_);
    // A scene that cannot be found by name counts as still to come, just like one that is found
    // but not loaded.
    return !scene || !scene->isLoaded();
}

bool InstanceSlot::takeExpectedMiss() {
    const bool missed = expectedMissed_;
    expectedMissed_ = false;
    return missed;
}

void InstanceSlot::reset() {
    holder_.reset();
    reported_ = false;
    reportedScene_ = 0;
    expectedScene_.clear();
    expectedIn_ = 0;
    expectedMissed_ = false;
}

}  // namespace engine::detail
