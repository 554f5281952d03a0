#pragma once
// The scene's kill badges: a body-kill and a head-kill list handed out in turn, one counter for
// both.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"

class KillEffect;

class KillEffectController : public engine::Behaviour {
    ENGINE_COMPONENT(KillEffectController, engine::Behaviour)

public:
    // The controller of the running scene, taken when it wakes; empty once it is destroyed.
    static inline engine::Instance<KillEffectController> instance;

    // The counter rises, then the body badge at counter modulo the list's length is activated
    // (nothing for an empty list; a badge still shown goes on as it was).
    void ShowKillEffect();
    // The same with the head badges, on the same counter.
    void ShowHeadKillEffect();

    std::vector<engine::Ref<KillEffect>> killEffectsBody, killEffectsHead;
    int indexBody = 0;

private:
    void Show(const std::vector<engine::Ref<KillEffect>>& badges);
};
