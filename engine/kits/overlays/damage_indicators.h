#pragma once
#include "engine/core/component.h"
#include "engine/kits/overlays/overlay_pools.h"

namespace engine {

class SceneObject;
class Transform;

// The global damage event: the player was hit for `amount` by `sender`. True when something
// listened (a damage-direction manager that is active and enabled).
bool raisePlayerDamage(float amount, SceneObject* sender);
bool playerDamageHasListeners();

// Shows where hits come from: one indicator per sender around the screen centre, angled from the
// player camera, fading out over scaled time. Listens to the damage event while enabled.
class DamageIndicatorManager : public Component {
    ENGINE_COMPONENT(DamageIndicatorManager, Component)

public:
    Ref<Transform> playerCamera;
    float displaySeconds = 2.0f;

    void showFor(SceneObject& sender);
    const DamageIndicatorSet& indicators() const { return set; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;

private:
    DamageIndicatorSet set;
    std::array<Ref<SceneObject>, DamageIndicatorSet::kCapacity> senders{};
};

}  // namespace engine
