#include "missions/coverplayer/AnimStates.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(AnimStates, allowFire, RHS, Speed, Direction, Turn, Sprint, ToggleRun, Aiming, Firing, Fighting,
              Aggressive, Falling, Vaulting, Climbing, GetUp, InCover, Scoped, Taunting)
