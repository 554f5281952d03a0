/*
 * Fires impacts, marks, tracers and explosions at boxes in a small scene and checks what they
 * leave in the component, the pool, the sounds and the particles. Effects adds helpers to
 * EffectsRig that build a hit and find the holder handed out last; Tracers adds a tracer and a
 * bubble emitter. Many table tests build a fresh rig for each row, because the pool's ring and the
 * last chosen sound outlive a shot. Pool use is read from nextActive, which stays at 0 while an
 * entry has handed nothing out. The last test warms everything up first and then counts
 * allocations.
 */
#include "player/WeaponEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "player/ArrowObject.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/FadeOutDecals.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"
#include "player/testing/EffectsRig.h"

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using player_test::EffectsRig;

struct Effects : EffectsRig {
    Effects() { begin(1.0); }

    // A hit on `target`'s near face (facing -z) at `point`.
    static engine::Hit hitOn(SceneObject& target, Vector3 point, Vector3 normal = {0, 0, -1}) {
        engine::Hit hit;
        hit.point = point;
        hit.normal = normal;
        // BulletMarks reads the collider, the point and the normal. A target without a collider
        // would make it return at once, and a test expecting a mark would fail.
        hit.collider = target.find<engine::Collider>();
        hit.object = target;
        hit.transform = target.transform();
        return hit;
    }
    // The target must carry a collider, since the result of find is dereferenced here.
    void impact(SceneObject& target, Vector3 at, bool npc = false, bool melee = false) {
        effects->ImpactEffects(*target.find<engine::Collider>(), at, npc, melee, {0, 0, -1});
    }
    // Set on the inventory and not on the effects, because ImpactEffects copies the link from the
    // inventory at each impact and would overwrite a direct setting.
    void holding(int weaponIndex) { weapons->CurrentWeaponBehaviorComponent = &weapon(weaponIndex); }
    // The holder handed out last by `entryIndex`.
    SceneObject* lastHolder(int entryIndex) const {
        const MultiDimensionalPool& e = entry(entryIndex);
        const size_t n = e.pooledObjs.size();
        // nextActive is the slot to be handed out next, so the last one used lies just before it.
        // Adding n first keeps the unsigned sum from dropping below zero: with n 3 and nextActive
        // 0 the result is slot 2.
        return e.pooledObjs[(static_cast<size_t>(e.nextActive) + n - 1) % n].get();
    }
    // Reads the fade from the renderer's own property block. A mark without a colour there counts
    // as opaque, since white has alpha 1.
    static float alphaOf(const SceneObject& mark) {
        engine::Renderer* r = mark.find<engine::Renderer>();
        return r->propertyBlock().findColor("_Color").value_or(engine::Color::white()).a;
    }
};

// ---------------------------------------------------------------- impacts

struct ImpactCase {
    const char* tag;
    bool melee;
    const char* effect;
    const char* clip;
};

TEST(WeaponEffectsImpacts, EachSurfaceTagChoosesItsEffectAndSoundList) {
    // The rig's lists: default Shot, metal UiClick, wood UiConfirm, water Footstep, glass ZombieRoar,
    // flesh PlayerJump, stone CoinHit; melee: default HitMarker, metal CoinLaunch, wood PlayerGasp,
    // flesh BulletImpact, stone EnemyShot.
    const ImpactCase cases[] = {
        {"Dirt", false, "DirtImpact", "Shot"},         {"Dirt", true, "DirtImpact", "HitMarker"},
        {"Metal", false, "MetalImpact", "UiClick"},    {"Metal", true, "MetalImpact", "CoinLaunch"},
        {"Wood", false, "WoodImpact", "UiConfirm"},    {"Wood", true, "WoodImpact", "PlayerGasp"},
        {"Stone", false, "StoneImpact", "CoinHit"},    {"Stone", true, "StoneImpact", "EnemyShot"},
        {"Flesh", false, "FleshImpact", "PlayerJump"}, {"Flesh", true, "FleshImpact", "BulletImpact"},
        {"Glass", false, "GlassImpact", "ZombieRoar"}, {"Glass", true, "GlassImpact", "ZombieRoar"},
        {"Water", false, "WaterImpact", "Footstep"},   {"Water", true, "WaterImpact", "Footstep"},
        {"Untagged", false, "MetalImpact", "Shot"},    {"Untagged", true, "MetalImpact", "HitMarker"},
        {"Player", false, "MetalImpact", "Shot"},
    };
    // A fresh rig for each row, because hitSound and impactObj stay set after an impact and could
    // let a row pass on its predecessor's result. Untagged and Player have no branch of their own
    // and cover the fallback.
    for (const ImpactCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.melee ? " melee" : " bullet"));
        Effects rig;
        Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5}, 0, c.tag);
        const Vector3 at{0.1f, 1.9f, 4.5f};
        rig.impact(*target, at, false, c.melee);
        ASSERT_TRUE(rig.effects->impactObj);
        EXPECT_EQ(rig.effects->impactObj->name(), c.effect);
        EXPECT_TRUE(rig.effects->impactObj->activeSelf());
        EXPECT_EQ(rig.effects->impactObj->transform().position(), at);
        EXPECT_TRUE(rig.effects->impactObj->find<engine::ParticleSystem>()->isPlaying());
        EXPECT_EQ(rig.effects->hitSound.name(), c.clip);
        engine::AudioSource* played = rig.lastSound();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->clip.name(), c.clip);
        EXPECT_EQ(played->transform().position(), at);
        // These four values are the constants ImpactEffects hands to PlayClipAt, so a change there
        // has to be made here too.
        EXPECT_FLOAT_EQ(played->spatialBlend, 1.0f);
        EXPECT_FLOAT_EQ(played->minDistance, 3.0f);
        EXPECT_FLOAT_EQ(played->maxDistance, 50.0f);
        EXPECT_FLOAT_EQ(played->pitch(), 1.0f);
    }
}

