// The main menu: the top bar (coins, cash, medic kits, grenades, the two streak counters, rank,
// badge and XP bar) over the screens of the router. The main screen leads to the campaign level
// list, the player statistics (behind the short loading bar), the achievement panel, the weapon
// and character screens (ArmouryScreens.cpp) and the bot matches (mode, map, weapon, character,
// lobby; see BotMatchScreens.cpp); its modes, shop and settings buttons ask for screens the menu
// does not have yet, so they change nothing. Back from the main screen asks whether to quit.
//
// The menu places no app services: the start-up scene creates them and keeps them across loads,
// so a menu started on its own runs without ads and analytics.
#include <string>
#include <vector>

#include "content/scenes/menu/armoury_menu.h"
#include "content/scenes/menu/battle_royale_menu.h"
#include "content/scenes/menu/bot_match_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "content/scenes/startup/startup_content.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/enum_names.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/data/content.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/AchievementPanelOpner.h"
#include "frontend/menu/AutoScroll.h"
#include "frontend/menu/ButtonPressSoundEffect.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/menu/ShowSmallBanner.h"
#include "frontend/menu/loading_filler.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/CampainController.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "services/util/SoundsManager.h"

// Builds the menu's objects in code at each load of the scene and holds the components that its
// screen and level buttons run. ENGINE_SCENE at the end is the entry: it makes the hub and the
// router on inactive objects, lets the helpers hang screens under the router's object and write
// references into both, and wakes them last. Clicks run methods bound by name, so a string such as
// "Open" has to match a registered method. Screens have to exist before anything looks them up or
// links to them, which fixes the order of the build calls.
ENGINE_METHODS(ScreenButton, Open)
ENGINE_FIELDS(ScreenButton, screen)
ENGINE_METHODS(LevelButton, Play)
ENGINE_FIELDS(LevelButton, level)

void ScreenButton::Open() {
    // The router is looked up at the tap rather than kept in a field; with none alive the tap does
    // nothing.
    if (MenueScreensController* router = MenueScreensController::instance.get()) router->OpenNewScreen(screen);
}

// As the briefing will: the level goes into the selection asset and its environment scene
// replaces the menu; the hand-over adds the mode and controller scenes.
void LevelButton::Play() {
    const LevelDataFile* chosen = level.get();
    // A button without a level leaves both the selection and the current scene as they are.
    if (!chosen) return;
    // The level is handed over before the load, because the load takes the menu away, hub
    // included. With no hub the environment still loads, but this tap stores no level.
    if (MainMenueController* hub = MainMenueController::instance.get()) hub->ModeSelected(level);
    // The environment's enum name doubles as the scene name, so the two have to be spelt alike:
    // CampaignL1 leads to the scene MiddleEast.
    engine::Scenes::load(engine::enumName(chosen->environment));
}

