/*
 * Fills one reward row, passing over graphics that are not set and blanking the number for 0, so a
 * reused row keeps no old count.
 */
#include "frontend/profile/RewardItemBlock.h"

#include "engine/core/methods.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(RewardItemBlock, ItemNameTxt, DisplayIconImg, ItemQuantity)

void RewardItemBlock::InitializeData(const std::string& ItemName, const std::string& IconSprite, int quantity) {
    if (engine::Text* name = ItemNameTxt.get()) name->text = ItemName;
    if (engine::Image* icon = DisplayIconImg.get()) icon->sprite = IconSprite;
    if (engine::Text* amount = ItemQuantity.get()) amount->text = quantity == 0 ? std::string() : std::to_string(quantity);
}
