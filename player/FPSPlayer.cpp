/*
 * Runs the player's life and per-frame state: health, hunger and thirst, death and respawn, pause
 * and slow motion, aiming, and the ray that finds usable objects. onStart gathers the other
 * components and the starting values that later code measures against. The frame update then works
 * through these areas one after another, and the late update places the aim point once movement is
 * done. Damage and starvation both lead to Die, which is locked by a flag until ResetPlayer clears
 * it. Component references may be empty, and the steps that need one are then skipped.
 */
#include "player/FPSPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCRegistry.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "player/AmmoPickup.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HealthPickup.h"
#include "player/HealthText.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/LevelLoadFade.h"
#include "player/MainMenu.h"
#include "player/PainFade.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/GameManagerController.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WeaponPickup.h"
#include "player/ZirObjectPool.h"

// Die, ShowKiller and ResetPlayer are also called by name further down, so renaming one means
// changing the string at the call as well as this list.
ENGINE_EXECUTION_ORDER(FPSPlayer, -30)
ENGINE_METHODS(FPSPlayer, ApplyDamageMessage, RegenerateHealth, UpdateHunger, UpdateThirst, Die, ShowKiller,
               DelayedReset, ResetPlayer, ActivateBulletTime, UpdateHitTime, UpdateHitmarker, RestartMap)
ENGINE_FIELDS(FPSPlayer, hitPoints, maximumHitPoints, invulnerable, bulletTimeActive, restarting, zoomed,
              canBackstab, attacker, GrayScaleComponent, blockParticles, otherfx, hitmarkfx, TPSDeathModel,
              FinalDealthCam, mainVirtualCamera, PlayerTPSBodyMeshes, healthTexts, hungerTexts, thirstTexts,
              painFadeObj, levelLoadFadeObj, crosshairUiImage, hitmarkerUiImage, multiplayerUI, helpTextObj,
              waveTextObj, warmupTextObj, mainCamObj, InputComponent, FPSWalkerComponent, IronsightsComponent,
              MouseLookComponent, MainMenuComponent, CameraControlComponent, PlayerWeaponsComponent,
              WeaponEffectsComponent, NPCRegistryComponent, onPlayerDamageEvent, onPlayerDeathEvents)

namespace {
// Objects the use ray picks up or activates carry this tag.
const bool usableTagDefined = (engine::Tags::define("Usable"), true);
// The surfaces that choose impact effects, sounds and bullet marks; "PickUp" also keeps marks off.
const bool surfaceTagsDefined = [] {
    // The loop runs as a side effect of initialising the constant, so the tags are defined during
    // static initialisation and not by a player's start.
    for (const char* surface : {"Dirt", "Metal", "Wood", "Stone", "Flesh", "Glass", "Water", "PickUp"})
        engine::Tags::define(surface);
    return true;
}();
}  // namespace

namespace {
const engine::Color red{1, 0, 0, 1};
const engine::Color yellow{1, 0.92156863f, 0.015686275f, 1};

// Depth-first search that does not test `t` itself. A child is compared before its own
// descendants, and the first match wins, so a match deep under the first child beats a direct
// child that comes later. Returns null when nothing matches.
engine::Transform* findBelow(engine::Transform& t, std::string_view name) {
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        engine::Transform& c = t.child(i);
        if (c.name() == name) return &c;
        if (engine::Transform* deeper = findBelow(c, name)) return deeper;
    }
    return nullptr;
}

// A named bone below `root`, or `root` itself when the body has no such bone.
engine::Ref<engine::Transform> boneOr(engine::Transform& root, std::string_view bone) {
    engine::Transform* found = findBelow(root, bone);
    return found ? found : &root;
}

}  // namespace

void FPSPlayer::onStart() {
    // The children are detached before the root is destroyed; otherwise the player, being one of
    // them, would be destroyed with it.
    if (removePrefabRoot)
        if (engine::SceneObject* root = transform().parentObject()) {
            root->transform().detachChildren();
            engine::destroy(*root);
        }
    InputComponent = find<InputControlFPS>();
    FPSWalkerComponent = find<FPSRigidBodyWalker>();
    IronsightsComponent = find<Ironsights>();
    // The camera object leads to the rest: camera control sits on it, mouse look and the menu on
    // its parent, and the weapons on camera control's weaponObj. The grayscale, weapons, weapon
    // effects and NPC registry references keep a value set beforehand; the others found here are
    // overwritten by the lookup.
    if (mainCamObj) {
        CameraControlComponent = mainCamObj->find<PlayerCameraControl>();
        if (engine::SceneObject* parent = mainCamObj->transform().parentObject())
        {
            MouseLookComponent = parent->find<SmoothMouseLook>();
            MainMenuComponent = parent->find<MainMenu>();
        }
        if (!GrayScaleComponent) GrayScaleComponent = mainCamObj->find<engine::GrayscaleFilter>();
    }
    if (CameraControlComponent && CameraControlComponent->weaponObj) {
        if (!PlayerWeaponsComponent) PlayerWeaponsComponent = CameraControlComponent->weaponObj->find<PlayerWeapons>();
        if (!WeaponEffectsComponent) WeaponEffectsComponent = CameraControlComponent->weaponObj->find<WeaponEffects>();
    }
    if (!NPCRegistryComponent)
        if (engine::SceneObject* manager = engine::findObject("NPC Manager")) NPCRegistryComponent = manager->find<NPCRegistry>();

    // PainColor, the base colour of later damage flashes, is read from the overlay's own image.
    // The object is left off afterwards, and painFlash switches it on again when needed.
    if (painFadeObj) {
        painFadeObj->setActive(true);
        if (auto* image = painFadeObj->find<engine::Image>()) PainColor = image->color;
        painFadeObj->setActive(false);
    }
    if (MainMenuComponent) MainMenuComponent->setEnabled(false);

    // The first two sound sources: effects and the hit marker, both heard flat.
    std::vector<engine::AudioSource*> sources;
    object().findAll<engine::AudioSource>(sources);
    for (std::size_t i = 0; i < sources.size() && i < 2; ++i) sources[i]->spatialBlend = 0.0f;
    if (!sources.empty()) otherfx = sources[0];
    if (sources.size() > 1) hitmarkfx = sources[1];

    engine::setTimeScale(1.0f);
    // The step taken here belongs to time scale 1. updateBulletTime multiplies this stored value
    // and not the current step, so the scaling does not build up from frame to frame.
    initialFixedTime = engine::fixedStep();
    usePressTime = 0.0f;
    // Putting the last release 8 s in the past keeps the tap test in updateUseRay from passing on
    // the first press: a press at 5 s is 13 s after that release, far over the 0.4 s limit.
    useReleaseTime = -8.0f;

    constexpr int ignoredPairs[][2] = {{11, 12}, {12, 12}, {8, 2}, {8, 13}, {8, 12}, {8, 11}, {8, 10}};
    for (const auto& pair : ignoredPairs) engine::Physics::setLayersCollide(pair[0], pair[1], false);

    if (levelLoadFadeObj && levelLoadFadeObj->activeInHierarchy())
        if (auto* fade = levelLoadFadeObj->find<LevelLoadFade>()) fade->FadeAndLoadLevel(engine::Color{0, 0, 0, 1}, 2.0f, true);

    if (helpTextObj) helpTextObj->setActive(showHelpText);
    pickupReticleColor.a = 0.95f;
    if (crosshairUiImage) {
        crosshairUiImage->sprite = aimingReticle;
        // Saved before a disabled crosshair is made transparent, so the stored colour keeps the
        // original alpha.
        initialReticleColor = crosshairUiImage->color;
        if (!crosshairEnabled) crosshairUiImage->color.a = 0.0f;
    }
    if (hitmarkerUiImage) hitmarkerUiImage->setEnabled(false);
    // The wave counters belong to the wave mode only; any other stored value hides them.
    const bool waveMode = engine::Prefs::getInt("Game Type", 0) == 2;
    if (waveTextObj) waveTextObj->setActive(waveMode);
    if (warmupTextObj) warmupTextObj->setActive(waveMode);
    refreshHealthLabels();
    GamePlayUIController::onLateArrival.add(*this, &FPSPlayer::showOnLateHud);
    for (auto& l : hungerTexts) if (l) l->object().setActive(usePlayerHunger);
    for (auto& l : thirstTexts) if (l) l->object().setActive(usePlayerThirst);
    pushHealthBar(true);

    // updateGrayscale measures health against this value, which is the health at the start and not
    // maximumHitPoints.
    defaultHitpoints = hitPoints;
    if (engine::Camera* cam = mainCamera()) defaultCamFar = cam->farClip;
    // These materials carry the glow shown while the player is invincible after a respawn.
    for (auto& r : PlayerTPSBodyMeshes)
        if (r) for (const auto& m : r->ownMaterials()) materialsList.push_back(m);
}