TEST(WeaponEffectsImpacts, VolumeFollowsTheShooterFirstMatchWinning) {
    struct Case {
        const char* what;
        int weapon;  // -1: no weapon in the hands
        bool npc, meleeActive;
        float volume;
    };
    // Some rows meet several conditions at once to pin down their order: a held shotgun alone
    // gives 0.2, but an enemy's shot or an active melee swing is tested first and gives 1.0.
    const Case cases[] = {
        {"enemy shot, shotgun held", EffectsRig::Shotgun, true, false, 1.0f},
        {"knife swing", EffectsRig::Knife, false, true, 1.0f},
        {"shotgun bashing", EffectsRig::Shotgun, false, true, 1.0f},
        {"shotgun pellet", EffectsRig::Shotgun, false, false, 0.2f},
        {"semi-automatic pistol", EffectsRig::Pistol, false, false, 1.0f},
        {"automatic rifle", EffectsRig::Rifle, false, false, 0.8f},
        {"no weapon", -1, false, false, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Effects rig;
        Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5}, 0, "Dirt");
        if (c.weapon >= 0) {
            rig.holding(c.weapon);
            // Set on the weapon because the volume is read from there. The melee argument of
            // impact stays false in all rows.
            rig.weapon(c.weapon).meleeActive = c.meleeActive;
        } else {
            // The null link is copied over at the impact. Without a weapon the last branch applies
            // and gives 0.8.
            rig.weapons->CurrentWeaponBehaviorComponent = nullptr;
        }
        rig.impact(*target, {0, 1.89f, 4.5f}, c.npc);
        EXPECT_FLOAT_EQ(rig.effects->hitVolumeAmt, c.volume);
        ASSERT_NE(rig.lastSound(), nullptr);
        // The member and the source are both checked: the first shows the choice, the second that
        // it reached the sound.
        EXPECT_FLOAT_EQ(rig.lastSound()->volume(), c.volume);
    }
}

TEST(WeaponEffectsImpacts, AnUnsetFirstClipOrAnEmptyListKeepsThePreviousSound) {
    Effects rig;
    Ref<SceneObject> dirt = rig.box("Dirt", {0, 1.89f, 5}, 0, "Dirt");
    Ref<SceneObject> wood = rig.box("Wood", {2, 1.89f, 5}, 0, "Wood");
    Ref<SceneObject> stone = rig.box("Stone", {-2, 1.89f, 5}, 0, "Stone");
    // The second clip is usable on purpose. An unset first clip must rule out the whole list, so a
    // random pick that found UiConfirm would be wrong.
    rig.effects->woodImpactSounds = {engine::AudioClip{}, engine::Audio::clip("UiConfirm")};
    rig.effects->stoneImpactSoundsMelee.clear();
    engine::LogCapture log;
    rig.impact(*dirt, {0, 1.89f, 4.5f});
    // Makes sure there is a previous sound to keep before the two lists without a usable start are
    // tried.
    ASSERT_EQ(rig.effects->hitSound.name(), "Shot");
    rig.impact(*wood, {2, 1.89f, 4.5f});
    EXPECT_EQ(rig.effects->hitSound.name(), "Shot");
    // Only the sound stays behind; the effect still follows the new surface.
    EXPECT_EQ(rig.effects->impactObj->name(), "WoodImpact");
    rig.impact(*stone, {-2, 1.89f, 4.5f}, false, true);
    EXPECT_EQ(rig.effects->hitSound.name(), "Shot");
    EXPECT_EQ(rig.lastSound()->clip.name(), "Shot");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
}

TEST(WeaponEffectsImpacts, TwoHitsOnOneSurfaceMoveAndReplayItsOneEffect) {
    Effects rig;
    Ref<SceneObject> wood = rig.box("Wood", {0, 1.89f, 5}, 0, "Wood");
    rig.impact(*wood, {0, 1.5f, 4.5f});
    // One frame lets the effect produce its particles and move its clock on, so the second hit
    // meets an effect that is already running.
    rig.frames(1);
    const engine::ParticleSystem& effect = *rig.effects->woodImpact->find<engine::ParticleSystem>();
    EXPECT_EQ(effect.particleCount(), 4);
    const float firstTime = effect.time();
    rig.impact(*wood, {0.3f, 2.0f, 4.5f});
    // The same object is shown again at the new point, not a second copy.
    EXPECT_EQ(rig.effects->impactObj.get(), rig.effects->woodImpact.get());
    EXPECT_EQ(rig.effects->woodImpact->transform().position(), (Vector3{0.3f, 2.0f, 4.5f}));
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_GT(firstTime, 0.0f);
}

