// The cover mission autopilots: "CoverMission" plays the mission through the touch controls (in
// cover while no enemy is alive) and
// quits a second after the win panel shows; "CoverMissionWin" plays it the same way, then plays
// the win panel through its reward, XP breakdown and rank-up to the button row; "CoverMissionLose"
// plays it without healing, dies and leaves through the lose panel.
#include "content/scenes/match/CoverMissionPilot.h"

#include <string>

#include "content/scenes/WinPanelWatch.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"
#include "hud/GamePlayUIController.h"
#include "hud/MedicButton.h"
#include "missions/CharacterHealth.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/killcam/GameEffectsController.h"

namespace cover_mission {

namespace {

// The centre of a touch control of the HUD, in screen points; none when the HUD lacks it.
bool centreOf(const char* control, engine::Vector2& out) {
    const std::string path = std::string("TouchControls/") + control;
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i)
            if (engine::Transform* t = engine::Scenes::at(s).root(i).transform().find(path))
                if (const auto* rect = t->object().find<engine::UiRect>()) {
                    out = rect->worldCentre();
                    return true;
                }
    return false;
}

}  // namespace

void MissionDriver::touch(int finger, const char* control, bool down) {
    engine::Vector2 at;
    if (centreOf(control, at)) engine::Input::source().touch(finger, at, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended);
}

bool MissionDriver::winPanelShown() {
    const GamePlayUIController* hub = GamePlayUIController::instance.get();
    return hub && hub->winGamePanel && hub->winGamePanel->activeInHierarchy();
}

// A player answers the medic hint with a tap on the medic button, while a kit is left.
void MissionDriver::healWhenHinted() {
    if (medicTapFrames == 1) {
        engine::Input::source().touch(3, medicAt, engine::TouchPhase::Began);
        medicTapFrames = 2;
        return;
    }
    if (medicTapFrames == 2) {
        engine::Input::source().touch(3, medicAt, engine::TouchPhase::Ended);
        medicTapFrames = 0;
        return;
    }
    const InputControl* input = InputControl::instance.get();
    const Health* health = input ? input->Health_Script.get() : nullptr;
    if (!health || !health->alive || !health->MedicNotification || !health->MedicNotification->activeInHierarchy()) return;
    const MedicButton* medic = engine::findFirstOfType<MedicButton>();
    if (!medic || medic->currentQuanity <= 0 || !medic->object().activeInHierarchy()) return;
    medicAt = medic->object().find<engine::UiRect>()->worldCentre();
    medicTapFrames = 1;
}

void MissionDriver::frameStart() {
    if (heals) healWhenHinted();
    const InputControl* input = InputControl::instance.get();
    engine::SceneObject* rig = engine::findObject("CoverCameraRig");
    engine::Transform* pivot = rig ? rig->transform().find("Pivot") : nullptr;
    if (!input || !pivot) return;
    if (GameEffectsController::isPlayingFinalBullet) {
        if (holding) {
            touch(1, "AimBtn", false);
            touch(2, "FireBtn", false);
            holding = false;
        }
        return;
    }
    // The nearest cover enemy still alive.
    const engine::Vector3 from = input->transform().position();
    engine::Transform* best = nullptr;
    float bestDistance = 0.0f;
    enemies.clear();
    engine::findAllOfType(enemies);
    for (PlayerMovementController* enemy : enemies) {
        const CharacterHealth* health = enemy->object().find<CharacterHealth>();
        engine::Transform* body = enemy->transform().find("Body");
        if (!health || health->Health <= 0 || !body) continue;
        const float d = (body->position() - from).magnitude();
        if (!best || d < bestDistance) {
            best = body;
            bestDistance = d;
        }
    }
    // The gun aims where the main camera looks, and the camera sits off the pivot: the pivot turns
    // until the camera's own line of sight meets the target.
    // The rig's yaw and pitch take the new view, so it holds the view as a player's look leaves it.
    if (best) {
        const engine::Vector3 target = best->position();
        pivot->lookAt(target);
        if (const engine::Camera* camera = input->Mcamera.get())
            for (int i = 0; i < 3; ++i)
                pivot->setRotation(engine::Quaternion::lookRotation(target - camera->transform().position()));
        if (CameraRig* view = rig->find<CameraRig>()) {
            const engine::Vector3 euler = pivot->localEuler();
            view->newY = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
            view->newX = euler.y > 180.0f ? euler.y - 360.0f : euler.y;
        }
    }
    if (!best && holding) {  // nobody left to shoot at until the next stage comes
        touch(1, "AimBtn", false);
        touch(2, "FireBtn", false);
        holding = false;
    }
    if (best && !holding) {
        touch(1, "AimBtn", true);
        touch(2, "FireBtn", true);
        holding = true;
    }
    takeCoverBetweenStages(*input, best != nullptr);
}

