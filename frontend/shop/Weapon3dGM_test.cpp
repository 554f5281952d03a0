/*
 * Checks the menu's weapon models and the bullet showroom against small JSON assets written for
 * each test. Both tests build their objects inactive, fill in the fields and only then activate
 * them, so that the enable step sees complete data. They then read `activeSelf` on each model to
 * see which one was chosen. The menu selection is shared state, so the weapon test puts it back to
 * empty after each row.
 */
#include "frontend/shop/Weapon3dGM.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/Bullets.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace weapon_model_test {

class ShowroomContent : public engine::test::TempContentRoot {
protected:
    void SetUp() override {
        TempContentRoot::SetUp();
        write("data/CustomGunsDetail/Pistol.json", "{\"weaponName\": 21}");
        write("data/CustomGunsDetail/Rifle.json", "{\"weaponName\": 3}");
        write("data/CustomGunsDetail/Spare.json", "{\"weaponName\": 25}");
        // The selection asset starts with nothing chosen; each row sets `selectedGun` in memory.
        write("data/MenueSelectionStats/MenueSelectionStats.json",
              "{\"selectedLevel\": null, \"selectedGun\": null, \"modeSelected\": null, \"BattleRoyaleLevel\": null}");
        // The two ways to own a bullet: Plain is free, Fire has a price of 5 and must be bought.
        write("data/Bullets/Plain.json", "{\"bulletType\": 0, \"isFree\": true}");
        write("data/Bullets/Fire.json", "{\"bulletType\": 1, \"diamondsPrice\": 5}");
    }
};

engine::AssetRef<CustomGunsDetail> showroomGun(const char* name) { return engine::AssetRef<CustomGunsDetail>::load(name); }


TEST_F(ShowroomContent, TheModelOfTheSelectedWeaponShowsElseTheDefaultsElseNone) {
    struct Row {
        const char* selected;   // "" none
        const char* fallback;   // "" none
        bool pistol, rifle;
    };
    // Spare loads as a weapon but has no entry in `AllWeapons`, so selecting it matches nothing:
    // with Pistol as default the pistol shows, and with no default both models hide.
    for (const Row& r : {Row{"Rifle", "Pistol", false, true}, Row{"Spare", "Pistol", true, false},
                         Row{"", "Rifle", false, true}, Row{"", "", false, false}, Row{"Spare", "", false, false}}) {
        SCOPED_TRACE(std::string(r.selected) + "/" + r.fallback);
        engine::test::World world;
        MenueSelectionStats::Shared()->selectedGun = *r.selected ? showroomGun(r.selected) : engine::AssetRef<CustomGunsDetail>{};
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Showroom");
        // Enabling runs `ActivateSelectedWeapon`, so the object stays inactive until its list,
        // selection and default are set.
        o->setActive(false);
        auto& models = o->add<Weapon3dGM>();
        models.menueStats = MenueSelectionStats::Shared();
        if (*r.fallback) models.DefaultWeapon = showroomGun(r.fallback);
        models.AllWeapons.push_back({showroomGun("Pistol"), engine::SceneObject::create("PistolModel", *o)});
        models.AllWeapons.push_back({showroomGun("Rifle"), engine::SceneObject::create("RifleModel", *o)});
        // This entry has a model but no weapon. In the rows with no selection both references are
        // empty, and the model must still end up hidden.
        models.AllWeapons.push_back({{}, engine::SceneObject::create("Unassigned", *o)});
        o->setActive(true);
        EXPECT_EQ(models.AllWeapons[0].WeaponObject->activeSelf(), r.pistol);
        EXPECT_EQ(models.AllWeapons[1].WeaponObject->activeSelf(), r.rifle);
        EXPECT_FALSE(models.AllWeapons[2].WeaponObject->activeSelf());
        // `Shared()` is reached again by the next row, so the choice is cleared here rather than
        // carried over.
        MenueSelectionStats::Shared()->selectedGun = {};
    }
}

TEST_F(ShowroomContent, BulletsAreOwnedFreeOrBoughtAndTheEquippedOneShows) {
    engine::test::World world;
    auto plain = engine::AssetRef<Bullets>::load("Plain");
    auto fire = engine::AssetRef<Bullets>::load("Fire");
    EXPECT_TRUE(plain->HasPurchased());
    EXPECT_FALSE(fire->HasPurchased());
    // One diamond short of the price of 5 is refused; exactly 5 is enough.
    EXPECT_FALSE(fire->CanPurchaseBullet(4));
    EXPECT_TRUE(fire->CanPurchaseBullet(5));
    fire->PurchaseBullet();
    EXPECT_EQ(engine::Prefs::getInt("FireBurstisPurchased"), 1);

    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Bullets");
    o->setActive(false);
    auto& room = o->add<BulletSelectionModel>();
    for (const auto& asset : {plain, fire}) {
        engine::Ref<engine::SceneObject> m = engine::SceneObject::create("Model", *o);
        // The models start hidden, so one found active later was switched on by the room.
        m->setActive(false);
        m->add<BulletModel>().bulletFile = asset;
        room.bulletModels.push_back(*m->find<BulletModel>());
    }
    o->setActive(true);
    EXPECT_TRUE(room.bulletModels[0]->object().activeSelf()) << "none equipped: the first";
    EXPECT_FALSE(room.bulletModels[1]->object().activeSelf());
    // The room is already active here, so after the flag changes the choice is applied by calling
    // `SetEquippedBullet` directly. The first model must go off as the second comes on.
    fire->SetIsEquipped(1);
    room.SetEquippedBullet();
    EXPECT_FALSE(room.bulletModels[0]->object().activeSelf());
    EXPECT_TRUE(room.bulletModels[1]->object().activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("FireBurstisEquipped"), 1);
}

}  // namespace weapon_model_test
