// The third-person cover player: the hubs of the rig on one object with its animator, a rifle and
// a pistol with their muzzles; and the camera rig it looks through: a pivot, the camera holder and
// the main camera.
#include "content/templates/CoverRig.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/LadderControl.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"

namespace {

using engine::Ref;
using engine::SceneObject;

constexpr int rifleSlot = 1;

Ref<SceneObject> under(const char* name, SceneObject& parent, engine::Vector3 localPosition) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(localPosition);
    return o;
}

// A gun with its muzzle: the shot ray leaves `bulletspawn` along its forward axis.
Ref<SceneObject> gun(SceneObject& player, const char* name, engine::Vector3 localPosition, float barrel) {
    Ref<SceneObject> o = under(name, player, localPosition);
    cover_content::addModel(*o, "Box", {0.0f, 0.0f, barrel * 0.5f}, {0.06f, 0.12f, barrel}, "CoverGun",
                            {0.2f, 0.2f, 0.22f, 1.0f});
    auto& info = o->add<WeaponInfo>();
    info.bulletspawn = under("bulletspawn", *o, {0.0f, 0.0f, barrel})->transform();
    return o;
}

}  // namespace

void cover_content::addModel(SceneObject& parent, const char* mesh, engine::Vector3 localPosition,
                             engine::Vector3 scale, const char* material, engine::Color colour) {
    Ref<SceneObject> model = under("Model", parent, localPosition);
    model->transform().setLocalScale(scale);
    auto& renderer = model->add<engine::MeshRenderer>();
    renderer.setMesh(mesh);
    std::shared_ptr<engine::Material> shared = engine::Material::find(material);
    if (!shared) {
        shared = engine::Material::create(material);
        shared->setColor("_Color", colour);
    }
    renderer.setMaterial(shared);
}

ENGINE_TEMPLATE(CoverPlayer) {
    root.setTag("Player");
    cover_content::addModel(root, "Capsule", {0.0f, 0.9f, 0.0f}, {0.6f, 0.9f, 0.6f}, "CoverPlayerBody",
                            {0.35f, 0.45f, 0.3f, 1.0f});
    auto& input = root.add<InputControl>();
    input.AssignInput = true;
    input.menueStats = MenueSelectionStats::Shared();
    root.add<AnimStates>();
    root.add<CoverSystemControl>();
    auto& weapons = root.add<WeaponControl>();
    root.add<IKControl>();
    root.add<Health>();
    root.add<GlobalVars>();
    root.add<Limiter>();
    root.add<LadderControl>();
    root.add<engine::Animator>().setController("CoverPlayerTest");

    Ref<SceneObject> rifle = gun(root, "Rifle", {0.25f, 1.35f, 0.35f}, 0.7f);
    gun(root, "Pistol", {0.2f, 0.95f, -0.1f}, 0.2f);
    weapons.CurrentSlot = rifleSlot;
    weapons.CurrentGun = rifle;
}

ENGINE_TEMPLATE(CoverCameraRig) {
    Ref<SceneObject> pivot = under("Pivot", root, {0.0f, 1.6f, 0.0f});
    Ref<SceneObject> holder = under("CamHolder", *pivot, {0.5f, 0.0f, -2.5f});
    Ref<SceneObject> camera = SceneObject::create("Main Camera", *holder);
    camera->setTag("MainCamera");
    camera->add<engine::Camera>();
}

Ref<SceneObject> cover_content::createCoverRig(engine::Vector3 position) {
    Ref<SceneObject> rig = engine::create("CoverCameraRig", position, engine::Quaternion::identity());
    Ref<SceneObject> player = engine::create("CoverPlayer", position, engine::Quaternion::identity());
    if (!rig || !player) return player;
    rig->setName("CoverCameraRig");
    player->setName("CoverPlayer");
    if (GlobalVars* vars = player->find<GlobalVars>()) {
        vars->cam = rig;
        vars->Mcamera = rig->findInChildren<engine::Camera>(true);  // a scene being built is not live yet
    }
    return player;
}
