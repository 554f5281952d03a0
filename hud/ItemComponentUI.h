#pragma once
// A tile of the in-match gear shop: one item kind with its price and quantity. Buying plays the
// purchase message (it rises and fades on real time, so also while the game is paused); each
// item kind's own tile grants the item.
#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "hud/GearItems.h"

namespace engine {
class Text;
class UiGroup;
}  // namespace engine

class ItemComponentUI : public engine::Behaviour {
    ENGINE_COMPONENT(ItemComponentUI, engine::Behaviour)

public:
    // The grant; the base only plays the purchase message.
    virtual void BuyItem();

    // Scene data
    GearItems gearItem = GearItems::Ammo;
    int price = 200;
    int quantity = 3;
    engine::Ref<engine::Text> messageTxt;
    engine::Ref<engine::UiGroup> messageTxtCanvaGroup;

    // The message's anchored position, remembered when the tile is enabled.
    engine::Vector2 defaultTrasnform;

protected:
    void onEnable() override;
    // "<color=white><size=70>+" + quantity + "</size></color>" + what: the message of a grant.
    void ShowGrantMessage(const char* what);
};
