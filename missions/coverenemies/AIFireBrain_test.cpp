/*
 * Fires the cover enemy's gun and the robot's gun in small scenes with hand-filled pools, and
 * checks when shots happen, which pooled object they take and what a bullet does on arrival. Range
 * records the scaled time of the gun's shots, pin takes the chance out of its draws and
 * expectTimes compares the record with a computed series. OneShot narrows this to a single shot at
 * a target ahead, and Robot builds a similar scene around a RoboFire. Pooled objects are reached
 * through the ImpactsPoolManager singleton, so entry only works while a scene with pools is alive.
 */
#include "missions/coverenemies/AIFireBrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/testing/log_lines.h"
#include "enemies/DifficultyScaler.h"
#include "missions/BodyPartHealth.h"
#include "missions/BreakableBarrier.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/Projectile.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/EnemyShot.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverenemies/RoboFire.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/particleHoming.h"
#include "missions/testing/CoverEnemyScene.h"
#include "player/ImpactsPoolManager.h"
#include "player/TempAudioTimer.h"

namespace {

using cover_enemy_test::CoverEnemyScene;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr float frameSeconds = 1.0f / 60.0f;

// The pools a firing range needs, filled by hand so every entry is there from the first frame.
struct PoolSizes {
    // Tests shrink bullets to 1 or 2 to force a bullet to be used again.
    int bullets = 8, robotBullets = 2, rockets = 2, sounds = 4, metal = 2;
};

// Returns the live list, not a copy, so a test can empty a pool by clearing the result.
std::vector<Ref<SceneObject>>& entry(ImpactObjects kind) {
    return ImpactsPoolManager::instance->objRegistry[static_cast<size_t>(kind)].pooledObjs;
}

void addPools(const PoolSizes& sizes) {
    Ref<SceneObject> holder = SceneObject::create("Pools");
    auto& pools = holder->add<ImpactsPoolManager>();
    // The registry is indexed by the enum's value, so it must reach past the highest kind used.
    // Kinds that are not filled below keep an empty list.
    pools.objRegistry.resize(static_cast<size_t>(ImpactObjects::SpitterLauncher) + 1);
    auto fill = [&](ImpactObjects kind, int count, const std::function<void(SceneObject&)>& build) {
        for (int i = 0; i < count; ++i) {
            Ref<SceneObject> o = SceneObject::create(engine::enumName(kind), *holder);
            build(*o);
            // Pooled objects wait inactive, which is how the tests tell an unused object from a
            // launched one.
            o->setActive(false);
            pools.objRegistry[static_cast<size_t>(kind)].pooledObjs.push_back(o);
        }
    };
    auto bullet = [](SceneObject& o) { o.add<Projectile>(); };
    fill(ImpactObjects::EnemyBullet, sizes.bullets, bullet);
    fill(ImpactObjects::RobotBullet, sizes.robotBullets, bullet);
    fill(ImpactObjects::Laucher, sizes.rockets, [](SceneObject& o) {
        o.add<engine::ParticleSystem>();
        o.add<particleHoming>();
    });
    fill(ImpactObjects::AudioSources, sizes.sounds, [](SceneObject& o) {
        // Otherwise merely activating the pooled object could start the source, and the check that
        // a shot plays its sound would prove nothing.
        o.add<engine::AudioSource>().playOnEnable = false;
        o.add<TempAudioTimer>();
    });
    fill(ImpactObjects::Metal, sizes.metal, [](SceneObject&) {});
}

// A box collider at `position` with the given size.
SceneObject& box(const char* name, Vector3 position, Vector3 size) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(position);
    o->add<engine::BoxCollider>().setSize(size);
    return *o;
}

// The cover player's stand-in: a wide box whose PlayerHealth forwards to a Health of 100.
Health& playerTarget(Vector3 position) {
    // The 6 m face leaves no room for a miss: at 60 m the default error of about 0.14 degrees
    // strays some 0.15 m. Being 1 m thick, the box is hit 0.5 m before its centre.
    SceneObject& o = box("PlayerTarget", position, {6.0f, 6.0f, 1.0f});
    auto& health = o.add<Health>();
    o.add<PlayerHealth>().healthReference = health;
    return health;
}

// The brain test scene's enemy at the origin facing +z, its brain left standing ready (the tests
// start the gun), with the pools and whatever `setup` adds built before anything starts.
struct Range {
    // Declared before the scene, so the record exists before anything can fire and is destroyed
    // after the scene that holds the listener writing to it.
    std::vector<float> shots;  // scaled times of the gun's shots, from its start
    float started = 0.0f;
    CoverEnemyScene s;

    explicit Range(const std::function<void(CoverEnemyScene&)>& setup = {}, PoolSizes sizes = {})
        : s([&](CoverEnemyScene& scene) {
              // Keeps the brain from starting the gun by itself, so that start() alone sets the
              // moment the times are measured from.
              scene.brain().initialState = AIStates::FiringIdle;
              addPools(sizes);
              if (setup) setup(scene);
          }) {
        // The listener captures this Range's address, so a Range must not be copied or moved.
        s.gun().onStartFiring.add([this] { shots.push_back(engine::time() - started); });
    }
    AIFireBrain& gun() { return s.gun(); }
    void start() {
        started = engine::time();
        gun().StartFiring();
    }
    // Rounded to whole frames because a product such as 0.3 * 60 may come out just below 18 and
    // would be cut to 17. These are real frames: under a changed time scale the scaled clock moves
    // by a different amount.
    void seconds(float t) { s.frames(static_cast<int>(std::lround(t * 60.0f))); }
};

