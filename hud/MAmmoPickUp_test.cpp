/*
 * Checks where a box's rounds go, what the toast, the sound and the HUD report, and whether the
 * box is spent. AmmoRig supplies the scene, hold() chooses the slot and the held weapon, and
 * pickUp() then hands the player to the box directly; only the loot point test goes through a
 * trigger contact. Each table case builds a new rig, so its reserves start from zero.
 */
#include "hud/MAmmoPickUp.h"

#include <gtest/gtest.h>

#include <set>

#include "content/templates/HudFeedback.h"
#include "content/templates/HudHub.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/feedback/PickUpResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "modes/battleroyale/BRSpawnObject.h"
#include "modes/battleroyale/SpawnTracker.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

namespace {
// The values are also indexes into AmmoRig::w, so their order must match the order in which the
// rig creates the weapons.
enum class Kind { Pistol, Rifle, Throwable, Launcher, Sniper };

// A player holding one weapon of each kind (the pistol is the menu gun, so the default weapon),
// a HUD, the one-shot audio pool and an ammo box away from the player.
struct AmmoRig {
    // Declared first, so it is built before the references below and destroyed after them.
    engine::test::World world;
    engine::Ref<FPSPlayer> player;
    engine::Ref<PlayerWeapons> weapons;
    std::vector<engine::Ref<WeaponBehavior>> w;  // by Kind
    engine::Ref<MAmmoPickUp> box;
    engine::Ref<ZirObjectPool> pool;

    AmmoRig() {
        engine::setFixedStep(1.0f / 60.0f);
        engine::Ref<engine::SceneObject> hud = world.spawnObject("Hud");
        hud_content::buildHudHub(*hud, true, false);
        hud_content::buildHudFeedback(*hud);
        pool = world.spawn<ZirObjectPool>("Pool");
        // One entry with two pooled audio objects; the sound test expects exactly that layout.
        pool->objRegistry.resize(1);
        pool->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        pool->objRegistry[0].poolSize = 2;

        player = world.spawn<FPSPlayer>("Player");
        engine::Ref<engine::SceneObject> holder = engine::SceneObject::create("Weapons", player->object());
        holder->setActive(false);  // the inventory is set by hand, not drawn
        weapons = holder->add<PlayerWeapons>();
        weapons->menueStats = MenueSelectionStats::Shared();
        // The same asset is given to the pistol below, and this match is what makes the pistol the
        // default weapon.
        MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("M1911");
        for (Kind k : {Kind::Pistol, Kind::Rifle, Kind::Throwable, Kind::Launcher, Kind::Sniper}) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Weapon", *holder);
            auto& b = o->add<WeaponBehavior>();
            b.haveWeapon = true;
            // With an empty reserve, the value read after a pick-up is the amount gained.
            b.ammo = 0;
            b.bulletsLeft = 7;
            b.isThrowable = k == Kind::Throwable;
            b.isRPG = k == Kind::Launcher;
            b.isSniper = k == Kind::Sniper;
            // The launcher gains its defaultAmmo, so 4 sets its result apart from a throwable's 1
            // or 2, the sniper rifle's 5 and the 20 to 29 of other guns.
            b.defaultAmmo = k == Kind::Launcher ? 4 : 90;
            if (k == Kind::Pistol) b.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("M1911");
            w.push_back(b);
            weapons->weaponBehaviors.push_back(b);
            weapons->weaponOrder.push_back(o);
        }
        player->PlayerWeaponsComponent = weapons;

        box = world.spawn<MAmmoPickUp>("AmmoBox");
        box->transform().setPosition({10.0f, 0.0f, 0.0f});
        box->icon = "AmmoIcon";
        world.runFrames(3);
    }
    // Slot and weapon are set independently, so a test can put any kind in slot 27 or 9. PickUp
    // reads both: the slot decides whether the default weapon is filled, the weapon decides the
    // amount otherwise.
    void hold(Kind k, int slot) {
        weapons->currentWeapon = slot;
        weapons->CurrentWeaponBehaviorComponent = w[static_cast<size_t>(k)];
    }
    int reserve(Kind k) const { return w[static_cast<size_t>(k)]->ammo; }
    // Bypasses onTriggerEnter, so no collider is needed and no loot point is marked.
    void pickUp() { box->PickUp(player->object()); }
    // The toasts showing, with their texts.
    std::vector<std::string> toasts() const {
        std::vector<std::string> shown;
        // Hidden responders stay in the list, so the active flag tells which toasts are showing.
        for (const auto& t : PickUpsRespondController::instance->pickUpResponders)
            if (t->object().activeSelf()) shown.push_back(t->amount->text);
        return shown;
    }
    // Makes the trigger meet `visitor` in the next physics steps.
    void touch(engine::SceneObject& visitor) {
        auto& zone = box->object().add<engine::BoxCollider>();
        zone.setSize({1.0f, 1.0f, 1.0f});
        zone.setTrigger(true);
        visitor.add<engine::SphereCollider>();
        // Kinematic, so gravity does not carry the visitor off. It is moved onto the box last,
        // when both shapes exist, and the frames run afterwards report the contact.
        visitor.add<engine::RigidBody>().setKinematic(true);
        visitor.transform().setPosition(box->transform().position());
        world.runFrames(3);
    }
};
}  // namespace

