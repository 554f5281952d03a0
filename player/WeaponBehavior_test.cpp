/*
 * Drives the weapon component through a simulated player rig and checks what a player would
 * notice: shots, hits, projectiles, reloads, poses and view changes. A test builds a fresh rig,
 * places targets or adjusts weapon fields, starts the rig with one weapon drawn, then alternates
 * between writing input or movement flags, running frames and reading state back. Ammunition is
 * the usual witness: magazine plus reserve falls with a shot but not with a reload. Static
 * switches for automatic shooting, aiming and zooming live outside the rig, so they carry over
 * from one test to the next unless they are set again.
 */
#include "player/WeaponBehavior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "player/AppleFall.h"
#include "player/ArrowObject.h"
#include "player/AutoAssistController.h"
#include "player/BreakableObject.h"
#include "player/CrossHairController.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeObject.h"
#include "player/ImpactsPoolManager.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/MineExplosion.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/TPSUIController.h"
#include "player/WeaponEffects.h"
#include "player/WeaponPivot.h"
#include "player/ZirObjectPool.h"
#include "player/testing/WeaponRig.h"

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The values double as inventory indices, so their order must match the order of the addWeapon
// calls in the Range constructor. Inserting a weapon in one place alone would make ready(Rifle)
// draw something else.
enum Slot { Hands, Pistol, Knife, Rifle, Shotgun, Bow, Launcher, Grenade };

// The player's rig with a reticle, the shot effects on the holder, the player's pool (audio ×4,
// arrows ×3) and: 0 empty hands, 1 pistol (semi, 0.3 s), 2 knife, 3 rifle (auto 0.097, burst in the
// cycle), 4 shotgun (8 pellets), 5 bow (pooled arrows), 6 launcher, 7 grenade (pooled, thrown).
// The camera looks along +z from (0, 1.89, 0); nothing stands in front until a test places it.
struct Range : player_test::WeaponRig {
    Ref<CrossHairController> reticle;
    Ref<WeaponEffects> effects;
    Ref<ZirObjectPool> pool;
    // Kept as members because the pool registry refers to them as the prefabs of entries 1 and 2.
    Ref<SceneObject> arrowPrefab, grenadePrefab;

    // Builds the scene but does not start it: the clock and the first draw come with ready(), so a
    // test can still change weapon fields between the two.
    Range() {
        AutoAssistController::canAutoShoot = false;  // tests that want it switch it on
        reticle = world.spawn<CrossHairController>("Reticle");
        effects = holder->add<WeaponEffects>();
        effects->fleshImpactSounds = {engine::Audio::clip("UiConfirm")};
        effects->defaultImpactSounds = {engine::Audio::clip("UiConfirm")};
        // The templates need their ArrowObject or GrenadeObject before the pool is started, since
        // the pool is handed the template as it stands.
        arrowPrefab = projectileTemplate("Arrow");
        arrowPrefab->add<ArrowObject>();
        grenadePrefab = projectileTemplate("GrenadeProjectile");
        grenadePrefab->add<GrenadeObject>();
        pool = world.spawn<ZirObjectPool>("ObjectPool");
        // The entry numbers are a contract with the weapons below: the bow asks for
        // projectilePoolIndex 1 and the grenade for 2, while entry 0 serves impact sounds.
        pool->objRegistry.resize(3);
        pool->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        // Four sources leave one spare over the three flesh impacts that one shotgun blast is
        // expected to play.
        pool->objRegistry[0].poolSize = 4;
        pool->objRegistry[1].prefab = arrowPrefab;
        pool->objRegistry[1].poolSize = 3;
        pool->objRegistry[2].prefab = grenadePrefab;
        pool->objRegistry[2].poolSize = 3;

        // From here on the sequence of calls fixes the slot numbers; the empty hands must come
        // first to be slot 0.
        addWeapon("EmptyHands").unarmed = true;
        gun(addWeapon("Pistol", 36), 12, 0.3f).semiAuto = true;
        WeaponBehavior& knife = gun(addWeapon("Knife"), 1, 0.5f);
        // The blow lands this long after the swing begins, so a test has to run more than 0.2 s
        // before it looks at the damage.
        knife.meleeSwingDelay = 0.2f;
        // Short reach: a melee target has to stand within 2 m, as the one placed at 1.2 m does.
        knife.range = 2.0f;
        knife.damage = 50.0f;
        WeaponBehavior& rifle = gun(addWeapon("Rifle", 90), 30, 0.097f);
        // Both flags are needed for the mode button to step through semi, burst and automatic;
        // with semiAuto left alone the rifle starts in automatic.
        rifle.fireModeSelectable = rifle.burstAndAuto = true;
        WeaponBehavior& shotgun = gun(addWeapon("Shotgun", 24), 8, 0.9f);
        // Each pellet is its own ray with damage 5, so a full hit costs the target 8 × 5 = 40.
        shotgun.projectileCount = 8;
        shotgun.shotSpread = 0.02f;
        shotgun.damage = 5.0f;
        WeaponBehavior& bow = gun(addWeapon("Bow", 10), 1, 0.5f);
        // Without a reload the bow is fed straight from its reserve: a shot lowers ammo from 10 to
        // 9.
        bow.doReload = false;
        // The shot leaves when the trigger is let go, so a test must hold, release and then run
        // frames before it looks for an arrow.
        bow.fireOnRelease = true;
        bow.projectilePoolIndex = 1;
        bow.projectileForce = 20.0f;
        WeaponBehavior& launcher = gun(addWeapon("Launcher", 3), 1, 1.0f);
        launcher.isRPG = true;
        // A magazine of 0 and a reserve of 0: the grenade cannot be drawn for use until a test
        // gives it ammo.
        WeaponBehavior& grenade = gun(addWeapon("Grenade", 0), 0, 0.5f);
        grenade.doReload = false;
        grenade.isThrowable = grenade.fireOnRelease = true;
        // Outside the selection cycle the grenade is reached through a direct SelectWeapon call
        // instead of next or previous.
        grenade.cycleSelect = false;
        grenade.projectilePoolIndex = 2;
        grenade.projectileForce = 10.0f;
        // Looks the grenade up by its slot, so this has to follow the addWeapon calls.
        weapons->grenadeOrder.push_back(weapons->weaponOrder[Grenade]);
    }

    // Collects the holder's audio sources in component order. Tests rely on the positions: 0 and 2
    // carry the shots in turn, 1 carries the reload sounds.
    std::vector<engine::AudioSource*> holderSources() const {
        std::vector<engine::AudioSource*> sources;
        holder->findAll<engine::AudioSource>(sources);
        return sources;
    }

    // Gives a weapon the fields that all the armed slots share and returns it, so that a caller
    // can chain a further setting. The magazine starts full.
    static WeaponBehavior& gun(WeaponBehavior& w, int clip, float fireRate) {
        w.fireSnd = engine::Audio::clip("UiConfirm");
        w.bulletsPerClip = clip;
        w.bulletsLeft = clip;
        w.fireRate = fireRate;
        // Layer 11 is left out of the shot rays; the layers the tests put targets on (0, 1, 5 and
        // 13) all stay in.
        w.bulletMask = ~engine::LayerMask::of(11);
        return w;
    }

    // Makes an inactive object to be copied by the pool. Inactive, it neither takes part in the
    // physics nor gets in the way of the rays aimed down +z.
    Ref<SceneObject> projectileTemplate(const char* name) {
        Ref<SceneObject> o = world.spawnObject(name);
        o->setActive(false);
        o->add<engine::BoxCollider>().setSize({0.1f, 0.1f, 0.5f});
        // Without gravity the flight stays level, so a check of the forward speed does not depend
        // on how long the arrow has been falling.
        o->add<engine::RigidBody>().setUseGravity(false);
        return o;
    }

    // Starts the rig with `slot` drawn and ready, 2.5 s after the level loaded.
    void ready(int slot) {
        // Begins at 1.0 s and ends at 2.5 s, which puts the rig past the first two seconds in
        // which a reload ends at once.
        begin(1.0);
        // Selecting the weapon already in hand is skipped, so a test on the starting weapon sees
        // no second draw.
        if (weapons->currentWeapon != slot) select(slot);
        runUntil(2.5);
    }

    // Resolved at each call. A reference kept from before a select() still means the old weapon,
    // which is why tests fetch it again after switching.
    WeaponBehavior& held() const { return *weapons->CurrentWeaponBehaviorComponent; }

    // A box `distance` ahead of the camera on `layer`, with a tag.
    Ref<SceneObject> target(const char* name, float distance, int layer, const char* tag = "Untagged") {
        Ref<SceneObject> o = world.spawnObject(name);
        // The height equals the camera's, so a level shot hits the middle of the box. Being 0.5
        // deep, a box at distance 5 is struck at 4.75.
        o->transform().setPosition({0.0f, 1.89f, distance});
        o->setLayer(layer);
        o->setTag(tag);
        o->add<engine::BoxCollider>().setSize({1.0f, 1.0f, 0.5f});
        return o;
    }

    // Handles to one enemy. Health sits on the root while the parts only pass their hits on, so
    // tests read damage from health whichever part was struck.
    struct Enemy {
        Ref<AIDamageComponent> health;
        Ref<AIMotorController> motor;
        Ref<SceneObject> root, body, head;
    };
    // An enemy whose root collider (layer 13) carries its health and motor; its body and head parts
    // (layer 13, "Flesh") stand in front of the root so that shots reach the parts.
    Enemy enemy(float distance, int faction, int hitPoints = 1000) {
        // With distance 5 the body box stands at 5 and the root at 6, so a ray meets the body
        // first; switching the body off exposes the root.
        Enemy e;
        e.root = target("Enemy", distance + 1.0f, 13, "Flesh");
        e.health = e.root->add<AIDamageComponent>();
        e.health->hitPoints = hitPoints;
        e.motor = e.root->add<AIMotorController>();
        // Decides friend or foe: in these tests a motor of faction 1 is an ally and takes no
        // damage, one of faction 2 does.
        e.motor->factionNum = faction;
        // Links the motor to the health it protects. A part reaches the health through its motor,
        // so a missing link would cut the parts off.
        e.motor->CharacterDamageComponent = e.health;
        e.body = part(e, "Body", distance, HitBodyType::Body, 1.0f);
        return e;
    }
    // Adds a hittable part that forwards to the enemy's motor. The multiplier scales the shot: 10
    // damage at 2.0 takes 20 from the shared health. The head member is left for the caller to
    // fill.
    Ref<SceneObject> part(Enemy& e, const char* name, float distance, HitBodyType kind, float multiplier) {
        Ref<SceneObject> o = target(name, distance, 13, "Flesh");
        auto& receiver = o->add<LocationDamage>();
        receiver.AIComponent = e.motor;
        receiver.bodyHitType = kind;
        receiver.damageMultiplier = multiplier;
        return o;
    }

    // One press of the trigger: held one frame, then released one frame.
    void pull() {
        // Sets the held and the pressed state together, as a real press does on its first frame.
        // The second frame with both off lets the weapon see the release, so the next pull counts
        // as a new press.
        input->fireHold = input->firePress = true;
        frames(1);
        input->fireHold = input->firePress = false;
        frames(1);
    }
    // Runs `frameCount` frames with the trigger held; counts the shots (scheduled fire times).
    int hold(int frameCount) {
        // Holds without firePress, and clears the input without running a frame. A caller that
        // wants a second press must run one frame itself, or the weapon sees one unbroken hold.
        input->fireHold = true;
        int shots = 0;
        for (int i = 0; i < frameCount; ++i) {
            // Uses the sum of magazine and reserve so that a reload, which only moves rounds
            // between them, is not taken for a shot. Two shots in one frame would count as one.
            const int before = held().bulletsLeft + held().ammo;
            frames(1);
            if (held().bulletsLeft + held().ammo < before) ++shots;
        }
        input->fireHold = false;
        return shots;
    }
};

// Rounds in the magazine plus the reserve. A reload keeps this sum, so a drop means a shot went
// out.
int rounds(const WeaponBehavior& w) { return w.bulletsLeft + w.ammo; }

}  // namespace

// ---------------------------------------------------------------- the clock

