// The battle royale's autopilots.
// "BRMenuRoad" (from "MainMenue"): the main screen's battle-royale button, the weapon screen's
// equip and the character screen's continue, the lobby's countdown (each number it shows) and the
// loading screen, the intro scene and the load of the island; it quits once "BattleRoyale" runs.
// "BRVictory" (on "BattleRoyale"): the player turns to the nearest live bot and fires, stepping
// back into the safe zone when it leaves him outside; a medic keeps him on his feet (the bots of
// a whole mission outgun one player). At the victory panel it closes the shared panels as a player
// does (the XP breakdown's continue, the rank-up's and the unlock panel's, the reward's claim) and
// quits once the buttons show, writing the coins and the figures.
// "BRRevive" (on "BattleRoyale"): the player holds his fire until the bots kill him, the revive
// panel shows, and its main-menu button leads back to the menu.
// With the game log off (the golden runs) the game's own lines are written again through the
// runner's log.
#include <string>
#include <vector>

#include "content/scenes/held_keys.h"
#include "content/scenes/match/zombie_pilot_kit.h"
#include "content/scenes/menu/menu_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/BattleRoyaleMatchMaking.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/battleroyale/WinPanelBR.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"

namespace battle_royale_pilots {

void brPilotSay(const std::string& text) { engine::logInfo("[BR] " + text); }

bool brPilotShown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

std::string brPilotText(const engine::Ref<engine::Text>& label) { return label ? label->text : std::string("-"); }

// ------------------------------------------------------------------------------ the menu road

class BRMenuRoad : public engine::Autopilot {
public:
    void frameStart() override { finger.frameStart(); }

    void frameEnd() override {
        transcript.echo();
        if (done) return;
        const double now = engine::unscaledTime();
        const engine::Scene* active = engine::Scenes::active();
        const std::string scene = active ? active->name() : std::string();
        if (scene == "BattleRoyaleIntroScene" && !introAt) {
            introAt = now;
            brPilotSay(engine::format("the intro scene is in, {0:F1} s after the lobby opened", now - lobbyAt));
        }
        if (scene == "BattleRoyale") {
            brPilotSay(engine::format("the island is in, {0:F1} s after the intro began", now - introAt));
            if (const EnemyWaveController* director = EnemyWaveController::Instance.get())
                brPilotSay("mission " + (director->selectedLevel ? director->selectedLevel.name() : std::string("none")));
            done = true;
            engine::App::quit();
            return;
        }
        if (scene != "MainMenue") return;
        MenueScreensController* router = MenueScreensController::instance.get();
        if (!router) return;
        WatchLobby(*router, now);
        const std::vector<std::string> taps = Route(*router);
        if (step >= taps.size() || now < nextAt || finger.busy()) return;
        // Each tap waits for its screen (the first part of its path) and the screen's fade.
        const engine::SceneObject* screen = menu_kit::child(router->object(), taps[step].substr(0, taps[step].find('/')));
        if (!screen || !screen->activeSelf()) {
            nextAt = now + 0.8;
            return;
        }
        const engine::SceneObject* target = menu_kit::child(router->object(), taps[step]);
        if (!target || !finger.tap(*target)) {
            engine::logError("[BR] no button " + taps[step]);
            done = true;
            engine::App::quit();
            return;
        }
        brPilotSay("taps " + taps[step]);
        ++step;
        nextAt = now + 1.2;
    }

private:
    // The main screen's battle-royale button; then, when the menu has them, the weapon
    // screen's equip and the character screen's continue, which chain to the lobby.
    static std::vector<std::string> Route(const MenueScreensController& router) {
        std::vector<std::string> taps = {"MainGearScreen/BattleRoyale"};
        if (menu_kit::child(router.object(), "WeaponSelectionScreen/Equip")) taps.emplace_back("WeaponSelectionScreen/Equip");
        if (menu_kit::child(router.object(), "CharacterSelection/Continue")) taps.emplace_back("CharacterSelection/Continue");
        return taps;
    }

