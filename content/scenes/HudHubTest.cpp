// The HUD hub on its own: the HUD, a player with a weapon for each way the ammunition tile picks
// its target (a plain rifle, the menu's chosen gun as the default weapon, a throwable, a launcher,
// a knife without magazines and the two weapon numbers that take none), and the ammunition and
// grenade tiles of the gear shop. "HudHubTestWithAds" adds the ads and analytics facade.
#include <string>

#include "content/scenes/greybox.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/AmmoComponentUI.h"
#include "hud/GrenadeComponentUI.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

struct WeaponSpec {
    int slot;
    const char* name;
    const char* gunAsset;
    bool throwable;
    bool rpg;
    int bulletsPerClip;
    int reserve;
};

// Slots 7 and 27 carry the weapon numbers the ammunition tile skips (the inventory numbers its
// weapons by slot); the slots between stay empty.
const WeaponSpec weaponSpecs[] = {
    {0, "EmptyHands", nullptr, false, false, 0, 0},
    {1, "Rifle", nullptr, false, false, 30, 60},
    {2, "AK47", "AK47", false, false, 30, 120},
    {3, "Grenade", nullptr, true, false, 1, 2},
    {4, "RocketLauncher", nullptr, false, true, 30, 4},
    {5, "Knife", nullptr, false, false, 0, 0},
    {noRefillWeaponNumber, "Minigun", nullptr, false, false, 30, 300},
    {otherNoRefillWeaponNumber, "FlameThrower", nullptr, false, false, 30, 100},
};

PlayerWeapons& buildPlayer() {
    engine::Ref<engine::SceneObject> player = engine::SceneObject::create("Player");
    player->setTag("Player");
    player->setLayer(11);
    engine::Ref<engine::SceneObject> holder = engine::SceneObject::create("Weapons", *player);
    auto& weapons = holder->add<PlayerWeapons>();
    weapons.menueStats = MenueSelectionStats::Shared();
    weapons.backupWeapon = 1;
    weapons.weaponOrder.resize(otherNoRefillWeaponNumber + 1);
    for (const WeaponSpec& spec : weaponSpecs) {
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create(spec.name, *holder);
        o->setActive(false);
        auto& weapon = o->add<WeaponBehavior>();
        weapon.haveWeapon = true;
        weapon.isThrowable = spec.throwable;
        weapon.isRPG = spec.rpg;
        weapon.bulletsPerClip = spec.bulletsPerClip;
        weapon.bulletsLeft = spec.bulletsPerClip;
        weapon.ammo = spec.reserve;
        if (spec.gunAsset) weapon.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load(spec.gunAsset);
        weapons.weaponOrder[static_cast<size_t>(spec.slot)] = o;
        if (spec.throwable) weapons.grenadeOrder.push_back(o);
    }
    return weapons;
}

template <class Tile>
void buildTile(engine::SceneObject& parent, const char* name, GearItems item, PlayerWeapons& weapons, float x) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, parent);
    o->add<engine::UiRect>().pos = {x, 0.0f};
    auto& tile = o->add<Tile>();
    tile.gearItem = item;
    tile.quantity = 3;
    tile.playerWeaponsComponent = weapons;
    engine::Ref<engine::SceneObject> message = engine::SceneObject::create("Message", *o);
    message->add<engine::UiRect>().pos = {0.0f, 120.0f};
    tile.messageTxt = message->add<engine::Text>();
    auto& group = message->add<engine::UiGroup>();
    group.setAlpha(0.0f);
    tile.messageTxtCanvaGroup = group;
}

void buildScene() {
    // The menu's chosen gun: the default weapon of the match.
    MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("AK47");
    engine::create("HudHub");
    PlayerWeapons& weapons = buildPlayer();

    engine::Ref<engine::SceneObject> page = engine::SceneObject::create("GearPage");
    page->add<engine::UiRect>();
    page->add<engine::Canvas>();
    buildTile<AmmoComponentUI>(*page, "AmmoTile", GearItems::Ammo, weapons, -200.0f);
    buildTile<GrenadeComponentUI>(*page, "GrenadeTile", GearItems::Grenades, weapons, 200.0f);

    // Grey-box looks, made last so the scene's own objects keep their order: the ground, the
    // player's body and a gun for each weapon that is one (shown while its weapon is out).
    greybox::prop("Ground", "Box", {0, -0.5f, 0}, {30, 1, 30}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    engine::SceneObject& player = weapons.object().transform().parent()->object();
    greybox::look(player, "Capsule", {0.6f, 0.9f, 0.6f}, "GreyboxPlayer", {0.25f, 0.4f, 0.7f, 1}, {0, 0.9f, 0});
    for (const WeaponSpec& spec : weaponSpecs) {
        engine::SceneObject* weapon = weapons.weaponOrder[static_cast<size_t>(spec.slot)].get();
        if (!weapon || spec.slot == 0) continue;
        const bool thrown = spec.throwable;
        greybox::look(*weapon, thrown ? "Sphere" : "Box", thrown ? engine::Vector3{0.15f, 0.15f, 0.15f}
                                                                 : engine::Vector3{0.12f, 0.18f, spec.rpg ? 1.1f : 0.7f},
                      "GreyboxGun", {0.2f, 0.2f, 0.22f, 1}, {0.3f, 1.3f, 0.5f});
    }
    greybox::viewCamera({1.5f, 2.5f, -4}, {0, 1.2f, 1});
}

}  // namespace

ENGINE_SCENE(HudHubTest, Fixture,
             "the HUD hub with a player holding one weapon of each kind the ammunition tile tells apart") {
    buildScene();
}
ENGINE_SCENE(HudHubTestWithAds, Fixture, "HudHubTest with the ads and analytics facade") {
    engine::create("AppServices");
    buildScene();
}
