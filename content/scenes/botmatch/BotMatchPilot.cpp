// The bot-match autopilots, each playing its kind of match from the level launch to its result
// scene. They watch the intro and the start countdown and, once the bots are released, turn to
// the nearest live enemy bot's chest and fire (the gun reloads itself when empty); they pause the
// match once and resume it; after each death they close the death reward panel, wait for the
// respawn and fight on until the end panel, then quit when the result scene has loaded (or, in a
// build without it, when the director has said so).
// - "BotMatch" (team deathmatch, "TDMWin"): the menu's gun; after its first kill the player holds
//   his fire and walks at the enemy until the bots kill him.
// - "BotMatchFFA" (free-for-all, "FFAWin") and "BotMatchHeadHunt" (head hunt, "HeadHuntWin"): the
//   player draws the environment's rifle where it has one and never holds his fire; the free-for-all
//   writes his kills and place, the head hunt both teams' tokens, and at the end the standings. In
//   the head hunt he runs for the nearest token he may take within 60 m before he fights.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/scenes/held_keys.h"
#include "content/scenes/match/zombie_pilot_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/ui/graphics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "modes/botmatch/CollectableTocken.h"
#include "modes/botmatch/MultiplayerModeType.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerBlockFFA.h"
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

// What sets one bot-match pilot apart from another.
struct BotMatchPilotStyle {
    const char* tag;          // the transcript's prefix
    const char* resultScene;  // the run ends once it has loaded
    MultiplayerModeType mode;
    bool holdAfterFirstKill;  // lets the bots in after his first kill (his death comes soon)
    bool drawRifle;           // draws the environment's AK47 when the player carries one
};

// Turns the view level along the walkable way towards the nearest token the player may take (one
// the other side's death dropped) within `reach` metres; its distance, or a negative one when none
// lies there.
float turnToNearestToken(FPSPlayer& player, std::vector<CollectableTocken*>& scratch, engine::NavPath& way,
                         float reach) {
    SmoothMouseLook* look = player.MouseLookComponent.get();
    if (!look) return -1.0f;
    scratch.clear();
    engine::findAllOfType(scratch, false);
    const engine::Vector3 from = player.transform().position();
    const CollectableTocken* nearest = nullptr;
    float best = reach;
    for (const CollectableTocken* token : scratch) {
        if (token->IgnorePlayer || token->ReleasedFaction == 1) continue;
        const float d = engine::Vector3::distance(from, token->transform().position());
        if (d < best) {
            best = d;
            nearest = token;
        }
    }
    if (!nearest) return -1.0f;
    // The next corner of the way round walls and sandbags, or straight at it.
    engine::Vector3 to = nearest->transform().position();
    if (engine::Nav::computePath(from, to, engine::Nav::anyArea, way))
        for (const engine::Vector3& corner : way.corners) {
            const engine::Vector3 flat{corner.x - from.x, 0.0f, corner.z - from.z};
            if (flat.magnitude() > 0.6f) {
                to = corner;
                break;
            }
        }
    const engine::Vector3 d = to - from;
    look->rotationX = std::atan2(d.x, d.z) * 57.29578f;
    look->rotationY = 0.0f;
    return best;
}

// "name kills/deaths" of each row, in the rows' order.
std::string botMatchStandings(const PlayerBlockList& rows) {
    std::string out;
    for (const std::shared_ptr<PlayerBlockFFA>& row : rows)
        if (row)
            out += (out.empty() ? "" : ", ") + row->playerName + " " + std::to_string(row->totalKills) + "/" +
                   std::to_string(row->totalDeaths);
    return out;
}

class BotMatchPilot : public engine::Autopilot {
    static constexpr float walkUntil = 15.0f;  // metres from the nearest enemy
    static constexpr float tokenReach = 60.0f;  // metres to a token worth the run (the whole compound)

public:
    explicit BotMatchPilot(BotMatchPilotStyle pilotStyle = {"[BotMatch] ", "TDMWin", MultiplayerModeType::TeamDeathMatch,
                                                            true, false})
        : style(pilotStyle) {}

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
        if (ended && !quitting &&
            (engine::Scenes::byName(style.resultScene) || engine::unscaledTime() > endedAt + 12.0)) {
            quitting = true;
            say(engine::Scenes::byName(style.resultScene) ? "the result scene is in" : "no result scene came");
            engine::App::quit();
        }
        transcript.echo();
    }

