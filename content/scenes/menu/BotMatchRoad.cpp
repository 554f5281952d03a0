// The menu's road into a bot match as a player taps it: the main screen's multiplayer button, the
// first bot-match mode (or the mode of a given kind), a map (the tile of that mode's first map, or
// the "Random" spinner), the weapon screen's equip, the character screen's continue, then the lobby
// screen until the map's scene replaces the menu. It writes the screen after each tap, and once the
// map's scene is loaded the scene, the selected level, the weapon and skin the match takes and the
// names in the per-match record.
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "content/scenes/menu/armoury_pilot.h"
#include "content/scenes/menu/bot_match_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerModeType.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace bot_match_road {

namespace {

std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string shownScreen(const MenueScreensController& router) {
    for (const auto& screen : router.availableScreens)
        if (screen && screen->object().activeSelf()) return engine::enumName(screen->screenType);
    return "nothing";
}

}  // namespace

class BotMatchRoad : public engine::Autopilot {
public:
    explicit BotMatchRoad(bool spin = false, std::optional<MultiplayerModeType> kind = std::nullopt)
        : spin_(spin), kind_(kind) {}

    void frameStart() override { finger_.frameStart(); }

    void frameEnd() override {
        if (done_) return;
        if (waitingForMap_) {
            watchTheLoad();
            return;
        }
        MenueScreensController* router = MenueScreensController::instance.get();
        const double now = engine::unscaledTime();
        if (!router || now < nextAt_ || finger_.busy()) return;
        const std::vector<std::string> taps = route();
        if (step_ < taps.size() && !screenOfTapShown(*router, taps[step_])) {
            // The spinner chooses the map a few seconds after its tap: the next tap waits for its
            // screen and its fade.
            if (now > 90.0) finish("[BotMatchRoad] no screen for " + taps[step_]);
            nextAt_ = now + 0.8;
            return;
        }
        if (step_ > 0) engine::logInfo("[BotMatchRoad] " + shownScreen(*router));
        if (step_ == taps.size()) {
            waitingForMap_ = true;
            return;
        }
        const std::string& path = taps[step_++];
        const engine::SceneObject* target = menu_kit::child(router->object(), path);
        if (!target || !finger_.tap(*target)) {
            finish("[BotMatchRoad] no button " + path);
            return;
        }
        nextAt_ = now + 1.2;
    }

private:
    // The screen a tap's path begins with is the one shown (the first tap needs the main screen).
    static bool screenOfTapShown(const MenueScreensController& router, const std::string& path) {
        const engine::SceneObject* screen = menu_kit::child(router.object(), path.substr(0, path.find('/')));
        return screen && screen->activeSelf();
    }

    // The taps by path under the router's object: the tile of the content's first bot-match mode
    // (or of the mode of the road's kind) and the tile of that mode's first map.
    std::vector<std::string> route() const {
        const bot_match_menu::BotMatchContent content = bot_match_menu::findBotMatchContent();
        std::vector<std::string> taps = {"MainGearScreen/Multiplayer"};
        engine::AssetRef<ModesAssetFile> mode;
        for (const auto& m : content.modes)
            if (!kind_ || m->multiplayerModeType == *kind_) {
                mode = m;
                break;
            }
        const LevelDataFile* map = nullptr;
        for (const auto& candidate : content.maps)
            if (mode && candidate->modeAssetFile == mode) {
                map = candidate.get();
                break;
            }
        if (!map) return taps;
        taps.push_back("MultiplayerModeSelection/" + std::string(engine::enumName(mode->multiplayerModeType)));
        taps.push_back(spin_ ? std::string("MultiplayerMapSelection/Random/Button")
                             : "MultiplayerMapSelection/" + std::string(engine::enumName(map->environment)) + "/Button");
        // The weapon equipped on a first launch, then the default skin, already worn.
        taps.push_back("WeaponSelectionScreen/Equip");
        taps.push_back("CharacterSelection/Continue");
        return taps;
    }

    void watchTheLoad() {
        const LevelDataFile* level = MenueSelectionStats::Shared() ? MenueSelectionStats::Shared()->selectedLevel.get() : nullptr;
        if (!level) {
            if (engine::unscaledTime() > 90.0) finish("[BotMatchRoad] no map was chosen");
            return;
        }
        const engine::Scene* active = engine::Scenes::active();
        if (!active || active->name() != engine::enumName(level->environment)) return;
        engine::logInfo("[BotMatchRoad] loaded " + active->name() + ", level " +
                        MenueSelectionStats::Shared()->selectedLevel.name());
        engine::logInfo("[BotMatchRoad] " + armoury_pilot::carriedIntoTheMatch());
        if (const MultiplayerPlayersLobby* record = MultiplayerPlayersLobby::Shared().get()) {
            engine::logInfo("[BotMatchRoad] team A: " + joinedNames(record->TeamANames));
            engine::logInfo("[BotMatchRoad] team B: " + joinedNames(record->TeamBNames));
        }
        finish({});
    }

    void finish(const std::string& error) {
        if (!error.empty()) engine::logError(error);
        done_ = true;
        engine::App::quit();
    }

    menu_kit::Finger finger_;
    bool spin_;
    std::optional<MultiplayerModeType> kind_;
    size_t step_ = 0;
    double nextAt_ = 1.0;   // the main screen has faded in
    bool waitingForMap_ = false;
    bool done_ = false;
};

class BotMatchRoadRandom : public BotMatchRoad {
public:
    BotMatchRoadRandom() : BotMatchRoad(true) {}
};

class BotMatchRoadFFA : public BotMatchRoad {
public:
    BotMatchRoadFFA() : BotMatchRoad(false, MultiplayerModeType::FreeForAll) {}
};

class BotMatchRoadHeadHunt : public BotMatchRoad {
public:
    BotMatchRoadHeadHunt() : BotMatchRoad(false, MultiplayerModeType::HeadHunt) {}
};

ENGINE_AUTOPILOT(BotMatchRoad, BotMatchRoad,
                 "MainMenue: multiplayer, the first bot-match mode and map, the weapon and character screens, the lobby, until the map's scene loads")
ENGINE_AUTOPILOT(BotMatchRoadRandom, BotMatchRoadRandom,
                 "MainMenue: as BotMatchRoad, with the map drawn by the \"Random\" spinner")
ENGINE_AUTOPILOT(BotMatchRoadFFA, BotMatchRoadFFA,
                 "MainMenue: as BotMatchRoad, into the free-for-all on its first map")
ENGINE_AUTOPILOT(BotMatchRoadHeadHunt, BotMatchRoadHeadHunt,
                 "MainMenue: as BotMatchRoad, into the head hunt on its first map")

}  // namespace bot_match_road
