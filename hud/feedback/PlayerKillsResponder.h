#pragma once
// The kill feed of the bot matches and the battle royale: each death takes the next row of a
// pooled ring, fades it in on top and slides the older rows down.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/math/vector2.h"

namespace engine {
class UiGroup;
}

class PlayerKillsResponder : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerKillsResponder, engine::Behaviour)

public:
    // The feed of the running scene (the last one woken).
    static inline engine::Instance<PlayerKillsResponder> instance{"instance", "kill feed row skipped"};

    // `myTeamMember`: the killer is on the player's side. Before the pool holds the next row the
    // death is not shown (a warning line says so).
    void AddNewKillRespond(const std::string& killerName, const std::string& killsName, bool myTeamMember);
    // Every row switched off goes back to the default place.
    void ResetPoolItemsToDefault();

    engine::Ref<engine::SceneObject> responderPrefab;  // row: canvas group plus PKillRespond
    std::vector<engine::Ref<engine::UiGroup>> pooledResponders;
    std::vector<engine::Ref<engine::UiGroup>> responders;  // rows announced so far
    engine::Vector2 defaultAnchoredPosition;
    int initialPoolSize = 10;
    int currentPooledIndex = 0;

protected:
    void onStart() override;

private:
    engine::Routine FillPool();
};