// Bounds pinned so a sequence draws exact values.
void pin(AIFireBrain& gun, float rate, float fireTime, float endWait, int bursts = 1) {
    // Equal bounds leave the draw a single value. Called once the scene has started, pin also
    // overwrites whatever the difficulty tier made of these fields, so the values hold exactly as
    // given.
    gun.minfireRate = gun.maxfireRate = rate;
    gun.minFireTime = gun.maxFireTime = fireTime;
    gun.minburstEndwait = gun.maxburstEndwait = endWait;
    gun.minBurstSequences = gun.maxBursetSequences = bursts;
}

// Each wait ends on the first frame at or past its length: the times drift by up to a frame per
// pause, `frames` in all.
void expectTimes(const std::vector<float>& got, const std::vector<float>& want, float frames = 1.0f) {
    // The assert leaves only this helper, not the calling test; it is here to keep the loop from
    // reading past the end of got.
    ASSERT_EQ(got.size(), want.size());
    // The factor 1.01 leaves room for float rounding on top of whole frames: one frame allows
    // about 0.0168 s.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], frameSeconds * frames * 1.01f) << "shot " << i;
}

std::vector<float> series(float first, float step, int count) {
    std::vector<float> out;
    // Multiplied out rather than summed up, so rounding errors do not grow along the series.
    for (int i = 0; i < count; ++i) out.push_back(first + step * static_cast<float>(i));
    return out;
}

// ----------------------------------------------------------------------------------- bursts

TEST(AIFireBrain, BurstShotTimesTable) {
    struct Case {
        const char* name;
        float burstWait;
        std::vector<float> times;
    };
    // With shots 0.25 s apart and a burst length of 1 s, the burst clock reads 0, 0.25, 0.5, 0.75
    // and 1 at its checks, each within the length. That makes five shots, and since each follows a
    // wait, the last falls 1.25 s after the start. A burstWait of 0.5 moves the whole series back
    // by that much.
    for (const Case& c : {Case{"no wait: five shots, the last at the burst's length", 0.0f, series(0.25f, 0.25f, 5)},
                          Case{"a wait first", 0.5f, series(0.75f, 0.25f, 5)}}) {
        SCOPED_TRACE(c.name);
        Range r;
        pin(r.gun(), 0.25f, 1.0f, 0.5f);
        r.gun().burstWait = c.burstWait;
        r.start();
        // Far beyond the last shot and the closing pause, so a burst too many would show up in the
        // count.
        r.seconds(4.0f);
        expectTimes(r.shots, c.times);
    }
}

// A continuous gun fires its n bursts with the double pause between them, then hands back to the
// brain: outside cover the brain draws its next state, in cover it does not.
TEST(AIFireBrain, ContinuousSequenceOfTwoBurstsEndsAndHandsBack) {
    for (const bool inCover : {false, true}) {
        SCOPED_TRACE(inCover ? "in low cover" : "out of cover");
        // With one entry in the list the brain's random draw is certain to give Reloading, so a
        // started reload proves that the draw took place.
        Range r([](CoverEnemyScene& s) { s.brain().onFreExitStates = {AIStates::Reloading}; });
        pin(r.gun(), 0.25f, 1.0f, 0.5f, 2);
        r.gun().isContinuousFiring = true;
        r.s.motor().isInCover = inCover;
        r.s.motor().canReload = true;
        int reloads = 0;
        r.s.brain().OnReloadEndEvents.add([&] { ++reloads; });
        r.start();
        // The first burst ends at 1.25 s, two pauses of 0.5 s follow, and the second burst fires
        // from 2.5 to 3.5 s. One last pause ends the sequence at 4.0 s, so the gun is still busy
        // at 3.9 s and done at 4.1 s.
        r.seconds(3.9f);
        EXPECT_TRUE(r.gun().isFiringNow);
        r.seconds(0.2f);
        std::vector<float> want = series(0.25f, 0.25f, 5);
        for (float t : series(2.5f, 0.25f, 5)) want.push_back(t);  // after the pause twice
        // Two frames of tolerance, since the second burst carries the drift of the waits before
        // it.
        expectTimes(r.shots, want, 2.0f);
        EXPECT_FALSE(r.gun().isFiringNow);
        EXPECT_FALSE(r.gun().executingFireSequence);
        EXPECT_EQ(reloads, inCover ? 0 : 1);  // the drawn Reloading starts one
    }
}

TEST(AIFireBrain, BurstCountFromTheBoundsTable) {
    struct Case {
        const char* name;
        int lo, hi, bonus;
        int bursts;
    };
    for (const Case& c : {Case{"stage value 3 raised by the tier's bonus", 3, 3, 1, 4},
                          Case{"the defaults", 1, 2, 0, 1}}) {
        SCOPED_TRACE(c.name);
        Range r([&](CoverEnemyScene& s) {
            if (c.bonus == 0) return;
            auto& scaler = SceneObject::create("Difficulty")->add<DifficultyScaler>();
            scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
            // Every tier gets the same values and covers levels 0 to 1000, so the result does not
            // depend on which tier is current.
            for (DifficultyTier& tier : scaler.config->tiers) {
                tier = DifficultyTier::Neutral();
                tier.minLevel = 0;
                tier.maxLevel = 1000;
                tier.burstBonus = c.bonus;
            }
            AIFireBrain& gun = s.gun();
            // Written before the gun starts, as a stage would, so that the tier's bonus is added
            // on top: 3 + 1 = 4 bursts. The case without a bonus has no scaler and can set its
            // bounds later.
            gun.minBurstSequences = c.lo;
            gun.maxBursetSequences = c.hi;
        });
        AIFireBrain& gun = r.gun();
        gun.minfireRate = gun.maxfireRate = 0.25f;
        gun.minFireTime = gun.maxFireTime = 1.0f;
        gun.minburstEndwait = gun.maxburstEndwait = 0.1f;
        if (c.bonus == 0) {
            gun.minBurstSequences = c.lo;
            gun.maxBursetSequences = c.hi;
        }
        gun.isContinuousFiring = true;
        r.start();
        // Four bursts take 4 * 1.25 s of firing plus 0.7 s of pauses, about 5.7 s, so 12 s also
        // leaves time for an unwanted fifth.
        r.seconds(12.0f);
        EXPECT_EQ(r.shots.size(), static_cast<size_t>(5 * c.bursts));
        EXPECT_FALSE(gun.isFiringNow);
    }
    engine::Random::seed(7);
    // The default of one burst rests on the upper bound being excluded: a range from 1 to 2 must
    // give only 1.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(engine::Random::range(1, 2), 1);
}

