#pragma once
// The once-only store review prompt. Until the prompt is built it offers only what the menu hub
// calls, a logged no-op; the operation is virtual so tests can record the calls.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class InAppReviewOnce : public engine::Behaviour {
    ENGINE_COMPONENT(InAppReviewOnce, engine::Behaviour)

public:
    // The first one that woke, kept across scene loads; a later copy destroys its own object.
    static inline engine::Instance<InAppReviewOnce, engine::At::Wake, engine::Keep::FirstAcrossLoads> Instance{
        "Instance"};

    virtual void TryShowReview();
};