engine::Camera* FPSPlayer::mainCamera() const { return mainCamObj ? mainCamObj->find<engine::Camera>() : nullptr; }

void FPSPlayer::playOnce(const engine::AudioClip& clip) {
    if (clip && otherfx) otherfx->playOnce(clip, 1.0f);
}

// The number shown is rounded but the colour follows the exact health: 25.4 is shown as 25 and is
// still yellow, because red starts at 25.0 and below. Above 40 the label keeps its own colour.
void FPSPlayer::refreshHealthLabels() {
    const float shown = static_cast<float>(engine::roundToInt(hitPoints));
    for (auto& l : healthTexts) {
        if (!l) continue;
        const engine::Color c = hitPoints <= 25.0f ? red : (hitPoints <= 40.0f ? yellow : l->textColor);
        l->Show(shown, c);
    }
}

void FPSPlayer::pushHealthBar(bool adjust) {
    // A scene without a HUD logs once and plays on.
    GamePlayUIController* hud = GamePlayUIController::instance.find();
    if (!hud) return;
    hud->UpdateHealthBar(hitPoints, maximumHitPoints);
    // The first argument is a ratio, so 30 of 120 hit points gives 0.25. A maximum of 0 gives 0
    // instead of a division by zero.
    if (adjust) hud->AdjustHealthBar(maximumHitPoints != 0.0f ? hitPoints / maximumHitPoints : 0.0f, hitPoints, maximumHitPoints);
}

void FPSPlayer::painFlash(engine::Color color) {
    if (!painFadeObj) return;
    // The overlay is off between flashes, so it is switched on before the fade is started on it.
    painFadeObj->setActive(true);
    if (auto* fade = painFadeObj->find<PainFade>()) fade->FadeIn(color, 0.75f);
}

// Entry point for damage that arrives as a list of values: a number, a transform or nothing, and a
// flag for melee. The kinds are checked before a value is used, and a list that does not fit is
// logged and costs no health. A component reference that points to nothing counts as no attacker,
// while one that points to something other than a transform is rejected.
void FPSPlayer::ApplyDamageMessage(const std::vector<engine::Value>& args) {
    using engine::ValueKind;
    const bool ok = args.size() == 3 &&
                    (args[0].kind() == ValueKind::Float || args[0].kind() == ValueKind::Int) &&
                    (args[1].kind() == ValueKind::None || args[1].kind() == ValueKind::Component) &&
                    args[2].kind() == ValueKind::Bool;
    engine::Ref<engine::Transform> from;
    if (ok && args[1].kind() == ValueKind::Component) {
        auto* c = dynamic_cast<engine::Transform*>(args[1].asRef().object());
        if (!c && args[1].asRef()) {
            engine::logError("ApplyDamageMessage: the attacker is not a transform");
            return;
        }
        from = c;
    }
    if (!ok) {
        engine::logError("ApplyDamageMessage: expected {damage, attacker, melee}");
        return;
    }
    ApplyDamage(args[0].asFloat(), from, args[2].asBool());
}