// ---------------------------------------------------------------- marks

TEST(WeaponEffectsMarks, ExcludedSurfacesTakeNoHolder) {
    struct Case {
        int layer;
        const char* tag;
    };
    // Each row has a single reason to be refused: the two layers come with a harmless tag, and the
    // five tags sit on layer 0.
    const Case cases[] = {{9, "Untagged"}, {13, "Untagged"}, {0, "NoHitMark"}, {0, "PickUp"},
                          {0, "Flesh"},    {0, "Usable"},    {0, "Water"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " on layer " + std::to_string(c.layer));
        Effects rig;
        Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5}, c.layer, c.tag);
        rig.effects->BulletMarks(Effects::hitOn(*target, {0, 1.89f, 4.5f}), false);
        // The tag also decides which list is drawn from, so all mark entries are checked and not
        // just the dirt one. The loop relies on the entries from DirtMarks to WoodMelee being
        // numbered without gaps.
        for (int e = EffectsRig::DirtMarks; e <= EffectsRig::WoodMelee; ++e) EXPECT_EQ(rig.entry(e).nextActive, 0);
    }
    Effects rig;
    rig.effects->BulletMarks(engine::Hit{}, false);  // no collider
    EXPECT_EQ(rig.entry(EffectsRig::DirtMarks).nextActive, 0);
}

TEST(WeaponEffectsMarks, EachTagAndKindTakesItsList) {
    struct Case {
        const char* tag;
        bool melee;
        int entry;
    };
    // Two pairs share a list: glass uses the same marks for bullets and melee, and a melee hit on
    // stone takes the dirt melee marks.
    const Case cases[] = {
        {"Dirt", false, EffectsRig::DirtMarks},   {"Dirt", true, EffectsRig::DirtMelee},
        {"Metal", false, EffectsRig::MetalMarks}, {"Metal", true, EffectsRig::MetalMelee},
        {"Wood", false, EffectsRig::WoodMarks},   {"Wood", true, EffectsRig::WoodMelee},
        {"Glass", false, EffectsRig::GlassMarks}, {"Glass", true, EffectsRig::GlassMarks},
        {"Stone", false, EffectsRig::StoneMarks}, {"Stone", true, EffectsRig::DirtMelee},
        {"Untagged", false, EffectsRig::DirtMarks}, {"Untagged", true, EffectsRig::DirtMelee},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.melee ? " melee" : " bullet"));
        Effects rig;
        Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5}, 0, c.tag);
        rig.effects->BulletMarks(Effects::hitOn(*target, {0, 1.89f, 4.5f}), c.melee);
        EXPECT_EQ(rig.effects->markObjID, c.entry);
        // The expected entry has moved on by one and the others stand still, so an extra mark from
        // another list would show up as well.
        for (int e = EffectsRig::DirtMarks; e <= EffectsRig::WoodMelee; ++e)
            EXPECT_EQ(rig.entry(e).nextActive, e == c.entry ? 1 : 0) << "entry " << e;
    }
}

TEST(WeaponEffectsMarks, AMarkSitsOnTheSurfaceUnderItsHostAndKeepsItsSizeOnScaledHosts) {
    Effects rig;
    Ref<SceneObject> scaled = rig.box("Scaled", {0, 1.89f, 5}, 0, "Dirt", {2.0f, 0.5f, 4.0f});
    // The uneven scale matters only together with a turn: a holder that kept its own axes would
    // distort the mark, and the size checks below would notice.
    scaled->transform().setRotation(engine::Quaternion::angleAxis(30.0f, {0, 1, 0}));
    Ref<SceneObject> parent = rig.box("Parent", {3, 1.89f, 5}, 0, "Dirt", {3, 3, 3});
    // The child itself is unscaled, so holderScaleUnder goes on to the parent's {3, 3, 3} and the
    // holder gets a third on each axis.
    Ref<SceneObject> child = SceneObject::create("Child", *parent);
    child->setTag("Dirt");
    child->add<engine::BoxCollider>();
    struct Case {
        SceneObject* host;
        Vector3 point;
    };
    for (const Case& c : {Case{scaled.get(), {0.2f, 1.9f, 3.0f}}, Case{child.get(), {3.1f, 1.8f, 3.5f}}}) {
        SCOPED_TRACE(c.host->name());
        // A normal off the host's axes, so that a mark aligned with the host instead of the
        // surface cannot pass.
        const Vector3 normal = Vector3{0.3f, 0.2f, -1.0f}.normalized();
        rig.effects->BulletMarks(Effects::hitOn(*c.host, c.point, normal), false);
        SceneObject* holder = rig.lastHolder(EffectsRig::DirtMarks);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->activeSelf());
        EXPECT_EQ(holder->transform().parentObject(), c.host);
        // The lift is written out as 0.025, so changing markLift means changing this line too.
        EXPECT_LT((holder->transform().position() - (c.point + normal * 0.025f)).magnitude(), 1e-4f);
        EXPECT_LT(engine::Quaternion::angle(holder->transform().rotation(), c.host->transform().rotation()), 0.01f);
        ASSERT_EQ(holder->transform().childCount(), 1u);
        const engine::Transform& mark = holder->transform().child(0);
        // Turning the mark about the normal leaves its up direction alone, so this holds whatever
        // angle was drawn.
        EXPECT_LT((mark.up() - normal).magnitude(), 1e-4f);
        // World size = authored size with the same jitter on x and z.
        const Vector3 size = mark.lossyScale();
        EXPECT_NEAR(size.y, EffectsRig::markSize.y, 1e-4f);
        // The shared jitter drops out of the difference: 0.1 added to both x and z leaves it
        // unchanged. Separate draws for the two axes would fail here.
        EXPECT_NEAR(size.x - size.z, EffectsRig::markSize.x - EffectsRig::markSize.z, 1e-4f);
        EXPECT_LE(std::fabs(size.x - EffectsRig::markSize.x), 0.25f + 1e-4f);
        // World and local size agree only if holder and host scales cancel.
        EXPECT_NEAR(size.x, mark.localScale().x, 1e-4f);
    }
}

