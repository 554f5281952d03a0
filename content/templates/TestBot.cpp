// "TestBot": a bot model with random looks and a name. Three complete rigs, authored off, of
// which the bot shows one at start: a trooper (capsule body), a heavy (cylinder) and a scout
// (box); each rig wears one of two cloths on its body, the first with a choice of two heads (a
// cap or a helmet), the second bare-headed. A name label floats above it with five names.
// "TestBotActiveRig" is the same bot with its first rig authored on, so that rig wears its look
// before the bot's randomiser starts and its cloth and head entries are lost from the record.
#include <string>

#include "content/templates/TestBot.h"

#include "content/scenes/greybox.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/EnemyName.h"
#include "enemies/RigsSelectionController.h"

namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

struct RigLook {
    const char* name;
    const char* mesh;
    Vector3 size;
    const char* cloths[2];
    Color colors[2];
};

const RigLook kRigs[] = {
    {"Trooper", "Capsule", {0.7f, 0.9f, 0.7f}, {"BotClothOlive", "BotClothSand"},
     {{0.35f, 0.42f, 0.22f, 1}, {0.76f, 0.66f, 0.46f, 1}}},
    {"Heavy", "Cylinder", {0.85f, 0.9f, 0.85f}, {"BotClothSlate", "BotClothRust"},
     {{0.33f, 0.37f, 0.42f, 1}, {0.6f, 0.3f, 0.18f, 1}}},
    {"Scout", "Box", {0.55f, 1.8f, 0.4f}, {"BotClothNavy", "BotClothMaroon"},
     {{0.15f, 0.2f, 0.4f, 1}, {0.45f, 0.12f, 0.16f, 1}}},
};

// A part drawn by a skinned renderer (the rim glow goes on skinned renderers).
Ref<SceneObject> skinned(SceneObject& parent, const char* name, const char* mesh, Vector3 size, Vector3 at,
                         const char* material, Color color) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(at);
    o->transform().setLocalScale(size);
    auto& r = o->add<engine::SkinnedMeshRenderer>();
    r.setMesh(mesh);
    r.setMaterial(greybox::material(material, color));
    return o;
}

}  // namespace

AllSelectableRigsNPC& bot_looks::buildRigs(SceneObject& root) {
    auto& looks = root.add<AllSelectableRigsNPC>();
    for (const RigLook& look : kRigs) {
        Ref<SceneObject> rig = SceneObject::create(std::string("Rig ") + look.name, root);
        auto& selection = rig->add<RigsSelectionController>();
        Ref<SceneObject> body = skinned(*rig, "Body", look.mesh, look.size, {0, 0.9f, 0}, look.cloths[0], look.colors[0]);
        greybox::material(look.cloths[1], look.colors[1]);
        Rigs capped{body, look.cloths[0], {}};
        capped.HeadGroups.push_back(
            skinned(*rig, "Head Cap", "Sphere", {0.34f, 0.34f, 0.34f}, {0, 1.98f, 0}, "BotSkin", {0.8f, 0.62f, 0.5f, 1}));
        capped.HeadGroups.push_back(
            skinned(*rig, "Head Helmet", "Box", {0.4f, 0.36f, 0.4f}, {0, 2.0f, 0}, "BotHelmet", {0.25f, 0.3f, 0.22f, 1}));
        for (const auto& head : capped.HeadGroups) head->setActive(false);
        selection.TotalRigs = {capped, Rigs{body, look.cloths[1], {}}};
        rig->setActive(false);
        looks.AllRigs.push_back(rig);
    }
    return looks;
}

namespace {

void buildTestBot(SceneObject& root, bool firstRigOn) {
    AllSelectableRigsNPC& looks = bot_looks::buildRigs(root);
    if (firstRigOn) looks.AllRigs.front()->setActive(true);

    Ref<SceneObject> label = SceneObject::create("Name Label", root);
    label->transform().setLocalPosition({0, 2.5f, 0});
    auto& text = label->add<engine::Text3D>();
    text.text = "Bot";
    text.size = 0.35f;
    auto& name = label->add<EnemyName>();
    name.Nametxt = text;
    name.RandonName = {"Viper", "Nomad", "Rook", "Jackal", "Falcon"};
}

}  // namespace

ENGINE_TEMPLATE(TestBot) { buildTestBot(root, false); }
ENGINE_TEMPLATE(TestBotActiveRig) { buildTestBot(root, true); }
