// The autopilot "BotMatch": a team deathmatch played from the level launch to its result scene.
// It watches the intro and the start countdown and, once the bots are released, turns to the
// nearest live enemy bot's chest and fires the menu's gun (it reloads itself when empty);
// it pauses the match once and resumes it; after its first kill it holds its fire and walks at the
// enemy until the bots kill the player, closes the death reward panel, waits for the respawn and fights on until the end
// panel, then quits when the result scene "TDMWin" has loaded (or, in a build without it, when the
// director has said so).
#include <cmath>
#include <cstdio>
#include <string>

#include "content/scenes/held_keys.h"
#include "content/scenes/match/zombie_pilot_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"

namespace bot_match_pilot {

bool shownNow(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

std::string textOf(const engine::Ref<engine::Text>& label) { return label ? label->text : std::string("-"); }

// Turns the view to the chest of the nearest live bot of the other side; its distance, or a
// negative one when none is up.
float aimAtNearestEnemy(FPSPlayer& player) {
    NPCRegistry* registry = NPCRegistry::instance.get();
    return registry ? zombie_pilot::aimAtNearest(player, registry->enemyNPCs) : -1.0f;
}

class BotMatchPilot : public engine::Autopilot {
    static constexpr float walkUntil = 15.0f;  // metres from the nearest enemy

public:
    void frameStart() override {
        taps.frameStart();
        MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get();
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!director || !player) return;
        Countdown(*director);
        if (!released || ended) {
            AutoAssistController::canAutoShoot = false;
            return;
        }
        if (!taps.busy()) Pause(*director);
        Fight(*director, *player);
    }

    void frameEnd() override {
        if (MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get()) End(*director);
        if (ended && !quitting && (engine::Scenes::byName("TDMWin") || engine::unscaledTime() > endedAt + 12.0)) {
            quitting = true;
            say(engine::Scenes::byName("TDMWin") ? "the result scene is in" : "no result scene came");
            engine::App::quit();
        }
        transcript.echo();
    }

private:
    void say(const std::string& text) const { engine::logInfo("[BotMatch] " + text); }

    void Countdown(const MultiplayerPoolManager& director) {
        const bool counting = shownNow(director.matchStarting.get());
        if (counting && !countdownSeen) {
            countdownSeen = true;
            say("the start countdown shows");
        }
        if (countdownSeen && !counting && !released) {
            released = true;
            releasedAt = engine::unscaledTime();
            say("the bots are released");
        }
    }

    // Five seconds into the fight: the pause button, then, a second later, the resume button.
    void Pause(MultiplayerPoolManager& director) {
        if (pauseStep == 0 && engine::unscaledTime() > releasedAt + 5.0) {
            if (const engine::Transform* button = director.object().transform().find("BotMatchScreens/PauseButton")) {
                pauseStep = 1;
                pausedAt = engine::unscaledTime();
                say("pauses");
                taps.tap(button->object());
            }
        } else if (pauseStep == 1 && engine::unscaledTime() > pausedAt + 1.0 && shownNow(director.SettingPanel.get())) {
            char line[64];
            std::snprintf(line, sizeof line, "paused: time scale %.1f", engine::timeScale());
            say(line);
            if (const engine::Transform* resume = director.SettingPanel->transform().find("ResumeButton")) {
                pauseStep = 2;
                taps.tap(resume->object());
            }
        } else if (pauseStep == 2 && !shownNow(director.SettingPanel.get())) {
            pauseStep = 3;
            char line[64];
            std::snprintf(line, sizeof line, "resumed: time scale %.1f", engine::timeScale());
            say(line);
        }
    }

    void Fight(MultiplayerPoolManager& director, FPSPlayer& player) {
        const MultiplayerPlayersLobby* lobby = director.multiplayerPoolLobby.get();
        const int kills = lobby ? lobby->PlayerKills : 0;
        if (kills != reportedKills) {
            reportedKills = kills;
            say("kills " + std::to_string(kills) + ", score " + textOf(director.teamBKills) + " : " +
                textOf(director.teamAKIlls));
        }
        // After his first kill the player holds his fire and lets the bots in.
        if (!diedOnce && kills >= 1 && !holding) {
            holding = true;
            say("holds his fire");
        }
        if (player.IsDead() && !dead) {
            dead = true;
            diedOnce = true;
            holding = false;
            say("died, deaths " + std::to_string(lobby ? lobby->PlayerDeaths : 0));
        }
        if (dead) {
            if (shownNow(director.deathrewardPanel.get()) && !taps.busy()) {
                if (const engine::Transform* button = director.deathrewardPanel->transform().find("ContinueButton")) {
                    say("closes the death reward panel");
                    taps.tap(button->object());
                }
            }
            if (!player.IsDead() && !director.SequenceExecuted) {
                dead = false;
                const engine::Vector3 at = player.transform().position();
                char line[96];
                std::snprintf(line, sizeof line, "respawned at %.1f, %.1f with %.0f hit points", at.x, at.z,
                              player.hitPoints);
                say(line);
            }
        }
        // He walks at the nearest enemy until it is in range; holding his fire, until the bots take
        // him for their target.
        const float distance = dead ? -1.0f : aimAtNearestEnemy(player);
        if (distance >= 0.0f && (holding || distance > walkUntil)) keys.hold(engine::Key::W);
        else keys.release(engine::Key::W);
        AutoAssistController::canAutoShoot = !holding && distance >= 0.0f;
    }

    void End(const MultiplayerPoolManager& director) {
        if (ended || !shownNow(director.victoryPanel.get())) return;
        ended = true;
        endedAt = engine::unscaledTime();
        keys.release(engine::Key::W);
        AutoAssistController::canAutoShoot = false;
        const MultiplayerPlayersLobby* lobby = director.multiplayerPoolLobby.get();
        const bool victory = shownNow(director.victoryTxt.get());
        say(std::string("end panel: ") + (victory ? "victory" : shownNow(director.defeatTxt.get()) ? "defeat" : "no banner") +
            ", score " + textOf(director.teamBKills) + " : " + textOf(director.teamAKIlls) + ", kills " +
            std::to_string(lobby ? lobby->PlayerKills : 0) + ", deaths " + std::to_string(lobby ? lobby->PlayerDeaths : 0) +
            ", winner flag " + (lobby && lobby->isMyTeamWinner ? "set" : "clear"));
    }

    zombie_pilot::Transcript transcript;
    zombie_pilot::Taps taps;
    pilot_keys::HeldKeys keys;
    bool countdownSeen = false;
    bool released = false;
    double releasedAt = 0.0;
    int pauseStep = 0;
    double pausedAt = 0.0;
    int reportedKills = 0;
    bool holding = false;
    bool dead = false;
    bool diedOnce = false;
    bool ended = false;
    double endedAt = 0.0;
    bool quitting = false;
};

ENGINE_AUTOPILOT(BotMatch, BotMatchPilot,
                 "LevelLaunch level=TDMMiddleEast: plays the team deathmatch from the intro to the result scene, with "
                 "a pause, a death and a respawn")

}  // namespace bot_match_pilot