TEST(WeaponEffectsMarks, RotationAboutTheNormalIsAWholeDegreeInItsHalfOpenRange) {
    Effects rig;
    Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5}, 0, "Dirt");
    const Vector3 normal{0, 0, -1};
    // The direction of the mark's right side before the random turn, rebuilt from the rotation
    // that takes up to the normal. The angles below are measured from it.
    const Vector3 unturnedRight = engine::Quaternion::fromToRotation(Vector3::up(), normal) * Vector3::right();
    for (bool melee : {false, true}) {
        SCOPED_TRACE(melee ? "melee" : "bullet");
        const int entryIndex = melee ? EffectsRig::DirtMelee : EffectsRig::DirtMarks;
        // Both start values lie outside any possible angle, so the first sample replaces them.
        int lowest = 1000, highest = -1000;
        bool whole = true;
        // A bullet has 100 possible angles and a melee hit 140, so in 10000 draws the chance of
        // missing an end value is below 1e-30. The exact limits below can therefore be demanded
        // without a flaky test.
        for (int i = 0; i < 10000; ++i) {
            rig.effects->BulletMarks(Effects::hitOn(*target, {0, 1.89f, 4.5f}, normal), melee);
            const engine::Transform& mark = rig.lastHolder(entryIndex)->transform().child(0);
            const float degrees = Vector3::signedAngle(unturnedRight, mark.right(), normal);
            const int rounded = static_cast<int>(std::lround(degrees));
            // Measuring an angle from two vectors brings rounding errors, so a whole degree is
            // accepted within 0.05.
            whole = whole && std::fabs(degrees - static_cast<float>(rounded)) < 0.05f;
            lowest = std::min(lowest, rounded);
            highest = std::max(highest, rounded);
        }
        EXPECT_TRUE(whole);
        EXPECT_EQ(lowest, melee ? -70 : -50);
        // The upper bounds 70 and 50 are left out by the integer draw, which makes 69 and 49 the
        // highest results.
        EXPECT_EQ(highest, melee ? 69 : 49);
    }
}

TEST(WeaponEffectsMarks, ReusingOneHolderJittersFromTheAuthoredScaleEveryTime) {
    Effects rig;
    rig.entry(EffectsRig::DirtMarks).nextActive = 0;
    Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5}, 0, "Dirt", {1.5f, 1.5f, 1.5f});
    SceneObject* first = nullptr;
    // The count assumes a ring of three holders: 150 marks then bring the first holder round 50
    // times, and i / 3 names the use in a failure message.
    for (int i = 0; i < 50 * 3; ++i) {
        rig.effects->BulletMarks(Effects::hitOn(*target, {0, 1.89f, 4.2f}), false);
        SceneObject* holder = rig.lastHolder(EffectsRig::DirtMarks);
        if (!first) first = holder;
        // Only the first holder is followed, since wandering would build up in one mark from use
        // to use.
        if (holder != first) continue;
        const Vector3 s = holder->transform().child(0).localScale();
        // Jitter added to the previous scale would soon pass this bound: two draws of 0.2 already
        // give 0.4. From the authored scale each use stays within 0.25.
        ASSERT_LE(std::fabs(s.x - EffectsRig::markSize.x), 0.25f + 1e-5f) << "use " << i / 3;
        ASSERT_LE(std::fabs(s.z - EffectsRig::markSize.z), 0.25f + 1e-5f) << "use " << i / 3;
        ASSERT_NEAR(s.y, EffectsRig::markSize.y, 1e-6f);
    }
}

TEST(WeaponEffectsMarks, BadHostsAndBadListsLeaveNoMark) {
    Effects rig;
    // A host flattened to nothing on one axis cannot have its scale countered.
    Ref<SceneObject> flat = rig.box("Flat", {0, 1.89f, 5}, 0, "Dirt", {1.0f, 0.0f, 1.0f});
    rig.effects->BulletMarks(Effects::hitOn(*flat, {0, 1.89f, 4.5f}), false);
    EXPECT_EQ(rig.entry(EffectsRig::DirtMarks).nextActive, 0);
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.89f, 5}, 0, "Metal");
    // An empty list ends the call before an entry is drawn.
    rig.effects->metalMarksID.clear();
    rig.effects->BulletMarks(Effects::hitOn(*wall, {0, 1.89f, 4.5f}), false);
    // The pool has no entry 42, so no holder comes back and nothing is placed.
    rig.effects->metalMarksID = {42};
    rig.effects->BulletMarks(Effects::hitOn(*wall, {0, 1.89f, 4.5f}), false);
    for (int e = EffectsRig::DirtMarks; e <= EffectsRig::WoodMelee; ++e) EXPECT_EQ(rig.entry(e).nextActive, 0);
    std::vector<engine::Transform*> all;
    // The flat host's zero must not have reached a pooled mark through the division, where it
    // would stay for later uses.
    for (const auto& o : rig.entry(EffectsRig::DirtMarks).pooledObjs) {
        const Vector3 s = o->transform().child(0).localScale();
        EXPECT_FALSE(std::isnan(s.x) || std::isnan(s.y) || std::isnan(s.z));
    }
}

