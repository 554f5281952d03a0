#include "missions/CharacterHealth.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "enemies/DifficultyScaler.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/floating_numbers.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/selection/Level.h"
#include "hud/DamageKillTextsController.h"
#include "hud/feedback/HealthBar.h"
#include "missions/BloodSpatter.h"
#include "missions/DrumBlast.h"
#include "missions/EnabledRegistry.h"
#include "missions/KillEffectController.h"
#include "missions/killcam/GameEffectsController.h"

// Operations with one argument or none are reached by name: scene events, messages, animation
// events and the delayed MDisable.
ENGINE_METHODS(CharacterHealth, MDisable, Heal, OnDead, OnResurrect, PlayDieSound, ShowBloodSpatter, UpdateHealthBar)
// The designer fields (the references a template may point inside itself, so clones remap them)
// and the health others read and write by name.
ENGINE_FIELDS(CharacterHealth, isBoss, dieSounds, UseHitReaction, hitLayer, healthBar, originalBarScale,
              DestroyedObject, totalHealth, deathBloodSfx, dieSound, Health, MaxHealth, Regeneration, DamageMultiplier,
              IsTakingDamage, ExternalTarget, onDieEvent, lowHealthThreshhold, onLowhealthEvent, _isDead, isHeadshot,
              tempMaxHp, hitLayerWeight, takeDamageCounter)

namespace {

EnabledRegistry<CharacterHealth> characterRegistry;

// The scene of the last warning about a tier without a usable health multiplier.
uint32_t characterWarnedScene = 0;

ON_ENGINE_RESET([] {
    characterRegistry.clear();
    characterWarnedScene = 0;
})

constexpr float numberHeight = 1.5f;
constexpr float numberSideMin = -0.5f, numberSideMax = 1.0f;
constexpr int numberMin = 10, numberMax = 70;  // 10..69
constexpr float hitReactionChance = 0.8f;
constexpr float disableDelay = 0.5f;
constexpr float removeDelay = 4.0f;
constexpr int bloodSfxEvery = 4;

int wholeWithin(float value, float maximum) { return static_cast<int>(std::clamp(value, 0.0f, maximum)); }

// A tier whose multiplier is not above 0 would spawn characters at 0 health, immune and undying:
// it reads as 1, with one warning per scene.
float usableMultiplier(float multiplier, bool boss) {
    if (multiplier > 0.0f) return multiplier;
    const engine::Scene* scene = engine::Scenes::active();
    const uint32_t handle = scene ? scene->handle() : 0;
    if (characterWarnedScene != handle || handle == 0) {
        characterWarnedScene = handle;
        engine::logWarning(std::string("Difficulty: the tier's ") + (boss ? "bossHealthMultiplier" : "healthMultiplier") +
                           " is " + engine::toText(multiplier) + ", not above 0; health is not scaled");
    }
    return 1.0f;
}

}  // namespace

CharacterHealth* CharacterHealth::Get(const engine::SceneObject& object) { return characterRegistry.get(object); }

bool CharacterHealth::Contains(const engine::SceneObject& object) { return Get(object) != nullptr; }

// ------------------------------------------------------------------------------------ lifecycle

void CharacterHealth::onWake() {
    // Builders are plain code, with no editor to keep these from going negative: such a value is
    // a content fault, named here and taken as 0.
    if (Health < 0 || MaxHealth < 0.0f) {
        engine::logError(object().path() + ": CharacterHealth has a negative Health (" + std::to_string(Health) +
                         ") or MaxHealth (" + engine::toText(MaxHealth) + "); 0 is used");
        Health = std::max(Health, 0);
        MaxHealth = std::max(MaxHealth, 0.0f);
    }
    tempMaxHp = Health;
    designerMaxHealth = MaxHealth;
    _animatorComponent = find<engine::Animator>();
}

// The tier scales the health and its ceiling together, so the late step's clamp keeps the boost.
void CharacterHealth::onEnable() {
    if (DifficultyScaler* scaler = DifficultyScaler::Instance.get()) {
        tier = scaler->GetCurrentTier();
        const float multiplier = usableMultiplier(isBoss ? tier.bossHealthMultiplier : tier.healthMultiplier, isBoss);
        Health = static_cast<int>(static_cast<float>(Health) * multiplier);
        MaxHealth = designerMaxHealth * multiplier;
        engine::logInfo((isBoss ? "Boss Campaign Difficulty Increased new HP == "
                                : "Cmapaign Difficulty Increased new HP == ") +
                        std::to_string(Health));
    }
    characterRegistry.enter(object(), *this);
}

// Back to the designer values, alive: a reactivated character is scaled again from them.
void CharacterHealth::onDisable() {
    Health = tempMaxHp;
    MaxHealth = designerMaxHealth;
    _isDead = false;
    characterRegistry.leave(object(), *this);
}

// ------------------------------------------------------------------------------------ damage