// The order of the steps matters. The attacker is stored first because Die and ShowKiller use it;
// a block lowers the damage before it is subtracted; the sound is chosen from the health that
// remains; and the camera kick reads blockState before it is cleared near the end.
void FPSPlayer::ApplyDamage(float damage, engine::Ref<engine::Transform> from, bool isMeleeAttack) {
    if (IsDead()) {
        // The killer shown later stays the one that killed.
        if (!showHpUnderZero) hitPoints = 0.0f;
        return;
    }
    attacker = from;
    onPlayerDamageEvent.raise();
    if (zoomed) {
        if (engine::CameraShake* shaker = engine::CameraShake::instance()) {
            shaker->rotationInfluence = shakeRotation;
            shaker->burst(shakeIntensity, 0.0f, shakeFadeInTime, shakeOutTime);
        }
    }

    WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    const bool blockingWeapon = weapon && weapon->zoomIsBlock;
    // A block needs a known attacker, so damage passed on by HealPlayer cannot be blocked. The
    // weapon must also be past its own last use: with shootStartTime 10 and fireRate 0.5, blocking
    // works after 10.5.
    if (from && weapon && weapon->zoomIsBlock && weapon->blockDefenseAmt > 0.0f && zoomed &&
        (!weapon->onlyBlockMelee || isMeleeAttack) && engine::time() > weapon->shootStartTime + weapon->fireRate) {
        const engine::Vector3 toAttacker = from->position() - transform().position();
        const float distance = toAttacker.magnitude();
        // An attacker at the player's own position gives a zero direction, and so a dot product of
        // 0, instead of a division by zero.
        const engine::Vector3 dir = distance < 0.00001f ? engine::Vector3{} : toAttacker * (1.0f / distance);
        // Despite the name this is a cosine: 1 straight ahead, 0 at the side, -1 behind. A
        // blockCoverage of 0.5 therefore blocks attackers less than 60 degrees off the forward
        // direction. With blockDefenseAmt 0.75, a blocked hit of 40 costs 10.
        blockAngle = engine::Vector3::dot(transform().forward(), dir);
        if (blockAngle > weapon->blockCoverage) {
            playOnce(weapon->blockSound);
            emitBlockParticles();
            blockState = true;
            damage *= 1.0f - weapon->blockDefenseAmt;
        }
    }

    // Set for an invulnerable player too, so a hit that costs no health still restarts the wait
    // before regeneration.
    timeLastDamaged = engine::time();
    if (!invulnerable) hitPoints -= damage;
    refreshHealthLabels();

    if (!blockState) {
        // Copied afresh from PainColor for each flash, so the random extra alpha does not add up
        // over several hits.
        painFadeColor = PainColor;
        painFadeColor.a += engine::Random::range(0.0f, 0.1f);
        painFlash(painFadeColor);
    }

    // gotHitTimer is the earliest time for the next cry, and it moves on when a clip was chosen.
    // The louder choice depends on the damage left after blocking or on the remaining health: a
    // hit of 10 that takes 45 down to 35 picks painBig because 35 is under 40. While the breath is
    // held, painDrown is the one candidate, blocked hit or not.
    if (engine::time() > gotHitTimer) {
        const engine::AudioClip* clip = nullptr;
        if (FPSWalkerComponent && FPSWalkerComponent->holdingBreath) {
            if (painDrown) clip = &painDrown;
        } else if (!blockState && painBig && painLittle) {
            clip = (damage > 30.0f || hitPoints < 40.0f) ? &painBig : &painLittle;
        }
        if (clip) {
            playOnce(*clip);
            gotHitTimer = engine::time() + engine::Random::range(0.5f, 0.75f);
        }
    }

    cameraKick(damage, zoomed && !blockingWeapon);

    // With hitCancelsBlock the aim is dropped, and after a successful block blockState stays set
    // until updateAimToggle sees the button released, so holding the button does not resume the
    // block. Otherwise the state is cleared at once and the next hit is judged on its own.
    if (blockingWeapon) {
        if (weapon->hitCancelsBlock) zoomed = false;
        else blockState = false;
    }
    if (IsDead()) engine::message(object(), "Die");
    pushHealthBar(true);
}

// In third person the sparks appear ahead of the player's body, half a unit up; otherwise they
// appear ahead of the camera. The emission rate is used as the size of a single burst, so a rate
// of 20 gives 20 particles at once.
void FPSPlayer::emitBlockParticles() {
    if (!blockParticles || !mainCamObj) return;
    const engine::Transform& cam = mainCamObj->transform();
    if (CameraControlComponent && CameraControlComponent->thirdPersonActive) {
        blockParticles->transform().setPosition(transform().position() + cam.forward() * blockParticlesPos +
                                                transform().up() * 0.5f);
    } else {
        const float reach = blockParticlesPos + (CameraControlComponent ? CameraControlComponent->zoomDistance +
                                                                              CameraControlComponent->currentDistance
                                                                        : 0.0f);
        blockParticles->transform().setPosition(cam.position() + cam.forward() * reach);
    }
    sparks.clear();
    blockParticles->findAllInChildren(sparks, true);
    for (engine::ParticleSystem* p : sparks) p->emit(engine::roundToInt(p->settings().rateOverTime));
}

// Turns the camera part of the way towards a random rotation, in first person. The result is
// written to the camera's local rotation and nothing here turns it back.
void FPSPlayer::cameraKick(float damage, bool zoomedNonBlocking) {
    if (!mainCamObj || (CameraControlComponent && CameraControlComponent->thirdPersonActive)) return;
    // Pushes small angles out to 50 degrees so that a kick can be felt: 12 becomes 50, -30 becomes
    // -50, 75 stays, and 0 stays 0.
    auto widen = [](int v) { return v >= 1 && v <= 49 ? 50 : (v <= -1 && v >= -49 ? -50 : v); };
    const int rx = widen(engine::Random::range(-100, 100));
    const int ry = widen(engine::Random::range(-100, 100));
    if (painScreenKickAmt <= 0.0f) return;  // no scale, no kick
    // Damage 20 with painScreenKickAmt 10 gives 0.2, which the clamp below lowers to 0.15; zoomed
    // without a blocking weapon it is about 0.067. A blocked hit uses a fixed 0.025 whatever its
    // damage. At 0.15, a random turn of 80 degrees about one axis moves the view by 12.
    float fraction = damage / (painScreenKickAmt * 10.0f);
    if (zoomedNonBlocking) fraction /= 3.0f;
    if (blockState) fraction = 0.025f;
    fraction = std::clamp(fraction, 0.0f, 0.15f);
    engine::Transform& cam = mainCamObj->transform();
    const engine::Vector3 e = cam.localRotation().eulerAngles();
    const engine::Quaternion target =
        engine::Quaternion::fromEuler(e.x - static_cast<float>(rx), e.y - static_cast<float>(ry), e.z);
    cam.setLocalRotation(engine::Quaternion::slerp(cam.localRotation(), target, fraction));
}

