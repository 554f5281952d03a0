#include "missions/CharacterHealth.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

ENGINE_FIELDS(CharacterHealth, Health, MaxHealth, DamageMultiplier, IsTakingDamage, isHeadshot)

namespace {
// Every enabled character by its object; a later one on the same object replaces the earlier.
std::unordered_map<const engine::SceneObject*, engine::Ref<CharacterHealth>>& registry() {
    static std::unordered_map<const engine::SceneObject*, engine::Ref<CharacterHealth>> map;
    return map;
}
}  // namespace

ON_ENGINE_RESET([] { registry().clear(); })

CharacterHealth* CharacterHealth::Get(const engine::SceneObject& object) {
    auto it = registry().find(&object);
    return it == registry().end() ? nullptr : it->second.get();
}

bool CharacterHealth::Contains(const engine::SceneObject& object) { return Get(object) != nullptr; }

void CharacterHealth::onEnable() { registry()[&object()] = self(); }

void CharacterHealth::onDisable() {
    auto it = registry().find(&object());
    if (it != registry().end() && it->second.get() == this) registry().erase(it);
}

void CharacterHealth::Deal(float amount, engine::SceneObject* /*sender*/, const engine::Hit& /*raycastHit*/) {
    if (Health < 1 || !IsTakingDamage) return;
    const float left = std::clamp(static_cast<float>(Health) - amount * DamageMultiplier, 0.0f, MaxHealth);
    Health = static_cast<int>(left);
}
