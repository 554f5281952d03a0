#pragma once
// What the zombie survival's autopilots share: the player's hands (the survival rifle drawn,
// aimed at the nearest live zombie's chest), the button that ends the in-match lesson, taps made
// as a finger makes them, and the transcript of a run whose game log is off.
#include <vector>

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"

class AIMotorController;
class FPSPlayer;
class ZombieWaveManager;

namespace engine {
class SceneObject;
}

namespace zombie_pilot {

// The match's director and player; null while the scenes are not all in.
ZombieWaveManager* director();
FPSPlayer* player();

// Draws the AK47 once the first weapon is out (the menu's chosen gun comes first); true while it
// is the weapon in the hands.
bool drawRifle(FPSPlayer& player);
// Turns the view to the chest of the nearest live character of `characters` (seen from the
// camera); its distance, or a negative one when none is up.
float aimAtNearest(FPSPlayer& player, const std::vector<engine::Ref<AIMotorController>>& characters);
// Turns the view to the chest of the nearest live zombie; false when none is up.
bool aimAtNearestZombie(FPSPlayer& player);
// The button a player taps to end the in-match lesson that shows; null when none shows.
const engine::SceneObject* lessonButton();
// The quota of the director's running wave.
int quota(const ZombieWaveManager& director);

// A tap of a button as a finger makes it: a touch at the button's centre, down at one frame start
// and up at the next.
class Taps {
public:
    void tap(const engine::SceneObject& button);
    // Call at the frame start.
    void frameStart();
    bool busy() const { return phase != 0; }

private:
    static constexpr int finger = 9;  // a finger of its own, held by no touch control
    int phase = 0;                    // 1: down, 2: up (the click), 3: one frame's rest
    engine::Vector2 at;
};

// With the game log off (the golden runs), the game lines the match writes are written again
// through the runner's log, all but the player camera's two diagnostics of every frame and the
// drop-in's fade of the region names (a line a frame near the ground); with the log on it does
// nothing.
class Transcript {
public:
    Transcript();
    void echo();

private:
    engine::LogCapture capture;
};

}  // namespace zombie_pilot