TEST(WeaponBehavior, AutomaticFireStepsExactlyOnAFineAudioClockAndAlternatesSources) {
    Range rig;
    // A clock step of about 1 ms is far finer than the frames of 8 to 17 ms, so fire times can be
    // checked to the step and not just to the frame. It is set before the weapon comes up.
    engine::Audio::setClockQuantum(1.0 / 960.0);
    rig.ready(Rifle);
    WeaponBehavior& rifle = rig.held();
    // Ten seconds at 0.097 s a shot need about 103 rounds, so 500 keep a reload from breaking the
    // rhythm.
    rifle.bulletsPerClip = rifle.bulletsLeft = 500;
    // Kept equal to the magazine size, so the weapon remains a whole-magazine loader and not a
    // bullet-by-bullet one.
    rifle.bulletsToReload = 500;
    rifle.fireSnd = engine::Audio::clip("UiConfirm");
    std::vector<engine::AudioSource*> sources;
    rig.holder->findAll<engine::AudioSource>(sources);
    // The indices 0 and 2 used below are only meaningful with exactly three sources, so the test
    // stops here if that changes.
    ASSERT_EQ(sources.size(), 3u);
    rig.input->fireHold = true;
    std::vector<double> scheduled;
    std::vector<int> onSource;
    const double end = engine::unscaledTime() + 10.0;
    // A fixed seed gives the same uneven frames on each run, so a failure can be repeated.
    engine::Pcg32 jitter(7);
    while (engine::unscaledTime() < end) {
        const int before = rifle.bulletsLeft;
        // The remainder over 999 runs from 0 to 1, which spreads the frame length between 1/120
        // and 1/60 s. Even frames could hide a weapon that rounds its fire times to the frame.
        engine::Engine::frame(1.0 / 120.0 + (1.0 / 60.0 - 1.0 / 120.0) * (jitter.next() % 1000) / 999.0);
        if (rifle.bulletsLeft < before) {
            // Records the time the shot was scheduled for, not the time of this frame; only the
            // former can be evenly spaced under uneven frames.
            scheduled.push_back(rifle.lastFireTime);
            // The scheduled source waits for its time, or has just started at it this frame.
            auto fresh = [](const engine::AudioSource* a) {
                return a->playback().scheduled() || (a->isPlaying() && a->time() < 0.05f);
            };
            // Written as 1 and 3 so that the other source is always 4 minus this one. A 0 means
            // that neither source shows a new sound.
            onSource.push_back(fresh(sources[0]) ? 1 : fresh(sources[2]) ? 3 : 0);
        }
    }
    // 10 / 0.097 is about 103, so more than 100 shots shows that none worth noticing were dropped.
    ASSERT_GT(scheduled.size(), 100u);
    ASSERT_NE(onSource[0], 0);
    for (size_t i = 1; i < scheduled.size(); ++i) {
        // The expected step is the weapon's own float widened to double. The literal 0.097 differs
        // from it by more than the tolerance of 1e-9.
        ASSERT_NEAR(scheduled[i] - scheduled[i - 1], static_cast<double>(rifle.fireRate), 1e-9) << "shot " << i;
        // After source 1 comes 4 - 1 = 3, and after 3 comes 1. Alternating lets one shot's sound
        // ring out while the next is scheduled.
        ASSERT_EQ(onSource[i], 4 - onSource[i - 1]) << "sources 1 and 3 alternate, shot " << i;
    }
}

// The coarser default clock cannot give exact steps, so this checks a minimum gap and the total
// count instead.
TEST(WeaponBehavior, AutomaticFireOnTheDefaultAudioClockKeepsItsRate) {
    Range rig;
    rig.ready(Rifle);
    WeaponBehavior& rifle = rig.held();
    rifle.bulletsPerClip = rifle.bulletsLeft = rifle.bulletsToReload = 500;
    rig.input->fireHold = true;
    std::vector<double> at;
    // Another seed than in the exact test, so the two do not share one pattern of frame lengths.
    engine::Pcg32 jitter(11);
    const double end = engine::unscaledTime() + 10.0;
    while (engine::unscaledTime() < end) {
        const int before = rifle.bulletsLeft;
        engine::Engine::frame(1.0 / 120.0 + (1.0 / 60.0 - 1.0 / 120.0) * (jitter.next() % 1000) / 999.0);
        if (rifle.bulletsLeft < before) at.push_back(rifle.lastFireTime);
    }
    // A single gap may shrink to 0.8 × 0.097 = 0.0776 s when a late shot is followed by one on
    // time.
    for (size_t i = 1; i < at.size(); ++i) ASSERT_GE(at[i] - at[i - 1], 0.8 * 0.097 - 1e-9);
    // The long-run rate has less room: 103.1 ± 2.06 allows 102 to 105 shots, so short gaps must be
    // balanced by long ones.
    EXPECT_NEAR(static_cast<double>(at.size()), 10.0 / 0.097, 0.02 * 10.0 / 0.097);
}

TEST(WeaponBehavior, AfterAPauseTheFirstShotLeavesAtOnce) {
    Range rig;
    rig.ready(Rifle);
    // Ten frames last about 0.167 s, which has room for shots at 0 and 0.097 s but not for a third
    // at 0.194 s.
    EXPECT_EQ(rig.hold(10), 2);
    // Half a second is several fire gaps. The next press must neither wait for an old schedule nor
    // pay out the shots that were missed.
    rig.runUntil(engine::unscaledTime() + 0.5);
    const int before = rounds(rig.held());
    rig.input->fireHold = true;
    rig.frames(1);
    EXPECT_EQ(rounds(rig.held()), before - 1);
}

TEST(WeaponBehavior, SlowWeaponsPlayTheirSoundAtOnceOnTheGameClock) {
    Range rig;
    rig.ready(Pistol);
    // Slowed time leaves the game clock well behind the audio clock.
    engine::setTimeScale(0.2f);
    // Two real seconds at scale 0.2 move the game clock only 0.4 s, which leaves it about 1.6 s
    // behind the audio clock.
    rig.runUntil(engine::unscaledTime() + 2.0);
    engine::setTimeScale(1.0f);
    rig.frames(2);
    // Confirms the gap before relying on it. Without a gap, a sound scheduled on the wrong clock
    // would pass unnoticed.
    ASSERT_GT(engine::Audio::clock() - engine::time(), 1.0);
    std::vector<engine::AudioSource*> sources = rig.holderSources();
    // Silences leftovers, so a source that plays after the pull must have been started by it.
    for (engine::AudioSource* s : sources) s->stop();
    rig.pull();
    EXPECT_TRUE(rig.held().audioDisabled) << "0.3 s runs on the game clock";
    // Either source may take the shot, because the test does not know whose turn it is.
    EXPECT_TRUE(sources[0]->isPlaying() || sources[2]->isPlaying()) << "scheduled now, not at a game time";
}

// When the audio clock cannot be trusted to run with the game, shots must be spaced by game time.
// One row freezes the audio clock, the other slows the game.
TEST(WeaponBehavior, AStalledAudioClockOrSlowedTimeSpaceShotsInGameTime) {
    struct Case {
        const char* name;
        bool stallAudio;
        float scale;
    };
    for (const Case& c : {Case{"stalled audio clock", true, 1.0f}, Case{"bullet time", false, 0.35f}}) {
        SCOPED_TRACE(c.name);
        Range rig;
        rig.ready(Rifle);
        // A stalled audio clock is noticed once it has stood still over the trigger's 2 s check.
        if (c.stallAudio) engine::Audio::setClockQuantum(1e6);
        engine::setTimeScale(c.scale);
        // Slightly more than the 2 s check, so that the weapon has switched its clock before the
        // trigger is held.
        rig.runUntil(engine::unscaledTime() + 2.1);
        WeaponBehavior& rifle = rig.held();
        rifle.bulletsPerClip = rifle.bulletsLeft = rifle.bulletsToReload = 500;
        rig.input->fireHold = true;
        std::vector<float> at;
        // Four seconds of frames. In bullet time that is 1.4 s of game time, still enough for well
        // over the three shots asked for.
        for (int i = 0; i < 240; ++i) {
            const int before = rifle.bulletsLeft;
            rig.frames(1);
            // Samples the game clock directly, because that is the clock the spacing has to hold
            // on here.
            if (rifle.bulletsLeft < before) at.push_back(engine::time());
        }
        ASSERT_GT(at.size(), 3u);
        // The same lower limit as on the default audio clock, with a wider tolerance because these
        // times are floats.
        for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 0.8f * 0.097f - 1e-4f);
        const float gameSeconds = at.back() - at.front();
        // Bounds the total as well: n shots span n - 1 gaps of at least 0.0776 s, with one more
        // allowed for rounding at the ends.
        EXPECT_LE(static_cast<float>(at.size() - 1), gameSeconds / (0.8f * 0.097f) + 1.0f);
    }
}

// ---------------------------------------------------------------- the gate

