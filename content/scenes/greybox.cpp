/*
 * Builds simple visible objects for scenes out of meshes and flat colours. Everything drawn goes
 * through look, which hangs a scaled child under an object and takes its material from a cache
 * shared by name. solid adds collision and navigation of the same size around that child, prop
 * adds only a position, and viewCamera stands apart from them.
 */
#include "content/scenes/greybox.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace greybox {

std::shared_ptr<engine::Material> material(const char* name, engine::Color color) {
    // An existing material is returned as it is, so a different colour passed with a known name
    // has no effect.
    if (auto m = engine::Material::find(name)) return m;
    auto m = engine::Material::create(name);
    m->setColor(color);
    return m;
}

engine::Ref<engine::SceneObject> solid(const char* name, engine::Vector3 centre, engine::Vector3 size, int area,
                                       const char* materialName, engine::Color color, int layer) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
    // The layer is set before look is called, because look copies it from the parent at that
    // moment.
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    auto& source = o->add<engine::NavSource>();
    // The box is centred on the object's own origin, matching the collider.
    source.setBox({}, size);
    source.area = area;
    look(*o, "Box", size, materialName, color);
    return o;
}

engine::Ref<engine::SceneObject> look(engine::SceneObject& parent, const char* mesh, engine::Vector3 size,
                                      const char* materialName, engine::Color color, engine::Vector3 offset) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Look", parent);
    o->setLayer(parent.layer());
    o->transform().setLocalPosition(offset);
    // Only the child is scaled, so size stays out of the parent's transform.
    o->transform().setLocalScale(size);
    auto& r = o->add<engine::MeshRenderer>();
    r.setMesh(mesh);
    r.setMaterial(material(materialName, color));
    return o;
}

engine::Ref<engine::SceneObject> prop(const char* name, const char* mesh, engine::Vector3 position,
                                      engine::Vector3 size, const char* materialName, engine::Color color) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
    o->transform().setPosition(position);
    look(*o, mesh, size, materialName, color);
    return o;
}

engine::Ref<engine::SceneObject> viewCamera(engine::Vector3 position, engine::Vector3 target) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("ViewCamera");
    o->setTag("MainCamera");
    o->transform().setPosition(position);
    // Aiming comes after placing, since the direction depends on where the camera stands.
    o->transform().lookAt(target);
    o->add<engine::Camera>();
    return o;
}

}  // namespace greybox
