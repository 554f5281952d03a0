// The autopilot "ZombieWaveOne" on the zombie survival match: closes the all-bosses panel when it
// opens, draws the AK47, answers the in-match lesson, turns the player to the chest of the nearest
// live zombie (his drawn weapon fires at what its crosshair holds) and logs
// "[ZombieWave] wave <n> kills <k>/<quota>" at every kill.
#include <cstdio>
#include <string>
#include <string_view>

#include "content/scenes/match/zombie_pilot_kit.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"

namespace {

class ZombieWavePilot : public engine::Autopilot {
public:
    void frameStart() override {
        ZombieWaveManager* director = zombie_pilot::director();
        FPSPlayer* player = zombie_pilot::player();
        if (!director || !player) return;
        if (director->AllBossesinfoPanel && director->AllBossesinfoPanel->activeSelf()) {
            director->OpenBossInfoPanel(false);
            engine::logInfo("[ZombieWave] closed the all-bosses panel");
        }
        const std::string lesson = zombie_pilot::answerLesson();
        if (!lesson.empty()) engine::logInfo("[ZombieWave] answered the lesson " + lesson);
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
    int kills = -1;
    bool rifleDrawn = false;
};

}  // namespace

ENGINE_AUTOPILOT(ZombieWaveOne, ZombieWavePilot,
                 "LevelLaunch level=ZombieL1: closes the first panel, draws the AK47, aims at the nearest zombie and "
                 "logs each kill")
