/*
 * Drives a free-for-all side by handing each launch to the row concerned, with a path and a spawn
 * point drawn from the base pool. The first stream waits for one row's launch before it starts the
 * next, while a relaunch after a death runs on its own. Killers are found through the attacker's
 * identifier, so a null killer stands for the player, who gets no row credit here.
 */
#include "modes/botmatch/MultiplayerPoolFFA.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "player/FPSPlayer.h"

ENGINE_METHODS(MultiplayerPoolFFA, LaunchInitialStream, PlayerDied)

void MultiplayerPoolFFA::onStart() { MultiplayerPool::onStart(); }

engine::Routine MultiplayerPoolFFA::LaunchInitialStream() {
    // A copy of the list: a launch never changes it, but the rows are the record's to read.
    const PlayerBlockList rows = *playerBlocksFFA;
    for (const std::shared_ptr<PlayerBlockFFA>& row : rows) {
        if (!row) continue;
        const engine::Ref<MWaypointGroup> path = GetRandomPath();
        const engine::Ref<engine::Transform> spawnPoint = GetRandomSpawnPoint();
        // Path and point are drawn only when the row's turn comes, so each launch chooses from
        // what the earlier rows left free.
        const engine::RoutineHandle launch = startRoutine(row->LaunchNPC(path, spawnPoint, self()));
        co_await launch;
    }
}

void MultiplayerPoolFFA::OnNpcDeath(const std::string& playerName, engine::Ref<engine::Transform> attacker,
                                    engine::Ref<engine::SceneObject> killedNPC) {
    const MultiplayerPoolIdentifier* killer = KillerOf(attacker);
    engine::logError(killer ? playerName + " killed by " + killer->playerName : playerName + " killed by Player");
    // Must come before the GetRandomPath below: when every path is taken, the victim's own is the
    // only one its relaunch can get.
    ReturnPath(killedNPC);
    if (PlayerBlockFFA* victim = FirstRow(playerName)) {
        const engine::Ref<MWaypointGroup> path = GetRandomPath();
        const engine::Ref<engine::Transform> spawnPoint = GetRandomSpawnPoint();
        startRoutine(victim->LaunchNPC(path, spawnPoint, self()));
    }
    if (killer)
        if (PlayerBlockFFA* row = FirstRow(killer->playerName)) ++row->totalKills;
}

void MultiplayerPoolFFA::PlayerDied() {
    const FPSPlayer* player = FPSPlayer::instance.get();
    const MultiplayerPoolIdentifier* killer = player ? KillerOf(player->attacker) : nullptr;
    if (!killer) return;
    engine::logError("player killed by " + killer->playerName);
    if (PlayerBlockFFA* row = FirstRow(killer->playerName)) ++row->totalKills;
}