namespace {

using content_ui::widget;
using menu_kit::menuButton;
using menu_kit::panelColour;
using menu_kit::screen;

// Nests the coloured fill in a dark backing of the same size and returns the fill, the part whose
// amount changes later. For "XpBar" the objects are XpBarBack and, under it, XpBar.
engine::Image& fillBar(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                       engine::Color colour) {
    engine::Ref<engine::SceneObject> back = widget(parent, name + "Back", pos, size);
    back->add<engine::Image>().color = {0.2f, 0.2f, 0.25f, 1.0f};
    auto& fill = widget(*back, name, {0.0f, 0.0f}, size)->add<engine::Image>();
    fill.color = colour;
    fill.imageType = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.setFillAmount(0.0f);
    return fill;
}

// Writes the hub's text and image fields while it builds, so it has to run before the hub wakes.
void topBar(engine::SceneObject& canvas, MainMenueController& hub) {
    engine::Ref<engine::SceneObject> bar = widget(canvas, "TopBar", {0.0f, 490.0f}, {1920.0f, 100.0f});
    bar->add<engine::Image>().color = panelColour;
    struct Counter {
        const char* name;
        const char* icon;
        // The pointer to member says which hub field receives a row's label, so one loop serves
        // all the rows. A new counter needs a row here and a text field in the hub.
        engine::Ref<engine::Text> MainMenueController::*text;
    };
    const Counter counters[] = {
        {"Coins", "Coin", &MainMenueController::coinsTxt},
        {"Cash", "Diamond", &MainMenueController::cashTxt},
        {"Medics", "Medic", &MainMenueController::medicsTxt},
        {"Grenades", "Grenade", &MainMenueController::grenadesTxt},
        {"LauncherStreaks", "LauncherStreak", &MainMenueController::laucherStreaksTxt},
        {"GunnerStreaks", "GunnerStreak", &MainMenueController::gunnerStreaksTxt},
    };
    // Each counter puts its icon at x - 60 and its number at x + 20, then x moves on by 200. The
    // first pair stands at -340 and -260, the sixth at 660 and 740; a seventh number at 940 would
    // run past the bar's edge at 960.
    float x = -280.0f;
    for (const Counter& c : counters) {
        widget(*bar, std::string(c.name) + "Icon", {x - 60.0f, 0.0f}, {56.0f, 56.0f})->add<engine::Image>().sprite = c.icon;
        hub.*c.text = content_ui::label(*bar, std::string(c.name) + "Txt", {x + 20.0f, 0.0f}, {110.0f, 60.0f}, 32, "0");
        x += 200.0f;
    }
    hub.CurrentRankImg = widget(*bar, "RankBadge", {-880.0f, 0.0f}, {80.0f, 80.0f})->add<engine::Image>();
    hub.CurrentRank = content_ui::label(*bar, "RankTxt", {-800.0f, 0.0f}, {80.0f, 60.0f}, 40, "1");
    hub.FillBarXpTopBar = fillBar(*bar, "XpBar", {-580.0f, 0.0f}, {300.0f, 24.0f}, {0.9f, 0.7f, 0.2f, 1.0f});
}

// The name serves as object name and caption alike, so changing what the player reads also changes
// the path by which the tests and the tour find the button.
engine::Button& screenButton(engine::SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                             MenueScreenType type) {
    engine::Button& b = menuButton(parent, name, pos, size, name);
    ScreenButton& opener = b.object().add<ScreenButton>();
    opener.screen = type;
    b.onClick.bind(opener, "Open");
    return b;
}

MenueScreen& mainScreen(engine::SceneObject& screensRoot, MenueScreensController& router) {
    MenueScreen& main = screen(screensRoot, router, MenueScreenType::MainGearScreen);
    engine::SceneObject& o = main.object();
    o.add<ShowSmallBanner>();
    content_ui::label(o, "Title", {0.0f, 330.0f}, {900.0f, 100.0f}, 64, "Main Menu");
    // Columns 400 apart and rows 150 apart leave a gap of 40 each way between buttons of this
    // size.
    const engine::Vector2 size{360.0f, 110.0f};
    menuButton(o, "Campaign", {-400.0f, 170.0f}, size, "Campaign").onClick.bind(router, "OpenLevelSelection");
    screenButton(o, "Stats", {0.0f, 170.0f}, size, MenueScreenType::PlayerStats);
    // No click is bound here: what a tap does is left to the AchievementPanelOpner on the button's
    // own object.
    menuButton(o, "Achievements", {400.0f, 170.0f}, size, "Achievements").object().add<AchievementPanelOpner>();
    // The modes, shop and settings screens are not in the menu yet: the router changes nothing.
    struct Opener {
        const char* name;
        MenueScreenType type;
        engine::Vector2 pos;
    };
    const Opener openers[] = {
        {"Weapons", MenueScreenType::WeaponSelectionScreen, {-400.0f, 20.0f}},
        {"Modes", MenueScreenType::ModeSelectionScreens, {0.0f, 20.0f}},
        {"Skins", MenueScreenType::CharacterSelection, {400.0f, 20.0f}},
        {"Shop", MenueScreenType::ShopScreen, {-400.0f, -130.0f}},
        {"Settings", MenueScreenType::Setting, {0.0f, -130.0f}},
    };
    for (const Opener& l : openers) screenButton(o, l.name, l.pos, size, l.type);
    screenButton(o, "Multiplayer", {400.0f, -130.0f}, size, MenueScreenType::MultiplayerModeSelection);
    // Calls the same router method as Back on the statistics and campaign screens; whether that
    // returns to a screen or brings up the quit prompt is the router's decision.
    menuButton(o, "Back", {-820.0f, 380.0f}, {180.0f, 80.0f}, "Back").onClick.bind(router, "OpenLastScreen");
    return main;
}

// The screen is made and registered here, while its contents are a copy of a template. Without the
// template the screen still exists for the router, but it is blank and has no back button.
MenueScreen& statsScreen(engine::SceneObject& screensRoot, MenueScreensController& router) {
    MenueScreen& stats = screen(screensRoot, router, MenueScreenType::PlayerStats);
    // Asks the router for the loading bar first, so this flag relies on loadingBar having set the
    // filler and the event that hides it.
    stats.showPrerecLoadingScreen = true;
    if (const engine::SceneObject* source = engine::Templates::get("StatsScreen")) {
        if (engine::Ref<engine::SceneObject> copy = engine::create(*source, &stats.object().transform())) {
            // The name is part of the path PlayerStats/StatsScreen/BackBtn, by which the menu tour
            // finds the back button.
            copy->setName("StatsScreen");
            // The screen's own back button goes through the router's back stack.
            if (engine::SceneObject* back = menu_kit::child(*copy, "BackBtn"))
                if (auto* b = back->find<engine::Button>()) {
                    // The copy's click list is emptied first; otherwise handlers that came with
                    // the template would run along with the router's.
                    b->onClick = engine::EventList<>();
                    b->onClick.bind(router, "OpenLastScreen");
                    // Buttons from menuButton get their click sound there; this one comes from the
                    // template, so it is added by hand.
                    back->add<ButtonPressSoundEffect>().audioClip = engine::AudioClip::find("UiClick");
                }
        }
    }
    return stats;
}

void campaignScreen(engine::SceneObject& screensRoot, MenueScreensController& router) {
    MenueScreen& campaign = screen(screensRoot, router, MenueScreenType::LevelSelectionScreenCampaign);
    engine::SceneObject& o = campaign.object();
    router.campainController = o.add<CampainController>();
    content_ui::label(o, "Title", {0.0f, 330.0f}, {900.0f, 100.0f}, 64, "Campaign");

    engine::Ref<engine::SceneObject> view = widget(o, "LevelList", {0.0f, 0.0f}, {1400.0f, 360.0f});
    view->add<engine::Image>().color = panelColour;
    // The content is wider than its 1400 view, which gives the scroll its travel. Four buttons
    // centred from -750 to 750, each 420 wide, span -960 to 960 and fit; a fifth at 1250 would
    // need a wider strip.
    engine::Ref<engine::SceneObject> content = widget(*view, "Content", {0.0f, 0.0f}, {2000.0f, 320.0f});
    auto& scroll = view->add<engine::ScrollView>();
    scroll.content = content->find<engine::UiRect>();
    scroll.horizontal = true;
    scroll.vertical = false;
    view->add<AutoScroll>().scrollRect = scroll;

    std::vector<std::string> levels = {"CampaignL1", "CampaignL2", "CampaignL3"};
    // CoverL1 joins the list only when its data file is present, so content without it never tries
    // to load it.
    if (engine::Content::exists("data/LevelDataFile/CoverL1.json")) levels.emplace_back("CoverL1");
    float x = -750.0f;
    for (const std::string& name : levels) {
        auto asset = engine::AssetRef<LevelDataFile>::load(name);
        // A level whose asset does not load is skipped before x moves, so the row closes up
        // without a gap.
        if (!asset) continue;
        engine::Button& b = menuButton(*content, name, {x, 0.0f}, {420.0f, 260.0f}, asset->levelTitle);
        LevelButton& play = b.object().add<LevelButton>();
        play.level = asset;
        b.onClick.bind(play, "Play");
        x += 500.0f;
    }
    menuButton(o, "Back", {-820.0f, 380.0f}, {180.0f, 80.0f}, "Back").onClick.bind(router, "OpenLastScreen");
}

// The prompt hangs on the canvas, not under the router's object, so a path that starts at the
// router does not reach it.
void exitPrompt(engine::SceneObject& canvas, MenueScreensController& router, MainMenueController& hub) {
    engine::Ref<engine::SceneObject> prompt = widget(canvas, "ExitPrompt", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    prompt->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.6f};
    engine::Ref<engine::SceneObject> panel = widget(*prompt, "Panel", {0.0f, 0.0f}, {760.0f, 400.0f});
    panel->add<engine::Image>().color = panelColour;
    content_ui::label(*panel, "Question", {0.0f, 100.0f}, {700.0f, 90.0f}, 48, "Quit the game?");
    menuButton(*panel, "Yes", {-170.0f, -90.0f}, {260.0f, 100.0f}, "Yes").onClick.bind(hub, "ExitGame");
    // "No" needs no script of its own: the click calls setActive on the prompt with the bound
    // value false.
    menuButton(*panel, "No", {170.0f, -90.0f}, {260.0f, 100.0f}, "No").onClick.bind(*prompt, "setActive", engine::Value(false));
    prompt->setActive(false);
    router.exitScreen = prompt;
}

// The short bar before the statistics; the screen hides it again once shown.
void loadingBar(engine::SceneObject& canvas, MenueScreensController& router, MenueScreen& statsScreen) {
    engine::Ref<engine::SceneObject> o = widget(canvas, "LoadingBar", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    auto& background = o->add<engine::Image>();
    background.color = {0.02f, 0.02f, 0.04f, 1.0f};
    loading_filler& bar = o->add<loading_filler>();
    bar.ISPreRecLoading = true;
    bar.Loadingbg = background;
    bar.sprites = {"LoadingBg1", "LoadingBg2"};
    startup_content::captionAndTips(*o, {0.0f, 80.0f}, "Loading");
    // This is the inner fill, not its backing, so raising its amount grows the green part over the
    // dark one.
    bar.filler = fillBar(*o, "Fill", {0.0f, -40.0f}, {900.0f, 36.0f}, {0.3f, 0.8f, 0.4f, 1.0f});
    bar.percentage_val = content_ui::label(*o, "Percentage", {0.0f, -110.0f}, {300.0f, 60.0f}, 36, "0");
    o->setActive(false);
    router._loading_Filler = bar;
    // Tied to the screen's enable event, the bar goes when the statistics come up, with no second
    // timer to keep in step.
    statsScreen.onEnableEvents.bind(*o, "setActive", engine::Value(false));
}

void soundRing(engine::SceneObject& parent) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("SoundsManager", parent);
    SoundsManager& sounds = o->add<SoundsManager>();
    for (int i = 0; i < 2; ++i) {
        engine::AudioSource& source = o->add<engine::AudioSource>();
        // Neither source has a clip at this point, so they must not start by themselves when
        // enabled.
        source.playOnEnable = false;
        sounds.pooledAudioSources.push_back(source.self());
    }
}

}  // namespace

