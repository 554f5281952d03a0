#pragma once
// The kinds of bot match; the value names become the selected mode name, prefix the
// "UnlockDisplay" keys and follow "Multiplayer_ModeSelected_" in analytics.
#include "engine/core/enum_names.h"

enum class MultiplayerModeType { TeamDeathMatch = 0, FreeForAll = 1, CaptureTheFlag = 2, BattleRoyale = 3, HeadHunt = 4 };
ENUM_NAMES(MultiplayerModeType, TeamDeathMatch, FreeForAll, CaptureTheFlag, BattleRoyale, HeadHunt)
