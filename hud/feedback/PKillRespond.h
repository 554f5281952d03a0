#pragma once
// One kill-feed row: killer, weapon icon and victim, shown for `stayTime` and then faded out.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class PlayerKillsResponder;

class PKillRespond : public engine::Behaviour {
    ENGINE_COMPONENT(PKillRespond, engine::Behaviour)

public:
    // Fills the row. A kill on the player's side reads killer left, victim right; any other kill
    // reads the other way round. Each name takes a colour of its own role.
    void ShowPlayerKillResponder(const std::string& killer, const std::string& victim,
                                 engine::Ref<PlayerKillsResponder> controller, bool myTeamMember);
    // Reached by name: fade out, then switch off.
    void DisableMe();
    void DeactivateMe();

    engine::Ref<engine::Image> weaponImg;
    engine::Ref<engine::Text> killerName;  // left label
    engine::Ref<engine::Text> killsName;   // right label
    std::vector<engine::Color> killerColors;
    std::vector<engine::Color> killsColors;
    std::vector<std::string> weaponSprites;
    float stayTime = 7.0f;
    engine::Ref<PlayerKillsResponder> respondController;
};
