/*
 * Each call handles one part of a shot by itself: ImpactEffects moves a shared effect object,
 * BulletMarks hangs a pooled holder under the struck object, and BulletTracers emits a particle
 * and then edits it. Members such as hitSound carry the last choice over to the next call. onStart
 * links the inventory and the walker, and the calls cope when either is missing. FreePooledObjects
 * works the other way round and takes holders and arrows out of an object before it goes.
 */
#include "player/WeaponEffects.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "player/ArrowObject.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/FadeOutDecals.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

ENGINE_FIELDS(WeaponEffects, showBulletHitMarks, dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact,
              fleshImpact, stoneImpact, mExplosion, waterSplash, rippleEffect, bubblesEffect, splashTrail,
              npcTracerParticles, bubbleParticles, PlayerWeaponsComponent, FPSWalkerComponent)

namespace {

using engine::Vector3;

// Offset of a mark from the surface, against flickering.
constexpr float markLift = 0.025f;
// Below this a scale component cannot be countered.
constexpr float smallestScale = 1e-6f;

// The limit is on the squared distance, so 1e-10 means a distance of 1e-5: rounding left in a
// scale passes as one, while {1, 1, 1.001} gives 1e-6 and counts as scaled.
bool differsFromOne(Vector3 scale) { return (scale - Vector3::one()).sqrMagnitude() >= 1e-10f; }

// The local scale that cancels `scale`; false when a component is too small to cancel.
bool inverseScale(Vector3 scale, Vector3& inverse) {
    // Mirrored hosts pass because of fabs: -2 gives -0.5. Only components near zero are refused,
    // since dividing by them would put huge or infinite values into the holder's transform.
    if (std::fabs(scale.x) < smallestScale || std::fabs(scale.y) < smallestScale || std::fabs(scale.z) < smallestScale)
        return false;
    inverse = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
    return true;
}

// The holder's local scale under `host`, so that a mark keeps its size on a scaled object or on an
// unscaled child of a scaled parent; false when the host's scale cannot be countered.
bool holderScaleUnder(const engine::Transform& host, Vector3& scale) {
    const Vector3 own = host.localScale();
    // The host's own scale decides first: {2, 0.5, 4} gives {0.5, 2, 0.25} and the parent is not
    // looked at.
    if (differsFromOne(own) || !host.parent()) return inverseScale(own, scale);
    const Vector3 parent = host.parent()->localScale();
    if (!differsFromOne(parent)) {
        scale = Vector3::one();
        return true;
    }
    return inverseScale(parent, scale);
}

// Either test is enough: layers 9 and 13 refuse whatever the tag is, and the listed tags refuse on
// any layer.
bool takesNoMark(const engine::SceneObject& o) {
    if (o.layer() == 9 || o.layer() == 13) return true;
    for (const char* tag : {"NoHitMark", "PickUp", "Flesh", "Usable", "Water"})
        if (o.compareTag(tag)) return true;
    return false;
}

template <class T>
const T& pickFrom(const std::vector<T>& items) {
    // The upper bound is left out, so three items give index 0, 1 or 2. The list must not be
    // empty, which both callers check first.
    return items[static_cast<size_t>(engine::Random::range(0, static_cast<int>(items.size())))];
}

}  // namespace

void WeaponEffects::onStart() {
    weaponObj = object();
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = object().findInChildren<PlayerWeapons>(true);
    if (!PlayerWeaponsComponent)
        engine::logError(object().path() + ": WeaponEffects has no PlayerWeapons below it; impacts sound at 0.8");
    // The walker is reached through the main camera: its PlayerCameraControl names the player
    // object, which carries the walker. A gap at any step leaves the link null.
    if (!FPSWalkerComponent) {
        const engine::Camera* main = engine::Camera::main();
        const PlayerCameraControl* control = main ? main->find<PlayerCameraControl>() : nullptr;
        if (control && control->playerObj) FPSWalkerComponent = control->playerObj->find<FPSRigidBodyWalker>();
    }
    if (!FPSWalkerComponent)
        engine::logError(object().path() + ": WeaponEffects found no player movement; tracers never turn to bubbles");
    activeParticles.resize(particleBufferSize);
}

