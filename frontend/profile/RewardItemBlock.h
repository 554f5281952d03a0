#pragma once
// One row of the rank-reward preview: the item's name, its icon and how many.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class RewardItemBlock : public engine::Behaviour {
    ENGINE_COMPONENT(RewardItemBlock, engine::Behaviour)

public:
    // A quantity of 0 shows no number (weapons and skins are single items).
    void InitializeData(const std::string& ItemName, const std::string& IconSprite, int ItemQuantity);

    engine::Ref<engine::Text> ItemNameTxt;
    engine::Ref<engine::Image> DisplayIconImg;
    engine::Ref<engine::Text> ItemQuantity;
};
