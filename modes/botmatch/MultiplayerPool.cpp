/*
 * Runs a pool of bots in a bot match: it launches them on score rows, counts kills and deaths and
 * relaunches bots that die. onEnable ties the rows to the shared match record, onStart launches
 * the first stream, and ActivateInitialStream sets those bots going when the director's sequence
 * ends. After that, deaths pass through OnNpcDeath or PlayerDied, which update and re-sort the
 * rows, report to the director and start delayed routines for a new launch or a token. A row links
 * a participant's name to its bot: deaths are booked by name, a bot's kills by the bot object in
 * crossPool's rows.
 */
#include "modes/botmatch/MultiplayerPool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/math/quaternion.h"
#include "engine/ui/graphics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "hud/feedback/PlayerKillsResponder.h"
#include "hud/results/AvatarID.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/FPSPlayer.h"

ENGINE_METHODS(MultiplayerPool, LaunchInitialStream, ActivateInitialStream, CollectedToken, UpdateKD,
               SortListOnKillCount, UpdatePlayerKillsAndRanks, LookForFreeForAllGameEnd, PlayerDied)
ENGINE_FIELDS(MultiplayerPool, multiplayerMode, poolablePlayers, playerPositionUpdater, crossPool, playerRef,
              groupName, gizmoColor, gizmoSize, playerPosition, IntroPositions, wayPointGroups, randomSpawnPonints,
              sourceNPC, initialStream, launWaitOnDeath, waypointsList, minshootRange, maxShootRange, MinAttackRange,
              MaxAttackRange, totalDeathsTxt, totalDeaths, targetDeaths, multiplayerManager, hasIntro, activatedNPCs,
              AvailableWaypointGroups, OnNPCDeath, OnPlayerDeath, DropableToken, _baseHealthEnemies,
              _baseHealthCompanions, randompathPoint, randomSpawnPoint)

namespace {
// The player's row is found by this name alone, so the pool's row list must use exactly this
// spelling.
constexpr const char* playerRowName = "you";
// Both ends can be drawn.
constexpr int botMinDamage = 5, botMaxDamage = 14;
constexpr float rankHealthStep = 0.05f;  // hit points gained per rank, as a share of the base
constexpr float tokenDropDelay = 0.25f;
// Time a new bot gets before its rig settings are read into its row.
constexpr float rigLookDelay = 0.2f;
}  // namespace

// A copied pool gets its own list with its own copies of the rows, so its scores don't run into
// those of the original. Empty entries stay empty and keep their index. A null source gives an
// empty list, never a null one, which is why the pool can dereference playerBlocksFFA without a
// check.
PoolRowList::PoolRowList(const PoolRowList& other) : std::shared_ptr<PlayerBlockList>(std::make_shared<PlayerBlockList>()) {
    if (!other) return;
    for (const std::shared_ptr<PlayerBlockFFA>& row : *other)
        get()->push_back(row ? std::make_shared<PlayerBlockFFA>(*row) : nullptr);
}

// ---------------------------------------------------------------- enable and start

void MultiplayerPool::TakeMatchLinks() {
    // Links that are already set are kept; only missing ones are taken from the running instances.
    if (!multiplayerManager) multiplayerManager = MultiplayerPoolManager::instance.get();
    // Only the pool that has the player's row goes on to take the player. In the other pool
    // playerRef stays as it was set, so a player death isn't subscribed to twice. The row must
    // carry its name before onEnable hands out the lobby names.
    if (!FirstRow(playerRowName)) return;
    if (!playerRef) playerRef = FPSPlayer::instance.get();
    if (!playerPositionUpdater && playerPosition) playerPositionUpdater = PlayerPositinUpdater::instance.get();
}

