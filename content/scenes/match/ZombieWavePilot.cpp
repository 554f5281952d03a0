// The autopilot "ZombieWaveOne" on the zombie survival match: taps the all-bosses panel's close
// button when it opens, draws the AK47, taps the in-match lesson's button when one shows, turns the
// player to the chest of the nearest live zombie (his drawn weapon fires at what its crosshair
// holds) and logs "[ZombieWave] wave <n> kills <k>/<quota>" at every kill.
#include <cstdio>
#include <string>
#include <string_view>

#include "content/scenes/match/zombie_pilot_kit.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"

namespace {

class ZombieWavePilot : public engine::Autopilot {
public:
    void frameStart() override {
        ZombieWaveManager* director = zombie_pilot::director();
        FPSPlayer* player = zombie_pilot::player();
        taps.frameStart();
        if (!director || !player) return;
        const engine::SceneObject* panel = director->AllBossesinfoPanel.get();
        const engine::Transform* close = panel ? panel->transform().find("CloseButton") : nullptr;
        if (!taps.busy() && close && panel->activeInHierarchy()) {
            engine::logInfo("[ZombieWave] closes the all-bosses panel");
            taps.tap(close->object());
        }
        if (const engine::SceneObject* button = taps.busy() ? nullptr : zombie_pilot::lessonButton()) {
            engine::logInfo("[ZombieWave] taps the lesson's " + button->name());
            taps.tap(*button);
        }
        if (director->waveKills != kills) {
            kills = director->waveKills;
            char line[96];
            std::snprintf(line, sizeof line, "[ZombieWave] wave %d kills %d/%d", director->currentWave + 1, kills,
                          zombie_pilot::quota(*director));
            engine::logInfo(std::string_view(line));
        }
        if (!rifleDrawn && zombie_pilot::drawRifle(*player)) {
            rifleDrawn = true;
            engine::logInfo("[ZombieWave] drew the AK47");
        }
        zombie_pilot::aimAtNearestZombie(*player);
    }

    void frameEnd() override { transcript.echo(); }

private:
    zombie_pilot::Transcript transcript;
    zombie_pilot::Taps taps;
    int kills = -1;
    bool rifleDrawn = false;
};

}  // namespace

ENGINE_AUTOPILOT(ZombieWaveOne, ZombieWavePilot,
                 "LevelLaunch level=ZombieL1: closes the first panel, draws the AK47, aims at the nearest zombie and "
                 "logs each kill")
