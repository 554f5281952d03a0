#pragma once
// The gameplay HUD's aim buttons: the sniper zoom button or the simple zoom button, as the drawn
// weapon asks, and the shake of the sniper scope at each sniper shot.
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class TweenComponent;
}

class TPSUIController : public engine::Behaviour {
    ENGINE_COMPONENT(TPSUIController, engine::Behaviour)

public:
    static inline engine::Instance<TPSUIController> instance;  // taken at wake, the latest wins

    // The sniper button for a sniper rifle, the simple one otherwise (each hidden when the other shows).
    void IsSniperRifle(bool isSniper);
    // Restarts the scope's shake from its beginning.
    void PlaySniperShakeUI();

    engine::Ref<engine::SceneObject> sniperZoomButton, simpleZoomButton;
    engine::Ref<engine::TweenComponent> sniperScope;
};
