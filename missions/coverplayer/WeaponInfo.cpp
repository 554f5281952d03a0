#include "missions/coverplayer/WeaponInfo.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(WeaponInfo, bulletspawn)
ENGINE_EXECUTION_ORDER(WeaponInfo, -10)