void CharacterHealth::Deal(float amount, engine::SceneObject* sender, const engine::Hit& /*raycastHit*/) {
    if (Health < 1 || !IsTakingDamage) return;
    ShowDamageNumber();

    if (engine::Random::value() <= hitReactionChance) {
        if (_animatorComponent) _animatorComponent->fire("Hit");
        hitLayerWeight = 1.0f;
    }

    Health = wholeWithin(static_cast<float>(Health) - amount * DamageMultiplier, MaxHealth);
    if (sender) {
        // Damage with a sender never kills, and never leaves a character at 0 that no death
        // steps would ever take away.
        Health = std::max(Health, 1);
        return;
    }
    if (Health <= 0) Die();
    if (static_cast<float>(Health) <= lowHealthThreshhold) onLowhealthEvent.raise();
}

// The number shown is not the damage: a random whole number 10..69 beside the character.
void CharacterHealth::ShowDamageNumber() {
    DamageKillTextsController* texts = DamageKillTextsController::instance.get();
    if (!texts) return;
    const float side = engine::Random::range(numberSideMin, numberSideMax);
    const int number = engine::Random::range(numberMin, numberMax);
    if (!texts->damageNumber) return;
    engine::FloatingNumbers* numbers = texts->find<engine::FloatingNumbers>();
    if (!numbers) return;
    numbers->spawn(transform().position() + engine::Vector3::up() * numberHeight + engine::Vector3::right() * side,
                   number);
}

void CharacterHealth::Die() {
    _isDead = true;  // no regeneration brings a killed character back
    if (dieSound) dieSound->play();
    if (Level::instance) ++Level::totalKills;

    const GameEffectsController* director = GameEffectsController::instance.get();
    const bool finishArmed = director && director->playLastMagAnimation;
    if (!(ExternalTarget && finishArmed)) {
        onDieEvent.raise();
        ShowKillBadge();
        PlayDieSound();
        if (HealthBar* bar = find<HealthBar>()) bar->RemoveHealthBar();
    }

    callLater("MDisable", disableDelay);
    SwitchOffColliders();
    if (DestroyedObject) {
        engine::create(*DestroyedObject, transform().position(), transform().rotation());
        object().setActive(false);  // its disable restores Health
    }
}

void CharacterHealth::ShowKillBadge() {
    KillEffectController* badges = KillEffectController::instance.get();
    if (!badges || find<DrumBlast>() || GameEffectsController::isPlayingFinalBullet) return;
    if (!isHeadshot) {
        badges->ShowKillEffect();
        return;
    }
    badges->ShowHeadKillEffect();
    if (!ExternalTarget && Level::instance) ++Level::headShots;
}

void CharacterHealth::SwitchOffColliders() {
    std::vector<engine::Collider*> colliders;
    object().findAllInChildren(colliders);
    for (engine::Collider* collider : colliders)
        if (collider->enabled()) collider->setEnabled(false);
}

void CharacterHealth::MDisable() {
    const GameEffectsController* director = GameEffectsController::instance.get();
    if (director && !director->playLastMagAnimation) engine::destroy(object(), removeDelay);
}

// ------------------------------------------------------------------------------------ late step

void CharacterHealth::onLateFrame() {
    if (_isDead) return;
    const float dt = engine::frameTime();
    Health = wholeWithin(static_cast<float>(Health) + Regeneration * dt, MaxHealth);
    if (!UseHitReaction || !_animatorComponent) return;
    hitLayerWeight = std::clamp(hitLayerWeight - dt, 0.0f, 1.0f);
    if (hitLayer >= 0 && hitLayer < _animatorComponent->layerCount())
        _animatorComponent->setLayerWeight(hitLayer, hitLayerWeight);
}

// ------------------------------------------------------------------------------------ operations

void CharacterHealth::Heal(float amount) { Health = wholeWithin(static_cast<float>(Health) + amount, MaxHealth); }

void CharacterHealth::OnDead() {
    _isDead = true;
    Health = 0;
}

void CharacterHealth::OnResurrect() {
    _isDead = false;
    Health = std::max(Health, 0);
}

void CharacterHealth::PlayDieSound() {
    engine::AudioSource* source = find<engine::AudioSource>();
    if (!source || dieSounds.empty()) return;
    source->clip = *engine::Random::pick(dieSounds);
    source->play();
}

void CharacterHealth::ShowBloodSpatter() {
    if (BloodSpatter* spatter = object().findInChildren<BloodSpatter>()) spatter->ShowBloodSpatter();
}

void CharacterHealth::UpdateHealthBar() {
    ++takeDamageCounter;
    if (takeDamageCounter % bloodSfxEvery == 0 && deathBloodSfx) deathBloodSfx->play();
    // Without a divisor the width would be meaningless: it stays.
    if (!healthBar || totalHealth <= 0.0f) return;
    healthBar->setSizeKeepingAnchors(0, originalBarScale * static_cast<float>(Health) / totalHealth);
}