// While no enemy is alive the player waits in cover, when there is one in reach; the next enemy
// brings it out to fight. Each change is one tap of the HUD's cover button.
void MissionDriver::takeCoverBetweenStages(const InputControl& input, bool enemyInSight) {
    if (coverTapFrames == 1) {
        touch(4, "TakeCoverBtn", false);
        coverTapFrames = 0;
        return;
    }
    const CoverSystemControl* cover = input.Cover_Script.get();
    const Health* health = input.Health_Script.get();
    if (!cover || (health && !health->alive)) return;
    const bool wanted = !enemyInSight && cover->Coverhit.object;
    if (cover->Cover == wanted || (wanted && winPanelShown())) return;
    touch(4, "TakeCoverBtn", true);
    coverTapFrames = 1;
}

}  // namespace cover_mission

namespace {

// Plays the mission and quits a second after the win panel shows.
class CoverMissionPilot : public engine::Autopilot {
public:
    void frameStart() override { driver.frameStart(); }

    void frameEnd() override {
        if (quitAt >= 0.0 || !cover_mission::MissionDriver::winPanelShown()) {
            if (quitAt >= 0.0 && engine::unscaledTime() >= quitAt) engine::App::quit();
            return;
        }
        engine::logInfo("[CoverMission] win panel shown");
        quitAt = engine::unscaledTime() + 1.0;
    }

private:
    cover_mission::MissionDriver driver;
    double quitAt = -1.0;
};

}  // namespace

ENGINE_AUTOPILOT(CoverMission, CoverMissionPilot,
                 "LevelLaunch level=CoverL1: aims at the nearest cover enemy and fires until the final bullet, "
                 "then quits a second after the win panel")

namespace {

// Plays the mission, then the win panel as a player would, and quits 1 s after its button row.
class CoverMissionWinPilot : public engine::Autopilot {
public:
    void frameStart() override {
        driver.frameStart();
        watch.frameStart();
    }
    void frameEnd() override { watch.frameEnd(); }

private:
    cover_mission::MissionDriver driver;
    WinPanelWatch watch{"CoverMissionWin"};
};

}  // namespace

ENGINE_AUTOPILOT(CoverMissionWin, CoverMissionWinPilot,
                 "LevelLaunch level=CoverL1: plays the mission as CoverMission does, then the win panel's reward, "
                 "XP rows and rank-up to the button row")

namespace {

// Plays the mission as CoverMission does but never uses the medic kit, so the enemies kill the
// player; then waits for the lose panel, taps its leave button and quits a second after the menu
// has loaded.
class CoverMissionLosePilot : public engine::Autopilot {
public:
    void frameStart() override {
        driver.frameStart();
        if (tapFrames == 1) engine::Input::source().touch(7, tapAt, engine::TouchPhase::Began);
        if (tapFrames == 2) engine::Input::source().touch(7, tapAt, engine::TouchPhase::Ended);
        if (tapFrames > 0 && ++tapFrames > 2) tapFrames = 0;
    }

    void frameEnd() override {
        const InputControl* input = InputControl::instance.get();
        const Health* health = input ? input->Health_Script.get() : nullptr;
        if (health && !health->alive && !deathSeen) {
            deathSeen = true;
            engine::logInfo("[CoverMissionLose] the player died");
        }
        const GamePlayUIController* hub = GamePlayUIController::instance.get();
        if (!panelSeen && hub && hub->loosePanel && hub->loosePanel->activeInHierarchy()) {
            panelSeen = true;
            engine::logInfo("[CoverMissionLose] lose panel shown");
            leaveAt = engine::unscaledTime() + 1.0;
        }
        if (panelSeen && leaveAt >= 0.0 && engine::unscaledTime() >= leaveAt && hub && hub->loosePanel) {
            leaveAt = -1.0;
            if (const engine::Transform* leave = hub->loosePanel->transform().find("LeaveBtn")) {
                tapAt = leave->object().find<engine::UiRect>()->worldCentre();
                tapFrames = 1;
                engine::logInfo("[CoverMissionLose] leave tapped");
            }
        }
        if (quitAt < 0.0 && panelSeen && engine::Scenes::byName("MainMenue")) {
            engine::logInfo("[CoverMissionLose] back in the menu");
            quitAt = engine::unscaledTime() + 1.0;
        }
        if (quitAt >= 0.0 && engine::unscaledTime() >= quitAt) engine::App::quit();
    }

private:
    cover_mission::MissionDriver driver{false};
    bool deathSeen = false, panelSeen = false;
    double leaveAt = -1.0, quitAt = -1.0;
    int tapFrames = 0;
    engine::Vector2 tapAt;
};

}  // namespace

ENGINE_AUTOPILOT(CoverMissionLose, CoverMissionLosePilot,
                 "LevelLaunch level=CoverL1: plays the mission as CoverMission does without the medic kit until the "
                 "enemies kill the player, then leaves through the lose panel to the menu and quits a second later")
