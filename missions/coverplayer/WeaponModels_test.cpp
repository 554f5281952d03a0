// The weapon models on the cover player's rifle and the restock volumes, in the cover input scene:
// the model the level's gun kind shows, the model of the chosen weapon and what it writes into
// the gun, and the refills of the ammunition and health volumes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Restocker.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/coverplayer/WeaponModels.h"
#include "missions/testing/CoverScene.h"

namespace weapon_models_test {

using cover_test::CoverScene;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using Kind = Enums::WeaponTypeCast;

// Needs a scene whose current gun is set and carries a WeaponInfo, as neither is checked.
WeaponInfo& rifleOf(const CoverScene& s) { return *s.weapons().CurrentGun->find<WeaponInfo>(); }

// One model object per kind under the rifle, with its own muzzle point a little further out.
std::vector<Ref<QWeaponModel>> kindModels(CoverScene& s, bool useDefault) {
    std::vector<Ref<QWeaponModel>> models;
    WeaponInfo& gun = rifleOf(s);
    // Each kind gets its own distance, 0.8, 1.0, 1.2 and 1.4 in the order below, so a muzzle
    // placed by the wrong model fails the position checks.
    float reach = 0.8f;
    // The tests index the result by the enum's numeric value, so this order has to match the order
    // of the enum.
    for (Kind kind : {Kind::Sniper, Kind::MachineGun, Kind::Rifle, Kind::RocketLauncher}) {
        Ref<SceneObject> o = SceneObject::create(engine::enumName(kind) + "Model", gun.object());
        // Inactive before the component is added, so that onEnable first runs once the references
        // below are filled in.
        o->setActive(false);
        QWeaponModel& m = o->add<QWeaponModel>();
        m.useDefault = useDefault;
        m.weaponType = kind;
        m.muzzleTranform = gun.realisticBulletTransform;
        m.bulletSpawnTransform = gun.BulletSpawner;
        Ref<SceneObject> muzzle = SceneObject::create("Muzzle", *o);
        muzzle->transform().setLocalPosition({0.0f, 0.0f, reach});
        Ref<SceneObject> spawn = SceneObject::create("Spawn", *o);
        // The turn of 10 degrees lets a test tell whether the rotation was taken over along with
        // the position.
        spawn->transform().setLocalPositionAndRotation({0.0f, 0.05f, reach}, engine::Quaternion::fromEuler(0.0f, 10.0f, 0.0f));
        m.referenceMuzzleTransform = muzzle->transform();
        m.referenceBulletSpawnTransform = spawn->transform();
        models.push_back(m);
        reach += 0.2f;
    }
    return models;
}

// Builds the scene once per level and lets the activator choose, then checks both which model is
// active and where the gun's shared points ended up.
TEST(WeaponActivator, ShowsTheModelOfTheLevelsGunKind) {
    struct Case {
        const char* level;
        Kind shown;
    };
    for (const Case& c : {Case{"CoverSniperLevel", Kind::Sniper}, Case{"CoverMGLevel", Kind::MachineGun},
                          Case{"CoverRifleLevel", Kind::Rifle}, Case{"CoverLauncherLevel", Kind::RocketLauncher}}) {
        SCOPED_TRACE(c.level);
        CoverScene s(c.level);
        std::vector<Ref<QWeaponModel>> models = kindModels(s, false);
        // Enabling it already moves the shared points to the rifle model's 1.2, so in the sniper
        // case the activator has to bring them back to 0.8 as well as hide this model.
        models[static_cast<int>(Kind::Rifle)]->object().setActive(true);  // the scene's default model
        Ref<SceneObject> o = SceneObject::create("WeaponActivator", rifleOf(s).object());
        // Held inactive until the stats and the list are assigned, because the activator does all
        // its work in onEnable.
        o->setActive(false);
        WeaponActivator& activator = o->add<WeaponActivator>();
        activator.menueStats = MenueSelectionStats::Shared();
        activator.weaponModels = models;
        activator.weaponModels.push_back({});  // an empty slot is passed over
        o->setActive(true);
        for (const Ref<QWeaponModel>& m : models)
            EXPECT_EQ(m->object().activeSelf(), m->weaponType == c.shown) << engine::enumName(m->weaponType);
        // The shown model carries the gun's shared muzzle and bullet spawn onto its own points.
        const QWeaponModel& shown = *models[static_cast<int>(c.shown)];
        // Compares world positions, since the gun's point and the model's reference hang under
        // different parents.
        EXPECT_NEAR((rifleOf(s).realisticBulletTransform->position() - shown.referenceMuzzleTransform->position()).magnitude(),
                    0.0f, 1e-5f);
        EXPECT_NEAR((rifleOf(s).BulletSpawner->position() - shown.referenceBulletSpawnTransform->position()).magnitude(),
                    0.0f, 1e-5f);
        EXPECT_TRUE(engine::Quaternion::angle(rifleOf(s).BulletSpawner->rotation(),
                                              shown.referenceBulletSpawnTransform->rotation()) < 0.01f);
    }
}

// The references are set just as in the test above, so useDefault alone keeps onEnable from moving
// the points.
TEST(QWeaponModel, ADefaultModelLeavesTheGunsPointsAlone) {
    CoverScene s("CoverSniperLevel");
    // Both positions are read before a model exists, so they are the gun's own.
    const Vector3 muzzle = rifleOf(s).realisticBulletTransform->position();
    const Vector3 spawn = rifleOf(s).BulletSpawner->position();
    std::vector<Ref<QWeaponModel>> models = kindModels(s, true);
    models[0]->object().setActive(true);
    EXPECT_NEAR((rifleOf(s).realisticBulletTransform->position() - muzzle).magnitude(), 0.0f, 1e-6f);
    EXPECT_NEAR((rifleOf(s).BulletSpawner->position() - spawn).magnitude(), 0.0f, 1e-6f);
}

// ------------------------------------------------------------------------------------ chosen weapon

struct GunModels {
    std::vector<Ref<weaponModelGP>> models;  // TestRifle, AK47, RankGateTestGun, no weapon
    Ref<SceneObject> selector;
};

// Models for three weapons and one without a weapon; the scene shows the first and the last at
// first. The selector waits inactive until the test activates it.
GunModels gunModels(CoverScene& s) {
    // The index of a model in this list is also its index in the expected states of the test
    // below.
    GunModels g;
    const char* guns[] = {"TestRifle", "AK47", "RankGateTestGun", ""};
    for (const char* gun : guns) {
        Ref<SceneObject> o = SceneObject::create(std::string(*gun ? gun : "Unnamed") + "Model", rifleOf(s).object());
        weaponModelGP& m = o->add<weaponModelGP>();
        // The last entry keeps an empty gunDetail, which the selector must pass over in both of
        // its loops.
        if (*gun) m.gunDetail = engine::AssetRef<CustomGunsDetail>::load(gun);
        m.weaponinfo = rifleOf(s);
        // The size is read before the push, so it is the index of this model: 0 and 3 start shown,
        // 1 and 2 hidden.
        o->setActive(g.models.size() == 0 || g.models.size() == 3);
        g.models.push_back(m);
    }
    g.selector = SceneObject::create("WeaponModelSelector");
    g.selector->setActive(false);
    WeaponModelSelectorCover& selector = g.selector->add<WeaponModelSelectorCover>();
    selector.menuStats = MenueSelectionStats::Shared();
    selector.weaponMdels = g.models;
    return g;
}

TEST(WeaponModelSelectorCover, ShowsTheModelOfTheChosenWeapon) {
    struct Case {
        const char* name;
        const char* chosen;    // "" for none
        bool chosenIsPremium;  // the chosen weapon is made premium for the case
        bool ownGate;          // the not-free RankGateTestGun is bought
        bool freeAk;           // AK47 stays free (owned)
        bool shown[4];
        const char* logged;
    };
    // For AK47 the loop hides model 0, shows 1, keeps 2 hidden and skips 3. For a premium
    // TestRifle, model 0 is passed over as premium and stays shown, and the first owned ordinary
    // model joins it: 1 while AK47 is free, or 2 when only RankGateTestGun is owned.
    for (const Case& c : {
             Case{"no weapon chosen: the scene's models stay", "", false, false, true, {true, false, false, true}, nullptr},
             Case{"an ordinary weapon shows only its own model", "AK47", false, false, true, {false, true, false, true},
                  "other loop"},
             Case{"a premium weapon shows the first owned ordinary model", "TestRifle", true, false, true,
                  {true, true, false, true}, "AK47Model"},
             Case{"bought counts as owned", "TestRifle", true, true, false, {true, false, true, true},
                  "RankGateTestGunModel"},
             Case{"a premium weapon with no owned ordinary model shows nothing new", "TestRifle", true, false, false,
                  {true, false, false, true}, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        CoverScene s("CoverRifleLevel");
        engine::AssetRef<CustomGunsDetail> chosen;
        if (*c.chosen) chosen = engine::AssetRef<CustomGunsDetail>::load(c.chosen);
        engine::AssetRef<CustomGunsDetail> ak = engine::AssetRef<CustomGunsDetail>::load("AK47");
        // The flag is changed on the loaded asset itself, so its old value is kept for putting
        // back after the checks.
        const bool premiumBefore = chosen ? chosen->IsVipWeapon : false;
        if (chosen) chosen->IsVipWeapon = c.chosenIsPremium;
        ak->isFree = c.freeAk;
        // Written before the selector starts, since ownership is asked for there. The next case
        // expects this gun to be unowned again, so the value must not carry over into it.
        if (c.ownGate) engine::Prefs::setInt("G36", 1);  // RankGateTestGun's stored ownership
        MenueSelectionStats::Shared()->selectedGun = chosen;
        GunModels g = gunModels(s);
        // Capturing starts after the models are built, so errors logged while building them do not
        // enter the count.
        engine::LogCapture log;
        g.selector->setActive(true);
        // The selector works in onStart, so a frame passes before the states are read.
        s.frame();
        for (size_t i = 0; i < g.models.size(); ++i) EXPECT_EQ(g.models[i]->object().activeSelf(), c.shown[i]) << i;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.logged ? 1 : 0);
        // Later cases use the same assets and the same shared stats, so all three changes are
        // undone. The checks above are EXPECTs, which carry on after a failure, so a failed one
        // still gets here.
        if (chosen) chosen->IsVipWeapon = premiumBefore;
        ak->isFree = true;
        MenueSelectionStats::Shared()->selectedGun = {};
    }
}

// Apart from the clip, the expected numbers are the component's default field values, so changing
// a default in the header means changing it here too.
TEST(weaponModelGP, WritesTheWeaponsNumbersIntoTheGunAndTheRigsZoom) {
    for (const bool withRig : {true, false}) {
        SCOPED_TRACE(withRig);
        CoverScene s("CoverRifleLevel");
        Ref<SceneObject> o = SceneObject::create("GunModel", rifleOf(s).object());
        // Keeps onEnable back until the gun, the rig and the clip are assigned; the activation
        // below then writes them all at once.
        o->setActive(false);
        weaponModelGP& m = o->add<weaponModelGP>();
        m.weaponinfo = rifleOf(s);
        if (withRig) m.camerarig = s.rig();
        m.GunShotClip = engine::AudioClip::find("CoverSniperShot");
        // Read before the activation, to show that a model without a rig leaves the zoom as it
        // was.
        const float zoomBefore = s.rig().cameraSettings.zoomFieldOfView;
        o->setActive(true);
        const WeaponInfo& gun = rifleOf(s);
        EXPECT_EQ(gun.gunShot, engine::AudioClip::find("CoverSniperShot"));
        EXPECT_FLOAT_EQ(gun.MaxSpray, 0.5f);
        EXPECT_FLOAT_EQ(gun.fireRate, 0.12f);
        EXPECT_FLOAT_EQ(gun.recoilAmount, 0.2f);
        EXPECT_FLOAT_EQ(gun.Damage, 50.0f);
        EXPECT_EQ(gun.AmmoLeft, 20);
        EXPECT_EQ(gun.Totalammo, 20);
        EXPECT_FLOAT_EQ(s.rig().cameraSettings.zoomFieldOfView, withRig ? 40.0f : zoomBefore);
        EXPECT_FLOAT_EQ(s.weapons().damage, 40.0f);  // the player's shots keep the hub's damage
    }
}

// ------------------------------------------------------------------------------------ restockers

// A restock volume of `kind` around the player's feet.
Restocker& volumeAtPlayer(CoverScene& s, TypeStock kind) {
    Ref<SceneObject> o = SceneObject::create("Restocker");
    // Raised by 0.9 with a height of 2, the box runs from 0.1 below the player's position to 1.9
    // above it, so it overlaps the feet without depending on an exact touch.
    o->transform().setPosition(s.player().transform().position() + Vector3{0.0f, 0.9f, 0.0f});
    o->setLayer(2);
    auto& box = o->add<engine::BoxCollider>();
    box.setSize({3.0f, 2.0f, 3.0f});
    // As a trigger the box reports overlaps without pushing the player out.
    box.setTrigger(true);
    o->add<engine::RigidBody>().setKinematic(true);  // the player's rig has no body of its own
    Restocker& r = o->add<Restocker>();
    r.TypeOfRestalk = kind;
    r.Restalked = engine::AudioClip::find("CoverReload");
    return r;
}

// Starting from 9 shows that the refill sets the count to 7 and can lower it, rather than adding
// to it. The row without a key press shows that the key is needed.
TEST(Restocker, AnAmmunitionVolumeSetsSevenSpareMagazinesOnInteract) {
    struct Case {
        int before;
        bool press;
        int after;
    };
    for (const Case& c : {Case{9, true, 7}, Case{0, true, 7}, Case{2, false, 2}}) {
        SCOPED_TRACE(c.before);
        CoverScene s("CoverRifleLevel");
        volumeAtPlayer(s, TypeStock::Bullet);
        rifleOf(s).megazine = c.before;
        // Gives the physics a few frames to notice the overlap before the key matters.
        s.frames(5);
        EXPECT_EQ(rifleOf(s).megazine, c.before);  // standing inside alone changes nothing
        // The key is down for a single frame, and the frames after its release leave time for the
        // refill to arrive.
        if (c.press) CoverScene::press(engine::Key::F);
        s.frame();
        CoverScene::release(engine::Key::F);
        s.frames(3);
        EXPECT_EQ(rifleOf(s).megazine, c.after);
    }
}

// The step clock falls behind the frame clock for good when a frame owes more steps than it may
// take (a hitch, as the first frame after a mission loads) or when the game is held still (a
// pause, the grenade offer): the ammunition volume still refills afterwards.
TEST(Restocker, AnAmmunitionVolumeStillRefillsAfterTheStepClockFellBehind) {
    struct Case {
        const char* name;
        std::function<void()> setBack;
    };
    // The first case passes 0.3 s in a single frame, where an ordinary one here lasts 1/60 s.
    for (const Case& c : {Case{"a hitch of 0.3 s", [] { engine::Engine::frame(0.3); }},
                          Case{"held still three times", [] {
                                   // Each pass holds one frame at time scale 0 and then runs one
                                   // at normal speed, so three passes hold back three frames, 0.05
                                   // s in all. The scale ends at 1, so the frames after it run
                                   // normally.
                                   for (int i = 0; i < 3; ++i) {
                                       engine::setTimeScale(0.0f);
                                       engine::Engine::frame(1.0 / 60.0);
                                       engine::setTimeScale(1.0f);
                                       engine::Engine::frame(1.0 / 60.0);
                                   }
                               }}}) {
        SCOPED_TRACE(c.name);
        CoverScene s("CoverRifleLevel");
        volumeAtPlayer(s, TypeStock::Bullet);
        // Any start other than 7 would do; it makes a missed refill visible.
        rifleOf(s).megazine = 2;
        // Runs with the volume already around the player, so the clocks drift apart while it
        // exists.
        c.setBack();
        s.frames(5);
        CoverScene::press(engine::Key::F);
        s.frame();
        CoverScene::release(engine::Key::F);
        s.frames(3);
        EXPECT_EQ(rifleOf(s).megazine, 7);
    }
}

// Two seconds at a point a second take 50 to 52. From 69.5 they would give 71.5, but the rise
// stops at 70, and 85 is already above the limit and must be neither raised nor pulled down.
TEST(Restocker, AHealthVolumeRegeneratesAPointASecondBelowSeventy) {
    struct Case {
        float before, after;
    };
    for (const Case& c : {Case{50.0f, 52.0f}, Case{69.5f, 70.0f}, Case{85.0f, 85.0f}}) {
        SCOPED_TRACE(c.before);
        CoverScene s("CoverRifleLevel");
        volumeAtPlayer(s, TypeStock::Health);
        s.frame();
        s.health().health = c.before;
        // The end time is counted from now, so the frame already run does not shorten the two
        // seconds.
        s.world.runUntil(engine::unscaledTime() + 2.0);
        // The tolerance allows for regeneration in small time steps, yet is far below the half
        // point gained in the second case.
        EXPECT_NEAR(s.health().health, c.after, 0.05f);
    }
    // Outside the volume nothing regenerates.
    CoverScene s("CoverRifleLevel");
    Restocker& far = volumeAtPlayer(s, TypeStock::Health);
    // Moved before any frame runs, so the volume is not around the player when the scene starts to
    // advance. It reaches only 1.5 to each side of its new centre.
    far.transform().setPosition({15.0f, 0.9f, 15.0f});
    s.frame();
    s.health().health = 50.0f;
    s.world.runUntil(engine::unscaledTime() + 2.0);
    // Compared without the tolerance used above, since here not even a small step may be added.
    EXPECT_FLOAT_EQ(s.health().health, 50.0f);
}

}  // namespace weapon_models_test
