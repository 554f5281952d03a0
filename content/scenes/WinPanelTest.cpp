// The win panel on its own: the HUD with the ads facade over the first campaign level, won with
// 12 kills of which 3 by head shot. A stand-in for the mission's last stage asks the HUD hub for
// the win panel 1 s after the start. The "WinPanel" run plays the panel from a fresh store as a
// player would: the counted reward, the XP rows, the rank-up from rank 1 to rank 2 with its
// continue, the button row.
#include "content/scenes/WinPanelWatch.h"
#include "engine/core/autopilot.h"
#include "engine/core/component.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"

namespace {

// What the mission's end does: the kills are counted, and the last stage asks for the win panel.
class MissionEndStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(MissionEndStandIn, engine::Behaviour)

public:
    int kills = 12;
    int headShots = 3;
    float winAfter = 1.0f;

    void Win() {
        Level::totalKills = kills;
        Level::headShots = headShots;
        if (GamePlayUIController* hub = GamePlayUIController::instance.find()) hub->ShowWinGamePanel();
    }

protected:
    void onStart() override { callLater("Win", winAfter); }
};

}  // namespace

ENGINE_METHODS(MissionEndStandIn, Win)

ENGINE_SCENE(WinPanelTest, Fixture, "the win panel of the first campaign level on its own") {
    engine::create("AppServices");
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL1");
    engine::create("HudHub");
    engine::SceneObject::create("MissionEnd")->add<MissionEndStandIn>();
}

namespace {

class WinPanelPilot : public engine::Autopilot {
public:
    void frameStart() override { watch.frameStart(); }
    void frameEnd() override { watch.frameEnd(); }

private:
    WinPanelWatch watch{"WinPanel"};
};

}  // namespace

ENGINE_AUTOPILOT(WinPanel, WinPanelPilot, "WinPanelTest: plays the win panel from a fresh store")
