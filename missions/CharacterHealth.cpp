#include "missions/CharacterHealth.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "missions/EnabledRegistry.h"

ENGINE_FIELDS(CharacterHealth, Health, MaxHealth, DamageMultiplier, IsTakingDamage, isHeadshot)

namespace {
EnabledRegistry<CharacterHealth> registry;
}  // namespace

ON_ENGINE_RESET([] { registry.clear(); })

CharacterHealth* CharacterHealth::Get(const engine::SceneObject& object) { return registry.get(object); }

bool CharacterHealth::Contains(const engine::SceneObject& object) { return Get(object) != nullptr; }

void CharacterHealth::onEnable() { registry.enter(object(), *this); }

void CharacterHealth::onDisable() { registry.leave(object(), *this); }

void CharacterHealth::Deal(float amount, engine::SceneObject* /*sender*/, const engine::Hit& /*raycastHit*/) {
    if (Health < 1 || !IsTakingDamage) return;
    const float left = std::clamp(static_cast<float>(Health) - amount * DamageMultiplier, 0.0f, MaxHealth);
    Health = static_cast<int>(left);
}
