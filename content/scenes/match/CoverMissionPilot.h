#pragma once
// Plays a cover mission as a player would, for the mission autopilots: each frame the camera rig
// turns to the "Body" hit box of the nearest living cover enemy, and the aim and fire buttons are
// held by touches, until the final bullet plays.
#include <vector>

class PlayerMovementController;

namespace cover_mission {

class MissionDriver {
public:
    // At the start of each frame: aims and holds or lets go of the buttons.
    void frameStart();
    // The HUD hub's win panel shows.
    static bool winPanelShown();

private:
    void touch(int finger, const char* control, bool down);
    bool holding = false;
    std::vector<PlayerMovementController*> enemies;  // reused each frame
};

}  // namespace cover_mission
