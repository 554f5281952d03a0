/*
 * Writes the JSON data of a small bot-match menu into a temporary content root and builds the menu
 * objects that tests use on top of it. The files refer to one another by file name without
 * extension, as a map does to its mode, so a test can load them by name and replace one with
 * writeMap or writeBotNames. The later helpers create scene objects: a router with its screens, a
 * map tile, and an ads facade whose calls and events can be read back.
 */
#include "modes/botmatch/testing/bot_match_content.h"

namespace bot_match_test {

namespace {
// `kind` is what sets the modes apart, as multiplayerModeType; modeType is 2 for all of them, the
// same value that writeMap gives its maps. `uid` goes in unescaped, so it must not contain quotes
// or backslashes.
std::string botMatchModeJson(int kind, bool isFree, int minRank, const std::string& uid) {
    return "{\"MinRankRequired\": " + std::to_string(minRank) + ", \"isFree\": " + (isFree ? "true" : "false") +
           ", \"modeType\": 2, \"ModeUID\": \"" + uid + "\", \"ModeNo\": 0, \"multiplayerModeType\": " +
           std::to_string(kind) + "}";
}
}  // namespace

// The function-local static is built on first use and lives until the program ends, so the
// returned reference stays valid.
const std::vector<std::string>& BotMatchContent::twelveNames() {
    static const std::vector<std::string> names = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",
                                                   "Golf", "Hotel", "India", "Juliet", "Kilo", "Lima"};
    return names;
}

void BotMatchContent::writeBotNames(const std::vector<std::string>& names) {
    std::string list;
    // The separator is put before each name but the first, so two names give "Alpha", "Bravo" and
    // an empty list gives a valid [].
    for (const std::string& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    write("resources/BotNames.json", "{\"PlayerNamesData\": [" + list + "]}");
}

void BotMatchContent::writeMap(const std::string& name, const std::string& mode, int environment, int levelNo,
                               bool isFree, int minRank, const std::string& title) {
    // `name` is used three times: as file name, as UID and, with a suffix, as sprite, so
    // "DesertTdm" gets "DesertTdmPicture". The std::string around the condition is needed because
    // two character pointers cannot be added.
    write("data/LevelDataFile/" + name + ".json",
          "{\"isFree\": " + std::string(isFree ? "true" : "false") + ", \"modeAssetFile\": \"" + mode +
              "\", \"environment\": " + std::to_string(environment) + ", \"modeType\": 2, \"controllerScene\": 3" +
              ", \"levelNo\": " + std::to_string(levelNo) + ", \"UID\": \"" + name + "\", \"levelTitle\": \"" +
              title + "\", \"mapSprite\": \"" + name + "Picture\", \"MinRankRequired\": " + std::to_string(minRank) +
              "}");
}

void BotMatchContent::SetUp() {
    // Runs first because the base class prepares the root that the writes below go into.
    TempContentRoot::SetUp();
    write("data/ModesAssetFile/TdmMode.json", botMatchModeJson(0, true, 0, "TDM"));
    write("data/ModesAssetFile/FfaMode.json", botMatchModeJson(1, false, 4, "FFA"));
    write("data/ModesAssetFile/HuntMode.json", botMatchModeJson(4, true, 0, "HH"));
    write("data/ModesAssetFile/RoyaleMode.json", botMatchModeJson(3, true, 0, "BR"));
    writeMap("DesertTdm", "TdmMode", 0, 1, true, 0, "Desert");
    writeMap("DesertHunt", "HuntMode", 0, 2, true, 0, "Desert");
    writeMap("HarbourTdm", "TdmMode", 1, 3, true, 0, "Harbour");
    writeMap("DomeTdm", "TdmMode", 11, 4, false, 4, "Dome");
    // Every selection begins as null, so a test sees only what it selected itself.
    write("data/MenueSelectionStats/MenueSelectionStats.json",
          "{\"selectedLevel\": null, \"selectedGun\": null, \"modeSelected\": null, \"BattleRoyaleLevel\": null}");
    // Rank 0 is below the 4 that FfaMode and DomeTdm ask for.
    write("data/RanksProfiles/RanksProfiles.json", "{\"RankXpModels\": [], \"CurrenRank\": 0}");
    write("data/MultiplayerPlayersLobby/MultiplayerPlayersLobby.json",
          "{\"TeamANames\": [], \"TeamBNames\": [], \"PlayerStreaks\": [], \"PlayerRankProfile\": \"RanksProfiles\"}");
    writeBotNames(twelveNames());
}

}  // namespace bot_match_test