TEST(WeaponBehavior, TheGateRefusesByTable) {
    // One reason to refuse per row, added to a pistol that would otherwise fire. The first row
    // proves that the plain setup does fire, so a refusal comes from the row's change.
    struct Case {
        const char* name;
        std::function<void(Range&)> setUp;
        bool fires;
    };
    const Case cases[] = {
        {"ready pistol", [](Range&) {}, true},
        {"empty magazine", [](Range& r) { r.held().bulletsLeft = 0; }, false},
        {"camera rotating", [](Range& r) { r.camera->rotating = true; }, false},
        {"disabled firing in third person",
         [](Range& r) {
             // Both flags are needed to block the shot; a later row sets disableFiring alone and
             // expects it to go out.
             r.held().disableFiring = true;
             r.camera->thirdPersonActive = true;
         },
         false},
        {"disabled firing in first person", [](Range& r) { r.held().disableFiring = true; }, true},
        {"under water", [](Range& r) {
             // Holding breath stands for being under water. The weapon's own permission decides,
             // as the next row shows by leaving it on.
             r.walker->holdingBreath = true;
             r.held().fireableUnderwater = false;
         }, false},
        {"under water, fireable", [](Range& r) { r.walker->holdingBreath = true; }, true},
        {"movement blocks it", [](Range& r) { r.held().canShoot = false; }, false},
        {"a switch runs", [](Range& r) { r.weapons->switching = true; }, false},
        {"not ready after a draw", [](Range& r) {
             // Restarts the draw at this moment, so 0.6 s of readying are still ahead when Fire is
             // called.
             r.held().startTime = engine::time();
             r.held().readyTimeAmt = 0.6f;
         }, false},
        {"a reload runs", [](Range& r) { r.sights->reloading = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per row, since several rows leave the weapon or the walker in a state that
        // would leak into the next.
        Range rig;
        rig.ready(Pistol);
        c.setUp(rig);
        const int before = rounds(rig.held());
        // Called directly with no frame after the setup. A frame would let other components
        // recompute flags such as switching or canShoot and undo the row.
        rig.held().Fire();
        EXPECT_EQ(rounds(rig.held()), c.fires ? before - 1 : before);
    }
}

// After a sprint the weapon stays blocked for as long as the sprint lasted: 1 s blocks for 1 s,
// while 5 s is cut to 2 s.
TEST(WeaponBehavior, SprintingBlocksFiringForAsLongAsItLastedUpToTwoSeconds) {
    struct Case {
        double sprint;
        double blocked;
    };
    for (const Case& c : {Case{1.0, 1.0}, Case{5.0, 2.0}}) {
        SCOPED_TRACE(c.sprint);
        Range rig;
        rig.ready(Rifle);
        rig.walker->sprintActive = true;
        rig.runUntil(engine::unscaledTime() + c.sprint);
        rig.walker->sprintActive = false;
        // Taken on the real clock before the trigger goes down, so the measured delay includes the
        // first frame.
        const double stopped = engine::unscaledTime();
        rig.input->fireHold = true;
        const int before = rounds(rig.held());
        while (rounds(rig.held()) == before && engine::unscaledTime() < stopped + 3.0) rig.frames(1);
        // The loop gives up after 3 s, which matches neither expected value, so a weapon that
        // stays blocked fails here. The tolerance of 0.05 s is three frames.
        EXPECT_NEAR(engine::unscaledTime() - stopped, c.blocked, 0.05);
    }
}

TEST(WeaponBehavior, UnderWaterAnUnfireableWeaponClicksOncePerPress) {
    Range rig;
    rig.ready(Pistol);
    rig.walker->holdingBreath = true;
    // Both conditions are needed; a fireable weapon shoots under water instead of clicking.
    rig.held().fireableUnderwater = false;
    rig.held().noammoSnd = engine::Audio::clip("UiConfirm");
    const int before = rounds(rig.held());
    rig.input->fireHold = true;
    rig.frames(1);
    // waterFireState remembers that this press has met the water, while cantFireState is the
    // permission to click. The click uses the permission up, and the release restores it.
    EXPECT_TRUE(rig.held().waterFireState);
    EXPECT_FALSE(rig.held().cantFireState) << "the click is spent";
    // Still held: the permission must not come back on its own, or the click would repeat from
    // frame to frame.
    rig.frames(10);
    EXPECT_FALSE(rig.held().cantFireState) << "one click per press";
    rig.input->fireHold = false;
    rig.frames(1);
    EXPECT_FALSE(rig.held().waterFireState) << "released: the next press may click";
    EXPECT_TRUE(rig.held().cantFireState);
    // Clicking costs nothing, neither from the magazine nor from the reserve.
    EXPECT_EQ(rounds(rig.held()), before);
}

// ---------------------------------------------------------------- modes and spray

TEST(WeaponBehavior, SemiFiresOncePerPressBurstThreeAndASwitchAbandonsTheBurst) {
    Range rig;
    rig.ready(Pistol);
    // Sixty frames are 1 s, more than three fire gaps of 0.3 s, so a second shot would have had
    // time to leave.
    EXPECT_EQ(rig.hold(60), 1) << "semi: once per press";
    // hold() drops the input without a frame; this one lets the weapon notice the release before
    // the next press.
    rig.frames(1);
    EXPECT_EQ(rig.hold(60), 1);
    rig.frames(1);
    EXPECT_EQ(rig.hold(1), 1);
    rig.frames(1);
    // The press comes two frames after a shot, inside the 0.3 s gap. It is held 0.5 s, past the
    // end of the gap, and still must not turn into a delayed shot.
    EXPECT_EQ(rig.hold(30), 0) << "a press inside the fire gap is eaten, also once the gap is over";
    rig.frames(1);
    EXPECT_EQ(rig.hold(1), 1);

    rig.select(Rifle);
    // Waits out the draw, since a weapon that is not yet ready refuses to fire.
    rig.runUntil(engine::unscaledTime() + 0.7);
    WeaponBehavior& rifle = rig.held();
    // The two flags encode three modes: semiAuto, burstFire, or neither for automatic. Setting
    // both would describe no mode.
    rifle.semiAuto = false;
    rifle.burstFire = true;
    EXPECT_EQ(rig.hold(120), 3) << "a burst per press, held 2 s";
    rig.frames(1);
    EXPECT_EQ(rig.hold(120), 3);

    rig.frames(1);
    // One frame starts the burst and leaves it unfinished, which the assertion on burstState
    // confirms before the switch interrupts it.
    rig.input->fireHold = true;
    rig.frames(1);
    ASSERT_TRUE(rifle.burstState);
    // The time is set along with the flag so that the switch counts as having just begun.
    rig.weapons->switchTime = engine::time();
    rig.weapons->switching = true;
    rig.frames(1);
    EXPECT_FALSE(rifle.burstState);
    // The counter must go back to 0 too, or the next burst would be short by the shots already
    // fired.
    EXPECT_EQ(rifle.burstShotsFired, 0);
}

TEST(WeaponBehavior, TheModeButtonCyclesOneStepPerClickOnceTheStatePlayedEnough) {
    Range rig;
    rig.ready(Rifle);
    WeaponBehavior& rifle = rig.held();
    rifle.semiAuto = true;
    engine::LogCapture log;
    // Presses for one frame and releases for one, so a single call can move the mode by one step
    // at most.
    auto click = [&] {
        rig.input->fireModePress = true;
        rig.frames(1);
        rig.input->fireModePress = false;
        rig.frames(1);
    };
    // Puts the model's state at 30 %, below the 65 % it has to reach before a change of mode is
    // accepted.
    rig.modelAnimator(Rifle).jumpTo("Drawn", 0, 0.3f);
    rig.frames(1);
    click();
    EXPECT_TRUE(rifle.semiAuto) << "the state has not played 65 %";
    // At 90 % the same click is accepted. The cycle from here is semi, burst, automatic and back
    // to semi.
    rig.modelAnimator(Rifle).jumpTo("Drawn", 0, 0.9f);
    rig.frames(1);
    click();
    EXPECT_TRUE(rifle.burstFire);
    EXPECT_FALSE(rifle.semiAuto);
    click();
    EXPECT_FALSE(rifle.burstFire);
    EXPECT_FALSE(rifle.semiAuto);
    // Both flags off is automatic, which comes with its own muzzle flash setting of 6.5; the
    // return to semi brings 3.5.
    EXPECT_FLOAT_EQ(rifle.muzzleFlashReduction, 6.5f);
    click();
    EXPECT_TRUE(rifle.semiAuto);
    EXPECT_FLOAT_EQ(rifle.muzzleFlashReduction, 3.5f);
    // Three accepted clicks and three lines; the refused first click must not log.
    EXPECT_EQ(engine::test::linesWith(log, "Not Ammo Snd Playing"), 3);
}

// Samples the direction many times per stance and checks both sides: no sample beyond the bound,
// and the widest close to it, so a spread that is too tight fails as well.
TEST(WeaponBehavior, SprayStaysWithinItsBoundByTable) {
    struct Case {
        const char* name;
        bool sniper, aimedIn, selectableSemi, crouched, thirdPerson;
        float bound;  // for a spread of 0.1 and no growth
    };
    // The factors on a spread of 0.1: aimed a third, aimed with selectable semi a fifth, hip with
    // selectable semi a half, crouched three quarters, third person double. A sniper is spared the
    // doubling.
    const Case cases[] = {
        {"hip", false, false, false, false, false, 0.1f},
        {"aimed", false, true, false, false, false, 0.1f / 3.0f},
        {"aimed selectable semi", false, true, true, false, false, 0.1f / 5.0f},
        {"hip selectable semi", false, false, true, false, false, 0.05f},
        {"crouched", false, false, false, true, false, 0.075f},
        {"third person", false, false, false, false, true, 0.2f},
        {"sniper in third person", true, false, false, false, true, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range rig;
        rig.ready(Rifle);
        WeaponBehavior& w = rig.held();
        w.shotSpread = 0.1f;
        w.isSniper = c.sniper;
        w.fireModeSelectable = c.selectableSemi;
        w.semiAuto = c.selectableSemi;
        // The stance is written straight into the components and no frame follows, so nothing can
        // recompute it before the samples are taken.
        rig.player->zoomed = c.aimedIn;
        rig.walker->crouched = c.crouched;
        rig.camera->thirdPersonActive = c.thirdPerson;
        float widest = 0.0f;
        for (int i = 0; i < 400; ++i) {
            // In the weapon's own space the offsets lie on x and y, so the result does not depend
            // on where the weapon points.
            const Vector3 local = w.transform().inverseTransformDirection(w.SprayDirection());
            widest = std::max({widest, std::abs(local.x), std::abs(local.y)});
            // z staying at 1 shows that the direction is not normalised; x and y are therefore the
            // plain spread offsets.
            ASSERT_NEAR(local.z, 1.0f, 1e-4f);
        }
        EXPECT_LE(widest, c.bound + 1e-5f);
        // Of 400 samples on two axes, one is all but certain to fall in the outer tenth, so this
        // catches a factor that came out too small.
        EXPECT_GE(widest, 0.9f * c.bound);
        // The amount in use is also stored on the weapon, and it must equal the bound exactly and
        // not just contain the samples.
        EXPECT_FLOAT_EQ(w.shotSpreadAmt, c.bound);
    }
}

TEST(WeaponBehavior, SprayGrowsOverAStringAndABadGrowthSettingStaysFlat) {
    Range rig;
    rig.ready(Rifle);
    WeaponBehavior& w = rig.held();
    w.shotSpread = 0.1f;
    w.useRecoilIncrease = true;
    // Sets the length of the current string of shots and returns the widest offset as a multiple
    // of the base spread of 0.1.
    auto widest = [&](int string) {
        w.bulletsJustFired = string;
        float m = 0.0f;
        for (int i = 0; i < 400; ++i) {
            const Vector3 local = w.transform().inverseTransformDirection(w.SprayDirection());
            m = std::max({m, std::abs(local.x), std::abs(local.y)});
        }
        return m / 0.1f;
    };
    for (int string = 1; string <= 8; ++string) {
        SCOPED_TRACE(string);
        // The growth is a flat 1.2 up to the fourth shot and (n - 3)^0.6 from the fifth: 2^0.6 ≈
        // 1.52 for n = 5 and 5^0.6 ≈ 2.63 for n = 8.
        const float growth = string > 4 ? std::pow(static_cast<float>(string - 3), 0.6f) : 1.2f;
        const float seen = widest(string);
        EXPECT_LE(seen, growth + 1e-4f);
        EXPECT_GE(seen, 0.9f * growth);
    }
    // With a growth setting of 0 the formula has nothing to work with. Even a string of 8 must
    // then stay within the plain spread, a factor of 1.
    w.aimDirRecoilIncrease = 0.0f;
    const float flat = widest(8);
    EXPECT_FALSE(std::isnan(flat));
    EXPECT_LE(flat, 1.0f + 1e-4f);
}

// ---------------------------------------------------------------- hits

TEST(WeaponBehavior, HitsDamageByLayerAndComponent) {
    // place() sets up the target and returns a check to run after the shot. The check holds its
    // own references, because the target's parts are local to place().
    struct Case {
        const char* name;
        std::function<std::function<void()>(Range&)> place;  // returns the check
        // Whether the hit marker shows. It answers to enemy parts and roots, ally included, and
        // not to breakables or props.
        bool marker;
        bool refreshed = true;  // the player's hit time
    };
    // The pistol's shot is worth 10 here: a breakable goes from 150 to 140, an explosive from 100
    // to 90, an enemy from 1000 to 990.
    const Case cases[] = {
        {"layer 0 breakable",
         [](Range& r) {
             Ref<BreakableObject> b = r.target("Crate", 5, 0)->add<BreakableObject>();
             return std::function<void()>([b] { EXPECT_FLOAT_EQ(b->hitPoints, 140.0f); });
         },
         false},
        {"layer 0 explosive",
         [](Range& r) {
             Ref<ExplosiveObject> b = r.target("Barrel", 5, 0)->add<ExplosiveObject>();
             return std::function<void()>([b] { EXPECT_FLOAT_EQ(b->hitPoints, 90.0f); });
         },
         false},
        {"layer 0 breakable before explosive",
         [](Range& r) {
             // An object may carry both components, but one shot damages only the breakable; the
             // explosive keeps its full 100.
             Ref<SceneObject> o = r.target("Both", 5, 0);
             Ref<BreakableObject> b = o->add<BreakableObject>();
             Ref<ExplosiveObject> e = o->add<ExplosiveObject>();
             return std::function<void()>([b, e] {
                 EXPECT_FLOAT_EQ(b->hitPoints, 140.0f);
                 EXPECT_FLOAT_EQ(e->hitPoints, 100.0f);
             });
         },
         false},
        {"layer 0 mine",
         [](Range& r) {
             Ref<MineExplosion> m = r.target("Mine", 5, 0)->add<MineExplosion>();
             return std::function<void()>([m] { EXPECT_TRUE(m->detonated); });
         },
         false},
        {"layer 0 hanging prop",
         [](Range& r) {
             Ref<SceneObject> o = r.target("Apple", 5, 0);
             Ref<engine::RigidBody> body = o->add<engine::RigidBody>();
             // The prop hangs because its gravity is off. Being shot switches it on, and that is
             // the sign the check looks for.
             body->setUseGravity(false);
             o->add<AppleFall>();
             return std::function<void()>([body] { EXPECT_TRUE(body->useGravity()); });
         },
         false},
        {"layer 1 breakable",
         [](Range& r) {
             Ref<BreakableObject> b = r.target("Glass", 5, 1)->add<BreakableObject>();
             return std::function<void()>([b] { EXPECT_FLOAT_EQ(b->hitPoints, 140.0f); });
         },
         false},
        {"other layer: nothing",
         [](Range& r) {
             // Layer 5 is part of the shot mask, so the ray does strike the box; the layer simply
             // has no damage rule, and the hit time stays as it was.
             Ref<BreakableObject> b = r.target("Far", 5, 5)->add<BreakableObject>();
             return std::function<void()>([b] { EXPECT_FLOAT_EQ(b->hitPoints, 150.0f); });
         },
         false, false},
        {"enemy root",
         [](Range& r) {
             Range::Enemy e = r.enemy(5, 2);
             // With the body out of the way the ray goes on to the root, which covers health on
             // the struck object itself.
             e.body->setActive(false);
             return std::function<void()>([e] { EXPECT_EQ(e.health->hitPoints, 990); });
         },
         true},
        {"enemy head part",
         [](Range& r) {
             // The body stands at 6 so that the head at 5 is met first. The multiplier of 2 turns
             // 10 damage into 20.
             Range::Enemy e = r.enemy(6, 2);
             r.part(e, "Head", 5, HitBodyType::Head, 2.0f);
             return std::function<void()>([e] {
                 EXPECT_EQ(e.health->hitPoints, 980);
                 EXPECT_EQ(e.health->lastBodyHit, HitBodyType::Head);
             });
         },
         true},
        {"ally part: marker, no damage",
         [](Range& r) {
             // Faction 1 makes the enemy an ally: the marker appears, but neither the health nor
             // the player's hit time changes.
             Range::Enemy e = r.enemy(5, 1);
             return std::function<void()>([e] { EXPECT_EQ(e.health->hitPoints, 1000); });
         },
         true, false},
        {"disabled motor",
         [](Range& r) {
             Range::Enemy e = r.enemy(5, 2);
             e.body->setActive(false);
             // A disabled motor shields the health even when the root is struck directly; the
             // marker still shows.
             e.motor->setEnabled(false);
             return std::function<void()>([e] { EXPECT_EQ(e.health->hitPoints, 1000); });
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range rig;
        // The target is placed before the rig starts, so it has settled in the scene by the time
        // the shot is fired.
        std::function<void()> check = c.place(rig);
        rig.ready(Pistol);
        // Compared before and after instead of with a fixed value, since the start-up may already
        // have set it.
        const float hitTimeBefore = rig.player->hitTime;
        rig.held().Fire();
        check();
        // The marker is set fully opaque by a hit, and no frame has run since in which it could
        // fade.
        EXPECT_EQ(rig.reticle->hitMarketAlpha == 1.0f, c.marker);
        EXPECT_EQ(rig.player->hitTime > hitTimeBefore, c.refreshed);
    }
}

TEST(WeaponBehavior, AGravityBodyIsPushedUnlessTheGameIsPaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "fixed step 0" : "running");
        Range rig;
        rig.ready(Pistol);
        Ref<SceneObject> box = rig.target("Box", 5, 0);  // placed now: it has had no time to fall
        Ref<engine::RigidBody> body = box->add<engine::RigidBody>();
        // The step is 0 only during the shot itself, which is when the push is worked out, and is
        // restored before the frames that would show the movement.
        if (paused) engine::setFixedStep(0.0f);
        rig.held().Fire();
        if (paused) engine::setFixedStep(0.02f);
        // The push takes effect in a physics step, so frames have to run before the speed can be
        // read.
        rig.frames(2);
        if (paused) {
            EXPECT_LT(body->velocity().z, 0.5f);
        } else {
            EXPECT_GT(body->velocity().z, 1.0f) << "about force / 100 / mass along the shot";
        }
    }
}

// Damage and display are counted apart: all eight pellets hurt, while the flesh impacts of one
// blast stop at three.
TEST(WeaponBehavior, AShotgunDamagesOncePerPelletButShowsThreeFleshImpacts) {
    Range rig;
    Range::Enemy e = rig.enemy(5, 2);
    rig.ready(Shotgun);
    std::vector<engine::AudioSource*> audio;
    // Includes inactive children, because pooled sources rest inactive until they are used.
    rig.pool->transform().object().findAllInChildren<engine::AudioSource>(audio, true);
    ASSERT_EQ(audio.size(), 4u);
    rig.held().Fire();
    // 1000 - 40 = 960, which needs every pellet to strike the same enemy.
    EXPECT_EQ(e.health->hitPoints, 1000 - 8 * 5);
    int playing = 0;
    for (engine::AudioSource* s : audio) {
        if (!s->isPlaying()) continue;
        ++playing;
        // Flesh impacts are played softly, at a fifth of full volume; idle sources are skipped.
        EXPECT_FLOAT_EQ(s->volume(), 0.2f);
    }
    EXPECT_EQ(playing, 3);
}

// In third person the ray towards the camera's target could pass an obstacle next to the player.
// The near wall must take the hit and the box behind it nothing.
TEST(WeaponBehavior, ANearWallTakesTheThirdPersonShot) {
    Range rig;
    Ref<BreakableObject> far = rig.target("Far", 20, 0)->add<BreakableObject>();
    rig.ready(Pistol);
    rig.camera->thirdPersonActive = true;
    // A wall 1 m in front of the player's aim origin, the camera target further on.
    Ref<SceneObject> wall = rig.target("Wall", 1.0f, 0);
    // Replaces the position given by target(): the wall is placed from the player's body, 0.8 up
    // and 1 ahead, not from the camera.
    wall->transform().setPosition(rig.playerObj->transform().position() + Vector3{0, 0.8f, 1.0f});
    Ref<BreakableObject> near = wall->add<BreakableObject>();
    // Gives the view change and the moved wall one frame to take effect before the shot.
    rig.frames(1);
    rig.held().Fire();
    EXPECT_FLOAT_EQ(near->hitPoints, 140.0f);
    EXPECT_FLOAT_EQ(far->hitPoints, 150.0f);
}

TEST(WeaponBehavior, MeleeTakesNoAmmoAndTheOffHandBashCastsOnce) {
    Range rig;
    // At 1.2 m the body is within the knife's 2 m. The same enemy is used again for the bash, so
    // its health carries over.
    Range::Enemy e = rig.enemy(1.2f, 2);
    rig.ready(Knife);
    rig.held().bulletsLeft = 1;
    rig.held().Fire();
    // The damage falls 0.2 s after the call, so the check waits 0.3 s.
    rig.runUntil(engine::unscaledTime() + 0.3);
    EXPECT_EQ(e.health->hitPoints, 950) << "after the swing delay";
    EXPECT_EQ(rig.held().bulletsLeft, 1);

    // The shotgun is chosen because it fires eight rays a shot; a bash that reused them would take
    // the damage several times over.
    rig.select(Shotgun);
    rig.runUntil(engine::unscaledTime() + 0.7);
    WeaponBehavior& shotgun = rig.held();
    shotgun.offhandMeleeAttack = true;
    // Counts magazine and reserve, so a bash that spent a round would show even after an automatic
    // reload.
    const int before = rounds(shotgun);
    rig.input->meleePress = true;
    rig.frames(1);
    rig.input->meleePress = false;
    rig.runUntil(engine::unscaledTime() + 0.3);
    // The knife left 950, and one bash of 100 brings it to 850.
    EXPECT_EQ(e.health->hitPoints, 950 - 100) << "one cast of the bash damage";
    EXPECT_EQ(rounds(shotgun), before);
}

TEST(WeaponBehavior, TheOffHandBashLookingSteeplyDownNeedsPermission) {
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        Range rig;
        rig.ready(Pistol);
        WeaponBehavior& w = rig.held();
        w.offhandMeleeAttack = true;
        w.allowDownwardMelee = allowed;
        // Looks 80° down. Only the weapon's permission differs between the two passes, so
        // meleeActive has to follow it.
        rig.look->rotationY = -80.0f;
        rig.input->meleePress = true;
        rig.frames(1);
        rig.input->meleePress = false;
        EXPECT_EQ(w.meleeActive, allowed);
    }
}

// ---------------------------------------------------------------- projectiles

TEST(WeaponBehavior, TheBowLaunchesAPooledArrowFromTheCamera) {
    struct Case {
        const char* name;
        bool pull;
        float nearClip;
        float impulse;
        float delay;
    };
    // The flat shot launches with the full 20. The pulled one scales with the hold: at half the
    // hold time that is 20 × 0.5 + 1.5 = 11.5.
    for (const Case& c : {Case{"flat", false, 0.3f, 20.0f, 0.0f}, Case{"pulled, near camera", true, 0.05f, 0.0f, 0.2f}}) {
        SCOPED_TRACE(c.name);
        Range rig;
        rig.ready(Bow);
        WeaponBehavior& bow = rig.held();
        bow.pullProjectileForce = c.pull;
        // A little random turn is switched on, so the flight checks below cannot demand an exact
        // direction.
        bow.projRotUp = bow.projRotSide = 1.0f;
        // The near plane decides when the arrow may be seen: at 0.05 it waits 0.2 s, at 0.3 it
        // shows at once.
        rig.cam->find<engine::Camera>()->nearClip = c.nearClip;
        rig.input->fireHold = true;
        rig.runUntil(engine::unscaledTime() + 1.5);  // a pull of half the hold time
        rig.input->fireHold = false;
        // Read before the frame that launches, because the launch puts the multiplier back to 0,
        // as the last check of the loop expects.
        const float mult = bow.fireHoldMult;
        rig.runUntil(engine::unscaledTime() + 0.7);
        ASSERT_TRUE(bow.projectile);
        EXPECT_EQ(bow.ammo, 9);
        const float expected = c.pull ? 20.0f * mult + 1.5f : 20.0f;
        // The expected force uses the multiplier just read, so the test does not depend on the
        // exact number of frames held.
        EXPECT_NEAR(bow.projectileForceAmt, expected, 1e-4f);
        ArrowObject* arrow = bow.projectile->find<ArrowObject>();
        ASSERT_NE(arrow, nullptr);
        // The arrow is told the pool entry it came from, which has to match the bow's
        // projectilePoolIndex.
        EXPECT_EQ(arrow->objectPoolIndex, 1);
        EXPECT_FLOAT_EQ(arrow->visibleDelay, c.delay);
        // The arrow starts at the camera, inside the player's own capsule, and would collide with
        // it at once if the pair were not ignored.
        EXPECT_TRUE(engine::Physics::pairIgnored(*bow.projectile->find<engine::Collider>(), *rig.walker->capsule));
        EXPECT_GT(bow.projectile->find<engine::RigidBody>()->velocity().z, 1.0f);
        EXPECT_FLOAT_EQ(bow.fireHoldMult, 0.0f);
    }
}

TEST(WeaponBehavior, ABadPoolSlotLaunchesNothing) {
    Range rig;
    rig.ready(Bow);
    // The pool has three entries, 0 to 2, so 42 is out of range and must be refused without
    // reading past the end.
    rig.held().projectilePoolIndex = 42;
    // Stands in for letting go of the trigger, since this weapon fires on release.
    rig.held().doReleaseFire = true;
    rig.held().Fire();
    EXPECT_FALSE(rig.held().projectile);
    EXPECT_EQ(rig.held().ammo, 9) << "the round is spent";
}

// The rocket comes from the weapon's own template if it has one and otherwise from the impact
// pools. Without a hit there is nothing to aim at, and none is launched.
TEST(WeaponBehavior, TheLauncherSendsARocketOnlyWhenItsRayHits) {
    struct Case {
        const char* name;
        bool withTemplate;
        bool target;
    };
    for (const Case& c : {Case{"template", true, true}, Case{"impact pools", false, true}, Case{"miss", true, false}}) {
        SCOPED_TRACE(c.name);
        Range rig;
        Ref<SceneObject> rocketTemplate = rig.world.spawnObject("Rocket");
        rocketTemplate->setActive(false);
        Ref<ImpactsPoolManager> pools = rig.world.spawn<ImpactsPoolManager>("ImpactPools");
        // Twelve entries make index 11 valid, the one the launcher falls back on.
        pools->objRegistry.resize(12);
        pools->objRegistry[11].prefab = rocketTemplate;
        pools->objRegistry[11].poolSize = 1;
        // Left empty in the second row, which forces the way through the impact pools.
        if (c.withTemplate) rig.weapon(Launcher).RpgPrefab = rocketTemplate;
        if (c.target) rig.target("Wall", 15, 0);
        rig.ready(Launcher);
        rig.held().Fire();
        EXPECT_EQ(rig.held().bulletsLeft, 0) << "the round is spent either way";
        std::vector<SceneObject*> all, flying;
        // Searches the whole scene by name, as the launcher gives no handle to the rocket. The
        // inactive template and inactive copies are filtered out.
        engine::allObjects(all);
        for (SceneObject* o : all)
            if (o->name().starts_with("Rocket") && o->activeSelf() && o != rocketTemplate.get()) flying.push_back(o);
        EXPECT_EQ(flying.size(), c.target ? 1u : 0u);
        if (!flying.empty()) {
            EXPECT_GT(flying[0]->transform().forward().z, 0.9f) << "turned to the hit";
        }
    }
}

// ---------------------------------------------------------------- automatic shooting and the scope

TEST(WeaponBehavior, AutoShootFiresOnlyAtLivingEnemyParts) {
    // The aim flag starts as set, so the table can tell the outcomes apart: cleared on a miss or a
    // refusal, untouched on an ally or a dead enemy.
    struct Case {
        const char* name;
        int target;  // 0 none, 1 enemy part, 2 ally part, 3 dead enemy part, 4 a box without a part
        bool grenadeHeld, playerDead, paused;
        bool fires;
        int flagAfter;  // 1 set, 0 cleared, -1 as it was (set before)
    };
    const Case cases[] = {
        {"enemy part", 1, false, false, false, true, 1},
        {"ally", 2, false, false, false, false, -1},
        {"dead enemy", 3, false, false, false, false, -1},
        {"no part", 4, false, false, false, false, 0},
        {"miss", 0, false, false, false, false, 0},
        {"grenade held", 1, true, false, false, false, 0},
        {"dead player", 1, false, true, false, false, 0},
        {"paused", 1, false, false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range rig;
        if (c.target == 1 || c.target == 2 || c.target == 3) {
            // Row 2 gives faction 1 for an ally, row 3 gives 0 hit points for a dead enemy; the
            // other case is a living enemy with 1000.
            rig.enemy(8, c.target == 2 ? 1 : 2, c.target == 3 ? 0 : 1000);
        } else if (c.target == 4) {
            // On the enemy layer but without a LocationDamage, so the layer alone must not be
            // enough to fire at it.
            rig.target("Box", 8, 13);
        }
        rig.ready(Rifle);
        // Switched on after the start-up, or the rifle would already be shooting while the rig
        // settles.
        AutoAssistController::canAutoShoot = true;
        GameUtils::InAutoShootTargetAim = true;
        rig.input->grenadeHold = c.grenadeHeld;
        // Half a point left already counts as dead here.
        if (c.playerDead) rig.player->hitPoints = 0.5f;
        if (c.paused) engine::setTimeScale(0.0f);
        const int before = rounds(rig.held());
        rig.frames(3);
        // The trigger is never held in this test, so a fall in rounds can come from automatic
        // shooting alone.
        EXPECT_EQ(rounds(rig.held()) < before, c.fires);
        // Both 1 and -1 expect the flag to be set, because it was set before the frames ran.
        EXPECT_EQ(GameUtils::InAutoShootTargetAim, c.flagAfter != 0);
        rig.input->grenadeHold = false;
        // The time scale belongs to the engine and not to the rig, so it is put back before the
        // next row starts.
        engine::setTimeScale(1.0f);
    }
}

TEST(WeaponBehavior, TheAutoShootAimFlagFollowsTheCrosshairOffTheTarget) {
    // The aim holds an enemy, then the enemy is gone and the ray finds nothing: the flag must drop
    // (the walker's automatic sprint waits on it).
    Range rig;
    Range::Enemy e = rig.enemy(8, 2);
    rig.ready(Rifle);
    AutoAssistController::canAutoShoot = true;
    // Starts cleared, so the first assertion shows that the aim itself raises the flag.
    GameUtils::InAutoShootTargetAim = false;
    rig.frames(3);
    ASSERT_TRUE(GameUtils::InAutoShootTargetAim) << "an enemy part under the crosshair";
    e.body->setActive(false);
    // The root stands behind the body on the same layer and would be found next, so both have to
    // go before the ray finds nothing.
    e.root->setActive(false);
    rig.frames(3);
    EXPECT_FALSE(GameUtils::InAutoShootTargetAim) << "a ray that hits nothing clears the aim";
}

TEST(WeaponBehavior, TheSniperButtonScopesThenShootsAndTheScopeClosesUnlessZoomedByHand) {
    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "zoomed by hand" : "scoped by the button");
        Range rig;
        rig.ready(Rifle);
        rig.camera->thirdPersonActive = true;
        // A static that the rig does not own. It marks a zoom the player chose, which the
        // automatic closing of the scope has to respect.
        GameUtils::userDefinedZoomed = byHand;
        // A finger on the HUD's sniper zoom button.
        engine::Input::state().setVirtualButton("SniperFire", true);
        // Slightly more than the 0.25 s the button must be held before the view changes.
        rig.runUntil(engine::unscaledTime() + 0.3);
        EXPECT_FALSE(rig.camera->thirdPersonActive) << "scoped after 0.25 s";
        const int before = rounds(rig.held());
        engine::Input::state().releaseVirtualButton("SniperFire");
        rig.frames(1);
        EXPECT_EQ(rounds(rig.held()), before - 1) << "the release shoots";
        // Puts the view back into first person after the shot, so that third person 0.2 s later
        // shows the scope having been closed.
        rig.camera->TurnTPSModeOn(false);
        rig.camera->thirdPersonActive = false;
        rig.runUntil(engine::unscaledTime() + 0.2);
        EXPECT_EQ(rig.camera->thirdPersonActive, !byHand);
    }
}

// ---------------------------------------------------------------- steady state

TEST(WeaponBehavior, AutomaticAndShotgunFireIntoTheDummyAllocateNothing) {
    Range rig;
    // A million hit points keep the enemy alive through both weapons, so the hit path stays the
    // same throughout.
    Range::Enemy e = rig.enemy(6, 2, 1000000);
    rig.ready(Rifle);
    for (int slot : {Rifle, Shotgun}) {
        if (slot == Shotgun) {
            rig.select(Shotgun);
            rig.runUntil(engine::unscaledTime() + 0.7);
        }
        WeaponBehavior& w = rig.held();
        // Magazines this large rule out a reload during the measurement; reloads have their own
        // allocation test further down.
        w.bulletsPerClip = w.bulletsLeft = w.bulletsToReload = 100000;
        // Holding the trigger must keep each weapon firing, which a semi-automatic one would not
        // do.
        w.semiAuto = false;
        rig.input->fireHold = true;
        rig.frames(120);  // warm-up: every pool and routine frame in use once
        const int before = w.bulletsLeft;
        // Counts from here on. It stands after the warm-up because filling pools may allocate
        // once.
        engine::test::AllocationScope scope;
        // Ten seconds for the rifle and five for the shotgun, whose 0.9 s rate still gives several
        // blasts of eight pellets.
        rig.frames(slot == Rifle ? 600 : 300);
        EXPECT_EQ(scope.count(), 0u) << (slot == Rifle ? "rifle" : "shotgun");
        EXPECT_LT(w.bulletsLeft, before);
        rig.input->fireHold = false;
        // Lets the release be seen before the next weapon is selected.
        rig.frames(1);
    }
    EXPECT_LT(e.health->hitPoints, 1000000);
}


// ---------------------------------------------------------------- reload

namespace {
// The button's reload: one frame with the reload input.
void pressReload(Range& rig) {
    // Returns right after the frame in which the reload starts, so a caller sees its first effects
    // but no elapsed reload time.
    rig.input->reloadPress = true;
    rig.frames(1);
    rig.input->reloadPress = false;
}

// A trigger of the weapon's model animator was fired since the last call (and is cleared).
bool fired(engine::Animator& a, const char* trigger) {
    // Reading also clears, so each trigger is counted once. Calling it with the result ignored
    // throws away triggers left over from the draw.
    const bool was = a.getBool(trigger);
    a.clearTrigger(trigger);
    return was;
}

// The shotgun as a bullet-by-bullet loader: one shell a step, half a second a step.
WeaponBehavior& loader(Range& rig, int step = 1) {
    // Works on the weapon before it is drawn, then draws it. The step differs from the magazine of
    // 8, which is what makes the reload go shell by shell.
    WeaponBehavior& shotgun = rig.weapon(Shotgun);
    shotgun.bulletsToReload = step;
    shotgun.reloadTime = 0.5f;
    shotgun.reloadSnd = engine::Audio::clip("UiConfirm");
    shotgun.reloadLastSnd = engine::Audio::clip("UiClick");
    // The length of the last step, during which lastReload is set; it is shorter than the ordinary
    // step of 0.5 s.
    shotgun.reloadLastTime = 0.4f;
    rig.ready(Shotgun);
    return rig.held();
}
}  // namespace

TEST(WeaponBehavior, AMagazineReloadFillsFromTheReserveByTable) {
    struct Case {
        int left, reserve;
        bool starts;
        int leftAfter, reserveAfter;
    };
    // From 5 of 30 a reload needs 25: a reserve of 100 gives 30 and 75, a reserve of 10 gives all
    // it has for 15 and 0. No reserve or a full magazine starts nothing.
    const Case cases[] = {{5, 100, true, 30, 75}, {5, 10, true, 15, 0}, {5, 0, false, 5, 0}, {30, 50, false, 30, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.reserve));
        Range rig;
        rig.ready(Rifle);
        WeaponBehavior& rifle = rig.held();
        EXPECT_EQ(rifle.bulletsToReload, 30) << "50 on a 30 magazine reloads the whole magazine";
        rifle.bulletsLeft = c.left;
        rifle.ammo = c.reserve;
        pressReload(rig);
        EXPECT_EQ(rig.sights->reloading, c.starts);
        if (!c.starts && c.left < rifle.bulletsPerClip) {
            // Asked for directly, the reload finishes at once without a change.
            rifle.startRoutine("Reload");
            EXPECT_FALSE(rig.sights->reloading);
        }
        // Outlasts the rifle's reload, so the numbers below are the final ones.
        rig.runUntil(engine::unscaledTime() + 1.8);
        EXPECT_FALSE(rig.sights->reloading);
        EXPECT_EQ(rifle.bulletsLeft, c.leftAfter);
        EXPECT_EQ(rifle.ammo, c.reserveAfter);
        if (c.left < rifle.bulletsPerClip) {
            EXPECT_EQ(rig.hudAmmo(), std::to_string(c.leftAfter) + "/" + std::to_string(c.reserveAfter)); }
    }
}

