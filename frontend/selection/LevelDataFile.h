#pragma once
// The level records of the menus, designer data that the code never creates. They refer to each
// other (a level to its mode, a mode to its levels), so both live here.
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "frontend/selection/Enums.h"
#include "modes/botmatch/MultiplayerModeType.h"

struct ModesAssetFile;

// One campaign or mode level, or one bot-match map: which scenes make its match, its number inside
// its mode and the identifier of its stored progress.
struct LevelDataFile {
    // Progress (1 under a key means yes; any other stored value means no)
    bool IsUnlocked() const;
    bool HasAlreadyPlayed() const;
    void SetLevelHasPlayed() const;
    void UnlockLevel() const;

    // The stored keys, built afresh at every call.
    std::string UnlockKey() const;
    std::string PlayedKey() const;

    // Fields, in declaration order
    bool isFree = false;
    engine::AssetRef<ModesAssetFile> modeAssetFile;
    int weaponType = 0;  // the gun kind a cover or sniper level imposes (0 sniper, 1 machine gun, 2 rifle, 3 rocket launcher)
    bool isSniperMode = false;
    Enums::EnvironmenName environment = Enums::EnvironmenName::MiddleEast;
    Enums::ModesTypes modeType = Enums::ModesTypes::CampaignMode;
    Enums::ControllerScene controllerScene = Enums::ControllerScene::ZombieSurvival;
    int levelNo = 0;
    int totalKills = 10;
    int minWave = 1;
    int maxWave = 2;
    engine::AssetRef<LevelDataFile> nextLevel;
    int levelEndReward = 500;
    int specialPointsReward = 10;
    int xpGain = 0;
    std::string UID = " ";
    float cameraFar = 0.0f;
    std::string Luttexture;  // texture name
    float Blend = 1.0f;
    std::string levelTitle;
    std::string ShortDes;
    std::vector<std::string> LevelObj;
    std::string mapSprite;  // sprite name
    int MinRankRequired = 0;
    bool isTesting = false;
    // The marked place of the environment scene where the player starts this level; empty: the
    // environment's default spawn.
    std::string playerSpawnPoint;
};
JSON_RECORD(LevelDataFile, isFree, modeAssetFile, weaponType, isSniperMode, environment, modeType,
            controllerScene, levelNo, totalKills, minWave, maxWave, nextLevel, levelEndReward,
            specialPointsReward, xpGain, UID, cameraFar, Luttexture, Blend, levelTitle, ShortDes, LevelObj,
            mapSprite, MinRankRequired, isTesting, playerSpawnPoint);
// Numbers start at 1, counts, rewards and distances are never negative, the waves run upwards.
void engineContentRules(const LevelDataFile& level, const engine::ContentRules& rules);
ENGINE_ASSET(LevelDataFile, "LevelDataFile");

// The prefix of every progress key: the ModesTypes name of type + number, or the sum's decimal
// digits when it names no value (9 or more, or negative).
std::string ProgressKeyPrefix(Enums::ModesTypes type, int number);

// One mode or campaign episode: its levels in order, the next mode in the chain and the keys of
// its unlock and played-through state.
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
void engineContentRules(const ModesAssetFile& mode, const engine::ContentRules& rules);
ENGINE_ASSET(ModesAssetFile, "ModesAssetFile");