void FPSPlayer::RegenerateHealth(float amount) {
    // The sum is held between 0 and the maximum, so 90 + 25 with a maximum of 100 gives 100.
    hitPoints = std::clamp(hitPoints + amount, 0.0f, maximumHitPoints);
    pushHealthBar(false);
}

// Changes health in one of three ways: a sum over the maximum is cut to it, an ordinary negative
// amount becomes damage, and the rest is added directly. A dead player is left alone, so healing
// cannot bring one back; that is ResetPlayer's work.
void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
    if (IsDead()) return;
    if (hitPoints + healAmt > maximumHitPoints) {
        hitPoints = maximumHitPoints;
        engine::logError("adding " + engine::toText(healAmt) + " to Player Health");
    } else if (healAmt < 0.0f && !isHungryThirsty) {
        // The sign is turned round, so -10 becomes 10 points of damage with the usual sound, flash
        // and death check, and with no attacker.
        ApplyDamage(-healAmt, nullptr, false);
    } else {
        // Also reached by hunger and thirst losses, which arrive as negative amounts with the flag
        // set. This path sends no death message, so the caller has to check for death itself.
        hitPoints += healAmt;
    }
    pushHealthBar(false);
    refreshHealthLabels();
}

// The value counts upwards from fed to starving, so a negative amount feeds the player. The label
// keeps its colour up to 65, turns yellow up to 85 and red beyond. Storing the time here means
// that eating also restarts the interval before the next point is added.
void FPSPlayer::UpdateHunger(float amount) {
    if (IsDead()) return;
    // The clamp returns exactly the maximum once it is reached, which is what lets the starvation
    // check compare the two floats for equality.
    hungerPoints = std::clamp(hungerPoints + amount, 0.0f, maxHungerPoints);
    const float shown = static_cast<float>(engine::roundToInt(hungerPoints));
    for (auto& l : hungerTexts)
        if (l) l->Show(shown, hungerPoints <= 65.0f ? l->textColor : (hungerPoints <= 85.0f ? yellow : red));
    lastHungerTime = engine::time();
}

// Thirst works on the same rising scale as hunger, with its own maximum and timer.
void FPSPlayer::UpdateThirst(float amount) {
    if (IsDead()) return;
    thirstPoints = std::clamp(thirstPoints + amount, 0.0f, maxThirstPoints);
    const float shown = static_cast<float>(engine::roundToInt(thirstPoints));
    for (auto& l : thirstTexts)
        if (l) l->Show(shown, thirstPoints <= 65.0f ? l->textColor : (thirstPoints <= 85.0f ? yellow : red));
    lastThirstTime = engine::time();
}

void FPSPlayer::updateRegenerationAndHunger() {
    const float now = engine::time();
    // The rate is per second: 6 points per second add 0.1 in a frame of 1/60 s. HealPlayer ignores
    // the call when the player is dead.
    if (regenerateHealth && hitPoints < maxRegenHealth && now > timeLastDamaged + healthRegenDelay)
        HealPlayer(healthRegenRate * engine::frameTime(), false);

    if (usePlayerHunger) {
        for (auto& l : hungerTexts) if (l) l->object().setActive(true);
        if (now > lastHungerTime + hungerInterval) UpdateHunger(1.0f);
        // Starvation hurts only the living: a dead player is not starved again before the reset.
        if (hungerPoints == maxHungerPoints && now > lastStarveTime + starveInterval && !IsDead()) {
            // The amount is passed as healing, so a negative value is what takes health away. The
            // death check follows because HealPlayer does not make one on this path.
            HealPlayer(starveDmgAmt, true);
            painFlash(PainColor);
            if (IsDead()) engine::message(object(), "Die");
            // Starvation counts as damage for regeneration too, so healing waits for the full
            // delay after it.
            timeLastDamaged = lastStarveTime = now;
        }
    }
    if (usePlayerThirst) {
        for (auto& l : thirstTexts) if (l) l->object().setActive(true);
        if (now > lastThirstTime + thirstInterval) UpdateThirst(1.0f);
        // Equality works here because UpdateThirst clamps to exactly the maximum. The
        // living-player condition keeps a dead player from losing more health before the respawn.
        if (thirstPoints == maxThirstPoints && now > lastThirstDmgTime + thirstDmgInterval && !IsDead()) {
            HealPlayer(thirstDmgAmt, true);
            painFlash(PainColor);
            if (IsDead()) Die();
            timeLastDamaged = lastThirstDmgTime = now;
        }
    }
}

void FPSPlayer::Die() {
    // Once per life; a death during bullet time ends bullet time and still dies, so the match
    // never hangs below 1 hit point.
    if (deathSequenceRan) return;
    deathSequenceRan = true;
    bulletTimeActive = false;
    bullettimefxstate = false;
    if (FPSWalkerComponent) FPSWalkerComponent->moveSpeedMult = 1.0f;
    // Breath-holding picks the pain sound in ApplyDamage, but the death sound depends on the
    // walker's separate drowning flag.
    playOnce(FPSWalkerComponent && FPSWalkerComponent->drowning ? dieDrown : die);

    if (TPSDeathModel) {
        TPSDeathModel->setActive(true);
        engine::Transform& body = TPSDeathModel->transform();
        const bool hasBodyModel = FPSWalkerComponent && FPSWalkerComponent->PlayerCharacterComponent;
        // The death model takes the place of the visible body when there is one, since that may
        // stand apart from this object's own position.
        body.setPosition(hasBodyModel ? FPSWalkerComponent->PlayerCharacterComponent->transform().position()
                                      : transform().position());
        if (attacker) {
            const engine::Vector3 look = attacker->position() - transform().position();
            // An attacker at the player's own position gives no direction to look in, so the model
            // keeps its rotation.
            if (look.magnitude() > 0.00001f) body.setRotation(engine::Quaternion::lookRotation(look));
        }
    }
    if (FinalDealthCam) {
        FinalDealthCam->object().setActive(true);
        if (TPSDeathModel) {
            // boneOr falls back to the model's root, so a model without these bones still gives
            // the camera something to look at and follow.
            FinalDealthCam->lookAt = boneOr(TPSDeathModel->transform(), "UpperChest");
            FinalDealthCam->follow = boneOr(TPSDeathModel->transform(), "Spine");
        }
    }
    if (mainVirtualCamera) mainVirtualCamera->setEnabled(false);
    if (engine::Camera* cam = mainCamera()) cam->cullingMask = deathCamMask;

    if (FPSWalkerComponent) {
        // Clears the last movement input, so the walker is not left with a direction held at the
        // moment of death.
        FPSWalkerComponent->inputX = FPSWalkerComponent->inputY = 0.0f;
        FPSWalkerComponent->cancelSprint = true;
        if (FPSWalkerComponent->PlayerCharacterComponent)
            FPSWalkerComponent->PlayerCharacterComponent->applyRootMotion = true;
    }
    // Slot 0 is the one the aim code treats as unarmed, so the crosshair and aim-point logic sees
    // no weapon in hand.
    if (PlayerWeaponsComponent) PlayerWeaponsComponent->startRoutine(PlayerWeaponsComponent->SelectWeapon(0, false, false, false));
    onPlayerDeathEvents.raise();
    callLater("ShowKiller", 3.0f);
}

