// Mission stages on the cover enemies' level. "MissionStagesTest" holds the four kinds of stage
// side by side: "StageA" (active) creates two enemies a second after the start and, once both
// are dead, switches itself off and releases the final "StageB"; "StageScene" counts two enemies
// placed under it, "StageCover" is a final cover-level stage of two placed enemies (both dormant
// until a test activates them, their events written by the recorder). "MissionStagesDemo" plays
// "StageA" then "StageB" with a marksman standing in for the player's gun, and a reporter prints
// each release and the win panel's opening.
#include "content/scenes/MissionStagesTest.h"

#include <string>
#include <utility>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/scenes/greybox.h"
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/ui_build.h"
#include "content/test/TestMarksman.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "missions/killcam/GameEffectsController.h"
#include "player/ImpactObjects.h"

namespace mission_stages_content {

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using State = playerMoveState;

using cover_content::PoolEntry;

// Up to four enemies firing at once: a missed bullet lives 3 s, the guns fire 8-15 shots a second
// in bursts of about a second.
constexpr PoolEntry poolEntries[] = {
    {ImpactObjects::EnemyBullet, "CoverBullet", 32},
    {ImpactObjects::Laucher, "CoverRocket", 2},
    {ImpactObjects::AudioSources, "PooledAudio", 12},
    {ImpactObjects::Metal, "CoverMetalImpact", 2},
};

Ref<SceneObject> buildPlayerTarget() {
    Ref<SceneObject> player = cover_content::placed("PlayerTarget", {0.0f, 0.0f, -10.0f});
    player->setTag("Player");
    auto& capsule = player->add<engine::CapsuleCollider>();
    capsule.setCenter({0.0f, 1.0f, 0.0f});
    auto& health = player->add<Health>();
    health.Invincible = true;
    player->add<PlayerHealth>().healthReference = health;
    cover_content::addModel(*player, "Capsule", {0.0f, 1.0f, 0.0f}, {0.8f, 1.0f, 0.8f}, "MissionStagesPlayer",
                            {0.2f, 0.4f, 0.8f, 1.0f});
    return player;
}

}  // namespace

engine::Transform& spawnPoint(const char* name, Vector3 at) {
    Ref<SceneObject> o = cover_content::placed(name, at);
    o->transform().setRotation(engine::Quaternion::fromEuler(0.0f, 180.0f, 0.0f));  // facing the player
    return o->transform();
}

StageLevel buildStageLevel() {
    if (!MenueSelectionStats::Shared()->selectedLevel)
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CoverRifleLevel");
    const cover_enemy_content::MotorLevel motorLevel = cover_enemy_content::buildMotorLevel(12.0f);
    StageLevel level;
    level.manager = motorLevel.manager;
    level.spots = motorLevel.spots;
    level.spots.emplace_back(cover_enemy_content::addSpot(*level.manager, "S5", {-6.0f, 0.0f, 8.0f}));
    level.spots.emplace_back(cover_enemy_content::addSpot(*level.manager, "S6", {6.0f, 0.0f, 8.0f}));
    level.player = buildPlayerTarget();

    level.hud = engine::create("CoverHudHub");
    // The cover player's input hub, which the enemies' HUD markers listen to; nothing presses it.
    Ref<SceneObject> input = SceneObject::create("InputControl");
    input->add<AnimStates>();
    input->add<InputControl>();
    SceneObject::create("HandOver")->add<LevelSelectionController>().menuestats = MenueSelectionStats::Shared();
    SceneObject::create("GameEffectsController")->add<GameEffectsController>();
    cover_content::addPools(*SceneObject::create("Pools"), poolEntries);
    return level;
}

EnemyClassification entry(std::initializer_list<const char*> templates, engine::Transform* at, TargetSpot* first,
                          playerMoveState onReach, std::vector<playerMoveState> shiftStates, int bursts) {
    EnemyClassification e;
    for (const char* name : templates) e.enemyPrefab.emplace_back(engine::Templates::get(name));
    e.instantiatePosition = at;
    e.initialPoint = first;
    e.onReachState = onReach;
    e.toShiftStates = std::move(shiftStates);
    e.minBurstSequences = bursts;
    return e;
}

PatchActivationController& stage(const StageLevel& level, const char* name) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setActive(false);
    auto& s = o->add<PatchActivationController>();
    s.target = level.player ? &level.player->transform() : nullptr;
    s.thisWayPointManger = level.manager;
    return s;
}

}  // namespace mission_stages_content

