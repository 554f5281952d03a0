#pragma once
// A marker the menu screens carry where a small banner may show; it does nothing when enabled or
// disabled.
#include "engine/core/component.h"

class ShowSmallBanner : public engine::Behaviour {
    ENGINE_COMPONENT(ShowSmallBanner, engine::Behaviour)
};
