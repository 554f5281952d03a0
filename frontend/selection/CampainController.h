#pragma once
// The campaign screen's controller. Until the campaign screen is built it offers only what the
// menu router calls, a logged no-op; the operation is virtual so tests can record the calls.
#include "engine/core/component.h"

class CampainController : public engine::Behaviour {
    ENGINE_COMPONENT(CampainController, engine::Behaviour)

public:
    // Opens the campaign at the newest episode.
    virtual void CurrentEpisode();
};
