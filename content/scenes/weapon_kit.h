#pragma once
// Pieces the first-person weapon fixtures share: the player rig's inventory emptied of its own
// weapons, and weapons added to it.
namespace engine {
class SceneObject;
}
class PlayerWeapons;
class WeaponBehavior;

namespace weapon_kit {

// The rig's inventory without its weapons, its holder with the three firing sound sources; null
// when the rig has no inventory.
PlayerWeapons* emptyInventory(engine::SceneObject& rig);

// The object the rig's weapons sit under: the guns' parent below the weapon pivot, or the holder
// itself in a rig without a pivot.
engine::SceneObject& gunParent(PlayerWeapons& weapons);

// A weapon at the next slot, owned and loaded, its model drawn on the weapon camera's layer; its
// shots pass through the triggers' layer 2 and the player's layer 11.
WeaponBehavior& addWeapon(PlayerWeapons& weapons, const char* name, int clip, int reserve, float fireRate);

}  // namespace weapon_kit
