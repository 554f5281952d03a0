/*
 * Lists avatarID as the one engine field of this component.
 */
#include "hud/results/AvatarID.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(AvatarID, avatarID)
