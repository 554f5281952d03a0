#pragma once
// The side of a bot pool; the value names also name the pools' path counters ("CompanionPath",
// "NpcPath").
#include "engine/core/enum_names.h"

enum class Group { Companion = 0, Npc = 1 };
ENUM_NAMES(Group, Companion, Npc)
