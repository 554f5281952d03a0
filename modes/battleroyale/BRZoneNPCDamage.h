#pragma once
// On every battle-royale bot: a bot that stays outside the current zone for MAX_TIME_OUTSIDE
// seconds dies (no attacker: the zone's kill). The test runs every CHECK_FRAME_INTERVAL frames,
// spread over the bots by a random frame offset; a test inside sets the count back to 0.
#include "engine/core/component.h"

class AIDamageComponent;

class BRZoneNPCDamage : public engine::Behaviour {
    ENGINE_COMPONENT(BRZoneNPCDamage, engine::Behaviour)

public:
    static constexpr float MAX_TIME_OUTSIDE = 5.0f;
    static constexpr int CHECK_FRAME_INTERVAL = 3;

    engine::Ref<AIDamageComponent> damageComponent;  // the bot's health (its own when empty)
    float timeOutsideZone = 0.0f;                     // s
    int frameOffset = 0;

protected:
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
};
