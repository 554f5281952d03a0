#include "missions/coverplayer/Health.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/render/camera.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/testing/CoverScene.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace cover_health_test {

// Counts the death events of a health, as the mission's failure panel would receive them.
class HealthDeathCounter : public engine::Behaviour {
    ENGINE_COMPONENT(HealthDeathCounter, engine::Behaviour)

public:
    void Died() { ++deaths; }
    int deaths = 0;
};

}  // namespace cover_health_test

ENGINE_METHODS(cover_health_test::HealthDeathCounter, Died)

namespace {

using cover_health_test::HealthDeathCounter;
using cover_test::CoverScene;

// The cover player's health reaches the HUD: at start its full health of itself (not the HUD's
// placeholder numbers), and after every hit the health left with the hurt flash, also while the
// player is invincible (the health then stays).
TEST(CoverHealth, TheHudShowsTheHealthAtStartAndAfterEachHit) {
    struct Case {
        const char* name;
        bool invincible;
        float damage;
        float left;
        const char* shown;
        float fill;
    };
    for (const Case& c : {Case{"hit", false, 30.0f, 70.0f, "70", 0.7f},
                          Case{"invincible", true, 30.0f, 100.0f, "100", 1.0f},
                          Case{"past zero", false, 130.0f, -30.0f, "-30", -0.3f}}) {
        SCOPED_TRACE(c.name);
        CoverScene s;  // the rig's player starts with 100
        GamePlayUIController& hud = *GamePlayUIController::instance;
        Health& health = s.health();
        EXPECT_FLOAT_EQ(health.maxHealth, 100.0f);
        EXPECT_FLOAT_EQ(health.defaultHealth, 100.0f);
        EXPECT_EQ(hud.currentHealthTxt->text, "100");
        EXPECT_EQ(hud.maxHealthTxt->text, "/100");
        EXPECT_FLOAT_EQ(hud.healthBarImage->fillAmount(), 1.0f);

        s.frames(60);  // the start's flash is over
        ASSERT_FALSE(hud.hurtEffectUI->isPlaying());
        health.Invincible = c.invincible;
        health.Takedamage(c.damage);
        EXPECT_FLOAT_EQ(health.health, c.left);
        EXPECT_EQ(hud.currentHealthTxt->text, c.shown);
        EXPECT_EQ(hud.maxHealthTxt->text, "/100");
        EXPECT_NEAR(hud.healthBarImage->fillAmount(), std::max(c.fill, 0.0f), 1e-5f);
        EXPECT_TRUE(hud.hurtEffectUI->isPlaying());
    }
}

// A real hit plays the hurt sound flat on the next pooled sound and shakes the camera through the
// weapon hub (gain 0.5 for 0.5 s); a hit on an invincible player, or without a hurt sound, does
// neither.
TEST(CoverHealth, AHitWithAHurtSoundPlaysItAndShakesTheCamera) {
    struct Case {
        const char* name;
        bool invincible;
        bool withSound;
        bool reacts;
    };
    for (const Case& c : {Case{"hit", false, true, true}, Case{"invincible", true, true, false},
                          Case{"no hurt sound", false, false, false}}) {
        SCOPED_TRACE(c.name);
        CoverScene s("CoverRifleLevel", {}, "CoverWeaponTest");
        s.frames(30);  // the pools are filled
        WeaponControl& weapons = s.weapons();
        ASSERT_TRUE(weapons.firingCamera);
        weapons.firingCamera->noiseAmplitudeGain = 0.0f;
        weapons.currentShakeTime = 0.0f;
        const auto& sounds =
            ImpactsPoolManager::instance->objRegistry[static_cast<size_t>(ImpactObjects::AudioSources)].pooledObjs;
        ASSERT_FALSE(sounds.empty());
        for (const auto& o : sounds) o->setActive(false);

        Health& health = s.health();
        health.Invincible = c.invincible;
        if (c.withSound) health.hurtSFX = engine::AudioClip::find("PlayerPainLittle");
        health.Takedamage(10.0f);

        const auto played = std::find_if(sounds.begin(), sounds.end(), [](const auto& o) { return o->activeSelf(); });
        ASSERT_EQ(played != sounds.end(), c.reacts);
        EXPECT_FLOAT_EQ(weapons.firingCamera->noiseAmplitudeGain, c.reacts ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(weapons.currentShakeTime, c.reacts ? 0.5f : 0.0f);
        if (!c.reacts) continue;
        const engine::AudioSource& source = *(*played)->find<engine::AudioSource>();
        EXPECT_EQ(source.clip.name(), "PlayerPainLittle");
        EXPECT_FLOAT_EQ(source.spatialBlend, 0.0f);
        EXPECT_FLOAT_EQ(source.volume(), 1.0f);
    }
}

// Alive means at least 1 hit point: 1 is alive, 0.99 is dead, with the animator's "Dead" bool and
// root motion following.
TEST(CoverHealth, OneHitPointIsAliveAndLessIsDead) {
    struct Case {
        float health;
        bool alive;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.99f, false}}) {
        SCOPED_TRACE(c.health);
        CoverScene s;
        Health& health = s.health();
        s.animator().setRootMotion(false);
        health.health = c.health;
        s.frame();
        EXPECT_EQ(health.alive, c.alive);
        EXPECT_EQ(health.deadTriggered, !c.alive);
        EXPECT_EQ(s.animator().getBool("Dead"), !c.alive);
        EXPECT_EQ(s.animator().rootMotion(), !c.alive);
    }
}

