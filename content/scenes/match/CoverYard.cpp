// The cover yard: a second cover level beside the shipment port, for the cover player's parkour,
// ladders, grenades and destructible cover. The player starts at the south end behind a crate wall
// to vault; beyond it a ladder leads up a 3 m tower. North of the tower a wall of crates (the
// destructible cover) stands between the tower and the yard, where two riflemen come to their
// firing points; their fire wears the crates down, a group of crates falling off at each band, and
// a grenade thrown from the roof over the crates ends them. The player cannot die here.
#include <string>
#include <vector>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/scenes/MissionStagesTest.h"
#include "content/scenes/greybox.h"
#include "content/scenes/match/level_kit.h"
#include "content/templates/CoverGrenades.h"
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "engine/anim/animator.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/nav/nav_config.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/BreakableBarrier.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/GrenadeController.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/LadderControl.h"
#include "missions/coverplayer/LaddeTriggers.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace cover_yard {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using State = playerMoveState;
using mission_stages_content::entry;
using mission_stages_content::spawnPoint;

constexpr Vector3 yardStart{0.0f, 0.0f, -10.0f};
constexpr float towerHeight = 3.0f;
constexpr float ladderZ = -7.25f;  // the climbing line, just south of the tower's face
constexpr int yardTriggerLayer = 2;  // off the shot rays
const engine::Color crateColour{0.55f, 0.42f, 0.25f, 1.0f};

// The ground, the crate wall to vault (1 m, tagged "Parkour") and the tower with its ladder.
void yardGround() {
    greybox::solid("YardGround", {0.0f, -0.5f, 2.0f}, {30.0f, 1.0f, 40.0f}, 0, "YardGround", {0.45f, 0.44f, 0.4f, 1.0f});
    Ref<SceneObject> wall = greybox::solid("VaultWall", {0.0f, 0.5f, yardStart.z + 0.9f}, {2.4f, 1.0f, 0.5f},
                                           engine::NavAreaTable::notWalkable, "YardCrate", crateColour);
    wall->setTag("Parkour");
    greybox::solid("Tower", {0.0f, towerHeight * 0.5f, -5.0f}, {4.0f, towerHeight, 4.0f}, engine::NavAreaTable::notWalkable,
                   "YardTower", {0.5f, 0.52f, 0.55f, 1.0f});
    // The ladder against the tower's south face: two rails and rungs.
    for (float side : {-0.3f, 0.3f})
        greybox::prop("LadderRail", "Box", {side, towerHeight * 0.5f + 0.3f, ladderZ + 0.15f}, {0.06f, towerHeight + 0.6f, 0.06f},
                      "YardLadder", {0.35f, 0.25f, 0.15f, 1.0f});
    for (int rung = 1; rung < 12; ++rung)
        greybox::prop("LadderRung", "Box", {0.0f, 0.3f * static_cast<float>(rung), ladderZ + 0.15f}, {0.6f, 0.04f, 0.04f},
                      "YardLadder", {0.35f, 0.25f, 0.15f, 1.0f});
}

// A trigger volume at one end of the ladder; the kinematic body lets it see the player's collider.
void ladderEnd(const char* name, Vector3 centre, bool starter, engine::Transform& line) {
    Ref<SceneObject> o = cover_content::placed(name, centre);
    o->setLayer(yardTriggerLayer);
    auto& box = o->add<engine::BoxCollider>();
    box.setSize({1.6f, 0.8f, 1.6f});
    box.setTrigger(true);
    o->add<engine::RigidBody>().setKinematic(true);
    auto& trigger = o->add<LaddeTriggers>();
    trigger.Starter = starter;
    trigger.LadderPos = line;
}

void ladderTriggers() {
    Ref<SceneObject> line = cover_content::placed("LadderLine", {0.0f, 0.0f, ladderZ});
    ladderEnd("LadderFoot", {0.0f, 0.9f, -8.0f}, true, line->transform());
    // High enough that the climb ends with the feet at the roof once the exit clip has run.
    ladderEnd("LadderTop", {0.0f, towerHeight + 1.7f, ladderZ}, false, line->transform());
}