void MultiplayerPool::onEnable() {
    TakeMatchLinks();
    MultiplayerPlayersLobby* lobby = multiplayerLobby.get();
    if (lobby) lobby->PlayerStreaks.clear();
    for (const engine::Ref<MWaypointGroup>& path : wayPointGroups) AvailableWaypointGroups.push_back(path);

    PlayerBlockList& rows = *playerBlocksFFA;
    if (lobby) {
        const std::vector<std::string>& names = groupName == Group::Npc ? lobby->TeamBNames : lobby->TeamANames;
        // The companion side leaves the last name out: the player's row keeps its own.
        const size_t named = groupName == Group::Npc ? names.size() : (names.empty() ? 0 : names.size() - 1);
        // With five names the Npc side names rows 0 to 4, while the companion side names rows 0 to
        // 3 and leaves the fifth name unused. A name without a row is logged and skipped, and the
        // following names are still tried.
        for (size_t i = 0; i < named; ++i) {
            if (i >= rows.size() || !rows[i]) {
                engine::logError(object().path() + ": no score row " + std::to_string(i) + " for the name " + names[i]);
                continue;
            }
            rows[i]->playerName = names[i];
        }
        (groupName == Group::Npc ? lobby->TDMPlayerBlockTeamB : lobby->TDMPlayerBlockTeamA) = playerBlocksFFA;
        engine::logError(std::to_string(names.size()));
    }

    // Moves the player to this pool's start place. The placer is normally found only for the pool
    // with the player's row, so the two sides don't compete for the position.
    if (PlayerPositinUpdater* placer = playerPositionUpdater.get()) {
        if (const engine::Transform* place = playerPosition.get()) {
            const engine::Vector3 at = place->position();
            engine::logInfo("(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")");
        }
        placer->UpdatePosition(playerPosition);
    }
    UpdateKD();
}

// Runs after onEnable, which has found the player and the director and named the rows. The first
// stream needs those names, and without a player or director the matching subscription is left
// out.
void MultiplayerPool::onStart() {
    waypointsList.clear();
    startRoutine(LaunchInitialStream());
    if (FPSPlayer* player = playerRef.get()) player->onPlayerDeathEvents.add(*this, &MultiplayerPool::PlayerDied);
    if (MultiplayerPoolManager* director = multiplayerManager.get())
        director->onMultiplayerSequenceEnd.add(*this, &MultiplayerPool::ActivateInitialStream);
    // Shows the player's count and place from the start. This also checks for the end of the
    // match, so targetDeaths has to be above 0: a row with no kills already meets a target of 0.
    if (multiplayerMode == MultiplayerModeType::FreeForAll) UpdatePlayerKillsAndRanks();
    if (MultiplayerPoolManager* director = multiplayerManager.get()) director->SetUpTargetKillsText(targetDeaths);
}

// ---------------------------------------------------------------- launches

engine::Routine MultiplayerPool::LaunchInitialStream() {
    // Bots come one at a time. Each round waits 0.5 s and then for the whole launch, which itself
    // takes a frame and 0.2 s, so five bots need about 3.5 s. A launch that finds no spawn point
    // or template just ends, and the next row is tried.
    for (int i = 0; i < initialStream; ++i) {
        co_await engine::waitSeconds(0.5f);
        const std::shared_ptr<PlayerBlockFFA> row =
            static_cast<size_t>(i) < playerBlocksFFA->size() ? (*playerBlocksFFA)[static_cast<size_t>(i)] : nullptr;
        if (!row) {
            engine::logError(object().path() + ": the first stream needs " + std::to_string(initialStream) +
                             " score rows; it stops at row " + std::to_string(i));
            co_return;
        }
        const engine::RoutineHandle launch = startRoutine(LaunchRandomNewNpc(row->playerName, true, row));
        co_await launch;
    }
}

