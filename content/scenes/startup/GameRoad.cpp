// The game's road as a player takes it, from the first scene: the start-up and loading scenes
// pass by themselves; in the menu the road reads the top bar and opens the campaign list, where it
// taps the first cover mission. It plays the mission as the cover mission runs do, plays the win
// panel (the reward, the XP rows, the rank-up's continue) and taps "Next mission". Back in the
// menu, over the reopened campaign list, it closes the achievement summary, reads the top bar
// again, goes back, reads the statistics, goes back to the quit prompt and quits with "Yes". Its
// lines bypass the game log, which the start-up switches off.
#include <functional>
#include <span>
#include <string>

#include "content/scenes/WinPanelWatch.h"
#include "content/scenes/match/CoverMissionPilot.h"
#include "content/scenes/menu/menu_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/StatsScreen.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/WinGamePanel.h"

namespace {

void gameRoadSay(const std::string& text) { engine::logAlways(engine::LogLevel::Info, "[GameRoad] " + text); }

std::string textOf(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string("(none)"); }

std::string shownScreen(const MenueScreensController& router) {
    if (router.exitScreen && router.exitScreen->activeSelf()) return router.exitScreen->name();
    for (const auto& screen : router.availableScreens)
        if (screen && screen->object().activeSelf()) return std::string(engine::enumName(screen->screenType));
    return "nothing";
}

// The shown screen over the one under it on the back stack.
std::string stackTop(const MenueScreensController& router) {
    const auto& stack = router.screensStack;
    std::string line = shownScreen(router);
    if (stack.size() >= 2 && stack[stack.size() - 2])
        line += " over " + std::string(engine::enumName(stack[stack.size() - 2]->screenType));
    return line;
}

std::string profile() {
    const MainMenueController* hub = MainMenueController::instance.get();
    if (!hub) return "no menu hub";
    const int coins = hub->playerWallet ? hub->playerWallet->GetCoins() : 0;
    const int rank = hub->RankProfileStats ? hub->RankProfileStats->GetCurrentRank() + 1 : 0;
    const int xp = hub->PlayerInfo ? hub->PlayerInfo->GetPlayerXp() : 0;
    return "coins " + std::to_string(coins) + ", rank " + std::to_string(rank) + ", xp " + std::to_string(xp);
}

void reportStats(const MenueScreensController& router) {
    const MenueScreen* screen = router.GetScreen(MenueScreenType::PlayerStats);
    const StatsScreen* stats = screen ? screen->object().findInChildren<StatsScreen>(true) : nullptr;
    if (!stats) return gameRoadSay("no statistics screen");
    gameRoadSay("stats: kills " + textOf(stats->KillTxt) + ", deaths " + textOf(stats->DeathsTxt) + ", K/D " +
        textOf(stats->KDTxt) + ", victories " + textOf(stats->VictoriesTxt) + ", losses " +
        textOf(stats->LossesTxt) + ", MVP " + textOf(stats->MVpTxt) + ", rank " + textOf(stats->CurrentRankMainTxt) +
        " " + textOf(stats->CurrentRankIconNameTxt) + ", xp " + textOf(stats->CurrentTotalXp));
}

void reportMenu(const MenueScreensController& r) { gameRoadSay("menu: " + shownScreen(r) + ", " + profile()); }
void reportTop(const MenueScreensController& r) { gameRoadSay(stackTop(r)); }
void reportTopAndProfile(const MenueScreensController& r) { gameRoadSay(stackTop(r) + ", " + profile()); }

// One tap in the menu: the button's path under the router (or the canvas), how long the road
// waits after it, and what it writes then.
struct Step {
    const char* path;
    bool underCanvas;
    double settle;
    void (*report)(const MenueScreensController&);
};

// The first visit leads into the mission, which replaces the menu; the second, over the campaign
// list the finished mission asked for, leads to the quit.
const Step kIntoMission[] = {
    {"MainGearScreen/Campaign", false, 1.0, reportTopAndProfile},
    {"LevelSelectionScreenCampaign/LevelList/Content/CoverL1", false, 5.0, nullptr},
};
const Step kToTheQuit[] = {
    {"LevelSelectionScreenCampaign/Back", false, 1.0, reportTop},
    {"MainGearScreen/Stats", false, 1.8, reportStats},
    {"PlayerStats/StatsScreen/BackBtn", false, 1.0, reportTop},
    {"MainGearScreen/Back", false, 1.0, reportTop},
    {"ExitPrompt/Panel/Yes", true, 1.0, nullptr},
};

struct Visit {
    void (*arrival)(const MenueScreensController&);
    std::span<const Step> steps;
};
const Visit kVisits[] = {{reportMenu, kIntoMission}, {reportTopAndProfile, kToTheQuit}};

class GameRoad : public engine::Autopilot {
public:
    void frameStart() override {
        finger.frameStart();
        mission.frameStart();
        winPanel.frameStart();
    }