bool WeaponEffects::ImpactEffects(engine::Collider& hitcol, engine::Vector3 hitPoint, bool NpcAttack,
                                  bool meleeAttack, engine::Vector3) {
    // The weapon in hand may have changed since the last impact, so the link is taken anew before
    // the volume is chosen.
    if (const PlayerWeapons* inventory = PlayerWeaponsComponent.get())
        WeaponBehaviorComponent = inventory->CurrentWeaponBehaviorComponent;
    const engine::SceneObject& struck = hitcol.object();
    // These are the values for a tag without a branch: Untagged shows the metal effect with the
    // default sound. Dirt replaces only the effect, Metal only the sounds.
    engine::Ref<engine::SceneObject> effect = metalImpact;
    const std::vector<engine::AudioClip>* sounds = meleeAttack ? &defaultImpactSoundsMelee : &defaultImpactSounds;
    if (struck.compareTag("Dirt")) {
        effect = dirtImpact;
    } else if (struck.compareTag("Metal")) {
        sounds = meleeAttack ? &metalImpactSoundsMelee : &metalImpactSounds;
    } else if (struck.compareTag("Wood")) {
        effect = woodImpact;
        sounds = meleeAttack ? &woodImpactSoundsMelee : &woodImpactSounds;
    } else if (struck.compareTag("Stone")) {
        effect = stoneImpact;
        sounds = meleeAttack ? &stoneImpactSoundsMelee : &stoneImpactSounds;
    } else if (struck.compareTag("Flesh")) {
        effect = fleshImpact;
        sounds = meleeAttack ? &fleshImpactSoundsMelee : &fleshImpactSounds;
    } else if (struck.compareTag("Glass")) {
        effect = glassImpact;
        sounds = &glassImpactSounds;
    } else if (struck.compareTag("Water")) {
        effect = waterImpact;
        sounds = &waterImpactSounds;
    }
    // An empty list reads like one whose first clip is unset: the last sound stays.
    if (!sounds->empty() && sounds->front()) hitSound = pickFrom(*sounds);
    impactObj = effect;
    if (engine::SceneObject* shown = effect.get()) {
        // One object serves all hits on its kind of surface, so a new hit takes the effect away
        // from the previous one.
        shown->setActive(true);
        shown->transform().setPosition(hitPoint);
        if (engine::ParticleSystem* particles = shown->find<engine::ParticleSystem>()) particles->play(false);
    }
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    // The first match wins. The melee test reads the weapon's meleeActive, while the meleeAttack
    // argument only chooses the sound list.
    if (NpcAttack || (weapon && weapon->meleeActive))
        hitVolumeAmt = 1.0f;
    else if (weapon && weapon->projectileCount >= 2)
        hitVolumeAmt = 0.2f;
    else
        hitVolumeAmt = weapon && weapon->semiAuto ? 1.0f : 0.8f;
    if (hitSound) PlayAudioAtPos::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 1.0f, 1.0f, 3.0f, 50.0f);
    return true;
}

// All checks that need no holder come before SpawnPooledObj, so a refused hit does not use up a
// place in the pool's ring.
void WeaponEffects::BulletMarks(const engine::Hit& hit, bool meleeAttack) {
    const engine::Collider* struck = hit.collider.get();
    if (!struck) return;
    engine::SceneObject& host = struck->object();
    const std::vector<int>* marks = meleeAttack ? &dirtMarksMeleeID : &dirtMarksID;
    if (host.compareTag("Metal"))
        marks = meleeAttack ? &metalMarksMeleeID : &metalMarksID;
    else if (host.compareTag("Wood"))
        marks = meleeAttack ? &woodMarksMeleeID : &woodMarksID;
    else if (host.compareTag("Glass"))
        marks = &glassMarksID;
    else if (host.compareTag("Stone"))
        marks = meleeAttack ? &dirtMarksMeleeID : &stoneMarksID;
    if (marks->empty()) return;
    // Drawn before the host is refused, so markObjID changes even when no mark appears.
    markObjID = pickFrom(*marks);
    if (takesNoMark(host)) return;
    ZirObjectPool* pool = ZirObjectPool::instance.get();
    if (!pool) {
        if (!reportedNoPool) engine::logError(object().path() + ": no player pool in the scene; bullet marks skipped");
        reportedNoPool = true;
        return;
    }
    engine::Transform& hostTransform = host.transform();
    Vector3 holderScale;
    if (!holderScaleUnder(hostTransform, holderScale)) return;  // a flat host cannot carry a mark
    // A wall at z 4.5 facing -z puts the holder at z 4.475.
    engine::Ref<engine::SceneObject> holder =
        pool->SpawnPooledObj(markObjID, hit.point + hit.normal * markLift, engine::Quaternion::identity());
    if (!holder) return;
    engine::Transform& holderTransform = holder->transform();
    if (holderTransform.childCount() == 0) {
        if (!reportedNoMark)
            engine::logError(holder->path() + ": a bullet-mark holder without its mark; bullet marks of entry " +
                             std::to_string(markObjID) + " skipped");
        reportedNoMark = true;
        // The holder is already spawned, so without this it would stay out in the scene with
        // nothing to show.
        pool->RecyclePooledObj(markObjID, holder);
        return;
    }
    engine::Transform& mark = holderTransform.child(0);
    FadeOutDecals* fade = mark.object().find<FadeOutDecals>();
    if (fade) fade->InitializeDecal();
    // The mark leaves its holder while the holder is turned and scaled, so that those steps cannot
    // turn or stretch it.
    mark.setParent(nullptr, true);
    mark.setUp(hit.normal);
    // Always the authored scale: reading it back at every reuse would add the jitter up.
    const Vector3 markScale = fade ? fade->markScale : mark.localScale();
    holderTransform.setParent(&hostTransform, true);
    holderTransform.setLocalScale(Vector3::one());
    // The counter scale cancels axis by axis only when holder and host share their axes: 2 * 0.5,
    // 0.5 * 2 and 4 * 0.25 are all one. A turned holder would distort the mark.
    holderTransform.setRotation(hostTransform.rotation());
    holderTransform.setLocalScale(holderScale);
    mark.setParent(&holderTransform, true);
    // Rejoining with the world placement kept can rewrite the local scale, so the authored one is
    // put back.
    mark.setLocalScale(markScale);
    if (meleeAttack) {
        mark.rotateAround(hit.point, hit.normal, static_cast<float>(engine::Random::range(-70, 70)));
        return;
    }
    // One draw serves x and z, so the mark grows or shrinks evenly in the surface. Its y axis lies
    // along the normal and stays as authored.
    const float jitter = engine::Random::range(-0.25f, 0.25f);
    mark.setLocalScale({markScale.x + jitter, markScale.y, markScale.z + jitter});
    mark.rotateAround(hit.point, hit.normal, static_cast<float>(engine::Random::range(-50, 50)));
}

