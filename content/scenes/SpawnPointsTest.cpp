// Spawn points and the player's placement on a floor: the first-person player rig, four spawn
// points (yaws 0, 90, 270, 300) served by the scene's placement service (exactly on a point,
// 0.5 s after the start), a second service left inactive (the player's own height, a fixed target),
// the bot-match director as the player's respawn road, a soldier that plays the killer, and a
// free-for-all pool stand-in whose two rows ("Ava", side 3; "Ben", side 4) launch their bots from
// an inactive soldier of the scene along a path. A report writes each placement of the player and
// each launched bot. Its autopilot "SpawnRespawn" walks the player 2 m, has the soldier kill him,
// walks him 5 m after the respawn and launches the two bots at 20 s.
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/ui/graphics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerBlockFFA.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

void spawnPointsTestSay(const std::string& text) { engine::logInfo("[Spawn] " + text); }

// Launches the bots of its pool's rows, as the free-for-all pool does at the start of a match.
class BotLaunchStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(BotLaunchStandIn, engine::Behaviour)

public:
    void LaunchBots() {
        MultiplayerPool* pool = find<MultiplayerPool>();
        if (!pool) return;
        for (size_t i = 0; i < pool->playerBlocksFFA->size(); ++i) {
            const std::shared_ptr<PlayerBlockFFA>& row = (*pool->playerBlocksFFA)[i];
            if (row && i < places.size()) pool->startRoutine(row->LaunchNPC(path, places[i], pool->self()));
        }
    }

    Ref<MWaypointGroup> path;
    std::vector<Ref<Transform>> places;  // one per row
};

// Writes each placement of the player (a jump of more than a metre in one frame) and each bot the
// rows launch.
class SpawnReport : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnReport, engine::Behaviour)

public:
    Ref<Transform> player;
    Ref<SmoothMouseLook> look;
    std::vector<std::string> bots;

protected:
    void onStart() override {
        if (player) last = player->position();
        reported.assign(bots.size(), false);
    }

    void onLateFrame() override {
        if (player) {
            const Vector3 at = player->position();
            if ((at - last).magnitude() > 1.0f)
                engine::logInfo([&] {
                    return "[Spawn] player at " + engine::toText(at.x, "F1") + ", " + engine::toText(at.z, "F1") +
                           " facing " + engine::toText(look ? look->rotationX : 0.0f, "F0");
                });
            last = at;
        }
        for (size_t i = 0; i < bots.size(); ++i) {
            if (reported[i]) continue;
            const SceneObject* bot = engine::findObject(bots[i]);
            const AIMotorController* motor = bot ? bot->find<AIMotorController>() : nullptr;
            const AIAttackBrainController* brain = bot ? bot->find<AIAttackBrainController>() : nullptr;
            if (!motor || !brain) continue;
            reported[i] = true;
            engine::logInfo([&] {
                return "[Spawn] bot " + bots[i] + " side " + std::to_string(motor->factionNum) + " range " +
                       engine::toText(motor->shootRange, "F1") + " damage " + engine::toText(brain->damage, "F0");
            });
        }
    }

private:
    Vector3 last;
    std::vector<bool> reported;
};

Ref<Transform> spawnPoint(const char* name, Vector3 at, float yaw) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(at);
    o->transform().setEuler({0.0f, yaw, 0.0f});
    o->add<SpawnPoint>();
    greybox::look(*o, "Cylinder", {0.8f, 0.02f, 0.8f}, "SpawnMarker", {0.3f, 0.8f, 0.35f, 1.0f}, {0.0f, -0.98f, 0.0f});
    greybox::look(*o, "Box", {0.1f, 0.1f, 0.5f}, "SpawnMarker", {0.3f, 0.8f, 0.35f, 1.0f}, {0.0f, -0.9f, 0.4f});
    return o->transform().self();
}

Ref<MWaypointGroup> path(const char* name, std::initializer_list<Vector3> points) {
    Ref<SceneObject> o = SceneObject::create(name);
    auto& group = o->add<MWaypointGroup>();
    int n = 0;
    for (const Vector3& at : points) {
        Ref<SceneObject> p = SceneObject::create("Point" + std::to_string(++n), *o);
        p->transform().setPosition(at);
        greybox::look(*p, "Sphere", {0.4f, 0.4f, 0.4f}, "PatrolPoint", {0.2f, 0.8f, 0.3f, 1}, {0, 0.2f, 0});
    }
    return group;
}

// A soldier of the scene that does not fight: the killer of the autopilot, or a row's template.
Ref<SceneObject> standingSoldier(const char* name, Vector3 at, float yaw) {
    Ref<SceneObject> o = engine::create("TestSoldier", at, engine::Quaternion::fromEuler(0.0f, yaw, 0.0f));
    if (!o) return o;
    o->setName(name);
    return o;
}

