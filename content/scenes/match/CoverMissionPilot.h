#pragma once
// Plays a cover mission as a player would, for the mission autopilots: each frame the camera rig
// turns to the "Body" hit box of the nearest living cover enemy (its pivot at once, and the rig's
// yaw and pitch to that view, so the rig holds it), and the aim and fire buttons are
// held by touches, until the final bullet plays. While no enemy is alive, the buttons are let go
// and the player waits in cover at the surface ahead. When the medic hint shows, the driver taps
// the HUD's medic button, unless it was told not to heal.
#include <vector>

#include "engine/math/vector2.h"

class InputControl;
class PlayerMovementController;

namespace cover_mission {

class MissionDriver {
public:
    explicit MissionDriver(bool usesMedicKits = true) : heals(usesMedicKits) {}

    // At the start of each frame: aims, heals and holds or lets go of the buttons.
    void frameStart();
    // The HUD hub's win panel shows.
    static bool winPanelShown();

private:
    void touch(int finger, const char* control, bool down);
    void healWhenHinted();
    void takeCoverBetweenStages(const InputControl& input, bool enemyInSight);
    bool heals;
    bool holding = false;
    int medicTapFrames = 0;  // 1: touch down this frame, 2: lift it
    int coverTapFrames = 0;  // 1: the cover button's touch is down, lift it
    engine::Vector2 medicAt;
    std::vector<PlayerMovementController*> enemies;  // reused each frame
};

}  // namespace cover_mission
