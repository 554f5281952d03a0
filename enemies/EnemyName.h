#pragma once
// The name label of an NPC: each time it is enabled it shows one name of its list at random, so
// a reused NPC comes back under a new name.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Text3D;
}

class EnemyName : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyName, engine::Behaviour)

public:
    engine::Ref<engine::Text3D> Nametxt;   // the label; none: the name is drawn but not shown
    std::vector<std::string> RandonName;   // empty: the label stays as authored
    int currentname = 0;                   // index of the name shown

protected:
    void onEnable() override;
};
