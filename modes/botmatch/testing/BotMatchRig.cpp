/*
 * Builds a complete two-sided bot match in code and drives it for the pool tests. The constructor
 * sets up the player and the director, refills the shared lobby record, then makes the bot
 * templates, both pools and at last the map that names them. start() activates the pools through
 * the map and runs frames until the first bots are launched, and release() raises the director's
 * event that lets them go. The kill helpers enter through the damage component and the player's
 * death event, and bot() and row() look up by name what came of it.
 */
#include "modes/botmatch/testing/BotMatchRig.h"

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/MWaypointGroup.h"
#include "hud/results/AvatarID.h"
#include "modes/botmatch/CollectableTocken.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/FPSPlayer.h"

namespace botmatch_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

namespace {

// "TestSoldier" as a bot of one side: inactive, its motor off until the pool releases it.
Ref<SceneObject> botMatchRigTemplate(const char* name, int side, bool companion, const char* avatar, Vector3 at) {
    Ref<SceneObject> bot = engine::create("TestSoldier");
    if (!bot) return {};
    bot->setName(name);
    bot->transform().setPosition(at);
    // Bound without a test, so "TestSoldier" has to carry an AIMotorController.
    AIMotorController& motor = *bot->find<AIMotorController>();
    motor.factionNum = side;
    motor.setEnabled(false);
    bot->add<MultiplayerPoolIdentifier>().isCompanion = companion;
    bot->add<AvatarID>().avatarID = avatar;
    bot->add<AllSelectableRigsNPC>();
    return bot;
}

// A token template: a trigger sphere on a kinematic body, inactive.
Ref<SceneObject> botMatchRigToken(const char* name, int releasedFaction) {
    Ref<SceneObject> token = SceneObject::create(name);
    // Switched off before the components are added, so that nothing on the template starts running
    // by itself.
    token->setActive(false);
    token->add<engine::SphereCollider>().setRadius(0.6f);
    token->find<engine::SphereCollider>()->setTrigger(true);
    token->add<engine::RigidBody>().setKinematic(true);
    auto& tocken = token->add<CollectableTocken>();
    tocken.ReleasedFaction = releasedFaction;
    tocken.StayTime = 30.0f;
    return token;
}

}  // namespace

// The base rig is constructed first and supplies the world and playerObj. The order in the body
// matters as well: pools take references to the director, the record and the templates, and the
// map takes references to both pools.
BotMatchRig::BotMatchRig(MatchOptions matchOptions) : options(matchOptions) {
    playerObj->setTag("Player");
    player = playerObj->add<FPSPlayer>();
    player->allowBulletTime = false;
    director = world.spawn<MultiplayerPoolManager>("Director");
    director->mode = options.mode;

    engine::AssetRef<MultiplayerPlayersLobby> record = MultiplayerPlayersLobby::Shared();
    lobby = record.get();
    // The record is shared, so names and results of an earlier rig could still be in it; it is
    // emptied before this rig's names go in. `lobby` is a plain pointer to the same record that
    // both pools reference.
    lobby->ClearLobby();
    lobby->ResetAll();
    lobby->TeamANames.clear();
    lobby->TeamBNames.clear();
    for (const std::string& n : companionNames) lobby->AddTeamAPlayer(n);
    for (const std::string& n : enemyNames) lobby->AddTeamBPlayer(n);

    // Side 2 is the enemy and side 1 the companions, the same numbers that the tokens below carry
    // as their released faction.
    enemyTemplate = botMatchRigTemplate("EnemyBot", 2, false, "22", {100, 0, 12});
    companionTemplate = botMatchRigTemplate("CompanionBot", 1, true, "11", {100, 0, -12});
    if (options.tokens) {
        companionToken = botMatchRigToken("CompanionToken", 1);
        enemyToken = botMatchRigToken("EnemyToken", 2);
    }

    // The values in which the two pools differ. Template and token are chosen from `group`, and
    // the remaining settings come alike from the options.
    struct Side {
        const char* name;
        Group group;
        float x;  // where its places begin along the floor: the sides stay out of each other's sight
        float z;
        int botRows;
        bool you;
    };
    const Side sides[] = {{"Npc", Group::Npc, 90.0f, 10.0f, 5, false}, {"Companion", Group::Companion, -10.0f, -10.0f, 4, true}};
    for (const Side& side : sides) {
        Ref<SceneObject> o = SceneObject::create(std::string("MultiplayerPool-") + side.name);
        // Filled while inactive, so the pool does not start on half its data.
        o->setActive(false);
        MultiplayerPool& pool = o->add<MultiplayerPool>();
        pool.groupName = side.group;
        pool.multiplayerMode = options.mode;
        pool.multiplayerLobby = record;
        pool.multiplayerManager = director;
        pool.initialStream = options.initialStream;
        pool.launWaitOnDeath = options.launWaitOnDeath;
        pool.targetDeaths = options.targetDeaths;
        pool.hasIntro = options.hasIntro;
        pool.poolablePlayers = options.poolablePlayers;
        pool.sourceNPC = {side.group == Group::Npc ? enemyTemplate : companionTemplate};
        if (options.tokens)
            pool.DropableToken = (side.group == Group::Npc ? enemyToken : companionToken)->transform();
        for (int i = 0; i < side.botRows; ++i) {
            auto row = std::make_shared<PlayerBlockFFA>();
            // Rows begin under placeholder names such as "Npc row 0"; row() matches the name a row
            // holds at the time of the call.
            row->playerName = std::string(side.name) + " row " + std::to_string(i);
            pool.playerBlocksFFA->push_back(row);
        }
        // The player's row follows the bot rows, and only the companion pool receives a reference
        // to him.
        if (side.you) {
            auto you = std::make_shared<PlayerBlockFFA>();
            you->playerName = "you";
            pool.playerBlocksFFA->push_back(you);
            pool.playerRef = player;
        }
        // Six straight paths 4 m apart, each crossing from the side's z to the opposite one: the
        // enemies' run at x 90, 94 and so on to 110, from z 10 to z -10.
        for (int i = 0; i < 6; ++i) {
            const float x = side.x + 4.0f * static_cast<float>(i);
            // The explicit this-> is needed because the new variable is already in scope in its
            // own initialiser and hides the member function of that name.
            Ref<SceneObject> path = this->path(std::string(side.name) + " Path " + std::to_string(i),
                                               {{x, 0, side.z}, {x, 0, -side.z}});
            pool.wayPointGroups.push_back(path->find<MWaypointGroup>());
        }
        // Three points 10 m apart; for the companions that is x -10, 0 and 10, at z -10.
        for (int i = 0; i < 3; ++i) {
            Ref<SceneObject> point = world.spawnObject(std::string(side.name) + " Spawn " + std::to_string(i));
            point->transform().setPosition({side.x + 10.0f * static_cast<float>(i), 0, side.z});
            point->add<SpawnPoint>();
            pool.randomSpawnPonints.push_back(point->transform());
        }
        // Five places 2 m apart at half the side's z: the enemies stand at x 90 to 98, z 5.
        for (int i = 0; i < 5; ++i) {
            Ref<SceneObject> place = world.spawnObject(std::string(side.name) + " Intro " + std::to_string(i));
            place->transform().setPosition({side.x + 2.0f * static_cast<float>(i), 0, side.z * 0.5f});
            pool.IntroPositions.push_back(place->transform());
        }
        (side.group == Group::Npc ? enemies : companions) = pool.self();
    }
    // Done after the loop because each pool needs the other one to exist.
    enemies->crossPool = companions;
    companions->crossPool = enemies;

    Ref<SceneObject> mapObj = SceneObject::create("MultiplayerMap- MiddleEast");
    mapObj->setActive(false);
    map = mapObj->add<MultiplayerMap>();
    map->NpcPool = enemies;
    map->companionPool = companions;
    map->npcIdentifiers = {enemyTemplate->find<MultiplayerPoolIdentifier>()};
    map->companionIdentifiers = {companionTemplate->find<MultiplayerPoolIdentifier>()};
    mapObj->setActive(true);
    // One frame lets the newly activated map start before a test uses it.
    world.frame();
}