// The destructible cover: a wall of six crates north of the tower, two per band, each a loose
// piece held until its band comes.
void crateBarrier() {
    Ref<SceneObject> root = cover_content::placed("CrateBarrier", {0.0f, 1.3f, -1.0f});
    root->add<engine::BoxCollider>().setSize({3.0f, 2.6f, 0.6f});
    auto& barrier = root->add<BreakableBarrier>();
    barrier.HealthValue = 300.0f;
    const DestructableLevel bands[] = {DestructableLevel::L3, DestructableLevel::L2, DestructableLevel::L1};
    for (int row = 0; row < 3; ++row) {
        DestructableLevels group;
        group.DLvl = bands[row];
        group.DestForce = 4.0f;
        for (int column = 0; column < 2; ++column) {
            Ref<SceneObject> crate = cover_content::part("Crate", *root,
                                                        {column == 0 ? -0.75f : 0.75f, -0.87f + 0.87f * static_cast<float>(row), 0.0f});
            auto& body = crate->add<engine::RigidBody>();
            body.setKinematic(true);
            body.setMass(20.0f);
            cover_content::addModel(*crate, "Box", {}, {1.45f, 0.85f, 0.6f}, "YardCrate", crateColour);
            engine::MeshRenderer& model = *crate->findInChildren<engine::MeshRenderer>(true);
            // The crate's collider sits on its model (scaled to the crate), where the barrier
            // looks for a piece's collider to keep it off its own and the player's.
            model.object().add<engine::BoxCollider>();
            barrier.MeshRendererComponents.emplace_back(model);
            group.RigidBodies.emplace_back(body);
        }
        barrier.DestructableLevelParts.push_back(group);
    }
}

// The riflemen's points in the yard, north of the crates, and the stage that brings them.
void riflemen(SceneObject& player) {
    mission_stages_content::StageLevel level;
    AIWaypointsManager& manager = SceneObject::create("Waypoints")->add<AIWaypointsManager>();
    level.manager = manager;
    const struct {
        const char* name;
        Vector3 at;
    } spots[] = {{"Y1", {-2.0f, 0.0f, 4.0f}}, {"Y2", {2.0f, 0.0f, 5.0f}}, {"Y3", {-4.0f, 0.0f, 8.0f}}, {"Y4", {4.0f, 0.0f, 8.0f}}};
    for (const auto& s : spots) level.spots.emplace_back(cover_enemy_content::addSpot(manager, s.name, s.at));
    level.player = player;
    PatchActivationController& stage = mission_stages_content::stage(level, "YardStage");
    stage.patchReleaseWait = 1.0f;
    stage.dieEventWait = 1.0f;
    stage.enemyClassificationObjects = {
        entry({"CoverEnemyVeteran"}, &spawnPoint("YardSpawnA", {-2.0f, 0.0f, 14.0f}), level.spots[0].get(), State::Idle,
              {State::Idle}, 2),
        entry({"CoverEnemyVeteran"}, &spawnPoint("YardSpawnB", {2.0f, 0.0f, 15.0f}), level.spots[1].get(), State::Idle,
              {State::Idle}, 2),
    };
    stage.object().setActive(true);
}

void yardPools(SceneObject& services) {
    ImpactsPoolManager* pools = services.find<ImpactsPoolManager>();
    if (!pools) return;
    const struct {
        ImpactObjects kind;
        const char* prefab;
        int size;
    } extra[] = {{ImpactObjects::EnemyBullet, "CoverBullet", 32}, {ImpactObjects::AudioSources, "PooledAudio", 12}};
    for (const auto& e : extra) {
        MultiDimensionalPool& pool = pools->objRegistry[static_cast<size_t>(e.kind)];
        pool.prefab = engine::Templates::get(e.prefab);
        pool.poolSize = e.size;
    }
}

}  // namespace cover_yard