TEST(WeaponBehavior, AReloadWithinTwoSecondsOfTheLoadEndsAtOnce) {
    Range rig;
    engine::LogCapture log(true);
    // Makes the rifle the first weapon drawn, which avoids a switch that would use up the two
    // seconds.
    rig.weapons->backupWeapon = Rifle;  // drawn at the start
    rig.begin(1.0);
    ASSERT_EQ(rig.weapons->currentWeapon, Rifle);
    WeaponBehavior& rifle = rig.weapon(Rifle);
    rifle.bulletsLeft = 5;
    // Started by name to get past the button's own conditions and reach the check inside the
    // routine.
    rifle.startRoutine("Reload");
    // Shows that the routine did start. Otherwise the unchanged numbers below could mean that it
    // was never run.
    EXPECT_TRUE(log.contains("Reloading"));
    EXPECT_FALSE(rig.sights->reloading);
    rig.frames(1);
    EXPECT_EQ(rifle.bulletsLeft, 5);
    EXPECT_EQ(rifle.ammo, 90);
}

TEST(WeaponBehavior, TheButtonRefusesAHeldTriggerOrAShotWithinTheFireRate) {
    for (const bool trigger : {true, false}) {
        SCOPED_TRACE(trigger ? "trigger held" : "just fired");
        Range rig;
        rig.ready(Pistol);
        WeaponBehavior& pistol = rig.held();
        // Five of twelve would normally justify a reload, so a refusal must come from the trigger
        // or the recent shot.
        pistol.bulletsLeft = 5;
        if (trigger) {
            pistol.bulletsLeft = 0;  // nothing to fire
            rig.input->fireHold = true;
        } else {
            pistol.Fire();
        }
        // Asked in the same frame as the shot, well inside the pistol's 0.3 s.
        EXPECT_FALSE(pistol.CheckForReload());
        EXPECT_FALSE(rig.sights->reloading);
    }
}

