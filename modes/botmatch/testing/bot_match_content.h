#pragma once
// A throw-away content root with the bot-match menu's data: three bot-match modes (team
// deathmatch and head hunt free, free-for-all locked behind rank index 4), the battle royale's
// mode asset, four maps (a free "Desert" for team deathmatch and for head hunt, a free "Harbour"
// for team deathmatch, a "Dome" for team deathmatch locked behind rank index 4), the shared
// selection, the rank table and the per-match record, and a "BotNames" resource of twelve names.
// Beside it, a small menu router and an ads facade that records its interstitials and analytics.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/testing/temp_content.h"
#include "engine/data/assets.h"
#include "frontend/menu/MenueScreenType.h"
#include "frontend/selection/MultiplayerMapComponent.h"

class AdsCallRecorder;
class MenueScreensController;
namespace engine::test {
class TempFolder;
}

namespace bot_match_test {

class BotMatchContent : public engine::test::TempContentRoot {
protected:
    void SetUp() override;

    // Replaces the "BotNames" resource.
    void writeBotNames(const std::vector<std::string>& names);
    // A bot-match map asset.
    void writeMap(const std::string& name, const std::string& mode, int environment, int levelNo, bool isFree,
                  int minRank, const std::string& title);

    static const std::vector<std::string>& twelveNames();
};

// A router over empty screens of the bot-match road (mode list, map screen, match-making); call
// inside a running World. The screen shown is the one active.
MenueScreensController& botMatchRouter();
MenueScreenType shownScreen(const MenueScreensController& router);

engine::AssetRef<ModesAssetFile> mapTestMode(const char* name);
engine::AssetRef<LevelDataFile> mapTestLevel(const char* name);
// An inactive map tile whose blocks name the map of each mode, with its lock, rank text and
// banner; the button sits on a child, as in the menu.
MultiplayerMapComponent& mapTile(std::vector<MultiplayerComponentBlock> blocks, const char* name = "MapTile");

// The ads facade on a started simulated platform: its core records the interstitials, its
// services log analytics events into the folder's journal.
struct RecordingAds {
    RecordingAds();
    ~RecordingAds();
    int interstitials() const;
    std::vector<std::string> events() const;

    std::unique_ptr<engine::test::TempFolder> folder;
    engine::Ref<AdsCallRecorder> core;
};

}  // namespace bot_match_test