// The name and the row are taken by value because the routine goes on after its caller has
// returned. Holding the row itself and not its index also keeps it right when the list is sorted
// in the meantime.
engine::Routine MultiplayerPool::LaunchRandomNewNpc(std::string playerName, bool isInitialStream,
                                                    std::shared_ptr<PlayerBlockFFA> playerBlock) {
    // Only a relaunch waits: with launWaitOnDeath at 3 the pause lies between 3 and 6 s. The end
    // of the match is checked after it, since the match may end while the bot is waiting.
    if (!isInitialStream) co_await engine::waitSeconds(static_cast<float>(
                              engine::Random::range(launWaitOnDeath, 2 * launWaitOnDeath)));
    if (MatchEnded()) co_return;

    engine::Ref<engine::Transform> spawnPoint = GetRandomSpawnPoint();
    const engine::Ref<MWaypointGroup> path = GetRandomPath();
    if (isInitialStream && hasIntro) {
        if (const std::optional<size_t> pick = engine::Random::pickIndex(IntroPositions.size())) {
            spawnPoint = IntroPositions[*pick];
            // Each intro place is removed once used, so no two bots of the first stream are given
            // the same entry. When the places run out, the bot keeps the ordinary spawn point
            // chosen above.
            IntroPositions.erase(IntroPositions.begin() + static_cast<std::ptrdiff_t>(*pick));
        } else {
            engine::logError(object().path() + ": no intro place left for " + playerName);
        }
    }
    if (!spawnPoint) {
        engine::logError(object().path() + ": no spawn point for " + playerName + ", nobody launched");
        co_return;
    }

    const engine::Ref<engine::SceneObject> bot = MakeBot(playerName, isInitialStream, *spawnPoint);
    if (!bot) co_return;
    AIMotorController* motor = bot->findInChildren<AIMotorController>(true);
    AIAttackBrainController* brain = bot->findInChildren<AIAttackBrainController>(true);
    AIDamageComponent* health = bot->findInChildren<AIDamageComponent>(true);
    // A bot that is to be reused has to outlast its death, or MakeBot would have nothing to bring
    // back.
    if (health) health->destroyOnDeath = !poolablePlayers;
    // In free-for-all every launch draws a new faction number, at least 10 + 500 + 10 = 520, so
    // bots of one pool rarely share one.
    if (multiplayerMode == MultiplayerModeType::FreeForAll && motor)
        motor->factionNum = engine::Random::range(10, 1000) + engine::Random::range(500, 5000) + 10;

    // Relaunches come without a row, so the row keeps the bot from the first stream.
    // GetPooledPlayer and the crediting of kills both rely on this link.
    if (playerBlock) playerBlock->refNPC = bot;
    if (brain) brain->setEnabled(true);
    // First-stream bots don't get their motor switched on here; ActivateInitialStream does that
    // after the intro. A relaunched bot joins a running match, so its watch and patrol flags are
    // cleared and its motor starts at once.
    if (isInitialStream) {
        if (const AvatarID* look = bot->findInChildren<AvatarID>(true)) SetAvatarID(playerName, look->avatarID);
        if (motor) motor->HideIntroDisplay(true);
    } else if (motor) {
        motor->standWatch = motor->patrolOnce = motor->walkOnPatrol = false;
        motor->setEnabled(true);
    }

    if (health) {
        const float base = groupName == Group::Npc ? _baseHealthEnemies : _baseHealthCompanions;
        // Each rank adds 5 percent of the base, and the fraction is dropped: base 100 at rank 4
        // gives 120, base 90 at rank 3 gives 103.5 and so 103.
        health->hitPoints = static_cast<int>(std::trunc(base + base * static_cast<float>(PlayerRank()) * rankHealthStep));
    }
    if (motor) {
        motor->waypointGroup = path;
        motor->shootRange = engine::Random::range(minshootRange, maxShootRange);
        motor->attackRange = engine::Random::range(MinAttackRange, MaxAttackRange);
    }
    // The + 1 is there so that botMaxDamage itself can come up.
    if (brain) brain->damage = static_cast<float>(engine::Random::range(botMinDamage, botMaxDamage + 1));

    if (MultiplayerPoolIdentifier* identifier = bot->findInChildren<MultiplayerPoolIdentifier>(true))
        identifier->SetPlayerName(playerName);
    bot->setName(playerName);
    // Switched on only after path, ranges, health and name are set, so the bot's own start finds
    // them in place.
    bot->setActive(true);
    activatedNPCs.push_back(bot);

    co_await engine::nextFrame();
    co_await engine::waitSeconds(rigLookDelay);
    // The bot may have been removed during the wait, so the reference is tested again. Only the
    // first stream fills the rig settings, because a relaunch has no row at hand.
    if (isInitialStream && playerBlock && bot)
        if (const AllSelectableRigsNPC* rigs = bot->findInChildren<AllSelectableRigsNPC>(true))
            playerBlock->rigConfig = rigs->RigConfigSettings;
}