void WeaponEffects::BulletTracers(engine::Vector3 direction, engine::Vector3 position, float tracerDist,
                                  float tracerDistSwim, bool) {
    tracerParticles = npcTracerParticles;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && walker->holdingBreath) {
        if (engine::ParticleSystem* bubbles = bubbleParticles.get()) {
            bubbles->transform().setPosition(position - direction * tracerDistSwim);
            bubbles->transform().setForward(direction);
            // The rate is used as the size of one burst: 7.5 gives 8 bubbles and 6.5 gives 6,
            // because ties round to the even number.
            bubbles->emit(engine::roundToInt(bubbles->settings().rateOverTime));
        }
        // Leaves even without a bubble emitter, so no tracer shows under water.
        return;
    }
    engine::ParticleSystem* tracer = tracerParticles.get();
    if (!tracer) return;
    tracer->transform().setPosition(position + direction * tracerDist);
    tracer->emit(1);
    if (activeParticles.size() < static_cast<size_t>(particleBufferSize)) activeParticles.resize(particleBufferSize);
    numParticlesAlive = tracer->readParticles(activeParticles.data(), particleBufferSize);
    // The newest particle is the last one read, unless nothing lives or it lies past the buffer.
    if (numParticlesAlive <= 0 || numParticlesAlive > particleBufferSize ||
        tracer->particleCount() > particleBufferSize)
        return;
    activeParticles[static_cast<size_t>(numParticlesAlive - 1)].velocity =
        direction * tracer->settings().startSpeed.a;
    // The edit was made in the buffer and reaches the emitter only here. The older particles get
    // back the values just read.
    tracer->writeParticles(activeParticles.data(), numParticlesAlive);
}

void WeaponEffects::ExplosionEffect(engine::Vector3 position) {
    engine::ParticleSystem* explosion = mExplosion.get();
    if (!explosion) return;
    explosion->transform().setPosition(position);
    engine::logError("Playing Explosion Particle");
    explosion->object().setActive(true);
    explosion->play();
}

void WeaponEffects::FreePooledObjects(engine::SceneObject& host) {
    std::vector<FadeOutDecals*> marks;
    host.findAllInChildren(marks, true);
    // The marks are collected before the first one moves, since ReturnHolder takes holders out of
    // the tree being searched. This has to happen before the host is destroyed, or its pooled
    // holders would go with it.
    for (FadeOutDecals* mark : marks) mark->ReturnHolder();
    std::vector<ArrowObject*> arrows;
    host.findAllInChildren(arrows, true);
    for (ArrowObject* arrow : arrows) arrow->Drop();
}

// Above 256 particles BulletTracers leaves the new particle's velocity alone, so such an emitter's
// tracers may not follow the shot. Exactly 256 is still accepted.
std::vector<std::string> WeaponEffects::OversizedTracerEmitters() const {
    std::vector<std::string> names;
    for (const engine::Ref<engine::ParticleSystem>& emitter : {npcTracerParticles, bubbleParticles})
        if (const engine::ParticleSystem* p = emitter.get(); p && p->settings().maxParticles > particleBufferSize)
            names.push_back(p->object().path());
    return names;
}
