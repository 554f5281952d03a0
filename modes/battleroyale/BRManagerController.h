#pragma once
// The battle royale's kill book: one row per name that killed or died (the player is "you", the
// zone "Zone", the bots their names), each with its kills, deaths and ratio. It also shows the
// revive panel after the player's death (the scene binds that death to ShowRevivePanel(true)).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "modes/botmatch/PlayerBlockFFA.h"

namespace engine {
class SceneObject;
}

class BRManagerController : public engine::Behaviour {
    ENGINE_COMPONENT(BRManagerController, engine::Behaviour)

public:
    static inline engine::Instance<BRManagerController> instance;  // taken at wake, the latest wins

    static constexpr const char* playerRowName = "you";
    static constexpr const char* zoneRowName = "Zone";
    static constexpr float revivePanelDelay = 2.0f;  // s (scaled) after the death

    // One kill to the killer's row and one death to the killed one's, each row found by its exact
    // name or appended; both ratios refreshed.
    void AddKillInfo(const std::string& KillerName, const std::string& KilledName);
    // Writes "Showing Revive Panel"; true shows the panel 2 s later, false hides it at once; both
    // log "Battleroyale_UserDied".
    void ShowRevivePanel(bool status);
    void RevivePanelDelayedShow();

    // The row of that exact name; null when there is none.
    const PlayerBlockFFA* FindRecord(const std::string& name) const;

    engine::Ref<engine::SceneObject> RevivePanel;
    std::vector<PlayerBlockFFA> PlayerRecords;

private:
    PlayerBlockFFA& RecordOf(const std::string& name);
};