void buildSpawnPointsTest() {
    greybox::solid("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {0, 0, 0}, engine::Quaternion::identity());
    FPSPlayer* player = rig ? rig->findInChildren<FPSPlayer>(true) : nullptr;
    SmoothMouseLook* look = rig ? rig->findInChildren<SmoothMouseLook>(true) : nullptr;
    if (rig) {
        gameplay_content::addWeaponCamera(*rig);
        rig->setActive(true);
        gameplay_content::placeGameplayServices(rig.get());
    }

    // The player's centre stands 1 m above the floor: so do the points.
    const std::vector<Ref<Transform>> points = {
        spawnPoint("Spawn1", {-8, 1, -8}, 0), spawnPoint("Spawn2", {8, 1, -8}, 90),
        spawnPoint("Spawn3", {8, 1, 8}, 270), spawnPoint("Spawn4", {-8, 1, 8}, 300)};
    auto& updater = SceneObject::create("PlayerPositinUpdater")->add<PlayerPositinUpdater>();
    updater.useYTransform = true;
    updater.updateOnStart = true;
    updater.updateDelay = 0.5f;
    updater.randomSpawnPoints = points;
    if (player) updater.fpsPlayer = player->transform();
    if (look) updater.playeRotationControl = *look;
    Ref<SceneObject> flat = SceneObject::create("FlatPlacement");
    auto& second = flat->add<PlayerPositinUpdater>();
    second.useYTransform = false;
    second.updateOnStart = false;
    second.randomSpawnPoints = points;
    second.fpsPlayer = updater.fpsPlayer;
    second.playeRotationControl = updater.playeRotationControl;
    Ref<SceneObject> target = SceneObject::create("FlatTarget");
    target->transform().setPosition({3, 0, 12});
    second.targetTransform = target->transform();
    flat->setActive(false);

    Ref<SceneObject> director = SceneObject::create("BotMatchDirector");
    auto& road = director->add<MultiplayerPoolManager>();
    Ref<SceneObject> panel = SceneObject::create("RespawnPanel", *director);
    road.respawnTxt = panel->add<engine::Text>();
    road.respawnPanel = panel;
    panel->setActive(false);
    if (player) {
        road.playerComponent = *player;
        player->multiplayerUI = road;
        road.onRespawnSequence.bind(*player, "ResetPlayer");
    }

    if (Ref<SceneObject> killer = standingSoldier("Soldier", {0, 0, 14}, 180)) {
        // It stands still and holds its fire: the autopilot plays its kill.
        if (auto* motor = killer->find<AIMotorController>()) motor->setEnabled(false);
        if (auto* brain = killer->find<AIAttackBrainController>()) brain->setEnabled(false);
        killer->setActive(true);
    }
    Ref<SceneObject> botTemplate = standingSoldier("BotTemplate", {0, 0, 30}, 0);  // stays inactive
    if (botTemplate) botTemplate->add<MultiplayerPoolIdentifier>();

    Ref<SceneObject> pool = SceneObject::create("FreeForAllPool");
    // Only its rows are used: the match start of a real pool stays off.
    auto& rows = pool->add<MultiplayerPool>();
    rows.setEnabled(false);
    for (const auto& [name, side] : {std::pair{"Ava", 3}, std::pair{"Ben", 4}}) {
        auto row = std::make_shared<PlayerBlockFFA>();
        row->playerName = name;
        row->playerFactionNum = side;
        row->refNPC = botTemplate;
        rows.playerBlocksFFA->push_back(row);
    }
    auto& launcher = pool->add<BotLaunchStandIn>();
    launcher.path = path("BotPath", {{-12, 0, 4}, {0, 0, 10}, {12, 0, 4}});
    for (const auto& [name, at] :
         {std::pair{"BotSpawnA", Vector3{-14, 0, 14}}, std::pair{"BotSpawnB", Vector3{14, 0, 14}}}) {
        Ref<SceneObject> place = SceneObject::create(name);
        place->transform().setPosition(at);
        place->transform().setEuler({0, 180, 0});
        launcher.places.push_back(place->transform().self());
    }

    auto& report = SceneObject::create("SpawnReport")->add<SpawnReport>();
    report.player = updater.fpsPlayer;
    report.look = updater.playeRotationControl;
    report.bots = {"Ava", "Ben"};
}

}  // namespace

ENGINE_SCENE(SpawnPointsTest, Fixture,
             "the player placed on spawn points, respawned by the bot-match road, two row bots launched") {
    buildSpawnPointsTest();
}

namespace {

// The player steps 2 m off his start point, the soldier kills him at 2.5 s; once he is back (full
// health after the respawn) he walks forward 5 m; at 20 s the pool stand-in launches its two bots.
class SpawnRespawnPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!player) return;
        const auto f = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        // First a few steps off the start point, so the respawn visibly moves him.
        if (f == 60) {
            from = player->transform().position();
            engine::Input::source().keyDown(engine::Key::W);
        }
        if (f > 60 && f < 150 && !stepped && flatDistance(player->transform().position(), from) >= 2.0f) {
            engine::Input::source().keyUp(engine::Key::W);
            stepped = true;
            spawnPointsTestSay("stepped 2 m off the start point");
        }
        if (f == 150) {
            if (!stepped) engine::Input::source().keyUp(engine::Key::W);
            if (SceneObject* soldier = engine::findObject("Soldier")) {
                spawnPointsTestSay("the soldier kills the player");
                player->ApplyDamage(500.0f, soldier->transform(), false);
            }
            killed = true;
        }
        if (killed && !walking && !walked && player->hitPoints >= player->maximumHitPoints) {
            walking = true;
            from = player->transform().position();
            spawnPointsTestSay("back in the match");
            engine::Input::source().keyDown(engine::Key::W);
        }
        if (walking) {
            if (flatDistance(player->transform().position(), from) >= 5.0f) {
                engine::Input::source().keyUp(engine::Key::W);
                walking = false;
                walked = true;
                spawnPointsTestSay("walked 5 m");
            }
        }
        if (f == 1200)
            if (SceneObject* pool = engine::findObject("FreeForAllPool"))
                if (auto* launcher = pool->find<BotLaunchStandIn>()) {
                    spawnPointsTestSay("the pool launches its bots");
                    launcher->LaunchBots();
                }
    }

private:
    static float flatDistance(Vector3 a, Vector3 b) {
        Vector3 d = a - b;
        d.y = 0.0f;
        return d.magnitude();
    }

    bool killed = false, stepped = false, walking = false, walked = false;
    Vector3 from;
};

}  // namespace

ENGINE_AUTOPILOT(SpawnRespawn, SpawnRespawnPilot,
                 "SpawnPointsTest: the player killed and respawned on a free point, then two row bots launched")
