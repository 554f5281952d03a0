/*
 * Runs the router in a small menu scene and checks the shown screens, the back stack and the two
 * type fields after arrivals, opens and back steps. `Menu` builds the scene with its root switched
 * off, so a test can change links or place a request before `arrive()` wakes the router. The
 * helpers `open` and `back` then make a request and run the frames it needs, while `shown` and
 * `stack` turn the router's lists into types that can be compared. Tests about timing call the
 * router directly and step the world themselves.
 */
#include "frontend/menu/MenueScreensController.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/loading_filler.h"
#include "frontend/selection/CampainController.h"

namespace {

using T = MenueScreenType;

// Replaces the campaign's own episode step with a counter, so a test sees how often the router
// asked for it without running campaign logic.
class CountingCampaign : public CampainController {
    ENGINE_COMPONENT(CountingCampaign, CampainController)

public:
    int episodes = 0;
    void CurrentEpisode() override { ++episodes; }
};

// A menu scene: the router on its root, one inactive child screen per type (in the order given),
// the quit prompt, the loading bar and the campaign controller. Arrival is the root's activation.
struct Menu {
    // Declared first, so it is built before the references below and destroyed after them.
    engine::test::World world;
    engine::Ref<engine::SceneObject> root;
    engine::Ref<MenueScreensController> router;
    engine::Ref<engine::SceneObject> exitPrompt;
    engine::Ref<loading_filler> bar;
    engine::Ref<CountingCampaign> campaign;

    // With the default `UnKnown`, no screen asks for the loading bar, as long as that type is not
    // itself in the list.
    explicit Menu(std::initializer_list<T> types, T preRec = T::UnKnown) {
        root = engine::SceneObject::create("Menu");
        // Keeps the router from waking while it is being filled; its wake already makes requests
        // that rely on the lists and links set below.
        root->setActive(false);
        router = root->add<MenueScreensController>();
        for (T type : types) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create(engine::enumName(type), *root);
            // Off by its own flag, so activating the root later does not show the screen; only the
            // router's switch does.
            o->setActive(false);
            MenueScreen& screen = o->add<MenueScreen>();
            screen.screenType = type;
            screen.showPrerecLoadingScreen = type == preRec;
            router->availableScreens.push_back(screen);
        }
        exitPrompt = engine::SceneObject::create("ExitPrompt", *root);
        exitPrompt->setActive(false);
        router->exitScreen = exitPrompt;
        engine::Ref<engine::SceneObject> barObject = engine::SceneObject::create("LoadingBar", *root);
        barObject->setActive(false);
        bar = barObject->add<loading_filler>();
        router->_loading_Filler = bar;
        campaign = root->add<CountingCampaign>();
        router->campainController = campaign;
    }

    void arrive() {
        root->setActive(true);
        // A request waits one frame before it acts, so two frames see it through when no bar is
        // involved.
        world.runFrames(2);
    }
    void open(T type) {
        router->OpenNewScreen(type);
        world.runFrames(2);
    }
    void back() {
        router->OpenLastScreen();
        world.runFrames(2);
    }

    // Reads each screen's own flag and keeps the order of `availableScreens`, not the order of
    // opening.
    std::vector<T> shown() const {
        std::vector<T> out;
        for (const auto& s : router->availableScreens)
            if (s->object().activeSelf()) out.push_back(s->screenType);
        return out;
    }
    // Bottom of the stack first, so the last element is the entry a back step removes first.
    std::vector<T> stack() const {
        std::vector<T> out;
        for (const auto& s : router->screensStack) out.push_back(s->screenType);
        return out;
    }
};

// The flag keeps "no request" apart from a request, so a case can leave the globals in `GameUtils`
// alone.
struct Request {
    bool set = false;
    T type = T::UnKnown;
};

// Has to run before `arrive()`, since the router reads and clears the flag in its wake.
void request(T type) {
    GameUtils::openSpecialScreenRequest = true;
    GameUtils::specialScreeToOpen = type;
}

}  // namespace