namespace {

using namespace mission_stages_content;
using engine::Ref;
using engine::SceneObject;
using State = playerMoveState;

void missionStagesTestSay(const std::string& text) { engine::logInfo("[MissionStages] " + text); }

// Writes the events the scene binds to it.
class StageRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(StageRecorder, engine::Behaviour)

public:
    int notes = 0;
    void Note(std::string what) {
        ++notes;
        missionStagesTestSay(what);
    }
};

// The demo's report: each release of a watched stage (its enemies appear under it) and the win
// panel's opening.
class StageReporter : public engine::Behaviour {
    ENGINE_COMPONENT(StageReporter, engine::Behaviour)

public:
    std::vector<engine::Ref<PatchActivationController>> stages;
    engine::Ref<SceneObject> winPanel;

protected:
    void onFrame() override {
        for (size_t i = 0; i < stages.size(); ++i) {
            const PatchActivationController* s = stages[i].get();
            const size_t enemies = s ? s->transform().childCount() : 0;
            if (i >= seen.size()) seen.resize(stages.size(), 0);
            if (enemies <= seen[i]) continue;
            std::string line = s->object().name() + " released";
            for (size_t k = seen[i]; k < enemies; ++k) line += " " + s->transform().child(k).object().name();
            seen[i] = enemies;
            missionStagesTestSay(line + ", enemyCount " + std::to_string(s->enemyCount));
        }
        const bool open = winPanel && winPanel->activeInHierarchy();
        if (open && !panelOpen) missionStagesTestSay("win panel open");
        panelOpen = open;
    }

private:
    std::vector<size_t> seen;
    bool panelOpen = false;
};

// "StageA": two enemies from the far side, one of them a rifleman or a rocket launcher; cleared,
// it releases "StageB" and switches itself off.
PatchActivationController& stageA(const StageLevel& level, SceneObject& next) {
    PatchActivationController& a = stage(level, "StageA");
    a.patchReleaseWait = 1.0f;
    a.enemyClassificationObjects = {
        entry({"CoverEnemy"}, &spawnPoint("SpawnA1", {-4.0f, 0.0f, 11.0f}), level.spots[0].get(), State::Idle,
              {State::Move, State::Idle, State::LowCover}, 2),
        entry({"CoverEnemy", "CoverEnemyLauncher"}, &spawnPoint("SpawnA2", {4.0f, 0.0f, 11.0f}), level.spots[1].get(),
              State::Crouched, {State::Move, State::Idle}, 2),
    };
    a.dieEventWait = 1.0f;
    a.onPatchDieEvent.bind(next, "setActive", engine::Value(true));
    a.onPatchDieEvent.bind(a.object(), "setActive", engine::Value(false));
    a.object().setActive(true);
    return a;
}

// "StageB": the final stage, two enemies behind the block; its last-mission panel waits on the HUD.
PatchActivationController& stageB(const StageLevel& level) {
    PatchActivationController& b = stage(level, "StageB");
    b.patchReleaseWait = 1.5f;
    b.isFinalPatch = true;
    b.dieEventWait = 1.0f;
    b.enemyClassificationObjects = {
        entry({"CoverEnemy"}, &spawnPoint("SpawnB1", {-8.0f, 0.0f, 11.0f}), level.spots[4].get(), State::LowCover,
              {State::Move, State::Idle}, 2),
        entry({"CoverEnemyLauncher"}, &spawnPoint("SpawnB2", {8.0f, 0.0f, 11.0f}), level.spots[5].get(), State::Idle,
              {State::Move, State::Crouched}, 2),
    };
    if (level.hud) {
        Ref<SceneObject> panel = content_ui::widget(*level.hud, "LastMissionPanel", {0.0f, 200.0f}, {500.0f, 90.0f});
        content_ui::label(*panel, "LastMissionText", {}, {500.0f, 90.0f}, 40, "LAST WAVE");
        panel->setActive(false);
        b.lastMissionPanel = panel;
    }
    return b;
}

