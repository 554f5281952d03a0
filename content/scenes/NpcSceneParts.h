#pragma once
// What the NPC scenes share: their log lines, the arena (a 60 x 60 m floor, a 3 m wall across
// x in [-6, 6] at z = 0 and a low wall at (16, -10)), the first-person player rig with its
// services, patrol paths, characters made from their templates and the autopilots' step loop.
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class AIMotorController;
class FPSPlayer;
class MWaypointGroup;
namespace engine {
class Transform;
}
namespace gameplay_content {
struct ServicesOptions;
}

namespace npc_scene {

inline constexpr int wallLayer = 9;

// A log line of a scene driver, formatted on the stack.
template <class... A>
void say(const char* format, A... args) {
    char line[192];
    std::snprintf(line, sizeof line, format, args...);
    engine::logInfo(std::string_view(line));
}

// The floor (with `runway`, also an 80 x 12 m runway east of it at z = -20) and both walls;
// returns the tall wall.
engine::Ref<engine::SceneObject> buildArena(bool runway);

// The HUD, the player core services and the player rig at (0, 0, -20) with its weapon camera and
// the gameplay services placed with `options`; none when the rig template is missing.
struct PlayerParts {
    engine::Ref<engine::SceneObject> rig, gameplayServices;
};
PlayerParts buildPlayer(const gameplay_content::ServicesOptions& options);

engine::Ref<MWaypointGroup> path(const char* name, std::initializer_list<std::pair<const char*, engine::Vector3>> points);

// The motor of a copy of `templateName` (inactive as authored), named `name`.
AIMotorController* copyOf(const char* templateName, const char* name, engine::Vector3 at, float yaw);

engine::Ref<AIMotorController> activate(AIMotorController& motor);

// A copy of `templateName` set up by `setUp` and then activated, as spawners do.
template <class F>
engine::Ref<AIMotorController> npc(const char* templateName, const char* name, engine::Vector3 at, float yaw,
                                   F&& setUp) {
    AIMotorController* motor = copyOf(templateName, name, at, yaw);
    if (!motor) return {};
    setUp(*motor);
    return activate(*motor);
}

// An autopilot that takes the first-person player through numbered steps, one at a time. Each
// frame once the player and his walker are there, `runStep` works on the current step (from 0)
// with the walker's transform as the body to move and the scene time; the next step begins on the
// frame after it returns true. Frames before the player is there run no step.
class PlayerStepPilot : public engine::Autopilot {
public:
    void frameStart() final;

protected:
    virtual bool runStep(int step, FPSPlayer& player, engine::Transform& body, float now) = 0;

private:
    int currentStep = 0;
};

}  // namespace npc_scene