// The first row shows an empty magazine reloading unaided; each of the others adds one reason that
// must hold it back.
TEST(WeaponBehavior, AnEmptyMagazineReloadsByItselfUnlessHiddenOrWithoutReserve) {
    struct Case {
        const char* name;
        std::function<void(Range&)> setUp;
        bool starts;
    };
    const Case cases[] = {
        {"empty magazine", [](Range&) {}, true},
        {"no reserve", [](Range& r) { r.held().ammo = 0; }, false},
        {"hidden", [](Range& r) { r.walker->hideWeapon = true; }, false},
        {"a switch runs", [](Range& r) {
             r.weapons->switchTime = engine::time();
             r.weapons->switching = true;
         }, false},
        {"not ready", [](Range& r) {
             r.held().startTime = engine::time();
             // Five seconds of readying are certain to be unfinished on the one frame that
             // follows.
             r.held().readyTimeAmt = 5.0f;
         }, false},
        {"within the fire rate of the last shot", [](Range& r) { r.held().shootStartTime = engine::time(); }, false},
        {"no magazine at all", [](Range& r) { r.held().bulletsPerClip = r.held().bulletsToReload = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range rig;
        rig.ready(Rifle);
        // Set before the row's change, so that a row may still override it.
        rig.held().bulletsLeft = 0;
        c.setUp(rig);
        rig.frames(1);
        EXPECT_EQ(rig.sights->reloading, c.starts);
    }
}

TEST(WeaponBehavior, ABulletByBulletReloadInsertsOneStepPerReloadTime) {
    struct Case {
        int step, reserve;
        int leftAfter, reserveAfter;
    };
    // A step of 0 or below loads one shell at a time.
    for (const Case& c : {Case{1, 10, 8, 5}, Case{0, 10, 8, 5}, Case{-2, 10, 8, 5}, Case{1, 2, 5, 0}}) {
        SCOPED_TRACE("step " + std::to_string(c.step) + ", reserve " + std::to_string(c.reserve));
        Range rig;
        WeaponBehavior& shotgun = loader(rig, c.step);
        shotgun.bulletsLeft = 3;
        shotgun.ammo = c.reserve;
        pressReload(rig);
        EXPECT_EQ(shotgun.bulletsLeft, 4) << "the first bullet goes in at once";
        EXPECT_EQ(rig.hudAmmo(), "4/" + std::to_string(c.reserve - 1));
        int previous = shotgun.bulletsLeft;
        // The first shell went in with the button, so the time to the second is measured from
        // here.
        double lastInsert = engine::time();
        // Four seconds cover the four further steps of 0.5 s with time to spare, in which a shell
        // too many would show.
        for (int i = 0; i < 240; ++i) {
            rig.frames(1);
            ASSERT_LE(shotgun.bulletsLeft - previous, 1) << "never two inserts in one frame";
            if (shotgun.bulletsLeft > previous) {
                // Slightly under 0.5 s to allow for rounding of the clock.
                EXPECT_GE(engine::time() - lastInsert, 0.49) << "one step per reload time";
                EXPECT_EQ(rig.hudAmmo(), std::to_string(shotgun.bulletsLeft) + "/" + std::to_string(shotgun.ammo))
                    << "the HUD follows every insert";
                lastInsert = engine::time();
            }
            previous = shotgun.bulletsLeft;
        }
        EXPECT_EQ(shotgun.bulletsLeft, c.leftAfter);
        EXPECT_EQ(shotgun.ammo, c.reserveAfter);
        EXPECT_FALSE(rig.sights->reloading);
        if (c.reserveAfter == 0) { EXPECT_EQ(shotgun.bulletsReloaded, 0) << "an emptied reserve forgets the progress"; }
    }
}

TEST(WeaponBehavior, TheLastShellPlaysItsOwnSoundAndNeutralAndSetsLastReload) {
    Range rig;
    WeaponBehavior& shotgun = loader(rig);
    shotgun.bulletsLeft = 5;
    shotgun.ammo = 10;
    // The middle source plays the reload sounds; its clip tells which of the two was chosen.
    engine::AudioSource* other = rig.holderSources()[1];
    engine::Animator& model = rig.modelAnimator(Shotgun);
    // Drops a Neutral left from the draw, so the loop sees only those of the reload.
    fired(model, "Neutral");
    pressReload(rig);
    std::vector<int> lastSoundAt;
    int previous = shotgun.bulletsLeft;
    // Negative while no last step has begun. It must not lie below the field's own starting value,
    // or the first shell would already look like a newer last step.
    float lastStart = -16.0f;
    for (int i = 0; i < 150; ++i) {
        // Read at the start of the frame: from the frame after the last step began.
        if (lastStart > 0.0f && lastStart < engine::time()) {
            // lastReload holds for the 0.4 s of the last step and then drops by itself.
            EXPECT_EQ(shotgun.lastReload, engine::time() < lastStart + 0.4f);
        }
        // Frame 0 is included because the first shell went in during pressReload, before previous
        // was read.
        if (shotgun.bulletsLeft != previous || i == 0) {
            const bool last = shotgun.bulletsLeft == shotgun.bulletsPerClip;
            SCOPED_TRACE("at " + std::to_string(shotgun.bulletsLeft));
            // The shell that fills the magazine has its own sound, its own Neutral trigger and a
            // start time; the earlier ones must have none of these.
            EXPECT_EQ(other->clip, last ? shotgun.reloadLastSnd : shotgun.reloadSnd);
            EXPECT_EQ(fired(model, "Neutral"), last);
            EXPECT_EQ(shotgun.reloadLastStartTime > lastStart, last);
            if (last) {
                lastStart = shotgun.reloadLastStartTime;
                EXPECT_FLOAT_EQ(lastStart, engine::time());
            }
            previous = shotgun.bulletsLeft;
        }
        rig.frames(1);
    }
    EXPECT_EQ(shotgun.bulletsLeft, 8);
    EXPECT_GT(lastStart, 0.0f);
    EXPECT_FALSE(shotgun.lastReload);
}

TEST(WeaponBehavior, ANegativeLastStepLengthNeverCountsAsTheLastReload) {
    Range rig;
    WeaponBehavior& shotgun = loader(rig);
    // A start time plus a negative length lies in the past, so the window for lastReload is over
    // before it opens.
    shotgun.reloadLastTime = -1.0f;
    shotgun.bulletsLeft = 6;
    pressReload(rig);
    for (int i = 0; i < 90; ++i) {
        rig.frames(1);
        ASSERT_FALSE(shotgun.lastReload);
    }
    // The setting affects the flag alone; the shells still go in.
    EXPECT_EQ(shotgun.bulletsLeft, 8);
}

TEST(WeaponBehavior, AZeroReloadTimeLoadsOneStepPerFrame) {
    Range rig;
    WeaponBehavior& shotgun = loader(rig);
    // With no waiting time a routine that looped until it was due would fill the magazine in one
    // go. One step per frame is the rule.
    shotgun.reloadTime = 0.0f;
    shotgun.bulletsLeft = 2;
    pressReload(rig);
    EXPECT_EQ(shotgun.bulletsLeft, 3);
    // The button gave the third shell, so five more frames bring it from 4 to 8.
    for (int expected = 4; expected <= 8; ++expected) {
        rig.frames(1);
        EXPECT_EQ(shotgun.bulletsLeft, expected) << "one step a frame, never a loop within one";
    }
    rig.frames(3);
    EXPECT_EQ(shotgun.bulletsLeft, 8);
    EXPECT_FALSE(rig.sights->reloading);
    EXPECT_EQ(rig.hudAmmo(), "8/" + std::to_string(shotgun.ammo));

    // A magazine weapon with no reload time completes on the next frame.
    rig.select(Rifle);
    WeaponBehavior& rifle = rig.held();
    rifle.reloadTime = 0.0f;
    rifle.bulletsLeft = 10;
    pressReload(rig);
    // Even without a duration the reload spans a frame, so the flag can be seen set once before it
    // is cleared.
    EXPECT_TRUE(rig.sights->reloading);
    rig.frames(1);
    EXPECT_EQ(rifle.bulletsLeft, 30);
    EXPECT_FALSE(rig.sights->reloading);
    EXPECT_FALSE(rifle.tpsWeaponReloading) << "the body's reload flag ends on the next frame";
}

TEST(WeaponBehavior, ACancelledReloadCompletesOnlyWhenAutomaticAndPastHalf) {
    struct Case {
        bool automatic;
        double at;  // share of the reload time
        bool hide;  // hidden instead of sprinting
    };
    // Two ways to start, two moments and two ways to interrupt: eight rows, of which the automatic
    // ones at 60 % complete.
    std::vector<Case> cases;
    for (const bool automatic : {true, false})
        for (const double at : {0.3, 0.6})
            for (const bool hide : {false, true}) cases.push_back({automatic, at, hide});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.automatic ? "automatic" : "button") + " at " + std::to_string(c.at) +
                     (c.hide ? ", hidden" : ", sprint"));
        Range rig;
        rig.ready(Rifle);
        WeaponBehavior& rifle = rig.held();
        const int left = c.automatic ? 0 : 1;  // an empty magazine reloads by itself
        rifle.bulletsLeft = left;
        // Twice the magazine: a completed reload from empty leaves 30 and 30, a lost one leaves 60
        // untouched.
        rifle.ammo = 60;
        if (c.automatic)
            rig.frames(1);
        else
            pressReload(rig);
        ASSERT_TRUE(rig.sights->reloading);
        // Measured as a share of the weapon's own reload time, so the row stays on its side of the
        // half whatever that time is.
        rig.runUntil(engine::unscaledTime() + c.at * rifle.reloadTime);
        engine::Animator& model = rig.modelAnimator(Rifle);
        // Discards the Reload that started the animation, so one seen afterwards belongs to the
        // interruption.
        fired(model, "Reload");
        if (c.hide) {
            rig.walker->hideWeapon = true;
        } else {
            // Forward input is given too, since a sprint without direction would not count as one
            // that blocks the weapon.
            rig.walker->sprintActive = rig.walker->moving = true;
            rig.walker->inputY = 1.0f;
        }
        rig.frames(1);
        EXPECT_FALSE(rig.sights->reloading);
        // Both conditions are needed: past half but started by the button still loses the reload.
        const bool completes = c.automatic && c.at > 0.5;
        EXPECT_EQ(rifle.bulletsLeft, completes ? 30 : left);
        EXPECT_EQ(rifle.ammo, completes ? 30 : 60);
        if (completes) { EXPECT_EQ(rig.hudAmmo(), "30/30"); }
        EXPECT_EQ(fired(model, "Reload"), !completes) << "a lost reload fires Reload again";
        // Longer than a whole reload, with the sprint or the lowering left on, so a routine that
        // had survived would have inserted by now.
        rig.runUntil(engine::unscaledTime() + 2.0);
        EXPECT_EQ(rifle.bulletsLeft, completes ? 30 : left) << "the stopped routine inserts nothing later";
    }
}

