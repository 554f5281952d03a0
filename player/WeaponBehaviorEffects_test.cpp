// The shot's effects on the camera and the screen: kick, climb and shake; flash, lights and smoke;
// barrel smoke; tracers, shells and the rotary barrel.
#include <gtest/gtest.h>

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
    s.startLifetime = engine::constant(3.0f);
    s.space = engine::ParticleSpace::World;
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
        flash->transform().setLocalPosition({0.1f, -0.1f, 0.8f});
        w.muzzleFlash = flash->transform();
        fpFlash = flash->add<engine::MeshRenderer>();
        fpFlash->setMaterial(tintedMaterial("TestFxFlash"));
        w.FPmuzzleRenderer = fpFlash;
        Ref<SceneObject> light = SceneObject::create("FlashLight", gun);
        fpLight = light->add<engine::Light>();
        w.muzzleLightObj = light;

        body = world.spawnObject("BodyGun");
        Ref<SceneObject> tp = SceneObject::create("TpFlash", *body);
        tpFlash = tp->add<engine::MeshRenderer>();
        tpFlash->setMaterial(tintedMaterial("TestFxFlash"));
        w.TPmuzzleRenderer = tpFlash;
        tpLight = SceneObject::create("TpLight", *body)->add<engine::Light>();
        w.muzzleLightComponentTPS = tpLight;
        tpMuzzle = puffs(*body, "TpMuzzle", 0.0f);
        tpMuzzle->transform().setPosition({0.3f, 1.2f, 0.6f});
        w.TPMuzzleFlash = tpMuzzle;

        smoke = puffs(*world.spawnObject("Smoke"), "MuzzleSmoke", 2.5f);
        smokeLook = smoke->object().add<engine::MeshRenderer>();
        smokeLook->setMaterial(tintedMaterial("TestFxSmoke"));
        w.muzzleSmokeParticles = smoke;
        w.muzzleSmokeComponent = smokeLook;
        w.muzzleSmokeOffset = {0.1f, -0.05f, 0.3f};
        barrelSmoke = puffs(*world.spawnObject("Barrel"), "BarrelSmoke", 1.0f);
        w.barrelSmokeParticles = barrelSmoke;
        w.barrelSmokeShots = 5;
        w.barrelSmokeDuration = 1.2f;

        tracer = puffs(*world.spawnObject("Tracers"), "Tracer", 0.0f);
        effects->npcTracerParticles = tracer;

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
    Color flashTint(const engine::Renderer& r) const {
        return r.findColor("_TintColor").value_or(Color{-1, -1, -1, -1});
    }
    int live(const engine::ParticleSystem& p) const { return p.particleCount(); }
};

float signedAngle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// ---------------------------------------------------------------- kick, climb, shake

TEST(WeaponKick, KickRangesByStanceAndDeadZone) {
    struct KickRow {
        const char* what;
        bool aimed, prone, crouched, moving, deadZone;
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
        w.useWeaponKickOnTPS = true;
        rig.player->zoomed = row.aimed;
        rig.walker->prone = row.prone;
        rig.walker->crouched = row.crouched;
        rig.walker->inputY = row.moving ? 1.0f : 0.0f;
        rig.look->dzAiming = row.deadZone;
        for (int i = 0; i < 40; ++i) {
            rig.cam->transform().setLocalRotation(engine::Quaternion::identity());
            w.randZkick = 1000.0f;  // a mark: the dead zone leaves it
            w.WeaponKick();
            EXPECT_FLOAT_EQ(w.kickUpAmt, w.kickUp * row.upScale);
            EXPECT_FLOAT_EQ(w.kickSideAmt, w.kickSide * row.sideScale);
            EXPECT_FLOAT_EQ(w.kickRollAmt, w.kickRoll * row.rollScale);
            const Vector3 target = w.kickRotation.eulerAngles();
            const float up = -signedAngle(target.x), side = -signedAngle(target.y);
            EXPECT_GE(up, 1.5f * w.kickUpAmt - 1e-3f);
            EXPECT_LE(up, 2.0f * w.kickUpAmt + 1e-3f);
            EXPECT_LE(std::fabs(side), 2.0f * w.kickSideAmt + 1e-3f);
            EXPECT_NEAR(signedAngle(target.z), 0.0f, 1e-3f) << "the roll stays";
            if (row.deadZone) {
                EXPECT_FLOAT_EQ(w.randZkick, 1000.0f);
            } else {
                const float roll = std::fabs(w.randZkick) / 1.5f;
                EXPECT_GE(roll, 0.5f * w.kickRollAmt - 1e-3f);
                EXPECT_LE(roll, w.kickRollAmt + 1e-3f);
            }
            // The camera turned a tenth of the way.
            const float full = engine::Quaternion::angle(engine::Quaternion::identity(), w.kickRotation);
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
    EXPECT_LT(signedAngle(target.x), 10.0f - 1.5f * w.kickUpAmt + 1e-3f);
    EXPECT_GT(signedAngle(target.x), 10.0f - 2.0f * w.kickUpAmt - 1e-3f);
    EXPECT_NEAR(target.y, 20.0f, 2.0f * w.kickSideAmt + 1e-3f);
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
    const float past5 = std::pow(2.0f, 1.2f / 1.75f), past10 = std::pow(7.0f, 1.2f / 1.75f);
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
        w.viewClimbRight = 0.0f;
        w.bulletsJustFired = row.string;
        rig.walker->prone = row.prone;
        rig.cam->transform().setLocalRotation(engine::Quaternion::identity());
        rig.look->recoilY = rig.look->recoilX = 0.0f;
        w.WeaponKick();
        const float up = -signedAngle(w.kickRotation.eulerAngles().x);
        ASSERT_GT(up, 0.0f);
        const float c = rig.look->recoilY * 6.0f / (up * 0.125f);
        EXPECT_TRUE(std::isfinite(rig.look->recoilX));
        EXPECT_NEAR(c, row.growth, 1e-3f);
    }
}

TEST(WeaponKick, ClimbWithoutGrowthAndItsConditions) {
    struct ConditionRow {
        const char* what;
        bool climb, deadZone;
        float climbUp, climbSide, climbRight;
        bool growsY, growsX;
    };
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
        EXPECT_NEAR(rig.look->recoilY, row.growsY ? up * 0.125f * row.climbUp : 0.0f, 1e-4f);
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
        rig.shake->rotationInfluence = {1, 1, 1};
        rig.look->recoilY = rig.look->recoilX = 0.0f;
        rig.shoot(0);
        EXPECT_EQ(w.bulletsLeft, 29);
        EXPECT_EQ(rig.shake->rotationInfluence, (Vector3{3, 2, 3}));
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
        rig.frames(30);
        EXPECT_FLOAT_EQ(rig.shake->rotationOffset().magnitude(), 0.0f) << "and is over after its fades";
    }
}

TEST(WeaponKick, WithoutAShakeOrACameraNothingBreaks) {
    FxRig rig;
    rig.ready();
    engine::destroyNow(*rig.shake);
    ASSERT_EQ(engine::CameraShake::instance(), nullptr);
    WeaponBehavior& w = rig.rifle();
    w.useWeaponKickOnTPS = w.useViewClimb = true;
    w.mainCamTransform = nullptr;
    w.MouseLookComponent = nullptr;
    w.CameraShakeOnFire();
    w.WeaponKick();
    EXPECT_GT(w.kickUpAmt, 0.0f);
}

}  // namespace
