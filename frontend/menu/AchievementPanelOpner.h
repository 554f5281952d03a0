#pragma once
// Opens the achievement panel when its object's button is tapped (through the achievement
// registry, when there is one). The button holds one such listener however often the component
// is enabled.
#include "engine/core/component.h"

class AchievementPanelOpner : public engine::Behaviour {
    ENGINE_COMPONENT(AchievementPanelOpner, engine::Behaviour)

protected:
    void onEnable() override;

private:
    void OpenPanel();
};
