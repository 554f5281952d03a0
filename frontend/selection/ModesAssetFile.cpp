/*
 * Keeps a mode's unlock and played marks in the preference store and works out its progress from
 * the marks of its levels. Winning the last level writes this mode's played mark and the next
 * mode's unlock mark, which is how the chain advances.
 */
#include "frontend/selection/LevelDataFile.h"

#include "engine/core/log.h"
#include "engine/data/prefs.h"

std::string ModesAssetFile::UnlockKey() const { return ProgressKeyPrefix(modeType, ModeNo) + ModeUID; }

std::string ModesAssetFile::PlayedKey() const { return UnlockKey() + "HasPlayed"; }

bool ModesAssetFile::IsUnlocked() const {
    if (isTesting || isFree) return true;
    return engine::Prefs::getInt(UnlockKey()) == 1;
}

bool ModesAssetFile::HasAlreadyPlayed() const { return engine::Prefs::getInt(PlayedKey()) == 1; }

void ModesAssetFile::SetModeHasPlayed() const { engine::Prefs::setInt(PlayedKey(), 1); }

void ModesAssetFile::UnlockMode() const { engine::Prefs::setInt(UnlockKey(), 1); }

void ModesAssetFile::UpdatePlayedLevelsStatus(const engine::AssetRef<LevelDataFile>& level) const {
    // Only the last list entry counts; whether the earlier levels were played is not checked.
    if (totalLevels.empty() || !level || !(totalLevels.back() == level)) return;
    SetModeHasPlayed();
    if (nextMode) nextMode->UnlockMode();
}

int ModesAssetFile::TotalLevelPlayedRatio() const {
    if (totalLevels.empty()) return 0;
    long long played = 0;
    for (const engine::AssetRef<LevelDataFile>& level : totalLevels)
        if (level && level->HasAlreadyPlayed()) ++played;
    // Multiplying before dividing keeps the fraction: 3 * 100 / 8 gives 37, whereas 3 / 8 would
    // give 0.
    return static_cast<int>(played * 100 / static_cast<long long>(totalLevels.size()));
}

bool ModesAssetFile::IsInProgress() const {
    const bool played = HasAlreadyPlayed();
    engine::logInfo(std::string("isinprogress") + (played ? "True" : "False"));
    // The final mode of a chain has no next one, so it stays in progress even when played through.
    if (played && nextMode) return false;
    if (totalLevels.empty()) return false;
    for (const engine::AssetRef<LevelDataFile>& level : totalLevels)
        if (level && level->HasAlreadyPlayed()) return true;
    return false;
}