TEST(WeaponEffectsMarks, AHolderWithoutItsMarkIsOneErrorAndGoesBack) {
    Effects rig;
    // Each holder loses its mark, because the ring can hand out a different one on the next call.
    for (const auto& o : rig.entry(EffectsRig::WoodMarks).pooledObjs) engine::destroyNow(o->transform().child(0).object());
    Ref<SceneObject> wood = rig.box("Wood", {0, 1.89f, 5}, 0, "Wood");
    engine::LogCapture log;
    rig.effects->BulletMarks(Effects::hitOn(*wood, {0, 1.89f, 4.5f}), false);
    // The second hit meets the same fault and must stay silent, since reportedNoMark was set by
    // the first.
    rig.effects->BulletMarks(Effects::hitOn(*wood, {0, 1.89f, 4.5f}), false);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "without its mark"), 1);
    // Both holders were spawned before the missing mark was noticed, so being inactive and under
    // the pool shows that they were handed back.
    for (const auto& o : rig.entry(EffectsRig::WoodMarks).pooledObjs) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->transform().parent(), &rig.pool->transform());
    }
}

TEST(WeaponEffectsMarks, WithoutThePlayersPoolMarksAreOneError) {
    Effects rig;
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.89f, 5}, 0, "Dirt");
    // With the pool gone, BulletMarks finds no instance and has to give up before asking for a
    // holder.
    engine::destroyNow(rig.pool->object());
    engine::LogCapture log;
    // Three hits and one line: reportedNoPool keeps a rapid weapon from filling the log.
    for (int i = 0; i < 3; ++i) rig.effects->BulletMarks(Effects::hitOn(*wall, {0, 1.89f, 4.5f}), false);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no player pool"), 1);
}

// ---------------------------------------------------------------- fading

TEST(BulletMarkFade, OpaqueTenSecondsThenFadesAloneThenTheHolderGoesBack) {
    Effects rig;
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.89f, 5}, 0, "Dirt");
    const double placed = engine::time();
    rig.effects->BulletMarks(Effects::hitOn(*wall, {0, 1.89f, 4.5f}), false);
    SceneObject* holder = rig.lastHolder(EffectsRig::DirtMarks);
    SceneObject& mark = holder->transform().child(0).object();
    // The second mark is five seconds younger. It must still be opaque while the first one fades,
    // which shows that each mark fades by itself.
    rig.runUntil(placed + 5.0);
    rig.effects->BulletMarks(Effects::hitOn(*wall, {0.3f, 1.89f, 4.5f}), false);
    SceneObject& second = rig.lastHolder(EffectsRig::DirtMarks)->transform().child(0).object();
    rig.runUntil(placed + 9.95);
    EXPECT_FLOAT_EQ(Effects::alphaOf(mark), 1.0f);
    rig.runUntil(placed + 10.5);
    // The fade starts at 10 seconds and takes about one, so half a second in leaves 0.5. The
    // tolerance is there because frames do not land exactly on 10.5.
    EXPECT_NEAR(Effects::alphaOf(mark), 0.5f, 0.04f);
    EXPECT_FLOAT_EQ(Effects::alphaOf(second), 1.0f);
    const engine::Renderer& shown = *mark.find<engine::Renderer>();
    EXPECT_FLOAT_EQ(shown.material()->color().a, 1.0f);  // the shared material is untouched
    rig.runUntil(placed + 11.1);
    EXPECT_LE(Effects::alphaOf(mark), 0.0f);
    // Invisible but not yet home: the holder stays on the wall after the fade and goes back by the
    // check at 20.05.
    EXPECT_EQ(holder->transform().parentObject(), wall.get());
    rig.runUntil(placed + 20.05);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_EQ(holder->transform().parent(), &rig.pool->transform());
}

TEST(BulletMarkFade, TimeScaleZeroFreezesTheFade) {
    Effects rig;
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.89f, 5}, 0, "Dirt");
    const double placed = engine::time();
    rig.effects->BulletMarks(Effects::hitOn(*wall, {0, 1.89f, 4.5f}), false);
    SceneObject& mark = rig.lastHolder(EffectsRig::DirtMarks)->transform().child(0).object();
    // The waits in this test are given in unscaled time, because game time stands still once the
    // scale is 0.
    rig.runUntil(engine::unscaledTime() + 10.5);
    const float alpha = Effects::alphaOf(mark);
    // The fade must be under way here, or an unchanged alpha later on would prove nothing.
    ASSERT_LT(alpha, 0.9f);
    engine::setTimeScale(0.0f);
    // Thirty seconds is longer than a mark's whole stay, so a fade driven by unscaled time would
    // have finished and sent the holder home.
    rig.runUntil(engine::unscaledTime() + 30.0);
    EXPECT_FLOAT_EQ(Effects::alphaOf(mark), alpha);
    EXPECT_TRUE(mark.activeInHierarchy());
    EXPECT_NEAR(engine::time(), placed + 10.5, 0.05);
    // The time scale is global and would otherwise stop the clock for the tests that follow.
    engine::setTimeScale(1.0f);
}

