// The cover mission autopilots: "CoverMission" plays the mission through the touch controls and
// quits a second after the win panel shows; "CoverMissionWin" plays it the same way, then plays
// the win panel through its reward, XP breakdown and rank-up to the button row.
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
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/PlayerMovementController.h"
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

void MissionDriver::frameStart() {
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
    if (best) {
        const engine::Vector3 target = best->position();
        pivot->lookAt(target);
        if (const engine::Camera* camera = input->Mcamera.get())
            for (int i = 0; i < 3; ++i)
                pivot->setRotation(engine::Quaternion::lookRotation(target - camera->transform().position()));
    }
    if (best && !holding) {
        touch(1, "AimBtn", true);
        touch(2, "FireBtn", true);
        holding = true;
    }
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
