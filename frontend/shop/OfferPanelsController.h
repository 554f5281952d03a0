#pragma once
// The shop offers shown over the menu. Until the offers are built it offers only what the menu hub
// calls, a logged no-op; the operation is virtual so tests can record the calls.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class OfferPanelsController : public engine::Behaviour {
    ENGINE_COMPONENT(OfferPanelsController, engine::Behaviour)

public:
    // The first one that woke, kept across scene loads; a later copy destroys its own object.
    static inline engine::Instance<OfferPanelsController, engine::At::Wake, engine::Keep::FirstAcrossLoads> instance;

    virtual void ShowOffer();
};
