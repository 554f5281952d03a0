#pragma once
// Carried by the object the battle-royale scene switches off once the player is down (the drop
// panel): each switch-off starts the safe zone from its initial circle, shows the zone on the
// minimap (white and blue circle, line to the zone) and shows `adOfferPanel`.
#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

class EnableAdOfferPanel : public engine::Behaviour {
    ENGINE_COMPONENT(EnableAdOfferPanel, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> adOfferPanel;

protected:
    void onDisable() override;
};