ENGINE_SCENE(CoverYard, Demo,
             "the cover yard: a crate wall to vault, a ladder up a tower, crates the riflemen shoot to pieces and a "
             "grenade from the roof") {
    using namespace cover_yard;
    level_kit::sun(50.0f, -30.0f);
    yardGround();
    ladderTriggers();
    crateBarrier();

    Ref<SceneObject> hud = engine::create("CoverHudHub");
    const Ref<SceneObject> services = SceneObject::create("Services");
    cover_content::buildCoverServices(*services);
    yardPools(*services);
    if (hud) cover_content::buildKillBadges(*hud);
    SceneObject::create("Difficulty")->add<DifficultyScaler>().config = engine::AssetRef<DifficultyConfig>::load("Default");

    Ref<SceneObject> player = cover_content::createCoverRig(yardStart);
    if (!player) return;
    // The parkour and ladder clips carry the body.
    if (engine::Animator* animator = player->find<engine::Animator>()) animator->setRootMotion(true);
    if (Health* health = player->find<Health>()) health->Invincible = true;
    GrenadeController* thrower = player->findInChildren<GrenadeController>(true);
    if (thrower && hud) cover_content::buildGrenadeHud(*hud, *thrower);
    riflemen(*player);
}

namespace cover_yard {

void coverYardSay(const std::string& text) { engine::logInfo("[CoverYard] " + text); }

// Vaults the crate wall, climbs the ladder, throws a grenade over the crates from the roof, and
// once a second prints where the player is, what he does and what is left of the riflemen and
// the crates.
class CoverYardPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const int f = script.begin();
        if (f == 5) GiveGrenades(2);
        script.hold(engine::Key::B, 30, 32);   // vault the crate wall
        script.hold(engine::Key::F, 110, 112);  // onto the ladder
        script.hold(engine::Key::G, 300, 320);  // aim a grenade, throw it on letting go
    }

    void frameEnd() override {
        const auto f = engine::frameCount();
        const InputControl* input = InputControl::instance.get();
        if (!input || f % 60 != 0 || !input->AS_Script) return;
        const engine::SceneObject& player = input->object();
        const Vector3 at = player.transform().position();
        const LadderControl* ladder = player.find<LadderControl>();
        const GrenadeController* thrower = player.findInChildren<GrenadeController>(true);
        std::vector<CharacterHealth*> characters;
        engine::findAllOfType(characters);
        int alive = 0;
        for (const CharacterHealth* c : characters) alive += c->Health > 0 ? 1 : 0;
        const BreakableBarrier* crates = engine::findFirstOfType<BreakableBarrier>();
        std::string line = "t=" + std::to_string(f / 60) + " at=" + engine::format("{0:F1},{1:F1},{2:F1}", at.x, at.y, at.z) +
                           " ladder=" + (ladder && ladder->isClimbing ? "1" : "0");
        if (input->anim) line += " state=" + std::string(stateName(*input->anim));
        if (thrower) line += " grenades=" + std::to_string(thrower->currentQuanity);
        line += " riflemen=" + std::to_string(alive);
        if (crates) line += " crates=" + engine::format("{0:F0}", crates->HealthValue);
        coverYardSay(line);
    }

private:
    // The stock this run throws from, as if bought in the shop before the mission.
    static void GiveGrenades(int count) {
        InputControl* input = InputControl::instance.get();
        GrenadeController* thrower = input ? input->object().findInChildren<GrenadeController>(true) : nullptr;
        if (!thrower) return;
        engine::Prefs::setInt("grenades", count);
        thrower->currentQuanity = count;
        thrower->UpdateQuantity();
    }

    static const char* stateName(const engine::Animator& animator) {
        for (const char* name : {"Idle", "Ready", "Vault1", "VaultLand", "LadderClimb", "LadderTop", "Dead"})
            if (animator.currentState(0).isName(name)) return name;
        return "other";
    }

    cover_content::KeyScript script;
};

}  // namespace cover_yard

ENGINE_AUTOPILOT(CoverYardScript, cover_yard::CoverYardPilot,
                 "CoverYard: vaults the crate wall, climbs the ladder and throws a grenade from the roof over the crates")
