#pragma once
// One kill-streak banner: a flare opens, the streak picture bounces in, and after `stayTime` the
// banner closes the other way round, fades and switches itself off.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class KillStreaksController;

class KillStreaksComponent : public engine::Behaviour {
    ENGINE_COMPONENT(KillStreaksComponent, engine::Behaviour)

public:
    void ShowPlayerKillResponder(engine::Ref<KillStreaksController> controller);
    void SetStreakName(const std::string& name);
    // Reached by name: close, then switch off.
    void DisableMe();
    void DeactivateMe();

    engine::Ref<engine::Image> flarePng;
    engine::Ref<engine::Image> streakPng;
    std::vector<std::string> streaksPngs;  // sprite names, one drawn per show
    engine::Ref<engine::Text> streakName;
    engine::Ref<KillStreaksController> respondController;
    float stayTime = 3.0f;
};