TEST(BulletMarkFade, AHolderOnASwitchedOffHostComesBackNextFrameUnlessReused) {
    Effects rig;
    rig.entry(EffectsRig::DirtMarks).poolSize = 3;
    Ref<SceneObject> host = rig.box("Host", {0, 1.89f, 5}, 0, "Dirt");
    rig.effects->BulletMarks(Effects::hitOn(*host, {0, 1.89f, 4.5f}), false);
    SceneObject* holder = rig.lastHolder(EffectsRig::DirtMarks);
    host->setActive(false);
    // Switching the host off does not move the holder at once; it is still under the host until
    // the next frame has run.
    EXPECT_EQ(holder->transform().parentObject(), host.get());
    rig.frames(1);
    EXPECT_EQ(holder->transform().parent(), &rig.pool->transform());
    EXPECT_FALSE(holder->activeSelf());

    // Handed out again before the next frame: it stays where the new mark is.
    Ref<SceneObject> other = rig.box("Other", {2, 1.89f, 5}, 0, "Dirt");
    Ref<SceneObject> second = rig.box("Second", {-2, 1.89f, 5}, 0, "Dirt");
    MultiDimensionalPool& dirt = rig.entry(EffectsRig::DirtMarks);
    // Setting the ring back to slot 0 here and again below makes both marks use the same holder.
    dirt.nextActive = 0;
    rig.effects->BulletMarks(Effects::hitOn(*other, {2, 1.89f, 4.5f}), false);
    SceneObject* reused = rig.lastHolder(EffectsRig::DirtMarks);
    // From here a return is due for the next frame, and the new mark is placed before that frame
    // comes.
    other->setActive(false);
    dirt.nextActive = 0;
    rig.effects->BulletMarks(Effects::hitOn(*second, {-2, 1.89f, 4.5f}), false);
    ASSERT_EQ(rig.lastHolder(EffectsRig::DirtMarks), reused);
    rig.frames(1);
    // The return that was due must have lapsed. Carried out anyway, it would take the fresh mark
    // off the second box.
    EXPECT_TRUE(reused->activeInHierarchy());
    EXPECT_EQ(reused->transform().parentObject(), second.get());
}

TEST(BulletMarkFade, FreeingAHostSendsItsMarksHomeEvenInactiveOnes) {
    Effects rig;
    Ref<SceneObject> crate = rig.box("Crate", {0, 1.89f, 5}, 0, "Wood");
    rig.effects->BulletMarks(Effects::hitOn(*crate, {0, 1.89f, 4.5f}), false);
    rig.effects->BulletMarks(Effects::hitOn(*crate, {0.2f, 1.89f, 4.5f}), false);
    SceneObject* inactive = rig.lastHolder(EffectsRig::WoodMarks);
    // A search that skipped inactive objects would miss this mark, and its holder would be
    // destroyed along with the crate.
    inactive->transform().child(0).object().setActive(false);
    WeaponEffects::FreePooledObjects(*crate);
    // Two hits on a fresh ring used slots 0 and 1.
    for (int i = 0; i < 2; ++i) {
        const SceneObject& holder = *rig.entry(EffectsRig::WoodMarks).pooledObjs[static_cast<size_t>(i)];
        EXPECT_FALSE(holder.activeSelf());
        EXPECT_EQ(holder.transform().parent(), &rig.pool->transform());
    }
    engine::destroyNow(*crate);
    // A Ref to a destroyed object tests false, so these lines show that the holders outlived the
    // crate they were stuck to.
    EXPECT_TRUE(rig.entry(EffectsRig::WoodMarks).pooledObjs[0]);
    EXPECT_TRUE(rig.entry(EffectsRig::WoodMarks).pooledObjs[1]);
}

// ---------------------------------------------------------------- tracers and explosion

struct Tracers : Effects {
    // Both emitters are set after the rig has started, which works because BulletTracers reads the
    // links at each call.
    Ref<engine::ParticleSystem> tracer, bubbles;
    Tracers() {
        tracer = world.spawn<engine::ParticleSystem>("Tracers");
        engine::ParticleSettings& t = tracer->settings();
        // In world space a particle's velocity can be compared directly with the shot's direction,
        // whichever way the emitter is turned.
        t.space = engine::ParticleSpace::World;
        // With no particles of its own the emitter holds just those from emit, so the counts can
        // be exact.
        t.rateOverTime = 0.0f;
        t.startSpeed = engine::constant(90.0f);
        t.startLifetime = engine::constant(0.2f);
        // As large as the read buffer, the highest value that OversizedTracerEmitters does not
        // report.
        t.maxParticles = 256;
        bubbles = world.spawn<engine::ParticleSystem>("Bubbles");
        engine::ParticleSettings& b = bubbles->settings();
        b.space = engine::ParticleSpace::World;
        b.rateOverTime = 7.5f;
        b.maxParticles = 256;
        // Left to start by itself, this emitter would add bubbles at its rate and spoil the
        // counts.
        b.playOnEnable = false;
        effects->npcTracerParticles = tracer;
        effects->bubbleParticles = bubbles;
    }
};

