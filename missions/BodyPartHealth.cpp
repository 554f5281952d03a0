#include "missions/BodyPartHealth.h"

#include <unordered_map>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "missions/CharacterHealth.h"

ENGINE_FIELDS(BodyPartHealth, IsExplodeable, IsHead, TargetOveride, DamageScale, _target)

namespace {
std::unordered_map<const engine::SceneObject*, engine::Ref<BodyPartHealth>>& registry() {
    static std::unordered_map<const engine::SceneObject*, engine::Ref<BodyPartHealth>> map;
    return map;
}
}  // namespace

ON_ENGINE_RESET([] { registry().clear(); })

BodyPartHealth* BodyPartHealth::Get(const engine::SceneObject& object) {
    auto it = registry().find(&object);
    return it == registry().end() ? nullptr : it->second.get();
}

bool BodyPartHealth::Contains(const engine::SceneObject& object) { return Get(object) != nullptr; }

void BodyPartHealth::onWake() { _target = object().findInParents<CharacterHealth>(); }

void BodyPartHealth::onEnable() { registry()[&object()] = self(); }

void BodyPartHealth::onDisable() {
    auto it = registry().find(&object());
    if (it != registry().end() && it->second.get() == this) registry().erase(it);
}

CharacterHealth* BodyPartHealth::Target() const { return TargetOveride ? TargetOveride.get() : _target.get(); }

void BodyPartHealth::TakeDamage(float damage, engine::SceneObject* /*sender*/, const engine::Hit& /*hit*/) {
    CharacterHealth* target = Target();
    if (!target) return;
    target->isHeadshot = IsHead;
    target->Deal(damage * DamageScale, nullptr, engine::Hit{});
}
