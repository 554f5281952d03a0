#include "missions/coverplayer/Health.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(Health, health, alive)

void Health::onWake() { UpdateAlive(); }

void Health::onFrame() { UpdateAlive(); }

void Health::UpdateAlive() { alive = health >= 1.0f; }
