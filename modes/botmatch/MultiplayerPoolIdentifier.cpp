#include "modes/botmatch/MultiplayerPoolIdentifier.h"

#include "engine/core/methods.h"

ENGINE_METHODS(MultiplayerPoolIdentifier, SetPlayerName)
ENGINE_FIELDS(MultiplayerPoolIdentifier, playerName)
