#pragma once
// The slow-motion director's test scene: what its stand-ins for the cover weapon and for an enemy
// HUD element recorded.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/events.h"

// Stands in for the cover player's weapon: it builds the kill event of the killing shot (one
// listener that records the kill) and hosts the director's final-bullet routine on itself.
class FinalShotStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(FinalShotStandIn, engine::Behaviour)

public:
    // The killing shot on the scene's "Target", from the "LaunchPoint".
    void FireFinalBullet();

    std::shared_ptr<engine::EventList<>> onKillEvent;
    int kills = 0;
};

// Joins the director's final-bullet event at start, as an enemy HUD element does.
class FinalBulletRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(FinalBulletRecorder, engine::Behaviour)

public:
    void DisableHud();
    int raised = 0;

protected:
    void onStart() override;
};