// A new copy of a random template, or (reusing bots after the first stream) the participant's own
// bot, placed on `spawnPoint`.
engine::Ref<engine::SceneObject> MultiplayerPool::MakeBot(const std::string& playerName, bool isInitialStream,
                                                          const engine::Transform& spawnPoint) {
    // The reused bot is returned switched off and already moved; LaunchRandomNewNpc sets it up
    // again and switches it on. If the row has no bot, a new copy is made as in the first stream.
    if (!isInitialStream && poolablePlayers) {
        if (engine::Ref<engine::SceneObject> pooled = GetPooledPlayer(playerName)) {
            // A bot still lying dead is recycled now rather than by its own removal later, which
            // would switch off the relaunched bot.
            if (pooled->activeSelf())
                if (AIDamageComponent* health = pooled->findInChildren<AIDamageComponent>(true)) {
                    health->cancelCalls();
                    health->DisableMe();
                }
            pooled->setActive(false);
            pooled->transform().setPosition(spawnPoint.position());
            pooled->transform().setRotation(spawnPoint.rotation());
            return pooled;
        }
    }
    // Unset entries are dropped before the draw, so a gap in sourceNPC can't be picked and the
    // remaining templates keep equal chances.
    std::vector<const engine::SceneObject*> templates;
    for (const engine::Ref<engine::SceneObject>& t : sourceNPC)
        if (t) templates.push_back(t.get());
    const std::optional<size_t> pick = engine::Random::pickIndex(templates.size());
    if (!pick) {
        engine::logError(object().path() + ": no bot template (sourceNPC) for " + playerName + ", nobody launched");
        return {};
    }
    return engine::create(*templates[*pick], spawnPoint.position(), spawnPoint.rotation());
}

// Called when the director's sequence ends. It reaches the bots in activatedNPCs at that moment,
// and bots without a motor are passed over. Old routines are stopped before a new behaviour
// starts, since stopping them afterwards would end that one as well.
void MultiplayerPool::ActivateInitialStream() {
    for (const engine::Ref<engine::SceneObject>& bot : activatedNPCs) {
        AIMotorController* motor = bot ? bot->findInChildren<AIMotorController>(true) : nullptr;
        if (!motor) continue;
        motor->standWatch = motor->walkOnPatrol = motor->huntPlayer = motor->patrolOnce = false;
        motor->stopAllRoutines();
        motor->HideIntroDisplay(false);
        // The first bots stood through the intro with their motor off: switched on, it senses,
        // animates and registers, and its enable step starts the behaviour when it starts itself.
        const bool startsItself = !motor->enabled() && motor->activateOnStart;
        motor->setEnabled(true);
        // A motor that was already on, or that doesn't activate on start, gets its behaviour
        // started by name here. Doing so for one that starts itself would run the behaviour twice.
        if (!startsItself) motor->startRoutine("SpawnNPC");
    }
    engine::logError("initial Stream Activated");
}

// ---------------------------------------------------------------- spawn places and paths

float MultiplayerPool::GetDistanceToClosestEnemy(engine::Vector3 position) const {
    float nearest = std::numeric_limits<float>::max();
    if (const NPCRegistry* registry = NPCRegistry::instance.get())
        for (const engine::Ref<AIMotorController>& enemy : registry->enemyNPCs)
            if (enemy) nearest = std::min(nearest, (enemy->transform().position() - position).magnitude());
    return nearest;
}

// Returns the point whose nearest enemy is farthest off: with nearest enemies at 4, 12 and 9 the
// second point is kept. Ties keep the earlier point, so without enemies the first free one in the
// list is taken. A point without a SpawnPoint component never counts as busy.
engine::Ref<engine::Transform> MultiplayerPool::FindClosestPoint(bool IgnoreBusyCheck) {
    engine::Transform* kept = nullptr;
    float farthest = 0.0f;
    for (const engine::Ref<engine::Transform>& point : randomSpawnPonints) {
        if (!point) continue;
        const SpawnPoint* mark = point->object().find<SpawnPoint>();
        if (!IgnoreBusyCheck && mark && mark->IsBusy) continue;
        const float distance = GetDistanceToClosestEnemy(point->position());
        if (distance > farthest) {
            farthest = distance;
            kept = point.get();
        }
    }
    if (kept) {
        if (SpawnPoint* mark = kept->object().find<SpawnPoint>()) mark->PingSpawnPoint();
        return kept;
    }
    // Reached when each point is busy or has an enemy right on it. A random one is taken
    // regardless of the busy mark, so the result is empty only if the list has no set point.
    std::vector<engine::Transform*> points;
    for (const engine::Ref<engine::Transform>& point : randomSpawnPonints)
        if (point) points.push_back(point.get());
    const std::optional<size_t> pick = engine::Random::pickIndex(points.size());
    return pick ? engine::Ref<engine::Transform>(points[*pick]) : engine::Ref<engine::Transform>();
}