    void frameEnd() override {
        MenueScreensController* router = MenueScreensController::instance.get();
        if (!router) {
            arrived = false;
            inMission();
            return;
        }
        const double now = engine::unscaledTime();
        if (!arrived) {
            // A new menu: wait for its first screen to fade in.
            arrived = true;
            ++visit;
            step = 0;
            nextAt = now + 1.0;
            return;
        }
        if (visit > std::size(kVisits) || now < nextAt || finger.busy()) return;
        const Visit& v = kVisits[visit - 1];
        if (step > v.steps.size()) return;
        if (closeSummary(now)) return;
        if (step == 0)
            v.arrival(*router);
        else if (const Step& done = v.steps[step - 1]; done.report)
            done.report(*router);
        if (step == v.steps.size()) {
            ++step;
            if (visit < std::size(kVisits)) {
                gameRoadSay("still in the menu after " + std::string(done(v).path) + "; the road ends here");
                engine::App::quit();
            }
            return;
        }
        const Step& s = v.steps[step++];
        const engine::SceneObject* root = &router->object();
        if (s.underCanvas && root->transform().parent()) root = &root->transform().parent()->object();
        const engine::SceneObject* target = menu_kit::child(*root, s.path);
        if (!target || !finger.tap(*target)) {
            gameRoadSay(std::string("no button ") + s.path + "; the road ends here");
            engine::App::quit();
            return;
        }
        nextAt = now + s.settle;
    }

private:
    static const Step& done(const Visit& v) { return v.steps.back(); }

    // The mission: played until its win panel has shown the button row, then "Next mission".
    void inMission() {
        if (!winPanel.frameEnd() || nextMissionTapped || finger.busy()) return;
        nextMissionTapped = true;
        const WinGamePanel* panel = winPanel.panel();
        const GeneralMultiplayerStats* stats = panel ? panel->GeneralStatsDisplayPanel.get() : nullptr;
        const engine::SceneObject* row = stats ? stats->RewardPanel.get() : nullptr;
        const engine::SceneObject* next = row ? menu_kit::child(*row, "NextMissionBtn") : nullptr;
        if (!next || !finger.tap(*next)) {
            gameRoadSay("no next mission button; the road ends here");
            engine::App::quit();
            return;
        }
        gameRoadSay("next mission");
    }

    // The achievement summary comes over the menu when something can be claimed: it is read and
    // closed before the road goes on.
    bool closeSummary(double now) {
        AchievementManager* achievements = AchievementManager::Instance.get();
        if (!achievements || !achievements->achievementSummaryPanel ||
            !achievements->achievementSummaryPanel->activeInHierarchy())
            return false;
        gameRoadSay("achievement summary: " + textOf(achievements->summaryMessageText));
        if (const engine::SceneObject* close = menu_kit::child(*achievements->achievementSummaryPanel, "CloseBtn"))
            finger.tap(*close);
        nextAt = now + 0.5;
        return true;
    }

    menu_kit::Finger finger;
    cover_mission::MissionDriver mission;
    WinPanelWatch winPanel{"GameRoad", {.quitWhenDone = false, .logAlways = true}};
    size_t visit = 0;
    size_t step = 0;
    double nextAt = 0.0;
    bool arrived = false;
    bool nextMissionTapped = false;
};

}  // namespace

ENGINE_AUTOPILOT(GameRoad, GameRoad,
                 "Startup: the game's road from the logo through loading and the menu into the first cover mission, "
                 "its win panel, and back through the menu to the quit")