#include <algorithm>

#include "engine/core/enum_names.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/RemoteServicesInit.h"
#include "services/ads/testing/ads_call_recorder.h"
#include "services/ads/testing/analytics_journal.h"

namespace bot_match_test {

// The router stays inactive until its list is filled, so its start-up finds all four screens. Each
// screen is a child of the router, named after its type and switched off.
MenueScreensController& botMatchRouter() {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Router");
    o->setActive(false);
    MenueScreensController& router = o->add<MenueScreensController>();
    for (MenueScreenType type : {MenueScreenType::MainGearScreen, MenueScreenType::MultiplayerModeSelection,
                                 MenueScreenType::MultiplayerMapSelection,
                                 MenueScreenType::MultiplayerMatchMakingScreen}) {
        engine::Ref<engine::SceneObject> s = engine::SceneObject::create(engine::enumName(type), *o);
        s->add<engine::UiRect>();
        MenueScreen& screen = s->add<MenueScreen>();
        screen.screenType = type;
        router.availableScreens.push_back(screen);
        s->setActive(false);
    }
    o->setActive(true);
    return router;
}

// Takes the first active screen in list order and looks only at the screen's own flag, not at its
// parents. With none active the answer is UnKnown.
MenueScreenType shownScreen(const MenueScreensController& router) {
    for (const auto& s : router.availableScreens)
        if (s && s->object().activeSelf()) return s->screenType;
    return MenueScreenType::UnKnown;
}

engine::AssetRef<ModesAssetFile> mapTestMode(const char* name) { return engine::AssetRef<ModesAssetFile>::load(name); }
engine::AssetRef<LevelDataFile> mapTestLevel(const char* name) { return engine::AssetRef<LevelDataFile>::load(name); }

// The tile is returned still inactive, so a caller can change its fields before activating it.
MultiplayerMapComponent& mapTile(std::vector<MultiplayerComponentBlock> blocks, const char* name) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
    o->setActive(false);
    auto& tile = o->add<MultiplayerMapComponent>();
    tile.menueSelectionStats = MenueSelectionStats::Shared();
    // Loaded by name from the content root, where BotMatchContent::SetUp has put the file.
    tile.RankProfiles = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    tile.modeAssetComponents = std::move(blocks);
    engine::Ref<engine::SceneObject> lock = engine::SceneObject::create("Lock", *o);
    lock->setActive(false);
    tile.lockImg = lock;
    // The rank text sits on the lock object itself and so appears and disappears with it.
    tile.RequiredRankTxt = lock->add<engine::Text>();
    engine::Ref<engine::SceneObject> banner = engine::SceneObject::create("Unlocked", *o);
    banner->setActive(false);
    tile.OnUnlockedDisplay = banner;
    engine::SceneObject::create("Button", *o)->add<engine::Button>();
    return tile;
}

// The folder has to exist first, since the platform is started on its path. The recorder is set as
// the facade's adManager, so requests passed on by the facade end up in its call list.
RecordingAds::RecordingAds() : folder(std::make_unique<engine::test::TempFolder>()) {
    engine::PlatformRuntime::start(folder->path(), engine::PlatformConfig{});
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("AppServices");
    AdsHandler& facade = o->add<AdsHandler>();
    core = o->add<AdsCallRecorder>();
    facade.adManager = core;
    facade.servicesManager = o->add<RemoteServicesInit>();
}

// Defined here because the header only declares TempFolder, and unique_ptr needs the complete type
// to delete it.
RecordingAds::~RecordingAds() = default;

// Counts exact matches of the recorded call name, and gives 0 once the recorder is gone.
int RecordingAds::interstitials() const {
    if (!core) return 0;
    return static_cast<int>(std::count(core->calls.begin(), core->calls.end(), "Show_InterstitialAd"));
}

// Read from the folder's journal on each call, so the result includes events logged since the last
// one.
std::vector<std::string> RecordingAds::events() const { return analyticsEventNames(*folder); }

}  // namespace bot_match_test
