#pragma once
// One side of a bot match: its score rows (kept in standings order), one bot launched per row at
// the start of the match and relaunched a moment after each death, the side's death count, the
// kill credits to the killer's row and to the player's record, the kill feed, the head-hunt
// tokens dropped where a participant died and the director's end call when the side has lost.
// The pool waits inactive until the director activates it. The director and the player live in
// other scenes of the match than the pools, so the links the scene leaves empty are taken from the
// running match when the pool is enabled: the director always, the player and the player placer
// by the pool that holds the player's row "you".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "modes/botmatch/Group.h"
#include "modes/botmatch/MultiplayerModeType.h"
#include "modes/botmatch/PlayerBlockFFA.h"

class FPSPlayer;
class MWaypointGroup;
class MultiplayerPoolIdentifier;
class MultiplayerPoolManager;
class PlayerPositinUpdater;
struct MultiplayerPlayersLobby;
namespace engine {
class SceneObject;
class Text;
class Transform;
}  // namespace engine

// A pool's own row list, shared with the match record once the pool is enabled; a copied pool
// gets a list of its own with copies of the rows.
struct PoolRowList : std::shared_ptr<PlayerBlockList> {
    PoolRowList() : std::shared_ptr<PlayerBlockList>(std::make_shared<PlayerBlockList>()) {}
    PoolRowList(const PoolRowList& other);
    PoolRowList& operator=(const PoolRowList&) = delete;
};

class MultiplayerPool : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerPool, engine::Behaviour)

public:
    // The first rows, one at a time, 0.5 s apart (each launch waits for the previous one).
    virtual engine::Routine LaunchInitialStream();
    // One bot of this side under `playerName`: the relaunch delay (none for the first stream),
    // then a copy of a random template (or the pooled bot) placed, configured and activated.
    virtual engine::Routine LaunchRandomNewNpc(std::string playerName, bool isInitialStream,
                                               std::shared_ptr<PlayerBlockFFA> playerBlock);
    // A bot of this side died (from its identifier); `attacker` none counts as the player.
    virtual void OnNpcDeath(const std::string& playerName, engine::Ref<engine::Transform> attacker,
                            engine::Ref<engine::SceneObject> killedNPC);
    // The player died (listener of the player's death event, on the pool that holds his row).
    virtual void PlayerDied();

    // The start countdown is over: the first bots leave their intro places and fight.
    void ActivateInitialStream();
    // A head-hunt pick-up by the participant of that name.
    void CollectedToken(const std::string& playerName);
    void SetAvatarID(const std::string& playerName, const std::string& avatarID);
    // The bot of the first row of that name; none without such a row.
    engine::Ref<engine::SceneObject> GetPooledPlayer(const std::string& playername) const;
    engine::Ref<engine::Transform> GetRandomSpawnPoint();
    // The point farthest from the enemy side's bots among the free points (or all), pinged; when
    // no point is farther than 0, a random point without a ping; none without points.
    engine::Ref<engine::Transform> FindClosestPoint(bool IgnoreBusyCheck);
    // The distance from `position` to the nearest live enemy-side bot; the largest float without one.
    float GetDistanceToClosestEnemy(engine::Vector3 position) const;
    // Counts the launch in the side's path counter and takes a random free path (none when no
    // path is free, with an error line).
    engine::Ref<MWaypointGroup> GetRandomPath();
    void UpdateKD();
    void SortListOnKillCount();
    // Free-for-all: the player's kills and table place to the director, then the end check.
    void UpdatePlayerKillsAndRanks();
    void LookForFreeForAllGameEnd();
    // 0.25 s (scaled) later, a copy of `DropableToken` at `releasePosition` (when set).
    engine::Routine ReleaseTocken(engine::Vector3 releasePosition);

    // ---- Scene data
    MultiplayerModeType multiplayerMode = MultiplayerModeType::TeamDeathMatch;
    bool poolablePlayers = false;  // reuse a dead bot's object for its relaunch
    engine::AssetRef<MultiplayerPlayersLobby> multiplayerLobby;
    PoolRowList playerBlocksFFA;  // the companion pool's list holds the player's row "you"
    engine::Ref<PlayerPositinUpdater> playerPositionUpdater;
    engine::Ref<MultiplayerPool> crossPool;  // whose rows get the kill credits (itself in free-for-all)
    engine::Ref<FPSPlayer> playerRef;        // on the pool that holds the player's row
    Group groupName = Group::Companion;
    engine::Color gizmoColor = engine::Color::green();  // editor display only
    engine::Vector3 gizmoSize{1.0f, 1.0f, 1.0f};
    engine::Ref<engine::Transform> playerPosition;  // the player's start place
    std::vector<engine::Ref<engine::Transform>> IntroPositions;
    std::vector<engine::Ref<MWaypointGroup>> wayPointGroups;
    std::vector<engine::Ref<engine::Transform>> randomSpawnPonints;  // each carries a SpawnPoint
    std::vector<engine::Ref<engine::SceneObject>> sourceNPC;         // bot templates (inactive)
    int initialStream = 4;
    int launWaitOnDeath = 1;  // s: the relaunch waits this up to twice this, the upper end excluded
    std::vector<engine::Ref<MWaypointGroup>> waypointsList;  // nothing else uses it
    float minshootRange = 10.0f, maxShootRange = 30.0f;     // bounds of a launched bot's shooting range
    float MinAttackRange = 30.0f, MaxAttackRange = 50.0f;
    engine::Ref<engine::Text> totalDeathsTxt;  // optional
    int totalDeaths = 0;
    int targetDeaths = 20;  // the side's death limit, and the free-for-all kill target
    engine::Ref<MultiplayerPoolManager> multiplayerManager;
    bool hasIntro = true;
    std::vector<engine::Ref<engine::SceneObject>> activatedNPCs;  // live bots of this pool
    std::vector<engine::Ref<MWaypointGroup>> AvailableWaypointGroups;
    engine::EventList<> OnNPCDeath;
    engine::EventList<> OnPlayerDeath;
    engine::Ref<engine::Transform> DropableToken;  // head-hunt token template
    float _baseHealthEnemies = 250.0f;
    float _baseHealthCompanions = 230.0f;
    int randompathPoint = 0, randomSpawnPoint = 0;  // no operation reads them

protected:
    void onEnable() override;
    // The start step; the free-for-all variant runs it as it is.
    void onStart() override;

    // The director's flag; false without a director.
    bool MatchEnded() const;
    // A bot killed by another bot: the killer's identifier; none for the player (or no attacker).
    static MultiplayerPoolIdentifier* KillerOf(const engine::Ref<engine::Transform>& attacker);
    // The victim's path back to the free paths, and off its motor.
    void ReturnPath(const engine::Ref<engine::SceneObject>& killedNPC);
    // The first row named `playerName`; null when none.
    PlayerBlockFFA* FirstRow(const std::string& playerName) const;

private:
    void TakeMatchLinks();
    void ShowDeaths();
    int PlayerRank() const;
    engine::Ref<engine::SceneObject> MakeBot(const std::string& playerName, bool isInitialStream,
                                             const engine::Transform& spawnPoint);
};
