// The mission finish's director on a small yard: the cover player's rig, whose main camera carries
// a camera director and the radial blur, the slow-motion director with its overlay and the
// magazine close-up (two effects, an unscaled clip whose events play them, the close-up's camera
// "MagCam"), a time-scale switch, the damage indicators, the cover HUD hub, the kill camera, a
// cover enemy, a robot gun and a recorder listening for the final bullet, and a weapon stand-in
// whose killing shot the director takes over.
// Its autopilot plays a stage beat, pauses the game during a second one, then fires the final
// bullet on the rifle level, printing the time scale and fixed step every quarter second.
#include "content/scenes/SlowMoDirectorTest.h"

#include <string>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/MissionFinish.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverenemies/RoboFire.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/killcam/BulletLaunchController.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/TimeScaleController.h"

ENGINE_METHODS(FinalBulletRecorder, DisableHud)

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

void slowMoDirectorTestSay(const std::string& text) { engine::logInfo("[SlowMoDirectorTest] " + text); }

}  // namespace

void FinalShotStandIn::FireFinalBullet() {
    GameEffectsController* director = GameEffectsController::instance.get();
    SceneObject* target = engine::findObject("Target");
    SceneObject* launch = engine::findObject("LaunchPoint");
    if (!director || !target || !launch) return;
    engine::Hit hit;
    hit.point = target->transform().position() + Vector3{0.0f, 1.0f, 0.0f};
    hit.collider = target->find<engine::Collider>();
    hit.object = *target;
    hit.transform = target->transform();
    hit.distance = (hit.point - launch->transform().position()).magnitude();
    onKillEvent = std::make_shared<engine::EventList<>>();
    onKillEvent->add(
        [this] {
            ++kills;
            slowMoDirectorTestSay("kill dealt");
        },
        self());
    BulletLaunchController::isBulletLaunched = true;
    slowMoDirectorTestSay("final bullet fired");
    startRoutine(director->LookForSlowBullet(launch->transform(), hit, onKillEvent));
}

void FinalBulletRecorder::onStart() {
    if (GameEffectsController* director = GameEffectsController::instance.get())
        director->onPlayingFinalBullet.add(*this, &FinalBulletRecorder::DisableHud);
}

void FinalBulletRecorder::DisableHud() {
    ++raised;
    slowMoDirectorTestSay("final bullet started");
}

namespace {

Ref<SceneObject> buildDirector(SceneObject& services) {
    // The cover player stands by for the enemy's motor (its HUD marker follows the player's aim);
    // its rig's main camera gets the camera director and the blur.
    Ref<SceneObject> player = cover_content::createCoverRig({3.0f, 0.0f, -9.0f});
    GlobalVars* vars = player ? player->find<GlobalVars>() : nullptr;
    engine::Camera* camera = vars ? vars->Mcamera.get() : nullptr;
    GameEffectsController* director = services.findInChildren<GameEffectsController>(true);
    if (!camera || !director) return player;
    engine::VirtualCamera* magCam = cover_content::buildFinishDirector(*director, *camera);
    cover_content::buildKillCamera(*camera, magCam);

    Ref<SceneObject> timeScale = SceneObject::create("TimeScale");
    timeScale->add<TimeScaleController>().slowTimeScale = 0.05f;
    return player;
}

void buildSubscribers(SceneObject* player) {
    using namespace cover_enemy_content;
    const MotorLevel level = buildMotorLevel(10.0f);
    Ref<SceneObject> shooter = cover_content::placed("Shooter", {0.0f, 0.0f, -8.0f});
    shooter->add<FinalShotStandIn>();
    cover_content::placed("LaunchPoint", {0.0f, 1.5f, -7.5f});
    Ref<SceneObject> target = cover_content::placed("Target", {0.0f, 0.0f, 7.5f});
    target->add<engine::BoxCollider>().setSize({0.8f, 1.8f, 0.4f});
    cover_content::addModel(*target, "Box", {0.0f, 0.9f, 0.0f}, {0.8f, 1.8f, 0.4f}, "CoverDummy",
                            {0.7f, 0.55f, 0.4f, 1.0f});

    engine::Transform* enemyTarget = player ? &player->transform() : &shooter->transform();
    if (Ref<SceneObject> enemy = stageEnemy("CoverEnemy", {-6.0f, 0.0f, 6.0f}, *level.manager, level.spots[0].get(),
                                            playerMoveState::Idle, {playerMoveState::Idle}, enemyTarget))
        enemy->setActive(true);

    Ref<SceneObject> robot = cover_content::placed("Robot", {6.0f, 0.0f, 6.0f});
    auto& gun = robot->add<RoboFire>();
    gun.FireTime = -1.0f;  // an idle gun: it only listens for the final bullet
    gun.hudNavigationPivot = cover_content::part("RobotHudPivot", *robot, {0.0f, 2.2f, 0.0f});
    gun.playerFocusEffect = cover_content::part("RobotFocus", *robot, {0.0f, 1.0f, 0.0f});
    cover_content::addModel(*robot, "Box", {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, "CoverEnemyBlock",
                            {0.4f, 0.42f, 0.46f, 1.0f});

    SceneObject::create("FinalBulletRecorder")->add<FinalBulletRecorder>();
}

}  // namespace

ENGINE_SCENE(SlowMoDirectorTest, Fixture,
             "the mission finish's director: stage beats, a pause during one, the final bullet's close-up") {
    engine::create("CoverHudHub");
    const Ref<SceneObject> services = SceneObject::create("Services");
    cover_content::buildCoverServices(*services);
    const Ref<SceneObject> player = buildDirector(*services);
    buildSubscribers(player.get());
}

namespace {

// A stage beat at 1 s; a second beat at 4 s paused at 4.1 s and resumed at 6 s; at 10 s the final
// bullet on the rifle level. Every quarter second of real time: the time scale and fixed step.
class SlowMoDirectorPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const int f = script.begin();
        GameEffectsController* director = GameEffectsController::instance.get();
        if (!director) return;
        if (f == 60 || f == 240) {
            slowMoDirectorTestSay("stage beat");
            director->LookForEffectIndependent();
        }
        if (f == 246) {
            slowMoDirectorTestSay("pause");
            engine::setTimeScale(0.0f);
        }
        if (f == 360) {
            slowMoDirectorTestSay("resume");
            engine::setTimeScale(1.0f);
        }
        if (f == 600) {
            director->playLastMagAnimation = true;
            if (SceneObject* shooter = engine::findObject("Shooter"))
                if (auto* weapon = shooter->find<FinalShotStandIn>()) weapon->FireFinalBullet();
        }
    }

    void frameEnd() override {
        const auto f = engine::frameCount();
        if (f % 15 != 0) return;
        slowMoDirectorTestSay(engine::format("t={0:F2} scale={1:F4} step={2:F6}", static_cast<double>(f) / 60.0,
                           engine::timeScale(), engine::fixedStep()));
    }

private:
    cover_content::KeyScript script;
};

}  // namespace

ENGINE_AUTOPILOT(SlowMoDirectorScript, SlowMoDirectorPilot,
                 "SlowMoDirectorTest: a stage beat, a paused beat, then the final bullet on the rifle level")