// Without `isContinuousFiring` one burst is all: the flags stay set, so neither the brain nor the
// frame check starts it again.
TEST(AIFireBrain, NonContinuousGunFiresOneBurstThenNeverAgain) {
    Range r([](CoverEnemyScene& s) { s.brain().getEngaged = true; });
    // Three bursts are asked for on purpose, so that the five shots expected below show the gun
    // stopping after the first.
    pin(r.gun(), 0.25f, 1.0f, 0.5f, 3);
    // Here the brain starts the gun itself, so start() is not called and the time origin is set by
    // hand on the next line.
    r.s.brain().currentState = AIStates::Firing;
    r.started = engine::time();
    r.seconds(30.0f);
    EXPECT_EQ(r.shots.size(), 5u);
    EXPECT_TRUE(r.gun().isFiringNow);
    EXPECT_TRUE(r.gun().executingFireSequence);
    // The routine is over but its handle is still held. The gun's frame check looks for an empty
    // handle, which is why the raised flag does not bring a second sequence.
    EXPECT_TRUE(r.gun().burstSequencesRoutine.done());
}

TEST(AIFireBrain, TimeScaleStretchesEveryGap) {
    struct Case {
        float scale;
        size_t shotsIn3s;
        float firstGap;
    };
    // At half speed 3 real seconds are 1.5 scaled ones, enough for the five shots that end at 1.25
    // scaled seconds, with 0.5 real seconds between them. At scale 0 the scaled clock stands still
    // and the first wait never ends.
    for (const Case& c : {Case{0.5f, 5, 0.5f}, Case{0.0f, 0, 0.0f}}) {
        SCOPED_TRACE(c.scale);
        Range r;
        pin(r.gun(), 0.25f, 1.0f, 0.5f);
        std::vector<double> real;
        // Range records scaled times, in which a stretched gap would look unchanged, so this
        // listener notes the real clock.
        r.gun().onStartFiring.add([&] { real.push_back(engine::realTime()); });
        engine::setTimeScale(c.scale);
        const double t0 = engine::realTime();
        r.start();
        r.s.world.runUntil(engine::realTime() + 3.0);
        ASSERT_EQ(real.size(), c.shotsIn3s);
        // At scale 0 there are no shots, and real[0] and real[1] would not exist.
        if (c.shotsIn3s) {
            EXPECT_NEAR(real[0] - t0, c.firstGap, frameSeconds * 1.01);
            EXPECT_NEAR(real[1] - real[0], c.firstGap, frameSeconds * 1.01);
        }
        // The scale is global; it is set back so that the next case builds its scene at normal
        // speed.
        engine::setTimeScale(1.0f);
    }
}

// The enemy dies mid-burst: the brain's death event stops the gun for good.
TEST(AIFireBrain, DeathMidBurstStopsTheGun) {
    Range r;
    pin(r.gun(), 0.25f, 1.0f, 0.5f);
    r.start();
    // Between the second shot at 0.5 s and the third due at 0.75 s, so the stop falls in the
    // middle of a burst.
    r.seconds(0.6f);
    ASSERT_EQ(r.shots.size(), 2u);
    // Reaches the gun through OnPlayerDied, to which its onStart subscribed ExitSequences.
    r.s.brain().OnPlayerDeath();
    r.seconds(3.0f);
    EXPECT_EQ(r.shots.size(), 2u);
    EXPECT_TRUE(r.gun().isFiringNow);
    EXPECT_FALSE(r.gun().executingFireSequence);
    EXPECT_FALSE(r.s.animator().getBool("Firing"));
    EXPECT_FALSE(r.s.animator().getBool("FiringIdle"));
    EXPECT_EQ(r.s.animator().layerWeight(AIBrainAnimationsController::shootingLayer), 0.0f);
}

// ------------------------------------------------------------------------------ difficulty

