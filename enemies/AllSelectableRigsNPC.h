#pragma once
// The look randomiser of a bot or avatar model: its rig objects and the look it recorded
// ("MainRig" into AllRigs, "RigMaterial" into that rig's TotalRigs, "HeadMesh" into its HeadGroups).
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"

class AllSelectableRigsNPC : public engine::Behaviour {
    ENGINE_COMPONENT(AllSelectableRigsNPC, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::SceneObject>> AllRigs;
    std::map<std::string, int> RigConfigSettings;
};
