// The autopilot "ZombieWaveOne" on the zombie survival match: closes the all-bosses panel when it
// opens, turns the player to the chest of the nearest live zombie (his drawn weapon fires at what
// its crosshair holds) and logs "[ZombieWave] wave <n> kills <k>/<quota>" at every kill.
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "player/SmoothMouseLook.h"

namespace {

class ZombieWavePilot : public engine::Autopilot {
public:
    void frameStart() override {
        GameManagerController* hub = GameManagerController::instance.get();
        ZombieWaveManager* director = hub ? hub->zombieWaveManager.get() : nullptr;
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!director || !player) return;
        if (director->AllBossesinfoPanel && director->AllBossesinfoPanel->activeSelf()) {
            director->OpenBossInfoPanel(false);
            engine::logInfo("[ZombieWave] closed the all-bosses panel");
        }
        if (director->waveKills != kills) {
            kills = director->waveKills;
            const int wave = director->currentWave;
            int quota = 0;
            if (wave >= 0 && wave < static_cast<int>(director->waveConfig.size()))
                quota = director->waveConfig[static_cast<size_t>(wave)].maxAllowedNpcs +
                        director->waveConfig[static_cast<size_t>(wave)].maxAllowedBosses;
            char line[96];
            std::snprintf(line, sizeof line, "[ZombieWave] wave %d kills %d/%d", wave + 1, kills, quota);
            engine::logInfo(std::string_view(line));
        }
        Aim(*player);
    }

private:
    // Yaw and pitch from the eye to the chest of the nearest live zombie.
    static void Aim(FPSPlayer& player) {
        SmoothMouseLook* look = player.MouseLookComponent.get();
        NPCRegistry* registry = NPCRegistry::instance.get();
        if (!look || !registry) return;
        const engine::Vector3 eye = player.transform().position() + engine::Vector3{0, 0.8f, 0};
        const AIMotorController* nearest = nullptr;
        float best = 1e9f;
        for (const auto& npc : registry->Npcs) {
            const AIMotorController* m = npc.get();
            const AIDamageComponent* health = m ? m->CharacterDamageComponent.get() : nullptr;
            if (!m || !health || health->hitPoints <= 0 || !m->object().activeInHierarchy()) continue;
            const float d = engine::Vector3::distance(eye, m->transform().position());
            if (d < best) {
                best = d;
                nearest = m;
            }
        }
        if (!nearest) return;
        const engine::Transform* chest = nearest->transform().find("Hips/Spine/Chest");
        const engine::Vector3 at = chest ? chest->position() : nearest->transform().position() + engine::Vector3{0, 1.3f, 0};
        const engine::Vector3 d = at - eye;
        look->rotationX = std::atan2(d.x, d.z) * 57.29578f;
        look->rotationY = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
    }

    int kills = -1;
};

}  // namespace

ENGINE_AUTOPILOT(ZombieWaveOne, ZombieWavePilot,
                 "LevelLaunch level=ZombieL1: closes the first panel, aims at the nearest zombie and logs each kill")