TEST(AIFireBrain, DifficultyScalesTheGunOnceAtStart) {
    auto withTier = [](float rateMultiplier) {
        // The multiplier is captured by value because the returned callback runs after withTier
        // has ended.
        return [rateMultiplier](CoverEnemyScene& s) {
            auto& scaler = SceneObject::create("Difficulty")->add<DifficultyScaler>();
            scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
            for (DifficultyTier& tier : scaler.config->tiers) {
                tier = DifficultyTier::Neutral();
                tier.minLevel = 0;
                tier.maxLevel = 1000;
                tier.damageMultiplier = 1.5f;
                tier.errorMultiplier = 2.0f;
                tier.fireRateMultiplier = rateMultiplier;
                tier.burstBonus = 1;
            }
            s.gun().minBurstSequences = s.gun().maxBursetSequences = 3;  // the stage's writes
        };
    };
    {
        SCOPED_TRACE("a tier");
        Range r(withTier(0.5f));
        AIFireBrain& gun = r.gun();
        // Defaults times the tier: 5 * 1.5 = 7.5 damage, 1 * 2 = 2 error, 0.065 and 0.12 halved to
        // 0.0325 and 0.06. The bonus is added to both bounds, 3 + 1 = 4.
        EXPECT_FLOAT_EQ(gun.damage, 7.5f);
        EXPECT_FLOAT_EQ(gun.Error, 2.0f);
        EXPECT_FLOAT_EQ(gun.minfireRate, 0.0325f);
        EXPECT_FLOAT_EQ(gun.maxfireRate, 0.06f);
        EXPECT_EQ(gun.minBurstSequences, 4);
        EXPECT_EQ(gun.maxBursetSequences, 4);
        gun.object().setActive(false);
        gun.object().setActive(true);  // enabled again: no second scaling
        EXPECT_FLOAT_EQ(gun.damage, 7.5f);
    }
    {
        SCOPED_TRACE("a table without tiers: the neutral tier");
        Range r([](CoverEnemyScene&) {
            auto& scaler = SceneObject::create("Difficulty")->add<DifficultyScaler>();
            scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
            scaler.config->tiers.clear();
        });
        EXPECT_FLOAT_EQ(r.gun().damage, 5.0f);
        EXPECT_EQ(r.gun().maxBursetSequences, 2);
    }
    {
        SCOPED_TRACE("no scaler");
        Range r;
        EXPECT_FLOAT_EQ(r.gun().damage, 5.0f);
        EXPECT_FLOAT_EQ(r.gun().minfireRate, 0.065f);
    }
    {
        SCOPED_TRACE("a rate multiplier of 0 reads as the default rate");
        engine::LogCapture log;
        Range r(withTier(0.0f));
        // The multiplier of 0 makes both rate bounds 0, so the gun falls back to 0.1 s. The burst
        // clock then passes its check at 0, 0.1, 0.2 and 0.3 and fails at 0.4: four shots. A
        // length between two steps keeps float rounding from deciding the count.
        r.gun().minFireTime = r.gun().maxFireTime = 0.35f;
        r.start();
        r.seconds(1.0f);
        expectTimes(r.shots, series(0.1f, 0.1f, 4));
        r.start();  // a second sequence: no second line
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "fire rate"), 1);
    }
}

// ------------------------------------------------------------------------------------ aim

float angleBetween(Vector3 a, Vector3 b) {
    const float c = Vector3::dot(a.normalized(), b.normalized());
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // hence the clamp. The factor turns radians into degrees.
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}

TEST(AIFireBrain, AimErrorConeTable) {
    struct Case {
        const char* name;
        float error;
        Vector3 forward;
        // Whether at least one of the 10000 directions is expected to use more than two random
        // draws.
        bool redistributes;
    };
    for (const Case& c : {Case{"defaults: h = 0.1", 1.0f, Vector3::forward(), false},
                          Case{"Error 39: h = 2", 39.0f, Vector3::forward(), true},
                          Case{"muzzle straight up", 39.0f, Vector3::up(), true}}) {
        SCOPED_TRACE(c.name);
        const float h = enemy_shot::halfError(0.1f, c.error, 0.1f);
        engine::Random::seed(3);
        bool taken = false;
        float widest = 0.0f;
        for (int i = 0; i < 10000; ++i) {
            // The generator's state is kept so that the number of draws inside aimDirection can be
            // worked out afterwards: two draws are replayed from it, and if they do not lead to
            // the same end state, the call made more. The end state is then put back, so this
            // probing does not alter the following directions.
            const std::uint64_t before = engine::Random::state();
            const Vector3 d = enemy_shot::aimDirection(c.forward, h);
            // A muzzle pointing straight up is the critical case: its direction is parallel to the
            // world's up axis, where building sideways axes from the two can divide by zero.
            ASSERT_FALSE(std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z));
            widest = std::max(widest, angleBetween(d, c.forward));
            // Two draws, or four when the draw is redistributed.
            const std::uint64_t after = engine::Random::state();
            engine::Random::setState(before);
            engine::Random::value();
            engine::Random::value();
            if (engine::Random::state() != after) taken = true;
            engine::Random::setState(after);
        }
        // Two offsets of up to h at right angles reach sqrt(2) * h at the corner: about 2.83
        // degrees for h = 2. The added 0.01 allows for rounding.
        EXPECT_LE(widest, std::sqrt(2.0f) * h + 0.01f);
        EXPECT_EQ(taken, c.redistributes);
    }
}

