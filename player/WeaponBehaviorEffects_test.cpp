// The shot's effects on the camera and the screen: kick, climb and shake; flash, lights and smoke;
// barrel smoke; tracers, shells and the rotary barrel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WeaponPivot.h"
#include "player/ZirObjectPool.h"
#include "player/testing/EffectsRig.h"

namespace {
using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using player_test::EffectsRig;

// The default tint is what makes the effects accept this material. Its half grey also differs from
// every colour the tests expect, so a tint that was never set would show.
std::shared_ptr<engine::Material> tintedMaterial(const char* name) {
    std::shared_ptr<engine::Material> m = engine::Material::create(name, "Particles/Additive");
    m->defaults().setColor("_TintColor", Color{0.5f, 0.5f, 0.5f, 0.5f});
    return m;
}

// A particle system that only emits when told to.
Ref<engine::ParticleSystem> puffs(SceneObject& parent, const char* name, float rate) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    engine::ParticleSettings& s = o->add<engine::ParticleSystem>().settings();
    s.playOnEnable = false;
    s.loop = false;
    s.rateOverTime = rate;
    s.maxParticles = 200;
    // Three seconds outlast the short spans in which the tests compare counts, so particles don't
    // die in between.
    s.startLifetime = engine::constant(3.0f);
    s.space = engine::ParticleSpace::World;
    o->find<engine::ParticleSystem>()->stop(true, true);  // it played when it was added
    return o->find<engine::ParticleSystem>();
}

// The effects rig's rifle with every effect: a flash with its renderer, both muzzle lights (the
// third-person one as the body model would give it), muzzle smoke (rate 2.5) with a tinted
// renderer, barrel smoke, the tracer emitter, three ejection points and the shells' pool entry.
// The camera carries the shared shake.
struct FxRig : EffectsRig {
    Ref<engine::CameraShake> shake;
    Ref<SceneObject> flash;
    Ref<engine::Renderer> fpFlash, tpFlash, smokeLook;
    Ref<engine::Light> fpLight, tpLight;
    Ref<engine::ParticleSystem> smoke, barrelSmoke, tracer, tpMuzzle;
    Ref<SceneObject> ejectPoint, ejectZoom, ejectTp, body;

    FxRig() {
        shake = cam->add<engine::CameraShake>();
        WeaponBehavior& w = rifle();
        SceneObject& gun = w.object();
        flash = SceneObject::create("Flash", gun);
        // Away from the gun's own origin, so a tracer that starts at the flash can't be mistaken
        // for one that starts at the gun.
        flash->transform().setLocalPosition({0.1f, -0.1f, 0.8f});
        w.muzzleFlash = flash->transform();
        fpFlash = flash->add<engine::MeshRenderer>();
        fpFlash->setMaterial(tintedMaterial("TestFxFlash"));
        w.FPmuzzleRenderer = fpFlash;
        Ref<SceneObject> light = SceneObject::create("FlashLight", gun);
        fpLight = light->add<engine::Light>();
        // Only the object is handed over here, while the third-person light below is given as a
        // component.
        w.muzzleLightObj = light;

        // The body model stands apart from the gun, so its points don't move with the first-person
        // weapon.
        body = world.spawnObject("BodyGun");
        Ref<SceneObject> tp = SceneObject::create("TpFlash", *body);
        tpFlash = tp->add<engine::MeshRenderer>();
        tpFlash->setMaterial(tintedMaterial("TestFxFlash"));
        w.TPmuzzleRenderer = tpFlash;
        tpLight = SceneObject::create("TpLight", *body)->add<engine::Light>();
        w.muzzleLightComponentTPS = tpLight;
        // A rate of 0, because only its position matters: it is the tracer's start when there is
        // no tracer point.
        tpMuzzle = puffs(*body, "TpMuzzle", 0.0f);
        tpMuzzle->transform().setPosition({0.3f, 1.2f, 0.6f});
        w.TPMuzzleFlash = tpMuzzle;

        // The rate lies halfway between two whole numbers on purpose, so the puff count shows how
        // it is rounded.
        smoke = puffs(*world.spawnObject("Smoke"), "MuzzleSmoke", 2.5f);
        smokeLook = smoke->object().add<engine::MeshRenderer>();
        smokeLook->setMaterial(tintedMaterial("TestFxSmoke"));
        w.muzzleSmokeParticles = smoke;
        w.muzzleSmokeComponent = smokeLook;
        w.muzzleSmokeOffset = {0.1f, -0.05f, 0.3f};
        barrelSmoke = puffs(*world.spawnObject("Barrel"), "BarrelSmoke", 1.0f);
        w.barrelSmokeParticles = barrelSmoke;
        w.barrelSmokeShots = 5;
        // With the fixed wait of 0.45 s this leaves 0.75 s in which barrel smoke can show.
        w.barrelSmokeDuration = 1.2f;

        // It has no rate of its own, so each live particle here stands for one tracer that was
        // asked for.
        tracer = puffs(*world.spawnObject("Tracers"), "Tracer", 0.0f);
        effects->npcTracerParticles = tracer;

        // The three ejection points have different places and names, so a test can tell which of
        // them was chosen.
        ejectPoint = SceneObject::create("Eject", gun);
        ejectPoint->transform().setLocalPosition({0.1f, 0.0f, 0.3f});
        ejectZoom = SceneObject::create("EjectZoom", gun);
        ejectZoom->transform().setLocalPosition({0.0f, 0.05f, 0.3f});
        ejectTp = SceneObject::create("EjectTp", *body);
        ejectTp->transform().setPosition({0.4f, 1.3f, 0.4f});
        w.shellEjectPosition = ejectPoint->transform();
        w.shellEjectPositionZoom = ejectZoom->transform();
        w.spawnShell = true;
        w.shellRBPoolIndex = Shells;
    }