TEST(WeaponBehavior, TheHeldTriggerCancelsAShotgunReloadAfterTwoStepsWithOneShot) {
    Range rig;
    WeaponBehavior& shotgun = loader(rig);
    shotgun.bulletsLeft = 0;
    shotgun.ammo = 10;
    pressReload(rig);
    ASSERT_EQ(shotgun.bulletsLeft, 1);
    // Held from the first shell on. The weapon may not answer at once: it needs two steps and a
    // reload time after the second.
    rig.input->fireHold = true;
    int shots = 0, inserts = 1;
    // reloadEndTime moves with each insert, so it serves as the time of the latest one.
    float lastInsert = shotgun.reloadEndTime;
    // In these 1.5 s the shells go in at 0 and 0.5 s and the shot follows at about 1 s. The next
    // shot, 0.9 s later, would fall outside.
    for (int i = 0; i < 90; ++i) {
        const int before = shotgun.bulletsLeft;
        const float insertBefore = shotgun.reloadEndTime;
        rig.frames(1);
        if (shotgun.bulletsLeft > before) {
            ++inserts;
            lastInsert = shotgun.reloadEndTime;
        } else if (shotgun.bulletsLeft < before) {
            ++shots;
            EXPECT_GE(inserts, 2) << "no shot before two steps";
            // Uses the value from before the frame, since the shot ends the reload and may change
            // it.
            EXPECT_GE(engine::time() - insertBefore, shotgun.reloadTime - 1e-3f) << "nor within a reload time of the last";
            EXPECT_FALSE(rig.sights->reloading) << "the shot cancels the reload";
        }
    }
    rig.input->fireHold = false;
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(inserts, 2) << "no step after the shot";
    // The last insert is almost a second old, so the reload did not quietly go on after the shot.
    EXPECT_LT(lastInsert, engine::time() - 0.9f);
    EXPECT_FALSE(rig.sights->reloading);
    EXPECT_EQ(shotgun.bulletsReloaded, 0) << "the cancelled reload forgets its progress";
    // Ten shells less the one fired. A step broken off halfway would have lost or doubled one.
    EXPECT_EQ(rounds(shotgun), 9) << "only whole steps moved bullets";
}

// The reloading flag lives on the sights, which other weapons share. Left set by a weapon that was
// put away, it would go on blocking them.
TEST(WeaponBehavior, PuttingTheWeaponAwayMidReloadClearsTheSharedFlag) {
    for (const bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "the holder deactivated" : "the component disabled");
        Range rig;
        rig.ready(Rifle);
        WeaponBehavior& rifle = rig.held();
        rifle.bulletsLeft = 0;
        // One frame is enough for the empty rifle to start its reload unaided.
        rig.frames(1);
        ASSERT_TRUE(rig.sights->reloading);
        if (wholeObject)
            rig.holder->setActive(false);
        else
            rifle.setEnabled(false);
        rig.frames(1);
        // Deactivating the object stops its routines, so the flag must be cleared in their place.
        // Disabling the component leaves the routine running, and it clears the flag when it is
        // done.
        EXPECT_EQ(rig.sights->reloading, !wholeObject);
        rig.runUntil(engine::unscaledTime() + 2.0);
        EXPECT_FALSE(rig.sights->reloading);
        // The stopped reload inserted nothing, while the surviving one filled the magazine.
        EXPECT_EQ(rifle.bulletsLeft, wholeObject ? 0 : 30) << "a disabled component's routine runs on";
        if (wholeObject) {
            // The magazine is still empty, so the weapon starts over by itself once it is active
            // again.
            rig.holder->setActive(true);
            rig.runUntil(engine::unscaledTime() + 2.0);
            EXPECT_EQ(rifle.bulletsLeft, 30) << "the weapon reloads again";
            rifle.Fire();
            EXPECT_EQ(rifle.bulletsLeft, 29) << "and fires";
        }
    }
}

TEST(WeaponBehavior, MovementDecidesWhetherTheWeaponMayShootByTable) {
    struct Case {
        const char* name;
        std::function<void(Range&)> setUp;
        bool canShoot;
    };
    const Case cases[] = {
        {"standing", [](Range&) {}, true},
        {"sprinting forward", [](Range& r) {
             r.walker->sprintActive = r.walker->moving = true;
             r.walker->inputY = 1.0f;
         }, false},
        {"sprinting sideways, forward-only sprint", [](Range& r) {
             r.walker->sprintActive = r.walker->moving = true;
             r.walker->inputX = 1.0f;
         }, true},
        {"sprinting sideways, any direction", [](Range& r) {
             r.walker->sprintActive = r.walker->moving = true;
             r.walker->forwardSprintOnly = false;
             r.walker->inputX = 1.0f;
         }, false},
        {"prone strafe", [](Range& r) {
             r.walker->prone = true;
             r.walker->inputX = 1.0f;
         }, false},
        {"sprinting, aimed", [](Range& r) {
             r.walker->sprintActive = r.walker->moving = true;
             r.walker->inputY = 1.0f;
             r.player->zoomed = true;
         }, true},
        {"climbing", [](Range& r) {
             r.walker->hideWeapon = r.walker->climbing = true;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range rig;
        rig.ready(Rifle);
        WeaponBehavior& rifle = rig.held();
        // Remembered to show that standing still does not renew the recovery time from frame to
        // frame.
        const float recovered = rifle.recoveryTime;
        // Set by hand so that the last check can tell which rows clear it.
        rifle.sprintReloadState = true;
        c.setUp(rig);
        rig.frames(2);
        EXPECT_EQ(rifle.canShoot, c.canShoot);
        // sprintState mirrors the permission to shoot, so it turns false with the block and
        // returns with the recovery.
        EXPECT_EQ(rifle.sprintState, c.canShoot);
        if (c.canShoot) { EXPECT_FLOAT_EQ(rifle.recoveryTime, recovered) << "set once, when the sprint state returned"; }
        // Climbing alone lowers the gun; a sprint changes the permission but not the height.
        EXPECT_FLOAT_EQ(rig.sights->climbMove, std::string(c.name) == "climbing" ? -0.4f : 0.0f);
        // A recovery clears the button's reload flag; a blocked weapon and the other-direction
        // sprint's recovery keep it.
        const bool clears = std::string(c.name) == "standing" || std::string(c.name) == "sprinting, aimed";
        EXPECT_EQ(rifle.sprintReloadState, !clears);
    }
}

TEST(WeaponBehavior, AClimbLowersAGunLessThanAKnife) {
    for (const int slot : {Rifle, Knife}) {
        Range rig;
        rig.ready(slot);
        rig.walker->hideWeapon = rig.walker->climbing = true;
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.sights->climbMove, slot == Knife ? -1.4f : -0.4f);
        rig.walker->hideWeapon = rig.walker->climbing = false;
        // One frame is enough in both directions, as the lowering is set and not eased.
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.sights->climbMove, 0.0f);
    }
}

