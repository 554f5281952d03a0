/*
 * Keeps each level's unlock and played marks as integers in the preference store and checks the
 * numbers that designers enter. Both keys start with ProgressKeyPrefix, which the mode records use
 * for their own keys too, followed by UID and a suffix. Changing a level's modeType, levelNo or
 * UID can therefore point it at other keys, where its earlier progress is not found.
 */
#include "frontend/selection/LevelDataFile.h"

#include <cstdint>

#include "engine/core/log.h"
#include "engine/data/prefs.h"

std::string ProgressKeyPrefix(Enums::ModesTypes type, int number) {
    // Widened so that a designer's extreme number cannot overflow the sum.
    const long long sum = static_cast<long long>(type) + number;
    std::string key;
    // Only a sum that fits a 32-bit int is cast to the enum; 8 + 2147483647 = 2147483655 does not,
    // so its digits are written directly.
    if (sum < INT32_MIN || sum > INT32_MAX)
        engine::detail::appendDecimal(key, sum);
    else
        engine::appendEnumName(key, static_cast<Enums::ModesTypes>(sum));
    return key;
}

std::string LevelDataFile::UnlockKey() const { return ProgressKeyPrefix(modeType, levelNo) + UID + "Level"; }

std::string LevelDataFile::PlayedKey() const { return ProgressKeyPrefix(modeType, levelNo) + UID + "HasPlayed"; }

bool LevelDataFile::IsUnlocked() const {
    // Either switch answers before the store is read, so stored marks stay as they are.
    if (isTesting || isFree) return true;
    return engine::Prefs::getInt(UnlockKey()) == 1;
}

bool LevelDataFile::HasAlreadyPlayed() const {
    // Read once, so that the logged number and the result agree.
    const int stored = engine::Prefs::getInt(PlayedKey());
    engine::logInfo(ProgressKeyPrefix(modeType, levelNo) + UID + std::to_string(stored));
    engine::logInfo("Level Number== " + std::to_string(levelNo));
    return stored == 1;
}

// Level keys are not flushed: the store's normal save applies.
void LevelDataFile::SetLevelHasPlayed() const { engine::Prefs::setInt(PlayedKey(), 1); }

void LevelDataFile::UnlockLevel() const { engine::Prefs::setInt(UnlockKey(), 1); }

void engineContentRules(const LevelDataFile& level, const engine::ContentRules& rules) {
    // A record left at the default levelNo of 0 breaks this rule.
    rules.atLeast("levelNo", level.levelNo, 1);
    rules.atLeast("minWave", level.minWave, 0);
    rules.notAbove("minWave", level.minWave, "maxWave", level.maxWave);
    rules.atLeast("totalKills", level.totalKills, 0);
    rules.atLeast("levelEndReward", level.levelEndReward, 0);
    rules.atLeast("specialPointsReward", level.specialPointsReward, 0);
    rules.atLeast("xpGain", level.xpGain, 0);
    rules.atLeast("MinRankRequired", level.MinRankRequired, 0);
    rules.atLeast("cameraFar", level.cameraFar, 0);
    rules.atLeast("Blend", level.Blend, 0);
}

void engineContentRules(const ModesAssetFile& mode, const engine::ContentRules& rules) {
    // Unlike levels, modes may be numbered 0.
    rules.atLeast("ModeNo", mode.ModeNo, 0);
    rules.atLeast("MinRankRequired", mode.MinRankRequired, 0);
}