// Second stage of a death, three seconds after Die: the view moves from the player's own body to
// the attacker and the respawn sequence is started. It is skipped when the game manager has isBR
// set, and the death camera then keeps the targets Die gave it.
void FPSPlayer::ShowKiller() {
    if (GameManagerController::instance && GameManagerController::instance->isBR) return;
    if (PlayerWeaponsComponent) PlayerWeaponsComponent->SelectPrimayWeapon();
    if (multiplayerUI) multiplayerUI->ExecuteRespawnSequence();
    if (CameraControlComponent) CameraControlComponent->thirdPersonActive = true;
    if (MouseLookComponent) MouseLookComponent->rotationY = 0.0f;
    if (FinalDealthCam)
        if (auto* g = FinalDealthCam->object().find<engine::GrayscaleFilter>()) g->setEnabled(false);
    // Both grayscale filters, this one and the death camera's above, are switched off for the view
    // of the killer; ResetPlayer switches them on again.
    if (GrayScaleComponent) GrayScaleComponent->setEnabled(false);
    // Without an attacker the camera stays on the bones chosen by Die.
    if (attacker && FinalDealthCam) {
        // A killer without a humanoid skeleton (a turret) is framed by its own transform.
        FinalDealthCam->lookAt = boneOr(*attacker, "UpperChest");
        FinalDealthCam->follow = boneOr(*attacker, "Head");
    }
}

void FPSPlayer::DelayedReset() { callLater("ResetPlayer", 0.5f); }

// Prepares the next life: the camera mask, health, displays and current weapon's clip are
// restored, the death model and camera are put away, and the invincible period starts.
void FPSPlayer::ResetPlayer() {
    if (engine::Camera* cam = mainCamera()) cam->cullingMask = defaultCamMask;
    if (mainVirtualCamera) mainVirtualCamera->setEnabled(false);
    if (FinalDealthCam) {
        FinalDealthCam->object().setActive(false);
        if (auto* g = FinalDealthCam->object().find<engine::GrayscaleFilter>()) g->setEnabled(true);
    }
    // Health is restored before the bar and labels are refreshed, so they show the new value.
    hitPoints = maximumHitPoints;
    if (GrayScaleComponent) GrayScaleComponent->setEnabled(true);
    if (MouseLookComponent) MouseLookComponent->setEnabled(true);
    pushHealthBar(false);
    refreshHealthLabels();
    if (TPSDeathModel) TPSDeathModel->setActive(false);

    if (PlayerWeaponsComponent) {
        if (WeaponBehavior* w = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get())
            w->bulletsLeft = w->bulletsPerClip;
    }
    bulletTimeActive = false;
    if (PlayerWeaponsComponent && PlayerWeaponsComponent->doGiveRewardWeapon) {
        PlayerWeapons& weapons = *PlayerWeaponsComponent;
        // Cleared before the weapon is selected, so the reward is handed out on one respawn and
        // not on the next.
        weapons.doGiveRewardWeapon = false;
        weapons.startRoutine(weapons.SelectWeapon(weapons.GetSelectedWeaponIndex(weapons.rewardWeapon), false, false, false));
    }
    // Opens Die for the new life. Health is already back above, so a death after this point is a
    // new one.
    deathSequenceRan = false;
    startRoutine(ActivateInvincibleMode());
}

// Makes the player invulnerable for InvincibleTimeAfterDeath, counted in frame time. Because the
// comparison includes equality, a duration of 0 still lasts for one frame.
engine::Routine FPSPlayer::ActivateInvincibleMode() {
    InvincibleModeActive = invulnerable = true;
    float elapsed = 0.0f;
    while (elapsed <= InvincibleTimeAfterDeath) {
        co_await engine::nextFrame();
        elapsed += engine::frameTime();
    }
    // onFrame writes the glow for as long as InvincibleModeActive is set. Nothing is awaited
    // between this loop and the line that clears the flag, so the zero written here is not
    // overwritten.
    for (auto& m : materialsList) {
        intensitySinValue += engine::frameTime() * InvincibleSpeed;
        m->setFloat("_EmissionIntensity", 0.0f);
    }
    invulnerable = InvincibleModeActive = false;
}

void FPSPlayer::ActivateBulletTime(float duration) {
    // A call during bullet time is ignored, so durations neither add up nor restart.
    if (bulletTimeActive) return;
    startRoutine(BulletTime(duration));
}

// Looks at the clock every 0.1 s, so bullet time ends at the first look past the duration and not
// exactly on it. The routine changes just the flag; updateBulletTime then eases the time scale and
// plays the sounds.
engine::Routine FPSPlayer::BulletTime(float duration) {
    bulletTimeActive = true;
    const float start = engine::time();
    while (!(engine::time() > start + duration)) co_await engine::waitSeconds(0.1f);
    bulletTimeActive = false;
}

