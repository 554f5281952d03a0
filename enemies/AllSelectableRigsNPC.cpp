#include "enemies/AllSelectableRigsNPC.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

ENGINE_METHODS(AllSelectableRigsNPC, SelectedMaterial, AddHeadIndex)
ENGINE_FIELDS(AllSelectableRigsNPC, NPCFersenelColor, IsCompanion, AllRigs)

void AllSelectableRigsNPC::onStart() {
    RigConfigSettings = {};
    if (AllRigs.empty()) return;
    const int chosen = engine::Random::range(0, static_cast<int>(AllRigs.size()));
    for (size_t i = 0; i < AllRigs.size(); ++i)
        if (AllRigs[i] && static_cast<int>(i) != chosen) AllRigs[i]->setActive(false);
    engine::SceneObject* rig = AllRigs[static_cast<size_t>(chosen)].get();
    // A destroyed rig shows nothing, so no look is recorded.
    if (!rig) return;
    RigConfigSettings["MainRig"] = chosen;
    // Shown after the dictionary exists: a rig that was off starts later and records into it.
    rig->setActive(true);
    if (auto* body = rig->findInChildren<engine::SkinnedMeshRenderer>())
        body->propertyBlock().setColor("_GlowColor", NPCFersenelColor);
}

void AllSelectableRigsNPC::SelectedMaterial(int index) { RigConfigSettings["RigMaterial"] = index; }

void AllSelectableRigsNPC::AddHeadIndex(int index) { RigConfigSettings["HeadMesh"] = index; }