TEST(WeaponEffectsTracers, TheNewestParticleFliesAlongTheShot) {
    Tracers rig;
    const Vector3 direction = Vector3{0.1f, 0.05f, 1.0f}.normalized();
    rig.effects->BulletTracers(direction, {0, 1.89f, 0}, 0.6f, 0.3f, true);
    // The second shot puts the newest particle at index 1, so an edit that always took the first
    // one would be caught. No frame runs in between, so both particles are alive.
    rig.effects->BulletTracers(direction, {0, 1.89f, 0}, 0.6f, 0.3f, false);
    EXPECT_EQ(rig.effects->tracerParticles.get(), rig.tracer.get());
    EXPECT_LT((rig.tracer->transform().position() - (Vector3{0, 1.89f, 0} + direction * 0.6f)).magnitude(), 1e-5f);
    ASSERT_EQ(rig.tracer->particleCount(), 2);
    EXPECT_EQ(rig.effects->numParticlesAlive, 2);
    std::vector<engine::Particle> live(2);
    rig.tracer->readParticles(live.data(), 2);
    // The length is the emitter's start speed of 90; only the direction comes from the shot.
    EXPECT_LT((live[1].velocity - direction * 90.0f).magnitude(), 1e-3f);
    EXPECT_EQ(rig.bubbles->particleCount(), 0);
}

TEST(WeaponEffectsTracers, UnderWaterBubblesTrailBehindAtTheirRate) {
    struct Case {
        float rate;
        int count;
    };
    // The first two rates are ties and go to the even neighbour, 8 and 6, which rounding halves up
    // would not give for 6.5. The third simply rounds down to 2.
    for (const Case& c : {Case{7.5f, 8}, Case{6.5f, 6}, Case{2.4f, 2}}) {
        SCOPED_TRACE(c.rate);
        Tracers rig;
        rig.walker->holdingBreath = true;
        rig.bubbles->settings().rateOverTime = c.rate;
        const Vector3 direction{0, 0, 1};
        rig.effects->BulletTracers(direction, {0, 1.0f, 0}, 0.6f, 0.3f, true);
        EXPECT_EQ(rig.bubbles->particleCount(), c.count);
        EXPECT_EQ(rig.tracer->particleCount(), 0);
        // Behind the shot means against its direction: 0.3 back from z 0 along +z is z -0.3.
        EXPECT_LT((rig.bubbles->transform().position() - Vector3{0, 1.0f, -0.3f}).magnitude(), 1e-5f);
        EXPECT_LT((rig.bubbles->transform().forward() - direction).magnitude(), 1e-5f);
    }
    Tracers rig;
    rig.walker->holdingBreath = true;
    // A missing bubble emitter must not bring the tracer back while the player is under water.
    rig.effects->bubbleParticles = nullptr;
    rig.effects->BulletTracers({0, 0, 1}, {0, 1.0f, 0}, 0.6f, 0.3f, true);
    EXPECT_EQ(rig.tracer->particleCount(), 0);
}

TEST(WeaponEffectsTracers, NoLiveParticleOrMoreThanTheBufferLeavesTheParticlesAlone) {
    Tracers rig;
    rig.tracer->settings().maxParticles = 0;  // the emit makes nothing
    rig.effects->BulletTracers({0, 0, 1}, {0, 1.89f, 0}, 0.6f, 0.3f, true);
    EXPECT_EQ(rig.effects->numParticlesAlive, 0);
    EXPECT_EQ(rig.tracer->particleCount(), 0);

    rig.tracer->settings().maxParticles = 1000;
    // With the one from the shot below this makes 300 live particles, more than the 256 that can
    // be read back.
    rig.tracer->emit(299);
    std::vector<engine::Particle> before(300), after(300);
    const Vector3 direction = Vector3{1, 0, 1}.normalized();
    rig.effects->BulletTracers(direction, {0, 1.89f, 0}, 0.6f, 0.3f, true);
    ASSERT_EQ(rig.tracer->particleCount(), 300);
    rig.tracer->readParticles(after.data(), 300);
    // Holds for the newest particle as well: past the buffer the last one read need not be the
    // newest, so none may be given the shot's velocity.
    for (const engine::Particle& p : after) EXPECT_GT((p.velocity - direction * 90.0f).magnitude(), 1.0f);
}

TEST(WeaponEffectsTracers, OversizedEmittersAreNamed) {
    Tracers rig;
    // Both emitters hold exactly 256 here, and only more than that is reported.
    EXPECT_TRUE(rig.effects->OversizedTracerEmitters().empty());
    rig.tracer->settings().maxParticles = 1000;
    const std::vector<std::string> named = rig.effects->OversizedTracerEmitters();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0], "Tracers");
}