// The menu and the pause key each remember the time scale they interrupted. Opening the menu
// during slow motion at 0.4 stores 0.4 in menuTime and sets 0; closing it puts 0.4 back, so slow
// motion goes on where it was. If the game is already paused, opening the menu leaves the stored
// values alone.
void FPSPlayer::updatePause() {
    if (!InputComponent) return;
    if (InputComponent->menuPress && MainMenuComponent && MainMenuComponent->useMainMenu) {
        menuDisplayed = !menuDisplayed;
        MainMenuComponent->setEnabled(menuDisplayed);
        if (!menuDisplayed) paused = false;
        if (engine::timeScale() > 0.0f) {
            if (!paused) menuTime = engine::timeScale();
            engine::setTimeScale(0.0f);
        } else if (!paused) {
            engine::setTimeScale(menuTime);
        }
    }
    if (!InputComponent->pausePress || !pauseHidesCursor) return;
    // The toggle goes by the time scale itself and not by `paused`, so the key also resumes a game
    // stopped by the menu.
    if (engine::timeScale() > 0.0f) {
        paused = true;
        pauseTime = engine::timeScale();
        engine::setTimeScale(0.0f);
    } else {
        engine::setTimeScale(pauseTime);
        paused = false;
    }
}

// Moves the time scale towards bulletTimeSpeed or back to 1 and fits sound pitch and physics to
// it. The bullet time key flips the flag and also sets the walking speed multiplier, which is
// never less than 1 here.
void FPSPlayer::updateBulletTime() {
    if (InputComponent && InputComponent->bulletTimePress) {
        bulletTimeActive = !bulletTimeActive;
        if (FPSWalkerComponent) FPSWalkerComponent->moveSpeedMult = bulletTimeActive ? std::max(sloMoMoveSpeed, 1.0f) : 1.0f;
    }
    const float scale = engine::timeScale();
    if (otherfx) otherfx->setPitch(scale);
    if (hitmarkfx) hitmarkfx->setPitch(scale);
    // At scale 0 the game is paused, and easing from there would start it again. After RestartMap
    // the scale has to stay at the value set there.
    if (scale <= 0.0f || restarting) return;

    // The step shrinks with the scale so that physics keeps its rate in real time: at scale 0.25 a
    // step of 0.02 becomes 0.005, still 50 steps per real second.
    engine::setFixedStep(initialFixedTime * scale);
    const float step = 3.0f * engine::frameTime();
    if (bulletTimeActive) {
        // bullettimefxstate follows the flag one change behind, so the enter and exit sounds play
        // once per change however the flag was set.
        if (!bullettimefxstate) {
            playOnce(enterBulletTimeFx);
            bullettimefxstate = true;
        }
        engine::setTimeScale(engine::moveTowards(scale, bulletTimeSpeed, step));
    } else {
        if (bullettimefxstate) {
            playOnce(exitBulletTimeFx);
            if (FPSWalkerComponent) FPSWalkerComponent->moveSpeedMult = 1.0f;
            bullettimefxstate = false;
        }
        // Within 0.05 of normal speed the scale snaps to exactly 1: 0.96 becomes 1 at once, while
        // 0.9 is still eased.
        engine::setTimeScale(1.0f - std::fabs(scale) > 0.05f ? engine::moveTowards(scale, 1.0f, step) : 1.0f);
    }
}

// Turns the zoom button into the `zoomed` state, then hides the reticle if a sight has taken over
// and notes when zooming stopped. The two state flags make a press and a release act once each,
// however many frames the button stays up or down.
void FPSPlayer::updateAimToggle() {
    WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (IronsightsComponent) {
        const int mode = IronsightsComponent->zoomMode;
        // A press flips `zoomed`, and a release clears it if the button was held longer than this
        // delay. With 0 the player has to hold to aim; with 999 a release changes nothing and the
        // next press ends the aim; with 0.4 a short tap toggles and a longer hold aims until
        // release.
        zoomDelay = mode == 0 ? 0.0f : (mode == 1 ? 999.0f : 0.4f);
    }
    const float now = engine::time();
    const bool prone = FPSWalkerComponent && FPSWalkerComponent->proneMove;
    const bool canAim = InputComponent && InputComponent->zoomHold && weapon && weapon->canZoom && !blockState &&
                        !(IronsightsComponent && IronsightsComponent->reloading) && !prone &&
                        !(FPSWalkerComponent && FPSWalkerComponent->hideWeapon);
    if (canAim) {
        if (!zoomStartState) {
            zoomStart = now;
            zoomStartState = true;
            zoomEndState = false;
            // The delay is multiplied by the time scale because the clock slows with it: at scale
            // 0.5, 0.2 s of game time is 0.4 s for the player.
            if (zoomEnd - now < zoomDelay * engine::timeScale()) zoomed = !zoomed;
        }
    } else {
        // This branch also runs when aiming is interrupted, by a reload for example. That counts
        // as a release, and the end of the reload with the button still held counts as a new
        // press. blockState is cleared just when the button is really up.
        if (!(InputComponent && InputComponent->zoomHold)) blockState = false;
        if (!zoomEndState) {
            zoomEnd = now;
            zoomEndState = true;
            zoomStartState = false;
            if (now - zoomStart > zoomDelay * engine::timeScale()) zoomed = false;
        }
    }
    // Going prone ends the aim at once whatever the delay says, and leaves the flags as after a
    // release, so a button still held when the player gets up counts as a new press.
    if (prone) {
        zoomEndState = true;
        zoomStartState = false;
        zoomed = false;
    }
    // The player's own reticle goes once a sight takes over; the HUD crosshair is not this one.
    const bool firstPerson = !(CameraControlComponent && CameraControlComponent->thirdPersonActive);
    const bool reloading = IronsightsComponent && IronsightsComponent->reloading;
    const bool lookDzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
    const bool unarmed = !PlayerWeaponsComponent || PlayerWeaponsComponent->currentWeapon == 0;
    // Applies in first person with a weapon in hand. A reload hides the reticle, and so does
    // aiming with a weapon that shows no crosshair when zoomed. dzAiming keeps it visible while
    // aiming unless the weapon blocks; melee weapons that cannot block are left out altogether.
    if (crosshairVisibleState && firstPerson && weapon && !unarmed &&
        (weapon->meleeSwingDelay <= 0.0f || weapon->zoomIsBlock) &&
        (reloading || (zoomed && !weapon->showZoomedCrosshair && !(lookDzAiming && !weapon->zoomIsBlock)))) {
        if (crosshairUiImage) crosshairUiImage->setEnabled(false);
        crosshairVisibleState = false;
    }
    if (!zoomed) {
        // zoomBtnState makes zoomStopTime the first frame without zoom, not the latest one.
        if (!zoomBtnState) {
            zoomStopTime = now;
            zoomBtnState = true;
        }
    } else {
        zoomBtnState = false;
    }
}

