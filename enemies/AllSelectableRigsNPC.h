#pragma once
// The look randomiser of a bot or avatar model: at start it shows one of its rigs at random,
// hides the others, tints the shown rig's body with the rim glow and records the look
// ("MainRig" into AllRigs, "RigMaterial" into that rig's TotalRigs, "HeadMesh" into its
// HeadGroups) for the lobby and the result scene to dress an avatar the same way.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"

class AllSelectableRigsNPC : public engine::Behaviour {
    ENGINE_COMPONENT(AllSelectableRigsNPC, engine::Behaviour)

public:
    // Reached by the messages "SelectedMaterial" and "AddHeadIndex" that the shown rig sends up
    // its parents: set or replace "RigMaterial" and "HeadMesh".
    void SelectedMaterial(int index);
    void AddHeadIndex(int index);

    // Designer values
    engine::Color NPCFersenelColor{1.0f, 0.0f, 0.0f, 1.0f};   // rim glow ("_GlowColor") of the shown rig
    bool IsCompanion = false;                                  // marks companion looks; kept as data
    std::vector<engine::Ref<engine::SceneObject>> AllRigs;     // the complete body rigs, one shown

    // The chosen look: made anew at start holding "MainRig"; the shown rig adds the other two
    // once it starts. Empty when there was no rig to show.
    std::map<std::string, int> RigConfigSettings;

protected:
    void onStart() override;
};
