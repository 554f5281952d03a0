#pragma once
// One mode or campaign episode: its levels in order, the next mode in the chain and the keys of
// its unlock and played-through state. Designer data; the code never creates one.
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "frontend/selection/Enums.h"
#include "frontend/selection/LevelDataFile.h"
#include "modes/botmatch/MultiplayerModeType.h"

struct ModesAssetFile {
    // Progress
    bool IsUnlocked() const;
    bool HasAlreadyPlayed() const;
    void SetModeHasPlayed() const;
    void UnlockMode() const;
    // Called when `level` is won: the last level of the list completes the mode and unlocks the next.
    void UpdatePlayedLevelsStatus(const engine::AssetRef<LevelDataFile>& level) const;
    // Played levels × 100 / levels, truncated; 0 without levels.
    int TotalLevelPlayedRatio() const;
    bool IsInProgress() const;
    void HasModePlayedCompletely() const {}

    std::string UnlockKey() const;
    std::string PlayedKey() const;

    // Fields, in declaration order
    int MinRankRequired = 0;
    bool isFree = false;
    Enums::ModesTypes modeType = Enums::ModesTypes::CampaignMode;
    std::string ModeUID = " ";
    int ModeNo = 0;
    engine::AssetRef<ModesAssetFile> prevMode;
    engine::AssetRef<ModesAssetFile> nextMode;
    std::vector<engine::AssetRef<LevelDataFile>> totalLevels;
    std::string pushAnalyticString;
    bool HasMultiplayerModes = false;
    MultiplayerModeType multiplayerModeType = MultiplayerModeType::TeamDeathMatch;
    bool isTesting = false;
};
JSON_RECORD(ModesAssetFile, MinRankRequired, isFree, modeType, ModeUID, ModeNo, prevMode, nextMode, totalLevels,
            pushAnalyticString, HasMultiplayerModes, multiplayerModeType, isTesting);
ENGINE_ASSET(ModesAssetFile, "ModesAssetFile");