// A second visit builds a new hub and router, while the shared selection and the achievement
// registry carry over from the first.
ENGINE_SCENE(MainMenue, Playable, "the main menu: the top bar and its screens (campaign levels, statistics, achievements, weapons, characters, bot matches)") {
    engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    canvas->add<engine::PointerReceiver>();
    canvas->add<engine::Image>().color = {0.08f, 0.1f, 0.14f, 1.0f};

    // The hub's object is built inactive so its fields are set before it wakes.
    engine::Ref<engine::SceneObject> hubObject = engine::SceneObject::create("MainMenueController", *canvas);
    hubObject->setActive(false);
    MainMenueController& hub = hubObject->add<MainMenueController>();
    hub.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    hub.PlayerInfo = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    hub.RankProfileStats = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    hub.menueStats = MenueSelectionStats::Shared();
    topBar(*canvas, hub);

    engine::Ref<engine::SceneObject> routerObject = engine::SceneObject::create("MenueScreensController", *canvas);
    routerObject->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    // The router sleeps for the same reason as the hub: its screens, default screen, prompt and
    // loading bar are all still to come.
    routerObject->setActive(false);
    MenueScreensController& router = routerObject->add<MenueScreensController>();
    MenueScreen& main = mainScreen(*routerObject, router);
    MenueScreen& stats = statsScreen(*routerObject, router);
    campaignScreen(*routerObject, router);
    // The returned controllers are kept because both match roads below are led through these
    // weapon and character screens.
    const armoury_menu::Armoury armoury = armoury_menu::buildScreens(*routerObject, router, main);
    bot_match_menu::buildScreens(*routerObject, router);
    // Has to follow the bot-match screens, since it links the tiles and the spinner that they
    // contain.
    armoury_menu::joinBotMatchRoad(*routerObject, armoury);
    // The braces make lists of one, so the battle royale shares the armoury's screens instead of
    // getting its own.
    battle_royale_menu::buildScreens(*routerObject, router, {armoury.weapons}, {armoury.characters});
    // The lookup works only after mainScreen, whose call to screen() put the main screen among the
    // router's available ones.
    router.defaultScreen = router.GetScreen(MenueScreenType::MainGearScreen);
    exitPrompt(*canvas, router, hub);
    loadingBar(*canvas, router, stats);

    soundRing(*canvas);
    // The achievement summary's close button clicks like the rest.
    if (engine::Ref<engine::SceneObject> achievements = engine::create("AchievementServices")) {
        std::vector<engine::Button*> buttons;
        achievements->findAllInChildren(buttons, true);
        // A button that already carries the sound component is left alone, so no button ends up
        // with two.
        for (engine::Button* b : buttons)
            if (!b->object().find<ButtonPressSoundEffect>())
                b->object().add<ButtonPressSoundEffect>().audioClip = engine::AudioClip::find("UiClick");
    }

    // Waking comes last, hub first: whatever the router runs as it wakes finds the hub already
    // awake and the references set.
    hubObject->setActive(true);
    routerObject->setActive(true);
}
