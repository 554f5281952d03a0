/*
 * Strips a player rig of its own weapons and builds box-shaped replacements on it in code. The two
 * steps meet in weaponOrder: emptyInventory destroys what the list holds and clears it, then each
 * addWeapon call appends to it, so the order of calls is the order of slots. A new weapon comes
 * back with its object still inactive, so the caller can adjust its fields before anything
 * switches it on.
 */
#include "content/scenes/weapon_kit.h"

#include "content/scenes/greybox.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace weapon_kit {

using engine::Ref;
using engine::SceneObject;

PlayerWeapons* emptyInventory(SceneObject& rig) {
    auto* weapons = rig.findInChildren<PlayerWeapons>(true);
    if (!weapons) return nullptr;
    for (const auto& o : weapons->weaponOrder)
        if (o) engine::destroyNow(*o);
    // Destroying the objects does not shorten the list; without this the new weapons would land
    // behind the dead slots.
    weapons->weaponOrder.clear();
    SceneObject& holder = weapons->object();
    for (int i = 0; i < 3; ++i) holder.add<engine::AudioSource>().playOnEnable = false;
    return weapons;
}

SceneObject& gunParent(PlayerWeapons& weapons) {
    if (engine::Transform* guns = weapons.transform().find("WeaponPivot/WeaponTilt/Guns")) return guns->object();
    return weapons.object();
}

WeaponBehavior& addWeapon(PlayerWeapons& weapons, const char* name, int clip, int reserve, float fireRate) {
    Ref<SceneObject> o = SceneObject::create(name, gunParent(weapons));
    o->setActive(false);
    o->add<engine::Animator>().setController("WeaponObject");
    Ref<SceneObject> model = SceneObject::create("Model", *o);
    model->setLayer(8);
    model->add<engine::Animator>().setController("WeaponModel");
    greybox::look(*model, "Box", {0.08f, 0.12f, 0.5f}, "RangeGun", {0.2f, 0.2f, 0.22f, 1}, {0.2f, -0.2f, 0.4f})
        ->setLayer(8);
    auto& w = o->add<WeaponBehavior>();
    w.weaponMesh = model;
    w.haveWeapon = true;
    // The reserve is counted apart from the clip: clip 30 and reserve 90 give 120 rounds in all.
    w.bulletsPerClip = clip;
    w.bulletsLeft = clip;
    w.ammo = reserve;
    w.fireRate = fireRate;
    w.fireSnd = engine::AudioClip::find("Shot");
    w.noammoSnd = engine::AudioClip::find("CoverEmptyClick");
    w.bulletMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11));
    weapons.weaponOrder.push_back(o);
    return w;
}

}  // namespace weapon_kit