TEST(MenueScreensController, ArrivalOpensTheMainScreenAndTheRequestAboveIt) {
    struct Case {
        const char* name;
        Request req;
        std::vector<T> shown;
        std::vector<T> stack;
        int episodes;
    };
    // The last case still counts one episode: the wake asks the campaign right after making the
    // request, before the routine finds that no screen has the type.
    const Case cases[] = {
        {"no request: the main screen only", {}, {T::MainGearScreen}, {T::MainGearScreen}, 0},
        {"campaign request from a won mission", {true, T::LevelSelectionScreenCampaign},
         {T::LevelSelectionScreenCampaign}, {T::MainGearScreen, T::LevelSelectionScreenCampaign}, 1},
        {"weapon request from a result scene: the episode is asked all the same", {true, T::WeaponSelectionScreen},
         {T::WeaponSelectionScreen}, {T::MainGearScreen, T::WeaponSelectionScreen}, 1},
        {"a request no screen has: the main screen stays", {true, T::ZombieLoadOut}, {T::MainGearScreen},
         {T::MainGearScreen}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu({T::MainGearScreen, T::LevelSelectionScreenCampaign, T::WeaponSelectionScreen});
        if (c.req.set) request(c.req.type);
        // Checked in each round, so it also shows that the router of the round before no longer
        // holds the instance.
        EXPECT_FALSE(MenueScreensController::instance);
        menu.arrive();
        EXPECT_EQ(MenueScreensController::instance, menu.router);
        EXPECT_FALSE(GameUtils::openSpecialScreenRequest);
        EXPECT_EQ(menu.shown(), c.shown);
        EXPECT_EQ(menu.stack(), c.stack);
        EXPECT_EQ(menu.campaign->episodes, c.episodes);
        // Holds in these cases because each successful open also pushed its screen, so the type
        // field and the top of the stack agree.
        EXPECT_EQ(menu.router->currentScreen, c.stack.back());
    }
}

TEST(MenueScreensController, BackWalksTheStackDownToTheQuitPrompt) {
    Menu menu({T::MainGearScreen, T::LevelSelectionScreenCampaign});
    // The request gives a stack of two on arrival, the smallest one on which a back step changes
    // the screen.
    request(T::LevelSelectionScreenCampaign);
    menu.arrive();
    engine::LogCapture log;
    // Pops both entries and opens the main screen again, so the stack ends with one entry, not
    // zero.
    menu.back();
    EXPECT_EQ(menu.shown(), std::vector<T>{T::MainGearScreen});
    EXPECT_EQ(menu.stack(), std::vector<T>{T::MainGearScreen});
    EXPECT_FALSE(menu.exitPrompt->activeSelf());
    EXPECT_FALSE(engine::test::hasLine(log, "Show Exit Panel"));
    // One entry is left, so this step shows the prompt and leaves screen and stack as they were.
    menu.back();
    EXPECT_TRUE(menu.exitPrompt->activeSelf());
    EXPECT_TRUE(engine::test::hasLine(log, "Show Exit Panel"));
    EXPECT_EQ(menu.shown(), std::vector<T>{T::MainGearScreen});
    EXPECT_EQ(menu.stack(), std::vector<T>{T::MainGearScreen});
}

TEST(MenueScreensController, AScreenOnTheStackIsShownButNotPushed) {
    Menu menu({T::MainGearScreen, T::WeaponSelectionScreen, T::CharacterSelection});
    menu.arrive();
    menu.open(T::WeaponSelectionScreen);
    menu.open(T::CharacterSelection);
    EXPECT_EQ(menu.router->previousScreen, T::WeaponSelectionScreen);
    // The third open finds its screen in the middle of the stack: the display changes, but the
    // push and the type fields are skipped, so `currentScreen` still names the top entry.
    menu.open(T::WeaponSelectionScreen);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::WeaponSelectionScreen});
    EXPECT_EQ(menu.stack(), (std::vector<T>{T::MainGearScreen, T::WeaponSelectionScreen, T::CharacterSelection}));
    EXPECT_EQ(menu.router->currentScreen, T::CharacterSelection);
    EXPECT_EQ(menu.router->GetLastScreen(), T::WeaponSelectionScreen);
    // Back pops the top two whatever is shown, and opens the second.
    menu.back();
    // Character and weapon selection are popped and weapon selection is pushed again, so the shown
    // screen stays the same while the stack shrinks from three entries to two.
    EXPECT_EQ(menu.shown(), std::vector<T>{T::WeaponSelectionScreen});
    EXPECT_EQ(menu.stack(), (std::vector<T>{T::MainGearScreen, T::WeaponSelectionScreen}));
}

TEST(MenueScreensController, RequestsOfOneFrameRunInRequestOrder) {
    Menu menu({T::MainGearScreen, T::ModeSelectionScreens, T::Objective});
    menu.arrive();
    // Both requests are made before a frame runs. The first one's screen is replaced at once by
    // the second's, yet both are pushed, which is how the stack reveals their order.
    menu.router->OpenNewScreen(T::Objective);
    menu.router->OpenNewScreen(T::ModeSelectionScreens);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::MainGearScreen});   // each waits one frame
    menu.world.runFrames(2);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::ModeSelectionScreens});
    EXPECT_EQ(menu.stack(), (std::vector<T>{T::MainGearScreen, T::Objective, T::ModeSelectionScreens}));
}

TEST(MenueScreensController, AScreenAskingForTheBarOpensOnceItFilled) {
    Menu menu({T::MainGearScreen, T::PlayerStats}, T::PlayerStats);
    menu.arrive();
    const double start = engine::unscaledTime();
    menu.router->OpenNewScreen(T::PlayerStats);
    // At the default speed of 1 the bar needs one second. The main screen therefore stays at 0.5 s
    // and 0.95 s, and the new one is up by 1.1 s, which leaves room for the frames spent waiting.
    menu.world.runUntil(start + 0.5);
    EXPECT_TRUE(menu.bar->object().activeSelf());
    EXPECT_EQ(menu.shown(), std::vector<T>{T::MainGearScreen});
    menu.world.runUntil(start + 0.95);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::MainGearScreen});
    menu.world.runUntil(start + 1.1);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::PlayerStats});
    EXPECT_EQ(menu.stack(), (std::vector<T>{T::MainGearScreen, T::PlayerStats}));
}

