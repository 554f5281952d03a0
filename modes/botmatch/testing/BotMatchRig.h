#pragma once
// A bot match for the pool tests, on the NPC test level (walkable floor, registry, hub, player):
// the player with his core (FPSPlayer), the director, the shared match record with five names a
// side, the enemy pool (five rows) and the companion pool (four bot rows and "you"), each naming
// the other as its cross pool, under one map; every pool with paths, spawn points, intro places
// and a bot template ("TestSoldier" with an identifier, an avatar identifier and its motor off).
// The enemy side's places lie at x 90 to 110, the companions' at x -10 to 10 (the player stands at
// the origin), too far apart for the bots to fight on their own.
// The pools wait inactive until `start` activates the map's pools, as the director does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enemies/HitBodyType.h"
#include "enemies/testing/NpcRig.h"
#include "modes/botmatch/MultiplayerModeType.h"

class FPSPlayer;
class MultiplayerMap;
class MultiplayerPool;
class MultiplayerPoolManager;
struct MultiplayerPlayersLobby;
struct PlayerBlockFFA;

namespace botmatch_test {

struct MatchOptions {
    MultiplayerModeType mode = MultiplayerModeType::TeamDeathMatch;
    int initialStream = 4;
    int launWaitOnDeath = 1;
    int targetDeaths = 20;
    bool hasIntro = true;
    bool poolablePlayers = false;
    bool tokens = false;  // each pool drops head-hunt tokens (its side: 1 companions, 2 enemies)
};

struct BotMatchRig : npc_test::NpcRig {
    explicit BotMatchRig(MatchOptions options = {});

    // Activates both pools and runs until both first streams stand (or 10 s).
    void start();
    // The director's end of the start countdown: the first bots are released.
    void release();
    // Kills `victim` with a hit from `killer` (none: the player's shot) on `part`.
    void kill(engine::SceneObject& victim, engine::SceneObject* killer, HitBodyType part = HitBodyType::Body);
    // The live bot of that name launched by `pool`; null when none.
    engine::SceneObject* bot(const MultiplayerPool& pool, const std::string& name) const;
    PlayerBlockFFA* row(const MultiplayerPool& pool, const std::string& name) const;
    // The player dies, last hit by `killer` (none: no attacker).
    void killPlayer(engine::SceneObject* killer);
    void runSeconds(float seconds);

    MatchOptions options;
    engine::Ref<FPSPlayer> player;
    engine::Ref<MultiplayerPoolManager> director;
    MultiplayerPlayersLobby* lobby = nullptr;
    engine::Ref<MultiplayerMap> map;
    engine::Ref<MultiplayerPool> enemies, companions;
    engine::Ref<engine::SceneObject> enemyTemplate, companionTemplate;
    engine::Ref<engine::SceneObject> enemyToken, companionToken;  // token templates (with `tokens`)
    std::vector<std::string> enemyNames{"Bravo", "Echo", "Kilo", "Oscar", "Zulu"};
    std::vector<std::string> companionNames{"Alpha", "Delta", "Golf", "Hotel", "India"};
};

}  // namespace botmatch_test