    WeaponBehavior& rifle() const { return weapon(Rifle); }
    // The rifle drawn and ready, 2.5 s after the level loaded.
    void ready() {
        begin(1.0);
        if (weapons->currentWeapon != Rifle) select(Rifle);
        runUntil(2.5);
    }
    void thirdPerson(bool on) { camera->thirdPersonActive = on; }
    // One shot now, then `after` frames.
    void shoot(int after = 1) {
        rifle().Fire();
        frames(after);
    }
    // A renderer without a tint gives -1 in every part, which fails the range checks instead of
    // passing as black.
    Color flashTint(const engine::Renderer& r) const {
        return r.findColor("_TintColor").value_or(Color{-1, -1, -1, -1});
    }
    int live(const engine::ParticleSystem& p) const { return p.particleCount(); }
};

// Brings an angle from 0 to 360 into -180 to 180, so a kick of 10 degrees upward reads as -10 and
// not 350.
float signedAngle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// ---------------------------------------------------------------- kick, climb, shake

TEST(WeaponKick, KickRangesByStanceAndDeadZone) {
    struct KickRow {
        const char* what;
        bool aimed, prone, crouched, moving, deadZone;
        // The scales are those of WeaponKick: 1 for the steady stances, 1.75 and 2.75 from the
        // hip, and a halved roll whenever the kick isn't steady.
        float upScale, sideScale, rollScale;  // × kickUp / kickSide / kickRoll
    };
    const KickRow rows[] = {
        {"aimed", true, false, false, false, false, 1.0f, 1.0f, 1.0f},
        {"prone", false, true, false, false, false, 1.0f, 1.0f, 1.0f},
        {"hip", false, false, false, false, false, 1.75f, 1.75f, 0.5f},
        {"crouched still", false, false, true, false, false, 1.75f, 1.75f, 0.5f},
        {"crouched moving", false, false, true, true, false, 2.75f, 2.75f, 0.5f},
        {"aimed, dead zone", true, false, false, false, true, 1.0f, 1.0f, 1.0f},
        {"crouched moving, dead zone", false, false, true, true, true, 2.75f, 2.75f, 0.5f},
    };
    for (const KickRow& row : rows) {
        SCOPED_TRACE(row.what);
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        // The kick is off by default, and WeaponKick would then return before it sets any amount.
        w.useWeaponKickOnTPS = true;
        rig.player->zoomed = row.aimed;
        rig.walker->prone = row.prone;
        rig.walker->crouched = row.crouched;
        rig.walker->inputY = row.moving ? 1.0f : 0.0f;
        rig.look->dzAiming = row.deadZone;
        for (int i = 0; i < 40; ++i) {
            // From a level camera the target angles are the kick alone, so up and side can be read
            // straight from them.
            rig.cam->transform().setLocalRotation(engine::Quaternion::identity());
            w.randZkick = 1000.0f;  // a mark: the dead zone leaves it
            w.WeaponKick();
            EXPECT_FLOAT_EQ(w.kickUpAmt, w.kickUp * row.upScale);
            EXPECT_FLOAT_EQ(w.kickSideAmt, w.kickSide * row.sideScale);
            EXPECT_FLOAT_EQ(w.kickRollAmt, w.kickRoll * row.rollScale);
            // The kick is subtracted from the camera's angles, so the signs are turned back here.
            const Vector3 target = w.kickRotation.eulerAngles();
            const float up = -signedAngle(target.x), side = -signedAngle(target.y);
            EXPECT_GE(up, 1.5f * w.kickUpAmt - 1e-3f);
            EXPECT_LE(up, 2.0f * w.kickUpAmt + 1e-3f);
            EXPECT_LE(std::fabs(side), 2.0f * w.kickSideAmt + 1e-3f);
            EXPECT_NEAR(signedAngle(target.z), 0.0f, 1e-3f) << "the roll stays";
            if (row.deadZone) {
                EXPECT_FLOAT_EQ(w.randZkick, 1000.0f);
            } else {
                // randZkick holds 1.5 times the roll. Dividing it out gives the drawn roll, which
                // must lie in the upper half of its range on either side.
                const float roll = std::fabs(w.randZkick) / 1.5f;
                EXPECT_GE(roll, 0.5f * w.kickRollAmt - 1e-3f);
                EXPECT_LE(roll, w.kickRollAmt + 1e-3f);
            }
            // The camera turned a tenth of the way.
            const float full = engine::Quaternion::angle(engine::Quaternion::identity(), w.kickRotation);
            // The wide tolerance allows for the small error in measuring the angle between two
            // close rotations.
            EXPECT_NEAR(engine::Quaternion::angle(engine::Quaternion::identity(), rig.cam->transform().localRotation()),
                        full * 0.1f, 0.05f);
        }
    }
}

// The camera's own angles are kept: the kick aims from where the camera points now.
TEST(WeaponKick, TheKickAimsFromTheCamerasCurrentAngles) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    w.useWeaponKickOnTPS = true;
    rig.cam->transform().setLocalRotation(engine::Quaternion::fromEuler(10.0f, 20.0f, 5.0f));
    w.WeaponKick();
    const Vector3 target = w.kickRotation.eulerAngles();
    // The upward kick lies between 1.5 and 2 times kickUpAmt and is taken from the starting 10, so
    // these two lines bound it from both sides.
    EXPECT_LT(signedAngle(target.x), 10.0f - 1.5f * w.kickUpAmt + 1e-3f);
    EXPECT_GT(signedAngle(target.x), 10.0f - 2.0f * w.kickUpAmt - 1e-3f);
    EXPECT_NEAR(target.y, 20.0f, 2.0f * w.kickSideAmt + 1e-3f);
    // The roll of 5 must come through unchanged, since this target holds no roll of the kick.
    EXPECT_NEAR(target.z, 5.0f, 1e-3f);
}