TEST(WeaponBehavior, TheSprintPoseStartsAndEndsOnceAndThePistolRecovers) {
    Range rig;
    rig.ready(Pistol);
    WeaponBehavior& pistol = rig.held();
    pistol.PistolSprintAnim = true;
    // Must be set before the sprint ends, since the recovery is counted from that moment.
    pistol.recoveryTimeAmt = 0.2f;
    rig.walker->sprintActive = rig.walker->moving = true;
    rig.walker->inputY = 1.0f;
    rig.frames(10);
    EXPECT_TRUE(pistol.sprintAnimState);
    // Stamped once when the pose starts. Five more frames of sprinting must not move it, or the
    // waits that depend on it would be prolonged.
    const float started = rig.weapons->sprintSwitchTime;
    EXPECT_GT(started, 2.0f);
    rig.frames(5);
    EXPECT_FLOAT_EQ(rig.weapons->sprintSwitchTime, started) << "once";
    rig.walker->sprintActive = rig.walker->moving = false;
    rig.walker->inputY = 0.0f;
    rig.frames(1);
    EXPECT_FALSE(pistol.sprintAnimState);
    EXPECT_GT(rig.weapons->sprintSwitchTime, started);
    // recoveryTime is the moment the recovery began, so firing is refused until 0.2 s after it.
    EXPECT_FLOAT_EQ(pistol.recoveryTime, engine::time());
    const int before = rounds(pistol);
    pistol.Fire();
    EXPECT_EQ(rounds(pistol), before) << "the pistol recovers 0.2 s first";
    // 0.25 s, just past the recovery.
    rig.runUntil(engine::unscaledTime() + 0.25);
    pistol.Fire();
    EXPECT_EQ(rounds(pistol), before - 1);
}

TEST(WeaponBehavior, TheSprintPoseTriggersOnceEachAndHoldsTheWeaponKeysBriefly) {
    Range rig;
    rig.ready(Rifle);
    engine::Animator& pose = rig.objectAnimator(Rifle);
    // Clears both triggers left from the draw, so the counts below start at zero.
    fired(pose, "Sprinting");
    fired(pose, "SprintingReverse");
    rig.walker->sprintActive = rig.walker->moving = true;
    rig.walker->inputY = 1.0f;
    int sprinting = 0, reverse = 0;
    for (int i = 0; i < 20; ++i) {
        rig.frames(1);
        sprinting += fired(pose, "Sprinting");
    }
    rig.walker->sprintActive = rig.walker->moving = false;
    rig.walker->inputY = 0.0f;
    rig.frames(1);
    const float ended = rig.weapons->sprintSwitchTime;
    EXPECT_FLOAT_EQ(ended, engine::time());
    // The trigger is read before each frame, because the frame that ended the sprint has already
    // run and may have set it.
    for (int i = 0; i < 10; ++i) {
        reverse += fired(pose, "SprintingReverse");
        rig.frames(1);
    }
    EXPECT_EQ(sprinting, 1);
    EXPECT_EQ(reverse, 1);
    // The weapon keys wait 0.44 s after the pose changed.
    rig.runUntil(engine::unscaledTime() + 0.2);
    rig.input->selectWeap1Press = true;
    rig.frames(1);
    rig.input->selectWeap1Press = false;
    rig.frames(1);
    EXPECT_EQ(rig.weapons->currentWeapon, Rifle);
    // Past the wait, the same key is accepted and draws slot 1.
    rig.runUntil(ended + 0.5);
    rig.input->selectWeap1Press = true;
    rig.frames(1);
    rig.input->selectWeap1Press = false;
    rig.runUntil(engine::unscaledTime() + 0.6);
    EXPECT_EQ(rig.weapons->currentWeapon, Pistol);
}

TEST(WeaponBehavior, TheReadyDelayFollowsTheDrawTheThrowAndTheView) {
    Range rig;
    rig.ready(Rifle);
    engine::Animator& pistolModel = rig.modelAnimator(Pistol);
    // The draw at the end of an off-hand throw: a shorter delay, no "Ready" (the model's drawn
    // state follows that trigger).
    rig.weapon(Pistol).isOffhandThrow = true;
    rig.select(Pistol);
    WeaponBehavior& pistol = rig.held();
    // 0.24 s instead of the usual 0.6 s. The flag is used up by this draw, so the next one is
    // normal again.
    EXPECT_NEAR(pistol.readyTimeAmt, 0.24f, 1e-6f);
    EXPECT_FALSE(pistol.isOffhandThrow);
    EXPECT_FALSE(pistolModel.currentState().isName("Drawn"));
    rig.select(Rifle);
    rig.select(Pistol);
    EXPECT_FLOAT_EQ(pistol.readyTimeAmt, 0.6f);
    EXPECT_TRUE(pistolModel.currentState().isName("Drawn"));
    // Third person: the first-person model shrinks away and the delay is a fifth, every frame.
    engine::SceneObject& model = *pistol.weaponMesh;
    const Vector3 scale = model.transform().localScale();
    rig.camera->thirdPersonActive = true;
    rig.frames(1);
    // A fifth of 0.6 is 0.12.
    EXPECT_NEAR(pistol.readyTimeAmt, 0.12f, 1e-6f);
    EXPECT_NEAR(model.transform().localScale().x, 0.001f, 1e-6f);
    // Put back by hand to show that the view applies its value on each frame and not only when it
    // changes.
    pistol.readyTimeAmt = 0.6f;
    rig.frames(1);
    EXPECT_NEAR(pistol.readyTimeAmt, 0.12f, 1e-6f);
    rig.camera->thirdPersonActive = false;
    rig.frames(1);
    // The original scale returns, so it must have been remembered before the model was shrunk.
    EXPECT_FLOAT_EQ(model.transform().localScale().x, scale.x);
}

TEST(WeaponBehavior, AnEmptyGrenadeHidesItselfUntilAnotherDraw) {
    Range rig;
    // One grenade, because an empty grenade slot could not be drawn in the first place.
    rig.weapon(Grenade).ammo = 1;
    rig.ready(Rifle);
    // Drawn for an off-hand throw (grenades are not in the cycle).
    rig.weapons->startRoutine(rig.weapons->SelectWeapon(Grenade, true, false, false));
    // Waits for the switch to finish before asking which weapon is held.
    rig.runUntil(engine::unscaledTime() + 0.55);
    ASSERT_EQ(rig.weapons->currentWeapon, Grenade);
    rig.held().ammo = 0;  // the last one thrown
    for (int i = 0; i < 3; ++i) {
        rig.walker->hideWeapon = false;  // the movement's own lowering, off (its frame is off here)
        rig.frames(1);
        // The flag is cleared before each frame, so seeing it set shows that the empty grenade
        // renews it itself.
        EXPECT_TRUE(rig.walker->hideWeapon) << "frame " << i;
    }
    rig.select(Rifle);  // the inventory lifts the lowering for a draw when no grenade is left
    ASSERT_EQ(rig.weapons->currentWeapon, Rifle);
    for (int i = 0; i < 3; ++i) {
        rig.walker->hideWeapon = false;  // the movement's own lowering, off (its frame is off here)
        rig.frames(1);
    }
    EXPECT_FALSE(rig.walker->hideWeapon);
}

TEST(WeaponBehavior, AimingSetsTheSightsCrosshairHiddenPartsViewAndModelByTable) {
    struct Case {
        bool aimed, thirdPerson, ironSightOnZoom, aimingCrosshair;
    };
    std::vector<Case> cases;
    for (const bool aimed : {false, true})
        for (const bool tp : {false, true})
            for (const bool flags : {true, false}) cases.push_back({aimed, tp, flags, flags});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.aimed ? "aimed" : "hip") + (c.thirdPerson ? ", third person" : ", first person") +
                     (c.ironSightOnZoom ? ", sight and crosshair" : ", neither"));
        Range rig;
        Ref<SceneObject> ironSight = rig.world.spawnObject("IronSight");
        Ref<SceneObject> reticleRoot = rig.world.spawnObject("ReticleRoot");
        rig.reticle->ironSight = ironSight;
        rig.reticle->exapandableRoot = reticleRoot;
        WeaponBehavior& rifle = rig.weapon(Rifle);
        rifle.showIronSightOnZoom = c.ironSightOnZoom;
        rifle.showAimingCrosshair = c.aimingCrosshair;
        rifle.zoomFOVFPS = 50.0f;
        rifle.zoomFOVTPS = 40.0f;
        // In first person the multiplier of 2 makes this 0.6; in third person it must stay 0.3
        // although the multiplier is set.
        rifle.zoomSensitivity = 0.3f;
        rifle.ChangeSensitivityOnZoomFps = true;
        rifle.zoomSensitivityFPSMultiplier = 2.0f;
        Ref<SceneObject> scope = SceneObject::create("Scope", rifle.object());
        Ref<SceneObject> stock = SceneObject::create("Stock", rifle.object());
        Ref<SceneObject> drum = SceneObject::create("Drum", rifle.object());
        // Objects and mesh objects are separate lists, with one part in each so that both are
        // checked.
        rifle.ObjectsToHideOnZoom = {scope};
        rifle.meshObjectsToHideOnZoom = {stock};
        rifle.weaponRotatoryModel = drum;
        rifle.zoomedModelRotation = {0.0f, 0.0f, 90.0f};
        rig.ready(Rifle);
        // Written after the start-up, so the parts were first set up as for the hip.
        rig.player->zoomed = c.aimed;
        rig.camera->thirdPersonActive = c.thirdPerson;
        const int frameCount = 30;
        rig.frames(frameCount);
        // The iron sight and the reticle depend on being aimed and in first person; the hidden
        // parts and the turning model follow aiming alone.
        const bool aimedFirst = c.aimed && !c.thirdPerson;
        EXPECT_EQ(ironSight->activeSelf(), aimedFirst && c.ironSightOnZoom);
        // The two flags are always equal in this table, so the reticle goes whenever the aim is in
        // first person: replaced by the sight with both on, or not wanted with both off.
        EXPECT_EQ(reticleRoot->activeSelf(), !(aimedFirst && c.ironSightOnZoom) && !(aimedFirst && !c.aimingCrosshair));
        EXPECT_EQ(scope->activeSelf(), !c.aimed);
        EXPECT_EQ(stock->activeSelf(), !c.aimed);
        // The field of view follows the view and not the aim, so it is ready before the player
        // zooms.
        EXPECT_FLOAT_EQ(rifle.zoomFOV, c.thirdPerson ? 40.0f : 50.0f);
        EXPECT_FLOAT_EQ(rifle.zoomSensitivity, c.thirdPerson ? 0.3f : 0.6f);
        // Blended by 10 × frame time each late frame towards its rotation.
        const float share = 1.0f - std::pow(1.0f - 10.0f * engine::frameTime(), static_cast<float>(frameCount));
        // At 60 frames a second a sixth of the rest is covered per frame. After 30 frames (5/6)^30
        // ≈ 0.004 is left, so about 89.6° of 90° are reached.
        EXPECT_NEAR(drum->transform().localRotation().eulerAngles().z, c.aimed ? 90.0f * share : 0.0f, 0.5f);
    }
}

TEST(WeaponBehavior, SprintingSwitchesTheReticleOffAndTriggersMoveAndIdleOnce) {
    Range rig;
    rig.ready(Rifle);
    // Two values far apart, so the result tells clearly which of the two was applied.
    rig.reticle->reticleScaleMoving = 7.0f;
    rig.reticle->reticleScale = 1.0f;
    engine::Animator& model = rig.modelAnimator(Rifle);
    // Drops what the draw has triggered, so the counts cover the sprint and its end.
    fired(model, "Move");
    fired(model, "Idle");
    rig.walker->sprintActive = rig.walker->moving = true;
    rig.walker->inputY = 1.0f;
    int moves = 0, idles = 0;
    for (int i = 0; i < 10; ++i) {
        rig.frames(1);
        moves += fired(model, "Move");
        idles += fired(model, "Idle");
    }
    EXPECT_FLOAT_EQ(rig.reticle->reticleScale, 7.0f) << "the firing reticle is off while sprinting";
    rig.walker->sprintActive = rig.walker->moving = false;
    for (int i = 0; i < 10; ++i) {
        rig.frames(1);
        moves += fired(model, "Move");
        idles += fired(model, "Idle");
    }
    // One trigger per change. Set again on each frame, it would restart the animation or wait in
    // the queue.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(idles, 1);
}

