// The battle royale in the main menu: the main screen's battle-royale button carries the entry
// (BattleRoyaleUI) with the island's level, and the lobby screen counts down from 8 to the intro
// scene. When the menu has no weapon screens the entry only names the mode, so the button then
// opens the lobby itself.
#include "content/scenes/menu/battle_royale_menu.h"

#include <string>
#include <utility>

#include "content/scenes/menu/menu_kit.h"
#include "content/scenes/startup/startup_content.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/battleroyale/BattleRoyaleMatchMaking.h"
#include "modes/battleroyale/BattleRoyaleUI.h"

namespace battle_royale_menu {

// Opens the lobby when the entry has no weapon screens to chain through.
class BRLobbyShortcut : public engine::Behaviour {
    ENGINE_COMPONENT(BRLobbyShortcut, engine::Behaviour)

public:
    // Set by buildScreens. Without it, Open goes straight to the lobby.
    engine::Ref<BattleRoyaleUI> entry;

    // With weapon screens present, the entry's own handler on the same button opens the first of
    // them, so opening the lobby here as well would cut the chain short.
    void Open() {
        if (entry && !entry->weaponSelectionController.empty()) return;
        if (MenueScreensController* router = MenueScreensController::instance.get())
            router->OpenNewScreen(MenueScreenType::MultiplayerMatchMakingScreen_BR);
    }
};
// buildScreens binds the button by the string "Open", so renaming the method means changing that
// string too.
ENGINE_METHODS(BRLobbyShortcut, Open)
ENGINE_FIELDS(BRLobbyShortcut, entry)

namespace {

void brLobbyScreen(engine::SceneObject& screensRoot, MenueScreensController& router) {
    using content_ui::label;
    engine::SceneObject& o = menu_kit::screen(screensRoot, router, MenueScreenType::MultiplayerMatchMakingScreen_BR).object();
    label(o, "Title", {0.0f, 330.0f}, {900.0f, 100.0f}, 64, "Battle Royale");
    label(o, "Caption", {0.0f, 170.0f}, {900.0f, 70.0f}, 40, "The drop starts in");
    auto& lobby = o.add<BattleRoyaleMatchMaking>();
    // Starts with the countdown's first number, so the label is already right when the screen
    // opens.
    lobby.CounterTxt = label(o, "CounterTxt", {0.0f, 20.0f}, {300.0f, 200.0f}, 160, "8");
    label(o, "Players", {0.0f, -170.0f}, {900.0f, 60.0f}, 34, "20 players on the island");
    lobby.CounterSFX = engine::AudioClip::find("BRCountdownTick");
    lobby.FinalSFX = engine::AudioClip::find("BRCountdownFinal");
    engine::Ref<engine::SceneObject> loading = content_ui::widget(o, "LoadingScreen", {0.0f, 60.0f}, {1920.0f, 1080.0f});
    loading->add<engine::Image>().color = {0.02f, 0.02f, 0.04f, 1.0f};
    startup_content::captionAndTips(*loading, {0.0f, 40.0f}, "Loading");
    // Starts hidden; the lobby gets the reference and shows it once the countdown is over.
    loading->setActive(false);
    lobby.LoadingScreen = loading;
}

}  // namespace

// The lists are taken by value and moved into the entry. Either may be empty; an empty weapon list
// is what makes the button open the lobby directly.
void buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router,
                  std::vector<engine::Ref<GunsSelectionController>> weapons,
                  std::vector<engine::Ref<CharacterSelectionController>> characters) {
    // Built before the main screen is looked up, so the lobby is registered with the router even
    // when there is no button to reach it.
    brLobbyScreen(screensRoot, router);
    MenueScreen* mainScreen = router.GetScreen(MenueScreenType::MainGearScreen);
    if (!mainScreen) {
        engine::logError("MainMenue: no main screen; the battle royale has no entry");
        return;
    }
    engine::Button& tileButton =
        menu_kit::menuButton(mainScreen->object(), "BattleRoyale", {0.0f, -280.0f}, {360.0f, 110.0f}, "Battle Royale");
    engine::Button* button = &tileButton;
    engine::SceneObject* tile = &tileButton.object();
    auto& entry = tile->add<BattleRoyaleUI>();
    entry.weaponSelectionController = std::move(weapons);
    entry.characterSelectionController = std::move(characters);
    entry.MenueStatsFile = MenueSelectionStats::Shared();
    entry.ModeAssetFile = engine::AssetRef<LevelDataFile>::load("IslandRoyale");
    // One click runs both handlers. With one weapon screen, ModeSelected starts the chain and Open
    // returns at once; with none, ModeSelected only names the mode and Open shows the lobby.
    button->onClick.bind(entry, "ModeSelected");
    auto& shortcut = tile->add<BRLobbyShortcut>();
    // Both components sit on the same tile, and the shortcut reads the entry's list at click time,
    // so later changes to that list count.
    shortcut.entry = entry;
    button->onClick.bind(shortcut, "Open");
}

}  // namespace battle_royale_menu
