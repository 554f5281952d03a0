#pragma once
// One battle-royale mission: region, number, wave size, kill target, identifier, reward, next, and
// its two stored flags (played, unlocked; 1 in the preference store means set).
#include <string>

#include "engine/data/assets.h"

struct SideKillMissionsAssetFile {
    std::string regionName;
    bool isFree = false;
    int missionNo = 0;
    int maxWaveAmount = 0;  // most bots one wave may launch, before the difficulty bonus
    int minWaveAmount = 0;
    int totalKills = 0;     // bots launched over the match, and the deaths that end it
    std::string UID = "1212Mission";
    int levelEndReward = 200;
    engine::AssetRef<SideKillMissionsAssetFile> nextMission;

    // The played flag, under regionName + "MissionLevel" + missionNo.
    bool IsMissionPlayed() const;
    void SetMissionPlayed() const;
    // Free missions are unlocked; others by their flag, under missionNo + UID + "Level".
    bool IsUnlocked() const;
    void UnlockLevel() const;
};
JSON_RECORD(SideKillMissionsAssetFile, regionName, isFree, missionNo, maxWaveAmount, minWaveAmount, totalKills, UID,
            levelEndReward, nextMission);
ENGINE_ASSET(SideKillMissionsAssetFile, "SideKillMissionsAssetFile");