TEST(WeaponBehavior, TheLowReserveMessageAndTheRefill) {
    struct Case {
        int slot, reserve;
        bool shown;
    };
    // The limit is the magazine size: 30 in reserve for a magazine of 30 shows the message, 31
    // does not. The launcher does not show it even at 0.
    for (const Case& c : {Case{Rifle, 30, true}, Case{Rifle, 31, false}, Case{Launcher, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.slot) + " with " + std::to_string(c.reserve));
        Range rig;
        rig.weapons->lowAmmoMsg = rig.world.spawnObject("LowAmmo");
        // Off at the start, so finding it on means the weapon switched it on.
        rig.weapons->lowAmmoMsg->setActive(false);
        rig.ready(c.slot);
        rig.held().ammo = c.reserve;
        rig.frames(1);
        EXPECT_EQ(rig.weapons->lowAmmoMsg->activeSelf(), c.shown);
    }
    Range rig;
    rig.ready(Rifle);
    WeaponBehavior& rifle = rig.held();
    // The reserve the weapon was created with is remembered as its default.
    EXPECT_EQ(rifle.defaultAmmo, 90);
    rifle.ammo = 200;
    // Sets the reserve to the default rather than adding to it, so 200 drops to 90, and the HUD is
    // told at once.
    rifle.RefileAmmo();
    EXPECT_EQ(rifle.ammo, 90) << "down from a larger reserve";
    EXPECT_EQ(rig.hudAmmo(), "30/90");
}

TEST(WeaponBehavior, AReloadReturnsToFirstPersonOnlyWhenZoomedByHand) {
    for (const bool byHand : {true, false}) {
        SCOPED_TRACE(byHand ? "zoomed by hand" : "not zoomed by hand");
        Range rig;
        rig.ready(Rifle);
        // A static, set before the reload because the return to first person depends on it; the
        // end of the loop clears it again.
        GameUtils::userDefinedZoomed = byHand;
        WeaponBehavior& rifle = rig.held();
        rifle.bulletsLeft = 10;
        pressReload(rig);
        EXPECT_TRUE(rig.camera->thirdPersonActive) << "a reload shows the third-person view";
        EXPECT_TRUE(rifle.reloadingFromFPS);
        EXPECT_TRUE(rifle.tpsWeaponReloading);
        // The checks at 1.2 and 1.3 s enclose the end of the body's reload flag. With half a
        // second still to go, the reload itself ends between 1.7 and 1.8 s.
        rig.runUntil(rifle.reloadStartTime + 1.2);
        EXPECT_TRUE(rifle.tpsWeaponReloading);
        rig.runUntil(rifle.reloadStartTime + 1.3);
        EXPECT_FALSE(rifle.tpsWeaponReloading) << "half a second before the step ends";
        rig.runUntil(rifle.reloadStartTime + 1.8);
        EXPECT_EQ(rifle.bulletsLeft, 30);
        // Only a player who had zoomed on purpose is taken back; otherwise the third-person view
        // stays.
        EXPECT_EQ(rig.camera->thirdPersonActive, !byHand);
        GameUtils::userDefinedZoomed = false;
    }
}

TEST(WeaponBehavior, TheAimButtonsFollowTheWeaponAQuarterSecondAfterItsEnable) {
    Range rig;
    auto& buttons = rig.world.spawn<TPSUIController>("AimButtons")->object();
    TPSUIController& ui = *buttons.find<TPSUIController>();
    ui.sniperZoomButton = SceneObject::create("Sniper", buttons);
    ui.simpleZoomButton = SceneObject::create("Simple", buttons);
    // A pistol that claims to be a sniper: the buttons must follow this flag and not the kind of
    // weapon.
    rig.weapon(Pistol).isSniper = true;
    rig.ready(Rifle);
    EXPECT_TRUE(ui.simpleZoomButton->activeSelf());
    EXPECT_FALSE(ui.sniperZoomButton->activeSelf());
    AutoAssistController::canAutoAim = true;
    // Starts the switch without waiting for it, unlike select(), so that the loop can catch the
    // very frame in which the pistol becomes active.
    rig.weapons->startRoutine(rig.weapons->SelectWeapon(Pistol, false, false, false));
    engine::SceneObject& pistol = rig.weapon(Pistol).object();
    // Limited to two seconds, so a switch that never completes ends in the assertion and not in an
    // endless loop.
    for (int i = 0; i < 120 && !pistol.activeInHierarchy(); ++i) rig.frames(1);
    ASSERT_TRUE(pistol.activeInHierarchy());
    const double enabledAt = engine::unscaledTime();
    EXPECT_FALSE(AutoAssistController::canAutoAim) << "a sniper clears automatic aiming";
    // 0.2 and 0.3 s lie on either side of the quarter second, so both too early and too late a
    // change would fail.
    rig.runUntil(enabledAt + 0.2);
    EXPECT_FALSE(ui.sniperZoomButton->activeSelf());
    rig.runUntil(enabledAt + 0.3);
    EXPECT_TRUE(ui.sniperZoomButton->activeSelf());
    EXPECT_FALSE(ui.simpleZoomButton->activeSelf());
    AutoAssistController::canAutoAim = true;
    rig.select(Rifle);
    EXPECT_TRUE(AutoAssistController::canAutoAim) << "other weapons keep it";
    // Cleared again because it is a static and would reach into later tests.
    AutoAssistController::canAutoAim = false;
}

TEST(WeaponBehavior, TheFlashlightTogglesOnBothInputsAndFollowsTheView) {
    Range rig;
    WeaponBehavior& rifle = rig.weapon(Rifle);
    // useZoomSwitch makes the zoom input toggle the lamp as well, and flipLightFacing turns it by
    // 180°.
    rifle.useLight = rifle.useZoomSwitch = rifle.flipLightFacing = true;
    rifle.noammoSnd = engine::Audio::clip("UiClick");
    // A lamp of the scene's own: the sights move the weapon after it has placed the lamp.
    Ref<SceneObject> lamp = rig.world.spawnObject("Lamp");
    rifle.spot = lamp->add<engine::Light>();
    rifle.point = SceneObject::create("Glow", rifle.object())->add<engine::Light>();
    Ref<SceneObject> base = SceneObject::create("LampBase", rifle.object());
    // A tilt of 10° makes the base's rotation differ from the identity, so a lamp that ignored the
    // base would be noticed.
    base->transform().setLocalRotation(engine::Quaternion::fromEuler({10.0f, 0.0f, 0.0f}));
    rifle.lightBaseObj = base->transform();
    rig.ready(Rifle);
    EXPECT_FALSE(rifle.spot->enabled()) << "off as drawn";
    rig.input->flashlightPress = true;
    rig.frames(1);
    rig.input->flashlightPress = false;
    EXPECT_TRUE(rifle.lightOn);
    // Spot and point light are switched together.
    EXPECT_TRUE(rifle.spot->enabled());
    EXPECT_TRUE(rifle.point->enabled());
    rig.input->zoomPress = true;
    rig.frames(1);
    rig.input->zoomPress = false;
    EXPECT_FALSE(rifle.lightOn) << "the zoom input switches it too";
    EXPECT_FALSE(rifle.spot->enabled());
    // First person: at the camera, facing the base turned about its up axis.
    const engine::Quaternion flipped =
        base->transform().rotation() * engine::Quaternion::angleAxis(180.0f, Vector3::up());
    EXPECT_LT((lamp->transform().position() - rig.cam->transform().position()).magnitude(), 1e-4f);
    // The absolute value is taken because a quaternion and its negative describe the same
    // rotation.
    EXPECT_GT(std::abs(engine::Quaternion::dot(lamp->transform().rotation(), flipped)), 0.9999f);
    // Third person with a body model: behind, above and beside it; aimed: at the camera again.
    rig.camera->thirdPersonActive = true;
    // Moves the body well away from the camera, so the two possible places of the lamp cannot be
    // confused.
    rig.body->transform().setPosition({2.0f, 0.0f, 3.0f});
    rig.frames(1);
    const engine::Transform& b = rig.body->transform();
    const Vector3 expected = b.position() - b.forward() * 1.2f + b.up() * 0.5f + b.right() * 0.5f;
    EXPECT_LT((lamp->transform().position() - expected).magnitude(), 1e-4f);
    rig.player->zoomed = true;
    rig.frames(1);
    EXPECT_LT((lamp->transform().position() - rig.cam->transform().position()).magnitude(), 1e-4f);
    // Without a body model the lamp stays where it is in third person.
    rig.player->zoomed = false;
    // With no body to follow, the lamp must be left alone instead of being placed from a null
    // reference.
    rifle.PlayerCharacterComponent = nullptr;
    const Vector3 stays = lamp->transform().localPosition();
    rig.frames(1);
    EXPECT_LT((lamp->transform().localPosition() - stays).magnitude(), 1e-4f);
}

TEST(WeaponBehavior, SprintReloadAndFireCyclesAllocateNothing) {
    Range rig;
    rig.ready(Rifle);
    WeaponBehavior& shotgun = rig.weapon(Shotgun);
    shotgun.bulletsToReload = 1;
    // Short reloads fit several steps into one cycle of 100 frames.
    shotgun.reloadTime = 0.1f;
    // A reserve this large lasts through the warm-up and the measurement.
    shotgun.ammo = 1000000;
    rig.weapon(Rifle).ammo = 1000000;
    rig.weapon(Rifle).reloadTime = 0.3f;
    // One cycle: fire a while, reload (by itself or by the button), sprint a while.
    auto cycle = [&](int frame) {
        // Frames 0 to 29 fire, 40 presses reload and 70 to 84 sprint. The sprint may fall into a
        // running reload, so cancelling is exercised too.
        const int phase = frame % 100;
        rig.input->fireHold = phase < 30;
        rig.input->reloadPress = phase == 40;
        const bool sprint = phase >= 70 && phase < 85;
        rig.walker->sprintActive = rig.walker->moving = sprint;
        rig.walker->inputY = sprint ? 1.0f : 0.0f;
        rig.frames(1);
    };
    for (int slot : {Rifle, Shotgun}) {
        SCOPED_TRACE(slot == Rifle ? "rifle" : "shotgun");
        if (slot == Shotgun) rig.select(Shotgun);
        // Warm-up: every routine, pool and queue at its largest once (the shell-by-shell reload
        // reaches its longest chain after a few cycles).
        for (int f = 0; f < 900; ++f) cycle(f);
        const int before = rounds(rig.held());
        engine::test::AllocationScope scope;
        // Six full cycles, each with fire, reload and sprint.
        for (int f = 0; f < 600; ++f) cycle(f);
        EXPECT_EQ(scope.count(), 0u);
        // Guards against a hollow pass: a weapon that did nothing would not allocate either.
        EXPECT_LT(rounds(rig.held()), before) << "it fired";
    }
}

TEST(WeaponBehavior, TheWeaponAnglesEaseToTheirTargetWhichThePivotLifts) {
    Range rig;
    Ref<WeaponPivot> pivot = rig.world.spawn<WeaponPivot>("Pivot");
    rig.ready(Rifle);
    // Linked by hand after the start, as the rig's sights have no pivot of their own.
    rig.sights->WeaponPivotComponent = pivot;
    WeaponBehavior& rifle = rig.weapon(Rifle);
    rifle.gunAnglesTarget = {10.0f, 20.0f, 0.0f};
    // The pivot adds to the weapon's own target: 20 + 5 = 25 about y, while x stays at 10.
    pivot->animOffsetTarg = {0.0f, 5.0f, 0.0f};
    rig.frames(3);
    // After three frames the angle must have left 0 but not arrived, which rules out both standing
    // still and jumping.
    EXPECT_GT(rifle.gunAngles.y, 1.0f) << "on its way";
    EXPECT_LT(rifle.gunAngles.y, 20.0f) << "eased, not jumped";
    rig.frames(90);
    EXPECT_NEAR(rifle.gunAngles.x, 10.0f, 0.05f);
    EXPECT_NEAR(rifle.gunAngles.y, 25.0f, 0.05f);
    const engine::Quaternion expected = engine::Quaternion::fromEuler(rifle.gunAngles);
    // The eased angles must also reach the transform, not just the field.
    EXPECT_GT(std::abs(engine::Quaternion::dot(rifle.transform().localRotation(), expected)), 0.99999f);
    // Paused, the weapon holds its angles.
    rifle.gunAnglesTarget = {};
    // The target is changed first and time stopped after, with no frame between, so any movement
    // would have to happen while paused.
    engine::setTimeScale(0.0f);
    rig.frames(10);
    engine::setTimeScale(1.0f);
    EXPECT_NEAR(rifle.gunAngles.y, 25.0f, 0.05f);
    // The empty hands keep theirs.
    rig.select(Hands);
    WeaponBehavior& hands = rig.weapon(Hands);
    // An armed weapon would ease towards this. The unarmed slot must stay at exactly 0, which is
    // why no tolerance is given.
    hands.gunAnglesTarget = {30.0f, 0.0f, 0.0f};
    rig.frames(30);
    EXPECT_EQ(hands.gunAngles.x, 0.0f);
}
