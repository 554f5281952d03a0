#include "enemies/RigsSelectionController.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

ENGINE_METHODS(RigsSelectionController, SetUpRandomRig)
ENGINE_FIELDS(RigsSelectionController, NPCFersenelColor, TotalRigs)
// A rig already shown when its bot starts wears its look before the bot's randomiser starts, so
// its entries go when the randomiser makes its new dictionary; content authors rigs off.
ENGINE_EXECUTION_ORDER(RigsSelectionController, -10)

void RigsSelectionController::onStart() { SetUpRandomRig(); }

void RigsSelectionController::SetUpRandomRig() {
    if (TotalRigs.empty()) return;
    const int variant = engine::Random::range(0, static_cast<int>(TotalRigs.size()));
    const Rigs& look = TotalRigs[static_cast<size_t>(variant)];
    // A variant without its body cannot be worn: nothing is shown or recorded.
    engine::Renderer* body = look.Mesh ? look.Mesh->find<engine::Renderer>() : nullptr;
    if (!body) return;
    look.Mesh->setActive(true);
    if (!look.RendererMaterial.empty())
        if (auto material = engine::Material::load(look.RendererMaterial)) body->setMaterial(std::move(material));

    int head = 0;
    engine::SceneObject* shownHead = nullptr;
    if (!look.HeadGroups.empty()) {
        head = engine::Random::range(0, static_cast<int>(look.HeadGroups.size()));
        shownHead = look.HeadGroups[static_cast<size_t>(head)].get();
        if (shownHead) shownHead->setActive(true);
    }

    engine::messageUp(object(), "SelectedMaterial", variant);
    engine::messageUp(object(), "AddHeadIndex", head);

    if (!shownHead || !shownHead->activeInHierarchy()) return;
    if (auto* face = shownHead->findInChildren<engine::SkinnedMeshRenderer>())
        face->propertyBlock().setColor("_GlowColor", NPCFersenelColor);
}
