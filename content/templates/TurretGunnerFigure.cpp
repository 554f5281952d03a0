// "TurretGunnerFigure": a figure seated behind a mounted gun. Its animator "TurretGunner" leans
// it by the float "Strafing" and runs an IK pass, in which the gunner puts both hands on the
// gun's two handles. The scene gives it its target.
#include "content/scenes/greybox.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "enemies/TurretGunner.h"

ENGINE_TEMPLATE(TurretGunnerFigure) {
    auto& animator = root.add<engine::Animator>();
    animator.setController("TurretGunner");
    auto& gunner = root.add<TurretGunner>();
    greybox::look(root, "Capsule", {0.6f, 0.6f, 0.6f}, "GunnerCloth", {0.3f, 0.34f, 0.28f, 1}, {0, 0.75f, 0});
    greybox::look(root, "Box", {0.7f, 0.25f, 0.7f}, "GunnerSeat", {0.2f, 0.2f, 0.2f, 1}, {0, 0.3f, -0.1f});

    engine::Ref<engine::SceneObject> gun = engine::SceneObject::create("Gun", root);
    gun->transform().setLocalPosition({0, 1.15f, 0.75f});
    greybox::look(*gun, "Cylinder", {0.12f, 0.6f, 0.12f}, "GunMetal", {0.22f, 0.23f, 0.25f, 1}, {0, 0, 0.5f})
        ->transform()
        .setLocalEuler({90, 0, 0});
    greybox::look(*gun, "Box", {0.3f, 0.25f, 0.35f}, "GunMetal", {0.22f, 0.23f, 0.25f, 1});
    engine::Ref<engine::SceneObject> left = engine::SceneObject::create("Left Handle", *gun);
    left->transform().setLocalPosition({-0.25f, -0.05f, -0.2f});
    engine::Ref<engine::SceneObject> right = engine::SceneObject::create("Right Handle", *gun);
    right->transform().setLocalPosition({0.25f, -0.05f, -0.2f});
    for (engine::SceneObject* handle : {left.get(), right.get()})
        greybox::look(*handle, "Cylinder", {0.05f, 0.08f, 0.05f}, "GunGrip", {0.1f, 0.1f, 0.1f, 1});
    gunner.leftHandTransform = left->transform();
    gunner.rightHandTransform = right->transform();
}
