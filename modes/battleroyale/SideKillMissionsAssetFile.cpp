/*
 * Progress is two integers in the preference store, under keys built from the mission's own fields
 * on each call. Editing regionName, missionNo or UID therefore detaches a mission from the flags
 * already saved for it.
 */
#include "modes/battleroyale/SideKillMissionsAssetFile.h"

#include "engine/data/prefs.h"

namespace {

std::string playedKey(const SideKillMissionsAssetFile& m) { return m.regionName + "MissionLevel" + std::to_string(m.missionNo); }
// Mission 3 with the default UID is stored under "31212MissionLevel".
std::string unlockKey(const SideKillMissionsAssetFile& m) { return std::to_string(m.missionNo) + m.UID + "Level"; }

}  // namespace

bool SideKillMissionsAssetFile::IsMissionPlayed() const { return engine::Prefs::getInt(playedKey(*this), 0) == 1; }

void SideKillMissionsAssetFile::SetMissionPlayed() const { engine::Prefs::setInt(playedKey(*this), 1); }

bool SideKillMissionsAssetFile::IsUnlocked() const { return isFree || engine::Prefs::getInt(unlockKey(*this), 0) == 1; }

void SideKillMissionsAssetFile::UnlockLevel() const { engine::Prefs::setInt(unlockKey(*this), 1); }