TEST(WeaponEffectsExplosion, TheSharedEffectMovesPlaysAndSaysSo) {
    Effects rig;
    engine::LogCapture log;
    rig.effects->ExplosionEffect({1, 2, 3});
    EXPECT_EQ(log.lines().size(), 0u);  // nothing set: nothing shown, nothing said
    Ref<SceneObject> blast = rig.world.spawnObject("Explosion");
    auto& particles = blast->add<engine::ParticleSystem>();
    // Switching the object on must not start the effect by itself, so that isPlaying below proves
    // the call to play.
    particles.settings().playOnEnable = false;
    // Starts switched off, so the test also covers the step that activates the object.
    blast->setActive(false);
    rig.effects->mExplosion = particles;
    rig.effects->ExplosionEffect({1, 2, 3});
    // The message goes out at error level, so that is the level it is counted at.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Playing Explosion Particle"), 1);
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_TRUE(particles.isPlaying());
    EXPECT_EQ(blast->transform().position(), (Vector3{1, 2, 3}));
}

TEST(WeaponEffectsLinks, TheParticleBufferAndThePlayersLinksAreTakenAtStart) {
    Effects rig;
    // The buffer has its full length before the first shot, so no tracer has to grow it during
    // play.
    EXPECT_EQ(rig.effects->activeParticles.size(), 256u);
    EXPECT_EQ(rig.effects->weaponObj.get(), rig.holder.get());
    EXPECT_EQ(rig.effects->PlayerWeaponsComponent.get(), rig.weapons.get());
    EXPECT_EQ(rig.effects->FPSWalkerComponent.get(), rig.walker.get());
}

TEST(WeaponEffectsLinks, AMissingInventoryOrWalkerIsOneErrorEachAndNoCrash) {
    // Capturing begins before the world exists, so the errors logged by onStart are included.
    engine::LogCapture log;
    engine::test::World world;
    Ref<WeaponEffects> effects = world.spawn<WeaponEffects>("Effects");
    world.runFrames(2);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no PlayerWeapons"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no player movement"), 1);
    Ref<SceneObject> wall = world.spawnObject("Wall");
    wall->add<engine::BoxCollider>();
    // No effect objects, clips or weapon are set here. The call has to pass over each null and
    // still return true.
    EXPECT_TRUE(effects->ImpactEffects(*wall->find<engine::Collider>(), {}, false, false, {}));
    EXPECT_FLOAT_EQ(effects->hitVolumeAmt, 0.8f);
    // Without a walker the shot counts as above water, and without a tracer emitter it then ends
    // early.
    effects->BulletTracers({0, 0, 1}, {}, 1.0f, 1.0f, true);
}

// ---------------------------------------------------------------- steady state

TEST(WeaponEffectsAllocation, BusyFramesOfImpactsMarksTracersArrowsAndShellsAllocateNothing) {
    Tracers rig;
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.89f, 8}, 0, "Wood", {6, 4, 1});
    Ref<SceneObject> carrier = rig.world.spawnObject("PlayerBody");
    carrier->transform().setPosition({20, 5, 20});
    carrier->add<engine::BoxCollider>();
    auto& carrierBody = carrier->add<engine::RigidBody>();
    // Without gravity the body stays where it is, far from the wall, for the whole run.
    carrierBody.setUseGravity(false);
    for (int i = 0; i < 3; ++i)  // up into the open sky, slowly: in flight the whole time
        rig.launchArrow({static_cast<float>(i) - 1.0f, 3.0f, 2.0f}, {0, 1, 0}, 1.0f);
    int frame = 0;
    auto busyFrame = [&] {
        for (int i = 0; i < 8; ++i) {
            // Eight points in two rows of four on the wall's near face, which lies at z 8 - 0.5 =
            // 7.5. Shot 5, for example, lands at x -0.5 and y 1.5.
            const Vector3 at{static_cast<float>(i % 4) - 1.5f, 1.2f + 0.3f * static_cast<float>(i / 4), 7.5f};
            rig.impact(*wall, at);
            // Odd shots are melee, so both wood lists and both kinds of turn are exercised in each
            // frame.
            rig.effects->BulletMarks(Effects::hitOn(*wall, at), i % 2 == 1);
            rig.effects->BulletTracers(Vector3{0.01f * static_cast<float>(i), 0, 1}.normalized(), {0, 1.89f, 0}, 0.6f,
                                       0.3f, true);
        }
        if (frame % 15 == 0) rig.ejectShell(&carrierBody, false, true);
        ++frame;
        rig.frames(1);
    };
    // That makes 960 shots, 480 for each of the two mark lists. First-time allocations fall into
    // this stretch and stay out of the count.
    for (int i = 0; i < 120; ++i) busyFrame();  // every ring has come round at least once
    engine::test::AllocationScope scope;
    // The counted stretch includes 20 ejected shells, one every 15 frames from frame 120 to frame
    // 405.
    for (int i = 0; i < 300; ++i) busyFrame();
    EXPECT_EQ(scope.count(), 0u);
    // An arrow that had struck something would have ended its flight, and the count would no
    // longer cover arrows in the air.
    for (const auto& o : rig.entry(EffectsRig::Arrows).pooledObjs) EXPECT_FALSE(o->find<ArrowObject>()->hit);
}

}  // namespace
