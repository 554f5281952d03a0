#pragma once
// One statistic row of the weapon screen: two bars (the weapon now, and with its next star) whose
// horizontal scale shows a fraction, the value text and the next-upgrade text ("+bonus", or "MAX"
// once no star can be bought; hidden then). Damage, clip size, stability and zoom have rows; the
// other statistics leave the row as it is.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"
#include "frontend/shop/CustomGunsDetail.h"

struct MenueSelectionStats;
namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class GunUpdateComponentUI : public engine::Behaviour {
    ENGINE_COMPONENT(GunUpdateComponentUI, engine::Behaviour)

public:
    engine::AssetRef<MenueSelectionStats> menueStats;
    UpdateComponentType gunComponenType = UpdateComponentType::None;
    engine::Ref<engine::SceneObject> currentCapacitybar;
    engine::Ref<engine::SceneObject> currentMaxCapacityBar;
    engine::Ref<engine::Text> currentValue;
    engine::Ref<engine::Text> availableUpdate;
    engine::Color updateAvailableColor{0.3f, 0.9f, 0.3f, 1.0f};
    engine::Color updateUnavailableColor{0.6f, 0.6f, 0.6f, 1.0f};
    int updateStars = 0;   // not read

    void UpdateValuesOnUI(const CustomGunsDetail* gun);
    // Bar scales (clamp(x, 0, 1), y, 0) for the current and the next bar, then both texts.
    void SetStats(float currentX, float currentY, float maxX, float maxY, const std::string& current,
                  const std::string& next);

protected:
    void onEnable() override;
};
