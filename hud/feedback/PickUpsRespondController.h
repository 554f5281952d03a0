#pragma once
// The HUD's pick-up toasts: gold, ammunition and health pick-ups show their icon and amount on
// the next toast of a designer-made ring.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"

class PickUpResponder;

class PickUpsRespondController : public engine::Behaviour {
    ENGINE_COMPONENT(PickUpsRespondController, engine::Behaviour)

public:
    // The toasts of the running scene (the last one woken).
    static inline engine::Instance<PickUpsRespondController> instance{"instance", "pick-up toast skipped"};

    // The next toast shows "+amount" beside `icon` (a sprite name); nothing without toasts.
    void SHowPickUpResponder(const std::string& icon, int amount);

    std::vector<engine::Ref<PickUpResponder>> pickUpResponders;
    int currentResponderIndex = 0;
};