    void WatchLobby(const MenueScreensController& router, double now) {
        const MenueScreen* screen = router.GetScreen(MenueScreenType::MultiplayerMatchMakingScreen_BR);
        const BattleRoyaleMatchMaking* lobby = screen ? screen->object().find<BattleRoyaleMatchMaking>() : nullptr;
        if (!lobby || !brPilotShown(&screen->object())) return;
        if (lobbyAt == 0.0) {
            lobbyAt = now;
            brPilotSay("the lobby shows");
        }
        const std::string counter = brPilotText(lobby->CounterTxt);
        if (counter != shownCounter) {
            shownCounter = counter;
            brPilotSay(engine::format("lobby {0} at {1:F1} s", counter, now - lobbyAt));
        }
        if (!loadingSeen && brPilotShown(lobby->LoadingScreen.get())) {
            loadingSeen = true;
            brPilotSay(engine::format("the loading screen shows at {0:F1} s", now - lobbyAt));
        }
    }

    zombie_pilot::Transcript transcript;
    menu_kit::Finger finger;
    size_t step = 0;
    double nextAt = 1.0;  // the main screen has faded in
    double lobbyAt = 0.0, introAt = 0.0;
    std::string shownCounter;
    bool loadingSeen = false;
    bool done = false;
};

// ------------------------------------------------------------------------------ the match

// What both match pilots share: the bots to aim at, the kill book's report, the transcript.
class BRMatchPilot : public engine::Autopilot {
protected:
    // Turns the view to the nearest live bot; its distance, or a negative one when none is up.
    float AimAtNearestBot(FPSPlayer& player, const EnemyWaveController& director) {
        bots.clear();
        for (const auto& bot : director.AllEnemies)
            if (bot)
                if (AIMotorController* motor = bot->find<AIMotorController>()) bots.push_back(motor->self());
        return zombie_pilot::aimAtNearest(player, bots);
    }

    void ReportBook(const EnemyWaveController& director) {
        const BRManagerController* book = BRManagerController::instance.get();
        if (!book || director.EnemiesDied == reportedDeaths) return;
        reportedDeaths = director.EnemiesDied;
        const PlayerBlockFFA* you = book->FindRecord(BRManagerController::playerRowName);
        const PlayerBlockFFA* zone = book->FindRecord(BRManagerController::zoneRowName);
        brPilotSay(engine::format("{0} bots down: the player {1}, the zone {2}, {3} rows in the kill book; {4}",
                                  director.EnemiesDied, you ? you->totalKills : 0, zone ? zone->totalKills : 0,
                                  book->PlayerRecords.size(), brPilotText(director.EnemiesRemain)));
    }

    zombie_pilot::Transcript transcript;
    zombie_pilot::Taps taps;
    std::vector<engine::Ref<AIMotorController>> bots;
    int reportedDeaths = 0;
};

class BRVictoryPilot : public BRMatchPilot {
public:
    void frameStart() override {
        taps.frameStart();
        EnemyWaveController* director = EnemyWaveController::Instance.get();
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!director || !player) return;
        if (brPilotShown(director->WinPanel.get())) {
            AutoAssistController::canAutoShoot = false;
            ClosePanels(*director);
            return;
        }
        // The medic.
        player->hitPoints = player->maximumHitPoints;
        KeepInTheZone(*player);
        const float distance = AimAtNearestBot(*player, *director);
        AutoAssistController::canAutoShoot = distance >= 0.0f;
        ReportBook(*director);
    }

    void frameEnd() override { transcript.echo(); }

private:
    void KeepInTheZone(FPSPlayer& player) {
        const BRZoneManager* zone = BRZoneManager::Instance.get();
        if (!zone || zone->currentState == ZoneState::Idle) return;
        engine::Transform& body = player.transform();
        const engine::Vector3 at = body.position();
        const engine::Vector3 to{zone->nextCenter.x, at.y, zone->nextCenter.z};
        if (zone->IsInsideWhiteZone(at) && zone->IsInsideZone(at)) return;
        // A brisk walk of 6 m/s towards the next circle's centre.
        const engine::Vector3 way = to - at;
        const float length = way.magnitude();
        if (length < 0.5f) return;
        body.setPosition(at + way * (std::min(6.0f * engine::frameTime(), length) / length));
    }

