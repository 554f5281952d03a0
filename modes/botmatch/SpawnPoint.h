#pragma once
// A place where a bot or the player may appear. A use reserves it for 5 s, so that two arrivals
// in quick succession do not land on one spot.
#include "engine/core/component.h"

class SpawnPoint : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnPoint, engine::Behaviour)

public:
    // Busy now, free again 5 s (scaled) later; every ping schedules its own release, so a point
    // pinged twice is free 5 s after the first ping.
    void PingSpawnPoint();
    void MakeItAvailable();

    bool IsBusy = false;    // used less than 5 s ago
    bool DrawLine = false;  // editor display only
};
