/*
 * Wears a barrier down hit by hit and sheds pieces as it weakens. Start gathers the pieces'
 * materials, records the full strength and schedules the collision exclusions. An accepted hit
 * lowers the strength, refreshes the label and flash that the frame step then runs down, and
 * starts a routine for the band it lands in. Those routines span several frames and may overlap,
 * sharing the groups' released marks.
 */
#include "missions/BreakableBarrier.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

// The delayed call in onStart finds its method by this name, so a rename has to change both.
ENGINE_METHODS(BreakableBarrier, TakeDamage, GiveDamageToBarrier, SetUpIgonoreCollisionDependencies)
ENGINE_FIELDS(BreakableBarrier, MeshRendererComponents, DamageTxtComponent, RootAlphaComponent, DamageBgComponent,
              HealthValue, _maxHealth, _emissionIntensity, TargetEmissionIntensity, _emissionSpeed, DamageBarShowTime,
              _currentStayTime, _lookTarget, _txtAnimationComponent, rootCollider)

namespace {

constexpr float barrierIgnoreHitsAtOrBelow = 2.0f;
constexpr float barrierExclusionsDelay = 0.3f;
constexpr float barrierLabelFadePerSecond = 1.0f;
constexpr float barrierColliderDrop = 0.75f;  // the collider's centre height after a group falls

}  // namespace

void BreakableBarrier::onStart() {
    _barrierMaterials.clear();
    for (const engine::Ref<engine::MeshRenderer>& piece : MeshRendererComponents)
        if (piece)
            for (const std::shared_ptr<engine::Material>& own : piece->ownMaterials()) _barrierMaterials.push_back(own);
    // The configured strength becomes both the 100 % mark and the ceiling for later hits, so it
    // must be final before start.
    _maxHealth = HealthValue;
    if (DamageTxtComponent) _txtAnimationComponent = DamageTxtComponent->find<engine::TweenComponent>();
    if (!rootCollider) rootCollider = find<engine::BoxCollider>();
    callLater("SetUpIgonoreCollisionDependencies", barrierExclusionsDelay);
}

void BreakableBarrier::SetUpIgonoreCollisionDependencies() {
    std::vector<engine::Collider*> playerColliders;
    if (engine::SceneObject* player = engine::findWithTag("Player"))
        player->findAllInChildren(playerColliders, true);
    for (const engine::Ref<engine::MeshRenderer>& piece : MeshRendererComponents) {
        // A piece without a collider has nothing to exclude and is skipped.
        engine::Collider* own = piece ? piece->find<engine::Collider>() : nullptr;
        if (!own) continue;
        if (rootCollider) engine::Physics::ignorePair(*own, *rootCollider);
        // Only the player's colliders that are on: a pair with one that is off cannot be set
        // (the fists, off until a punch).
        for (engine::Collider* c : playerColliders)
            if (c->isActiveAndEnabled()) engine::Physics::ignorePair(*own, *c);
    }
}

void BreakableBarrier::TakeDamage(float damage) {
    // Tests the strength before the hit, in points rather than percent: a blow from 200 can still
    // land at 0, but from 2 down nothing changes it, not even negative damage.
    if (HealthValue <= barrierIgnoreHitsAtOrBelow) return;
    HealthValue = std::clamp(HealthValue - damage, 0.0f, _maxHealth);
    // A starting strength of 0 reads as 0 % instead of dividing by zero. With 200, hits of 38 and
    // 34 leave 128, shown as 64%.
    const float percent = _maxHealth > 0.0f ? HealthValue / _maxHealth * 100.0f : 0.0f;
    if (DamageTxtComponent) {
        char text[16];
        std::snprintf(text, sizeof text, "%.0f%%", percent);
        DamageTxtComponent->text = text;
        DamageTxtComponent->setAlpha(1.0f);
    }
    if (RootAlphaComponent) RootAlphaComponent->setAlpha(1.0f);
    _emissionIntensity = TargetEmissionIntensity;
    _currentStayTime = DamageBarShowTime;
    if (_txtAnimationComponent) _txtAnimationComponent->restart();
    // Comes after the clamp because the band is worked out from the new strength.
    GiveDamageToBarrier();
}