// An empty result means the pool has no set spawn point at all; the launch then logs this and
// gives up.
engine::Ref<engine::Transform> MultiplayerPool::GetRandomSpawnPoint() {
    if (engine::Ref<engine::Transform> point = FindClosestPoint(false)) return point;
    return FindClosestPoint(true);
}

// Hands out a path and takes it off the free list, so bots alive at the same time don't share an
// entry. ReturnPath puts it back on death. With more bots than paths the result is empty, and the
// bot is launched without one.
engine::Ref<MWaypointGroup> MultiplayerPool::GetRandomPath() {
    const std::string counter = engine::enumName(groupName) + "Path";
    // Counts path requests per group in the preferences, including those that find no free path.
    engine::Prefs::setInt(counter, engine::Prefs::getInt(counter) + 1);
    const std::optional<size_t> pick = engine::Random::pickIndex(AvailableWaypointGroups.size());
    if (!pick) {
        engine::logError(object().path() + ": no free path left; the bot stands watch");
        return {};
    }
    engine::Ref<MWaypointGroup> path = AvailableWaypointGroups[*pick];
    AvailableWaypointGroups.erase(AvailableWaypointGroups.begin() + static_cast<std::ptrdiff_t>(*pick));
    return path;
}

// Goes from the bot's identifier through its damage component to its motor, and does nothing if a
// link is unset.
void MultiplayerPool::ReturnPath(const engine::Ref<engine::SceneObject>& killedNPC) {
    const MultiplayerPoolIdentifier* identifier =
        killedNPC ? killedNPC->findInChildren<MultiplayerPoolIdentifier>(true) : nullptr;
    AIDamageComponent* health = identifier ? identifier->damageComponent.get() : nullptr;
    AIMotorController* motor = health ? health->AIComponent.get() : nullptr;
    if (!motor) return;
    if (motor->waypointGroup) AvailableWaypointGroups.push_back(motor->waypointGroup);
    // Clearing the motor's path keeps a second call for the same bot from putting the path on the
    // free list twice.
    motor->waypointGroup = nullptr;
}

// ---------------------------------------------------------------- deaths

bool MultiplayerPool::MatchEnded() const { return multiplayerManager && multiplayerManager->gameEnded; }

// Empty when there is no attacker or the attacker's own object carries no identifier. OnNpcDeath
// books such a death as the player's kill.
MultiplayerPoolIdentifier* MultiplayerPool::KillerOf(const engine::Ref<engine::Transform>& attacker) {
    return attacker ? attacker->object().find<MultiplayerPoolIdentifier>() : nullptr;
}

// Unset rows are skipped. Names are expected to be unique, as only the first match is returned.
PlayerBlockFFA* MultiplayerPool::FirstRow(const std::string& playerName) const {
    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row && row->playerName == playerName) return row.get();
    return nullptr;
}

void MultiplayerPool::ShowDeaths() {
    if (totalDeathsTxt) totalDeathsTxt->text = std::to_string(totalDeaths);
}