// The climb growth c comes out of the look's recoil and the kick's own up: recoilY grows by
// (c / 6) × up × 0.125 with `useRecoilIncrease`.
TEST(WeaponKick, ClimbGrowsOverTheStringStandingAndStaysLowProne) {
    struct ClimbRow {
        const char* what;
        int string;
        bool prone;
        float increase;
        float growth;
    };
    // The bases are the shots past the threshold of 4, plus one: 5 - 4 + 1 = 2 and 10 - 4 + 1 = 7.
    // The results are about 1.61 and 3.80.
    const float past5 = std::pow(2.0f, 1.2f / 1.75f), past10 = std::pow(7.0f, 1.2f / 1.75f);
    // The rows lie on both sides of the threshold, where growth jumps from 1.2 to 1.61, and cover
    // growth settings of 0 and below, which must not reach the power.
    const ClimbRow rows[] = {
        {"1 standing", 1, false, 1.75f, 1.2f},       {"4 standing", 4, false, 1.75f, 1.2f},
        {"5 standing", 5, false, 1.75f, past5},      {"10 standing", 10, false, 1.75f, past10},
        {"10 prone", 10, true, 1.75f, 0.5f},         {"10, growth setting 0", 10, false, 0.0f, 1.2f},
        {"10 prone, growth -1", 10, true, -1.0f, 0.5f},
    };
    for (const ClimbRow& row : rows) {
        SCOPED_TRACE(row.what);
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        w.useWeaponKickOnTPS = w.useViewClimb = w.useRecoilIncrease = true;
        w.viewKickIncrease = row.increase;
        // Without the constant pull, recoilX holds only the part that comes from the random side
        // kick.
        w.viewClimbRight = 0.0f;
        w.bulletsJustFired = row.string;
        rig.walker->prone = row.prone;
        rig.cam->transform().setLocalRotation(engine::Quaternion::identity());
        rig.look->recoilY = rig.look->recoilX = 0.0f;
        w.WeaponKick();
        const float up = -signedAngle(w.kickRotation.eulerAngles().x);
        ASSERT_GT(up, 0.0f);
        // Solves recoilY = (c / 6) × up × 0.125 for c. This holds for a viewClimbUp of 1; another
        // value would have to be divided out as well.
        const float c = rig.look->recoilY * 6.0f / (up * 0.125f);
        // A division by a growth setting of 0 would show here as an infinite or undefined recoil.
        EXPECT_TRUE(std::isfinite(rig.look->recoilX));
        EXPECT_NEAR(c, row.growth, 1e-3f);
    }
}

// Here useRecoilIncrease stays at its default and the expected values have no growth factor, so
// this covers the plain form of the climb.
TEST(WeaponKick, ClimbWithoutGrowthAndItsConditions) {
    struct ConditionRow {
        const char* what;
        bool climb, deadZone;
        float climbUp, climbSide, climbRight;
        bool growsY, growsX;
    };
    // Each row after the first takes away one condition, so a failure names the one that is not
    // respected.
    const ConditionRow rows[] = {
        {"climb", true, false, 1.0f, 1.0f, 0.75f, true, true},
        {"no climb flag", false, false, 1.0f, 1.0f, 0.75f, false, false},
        {"dead-zone aiming", true, true, 1.0f, 1.0f, 0.75f, false, false},
        {"no up climb", true, false, 0.0f, 1.0f, 0.75f, false, true},
        {"no side climb", true, false, 1.0f, 0.0f, 0.0f, true, false},
    };
    for (const ConditionRow& row : rows) {
        SCOPED_TRACE(row.what);
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        w.useWeaponKickOnTPS = true;
        w.useViewClimb = row.climb;
        w.viewClimbUp = row.climbUp;
        w.viewClimbSide = row.climbSide;
        w.viewClimbRight = row.climbRight;
        rig.look->dzAiming = row.deadZone;
        rig.cam->transform().setLocalRotation(engine::Quaternion::identity());
        w.WeaponKick();
        const Vector3 target = w.kickRotation.eulerAngles();
        const float up = -signedAngle(target.x), side = -signedAngle(target.y);
        // The recoil is compared with the very angles of this kick, which ties the climb to the
        // random draw and not just to a range.
        EXPECT_NEAR(rig.look->recoilY, row.growsY ? up * 0.125f * row.climbUp : 0.0f, 1e-4f);
        // The side climb has two sources, and the row that expects none must have both at 0, as
        // either one alone would move recoilX.
        EXPECT_NEAR(rig.look->recoilX, row.growsX ? side * 0.25f * row.climbSide + row.climbRight : 0.0f, 1e-4f);
    }
}