    void ClosePanels(const EnemyWaveController& director) {
        const WinPanelBR* win = director.WinPanel->find<WinPanelBR>();
        if (!win) return;
        if (!winSeen) {
            winSeen = true;
            brPilotSay("the victory panel shows");
        }
        if (brPilotShown(win->ButtonsPanel.get())) {
            if (!quitting) {
                quitting = true;
                const PlayerWallet* wallet = win->Playerwallet.get();
                brPilotSay("the buttons show: reward " + brPilotText(win->RewardTxt) + ", wallet " +
                           std::to_string(wallet ? wallet->GetCoins() : 0) + ", rank " + brPilotText(win->CurrentRank) +
                           ", kills " + brPilotText(win->Kills) + ", support " + brPilotText(win->Support));
                engine::App::quit();
            }
            return;
        }
        if (taps.busy()) return;
        const char* buttons[] = {"GeneralStatsHolder/GeneralStatsPanel/ContinueButton", "RankUpPanel",
                                 "UnlockPreviewItemsPanel/ContinueButton", "RewardPanel/ClaimButton"};
        for (const char* path : buttons) {
            const engine::Transform* found = win->object().transform().find(path);
            if (!found || !brPilotShown(&found->object())) continue;
            const engine::SceneObject* button = &found->object();
            if (std::string(path) == "RankUpPanel") {
                const engine::Transform* next = found->find("ContinueButton");
                if (!next || !brPilotShown(&next->object())) continue;
                button = &next->object();
            }
            brPilotSay(std::string("taps ") + path);
            taps.tap(*button);
            return;
        }
    }

    bool winSeen = false;
    bool quitting = false;
};

class BRRevivePilot : public BRMatchPilot {
public:
    void frameStart() override {
        taps.frameStart();
        AutoAssistController::canAutoShoot = false;
        EnemyWaveController* director = EnemyWaveController::Instance.get();
        FPSPlayer* player = FPSPlayer::instance.get();
        const double now = engine::unscaledTime();
        if (engine::Scenes::active() && engine::Scenes::active()->name() == "MainMenue") {
            if (!quitting) {
                quitting = true;
                brPilotSay("back in the main menu");
                engine::App::quit();
            }
            return;
        }
        if (!director || !player) return;
        ReportBook(*director);
        if (player->IsDead() && diedAt == 0.0) {
            diedAt = now;
            brPilotSay("the player is down");
        }
        const BRManagerController* book = BRManagerController::instance.get();
        const engine::SceneObject* panel = book ? book->RevivePanel.get() : nullptr;
        if (diedAt > 0.0 && brPilotShown(panel) && !panelSeen) {
            panelSeen = true;
            brPilotSay(engine::format("the revive panel shows {0:F1} s later", now - diedAt));
            tapAt = now + 1.0;
        }
        if (panelSeen && !tapped && now >= tapAt && !taps.busy())
            if (const engine::Transform* button = panel->transform().find("MenuButton")) {
                tapped = true;
                brPilotSay("taps the main-menu button");
                taps.tap(button->object());
            }
        // Until then he faces the nearest bot without firing.
        if (!player->IsDead()) AimAtNearestBot(*player, *director);
    }

    void frameEnd() override { transcript.echo(); }

private:
    double diedAt = 0.0, tapAt = 0.0;
    bool panelSeen = false, tapped = false, quitting = false;
};

ENGINE_AUTOPILOT(BRMenuRoad, BRMenuRoad,
                 "MainMenue: the battle-royale button, the weapon and character screens, the lobby's countdown, the intro, until the island loads")
ENGINE_AUTOPILOT(BRVictory, BRVictoryPilot,
                 "BattleRoyale: fights the bots with a medic at his side to the victory panel, closes its panels, quits at the buttons")
ENGINE_AUTOPILOT(BRRevive, BRRevivePilot,
                 "BattleRoyale: holds his fire until the bots kill him, sees the revive panel, leaves for the menu")

}  // namespace battle_royale_pilots