void MultiplayerPool::OnNpcDeath(const std::string& playerName, engine::Ref<engine::Transform> attacker,
                                 engine::Ref<engine::SceneObject> killedNPC) {
    engine::logInfo(playerName + "  killed by : " + (attacker ? attacker->object().name() : std::string()));
    // The routine opens with its wait, so the rest of this method runs first: by the time the
    // relaunch draws a path, ReturnPath has freed the dead bot's one.
    startRoutine(LaunchRandomNewNpc(playerName, false, nullptr));

    ++totalDeaths;
    ShowDeaths();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow. With a target of 30, a 31st death leaves the count at 30.
    totalDeaths = std::clamp(totalDeaths, 0, std::max(targetDeaths, 0));
    if (MultiplayerPoolManager* director = multiplayerManager.get()) {
        if (groupName == Group::Npc)
            director->SetTeamBKills(totalDeaths);
        else
            director->SetTeamAKills(totalDeaths);
    }
    ReturnPath(killedNPC);

    MultiplayerPoolIdentifier* killer = KillerOf(attacker);
    MultiplayerPlayersLobby* lobby = multiplayerLobby.get();
    PlayerKillsResponder* feed = PlayerKillsResponder::instance.get();
    if (killer) {
        engine::logInfo(playerName + " killed by " + killer->playerName + " " + engine::enumName(groupName));
        if (feed) feed->AddNewKillRespond(killer->playerName, playerName, killer->isCompanion);
    } else {
        // No identifier on the attacker means the player made the kill. The head shot is read from
        // the dead bot's last hit, so it is counted only if that bot still has its damage
        // component.
        const AIDamageComponent* health = killedNPC ? killedNPC->findInChildren<AIDamageComponent>(true) : nullptr;
        if (lobby) lobby->AddPlayerKills(1);
        if (health && health->lastBodyHit == HitBodyType::Head) {
            if (lobby) lobby->AddPlayerHeadShots(1);
            engine::logError("Killed By HeadShot");
        }
        if (feed) feed->AddNewKillRespond(playerRowName, playerName, true);
        engine::logError(playerName + " killed by Player");
    }

    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row && row->playerName == playerName) {
            ++row->totalDeaths;
            row->UpdateKD();
        }

    // Kills go to the rows of crossPool, because the killer may belong to the other side; without
    // that link nobody is credited.
    if (MultiplayerPool* credited = crossPool.get()) {
        if (killer) {
            // The bot is matched by object and not by name, so the identifier has to sit on the
            // same object that the row's refNPC names.
            const engine::SceneObject* killerBot = &killer->object();
            for (const std::shared_ptr<PlayerBlockFFA>& row : *credited->playerBlocksFFA)
                if (row && row->refNPC.get() == killerBot) ++row->totalKills;
        } else if (PlayerBlockFFA* you = credited->FirstRow(playerRowName)) {
            ++you->totalKills;
        }
    }

    std::erase_if(activatedNPCs, [&](const engine::Ref<engine::SceneObject>& bot) { return bot == killedNPC; });
    OnNPCDeath.raise();
    // Sorted before the mode step below, because UpdatePlayerKillsAndRanks reads the player's rank
    // from the position in the list.
    SortListOnKillCount();

    // Read now and passed on as a value, as the dead bot may be moved or gone when the token
    // appears.
    const engine::Vector3 where = killedNPC ? killedNPC->transform().position() : engine::Vector3{};
    switch (multiplayerMode) {
    case MultiplayerModeType::HeadHunt:
        // A bot that made the kill is sent to the spot to collect the token. After a kill by the
        // player the token just drops there.
        if (killer)
            if (AIMotorController* motor = killer->object().findInChildren<AIMotorController>(true))
                motor->CollectTokenHeadHunt(where);
        startRoutine(ReleaseTocken(where + engine::Vector3::up() * 0.5f));
        break;
    case MultiplayerModeType::FreeForAll:
        UpdatePlayerKillsAndRanks();
        break;
    case MultiplayerModeType::TeamDeathMatch:
        // The count is held at targetDeaths, so reaching the target means equality.
        if (totalDeaths >= targetDeaths)
            if (MultiplayerPoolManager* director = multiplayerManager.get())
                director->GameEnded(groupName == Group::Companion);
        break;
    default:
        break;
    }
    UpdateKD();
}