TEST(AIFireBrain, AimOffsetTurnsTheShotInItsOwnFrame) {
    engine::test::World world;
    Ref<SceneObject> muzzle = SceneObject::create("Muzzle");
    engine::Random::seed(5);
    Vector3 sum;
    // Adding up 1000 directions averages out the random error and leaves the turn of the offset.
    // The sum needs no division, since angleBetween normalizes it.
    for (int i = 0; i < 1000; ++i)
        sum += enemy_shot::aimedRotation(muzzle->transform(), 0.1f, {0.0f, 10.0f, 0.0f}) * Vector3::forward();
    EXPECT_NEAR(angleBetween(sum, Vector3::forward()), 10.0f, 0.05f);
    // A positive turn about y swings +z towards +x, so this pins down the sign, which the angle
    // alone cannot show.
    EXPECT_GT(sum.x, 0.0f);
    EXPECT_NEAR(sum.y, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------- one shot and arrival

// One shot at what stands 10 m ahead of the muzzle, then a second for the bullet to arrive.
struct OneShot : Range {
    explicit OneShot(const std::function<void(CoverEnemyScene&)>& setup, PoolSizes sizes = {})
        : Range(setup, sizes) {
        // With a burst length of 0 the first check, 0 <= 0, still passes and the next, 0.25 <= 0,
        // fails: exactly one shot, 0.25 s after the start.
        pin(gun(), 0.25f, 0.0f, 0.5f);
    }
    Projectile& bullet(ImpactObjects pool = ImpactObjects::EnemyBullet, int i = 0) {
        return *entry(pool)[static_cast<size_t>(i)]->find<Projectile>();
    }
    Vector3 muzzle() { return gun().rayDirection->position(); }
};

TEST(AIFireBrain, ShotAtThePlayerSendsAConfiguredBulletAndHurtsOnArrival) {
    for (const bool invincible : {false, true}) {
        SCOPED_TRACE(invincible ? "invincible" : "vulnerable");
        // Filled by the callback, which runs inside OneShot's constructor, so both pointers can be
        // used from the line after it.
        Health* player = nullptr;
        engine::DamageIndicatorManager* indicators = nullptr;
        OneShot r([&](CoverEnemyScene&) {
            player = &playerTarget({0.0f, 1.4f, 60.0f});  // 0.2 s of flight
            indicators = &SceneObject::create("Indicators")->add<engine::DamageIndicatorManager>();
        });
        player->Invincible = invincible;
        std::vector<std::pair<float, SceneObject*>> raised;
        engine::LogCapture log;
        r.start();
        // The shot leaves at 0.25 s and needs about 0.2 s to arrive, so the bullet is still in
        // flight when its fields are read.
        r.seconds(0.3f);
        ASSERT_EQ(r.shots.size(), 1u);
        Projectile& bullet = r.bullet();
        EXPECT_TRUE(bullet.object().activeSelf());
        EXPECT_FLOAT_EQ(bullet.Speed, 300.0f);
        EXPECT_FLOAT_EQ(bullet.destroyTime, 3.0f);
        EXPECT_FLOAT_EQ(bullet.distanceThreshold, 1.0f);
        // The distance to the box's front face, half a metre before its centre, seen from the
        // muzzle.
        EXPECT_NEAR(bullet.Distance, 60.0f - 0.5f - r.muzzle().z, 0.2f);
        // The two references differ: the sender is the muzzle's object, which the damage indicator
        // below is matched against, while the shooter is the gun's own object.
        EXPECT_EQ(bullet.damageSender.get(), &r.gun().rayDirection->object());
        EXPECT_EQ(bullet.onBulletReachEvent.kind, BulletReach::Kind::Enemy);
        EXPECT_EQ(bullet.onBulletReachEvent.shooter.get(), &r.gun().object());

        const SceneObject& sound = *entry(ImpactObjects::AudioSources)[0];
        const auto& source = *sound.find<engine::AudioSource>();
        EXPECT_TRUE(sound.activeSelf());
        EXPECT_FLOAT_EQ(source.spatialBlend, 0.55f);
        EXPECT_NEAR(source.volume(), 0.32f, 1e-4f);
        EXPECT_TRUE(source.isPlaying());

        // Now 0.55 s after the start, past the arrival due at about 0.45 s.
        r.seconds(0.25f);
        EXPECT_FALSE(bullet.object().activeSelf());
        EXPECT_FLOAT_EQ(player->health, invincible ? 100.0f : 95.0f);
        bool pointed = false;
        for (const auto& slot : indicators->indicators().indicators())
            pointed |= slot.active && slot.sender == r.gun().rayDirection->object().id();
        // Expected in both runs: an invincible player loses no health but is still shown where the
        // shot came from.
        EXPECT_TRUE(pointed);
        r.seconds(0.3f);
        EXPECT_FALSE(sound.activeSelf());  // off after its clip
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
}

TEST(AIFireBrain, ArrivalOnEachKindOfTargetTable) {
    struct Case {
        const char* name;
        // Runs once the scene is up and before the shot; check then reads the result after the
        // bullet has arrived.
        std::function<void()> build;
        std::function<void(OneShot&)> check;
    };
    const std::vector<Case> cases = {
        {"metal wall: a pooled impact at the point, facing the normal",
         [] { box("Wall", {0.0f, 1.4f, 10.0f}, {8.0f, 8.0f, 1.0f}).add<ImpactInteractable>().impactObject = ImpactObjects::Metal; },
         [](OneShot&) {
             const SceneObject& impact = *entry(ImpactObjects::Metal)[0];
             EXPECT_TRUE(impact.activeSelf());
             // The wall's front face lies at 10 - 0.5 = 9.5, and its normal points back at the
             // shooter, which the next line compares with the impact's forward.
             EXPECT_NEAR(impact.transform().position().z, 9.5f, 0.01f);
             EXPECT_NEAR(Vector3::dot(impact.transform().forward(), Vector3::back()), 1.0f, 1e-3f);
         }},
        {"barrier piece: worn down by the damage",
         [] { box("Barrier", {0.0f, 1.4f, 10.0f}, {8.0f, 8.0f, 1.0f}).add<BreakableBarrier>(); },
         [](OneShot&) { EXPECT_FLOAT_EQ(engine::findObject("Barrier")->find<BreakableBarrier>()->HealthValue, 195.0f); }},
        {"barrier above the piece hit",
         [] {
             // The collider sits on the child and the barrier on its parent, so the damage arrives
             // only if the hit looks upwards for it. As in the case above, 200 - 5 = 195 remain.
             SceneObject& barrier = *SceneObject::create("Barrier");
             barrier.add<BreakableBarrier>();
             box("Piece", {0.0f, 1.4f, 10.0f}, {8.0f, 8.0f, 1.0f}).transform().setParent(&barrier.transform());
         },
         [](OneShot&) { EXPECT_FLOAT_EQ(engine::findObject("Barrier")->find<BreakableBarrier>()->HealthValue, 195.0f); }},
        {"another enemy's head: its scale doubles the damage, the bullet ends",
         [] {
             // The other enemy stands on the floor; a muzzle at its head's height.
             Ref<SceneObject> aim = SceneObject::create("HeadHeightMuzzle");
             aim->transform().setPosition({0.0f, 1.7f, 1.0f});
             // Replaces the gun's muzzle so that a level shot meets the head. The doubled damage
             // of 5 * 2 = 10 is what leaves 90.
             engine::findObject("Enemy")->findInChildren<AIFireBrain>()->rayDirection = aim->transform();
             SceneObject& other = CoverEnemyScene::spawnEnemy({0.0f, 0.0f, 10.0f}, false);
             other.setName("Other");
             other.transform().setRotation(engine::Quaternion::fromEuler(0.0f, 180.0f, 0.0f));
         },
         [](OneShot&) { EXPECT_EQ(engine::findObject("Other")->find<CharacterHealth>()->Health, 90); }},
        {"a character collider with direct damage on",
         [] { box("Crate", {0.0f, 1.4f, 10.0f}, {8.0f, 8.0f, 1.0f}).add<CharacterHealth>().Health = 100; },
         [](OneShot&) { EXPECT_EQ(engine::findObject("Crate")->find<CharacterHealth>()->Health, 99); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneShot r({});
        c.build();
        // Gives the objects just built a frame to start before the gun fires at them.
        r.s.frame();
        // Switched on in all cases, though the crate case is the one about it: there the character
        // loses a single point, 100 to 99, not the gun's damage of 5.
        r.bullet().canApplydamage = true;
        r.start();
        // The shot leaves at 0.25 s and crosses less than 10 m at 300 m/s in about 0.03 s, so it
        // has landed by now.
        r.seconds(0.4f);
        ASSERT_EQ(r.shots.size(), 1u);
        c.check(r);
    }
}

TEST(AIFireBrain, LauncherAndRobotPoolShots) {
    {
        SCOPED_TRACE("launcher: a configured rocket at the muzzle, no ray");
        OneShot r([](CoverEnemyScene&) { playerTarget({0.0f, 1.4f, 10.0f}); });
        r.gun().isLauncherEnemy = true;
        r.gun().bulletForce = 40.0f;
        r.gun().damage = 20.0f;
        r.start();
        r.seconds(0.3f);
        const SceneObject& rocket = *entry(ImpactObjects::Laucher)[0];
        EXPECT_TRUE(rocket.activeSelf());
        // About three frames have passed since launch, in which an object moving at 40 m/s would
        // cover 2 m. The rocket's object is expected to stay where it was put, with the speed
        // handed to its particle system as checked below.
        EXPECT_LT(Vector3::distance(rocket.transform().position(), r.muzzle()), 1e-3f);
        const particleHoming& homing = *rocket.find<particleHoming>();
        EXPECT_TRUE(homing.IsAi);
        EXPECT_FLOAT_EQ(homing.damage, 20.0f);
        EXPECT_FLOAT_EQ(homing.speed, 40.0f);
        EXPECT_FLOAT_EQ(homing.maxSpeed, 40.0f);
        EXPECT_FLOAT_EQ(rocket.find<engine::ParticleSystem>()->settings().startSpeed.a, 40.0f);
        for (const Ref<SceneObject>& b : entry(ImpactObjects::EnemyBullet)) EXPECT_FALSE(b->activeSelf());
    }
    {
        SCOPED_TRACE("robot bullets");
        // The target stands 60 m away so that the bullet is still in flight, and its object
        // active, when the pools are inspected.
        OneShot r([](CoverEnemyScene&) { playerTarget({0.0f, 1.4f, 60.0f}); });
        r.gun().isRoboBullet = true;
        r.start();
        r.seconds(0.3f);
        EXPECT_TRUE(entry(ImpactObjects::RobotBullet)[0]->activeSelf());
        EXPECT_FALSE(entry(ImpactObjects::EnemyBullet)[0]->activeSelf());
    }
}

// A bullet that delivered a hit and is reused for a miss carries nothing of the first shot.
TEST(AIFireBrain, MissAfterHitHarmsNothing) {
    Health* player = nullptr;
    // A pool of one bullet forces the second shot to take the one that has just delivered a hit.
    OneShot r([&](CoverEnemyScene&) { player = &playerTarget({0.0f, 1.4f, 10.0f}); }, PoolSizes{.bullets = 1});
    r.start();
    r.seconds(0.4f);
    ASSERT_FLOAT_EQ(player->health, 95.0f);
    // Only the collider goes: the second shot then finds nothing to hit, while the Health stays
    // alive and can still be read.
    engine::destroy(*player->object().find<engine::BoxCollider>());
    r.s.frame();
    r.start();
    r.seconds(0.3f);
    ASSERT_EQ(r.shots.size(), 2u);
    Projectile& bullet = r.bullet();
    EXPECT_TRUE(bullet.object().activeSelf());
    EXPECT_EQ(bullet.onBulletReachEvent.kind, BulletReach::Kind::None);
    // A bullet without a target ends through its destroyTime of 3 s, which has run out by now; the
    // health check after it shows that this does no damage.
    r.seconds(3.1f);
    EXPECT_FALSE(bullet.object().activeSelf());
    EXPECT_FLOAT_EQ(player->health, 95.0f);
}

// Three bullets in flight from a pool of two: the one taken again starts afresh at the muzzle and
// only two shots arrive, each with its own damage.
TEST(AIFireBrain, BulletTakenInFlightStartsAfresh) {
    OneShot r([](CoverEnemyScene&) { box("Barrier", {0.0f, 1.4f, 100.0f}, {20.0f, 20.0f, 1.0f}).add<BreakableBarrier>(); },
              PoolSizes{.bullets = 2});
    // The burst clock passes at 0, 0.1 and 0.2 and fails at 0.3, giving three shots. The barrier
    // 100 m away takes a third of a second to reach, so the first bullet is still on its way when
    // the third shot needs one.
    pin(r.gun(), 0.1f, 0.25f, 0.5f);
    r.start();
    // Stepped one frame at a time to stop right at the third shot, before the bullet taken again
    // has flown far. The limit of 60 keeps a gun that fails to fire from looping for ever.
    for (int i = 0; i < 60 && r.shots.size() < 3; ++i) r.s.frame();
    ASSERT_EQ(r.shots.size(), 3u);
    // At most one frame's flight (5 m) from the muzzle, not 60 m down the range.
    EXPECT_LT(Vector3::distance(r.bullet().object().transform().position(), r.muzzle()), 5.5f);
    r.seconds(1.0f);
    // Two arrivals of 5 damage each, 200 - 10 = 190. The first flight was cut off when its bullet
    // was taken, so it must not add a third.
    EXPECT_FLOAT_EQ(engine::findObject("Barrier")->find<BreakableBarrier>()->HealthValue, 190.0f);
}

TEST(AIFireBrain, TargetGoneInFlightIsSkipped) {
    Health* player = nullptr;
    OneShot r([&](CoverEnemyScene&) { player = &playerTarget({0.0f, 1.4f, 100.0f}); });
    r.start();
    r.seconds(0.3f);
    // The shot was fired about 0.05 s ago and needs 0.33 s, so the target vanishes in mid-flight.
    // The bullet must still reach its end and be put away.
    engine::destroy(player->object());
    r.seconds(0.5f);
    EXPECT_FALSE(r.bullet().object().activeSelf());
}

// Broken set-ups send nothing but keep the burst's clock.
TEST(AIFireBrain, MissingPartsSendNothingButBurstsEndOnTime) {
    struct Case {
        const char* name;
        std::function<void(Range&)> breakIt;
        int errorLines;
    };
    // The missing muzzle is reported once per gun, not once per shot, so ten shots over two
    // sequences leave one line. An empty pool and a missing manager are passed over without an
    // error.
    for (const Case& c : {Case{"no muzzle", [](Range& r) { r.gun().rayDirection = nullptr; }, 1},
                          Case{"empty bullet entry", [](Range&) { entry(ImpactObjects::EnemyBullet).clear(); }, 0},
                          Case{"no pool manager", [](Range&) { engine::destroyNow(*ImpactsPoolManager::instance); }, 0}}) {
        SCOPED_TRACE(c.name);
        Range r([](CoverEnemyScene&) { playerTarget({0.0f, 1.4f, 10.0f}); });
        pin(r.gun(), 0.25f, 1.0f, 0.5f);
        engine::LogCapture log;
        c.breakIt(r);
        r.start();
        r.seconds(3.0f);
        r.start();
        r.seconds(3.0f);
        // Five shots from each of the two sequences: onStartFiring is raised and the clock
        // advanced even when nothing can be sent.
        EXPECT_EQ(r.shots.size(), 10u);
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.errorLines);
        EXPECT_FLOAT_EQ(engine::findObject("PlayerTarget")->find<Health>()->health, 100.0f);
    }
}

TEST(AIFireBrain, TauntTable) {
    struct Case {
        const char* name;
        float chance;
        bool source, clips;
        bool plays;
    };
    for (const Case& c : {Case{"always", 1.0f, true, true, true}, Case{"no source", 1.0f, false, true, false},
                          Case{"no clips", 1.0f, true, false, false}}) {
        SCOPED_TRACE(c.name);
        Range r;
        // The source exists in all cases but is handed to the gun only where the case says so,
        // which leaves something to check for silence.
        auto& source = r.gun().object().add<engine::AudioSource>();
        source.playOnEnable = false;
        if (c.source) r.gun().tauntAudioSource = source;
        r.gun().tauntChance = c.chance;
        if (c.clips) r.gun().tauntAudioClips = {engine::AudioClip::find("EnemyShot")};
        r.gun().PlayTaunt();
        EXPECT_EQ(source.isPlaying(), c.plays);
    }
}

// --------------------------------------------------------------------------------- robot gun

// A robot 10 m from the player target, facing it, its gun on itself.
struct Robot {
    // These members must stand before the scene: its constructor runs the callback that fills
    // them, and if they were declared after it, their own initialization would wipe the values
    // again.
    Health* player = nullptr;
    Ref<RoboFire> gun;
    std::vector<float> shots;
    CoverEnemyScene s;

    explicit Robot(const std::function<void(RoboFire&)>& setup = {}, bool director = true, bool barrier = false)
        : s([&](CoverEnemyScene& scene) {
              scene.brain().initialState = AIStates::FiringIdle;
              addPools({});
              // Placed 20 m to the side, out of the line of the cover enemy, which stands at the
              // origin and faces along z.
              player = &playerTarget({20.0f, 1.0f, 10.0f});
              if (barrier) box("Barrier", {20.0f, 1.0f, 9.0f}, {2.0f, 2.0f, 0.2f}).add<BreakableBarrier>();
              if (director) SceneObject::create("Director")->add<GameEffectsController>();
              Ref<SceneObject> robot = SceneObject::create("Robot");
              robot->transform().setPosition({20.0f, 1.0f, 0.0f});
              gun = &robot->add<RoboFire>();
              Ref<SceneObject> muzzle = SceneObject::create("RobotMuzzle", *robot);
              muzzle->transform().setLocalPosition({0.0f, 0.0f, 0.5f});
              gun->rayDirection = muzzle->transform();
              gun->hudNavigationPivot = SceneObject::create("Pivot", *robot);
              gun->playerFocusEffect = SceneObject::create("Focus", *robot);
              gun->OnFire.add([this] { shots.push_back(engine::time()); });
              // Comes last, so a test can override whatever was set above before the robot starts.
              if (setup) setup(*gun);
          }) {}
};

TEST(RoboFire, BurstsRepeatWhileActiveWithTheDoublePauseFirst) {
    Robot r([](RoboFire& gun) {
        // The values used are written directly here rather than through lower and upper bounds;
        // the burst count is still given as a range with equal ends.
        gun.fireRate = 0.25f;
        gun.FireTime = 0.5f;
        gun.burstEndwait = 0.5f;
        gun.minBurstSequences = gun.maxBursetSequences = 2;
        gun.isContinuousFiring = true;
        gun.Error = 0.0f;
        gun._additionalError = 0.0f;
    });
    r.s.frames(60 * 6);
    ASSERT_GE(r.shots.size(), 9u);
    // Bursts of three: a pause of 1 s after the first, of 0.5 s after the later ones.
    std::vector<float> want = {0.25f, 0.5f, 0.75f, 2.0f, 2.25f, 2.5f, 3.25f, 3.5f, 3.75f};
    // Worked out backwards from the first shot, since the robot starts firing inside the scene's
    // own frames and the test has no start time.
    const float origin = r.shots[0] - 0.25f;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(r.shots[i] - origin, want[i], frameSeconds * 3.03f) << i;
    EXPECT_FALSE(r.gun->isFiringNow);  // the start's routine does not set it

    // Raised by hand, because otherwise the check that disabling the gun clears it would pass
    // without anything having happened.
    r.gun->isFiringNow = true;
    r.gun->setEnabled(false);
    r.s.frames(60 * 3);
    EXPECT_FALSE(r.gun->executingFireSequence);
    EXPECT_FALSE(r.gun->isFiringNow);
    // Counted only after the gun has been off for 3 s; another 3 s must then add nothing.
    const size_t fired = r.shots.size();
    r.s.frames(60 * 3);
    EXPECT_EQ(r.shots.size(), fired);
}

TEST(RoboFire, HitsLogTheBulletAndHurtThroughThePlayersHealth) {
    for (const bool barrier : {false, true}) {
        SCOPED_TRACE(barrier ? "a barrier in the way: untouched" : "the player");
        engine::LogCapture log;
        Robot r(
            [](RoboFire& gun) {
                // Limits the burst to one shot, and the two zeros below take away the aim error.
                gun.FireTime = 0.0f;
                gun.Error = 0.0f;
                gun._additionalError = 0.0f;
            },
            true, barrier);
        r.s.frames(30);
        ASSERT_EQ(r.shots.size(), 1u);
        EXPECT_FLOAT_EQ(r.player->health, barrier ? 100.0f : 95.0f);
        EXPECT_EQ(engine::test::linesExactly(log, "EnemyBullet"), 1);
        if (barrier) {
            // The barrier stops the robot's shot without wearing down, unlike the cover enemy's
            // bullet, which takes its damage off a barrier.
            EXPECT_FLOAT_EQ(engine::findObject("Barrier")->find<BreakableBarrier>()->HealthValue, 200.0f);
        }
    }
}

TEST(RoboFire, ExitHudAndZoomTable) {
    {
        SCOPED_TRACE("exit with nothing stored and no brain");
        Robot r;
        r.gun->ExitSequences();
        EXPECT_FALSE(r.gun->executingFireSequence);
    }
    {
        SCOPED_TRACE("final bullet");
        Robot r;
        // Raises the director's event directly; both objects are expected to be hidden by the
        // gun's listener.
        GameEffectsController::instance->onPlayingFinalBullet.raise();
        EXPECT_FALSE(r.gun->hudNavigationPivot->activeSelf());
        EXPECT_FALSE(r.gun->playerFocusEffect->activeSelf());
    }
    struct Case {
        bool status;
        bool pivot, focus;
    };
    for (const Case& c : {Case{true, false, true}, Case{false, true, false}}) {
        SCOPED_TRACE(c.status ? "zoomed in" : "zoomed out");
        Robot r;
        // Switched off first, so that the zoomed-out case shows the call turning the pivot on and
        // not merely leaving it.
        r.gun->hudNavigationPivot->setActive(false);
        r.gun->OnZoomedInOut(c.status);
        EXPECT_EQ(r.gun->hudNavigationPivot->activeSelf(), c.pivot);
        EXPECT_EQ(r.gun->playerFocusEffect->activeSelf(), c.focus);
    }
    {
        SCOPED_TRACE("no director");
        // The capture starts before the robot is built, because the error is logged during its
        // start.
        engine::LogCapture log;
        Robot r({}, false);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "director"), 1);
    }
}

TEST(BreakableBarrier, HitsWearItDownWithinItsStrength) {
    struct Case {
        float start, damage, after;
    };
    // A hit larger than what is left stops at 0 instead of going negative, and negative damage
    // does not repair the barrier. The last row expects a barrier at 2 to stay there after a hit
    // of 1.
    for (const Case& c : {Case{200.0f, 5.0f, 195.0f}, Case{200.0f, 500.0f, 0.0f}, Case{200.0f, -50.0f, 200.0f},
                          Case{2.0f, 1.0f, 2.0f}}) {
        SCOPED_TRACE(c.damage);
        engine::test::World world;
        auto barrier = world.spawn<BreakableBarrier>("Barrier");
        barrier->HealthValue = c.start;
        world.frame();
        barrier->TakeDamage(c.damage);
        EXPECT_FLOAT_EQ(barrier->HealthValue, c.after);
    }
}

}  // namespace