// A cover enemy placed under `stage` on `spot`, already set up as a stage would set it up.
SceneObject* placedEnemy(const StageLevel& level, SceneObject& stage, const char* name, engine::Vector3 at,
                         TargetSpot& spot) {
    engine::Transform* target = level.player ? &level.player->transform() : nullptr;
    Ref<SceneObject> e = cover_enemy_content::stageEnemy(name, at, *level.manager, &spot, State::Idle,
                                                         {State::Move, State::Crouched}, target);
    if (!e) return nullptr;
    if (auto* aim = e->find<engine::AimDriver>()) aim->target = target;
    e->transform().setParent(&stage.transform());
    e->setActive(true);  // dormant with its stage
    return e.get();
}

// "StageScene": a counting stage of two placed enemies, dormant until activated.
void stageScene(const StageLevel& level, StageRecorder& recorder) {
    Ref<SceneObject> o = SceneObject::create("StageScene");
    o->setActive(false);
    auto& s = o->add<PatchController>();
    s.enableEventWait = 0.5f;
    s.dieEventWait = 1.0f;
    s.onPatchEnableEvent.bind(recorder, "Note", engine::Value("StageScene enabled"));
    s.onPatchDieEvent.bind(recorder, "Note", engine::Value("StageScene cleared"));
    const std::pair<const char*, size_t> placed[] = {{"SceneEnemy1", 6}, {"SceneEnemy2", 7}};
    for (const auto& [name, spot] : placed) {
        const engine::Vector3 at = level.spots[spot]->transform().position() + engine::Vector3{0.0f, 0.0f, 3.0f};
        SceneObject* e = placedEnemy(level, *o, name, at, *level.spots[spot]);
        if (!e) continue;
        s.patchEnemies.emplace_back(e);
        e->find<CharacterHealth>()->onDieEvent.bind(s, "OnEnemyDeath", engine::Value(Ref<engine::Transform>(&e->transform())));
    }
}

// "StageCover": a final cover-level stage of two placed enemies, dormant until activated.
void stageCover(const StageLevel& level, StageRecorder& recorder) {
    Ref<SceneObject> o = SceneObject::create("StageCover");
    o->setActive(false);
    auto& s = o->add<PatchCover>();
    s.patchReleaseWait = 0.5f;
    s.patchDieEventWait = 1.0f;
    s.isFinalPatch = true;
    s.enemies = 2;
    s.onPatchRelease.bind(recorder, "Note", engine::Value("StageCover released"));
    s.onPatchDie.bind(recorder, "Note", engine::Value("StageCover cleared"));
    s.onGameEnd.bind(recorder, "Note", engine::Value("StageCover game end"));
    const std::pair<const char*, size_t> placed[] = {{"CoverEnemy1", 2}, {"CoverEnemy2", 3}};
    for (const auto& [name, spot] : placed) {
        const engine::Vector3 at = level.spots[spot]->transform().position() + engine::Vector3{0.0f, 0.0f, 4.0f};
        if (SceneObject* e = placedEnemy(level, *o, name, at, *level.spots[spot]))
            e->find<CharacterHealth>()->onDieEvent.bind(s, "EnemyDied");
    }
}

Ref<SceneObject> winPanelOf(const StageLevel& level) {
    if (!level.hud) return {};
    const GamePlayUIController* hub = level.hud->findInChildren<GamePlayUIController>(true);
    return hub ? hub->winGamePanel : Ref<SceneObject>();
}

}  // namespace

ENGINE_METHODS(StageRecorder, Note)

ENGINE_SCENE(MissionStagesTest, Fixture, "the four kinds of mission stage with cover enemies fighting a target") {
    const StageLevel level = buildStageLevel();
    StageRecorder& recorder = SceneObject::create("StageRecorder")->add<StageRecorder>();
    PatchActivationController& b = stageB(level);
    stageA(level, b.object());
    stageScene(level, recorder);
    stageCover(level, recorder);
    greybox::viewCamera({0.0f, 14.0f, -18.0f}, {0.0f, 0.0f, 2.0f});
}

ENGINE_SCENE(MissionStagesDemo, Demo, "two stages of cover enemies released in turn, shot by a marksman, to the win") {
    const StageLevel level = buildStageLevel();
    PatchActivationController& b = stageB(level);
    PatchActivationController& a = stageA(level, b.object());
    if (level.player) level.player->add<TestMarksman>();
    auto& reporter = SceneObject::create("StageReporter")->add<StageReporter>();
    reporter.stages = {a.self(), b.self()};
    reporter.winPanel = winPanelOf(level);
    greybox::viewCamera({0.0f, 14.0f, -18.0f}, {0.0f, 0.0f, 2.0f});
}
