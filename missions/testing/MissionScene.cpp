/*
 * Extends the cover scene with named access to the mission health scene's characters, hit boxes
 * and on-screen effects. Once the base constructor has run its two frames, this one subscribes to
 * each listed character's events, and the handlers raise the per-name counters that `deaths` and
 * `lowHealth` read. The lookups by name go through `object`.
 */
#include "missions/testing/MissionScene.h"

#include <gtest/gtest.h>

#include "enemies/DifficultyScaler.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/floating_numbers.h"
#include "hud/DamageKillTextsController.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"

namespace mission_test {

namespace {
const char* const characters[] = {"Enemy", "Boss", "Drum", "Target", "Car", "Regenerator", "BarUser"};
}

MissionScene::MissionScene(const std::function<void(cover_test::CoverScene&)>& beforeStart)
    : CoverScene("CoverRifleLevel", beforeStart, "MissionHealthTest") {
    for (const char* name : characters) {
        const std::string key = name;
        CharacterHealth& c = character(name);
        // The handlers hold `this` and their own copy of the name, so the scene object must stay
        // at its address while characters can still raise events.
        c.onDieEvent.add([this, key] { ++deaths_[key]; });
        c.onLowhealthEvent.add([this, key] { ++lowHealth_[key]; });
    }
}

engine::SceneObject& MissionScene::object(const char* name) {
    engine::SceneObject* o = engine::findObject(name);
    if (!o) {
        std::vector<engine::SceneObject*> all;
        // Fallback for objects the direct search does not return. The loop does not stop at a
        // match, so among duplicate names the last one listed wins.
        engine::allObjects(all);
        for (engine::SceneObject* candidate : all)
            if (candidate->name() == name) o = candidate;
    }
    if (!o) ADD_FAILURE() << "no object " << name;
    return *o;
}

CharacterHealth& MissionScene::character(const char* name) { return *object(name).find<CharacterHealth>(); }

BodyPartHealth& MissionScene::hitBox(const char* characterName, const char* part) {
    return *object(characterName).transform().find(part)->object().find<BodyPartHealth>();
}

int MissionScene::deaths(const char* name) const {
    auto it = deaths_.find(name);
    // A name without any counted event, even an unknown one, gives 0 and adds no entry.
    return it == deaths_.end() ? 0 : it->second;
}

int MissionScene::lowHealth(const char* name) const {
    auto it = lowHealth_.find(name);
    return it == lowHealth_.end() ? 0 : it->second;
}

std::string MissionScene::badges() {
    // With only BodyKill1 and HeadKill0 active the result is "0110".
    std::string shown;
    for (const char* name : {"BodyKill0", "BodyKill1", "HeadKill0", "HeadKill1"})
        shown += object(name).activeSelf() ? "1" : "0";
    return shown;
}

int MissionScene::numbersShown() {
    const DamageKillTextsController* texts = DamageKillTextsController::instance.get();
    const engine::FloatingNumbers* numbers = texts ? texts->find<engine::FloatingNumbers>() : nullptr;
    // No controller or no number component counts as nothing shown, not as a failure.
    if (!numbers) return 0;
    int shown = 0;
    for (const auto& popup : numbers->popups().popups()) shown += popup.active;
    return shown;
}

void MissionScene::setTier(float healthMultiplier, float bossHealthMultiplier) {
    // A reference, so the edit lands in the scaler's own config, and nothing here restores the old
    // multipliers.
    DifficultyConfig& config = *DifficultyScaler::Instance->config;
    for (DifficultyTier& tier : config.tiers)
        if (tier.minLevel >= 1 && tier.maxLevel <= 5) {
            // Reached by tiers lying wholly within the range: 2 to 4 would change, 4 to 8 would
            // not.
            tier.healthMultiplier = healthMultiplier;
            tier.bossHealthMultiplier = bossHealthMultiplier;
        }
}

void MissionScene::reactivate(const char* name) {
    // Fetched once, so switching back on needs no search for an object that is now inactive.
    engine::SceneObject& o = object(name);
    o.setActive(false);
    o.setActive(true);
}

}  // namespace mission_test