// Subscribed in onStart by a pool that has the player. It follows the order of OnNpcDeath: count,
// rows, sort, then rank. It launches nobody.
void MultiplayerPool::PlayerDied() {
    ++totalDeaths;
    ShowDeaths();
    if (MultiplayerPoolManager* director = multiplayerManager.get()) {
        if (groupName == Group::Npc)
            director->SetTeamBKills(totalDeaths);
        else
            director->SetTeamAKills(totalDeaths);
    }
    if (MultiplayerPlayersLobby* lobby = multiplayerLobby.get()) lobby->AddPlayerDeaths(1);

    FPSPlayer* player = FPSPlayer::instance.get();
    if (const MultiplayerPoolIdentifier* killer = player ? KillerOf(player->attacker) : nullptr) {
        engine::logError("player killed by " + killer->playerName);
        if (PlayerBlockFFA* row = FirstRow(killer->playerName)) ++row->totalKills;
    }
    engine::logError("Player Died");
    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row && row->playerName == playerRowName) ++row->totalDeaths;

    OnPlayerDeath.raise();
    SortListOnKillCount();
    if (multiplayerMode == MultiplayerModeType::FreeForAll) UpdatePlayerKillsAndRanks();
    const FPSPlayer* own = playerRef ? playerRef.get() : player;
    // Starts a token drop in every mode; ReleaseTocken makes nothing if the pool has no token
    // template.
    if (own) startRoutine(ReleaseTocken(own->transform().position() + engine::Vector3::up() * 0.5f));
    UpdateKD();
}

// ---------------------------------------------------------------- rows

void MultiplayerPool::CollectedToken(const std::string& playerName) {
    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row && row->playerName == playerName) ++row->TokenCollected;
}

// Rows are matched by name, so a bot's look reaches its row only after onEnable has handed out the
// names.
void MultiplayerPool::SetAvatarID(const std::string& playerName, const std::string& avatarID) {
    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row && row->playerName == playerName) row->avatarID = avatarID;
}

// Gives the bot the row received in the first stream, or an empty reference if the name has no row
// or the row no bot.
engine::Ref<engine::SceneObject> MultiplayerPool::GetPooledPlayer(const std::string& playername) const {
    const PlayerBlockFFA* row = FirstRow(playername);
    return row ? row->refNPC : engine::Ref<engine::SceneObject>();
}

void MultiplayerPool::UpdateKD() {
    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row) row->UpdateKD();
}

// Sorts the list in place. The match record holds the same list, so its readers see the new order
// too.
void MultiplayerPool::SortListOnKillCount() { SortStandings(*playerBlocksFFA); }

void MultiplayerPool::UpdatePlayerKillsAndRanks() {
    const PlayerBlockList& rows = *playerBlocksFFA;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i] || rows[i]->playerName != playerRowName) continue;
        if (MultiplayerPoolManager* director = multiplayerManager.get()) {
            director->UpdatePlayerKills(rows[i]->totalKills);
            // The rank is the place in the sorted list plus one: index 2 is rank 3. The list must
            // have been sorted since the last change in kills or deaths.
            director->UpdatePlayerRank(static_cast<int>(i) + 1);
        }
        break;
    }
    LookForFreeForAllGameEnd();
}

void MultiplayerPool::LookForFreeForAllGameEnd() {
    MultiplayerPoolManager* director = multiplayerManager.get();
    if (!director) return;
    // In free-for-all targetDeaths is the number of kills a single row needs, not the deaths of
    // the pool.
    for (const std::shared_ptr<PlayerBlockFFA>& row : *playerBlocksFFA)
        if (row && row->totalKills >= targetDeaths) director->GameEnded(groupName == Group::Companion);
}

// Falls back to rank 0 when the record or its rank table is missing, which leaves bots at their
// base hit points.
int MultiplayerPool::PlayerRank() const {
    const MultiplayerPlayersLobby* lobby = multiplayerLobby.get();
    const RanksProfiles* ranks = lobby ? lobby->PlayerRankProfile.get() : nullptr;
    return ranks ? ranks->GetCurrentRank() : 0;
}

// The position is taken by value because the routine resumes 0.25 s later, long after its caller
// has returned.
engine::Routine MultiplayerPool::ReleaseTocken(engine::Vector3 releasePosition) {
    co_await engine::waitSeconds(tokenDropDelay);
    if (!DropableToken) co_return;
    if (engine::Ref<engine::SceneObject> token =
            engine::create(DropableToken->object(), releasePosition, engine::Quaternion::identity()))
        token->setActive(true);
}