TEST(MAmmoPickUp, FillsTheWeaponInTheHandsByItsKind) {
    struct Case {
        const char* name;
        Kind held;
        int slot;
        Kind filled;
        int lo, hi;          // the reserve of `filled` grows by lo..hi
        bool spent;          // deactivated, with one toast
        bool defaultLine;    // "Adding Ammo To Defaull Weapon"
        int toastLo, toastHi;
    };
    // The ranges follow from the box's defaults: 20 up to but not including 30 gives 20 to 29, and
    // 1 up to but not including 3 gives 1 or 2. The last two rows hold one kind and expect another
    // to be filled.
    const Case cases[] = {
        {"launcher gets its full reserve", Kind::Launcher, 3, Kind::Launcher, 4, 4, true, false, 4, 4},
        {"sniper rifle gets five, the toast a number of its own", Kind::Sniper, 4, Kind::Sniper, 5, 5, true, false,
         20, 29},
        {"throwable gets one or two", Kind::Throwable, 2, Kind::Throwable, 1, 2, true, false, 1, 2},
        {"any other gun gets 20 to 29", Kind::Rifle, 1, Kind::Rifle, 20, 29, true, true, 20, 29},
        {"slot 27 fills the default weapon instead", Kind::Launcher, 27, Kind::Pistol, 20, 29, false, false, 0, 0},
        {"slot 9 fills the default weapon instead", Kind::Sniper, 9, Kind::Pistol, 20, 29, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmmoRig rig;
        rig.hold(c.held, c.slot);
        engine::LogCapture log;
        rig.pickUp();
        const int gained = rig.reserve(c.filled);
        EXPECT_GE(gained, c.lo);
        EXPECT_LE(gained, c.hi);
        // For slots 27 and 9 the held weapon must stay at zero, which shows that the rounds went
        // to the default weapon alone.
        if (c.filled != c.held) {
            EXPECT_EQ(rig.reserve(c.held), 0);
        }
        EXPECT_EQ(rig.box->object().activeSelf(), !c.spent);
        EXPECT_EQ(log.contains("Adding Ammo To Defaull Weapon"), c.defaultLine);
        const std::vector<std::string> toasts = rig.toasts();
        ASSERT_EQ(toasts.size(), c.spent ? 1u : 0u);
        // A kept box raises no toast, so there is no text to read.
        if (!c.spent) continue;
        // Skips the plus sign, so "+24" is read as 24.
        const int shown = std::stoi(toasts[0].substr(1));
        EXPECT_EQ(toasts[0][0], '+');
        EXPECT_GE(shown, c.toastLo);
        EXPECT_LE(shown, c.toastHi);
        // The sniper rifle gains 5 while its toast shows 20 to 29, so the two numbers are compared
        // for the other kinds only.
        if (c.filled != Kind::Sniper) {
            EXPECT_EQ(shown, gained);
        }
        EXPECT_EQ(PickUpsRespondController::instance->pickUpResponders[0]->ImageComponent->sprite, "AmmoIcon");
    }
}

TEST(MAmmoPickUp, RandomAmountsCoverTheirWholeRange) {
    struct Case { const char* name; Kind held; std::set<int> expect; };
    const Case cases[] = {
        {"throwable", Kind::Throwable, {1, 2}},
        {"other gun", Kind::Rifle, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmmoRig rig;
        // Slot 1 is not among the default weapon slots, so the held weapon is the one filled.
        rig.hold(c.held, 1);
        std::set<int> seen;
        // With ten equally likely amounts, 200 draws miss a given one with a chance of 0.9 to the
        // power of 200, below one in a billion, so the sets can be compared exactly.
        for (int i = 0; i < 200; ++i) {
            const int before = rig.reserve(c.held);
            // The previous round spent the box, so it is put back to its unspent state.
            rig.box->object().setActive(true);
            rig.pickUp();
            // The reserve keeps growing through the loop, so one pick-up's amount is the
            // difference.
            seen.insert(rig.reserve(c.held) - before);
        }
        EXPECT_EQ(seen, c.expect);
    }
}

TEST(MAmmoPickUp, TheHeldWeaponsNewCountsReachTheHud) {
    AmmoRig rig;
    rig.hold(Kind::Rifle, 1);
    rig.pickUp();
    GamePlayUIController& hub = *GamePlayUIController::instance;
    // 7 is the loaded count from the rig, which the box leaves alone. The total is random, so the
    // next check reads it back from the weapon.
    EXPECT_EQ(hub.currentAmmoTxt->text, "7");
    EXPECT_EQ(hub.totalAmmoTxt->text, "/" + std::to_string(rig.reserve(Kind::Rifle)));
}

TEST(MAmmoPickUp, ThePickUpSoundPlaysAtTheBoxOnlyWhenSpent) {
    struct Case { const char* name; int slot; bool sound; };
    for (const Case& c : {Case{"spent", 1, true}, Case{"kept for the default weapon", 27, false}}) {
        SCOPED_TRACE(c.name);
        AmmoRig rig;
        rig.box->pickupSound = engine::AudioClip::define("AmmoPickup", {0.5f, 48000, 1});
        rig.hold(Kind::Rifle, c.slot);
        rig.pickUp();
        // Asserted, since the next line indexes the first pooled object.
        ASSERT_EQ(rig.pool->objRegistry[0].pooledObjs.size(), 2u);
        engine::AudioSource* source = rig.pool->objRegistry[0].pooledObjs[0]->find<engine::AudioSource>();
        // The index moves from 0 to 1 once the first pooled object has been used, and stays at 0
        // when no sound was requested.
        EXPECT_EQ(rig.pool->objRegistry[0].nextActive, c.sound ? 1 : 0);
        if (!c.sound) continue;
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->clip, rig.box->pickupSound);
        EXPECT_FLOAT_EQ(source->maxDistance, 50.0f);
        EXPECT_FLOAT_EQ(source->minDistance, 1.0f);
        EXPECT_FLOAT_EQ(source->volume(), 1.0f);
        // 10 is the x at which the rig placed the box.
        EXPECT_FLOAT_EQ(source->object().transform().position().x, 10.0f);
    }
}

TEST(MAmmoPickUp, AnythingButThePlayerGetsNothingButStillMarksTheLootPoint) {
    struct Case { const char* name; bool player; };
    for (const Case& c : {Case{"player", true}, Case{"crate", false}}) {
        SCOPED_TRACE(c.name);
        AmmoRig rig;
        auto tracker = rig.world.spawn<SpawnTracker>("SpawnTracker");
        engine::Ref<engine::SceneObject> point = rig.world.spawnObject("LootPoint");
        point->transform().setPosition({10.0f, 0.0f, 0.0f});
        rig.box->object().add<BRSpawnObject>().SetSpawnPoint(point);
        // A launcher gains a fixed 4, which gives the player case one exact number to expect.
        rig.hold(Kind::Launcher, 3);
        engine::Ref<engine::SceneObject> visitor =
            c.player ? engine::Ref<engine::SceneObject>(rig.player->object()) : rig.world.spawnObject("Crate");
        rig.touch(*visitor);
        EXPECT_EQ(rig.reserve(Kind::Launcher), c.player ? 4 : 0);
        EXPECT_EQ(rig.box->object().activeSelf(), !c.player);
        // Holds for the crate too: PickUp returns at once for it, and onTriggerEnter still marks
        // the point afterwards.
        EXPECT_TRUE(tracker->IsSpawnPointUsed({10.0f, 0.0f, 0.0f}));
    }
}

TEST(MAmmoPickUp, APlayerWithoutWeaponsOrWithEmptyHandsLeavesTheBox) {
    struct Case { const char* name; bool noInventory; };
    for (const Case& c : {Case{"no inventory", true}, Case{"nothing held", false}}) {
        SCOPED_TRACE(c.name);
        AmmoRig rig;
        if (c.noInventory) rig.player->PlayerWeaponsComponent = nullptr;
        // Slot 0 does not fill the default weapon, so with an inventory present PickUp gets as far
        // as the check for a held weapon.
        rig.weapons->currentWeapon = 0;
        rig.weapons->CurrentWeaponBehaviorComponent = nullptr;
        engine::LogCapture log;
        rig.pickUp();
        EXPECT_TRUE(rig.box->object().activeSelf());
        // Each case stops at a different check, and each of those logs one error before returning.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    }
}

TEST(MAmmoPickUp, WithoutToastsTheBoxStillFillsAndSaysSoOnce) {
    AmmoRig rig;
    engine::destroyNow(*PickUpsRespondController::instance);
    // The launcher branch logs nothing itself, unlike the one for other guns, so the single error
    // counted below comes from the absent toasts.
    rig.hold(Kind::Launcher, 3);
    engine::LogCapture log;
    // Two rounds tell an error logged once from one logged at each pick-up.
    for (int i = 0; i < 2; ++i) {
        rig.box->object().setActive(true);
        rig.pickUp();
    }
    // Two fills of 4, so the lack of toasts cost no rounds.
    EXPECT_EQ(rig.reserve(Kind::Launcher), 8);
    EXPECT_FALSE(rig.box->object().activeSelf());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}
