#pragma once
// One pick-up toast: an icon with "+" and the amount that rises for 1 s, starts fading at 0.6 s
// and is switched off at 1 s after it appeared.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Image;
class Text;
class UiGroup;
class UiRect;
}  // namespace engine

class PickUpResponder : public engine::Behaviour {
    ENGINE_COMPONENT(PickUpResponder, engine::Behaviour)

public:
    // Fills the toast; a toast already showing keeps its switch-off time.
    void ShowPickUpMonitor(const std::string& icon, int amount);
    // Reached by name after the show.
    void DoFade();
    void DOMove();
    void DisableMe();

    engine::Ref<engine::Text> amount;
    engine::Ref<engine::Image> ImageComponent;
    engine::Ref<engine::UiGroup> thisCanvasGroup;
    engine::Ref<engine::UiRect> thisTransformComponent;
    int moveAmount = 0;  // upward travel in canvas units

protected:
    void onEnable() override;
};