// With the default flags a shot shakes the camera through the shared shake but neither kicks
// nor climbs; the kick flag adds the kick.
TEST(WeaponKick, ByDefaultAShotShakesButDoesNotKick) {
    for (const bool kick : {false, true}) {
        SCOPED_TRACE(kick ? "kick on" : "default flags");
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        w.useWeaponKickOnTPS = kick;
        w.useViewClimb = true;  // the climb comes with the kick only
        // Set to something other than the weapon's own values, so the check after the shot proves
        // that the shot wrote them.
        rig.shake->rotationInfluence = {1, 1, 1};
        rig.look->recoilY = rig.look->recoilX = 0.0f;
        rig.shoot(0);
        // One round of 30 is gone, so the shot really left and the missing kick is not just a
        // missing shot.
        EXPECT_EQ(w.bulletsLeft, 29);
        EXPECT_EQ(rig.shake->rotationInfluence, (Vector3{3, 2, 3}));
        // kickRotation keeps its starting value until a kick sets it, so an angle of 0 means no
        // kick took place.
        const float turned = engine::Quaternion::angle(engine::Quaternion::identity(), w.kickRotation);
        if (kick) {
            EXPECT_GT(turned, 1.0f);
            EXPECT_GT(rig.look->recoilY, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(turned, 0.0f);
            EXPECT_FLOAT_EQ(rig.look->recoilY, 0.0f);
            EXPECT_FLOAT_EQ(rig.look->recoilX, 0.0f);
        }
        rig.frames(1);
        EXPECT_GT(rig.shake->rotationOffset().magnitude(), 0.0f) << "the burst moves the camera";
        // Thirty frames are enough for the burst to fade in and out, after which the offset must
        // be back at exactly 0.
        rig.frames(30);
        EXPECT_FLOAT_EQ(rig.shake->rotationOffset().magnitude(), 0.0f) << "and is over after its fades";
    }
}

// Each of the three parts is optional to the weapon: without it, its share of the effect is
// skipped.
TEST(WeaponKick, WithoutAShakeOrACameraNothingBreaks) {
    FxRig rig;
    rig.ready();
    // Destroying the shake must also clear the shared instance, or the weapon would still find it.
    engine::destroyNow(*rig.shake);
    ASSERT_EQ(engine::CameraShake::instance(), nullptr);
    WeaponBehavior& w = rig.rifle();
    w.useWeaponKickOnTPS = w.useViewClimb = true;
    w.mainCamTransform = nullptr;
    w.MouseLookComponent = nullptr;
    w.CameraShakeOnFire();
    w.WeaponKick();
    // The amounts are set before the camera is needed, so this shows that the kick ran and did not
    // return at its first line.
    EXPECT_GT(w.kickUpAmt, 0.0f);
}

// ---------------------------------------------------------------- flash, lights, smoke

TEST(MuzzleFlash, TheFlashIsTintedInItsOwnBlockAndFadesToHidden) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    // Checked before any frame passes, since the first one would already lower the alpha.
    rig.shoot(0);
    ASSERT_TRUE(rig.fpFlash->enabled());
    const Color shown = rig.flashTint(*rig.fpFlash);
    EXPECT_GE(shown.a, 0.4f);
    EXPECT_LE(shown.a, 0.5f);
    EXPECT_EQ(shown.r, 1.0f);
    EXPECT_EQ(shown.g, 1.0f);
    EXPECT_EQ(shown.b, 1.0f);
    // Together these two checks show where the tint went: into the renderer's block, with the
    // shared material untouched.
    EXPECT_EQ(rig.fpFlash->propertyBlock().findColor("_TintColor")->a, shown.a) << "through the property block";
    EXPECT_EQ(rig.fpFlash->material()->getColor("_TintColor"), (Color{0.5f, 0.5f, 0.5f, 0.5f}))
        << "the shared material keeps its colour";
    float alpha = shown.a;
    int framesShown = 0;
    // The limit of 100 frames ends the loop should the flash never hide; the check after it then
    // fails.
    while (rig.fpFlash->enabled() && framesShown < 100) {
        rig.frames(1);
        ++framesShown;
        // The same step as in muzzleFrame, followed frame by frame, so a fade at the wrong rate
        // shows at once and not just at the end.
        const float expected = std::max(alpha - w.muzzleFlashReduction * engine::frameTime(), 0.0f);
        EXPECT_NEAR(rig.flashTint(*rig.fpFlash).a, expected, 1e-5f);
        alpha = expected;
    }
    EXPECT_FALSE(rig.fpFlash->enabled());
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    // The time on screen is the first alpha divided by the reduction. One and a half frames of
    // tolerance cover the last step, which stops at 0.
    EXPECT_NEAR(framesShown * engine::frameTime(), shown.a / w.muzzleFlashReduction, 1.5f * engine::frameTime());
}

TEST(MuzzleFlash, UnderWaterTheFlashTakesTheWaterTintAndNoLightOrSmoke) {
    FxRig rig;
    rig.ready();
    // This flag is what the weapon reads as being under water.
    rig.walker->holdingBreath = true;
    // Three different parts, so swapped channels would be noticed.
    rig.weapons->waterMuzzleFlashColor = {0.2f, 0.4f, 0.6f, 1.0f};
    rig.shoot(0);
    const Color tint = rig.flashTint(*rig.fpFlash);
    EXPECT_FLOAT_EQ(tint.r, 0.2f);
    EXPECT_FLOAT_EQ(tint.g, 0.4f);
    EXPECT_FLOAT_EQ(tint.b, 0.6f);
    // The alpha is drawn as on land and does not come from the water colour, whose own alpha is 1.
    EXPECT_GE(tint.a, 0.4f);
    EXPECT_LE(tint.a, 0.5f);
    EXPECT_FALSE(rig.fpLight->enabled());
    EXPECT_EQ(rig.live(*rig.smoke), 0);
}

TEST(MuzzleFlash, AFlashMaterialWithoutTheTintShowsNoFlash) {
    FxRig rig;
    // Put in place before ready, so the weapon never sees a material with a tint.
    rig.fpFlash->setMaterial(engine::Material::create("TestFxPlainFlash"));
    rig.ready();
    rig.shoot(3);
    EXPECT_FALSE(rig.fpFlash->enabled());
    // No tint may be written either, not even to a hidden renderer.
    EXPECT_FALSE(rig.fpFlash->propertyBlock().has("_TintColor"));
    EXPECT_TRUE(rig.fpLight->enabled()) << "the rest of the flash goes on";
}