// The death event is raised once, on the first dead frame. A carrier that can respawn comes back
// 5 s of scaled time after it died, at the respawn point with its full health, and a second death
// raises nothing; one that cannot stays dead.
TEST(CoverHealth, TheDeathEventComesOnceAndARespawnFollowsFiveScaledSecondsLater) {
    for (const bool canRespawn : {true, false}) {
        SCOPED_TRACE(canRespawn ? "can respawn" : "cannot respawn");
        CoverScene s;
        Health& health = s.health();
        HealthDeathCounter& counter = s.world.spawnObject("DeathListener")->add<HealthDeathCounter>();
        health.onDeathEvent.bind(counter, "Died");
        engine::Ref<engine::SceneObject> point = s.world.spawnObject("RespawnPoint");
        point->transform().setPositionAndRotation({4.0f, 0.0f, -3.0f},
                                                  engine::Quaternion::fromEuler({0.0f, 90.0f, 0.0f}));
        health.RespawnLocation = point->transform();
        health.canRespawn = canRespawn;
        engine::setTimeScale(0.5f);

        health.Takedamage(150.0f);
        s.frame();
        EXPECT_FALSE(health.alive);
        EXPECT_EQ(counter.deaths, 1);
        s.frames(580);  // 4.83 s of scaled time
        EXPECT_FALSE(health.alive);
        EXPECT_EQ(counter.deaths, 1);
        s.frames(40);  // past 5 s
        EXPECT_EQ(health.alive, canRespawn);
        EXPECT_EQ(counter.deaths, 1);
        if (!canRespawn) {
            EXPECT_FLOAT_EQ(health.health, -50.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(health.health, 100.0f);
        EXPECT_LT((s.player().transform().position() - engine::Vector3{4.0f, 0.0f, -3.0f}).magnitude(), 0.05f);
        EXPECT_NEAR(s.player().transform().rotation().eulerAngles().y, 90.0f, 1.0f);
        EXPECT_FALSE(health.isPending("Respawn"));  // the later requests died with the revival

        health.Takedamage(200.0f);
        s.frames(3);
        EXPECT_FALSE(health.alive);
        EXPECT_TRUE(health.deadTriggered);
        EXPECT_EQ(counter.deaths, 1);
    }
}

// A medic kit gives 100 whatever the maximum (the bar shows full, the numbers the rest) and
// takes the medic hint away once above its threshold; hits below the threshold show it.
TEST(CoverHealth, AMedicKitHealsPastFullAndTheHintFollowsTheThreshold) {
    CoverScene s;
    GamePlayUIController& hud = *GamePlayUIController::instance;
    Health& health = s.health();
    engine::Ref<engine::SceneObject> hint = s.world.spawnObject("MedicHint");
    hint->setActive(false);
    health.MedicNotification = hint;
    health.minimumHealthThershold = 30.0f;

    health.Takedamage(50.0f);
    EXPECT_FALSE(hint->activeSelf());  // 50 is not below 30
    health.GenerateHealth();
    EXPECT_FLOAT_EQ(health.health, 150.0f);
    EXPECT_EQ(hud.currentHealthTxt->text, "150");
    EXPECT_EQ(hud.maxHealthTxt->text, "/100");
    EXPECT_FLOAT_EQ(hud.healthBarImage->fillAmount(), 1.0f);

    health.Takedamage(130.0f);
    EXPECT_TRUE(hint->activeSelf());  // 20
    health.GenerateHealth();
    EXPECT_FLOAT_EQ(health.health, 120.0f);
    EXPECT_FALSE(hint->activeSelf());
}

// The restocker's regeneration gives a point per second and stops at 70, whatever the maximum.
TEST(CoverHealth, TheRestockerRegeneratesOnlyUpToSeventy) {
    struct Case {
        float from;
        float maxHealth;
        float low, high;  // where 15 s of regeneration leave the health
    };
    for (const Case& c : {Case{60.0f, 100.0f, 70.0f, 70.0f + 1.0f / 60.0f}, Case{60.0f, 200.0f, 70.0f, 70.0f + 1.0f / 60.0f},
                          Case{80.0f, 100.0f, 80.0f, 80.0f}, Case{69.0f, 100.0f, 70.0f, 70.0f + 1.0f / 60.0f}}) {
        SCOPED_TRACE(c.from);
        CoverScene s;
        Health& health = s.health();
        health.maxHealth = c.maxHealth;
        health.health = c.from;
        for (int i = 0; i < 120; ++i) {
            s.frame();
            health.HealthGenerate();
        }
        if (c.from < 70.0f) {
            EXPECT_NEAR(health.health, std::min(c.from + 2.0f, 70.0f + 1.0f / 60.0f), 0.05f);  // 1 point a second
        }
        for (int i = 0; i < 900; ++i) {
            s.frame();
            health.HealthGenerate();
        }
        EXPECT_GE(health.health, c.low);
        EXPECT_LE(health.health, c.high);
    }
}

// The grey-out: nothing above the start percentage, then (1 − health / threshold) × gain up to a
// fully grey screen; with the grey-out off the filter is left alone.
TEST(CoverHealth, TheScreenGreysOutFromTheStartPercentageDown) {
    struct Case {
        const char* name;
        float health;
        float startPercentage;
        float intensity;
        bool show;
        float fade;
    };
    for (const Case& c : {Case{"above", 40.0f, 30.0f, 2.0f, true, 0.0f},
                          Case{"at the threshold", 30.0f, 30.0f, 2.0f, true, 0.0f},
                          Case{"a third below", 20.0f, 30.0f, 2.0f, true, 2.0f / 3.0f},
                          Case{"half the threshold", 15.0f, 30.0f, 2.0f, true, 1.0f},
                          Case{"half with gain 1", 15.0f, 30.0f, 1.0f, true, 0.5f},
                          Case{"dead", -10.0f, 30.0f, 2.0f, true, 1.0f},
                          Case{"zero threshold, dead", 0.0f, 0.0f, 2.0f, true, 1.0f},
                          Case{"zero threshold, alive", 50.0f, 0.0f, 2.0f, true, 0.0f},
                          Case{"off", 15.0f, 30.0f, 2.0f, false, 0.25f}}) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        Health& health = s.health();
        auto& grey = s.camera().object().add<engine::GrayscaleFilter>();
        grey.setFade(0.25f);
        health.GrayScaleComponent = grey;
        health.grayScaleStartPercentage = c.startPercentage;
        health.grayScaleIntensity = c.intensity;
        health.showGrayScale = c.show;
        health.health = c.health;
        s.frame();
        EXPECT_NEAR(grey.fade(), c.fade, 1e-5f);
        if (c.show) {
            EXPECT_FLOAT_EQ(health.currentHealthPerc, c.health);  // of a default 100
        }
    }
}

// The melee hurt reaction: the "Hurt" trigger (the rig's "BZWep" curve reads 0 off the launcher),
// never while invincible.
TEST(CoverHealth, TheHurtReactionFiresUnlessInvincible) {
    for (const bool invincible : {false, true}) {
        SCOPED_TRACE(invincible ? "invincible" : "plain");
        CoverScene s;
        Health& health = s.health();
        ASSERT_EQ(s.animator().getFloat("BZWep"), 0.0f);
        health.Invincible = invincible;
        health.TakedamageReact();
        EXPECT_EQ(s.animator().getBool("Hurt"), !invincible);
    }
}

}  // namespace