// The bands: above 65 up to 80 % is L1, above 45 up to 65 % L2, 2 up to 45 % L3.
void BreakableBarrier::GiveDamageToBarrier() {
    // Only the band the strength lands in counts: a single hit from 90 % to 64 % starts L2 and
    // leaves the L1 groups standing. Above 80 % or below 2 % nothing starts.
    const float x = _maxHealth > 0.0f ? HealthValue / _maxHealth * 100.0f : 0.0f;
    if (x > 65.0f && x <= 80.0f)
        startRoutine(Destruct(DestructableLevel::L1));
    else if (x > 45.0f && x <= 65.0f)
        startRoutine(Destruct(DestructableLevel::L2));
    else if (x >= 2.0f && x <= 45.0f)
        startRoutine(Destruct(DestructableLevel::L3));
}

// Groups and bodies are indexed afresh after each wait, and the body is checked again, since it
// may be gone by the time the routine resumes.
engine::Routine BreakableBarrier::Destruct(DestructableLevel level) {
    co_await engine::nextFrame();
    for (std::size_t g = 0; g < DestructableLevelParts.size(); ++g) {
        if (DestructableLevelParts[g].DLvl != level || DestructableLevelParts[g].IsAlreadyDestructed) continue;
        // Marked before the first wait inside the group, so a second hit in the same band, whose
        // routine runs alongside, skips it.
        DestructableLevelParts[g].IsAlreadyDestructed = true;
        for (std::size_t b = 0; b < DestructableLevelParts[g].RigidBodies.size(); ++b) {
            engine::RigidBody* body = DestructableLevelParts[g].RigidBodies[b].get();
            // A kinematic body ignores forces, so it has to be released before the push.
            if (body) body->setKinematic(false);
            co_await engine::endOfFrame();
            body = DestructableLevelParts[g].RigidBodies[b].get();
            if (body) body->explode(DestructableLevelParts[g].DestForce, body->position(), pieceBlastRadius);
            co_await engine::nextFrame();
        }
        // The barrier's collider sinks with what is left of it. The lowered centre is taken in the
        // world, as the bounds are, and given back in the collider's own frame.
        if (rootCollider) {
            // The factor applies to the height above world zero and once per released group: a
            // centre at 0.8 sinks to 0.6, and a second group takes it to 0.45.
            const engine::Bounds bounds = rootCollider->bounds();
            const engine::Vector3 lowered{bounds.center.x, barrierColliderDrop * bounds.center.y, bounds.center.z};
            rootCollider->setCenter(rootCollider->transform().inverseTransformPoint(lowered));
        }
        // Logged once per group, not per hit; the barrier tests count these lines and match the
        // wording.
        engine::logError(std::string("Destructable ") + LevelName(level) + " activated");
    }
}

const char* BreakableBarrier::LevelName(DestructableLevel level) {
    switch (level) {
        case DestructableLevel::L1: return "L1";
        case DestructableLevel::L2: return "L2";
        case DestructableLevel::L3: return "L3";
    }
    // Reached only by a value outside the three levels.
    return "L1";
}

void BreakableBarrier::onFrame() {
    const float dt = engine::frameTime();
    // Fading waits until the stay time has run out; from full alpha it then takes one second.
    // Another hit restores both.
    if (_currentStayTime > 0.0f) {
        _currentStayTime -= dt;
    } else {
        if (DamageTxtComponent)
            DamageTxtComponent->setAlpha(std::max(0.0f, DamageTxtComponent->alpha() - barrierLabelFadePerSecond * dt));
        if (RootAlphaComponent)
            RootAlphaComponent->setAlpha(std::max(0.0f, RootAlphaComponent->alpha() - barrierLabelFadePerSecond * dt));
    }
    // With the default values the flash falls from 2 to 0 in 0.4 seconds, before the label starts
    // to fade.
    _emissionIntensity = std::max(0.0f, _emissionIntensity - _emissionSpeed * dt);
    for (const std::shared_ptr<engine::Material>& material : _barrierMaterials) material->setFloat("_EmissionIntensity", _emissionIntensity);
    // The tag search runs only while no camera is held.
    if (!_lookTarget)
        if (engine::SceneObject* camera = engine::findWithTag("MainCamera")) _lookTarget = *camera;
    if (DamageBgComponent && _lookTarget) DamageBgComponent->lookAt(_lookTarget->transform());
}