// Follows the light through its three stages: full strength during the delay, a straight fall,
// then switched off.
TEST(MuzzleLights, TheFirstPersonLightHoldsThenFadesAndGoesOut) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    rig.shoot(0);
    ASSERT_TRUE(rig.fpLight->enabled());
    EXPECT_FLOAT_EQ(rig.fpLight->intensity, 8.0f);
    const float shotAt = engine::time();
    float last = 8.0f;
    // The loop ends as soon as the light goes out; the limit only guards against one that never
    // does.
    for (int i = 0; i < 30 && rig.fpLight->enabled(); ++i) {
        rig.frames(1);
        const float since = engine::time() - shotAt;
        // A frame that falls right at the end of the delay may go either way through rounding, so
        // the narrow band around it is left out of both checks.
        if (since <= w.muzzleLightDelay - 1e-4f) {
            EXPECT_FLOAT_EQ(rig.fpLight->intensity, 8.0f) << since;
        } else if (since > w.muzzleLightDelay + 1e-4f) {
            EXPECT_NEAR(rig.fpLight->intensity, std::max(last - 100.0f * engine::frameTime(), 0.0f), 1e-4f) << since;
        }
        EXPECT_GE(rig.fpLight->intensity, 0.0f);
        last = rig.fpLight->intensity;
    }
    EXPECT_FALSE(rig.fpLight->enabled());
    EXPECT_FLOAT_EQ(rig.fpLight->intensity, 0.0f);
}

TEST(MuzzleLights, InThirdPersonTheFirstPersonLightIsOffAndTheOtherFadesToZero) {
    FxRig rig;
    rig.ready();
    rig.thirdPerson(true);
    rig.frames(2);
    // Switched on by hand, because a third-person shot would not light it. Only the weapon's own
    // frame can then have put it out.
    rig.fpLight->setEnabled(true);
    rig.fpLight->intensity = 3.0f;
    rig.shoot(0);
    EXPECT_TRUE(rig.tpLight->enabled());
    // A third-person shot sets this light to 10, so at 100 per second it is dark after a tenth of
    // a second.
    EXPECT_FLOAT_EQ(rig.tpLight->intensity, 10.0f);
    float last = 10.0f;
    for (int i = 0; i < 20; ++i) {
        rig.frames(1);
        // The step takes it to 0 in the last frame even if less than a full step is left.
        EXPECT_NEAR(rig.tpLight->intensity, std::max(last - 100.0f * engine::frameTime(), 0.0f), 1e-4f);
        last = rig.tpLight->intensity;
    }
    EXPECT_FLOAT_EQ(rig.tpLight->intensity, 0.0f) << "it stops at 0, never below";
    EXPECT_FALSE(rig.fpLight->enabled());
    EXPECT_FLOAT_EQ(rig.fpLight->intensity, 0.0f);
}

TEST(MuzzleFlash, TheRendererInUseFollowsTheView) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    EXPECT_EQ(w.muzzleRendererComponent.get(), rig.fpFlash.get());
    rig.shoot(0);
    EXPECT_TRUE(rig.fpFlash->enabled());
    rig.thirdPerson(true);
    // The renderer in use changes in the weapon's frame, not at the switch itself, so one frame
    // has to pass.
    rig.frames(1);
    EXPECT_EQ(w.muzzleRendererComponent.get(), rig.tpFlash.get());
    EXPECT_FALSE(rig.fpFlash->enabled()) << "hidden in third person";
    // Time for the first shot's cooldown and flash to be over, so what shows next belongs to the
    // second shot.
    rig.frames(30);
    rig.shoot(0);
    EXPECT_TRUE(rig.tpFlash->enabled());
    EXPECT_FALSE(rig.fpFlash->enabled());
    const Color tint = rig.flashTint(*rig.tpFlash);
    EXPECT_GE(tint.a, 0.4f);
    EXPECT_LE(tint.a, 0.5f);
    rig.thirdPerson(false);
    rig.frames(1);
    EXPECT_EQ(w.muzzleRendererComponent.get(), rig.fpFlash.get());
}

// While the third-person model does not yet aim where the camera looks, the flash, smoke, tracer
// and shell of a shot wait, and all come once it does.
TEST(MuzzleFlash, InThirdPersonTheEffectsWaitForTheBodyModelToAim) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    // With these points in place, the wait is the one thing that can hold back the smoke and the
    // shell.
    w.shellEjectPositionTP = rig.ejectTp->transform();
    w.thirdPersonSmokePos = rig.ejectTp->transform();
    rig.thirdPerson(true);
    rig.frames(2);
    // Set after the two frames above and again before each one below, so the model counts as not
    // aiming whatever those frames did to the flag.
    w.muzzActive = false;
    rig.shoot(0);
    for (int i = 0; i < 5; ++i) {
        w.muzzActive = false;
        rig.frames(1);
    }
    EXPECT_FALSE(rig.tpFlash->enabled());
    EXPECT_EQ(rig.live(*rig.smoke), 0);
    EXPECT_EQ(rig.live(*rig.tracer), 0);
    EXPECT_FALSE(w.shell);
    w.muzzActive = true;
    // The routines test the flag once a frame, so a single frame is enough to let all of them
    // through.
    rig.frames(1);
    EXPECT_TRUE(rig.tpFlash->enabled());
    EXPECT_EQ(rig.live(*rig.smoke), 2);
    EXPECT_EQ(rig.live(*rig.tracer), 1);
    EXPECT_TRUE(w.shell);
}

