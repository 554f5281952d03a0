#include "player/FPSRigidBodyWalker.h"

#include "engine/core/methods.h"
#include "player/PlayerCharacter.h"

ENGINE_FIELDS(FPSRigidBodyWalker, cancelSprint, moveSpeedMult, holdingBreath, drowning, proneMove, PlayerCharacterComponent)
