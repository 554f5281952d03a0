#pragma once
// The score row of one bot-match participant (the player's row is named "you").
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class Routine;
class SceneObject;
class Transform;
}  // namespace engine
class MWaypointGroup;
class MultiplayerPool;

struct PlayerBlockFFA {
    // Kills per death; +infinity without deaths (also at 0 kills), so a deathless row ranks first.
    float KDRatio() const;
    void UpdateKD() { kdRatio = KDRatio(); }
    // Best first: more kills, then the higher ratio. Negative: this row sorts before `other`.
    int CompareTo(const PlayerBlockFFA& other) const;
    // Free-for-all: 2 s (scaled) after the start, a copy of `refNPC` at `spawnPoint` walks
    // `pathGroup` for this row's side under this row's name; `refNPC` stays the template. The
    // caller runs it (its pool, so it ends with the pool, which holds this row meanwhile).
    engine::Routine LaunchNPC(engine::Ref<MWaypointGroup> pathGroup, engine::Ref<engine::Transform> spawnPoint,
                              engine::Ref<MultiplayerPool> poolRef);

    std::string playerName;
    int playerFactionNum = 0;
    int totalKills = 0;
    int totalDeaths = 0;
    std::string avatarID;
    float kdRatio = 0.0f;
    int TokenCollected = 0;
    std::optional<std::map<std::string, int>> rigConfig;  // look indices of the bot model, when taken
    engine::Ref<engine::SceneObject> refNPC;  // in free-for-all, the template its bot is copied from
};

// Row lists are shared: a pool hands its own list to the match record, which then sees every change.
using PlayerBlockList = std::vector<std::shared_ptr<PlayerBlockFFA>>;

// Sorts rows into standings order (unset rows last).
void SortStandings(PlayerBlockList& rows);
