#pragma once
// On each rig object of a bot model: the looks that rig can take. When the rig starts it wears
// one at random (its mesh shown with its material, one of its heads shown and tinted with the
// rim glow) and tells its parents which, by the messages "SelectedMaterial" and "AddHeadIndex".
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "enemies/Rigs.h"

class RigsSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(RigsSelectionController, engine::Behaviour)

public:
    // Wears a random entry of TotalRigs (at start; only rigs that are shown start).
    void SetUpRandomRig();

    // Designer values
    engine::Color NPCFersenelColor{1.0f, 0.0f, 0.0f, 1.0f};   // rim glow ("_GlowColor") of the shown head
    std::vector<Rigs> TotalRigs;

protected:
    void onStart() override;
};