void FPSPlayer::updateGrayscale() {
    if (!showGrayScale || !GrayScaleComponent) return;
    // No reference health or no threshold: no grayscale (instead of a division by zero).
    const float threshold = defaultHitpoints * grayScaleStartPercentage / 100.0f;
    float fade = 0.0f;
    if (threshold > 0.0f && defaultHitpoints > 0.0f && hitPoints / defaultHitpoints * 100.0f <= grayScaleStartPercentage)
        fade = 1.0f - hitPoints / threshold;
    GrayScaleComponent->setFade(std::clamp(fade, 0.0f, 1.0f));
}

// Pause comes before bullet time, so a pause begun in this frame is already seen as scale 0 and
// the easing leaves it alone.
void FPSPlayer::onFrame() {
    updateRegenerationAndHunger();
    if (InvincibleModeActive) {
        for (auto& m : materialsList) {
            intensitySinValue += engine::frameTime() * InvincibleSpeed;
            // The glow swings between 0.5 and 2.5 until ActivateInvincibleMode sets it to 0.
            m->setFloat("_EmissionIntensity", 1.5f - std::sin(intensitySinValue));
        }
    }
    updatePause();
    if (allowBulletTime) updateBulletTime();
    updateAimToggle();
    updateUseRay();
    updateGrayscale();
}

void FPSPlayer::onLateFrame() { updateAimPoint(); }

// After the frame's movement: where the weapon's aim meets the world, as a viewport point.
void FPSPlayer::updateAimPoint() {
    const WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    const bool unarmed = !weapon || PlayerWeaponsComponent->currentWeapon == 0;
    const bool lookDzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
    engine::Camera* cam = mainCamera();
    if (!(lookDzAiming || raycastCrosshair) || unarmed || !cam) {
        // The middle of the viewport, used when the aim is not tied to the weapon or there is
        // nothing to aim with.
        camCrosshairPos = {0.5f, 0.5f, 0.0f};
        return;
    }
    engine::Hit hit;
    if (engine::Physics::castRay(cam->transform().position(), lookDirection(weapon), hit, 100.0f)) {
        camCrosshairPos = cam->worldToViewport(hit.point);
    } else {
        // Nothing within 100 units was hit, so a point 200 units ahead of the weapon's origin is
        // used. The direction comes from the weapon's parent when there is one.
        const engine::Transform* pivot = weapon->transform().parent();
        const engine::Vector3 ahead = (pivot ? pivot->forward() : weapon->transform().forward()) * 200.0f;
        camCrosshairPos = cam->worldToViewport(weapon->origin + ahead);
    }
}

void FPSPlayer::showAimingIcon() {
    // Tells updateUseRay whether a pick-up icon has to be taken back. It is set before the image
    // check, so the state stays right without a crosshair image.
    crosshairTextureState = false;
    if (!crosshairUiImage) return;
    crosshairUiImage->sprite = aimingReticle;
    crosshairUiImage->color = reticleColor;
}

void FPSPlayer::showPickupIcon() {
    crosshairTextureState = true;
    if (!crosshairUiImage) return;
    crosshairUiImage->sprite = pickupTex;
    crosshairUiImage->color = pickupReticleColor;
}

// Prefers the weapon's own direction, then the camera's, then the body's. The length is tested
// first because a zero vector cannot be normalised into a direction.
engine::Vector3 FPSPlayer::lookDirection(const WeaponBehavior* weapon) const {
    if (weapon && weapon->weaponLookDirection.sqrMagnitude() > 0.0f) return weapon->weaponLookDirection.normalized();
    return mainCamObj ? mainCamObj->transform().forward() : transform().forward();
}

// The icon over a usable object: what taking it would do. A weapon the player lacks shows the swap
// icon when the inventory is full; one he has shows the item's icon only when the item gives its
// rounds and goes. Anything else, and any icon the designer left empty, is the plain hand.
const std::string& FPSPlayer::pickupIconFor(const engine::SceneObject& item) const {
    const std::string* icon = nullptr;
    if (const auto* pickup = item.findInParents<WeaponPickup>()) {
        const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
        // A negative number turns into a huge index here, so the test for zero or more has to come
        // before the index is used.
        const std::size_t slot = static_cast<std::size_t>(pickup->weaponNumber);
        const WeaponBehavior* weapon = weapons && pickup->weaponNumber >= 0 && slot < weapons->weaponOrder.size() &&
                                               weapons->weaponOrder[slot]
                                           ? weapons->weaponOrder[slot]->find<WeaponBehavior>()
                                           : nullptr;
        if (weapon && !weapon->haveWeapon && !weapon->dropWillDupe) {
            // With 10 weapons of 10 carried, a weapon that counts towards the total would have to
            // replace one; a weapon that does not count shows its own icon even then.
            const bool full = weapons->totalWeapons == weapons->maxWeapons && weapon->addsToTotalWeaps;
            icon = full && useSwapReticle ? &swapReticle : &pickup->weaponPickupReticle;
        } else if (weapon) {
            icon = pickup->removeOnUse ? &pickup->weaponPickupReticle : &noPickupReticle;
        }
    } else if (const auto* health = item.findInParents<HealthPickup>()) {
        icon = &health->healthPickupReticle;
    } else if (const auto* ammo = item.findInParents<AmmoPickup>()) {
        icon = &ammo->ammoPickupReticle;
    }
    // The result refers to a string held by the pickup or by this player, so copy it before the
    // item can be destroyed, as updateUseRay does.
    return icon && !icon->empty() ? *icon : pickupReticle;
}

