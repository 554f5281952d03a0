#pragma once
// One battle-royale mission: region, number, wave size, kill target, identifier, reward, next.
#include <string>

#include "engine/data/assets.h"

struct SideKillMissionsAssetFile {
    std::string regionName;
    bool isFree = false;
    int missionNo = 0;
    int maxWaveAmount = 0;
    int minWaveAmount = 0;
    int totalKills = 0;
    std::string UID = "1212Mission";
    int levelEndReward = 200;
    engine::AssetRef<SideKillMissionsAssetFile> nextMission;
};
JSON_RECORD(SideKillMissionsAssetFile, regionName, isFree, missionNo, maxWaveAmount, minWaveAmount, totalKills, UID,
            levelEndReward, nextMission);
ENGINE_ASSET(SideKillMissionsAssetFile, "SideKillMissionsAssetFile");