private:
    void say(const std::string& text) const { engine::logInfo(style.tag + text); }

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
            say("kills " + std::to_string(kills) + ", " + Score(director));
        }
        if (style.mode == MultiplayerModeType::HeadHunt) {
            const std::string tokens = textOf(director.CompanionTokensTxt) + " : " + textOf(director.EnemyTokensTxt);
            if (tokens != reportedTokens) {
                reportedTokens = tokens;
                say("tokens " + tokens);
            }
        }
        if (style.drawRifle && !player.IsDead()) zombie_pilot::drawRifle(player);
        // After his first kill the player holds his fire and lets the bots in.
        if (style.holdAfterFirstKill && !diedOnce && kills >= 1 && !holding) {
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
        // In the head hunt a token near by comes first.
        if (style.mode == MultiplayerModeType::HeadHunt && !dead &&
            turnToNearestToken(player, tokenScratch, tokenWay, tokenReach) >= 0.0f) {
            keys.hold(engine::Key::W);
            AutoAssistController::canAutoShoot = true;
            return;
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
            ", " + Score(director) + ", kills " + std::to_string(lobby ? lobby->PlayerKills : 0) + ", deaths " +
            std::to_string(lobby ? lobby->PlayerDeaths : 0) + ", winner flag " +
            (lobby && lobby->isMyTeamWinner ? "set" : "clear"));
        if (style.mode == MultiplayerModeType::TeamDeathMatch || !lobby) return;
        if (lobby->TDMPlayerBlockTeamA) say("standings: " + botMatchStandings(*lobby->TDMPlayerBlockTeamA));
        if (style.mode == MultiplayerModeType::HeadHunt && lobby->TDMPlayerBlockTeamB)
            say("enemy standings: " + botMatchStandings(*lobby->TDMPlayerBlockTeamB));
    }

    // The scores the HUD shows: both teams', or the player's kills and place.
    std::string Score(const MultiplayerPoolManager& director) const {
        if (style.mode == MultiplayerModeType::FreeForAll)
            return "place " + textOf(director.playerRankTxt) + ", kills shown " + textOf(director.playerkillsTxt);
        return "score " + textOf(director.teamBKills) + " : " + textOf(director.teamAKIlls);
    }

    BotMatchPilotStyle style;
    zombie_pilot::Transcript transcript;
    zombie_pilot::Taps taps;
    pilot_keys::HeldKeys keys;
    bool countdownSeen = false;
    bool released = false;
    double releasedAt = 0.0;
    int pauseStep = 0;
    double pausedAt = 0.0;
    int reportedKills = 0;
    std::string reportedTokens;
    std::vector<CollectableTocken*> tokenScratch;
    engine::NavPath tokenWay;
    bool holding = false;
    bool dead = false;
    bool diedOnce = false;
    bool ended = false;
    double endedAt = 0.0;
    bool quitting = false;
};

class BotMatchFFAPilot : public BotMatchPilot {
public:
    BotMatchFFAPilot()
        : BotMatchPilot({"[BotMatchFFA] ", "FFAWin", MultiplayerModeType::FreeForAll, false, true}) {}
};

class BotMatchHeadHuntPilot : public BotMatchPilot {
public:
    BotMatchHeadHuntPilot()
        : BotMatchPilot({"[BotMatchHeadHunt] ", "HeadHuntWin", MultiplayerModeType::HeadHunt, false, true}) {}
};

ENGINE_AUTOPILOT(BotMatch, BotMatchPilot,
                 "LevelLaunch level=TDMMiddleEast: plays the team deathmatch from the intro to the result scene, with "
                 "a pause, a death and a respawn")
ENGINE_AUTOPILOT(BotMatchFFA, BotMatchFFAPilot,
                 "LevelLaunch level=FFAZombieTown: plays the free-for-all with the rifle from the intro to the "
                 "result scene, with a pause")
ENGINE_AUTOPILOT(BotMatchHeadHunt, BotMatchHeadHuntPilot,
                 "LevelLaunch level=HeadHuntMiddleEast: plays the head hunt from the intro to the result scene, "
                 "with a pause")

}  // namespace bot_match_pilot