// Tracks presses of the use button, casts a ray ahead and decides what is under it: an item to
// take, a companion to command, or open ground to send companions to. Every way out sets
// pickUpBtnState to whether the button was up in this frame, so the next frame can tell a new
// press from a held one.
void FPSPlayer::updateUseRay() {
    const float now = engine::time();
    const bool useHold = InputComponent && InputComponent->useHold;
    if (useHold && !useState) {
        usePressTime = now;
        // lastUseHit still holds the previous frame's hit, so this remembers what the player was
        // looking at when pressing. The item is taken later only if the ray is still on it.
        objToPickup = lastUseHit;
        useState = true;
    } else if (!useHold && useState) {
        useReleaseTime = now;
        useState = false;
    }
    if (!useHold) pressButtonUpState = false;

    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    // No use while reloading, switching weapons, carrying an object or running, nor for 0.4 s
    // after a sprint stops.
    const bool busy = (IronsightsComponent && IronsightsComponent->reloading) || (weapon && weapon->lastReload) ||
                      (PlayerWeaponsComponent && PlayerWeaponsComponent->switching) ||
                      (walker && (walker->holdingObject || (walker->canRun && walker->inputY != 0.0f) ||
                                  now < walker->sprintStopTime + 0.4f));
    if (busy || !mainCamObj) {
        canBackstab = false;
        if (crosshairTextureState) showAimingIcon();
        pickUpBtnState = !useHold;
        return;
    }

    const engine::Transform& cam = mainCamObj->transform();
    const bool thirdPerson = CameraControlComponent && CameraControlComponent->thirdPersonActive;
    engine::Vector3 origin = cam.position();
    // The third-person camera stands behind the player, so the ray starts further forward and the
    // reach is not used up on the way to the body.
    if (thirdPerson)
        origin = origin + cam.forward() * (CameraControlComponent->zoomDistance + CameraControlComponent->currentDistance + 0.5f);
    const engine::Vector3 direction = thirdPerson ? cam.forward() : lookDirection(weapon);
    const float reach = reachDistance + (walker ? walker->playerHeightMod : 0.0f);
    engine::Hit hit;
    if (!engine::Physics::castRay(origin, direction, hit, reach, {rayMask})) {
        lastUseHit = nullptr;
        canBackstab = false;
        if (crosshairTextureState) showAimingIcon();
        // Orders to the following companions, at most every half second. The order ray sees what
        // the use ray sees, so an order never passes through a wall to the ground behind it.
        if (now > moveCommandedTime + 0.5f) {
            engine::Hit ground;
            if (engine::Physics::castRay(cam.position(), direction, ground, 500.0f, {rayMask}) &&
                ground.object && ground.object->layer() == 0 && useHold && pickUpBtnState) {
                if (NPCRegistryComponent) NPCRegistryComponent->MoveFolowingNpcs(ground.point);
                moveCommandedTime = now;
                pickUpBtnState = false;
            }
        }
        pickUpBtnState = !useHold;
        return;
    }

    lastUseHit = hit.collider;
    engine::SceneObject* target = hit.object.get();
    // The hit may be a single body part, in which case its LocationDamage leads to the character
    // that owns it.
    AIMotorController* character = target ? target->find<AIMotorController>() : nullptr;
    if (!character && target)
        if (LocationDamage* part = target->find<LocationDamage>()) character = part->AIComponent.get();
    AIComponent = character;
    // A backstab needs a melee weapon and a living character that has the player behind it.
    canBackstab = weapon && weapon->meleeSwingDelay > 0.0f && target && target->layer() == 13 && character &&
                  character->playerIsBehind && character->CharacterDamageComponent &&
                  character->CharacterDamageComponent->hitPoints > 0.0f;

    if (target && target->compareTag("Usable")) {
        // A tap of under 0.4 s on the same object, taken on the frame after the release.
        if (pickUpBtnState && usePressTime - useReleaseTime < 0.4f && now < usePressTime + 0.4f &&
            objToPickup == hit.collider) {
            // Press at 10.0, release at 10.2, next frame at 10.22: the button was up in the frame
            // before, 10.0 - 10.2 is under 0.4, and 10.22 is before 10.4, so the item is taken.
            // Both messages go out, the first with the player's object as its argument.
            engine::messageUp(*target, "PickUpItem", engine::Value(engine::Ref<engine::SceneObject>(&object())));
            engine::messageUp(*target, "ActivateObject");
            pickUpBtnState = false;
            if (FPSWalkerComponent) FPSWalkerComponent->cancelSprint = true;
            // An old press time and an empty target keep the same tap from taking the item again
            // in the next frame.
            usePressTime = -8.0f;
            objToPickup = nullptr;
        } else {
            pickupTex = pickupIconFor(*target);
            showPickupIcon();
        }
    } else {
        objToPickup = nullptr;
        if (character && target->layer() == 13 && character->factionNum == 1 && character->followOnUse &&
            character->enabled()) {
            showPickupIcon();
            // True in the first frame of a press, so holding the button gives one command and not
            // one per frame.
            if (useHold && pickUpBtnState) {
                character->CommandNPC();
                if (FPSWalkerComponent) FPSWalkerComponent->cancelSprint = true;
            }
        } else if (character || crosshairTextureState) {
            // A character that takes no orders sets the aiming look every frame; anything else
            // only takes back a pick-up icon.
            showAimingIcon();
        }
    }
    pickUpBtnState = !useHold;
}

// Records a hit and lets UpdateHitmarker play one sound for it.
void FPSPlayer::UpdateHitTime() {
    hitTime = engine::time();
    hitMarkerState = false;
}

void FPSPlayer::UpdateHitmarker() {
    const float now = engine::time();
    // With a hit at 5.00, a call at 5.05 plays the sound, one at 5.08 finds it already played, and
    // a first call at 5.20 comes too late. A melee weapon leaves below without marking the hit as
    // played.
    if (hitMarkerState || now > hitTime + 0.1f) return;
    WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    if (weapon && weapon->meleeSwingDelay > 0.0f) return;
    if (hitMarker) PlayAudioAtPos::PlayClipAt(hitMarker, transform().position(), 1.0f, 0.0f, pitch, 1.0f, 100.0f);
    engine::logInfo("Playing hit marker");
    hitMarkerState = true;
}

// The time scale goes back to 1 first, so a restart from the pause menu does not begin with time
// stopped.
void FPSPlayer::RestartMap() {
    engine::setTimeScale(1.0f);
    if (levelLoadFadeObj)
        if (auto* fade = levelLoadFadeObj->find<LevelLoadFade>()) fade->FadeAndLoadLevel(engine::Color{0, 0, 0, 1}, 1.2f, false);
    // Keeps updateBulletTime from changing the time scale or the physics step while the level
    // fades out.
    restarting = true;
    if (FPSWalkerComponent) FPSWalkerComponent->cancelSprint = true;
    if (PlayerWeaponsComponent)
        if (WeaponBehavior* w = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get()) w->shooting = false;
}