// Waits until each pool holds at least initialStream bots. On a timeout it returns without
// failing, so missing bots show up in the test's own checks. The limit uses unscaled time and so
// does not stretch when game time is slowed.
void BotMatchRig::start() {
    map->ActivatePool();
    const double until = engine::unscaledTime() + 10.0;
    const auto launched = [this](const MultiplayerPool& pool) {
        return static_cast<int>(pool.activatedNPCs.size()) >= options.initialStream;
    };
    while (engine::unscaledTime() < until && !(launched(*enemies) && launched(*companions))) world.frame();
    runSeconds(0.5f);  // the last look is taken and every identifier has started
}

void BotMatchRig::release() { director->onMultiplayerSequenceEnd.raise(); }

// Deals one huge hit through the normal damage call, so the usual death handling follows. Without
// a killer the hit comes from the player's transform and the flag `killer == nullptr` is true. A
// victim without a damage component is left as it is.
void BotMatchRig::kill(SceneObject& victim, SceneObject* killer, HitBodyType part) {
    AIDamageComponent* health = victim.find<AIDamageComponent>();
    if (!health) return;
    health->lastBodyHit = part;
    const Ref<engine::Transform> attacker = killer ? killer->transform() : playerObj->transform();
    health->ApplyDamage(100000.0f, Vector3{0, 0, 1}, attacker->position(), attacker, killer == nullptr, false, nullptr,
                        0.0f, part, false, 0);
}

// Empty references left in the list are skipped, and of two bots with one name the first is
// returned.
SceneObject* BotMatchRig::bot(const MultiplayerPool& pool, const std::string& name) const {
    for (const Ref<SceneObject>& b : pool.activatedNPCs)
        if (b && b->name() == name) return b.get();
    return nullptr;
}

// The row stays owned by the pool's list, so the pointer is good only as long as the row is kept
// alive.
PlayerBlockFFA* BotMatchRig::row(const MultiplayerPool& pool, const std::string& name) const {
    for (const std::shared_ptr<PlayerBlockFFA>& r : *pool.playerBlocksFFA)
        if (r && r->playerName == name) return r.get();
    return nullptr;
}

void BotMatchRig::killPlayer(SceneObject* killer) {
    // Set before the event so that its listeners can read it; passing null also clears an attacker
    // left by an earlier call. No damage is dealt.
    player->attacker = killer ? killer->transform() : Ref<engine::Transform>();
    player->onPlayerDeathEvents.raise();
}

void BotMatchRig::runSeconds(float seconds) { world.runUntil(engine::unscaledTime() + seconds); }

}  // namespace botmatch_test
