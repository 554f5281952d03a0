#include "frontend/profile/RanksProfiles.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"

int RanksProfiles::GetCurrentRank() const {
    const int stored = engine::Prefs::getInt("PLAYER_RANK", 0);
    engine::logInfo([&] { return "Current rank" + std::string("PLAYER_RANK") + " == " + std::to_string(stored); });
    return stored <= 48 ? stored : 49;
}