// Covers both how many particles leave and where they start, for each form of the smoke point.
TEST(MuzzleSmoke, APuffOfRoundedRateParticlesWhereTheViewPuntsIt) {
    struct SmokeRow {
        const char* what;
        bool aimed, thirdPerson, tpPoint;
        int puffs;
    };
    const SmokeRow rows[] = {
        {"hip", false, false, false, 2},
        {"aimed", true, false, false, 2},
        {"third person", false, true, true, 2},
        {"third person before the body model", false, true, false, 0},
    };
    for (const SmokeRow& row : rows) {
        SCOPED_TRACE(row.what);
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        // Without this point a third-person shot has no place for its smoke, and the last row
        // expects no puff at all.
        if (row.tpPoint) w.thirdPersonSmokePos = rig.ejectTp->transform();
        rig.thirdPerson(row.thirdPerson);
        rig.frames(2);
        rig.player->zoomed = row.aimed;
        rig.shoot(0);
        EXPECT_EQ(rig.live(*rig.smoke), row.puffs) << "rate 2.5 rounds half to even";
        // Without a puff the smoke is not moved either, so there is no position to check.
        if (row.puffs == 0) continue;
        const engine::Transform& c = rig.cam->transform();
        const Vector3 off = w.muzzleSmokeOffset;
        // The same sum as in smokePoint. The aimed form ends here; the hip form adds the offset's
        // x and y along the camera's axes.
        const Vector3 ahead = c.position() + c.forward() * w.smokeForward + w.weaponLookDirection * off.z;
        const Vector3 expected = row.thirdPerson ? rig.ejectTp->transform().position()
                                 : row.aimed     ? ahead
                                                 : ahead + c.right() * off.x + c.up() * off.y;
        EXPECT_LT((rig.smoke->transform().position() - expected).magnitude(), 1e-4f);
        const Color tint = rig.smokeLook->findColor("_TintColor").value_or(Color{});
        // The tint's alpha is the weapon's muzzleSmokeAlpha, not the 0.5 of the material.
        EXPECT_FLOAT_EQ(tint.a, 0.25f);
    }
}

// ---------------------------------------------------------------- barrel smoke

struct BarrelSmokeRig : FxRig {
    // Holds the trigger until the 5th shot of the string has left.
    void fireFive() {
        input->fireHold = true;
        // At most 200 frames, so a weapon that can't fire fails the check below instead of hanging
        // the test.
        for (int i = 0; i < 200 && rifle().bulletsJustFired < 5; ++i) frames(1);
        ASSERT_EQ(rifle().bulletsJustFired, 5);
    }
    void runFor(float seconds) {
        const float until = engine::time() + seconds;
        while (engine::time() < until) frames(1);
    }
};

// Walks through one whole string: too few shots, enough shots, silence while firing, smoke in the
// pause, and the end.
TEST(BarrelSmoke, AfterTheFifthShotItWaitsWhileFiringAndSmokesInThePause) {
    BarrelSmokeRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    rig.input->fireHold = true;
    for (int i = 0; i < 200 && w.bulletsJustFired < 4; ++i) rig.frames(1);
    EXPECT_FALSE(w.barrelSmokeActive) << "four shots are not enough";
    // The trigger is still held, so this adds the fifth shot to the same string.
    rig.fireFive();
    EXPECT_TRUE(w.barrelSmokeActive);
    // In first person the routine sets its start time at once, so the value is valid as soon as
    // the fifth shot is out.
    const float started = w.barrelSmokeTime;
    // This runs past the wait of 0.45 s, so the silence comes from the recent shots and not from
    // the wait.
    rig.runFor(0.7f);  // still firing past the routine's first wait
    EXPECT_EQ(rig.live(*rig.barrelSmoke), 0) << "silent while the firing goes on";
    rig.input->fireHold = false;
    // Longer than the 0.1 s in which a last shot still counts as firing.
    rig.runFor(0.2f);
    EXPECT_GT(rig.live(*rig.barrelSmoke), 0) << "emitted in the pause";
    // About 0.9 s of the 1.2 s are used up by now; the rest and a small margin take the clock past
    // the end.
    rig.runFor(started + w.barrelSmokeDuration - engine::time() + 0.05f);
    EXPECT_FALSE(w.barrelSmokeActive);
    const int after = rig.live(*rig.barrelSmoke);
    rig.frames(5);
    EXPECT_EQ(rig.live(*rig.barrelSmoke), after) << "nothing more once the duration is over";
}

TEST(BarrelSmoke, ASprintStopsIt) {
    BarrelSmokeRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    rig.fireFive();
    rig.input->fireHold = false;
    // The routine looks at the sprint only after its first wait, which is why the test runs 0.6 s
    // before it checks.
    rig.walker->sprintActive = true;
    // Since the sprint is on at the first look, the smoke must end before a single particle is
    // out.
    rig.runFor(0.6f);
    EXPECT_FALSE(w.barrelSmokeActive);
    EXPECT_EQ(rig.live(*rig.barrelSmoke), 0);
}

// Putting the weapon away stops the routine with the object; the next string smokes again.
TEST(BarrelSmoke, ASwitchMidSmokeLeavesTheNextStringFreeToSmoke) {
    BarrelSmokeRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    rig.fireFive();
    rig.input->fireHold = false;
    rig.select(EffectsRig::Pistol);
    // Checked while the rifle is away: the flag must already be clear before it is drawn again.
    EXPECT_FALSE(w.barrelSmokeActive);
    rig.select(EffectsRig::Rifle);
    rig.runFor(1.0f);
    rig.fireFive();
    EXPECT_TRUE(w.barrelSmokeActive);
    rig.input->fireHold = false;
    // Past the wait of 0.45 s and still inside the duration of 1.2 s, so smoke must be in the air.
    rig.runFor(0.7f);
    EXPECT_GT(rig.live(*rig.barrelSmoke), 0);
}

// ---------------------------------------------------------------- tracers

