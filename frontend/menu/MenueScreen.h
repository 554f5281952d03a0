#pragma once
// One screen of the main menu, on the screen's root object. The router shows it by its type.
// Each time it is enabled its canvas group fades in from 0 to 1 over 0.5 scaled seconds, and its
// enable and disable events follow the delays of DelayedEnableEvents.
#include "engine/core/ref.h"
#include "frontend/menu/MenueScreenType.h"
#include "services/util/DelayedEnableEvents.h"

namespace engine {
class Routine;
class UiGroup;
}  // namespace engine

class MenueScreen : public DelayedEnableEvents {
    ENGINE_COMPONENT(MenueScreen, DelayedEnableEvents)

public:
    MenueScreenType screenType = MenueScreenType::UnKnown;
    engine::Ref<engine::UiGroup> canvasGroup;   // taken from its own object when enabled
    bool showPrerecLoadingScreen = false;       // the router runs the loading bar before showing it

    // Sets the canvas group's alpha to 0, then raises it by the real frame time ÷ `time` each frame
    // until it reaches 1 (at once when `time` is 0 or less).
    engine::Routine SmoothFadeIn(float time);
    // Sends GameUtils.ModeSelectedName + "_Started" as an analytics event through the ads facade,
    // when there is one, and writes it to the debug log.
    void PushMatchEvent();

protected:
    void onEnable() override;
};
