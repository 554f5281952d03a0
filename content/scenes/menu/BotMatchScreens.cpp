// The bot-match screens of the main menu. The mode list has one tile per bot-match mode; a mode
// opens the map screen, whose tiles (one per environment, holding that environment's map of each
// mode) and "Random" spinner choose the map; the lobby screen then fills both teams and loads
// the map. The weapon and character screens a map choice would pass through are not in the menu,
// so the map tiles open the lobby straight away.
#include <algorithm>
#include <string>
#include <vector>

#include "content/scenes/menu/bot_match_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "content/scenes/startup/startup_content.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/enum_names.h"
#include "engine/core/scene_object.h"
#include "engine/data/content.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MapUI.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/selection/MultiplayerMapComponent.h"
#include "frontend/selection/MultiplayerMapSelection.h"
#include "frontend/selection/MultiplayerModeComponent.h"
#include "frontend/selection/MultiplayerModeSelection.h"
#include "frontend/selection/RandomMapSelector.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "modes/botmatch/MultiplayerMatchMaking.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/PlayerNamesUtility.h"

namespace bot_match_menu {

namespace {

using content_ui::label;
using content_ui::widget;

// Mode tiles, map tiles and the "Random" spinner all share this size. Rows are laid out at a
// spacing of 440, so a width of 380 leaves a gap of 60 between neighbours; a wider tile needs a
// wider spacing in the rowX calls as well.
const engine::Vector2 tileSize{380.0f, 260.0f};
const engine::Color bannerColour{0.85f, 0.65f, 0.15f, 1.0f};
const engine::Color lockColour{0.0f, 0.0f, 0.0f, 0.7f};

// A hidden panel over a tile with one line of text (rank gates, banners, lock badges).
engine::Ref<engine::SceneObject> tilePanel(engine::SceneObject& tile, const char* name, engine::Vector2 pos,
                                           engine::Vector2 size, engine::Color colour, const std::string& text) {
    // The label is a child of the panel and takes its full size, so one setActive on the panel
    // shows or hides the backing and the text together.
    engine::Ref<engine::SceneObject> o = widget(tile, name, pos, size);
    o->add<engine::Image>().color = colour;
    label(*o, "Text", {0.0f, 0.0f}, size, 26, text);
    o->setActive(false);
    return o;
}

// The panel is already inactive when this runs, so the search has to include inactive objects. The
// result is dereferenced unchecked: pass only panels made by tilePanel, which puts a label in
// each.
engine::Text& panelText(const engine::Ref<engine::SceneObject>& panel) { return *panel->findInChildren<engine::Text>(true); }

// Centres a row on x = 0: three items at 440 land on -440, 0 and 440, two land on -220 and 220.
// The count is unsigned and has 1 taken from it, so it must be at least 1; callers pass an index
// below the count.
float rowX(size_t index, size_t count, float spacing) {
    return (static_cast<float>(index) - static_cast<float>(count - 1) * 0.5f) * spacing;
}

// The handler is bound by its name as a string, so renaming the router's method means changing it
// here too. The mode and map screens get this button; the lobby screen does not.
void backButton(engine::SceneObject& screen, MenueScreensController& router) {
    menu_kit::menuButton(screen, "Back", {-820.0f, 380.0f}, {180.0f, 80.0f}, "Back").onClick.bind(router, "OpenLastScreen");
}

// The index into content.modes also sets the tile's place, so the order made by
// findBotMatchContent is the order from left to right.
void modeScreen(engine::SceneObject& screensRoot, MenueScreensController& router, const BotMatchContent& content) {
    engine::SceneObject& o = menu_kit::screen(screensRoot, router, MenueScreenType::MultiplayerModeSelection).object();
    o.add<MultiplayerModeSelection>().MenueSelectionStats = MenueSelectionStats::Shared();
    label(o, "Title", {0.0f, 330.0f}, {900.0f, 100.0f}, 64, "Bot Match");
    for (size_t i = 0; i < content.modes.size(); ++i) {
        const ModesAssetFile& mode = *content.modes[i];
        const std::string kind = engine::enumName(mode.multiplayerModeType);
        // Named after the mode kind, as the designers' tiles are.
        engine::Button& button = menu_kit::menuButton(o, kind, {rowX(i, content.modes.size(), 440.0f), 60.0f}, tileSize,
                                                      mode.pushAnalyticString.empty() ? kind : mode.pushAnalyticString);
        engine::SceneObject& tileObject = button.object();
        // The tile stays inactive while its component is added and its fields are filled, and is
        // switched on again as the last step, so that the component does not go live with
        // references still unset. The map tiles and the spinner follow the same order.
        tileObject.setActive(false);
        auto& tile = tileObject.add<MultiplayerModeComponent>();
        tile.RankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        tile.mutiplyaerMode = mode.multiplayerModeType;
        tile.ButtonComponent = button;
        tile.ModeFile = content.modes[i];
        // This badge spans y -120 to -60, inside the tile's -130 to 130. The "Unlocked" banner
        // below spans 85 to 135, so it rises 5 above the tile's top edge.
        tile.FreeRewardButton = tilePanel(tileObject, "Locked", {0.0f, -90.0f}, {300.0f, 60.0f}, lockColour, "Locked");
        // The gate covers the whole tile and starts with no text; RankingMsg points at its label
        // so that the message can be filled in later.
        tile.RankingMsgPanel = tilePanel(tileObject, "RankGate", {0.0f, 0.0f}, tileSize, lockColour, "");
        tile.RankingMsg = panelText(tile.RankingMsgPanel);
        tile.OnUnlockedDisplay = tilePanel(tileObject, "Unlocked", {0.0f, 110.0f}, {260.0f, 50.0f}, bannerColour, "New!");
        tileObject.setActive(true);
    }
    backButton(o, router);
}

// Works in three passes: collect the environments, build a tile for each, then build the spinner
// and link it with the tiles in both directions. The tiles have to exist before the spinner can
// list them.
void mapScreen(engine::SceneObject& screensRoot, MenueScreensController& router, const BotMatchContent& content) {
    engine::SceneObject& o = menu_kit::screen(screensRoot, router, MenueScreenType::MultiplayerMapSelection).object();
    o.add<MultiplayerMapSelection>();
    label(o, "Title", {0.0f, 330.0f}, {900.0f, 100.0f}, 64, "Choose a map");

    // One tile per environment, in the order the maps come; each holds the map of every mode there.
    std::vector<Enums::EnvironmenName> environments;
    // The search keeps the order of first appearance, which sorting or a set would lose. Maps in
    // environments X, Y, X give the two entries X, Y.
    for (const auto& map : content.maps)
        if (std::find(environments.begin(), environments.end(), map->environment) == environments.end())
            environments.push_back(map->environment);
    // With two environments the count is 3, so the tiles stand at x -440 and 0 and the spinner, at
    // index count - 1, at 440.
    const size_t count = environments.size() + 1;   // and the spinner
    std::vector<engine::Ref<MultiplayerMapComponent>> tiles;

    for (size_t i = 0; i < environments.size(); ++i) {
        const std::string env = engine::enumName(environments[i]);
        engine::Ref<engine::SceneObject> tileObject = widget(o, env, {rowX(i, count, 440.0f), 40.0f}, tileSize);
        tileObject->setActive(false);
        auto& tile = tileObject->add<MultiplayerMapComponent>();
        tile.menueSelectionStats = MenueSelectionStats::Shared();
        tile.RankProfiles = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        std::string title = env;
        for (const auto& map : content.maps)
            if (map->environment == environments[i]) {
                // Each entry pairs a mode with its map here, so a single tile can serve whichever
                // mode was picked on the screen before.
                tile.modeAssetComponents.push_back({map->modeAssetFile, map});
                // The last non-empty title wins, while the sprite on the next line keeps the first
                // non-empty one. With titles "A" and "B" and sprites "P" and "Q", the tile shows
                // "B" over "P".
                if (!map->levelTitle.empty()) title = map->levelTitle;
                if (tile.mapSprite.empty()) tile.mapSprite = map->mapSprite;
            }
        // Falls back to a name built from the environment when none of its maps names a sprite.
        // This has to come before the button, which copies the sprite.
        if (tile.mapSprite.empty()) tile.mapSprite = "Map" + env;
        // Here the button is a child of the tile, whereas a mode tile is itself the button. Paths
        // to a map's button therefore end in "/Button", and renaming this child breaks them.
        engine::Button& button = menu_kit::menuButton(*tileObject, "Button", {0.0f, 0.0f}, tileSize, title);
        button.object().find<engine::Image>()->sprite = tile.mapSprite;
        tile.thisButtonComponent = button;
        tile.lockImg = tilePanel(*tileObject, "Lock", {0.0f, 0.0f}, tileSize, lockColour, "");
        tile.RequiredRankTxt = panelText(tile.lockImg);
        tile.OnUnlockedDisplay = tilePanel(*tileObject, "Unlocked", {0.0f, 110.0f}, {260.0f, 50.0f}, bannerColour, "New!");
        tiles.push_back(tile);
        tileObject->setActive(true);
    }

    // After the tiles, so that when the screen opens its list sees the tiles' maps of the mode.
    engine::Ref<engine::SceneObject> randomObject = widget(o, "Random", {rowX(count - 1, count, 440.0f), 40.0f}, tileSize);
    randomObject->setActive(false);
    auto& spinner = randomObject->add<RandomMapSelector>();
    // The link goes both ways: a tile knows the spinner and the spinner lists each tile once,
    // however many modes the tile holds.
    for (const engine::Ref<MultiplayerMapComponent>& tile : tiles) {
        tile->RandomMapComponent = spinner;
        spinner.multiplayerMapsComponents.push_back(tile);
    }

    spinner.menuStats = MenueSelectionStats::Shared();
    spinner.defaultSprite = "MapRandom";
    spinner.bgSprites = {"SpinnerBg1", "SpinnerBg2"};
    spinner.bgImage = randomObject->add<engine::Image>();
    spinner.bgImage->color = menu_kit::buttonColour;
    engine::Ref<engine::SceneObject> picture = widget(*randomObject, "Placeholder", {0.0f, 20.0f}, {300.0f, 170.0f});
    spinner.placeholder = picture->add<engine::Image>();
    spinner.mapNameTxt = label(*randomObject, "MapName", {0.0f, -100.0f}, {360.0f, 50.0f}, 32, "Random");
    // The button hangs under the tile: it spans y -205 to -135, just below the tile's bottom edge
    // at -130, and leaves the map name at -125 to -75 uncovered.
    engine::Button& spin = menu_kit::menuButton(*randomObject, "Button", {0.0f, -170.0f}, {300.0f, 70.0f}, "Spin");
    spinner.thisButtonComponent = spin;
    engine::AudioSource& sound = randomObject->add<engine::AudioSource>();
    // Keeps the source from playing by itself when the object is activated below; the spinner
    // receives the source and its two clips separately.
    sound.playOnEnable = false;
    spinner.audioSource = sound;
    spinner.findingSfx = engine::AudioClip::find("UiClick");
    spinner.makingMatchSfx = engine::AudioClip::find("UiConfirm");
    randomObject->setActive(true);
    backButton(o, router);
}

// A player slot: the frame (its picture as first child) and the name beside it.
void lobbySlot(engine::SceneObject& screen, const std::string& name, engine::Vector2 pos, MultiplayerMatchMaking& lobby,
               bool teamA) {
    // The frame and the name are appended to their team's lists in the same call, so one index
    // means the same slot in both. Adding to one list alone would pair pictures with the wrong
    // names.
    engine::Ref<engine::SceneObject> frame = widget(screen, name, pos, {90.0f, 90.0f});
    frame->add<engine::Image>().color = teamA ? engine::Color{0.2f, 0.45f, 0.85f, 1.0f} : engine::Color{0.85f, 0.25f, 0.2f, 1.0f};
    widget(*frame, "Picture", {0.0f, 0.0f}, {80.0f, 80.0f})->add<engine::Image>();
    frame->setActive(false);
    // The name is a child of the screen, not of the frame, so "..." stays visible while the frame
    // is hidden. For a frame at x -820 the text spans -770 to -490, 5 clear of the frame's right
    // edge at -775.
    engine::Text& text = label(screen, name + "Name", {pos.x + 190.0f, pos.y}, {280.0f, 60.0f}, 32, "...");
    (teamA ? lobby.teamAImages : lobby.teamBImages).push_back(frame);
    (teamA ? lobby.teamANames : lobby.teamBNames).push_back(text);
}

void lobbyScreen(engine::SceneObject& screensRoot, MenueScreensController& router, const BotMatchContent& content) {
    engine::SceneObject& o = menu_kit::screen(screensRoot, router, MenueScreenType::MultiplayerMatchMakingScreen).object();
    auto& lobby = o.add<MultiplayerMatchMaking>();
    lobby.playerLobby = MultiplayerPlayersLobby::Shared();
    lobby.menuStats = MenueSelectionStats::Shared();
    lobby.multiplayerMaps = content.maps;
    label(o, "Title", {0.0f, 330.0f}, {900.0f, 100.0f}, 64, "Finding players");
    lobby.mapName = label(o, "MapName", {0.0f, -250.0f}, {600.0f, 60.0f}, 36, "");

    std::vector<Enums::EnvironmenName> pictured;
    for (const auto& map : content.maps) {
        // One picture per environment, taken from its first map; later maps there add neither a
        // sprite nor a title.
        if (std::find(pictured.begin(), pictured.end(), map->environment) != pictured.end()) continue;
        pictured.push_back(map->environment);
        const std::string env = engine::enumName(map->environment);
        engine::Ref<engine::SceneObject> picture = widget(o, "Map" + env, {0.0f, 60.0f}, {420.0f, 240.0f});
        picture->add<engine::Image>().sprite = map->mapSprite.empty() ? "Map" + env : map->mapSprite;
        label(*picture, "Title", {0.0f, -150.0f}, {420.0f, 50.0f}, 34, map->levelTitle);
        lobby.mapImgObjs.push_back(picture->add<MapUI>());
        lobby.mapImgObjs.back()->envoironmentName = map->environment;
        picture->setActive(false);
    }
    // Rows run downwards from y = 220 in steps of 110; with five slots they are 220, 110, 0, -110
    // and -220. Frames 90 high leave 20 between rows.
    for (int k = 0; k < MultiplayerMatchMaking::slotsPerTeam; ++k) {
        const float y = 220.0f - 110.0f * static_cast<float>(k);
        lobbySlot(o, "TeamA" + std::to_string(k), {-820.0f, y}, lobby, true);
        lobbySlot(o, "TeamB" + std::to_string(k), {420.0f, y}, lobby, false);
    }
    // When no names can be read, randNames keeps the value it already had.
    if (std::optional<std::vector<std::string>> names = PlayerNamesUtility::ReadBotNames()) lobby.randNames = std::move(*names);
    for (const std::string& skin : engine::Content::list("data/SkinsAssetFile", ".json")) {
        auto asset = engine::AssetRef<SkinsAssetFile>::load(skin);
        if (!asset) continue;
        // A skin without a render sprite still joins PlayerSkins but adds nothing to
        // AllSkinsRenders, so an index into one list does not fit the other.
        lobby.PlayerSkins.push_back(asset);
        if (!asset->RenderSprite.empty()) lobby.AllSkinsRenders.push_back(asset->RenderSprite);
    }
    // These four are added whatever the skins hold, so the list of renders is not empty even when
    // no skin loads.
    for (const char* bot : {"BotPortrait1", "BotPortrait2", "BotPortrait3", "BotPortrait4"}) lobby.AllSkinsRenders.emplace_back(bot);

    engine::Ref<engine::SceneObject> loading = widget(o, "LoadingScreen", {0.0f, 60.0f}, {1920.0f, 1080.0f});
    loading->add<engine::Image>().color = {0.02f, 0.02f, 0.04f, 1.0f};
    startup_content::captionAndTips(*loading, {0.0f, 40.0f}, "Loading");
    loading->setActive(false);
    lobby.loadingScreen = loading;
}

}  // namespace

// Modes are gathered before maps because a map is kept only if its mode was. The content is listed
// again on each call, and callers compare the results with what the menu's tiles hold, which
// relies on two loads of one asset comparing equal.
BotMatchContent findBotMatchContent() {
    BotMatchContent found;
    for (const std::string& name : engine::Content::list("data/ModesAssetFile", ".json")) {
        auto mode = engine::AssetRef<ModesAssetFile>::load(name);
        // The battle royale has its own entry on the main screen.
        if (mode && mode->modeType == Enums::ModesTypes::MultiplayerMode &&
            mode->multiplayerModeType != MultiplayerModeType::BattleRoyale)
            found.modes.push_back(mode);
    }
    // Orders modes by the numeric value of their kind, so renumbering the enum moves the tiles and
    // changes which mode is first. Being stable, the sort leaves modes of the same kind in listing
    // order.
    std::stable_sort(found.modes.begin(), found.modes.end(), [](const auto& a, const auto& b) {
        return static_cast<int>(a->multiplayerModeType) < static_cast<int>(b->multiplayerModeType);
    });
    for (const std::string& name : engine::Content::list("data/LevelDataFile", ".json")) {
        auto map = engine::AssetRef<LevelDataFile>::load(name);
        if (!map || map->modeType != Enums::ModesTypes::MultiplayerMode) continue;
        // Drops maps whose mode was filtered out above, such as those of the battle royale. It
        // follows that when maps is not empty, modes is not empty either.
        if (std::find(found.modes.begin(), found.modes.end(), map->modeAssetFile) != found.modes.end())
            found.maps.push_back(map);
    }
    return found;
}

// The content is read once and handed to the three builders, so the tiles, the spinner and the
// lobby work from the same lists.
void buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router) {
    const BotMatchContent content = findBotMatchContent();
    modeScreen(screensRoot, router, content);
    mapScreen(screensRoot, router, content);
    lobbyScreen(screensRoot, router, content);
}

}  // namespace bot_match_menu