TEST(Tracers, FirstPersonTracersStartAheadOfTheCameraOrAtTheFlashWhenAimed) {
    for (const bool aimed : {false, true}) {
        SCOPED_TRACE(aimed ? "aimed" : "hip");
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        // All three parts differ, so a mixed-up axis would move the start.
        w.tracerOffset = {0.2f, -0.1f, 0.5f};
        w.tracerDist = 3.0f;
        rig.player->zoomed = aimed;
        rig.shoot(0);
        const engine::Transform& c = rig.cam->transform();
        const Vector3 off = w.tracerOffset;
        const Vector3 expected = aimed ? rig.flash->transform().position()
                                       : c.position() + c.right() * off.x + c.up() * off.y +
                                             c.forward() * w.smokeForward + w.weaponLookDirection * off.z;
        EXPECT_LT((w.tracerOrigin - expected).magnitude(), 1e-4f);
        ASSERT_EQ(rig.live(*rig.tracer), 1);
        // The spread is added to the look direction and the sum is used as it is, not brought back
        // to length 1.
        const Vector3 along = w.weaponLookDirection + w.direction;
        EXPECT_LT((rig.tracer->transform().position() - (expected + along * w.tracerDist)).magnitude(), 1e-4f);
    }
}

TEST(Tracers, InThirdPersonFromTheBodyModelsTracerPointOrTheMuzzle) {
    for (const bool tracerPoint : {true, false}) {
        SCOPED_TRACE(tracerPoint ? "tracer point" : "muzzle particles");
        FxRig rig;
        engine::LogCapture log;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        // Made in both runs but given to the weapon in only one, so the other has to fall back on
        // the muzzle particles.
        Ref<SceneObject> point = SceneObject::create("TracerPoint", *rig.body);
        point->transform().setPosition({0.35f, 1.4f, 0.7f});
        if (tracerPoint) w.TracerTransformTPS = point->transform();
        w.tracerDistTp = 1.5f;
        // Far from the third-person value, so a mix-up of the two distances would put the tracer
        // well off.
        w.tracerDist = 9.0f;  // first person only
        rig.thirdPerson(true);
        rig.frames(2);
        rig.shoot(0);
        ASSERT_EQ(rig.live(*rig.tracer), 1);
        const Vector3 from = tracerPoint ? point->transform().position() : rig.tpMuzzle->transform().position();
        // With 1.5 this is -3 from the tracer point and -0.45 from the muzzle, so the tracer
        // starts behind either one.
        const float dist = tracerPoint ? -2.0f * w.tracerDistTp : -0.3f * w.tracerDistTp;
        const Vector3 expected = from + (w.lookDirection + w.direction) * dist;
        EXPECT_LT((rig.tracer->transform().position() - expected).magnitude(), 1e-4f);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "tracer is Emitting"), tracerPoint ? 1 : 0);
    }
}

// ---------------------------------------------------------------- shells

TEST(Shells, TheEjectionPointByViewAimAndDeadZoneZooming) {
    struct PointRow {
        const char* what;
        bool thirdPerson, aimed, deadZoneZooming, zoomPoint;
        const char* point;  // the chosen ejection point's object
    };
    // All rows but one have an aimed point, so "aimed without an aimed point" is the one that
    // shows the fall back to the hip point.
    const PointRow rows[] = {
        {"hip", false, false, false, true, "Eject"},
        {"aimed", false, true, false, true, "EjectZoom"},
        {"aimed, dead-zone zooming", false, true, true, true, "Eject"},
        {"aimed without an aimed point", false, true, false, false, "Eject"},
        {"third person", true, false, false, true, "EjectTp"},
    };
    for (const PointRow& row : rows) {
        SCOPED_TRACE(row.what);
        FxRig rig;
        // Added in every row, not just the dead-zone one, so a pivot that is not zooming is shown
        // to change nothing.
        WeaponPivot& pivot = rig.cam->add<WeaponPivot>();  // the holder's parent in this rig
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        w.shellEjectPositionTP = rig.ejectTp->transform();
        if (!row.zoomPoint) w.shellEjectPositionZoom = nullptr;
        pivot.deadzoneZooming = row.deadZoneZooming;
        rig.thirdPerson(row.thirdPerson);
        rig.frames(2);
        rig.player->zoomed = row.aimed;
        rig.shoot(0);
        ASSERT_TRUE(w.shell);
        ASSERT_TRUE(w.shellEjectPos);
        EXPECT_EQ(w.shellEjectPos->object().name(), row.point);
        // The shell is put under a new parent after it is placed, so this also shows that its
        // world position is kept.
        EXPECT_LT((w.shell->transform().position() - w.shellEjectPos->position()).magnitude(), 1e-4f);
        // Attached to the gun that holds the first-person ejection point, in either view.
        EXPECT_EQ(w.shell->transform().parent(), rig.ejectPoint->transform().parent());
    }
}

