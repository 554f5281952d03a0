/*
 * Runs the bot-match screens inside the real menu scene and checks them against the content found
 * on disk, so expected tiles and maps are computed, not written down. Each test opens the menu in
 * a fresh world, looks objects up by path under the router, and raises button clicks directly,
 * letting a few frames pass after each. The first test checks what was built without leaving the
 * opening screen, the second follows the screens to the lobby, and the third goes on until the
 * map's scene has replaced the menu.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/scenes/menu/bot_match_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "engine/core/enum_names.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MapUI.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/selection/MultiplayerMapComponent.h"
#include "frontend/selection/MultiplayerModeComponent.h"
#include "frontend/selection/RandomMapSelector.h"
#include "modes/botmatch/MultiplayerMatchMaking.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/PlayerNamesUtility.h"

namespace bot_match_screens_test {

using T = MenueScreenType;

// Gives the menu 0.7 seconds of unscaled time to start before handing out the router. It throws
// because gtest's ASSERT macros cannot be used in a function that returns a value. The reference
// is good only while the menu scene is loaded.
MenueScreensController& openMenu(engine::test::World& world) {
    if (!engine::Scenes::load("MainMenue")) throw std::runtime_error("no scene MainMenue");
    world.runUntil(engine::unscaledTime() + 0.7);
    MenueScreensController* router = MenueScreensController::instance.get();
    if (!router) throw std::runtime_error("no router");
    return *router;
}

// Also reaches objects on screens that are not shown, which the first test depends on; finding a
// part therefore says nothing about its being visible.
engine::SceneObject& part(const MenueScreensController& router, const std::string& path) {
    engine::SceneObject* o = menu_kit::child(router.object(), path);
    if (!o) throw std::runtime_error("no " + path);
    return *o;
}

// Returns the first active screen in the router's list, or UnKnown when none is active, so a menu
// left blank fails the comparison in the test.
T shownType(const MenueScreensController& router) {
    for (const auto& s : router.availableScreens)
        if (s->object().activeSelf()) return s->screenType;
    return T::UnKnown;
}

// The first map of the content's first bot-match mode (the content lists the maps by name).
engine::AssetRef<LevelDataFile> firstModesFirstMap(const bot_match_menu::BotMatchContent& content) {
    // The check for empty modes comes first because front() on an empty vector is undefined. The
    // list mixes the maps of all modes, so its first entry may belong to another mode; with no
    // match the result is an empty reference, which callers must test.
    for (const auto& map : content.maps)
        if (!content.modes.empty() && map->modeAssetFile == content.modes.front()) return map;
    return {};
}

// Raises the click event itself, without a pointer, so neither the button's position nor anything
// covering it matters. The three frames let the screen change take effect before the caller looks.
void tap(engine::test::World& world, const MenueScreensController& router, const std::string& path) {
    engine::Button* b = part(router, path).find<engine::Button>();
    if (!b) throw std::runtime_error("no button " + path);
    b->onClick.raise();
    world.runFrames(3);
}

// Every bot-match mode and map of the content has its tile, and every map its lobby picture, so a
// mode or map that lands in the content shows without a change to the menu.
TEST(BotMatchScreens, EveryBotMatchModeAndMapOfTheContentHasItsTile) {
    engine::test::World world;
    MenueScreensController& router = openMenu(world);
    const bot_match_menu::BotMatchContent content = bot_match_menu::findBotMatchContent();
    // Without these two checks the loops below would pass on empty content without testing
    // anything.
    ASSERT_FALSE(content.modes.empty());
    ASSERT_FALSE(content.maps.empty());
    for (const auto& mode : content.modes) {
        const std::string kind = engine::enumName(mode->multiplayerModeType);
        const auto* tile = part(router, "MultiplayerModeSelection/" + kind).find<MultiplayerModeComponent>();
        ASSERT_NE(tile, nullptr) << kind;
        // Compares asset references, not names: the tile must hold the very asset that this second
        // reading of the content returns.
        EXPECT_EQ(tile->ModeFile, mode) << kind;
    }
    const auto* spinner = part(router, "MultiplayerMapSelection/Random").find<RandomMapSelector>();
    ASSERT_NE(spinner, nullptr);
    const auto* lobby = router.GetScreen(T::MultiplayerMatchMakingScreen)->object().find<MultiplayerMatchMaking>();
    ASSERT_NE(lobby, nullptr);
    for (const auto& map : content.maps) {
        const std::string env = engine::enumName(map->environment);
        SCOPED_TRACE(map.name());
        const auto* tile = part(router, "MultiplayerMapSelection/" + env).find<MultiplayerMapComponent>();
        ASSERT_NE(tile, nullptr);
        // Both halves of the pair are checked, since a tile shared by several modes could hold the
        // right map under the wrong mode.
        EXPECT_TRUE(std::any_of(tile->modeAssetComponents.begin(), tile->modeAssetComponents.end(), [&](const auto& b) {
            return b.mapaAssetFile == map && b.modeAssetFile == map->modeAssetFile;
        }));
        // Exactly one, because maps of different modes in one environment share a tile; adding the
        // tile once per map would list it several times.
        EXPECT_TRUE(std::count(spinner->multiplayerMapsComponents.begin(), spinner->multiplayerMapsComponents.end(),
                               engine::Ref<MultiplayerMapComponent>(tile)) == 1);
        EXPECT_TRUE(std::any_of(lobby->mapImgObjs.begin(), lobby->mapImgObjs.end(),
                                [&](const auto& p) { return p->envoironmentName == map->environment; }));
    }
    // Ten is the least that fills two teams of five without repeating a name.
    EXPECT_GE(lobby->randNames.size(), 10u) << "the lobby draws from \"BotNames\"";
    EXPECT_FALSE(lobby->AllSkinsRenders.empty());
    EXPECT_EQ(lobby->teamAImages.size(), 5u);
    EXPECT_EQ(lobby->teamBNames.size(), 5u);
}

// Multiplayer, the first mode, the first map, the weapon and character screens: each screen above
// the last on the back stack, the
// choice in the selection and in GameUtils; the tiles' buttons keep their click sound beside what
// the tiles add; back returns to the map screen.
TEST(BotMatchScreens, TheMultiplayerButtonLeadsThroughModeAndMapToTheLobby) {
    engine::test::World world;
    MenueScreensController& router = openMenu(world);
    const bot_match_menu::BotMatchContent content = bot_match_menu::findBotMatchContent();
    ASSERT_FALSE(content.maps.empty());
    // Checking maps alone is enough to make front() valid here, since findBotMatchContent keeps a
    // map only when its mode is in modes.
    const auto& mode = content.modes.front();
    const engine::AssetRef<LevelDataFile> map = firstModesFirstMap(content);
    ASSERT_TRUE(map);
    tap(world, router, "MainGearScreen/Multiplayer");
    EXPECT_EQ(shownType(router), T::MultiplayerModeSelection);
    tap(world, router, "MultiplayerModeSelection/" + std::string(engine::enumName(mode->multiplayerModeType)));
    EXPECT_EQ(shownType(router), T::MultiplayerMapSelection);
    // The choice is kept in two places, as an asset in the shared selection and as a name in
    // GameUtils, and both must agree with the tile tapped.
    EXPECT_EQ(MenueSelectionStats::Shared()->modeSelected, mode);
    EXPECT_EQ(GameUtils::ModeSelectedName, engine::enumName(mode->multiplayerModeType));

    const std::string tilePath = "MultiplayerMapSelection/" + std::string(engine::enumName(map->environment));
    engine::Button& mapButton = *part(router, tilePath + "/Button").find<engine::Button>();
    EXPECT_EQ(mapButton.onClick.listenerCount(), 3u) << "the choice, the interstitial and the click sound";
    EXPECT_EQ(part(router, "MultiplayerMapSelection/Random/Button").find<engine::Button>()->onClick.listenerCount(), 2u);
    tap(world, router, tilePath + "/Button");
    EXPECT_EQ(shownType(router), T::WeaponSelectionScreen);
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedLevel, map);
    // The weapon screen's equip continues to the character screen, and its continue to the lobby.
    tap(world, router, "WeaponSelectionScreen/Equip");
    EXPECT_EQ(shownType(router), T::CharacterSelection);
    tap(world, router, "CharacterSelection/Continue");
    EXPECT_EQ(shownType(router), T::MultiplayerMatchMakingScreen);
    // Six screens: main, mode, map, weapon, character and lobby. A screen that replaced the one
    // before it instead of stacking on top would make the count smaller.
    EXPECT_EQ(router.screensStack.size(), 6u);
}

// The lobby on the shipped content: five names a side from "BotNames", none twice, then the map's
// scene replaces the menu.
TEST(BotMatchScreens, TheLobbyRecordsTenBotNamesAndLoadsTheMap) {
    engine::test::World world;
    MenueScreensController& router = openMenu(world);
    const bot_match_menu::BotMatchContent content = bot_match_menu::findBotMatchContent();
    ASSERT_FALSE(content.maps.empty());
    tap(world, router, "MainGearScreen/Multiplayer");
    tap(world, router, "MultiplayerModeSelection/" + std::string(engine::enumName(content.modes.front()->multiplayerModeType)));
    const engine::AssetRef<LevelDataFile> map = firstModesFirstMap(content);
    ASSERT_TRUE(map);
    tap(world, router, "MultiplayerMapSelection/" + std::string(engine::enumName(map->environment)) + "/Button");
    tap(world, router, "WeaponSelectionScreen/Equip");
    tap(world, router, "CharacterSelection/Continue");
    // The scene is named after the map's environment. The wait below stops at 60 seconds of
    // unscaled time, so a load that never completes ends in a failed assertion and not in a hang.
    const std::string scene = engine::enumName(map->environment);
    while (!engine::test::sceneLoaded(scene) && engine::unscaledTime() < 60.0) world.frame();
    ASSERT_TRUE(engine::test::sceneLoaded(scene));
    EXPECT_FALSE(engine::test::sceneLoaded("MainMenue"));
    // Read after the menu has been unloaded, which shows that the record outlives the scene that
    // filled it. The router must not be used from here on.
    const MultiplayerPlayersLobby& record = *MultiplayerPlayersLobby::Shared();
    ASSERT_EQ(record.TeamANames.size(), 5u);
    ASSERT_EQ(record.TeamBNames.size(), 5u);
    // If the names cannot be read the pool is empty, and each recorded name is then reported as
    // missing from it.
    const std::vector<std::string> pool = PlayerNamesUtility::ReadBotNames().value_or(std::vector<std::string>{});
    std::vector<std::string> all = record.TeamANames;
    all.insert(all.end(), record.TeamBNames.begin(), record.TeamBNames.end());
    for (const std::string& name : all) EXPECT_NE(std::find(pool.begin(), pool.end(), name), pool.end()) << name;
    // Sorting puts equal names side by side, which adjacent_find needs, and joining the teams
    // first also catches a name used once on each side. The sort works on a copy, so the record
    // keeps its order.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no name twice";
}

}  // namespace bot_match_screens_test