TEST(MenueScreensController, ABarThatCannotFillOpensItsScreenNextFrame) {
    Menu menu({T::MainGearScreen, T::PlayerStats}, T::PlayerStats);
    // With no speed the bar takes its error path: it shows full and ends without counting up, so
    // the router's wait for it still comes to an end.
    menu.bar->ProgressSpeed = 0.0f;
    menu.arrive();
    engine::LogCapture log;
    menu.router->OpenNewScreen(T::PlayerStats);
    // One frame goes to the request and one to the start of the bar; the others leave room for the
    // router to resume.
    menu.world.runFrames(4);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::PlayerStats});
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "ProgressSpeed"), 1);
}

TEST(MenueScreensController, ATypeWithoutAScreenChangesNothing) {
    Menu menu({T::MainGearScreen, T::WeaponSelectionScreen});
    menu.arrive();
    // Opened first so that `currentScreen` and `previousScreen` differ; a stray change to either
    // would then show.
    menu.open(T::WeaponSelectionScreen);
    engine::LogCapture log;
    menu.open(T::ShopScreen);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::WeaponSelectionScreen});
    EXPECT_EQ(menu.stack(), (std::vector<T>{T::MainGearScreen, T::WeaponSelectionScreen}));
    EXPECT_EQ(menu.router->currentScreen, T::WeaponSelectionScreen);
    EXPECT_EQ(menu.router->previousScreen, T::MainGearScreen);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning,
                                      "[MenueScreensController] no screen of type ShopScreen"),
              1);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST(MenueScreensController, BackOnAnEmptyStackDoesNothing) {
    Menu menu({T::WeaponSelectionScreen});   // no main screen: arrival pushes nothing
    menu.arrive();
    // The precondition of the test: with an entry on the stack, the back step would take another
    // branch.
    ASSERT_TRUE(menu.stack().empty());
    engine::LogCapture log;
    menu.back();
    EXPECT_FALSE(menu.exitPrompt->activeSelf());
    EXPECT_TRUE(menu.shown().empty());
    EXPECT_FALSE(engine::test::hasLine(log, "Show Exit Panel"));
}

TEST(MenueScreensController, LookupsAndRefresh) {
    // The main type appears twice, at index 0 and 2, so the lookup below shows that the first in
    // list order wins.
    Menu menu({T::MainGearScreen, T::LevelSelectionScreenCampaign, T::MainGearScreen});
    menu.arrive();
    EXPECT_EQ(menu.router->GetScreen(T::MainGearScreen), menu.router->availableScreens[0].get());
    EXPECT_EQ(menu.router->GetScreen(T::ShopScreen), nullptr);

    menu.router->OpenLevelSelection();
    // Already counted before a frame has run: the episode is asked for at once, the screen opens
    // later.
    EXPECT_EQ(menu.campaign->episodes, 1);
    menu.world.runFrames(2);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::LevelSelectionScreenCampaign});

    // The refresh re-runs the first active screen's enable logic: its events come again.
    MenueScreen& shown = *menu.router->availableScreens[1];
    int raised = 0;
    // Added after the screen was opened and its frames have run, so the single raise belongs to
    // the refresh.
    shown.onEnableEvents.add([&] { ++raised; });
    menu.router->RefreshCurrentScreen();
    menu.world.runFrames(2);
    EXPECT_TRUE(shown.object().activeSelf());
    EXPECT_EQ(raised, 1);
}

TEST(MenueScreensController, UnsetLinksAreSkipped) {
    Menu menu({T::MainGearScreen, T::LevelSelectionScreenCampaign, T::PlayerStats}, T::PlayerStats);
    // The links are cleared before arrival, so the wake's own requests have to cope with them as
    // well.
    menu.router->campainController = {};
    menu.router->exitScreen = {};
    menu.router->_loading_Filler = {};
    request(T::LevelSelectionScreenCampaign);
    menu.arrive();
    EXPECT_EQ(menu.shown(), std::vector<T>{T::LevelSelectionScreenCampaign});
    menu.router->OpenLevelSelection();
    // Runs in the same frame as the level request. That screen is already stacked and is not
    // pushed again, so the stack becomes main, level selection, stats; the missing bar costs an
    // error line, not the screen.
    menu.open(T::PlayerStats);
    EXPECT_EQ(menu.shown(), std::vector<T>{T::PlayerStats});
    // The first step returns to level selection and the second to the main screen. The third finds
    // one entry and no prompt to show, so the main screen stays.
    menu.back();
    menu.back();
    menu.back();
    EXPECT_EQ(menu.shown(), std::vector<T>{T::MainGearScreen});
}
