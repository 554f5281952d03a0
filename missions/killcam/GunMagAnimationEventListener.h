#pragma once
// Receives the events of the final bullet's magazine close-up clip and plays its effects.
#include "engine/core/component.h"

namespace engine {
class ParticleSystem;
}

class GunMagAnimationEventListener : public engine::Behaviour {
    ENGINE_COMPONENT(GunMagAnimationEventListener, engine::Behaviour)

public:
    engine::Ref<engine::ParticleSystem> triggerHit_Effect;
    engine::Ref<engine::ParticleSystem> effectBullet_Effect;

    // The trigger hits: its effect plays.
    void triggerHitEffect();
    // The round leaves the magazine: its effect plays.
    void effectbullet();
    // The round moves on; nothing to do.
    void moveBullet();
};
