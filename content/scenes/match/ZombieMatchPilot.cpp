// The autopilot "ZombieMatch": the zombie survival played to its end. It closes each info panel
// (and the rank-up panel) when it opens, draws the AK47 and taps the in-match lesson's button; in each
// wave it turns to the nearest live zombie's chest and fires (the weapon reloads itself when
// empty); in wave 2, after three kills, it holds its fire until the zombies kill the player, then
// takes the gold revive and fights on until the end panel's buttons show, and quits.
#include <cstdio>
#include <string>
#include <string_view>

#include "content/scenes/match/zombie_pilot_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "modes/zombie/ZombieSurvivalVictoryPanel.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"

namespace {

bool shown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

class ZombieMatchPilot : public engine::Autopilot {
public:
    void frameStart() override {
        taps.frameStart();
        ZombieWaveManager* director = zombie_pilot::director();
        FPSPlayer* player = zombie_pilot::player();
        if (!director || !player) return;
        if (!taps.busy()) ClosePanels(*director);
        if (!taps.busy()) AnswerLesson();
        // The rifle again whenever the hands hold another weapon (a death puts it away).
        if (!player->IsDead() && zombie_pilot::drawRifle(*player) && !rifleDrawn) {
            rifleDrawn = true;
            say("drew the AK47");
        }
        Fight(*director, *player);
    }

    void frameEnd() override {
        ZombieWaveManager* director = zombie_pilot::director();
        if (director) {
            Report(*director);
            EndPanel(*director);
        }
        transcript.echo();
    }

private:
    void say(const std::string& text) const { engine::logInfo("[ZombieMatch] " + text); }

    // The first-time panels, the rank-up panel: closed by their buttons as a player would.
    void ClosePanels(const ZombieWaveManager& director) {
        for (const engine::SceneObject* panel :
             {director.AllBossesinfoPanel.get(), director.bossIntroPanel.get(), director.waveIntroPanel.get()}) {
            if (!shown(panel)) continue;
            if (const engine::Transform* close = panel->transform().find("CloseButton")) {
                say("closes " + panel->name());
                taps.tap(close->object());
                return;
            }
        }
        const RankShiftcontroller* rankUp = director.RanksDisplayController.get();
        if (rankUp && shown(&rankUp->object()) && shown(rankUp->ContinueButton.get())) {
            say("continues from the rank-up");
            taps.tap(*rankUp->ContinueButton);
        }
    }

    // A lesson that shows ends with a tap on its button, as a player ends it.
    void AnswerLesson() {
        const engine::SceneObject* button = zombie_pilot::lessonButton();
        if (!button) return;
        say("taps the lesson's " + button->name());
        taps.tap(*button);
    }

    void Fight(ZombieWaveManager& director, FPSPlayer& player) {
        const int wave = director.currentWave + 1;
        if (director.waveKills != kills) {
            kills = director.waveKills;
            if (kills > 0) {
                char line[96];
                std::snprintf(line, sizeof line, "wave %d kills %d/%d", wave, kills, zombie_pilot::quota(director));
                say(line);
            }
        }
        // Wave 2: after three kills the player holds his fire and lets the zombies in.
        if (!diedOnce && wave == 2 && kills >= 3 && !holding) {
            holding = true;
            say("holds his fire");
        }
        if (player.IsDead() && !deadNow) {
            deadNow = true;
            diedOnce = true;
            holding = false;
            char line[64];
            std::snprintf(line, sizeof line, "died in wave %d", wave);
            say(line);
        }
        if (deadNow) {
            const engine::Button* gold = director.reviveButtonGold.get();
            if (shown(director.revivePanel.get()) && !taps.busy() && !reviveTapped) {
                reviveTapped = true;
                if (gold && gold->interactable) {
                    taps.tap(gold->object());
                } else if (const engine::Transform* giveUp = director.revivePanel->transform().find("GiveUpButton")) {
                    say("gives up");  // no gold for a revive
                    taps.tap(giveUp->object());
                }
            }
            if (reviveTapped && !shown(director.revivePanel.get()) && !player.IsDead()) {
                deadNow = false;
                reviveTapped = false;
                const PlayerWallet* wallet = director.playerWallet.get();
                say("revived, coins " + std::to_string(wallet ? wallet->GetCoins() : 0));
            }
        }
        AutoAssistController::canAutoShoot = !holding && !deadNow;
        if (!holding && !deadNow) zombie_pilot::aimAtNearestZombie(player);
    }

    // Once per wave, when the counted total has gone into the coin fly.
    void Report(const ZombieWaveManager& director) {
        const bool open = shown(director.progressReport.get());
        const engine::Text* total = director.totalRewardTxt.get();
        if (!open || !total || reportedWave == director.currentWave || total->text != "0" ||
            !shown(&total->object()))
            return;
        reportedWave = director.currentWave;
        char line[128];
        std::snprintf(line, sizeof line, "wave %d report: kills %d head shots %d total %d", director.currentWave + 1,
                      director.waveKills, director.headShotKills, director.totalWaveReward);
        say(line);
    }

    void EndPanel(const ZombieWaveManager& director) {
        if (quitting) return;
        const engine::SceneObject* end = director.victoryPanel.get();
        const ZombieSurvivalVictoryPanel* panel = end ? end->find<ZombieSurvivalVictoryPanel>() : nullptr;
        if (!panel || !shown(end) || !panel->buttonPanels || !shown(&panel->buttonPanels->object())) return;
        quitting = true;
        char line[128];
        std::snprintf(line, sizeof line, "end panel: %s kills %d gold %d", director.isWaveSurvived ? "victory" : "defeat",
                      director.totalSurvivalKills, panel->rewardAcquired);
        say(line);
        engine::App::quit();
    }

    zombie_pilot::Transcript transcript;
    zombie_pilot::Taps taps;
    int kills = -1;
    int reportedWave = -1;
    bool rifleDrawn = false;
    bool holding = false;
    bool deadNow = false;
    bool diedOnce = false;
    bool reviveTapped = false;
    bool quitting = false;
};

}  // namespace

ENGINE_AUTOPILOT(ZombieMatch, ZombieMatchPilot,
                 "LevelLaunch level=ZombieL1: plays the survival to its end panel, with a death and a gold revive in "
                 "wave 2")