// Goes through what SpawnShell hands to the shell, since the shell works on its own from then on.
TEST(Shells, TheShellIsHandedOverStoppedAndInitialised) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    // Turned on so that the copied flag has to be true; a default of false would prove nothing.
    rig.look->dzAiming = true;
    rig.shoot(0);
    ASSERT_TRUE(w.shell);
    EXPECT_TRUE(w.shell->activeSelf());
    const ShellEjection& shell = *w.shell->find<ShellEjection>();
    EXPECT_EQ(shell.WeaponBehaviorComponent.get(), &w);
    EXPECT_EQ(shell.RBPoolIndex, static_cast<int>(EffectsRig::Shells));
    EXPECT_EQ(shell.playerObj.get(), rig.playerObj.get());
    EXPECT_EQ(shell.gunObj.get(), rig.holder.get());
    EXPECT_EQ(shell.FPSPlayerComponent.get(), rig.player.get());
    EXPECT_EQ(shell.RigidbodyComponent.get(), w.shell->find<engine::RigidBody>());
    EXPECT_TRUE(shell.dzAiming);
    EXPECT_TRUE(shell.parentState) << "InitializeShell ran";
    // No frame has passed since the shot, so the shell's start time must equal the present time
    // exactly.
    EXPECT_FLOAT_EQ(shell.startTime, engine::time());
    EXPECT_FLOAT_EQ(shell.RigidbodyComponent->maxSpin(), 1000.0f);
    const Vector3 d = w.shellEjectDirection;
    // The limits are the ends of the three random ranges, with a little room for rounding.
    EXPECT_GE(d.x, 0.7f * w.shellSide - 1e-5f);
    EXPECT_LE(d.x, 1.1f * w.shellSide + 1e-5f);
    EXPECT_GE(d.y, 0.6f * w.shellUp - 1e-5f);
    EXPECT_LE(d.y, 1.1f * w.shellUp + 1e-5f);
    EXPECT_GE(d.z, 0.4f * w.shellForward - 1e-5f);
    EXPECT_LE(d.z, 0.6f * w.shellForward + 1e-5f);
}

TEST(Shells, TheScaleByViewAndSize) {
    struct ScaleRow {
        const char* what;
        bool thirdPerson;
        float x;
        float factor;
    };
    // The last row sits on the limit itself: only an x above 3 is made smaller, so exactly 3 is
    // enlarged.
    const ScaleRow rows[] = {
        {"first person", false, 4.0f, 1.0f},
        {"third person, large", true, 4.0f, 0.65f},
        {"third person, small", true, 1.0f, 1.5f},
        {"third person, exactly 3", true, 3.0f, 1.5f},
    };
    for (const ScaleRow& row : rows) {
        SCOPED_TRACE(row.what);
        FxRig rig;
        rig.ready();
        WeaponBehavior& w = rig.rifle();
        w.shellEjectPositionTP = rig.ejectTp->transform();
        // Only x decides the factor, but y and z must be scaled by it as well, hence the three
        // different values.
        w.shellScale = {row.x, 2.0f, 1.0f};
        rig.thirdPerson(row.thirdPerson);
        rig.frames(2);
        rig.shoot(0);
        ASSERT_TRUE(w.shell);
        // The world scale is compared, because the shell has been moved under the gun and its
        // local scale depends on that parent.
        const Vector3 s = w.shell->transform().lossyScale();
        EXPECT_NEAR(s.x, row.x * row.factor, 1e-4f);
        EXPECT_NEAR(s.y, 2.0f * row.factor, 1e-4f);
        EXPECT_NEAR(s.z, row.factor, 1e-4f);
    }
}

TEST(Shells, TheSlotIsARingAndABadSlotGivesNoShell) {
    FxRig rig;
    rig.ready();
    WeaponBehavior& w = rig.rifle();
    std::vector<SceneObject*> shells;
    // One more shot than the slot has shells, so the fifth must bring back the first.
    for (int i = 0; i < 5; ++i) {
        // Eight frames let the rifle get ready again, so each round of the loop gives a new shell.
        rig.shoot(8);
        ASSERT_TRUE(w.shell);
        shells.push_back(w.shell.get());
    }
    EXPECT_EQ(shells[4], shells[0]) << "the slot holds four";
    EXPECT_NE(shells[1], shells[0]);
    // Cleared first, since a failed ejection leaves the old shell in the field.
    w.shell = nullptr;
    w.shellRBPoolIndex = 42;
    const int before = w.bulletsLeft;
    rig.shoot(2);
    // The shot itself must go on as normal and use a round; only the shell is missing.
    EXPECT_EQ(w.bulletsLeft, before - 1);
    EXPECT_FALSE(w.shell);
}

// ---------------------------------------------------------------- rotary barrel

TEST(RotaryBarrel, SpinsUpWhileTheTriggerIsHeldAndDownAfterWithinItsBounds) {
    FxRig rig;
    Ref<SceneObject> barrel = SceneObject::create("Barrel", rig.rifle().object());
    WeaponBehavior& w = rig.rifle();
    w.rotatoryBarrel = barrel->transform();
    // At 600 per second the spin reaches its limit of 100 after a sixth of a second, within the 20
    // frames below.
    w.barrelRotationSpeed = 600.0f;
    rig.ready();
    rig.input->fireHold = true;
    float last = w.currentBarrelRotation;
    for (int i = 0; i < 20; ++i) {
        // Taken before each frame, because the barrel adds its turn to the one it already has.
        const engine::Quaternion before = barrel->transform().localRotation();
        rig.frames(1);
        // The upper limit is part of the expected value, so the frames after it is reached are
        // checked too.
        EXPECT_NEAR(w.currentBarrelRotation, std::min(last + 600.0f * engine::frameTime(), 100.0f), 1e-3f);
        last = w.currentBarrelRotation;
        // Turned by the spin about its own -forward this frame.
        const engine::Quaternion turned = engine::Quaternion::angleAxis(-w.currentBarrelRotation, Vector3::forward());
        EXPECT_LT(engine::Quaternion::angle(before * turned, barrel->transform().localRotation()), 0.05f);
    }
    EXPECT_FLOAT_EQ(w.currentBarrelRotation, 100.0f);
    rig.input->fireHold = false;
    // The way down mirrors the way up and must stop at 0, as a value below it would turn the
    // barrel backwards.
    for (int i = 0; i < 20; ++i) {
        rig.frames(1);
        EXPECT_NEAR(w.currentBarrelRotation, std::max(last - 600.0f * engine::frameTime(), 0.0f), 1e-3f);
        last = w.currentBarrelRotation;
    }
    EXPECT_FLOAT_EQ(w.currentBarrelRotation, 0.0f);
}

}  // namespace
