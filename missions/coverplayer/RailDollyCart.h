#pragma once
// The dolly cart that carries the cover player's rig along the rail rides of a mission level: a
// dolly cart that also tells the scene when a ride along an open track has come to its end.
#include "engine/core/events.h"
#include "engine/kits/cameras/spline_track.h"

class RailDollyCart : public engine::DollyCart {
    ENGINE_COMPONENT(RailDollyCart, engine::DollyCart)

public:
    // Raised once per ride, in the frame the cart reaches either end of an open track while
    // moving towards it; a looped track has no end.
    engine::EventList<> OnCartEnded;

protected:
    void onFrame() override;

private:
    bool ended = false;  // standing at the end the last ride reached
};
