/*
 * Puts CharacterHealth through hits, deaths, activation and its late step, and checks what each
 * leaves behind. The first two tests use a bare world with one spawned character; the later ones
 * build a MissionScene, look characters up by name and read its counters of deaths, badges, kills
 * and damage numbers. Some of that state is static, so a table row gets a fresh scene and expects
 * the counters to start from zero. Delays are checked by running frames at 60 a second, so a
 * change to a delay in the class shows up here as a wrong frame count.
 */
#include "missions/CharacterHealth.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/DifficultyScaler.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/floating_numbers.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"
#include "frontend/selection/Level.h"
#include "hud/DamageKillTextsController.h"
#include "hud/feedback/HealthBar.h"
#include "missions/BodyPartHealth.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/testing/CoverContentRoot.h"
#include "missions/testing/MissionScene.h"

namespace {

TEST(CharacterHealth, DealLosesWholePointsWithinItsRange) {
    struct Case {
        const char* name;
        int health;
        float amount, multiplier;
        bool takesDamage;
        int left;
    };
    // The health left is cut to a whole number after the subtraction, not before: 100 - 0.5 is
    // 99.5 and becomes 99. The range is applied to the result, so 30 - 40 gives 0 and 90 + 40
    // gives 100. The last row starts at 0 with an amount that would add 40, which shows that Deal
    // returns before any arithmetic.
    for (const Case& c : {Case{"a player shot", 100, 40.0f, 1.0f, true, 60},
                          Case{"half a point still costs a whole one", 100, 0.5f, 1.0f, true, 99},
                          Case{"the multiplier scales every amount", 100, 40.0f, 2.0f, true, 20},
                          Case{"never below 0", 30, 40.0f, 1.0f, true, 0},
                          Case{"healing through damage stops at the maximum", 90, -40.0f, 1.0f, true, 100},
                          Case{"immune", 100, 40.0f, 1.0f, false, 100},
                          Case{"below 1 nothing more happens", 0, -40.0f, 1.0f, true, 0}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto character = world.spawn<CharacterHealth>("Character");
        character->Health = c.health;
        character->DamageMultiplier = c.multiplier;
        character->IsTakingDamage = c.takesDamage;
        // The null sender matters: with a sender the hit would leave at least 1, and the row that
        // ends at 0 could not pass.
        character->Deal(c.amount, nullptr, engine::Hit{});
        EXPECT_EQ(character->Health, c.left);
    }
}

TEST(CharacterHealth, GetFindsOnlyEnabledCharacters) {
    engine::test::World world;
    auto character = world.spawn<CharacterHealth>("Character");
    engine::Ref<engine::SceneObject> plain = world.spawnObject("Plain");
    EXPECT_EQ(CharacterHealth::Get(character->object()), character.get());
    EXPECT_FALSE(CharacterHealth::Contains(*plain));
    // Disabling the component is enough to hide it from the lookup; its object stays active.
    // Enabling it again must put the entry back.
    character->setEnabled(false);
    EXPECT_FALSE(CharacterHealth::Contains(character->object()));
    character->setEnabled(true);
    EXPECT_TRUE(CharacterHealth::Contains(character->object()));
}

}  // namespace

// ------------------------------------------------------------------------------ in the mission scene

namespace {

using mission_test::MissionScene;
using engine::test::linesWith;

// One step of the scene in seconds. The fade tests subtract it once per frame run.
constexpr float frame60 = 1.0f / 60.0f;

// A sender for Deal. That it is not null is what selects the rule that leaves at least 1 health;
// the player's object is used because it exists in the scene.
engine::SceneObject* bullet() { return &MissionScene::object("CoverPlayer"); }

// Counts over the object and its children, because a character's hit boxes sit on child objects
// and a death has to switch those off too.
int enabledColliders(const char* name) {
    std::vector<engine::Collider*> colliders;
    MissionScene::object(name).findAllInChildren(colliders, true);
    int enabled = 0;
    for (const engine::Collider* c : colliders) enabled += c->enabled();
    return enabled;
}

// Needs a live director, so it may be called only once the scene exists and the director has not
// been destroyed.
void armFinish(bool on) { GameEffectsController::instance->playLastMagAnimation = on; }

// Deal, one call or a short story each, from the designer health (the scene's tier is neutral).
TEST(CharacterHealth, DealTable) {
    // One row: what is done to the character, then the whole expected state afterwards. The
    // unchanged values count as much as the changed ones, since they catch a death step that runs
    // when it must not.
    struct Case {
        const char* name;
        const char* character;
        std::function<void(MissionScene&)> act;
        int health;
        int deaths;
        const char* badges;
        int kills, heads;
        int numbers;
        int lowHealth;
        bool collidersOff;
    };
    // Looks the character up at the moment of the call. The rows are built before any scene exists
    // and are run in a new scene each, so a reference captured here would not be valid.
    auto deal = [](const char* who, float amount, engine::SceneObject* sender = nullptr) {
        MissionScene::character(who).Deal(amount, sender, engine::Hit{});
    };
    const Case cases[] = {
        {"a hit", "Enemy", [&](MissionScene&) { deal("Enemy", 40.0f); }, 60, 0, "0000", 0, 0, 1, 0, false},
        {"a bullet's own hit", "Enemy", [&](MissionScene&) { deal("Enemy", 0.5f, bullet()); }, 99, 0, "0000", 0, 0, 1, 0,
         false},
        {"a bullet's hit at 1 leaves 1", "Enemy",
         [&](MissionScene&) {
             // Both hits are worth 5 at 1 health and both leave 1, showing two numbers. The row
             // expects no low-health event, although an ordinary hit that leaves 8 raises one in
             // the last row.
             MissionScene::character("Enemy").Health = 1;
             deal("Enemy", 5.0f, bullet());
             deal("Enemy", 5.0f, bullet());
         },
         1, 0, "0000", 0, 0, 2, 0, false},
        {"a kill, then more damage", "Enemy",
         [&](MissionScene&) {
             // The first hit kills, so the next two must change nothing: one number, one death and
             // one kill in total. The -50 would otherwise bring the health back up to 50.
             deal("Enemy", 150.0f);
             deal("Enemy", 10.0f);
             deal("Enemy", -50.0f);
         },
         0, 1, "0100", 1, 0, 1, 1, true},
        {"immune", "Enemy",
         [&](MissionScene&) {
             // Immunity also suppresses the damage number, not just the loss of health.
             MissionScene::character("Enemy").IsTakingDamage = false;
             deal("Enemy", 150.0f);
         },
         100, 0, "0000", 0, 0, 0, 0, false},
        {"a head hit, then a blast kills", "Enemy",
         [&](MissionScene&) {
             // The head box doubles its hit, so 10 takes 20 and leaves 80. The later blast does
             // not pass through a hit box and leaves isHeadshot set, so its kill is still shown
             // with the head badge.
             MissionScene::hitBox("Enemy", "Head").TakeDamage(10.0f, nullptr, engine::Hit{});
             deal("Enemy", 200.0f);
         },
         0, 1, "0001", 1, 1, 2, 1, true},
        {"a special target with the finish armed", "Target",
         [&](MissionScene&) {
             // With the finish armed the target's death event is held back, so deaths stays 0, but
             // the kill is still counted and the colliders still go off.
             armFinish(true);
             deal("Target", 200.0f);
         },
         0, 0, "0000", 1, 0, 1, 1, true},
        {"a special target's head kill", "Target",
         [&](MissionScene&) {
             // Setting the flag directly selects the head badge yet leaves Level::headShots at 0.
             // In the row with a real head hit the count is 1, so it comes from the hit box and
             // not from Deal.
             MissionScene::character("Target").isHeadshot = true;
             deal("Target", 200.0f);
         },
         0, 1, "0001", 1, 0, 1, 1, true},
        {"a kill by the final bullet", "Enemy",
         [&](MissionScene&) {
             // The flag is static and outlives the call, so it is put back at once; left on, it
             // would suppress the badges of the rows that follow.
             GameEffectsController::isPlayingFinalBullet = true;
             deal("Enemy", 200.0f);
             GameEffectsController::isPlayingFinalBullet = false;
         },
         0, 1, "0000", 1, 0, 1, 1, true},
        {"a drum", "Drum", [&](MissionScene&) { deal("Drum", 60.0f); }, 0, 1, "0000", 1, 0, 1, 1, true},
        {"a car leaves its wreck", "Car", [&](MissionScene&) { deal("Car", 200.0f); }, 100, 1, "0100", 1, 0, 1, 0,
         true},
        {"the multiplier", "Enemy",
         [&](MissionScene&) {
             // The multiplier applies before the subtraction: 40 × 2 takes 80 and leaves 20.
             MissionScene::character("Enemy").DamageMultiplier = 2.0f;
             deal("Enemy", 40.0f);
         },
         20, 0, "0000", 0, 0, 1, 0, false},
        {"a hit leaving 8", "Enemy", [&](MissionScene&) { deal("Enemy", 92.0f); }, 8, 0, "0000", 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene s;
        CharacterHealth& character = MissionScene::character(c.character);
        // Guards the arithmetic of the rows: the drum starts at 50 and the other characters at
        // 100. A scene that started with another tier would fail here and not in a misleading
        // later check.
        ASSERT_EQ(character.Health, 100 - (std::string(c.character) == "Drum" ? 50 : 0));
        c.act(s);
        // The car's row expects 100 after its death because the wreck replaces it: the car is
        // deactivated, and deactivation restores the designer health.
        EXPECT_EQ(character.Health, c.health);
        EXPECT_EQ(s.deaths(c.character), c.deaths);
        EXPECT_EQ(MissionScene::badges(), c.badges);
        EXPECT_EQ(Level::totalKills, c.kills);
        EXPECT_EQ(Level::headShots, c.heads);
        EXPECT_EQ(MissionScene::numbersShown(), c.numbers);
        EXPECT_EQ(s.lowHealth(c.character), c.lowHealth);
        // Compares two truths, so a row that expects colliders to stay on fails only if none is
        // left enabled.
        EXPECT_EQ(enabledColliders(c.character) == 0, c.collidersOff);
    }
}

TEST(CharacterHealth, DamageNumberIsARandomNumberBesideTheCharacter) {
    MissionScene s;
    const DamageKillTextsController& texts = *DamageKillTextsController::instance;
    const engine::FloatingNumbers& numbers = *texts.find<engine::FloatingNumbers>();
    const engine::Vector3 at = MissionScene::object("Enemy").transform().position();
    // No frame is run between the hits, so all twelve numbers are still showing when they are
    // counted.
    for (int i = 0; i < 12; ++i) MissionScene::character("Enemy").Deal(1.0f, nullptr, engine::Hit{});
    int seen = 0;
    for (const auto& popup : numbers.popups().popups()) {
        // The popups are pooled, and slots not in use still hold old or default values.
        if (!popup.active) continue;
        ++seen;
        // The number shown is not the damage: each hit here is worth 1, while the draw is from 10
        // up to but not including 70.
        EXPECT_GE(popup.number, 10);
        EXPECT_LE(popup.number, 69);
        const engine::Vector3 offset = popup.origin - at;
        EXPECT_NEAR(offset.y, 1.5f, 1e-4f);
        EXPECT_NEAR(offset.z, 0.0f, 1e-4f);
        EXPECT_GE(offset.x, -0.5f);
        EXPECT_LE(offset.x, 1.0f);
    }
    EXPECT_EQ(seen, 12);
}

TEST(CharacterHealth, ExternalTargetKilledWithTheFinishArmedPlaysOnlyItsDieSound) {
    MissionScene s;
    CharacterHealth& target = MissionScene::character("Target");
    engine::AudioSource& die = engine::SceneObject::create("TargetDie", target.object())->add<engine::AudioSource>();
    // With automatic play off, a sound heard later must have been started by the death.
    die.playOnEnable = false;
    die.clip = engine::AudioClip::find("MissionEnemyFall");
    target.dieSound = die;
    engine::AudioSource& own = target.object().add<engine::AudioSource>();
    own.playOnEnable = false;
    // The second source gets a clip to play, so its silence below means that PlayDieSound was not
    // called and not that it had nothing to play.
    target.dieSounds = {engine::AudioClip::find("MissionEnemyDie1")};
    armFinish(true);
    target.Deal(200.0f, nullptr, engine::Hit{});
    EXPECT_TRUE(die.isPlaying());
    EXPECT_FALSE(own.isPlaying());  // no PlayDieSound
    EXPECT_EQ(Level::totalKills, 1);
}

TEST(CharacterHealth, DeathPlaysTheDieSoundsAndRemovesTheBarHalfASecondLater) {
    MissionScene s;
    CharacterHealth& enemy = MissionScene::character("Enemy");
    engine::LogCapture log;
    enemy.Deal(200.0f, nullptr, engine::Hit{});
    EXPECT_TRUE(enemy.dieSound->isPlaying());
    const engine::AudioSource& own = *enemy.find<engine::AudioSource>();
    EXPECT_TRUE(own.isPlaying());
    EXPECT_TRUE(own.clip == engine::AudioClip::find("MissionEnemyDie1") || own.clip == engine::AudioClip::find("MissionEnemyDie2"));
    const engine::SceneObject& bar = MissionScene::object("EnemyHealthBar");
    // 29 frames are 0.48 s and the bar is still there; two more make 0.52 s and it is gone. This
    // brackets the half second without depending on the exact frame.
    s.frames(29);
    EXPECT_TRUE(bar.activeSelf());
    s.frames(2);
    EXPECT_FALSE(bar.activeSelf());
    // The text is matched exactly as the code logs it, so changing its spelling there means
    // changing it here. One line also shows that the removal runs once.
    EXPECT_EQ(engine::test::linesExactly(log, "Removing HelthBar"), 1);
}

TEST(CharacterHealth, WreckReplacesTheCarAtItsPose) {
    MissionScene s;
    engine::SceneObject& car = MissionScene::object("Car");
    // An unturned car could not tell a copied rotation from the default one, so it is turned by 30
    // degrees first.
    car.transform().setRotation(engine::Quaternion::fromEuler(0.0f, 30.0f, 0.0f));
    const engine::Vector3 at = car.transform().position();
    MissionScene::character("Car").Deal(200.0f, nullptr, engine::Hit{});
    // The copy is found by its template's name with the clone suffix.
    const engine::SceneObject* wreck = engine::findObject("CarWreck (Clone)");
    ASSERT_TRUE(wreck);
    EXPECT_LT(engine::Vector3::distance(wreck->transform().position(), at), 1e-4f);
    EXPECT_LT(engine::Quaternion::angle(wreck->transform().rotation(), car.transform().rotation()), 1e-3f);
    EXPECT_FALSE(car.activeSelf());
    // Deactivating the car also takes it out of the lookup, so later hits on it find no character.
    EXPECT_FALSE(CharacterHealth::Contains(car));
}

// ------------------------------------------------------------------------------ hit reaction

TEST(CharacterHealth, HitReactionOnFourDrawsInFive) {
    MissionScene s;
    CharacterHealth& enemy = MissionScene::character("Enemy");
    engine::Animator& animator = *enemy.find<engine::Animator>();
    // The first loop replays the draws that Deal makes and the second seeding lets Deal make the
    // same ones. The kind, number and order of the draws must match: one more random call inside
    // Deal shifts every later expectation.
    engine::Random::seed(11);
    std::vector<bool> expected;
    for (int i = 0; i < 1000; ++i) {
        engine::Random::range(-0.5f, 1.0f);  // the number's offset and value come first
        engine::Random::range(10, 70);
        // The reaction plays at 0.8 or below, which gives four hits in five.
        expected.push_back(engine::Random::value() <= 0.8f);
    }
    engine::Random::seed(11);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        // Cleared before each call, so that a weight of 1 can only come from this hit.
        enemy.hitLayerWeight = 0.0f;
        // An amount of 0 still makes a number and draws for the reaction, but costs no health, so
        // the same enemy survives all 1000 calls.
        enemy.Deal(0.0f, nullptr, engine::Hit{});
        ASSERT_EQ(animator.getBool("Hit"), expected[static_cast<size_t>(i)]) << "call " << i;
        EXPECT_EQ(enemy.hitLayerWeight, expected[static_cast<size_t>(i)] ? 1.0f : 0.0f);
        hits += expected[static_cast<size_t>(i)];
        // A trigger left set would make the next call look like a reaction even when its draw
        // failed.
        animator.clearTrigger("Hit");
    }
    // The spread of such a count is about 13, so 60 either way is a wide margin. It guards the
    // seed's sample, as the exact check is the one per call.
    EXPECT_NEAR(hits, 800, 60);
    EXPECT_EQ(enemy.Health, 100);

    // The reaction layer is shown at once and fades over a second.
    enemy.hitLayerWeight = 1.0f;
    s.frame();
    EXPECT_NEAR(animator.layerWeight(3), 1.0f - frame60, 1e-4f);
    // Together with the frame before, 61 steps of 1/60 would take the weight below 0, so the exact
    // 0 also checks that it is clamped.
    s.frames(60);
    EXPECT_EQ(animator.layerWeight(3), 0.0f);
}

TEST(CharacterHealth, HitLayerOutsideTheControllerIsLeftAlone) {
    MissionScene s;
    CharacterHealth& enemy = MissionScene::character("Enemy");
    // The weight keeps counting down, 1 - 3/60 = 0.95, but it must not be written to a layer the
    // animator does not have, which is what the empty log checks.
    enemy.hitLayer = 7;
    enemy.hitLayerWeight = 1.0f;
    engine::LogCapture log;
    s.frames(3);
    EXPECT_NEAR(enemy.hitLayerWeight, 1.0f - 3 * frame60, 1e-4f);
    EXPECT_EQ(log.count(engine::LogLevel::Error) + log.count(engine::LogLevel::Warning), 0);
}

// ------------------------------------------------------------------------------ difficulty

TEST(CharacterHealth, TierScalesHealthAndItsCeilingWhileActive) {
    struct Case {
        const char* name;
        const char* character;
        float multiplier, boss;
        bool scaler;
        int scaled;
        const char* line;
    };
    // The enemy uses the general multiplier, 100 × 1.25 = 125, and the boss its own, 100 × 2 =
    // 200. The log texts are compared exactly, spelling included.
    for (const Case& c : {Case{"a character", "Enemy", 1.25f, 2.0f, true, 125, "Cmapaign Difficulty Increased new HP == 125"},
                          Case{"the boss", "Boss", 1.25f, 2.0f, true, 200, "Boss Campaign Difficulty Increased new HP == 200"},
                          Case{"no scaler", "Enemy", 1.25f, 2.0f, false, 100, nullptr}}) {
        SCOPED_TRACE(c.name);
        MissionScene s;
        // Without a scaler no tier can be set or read, so the activation must leave the health
        // alone and log nothing.
        if (!c.scaler) engine::destroyNow(*DifficultyScaler::Instance);
        else MissionScene::setTier(c.multiplier, c.boss);
        engine::LogCapture log;
        CharacterHealth& character = MissionScene::character(c.character);
        for (int round = 0; round < 3; ++round) {
            // The tier is read on activation, and the scene's characters were activated before
            // setTier, so they have to be activated again to see it.
            MissionScene::reactivate(c.character);
            EXPECT_EQ(character.Health, c.scaled);
            s.frames(60);  // the late step's clamp keeps the boost
            EXPECT_EQ(character.Health, c.scaled);
            // Deactivation restores both designer values. If it did not, the rounds would build on
            // each other: 125, then 156, then 195.
            character.object().setActive(false);
            EXPECT_EQ(character.Health, 100);
            EXPECT_EQ(character.MaxHealth, 100.0f);
        }
        EXPECT_EQ(linesWith(log, "Difficulty Increased"), c.line ? 3 : 0);
        if (c.line) {
            EXPECT_EQ(engine::test::linesExactly(log, c.line), 3);
        }
    }
}

TEST(CharacterHealth, TierWithoutAHealthMultiplierLeavesTheHealthWithOneWarning) {
    MissionScene s;
    // Neither 0 nor -1 can scale a health, so both the general and the boss path take the guard.
    MissionScene::setTier(0.0f, -1.0f);
    engine::LogCapture log;
    MissionScene::reactivate("Enemy");
    MissionScene::reactivate("Regenerator");
    MissionScene::reactivate("Boss");
    EXPECT_EQ(MissionScene::character("Enemy").Health, 100);
    EXPECT_EQ(MissionScene::character("Boss").Health, 100);
    // Three characters are activated with the bad tier, but the warning appears once and not per
    // character.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(linesWith(log, engine::LogLevel::Warning, "healthMultiplier"), 1);
}

using CharacterHealthContent = cover_test::CoverContentRoot;

// The store refuses such a table when it loads: its engine error names the field, and the scaler
// falls back to the neutral tier, so the in-memory guard above never sees it.
TEST_F(CharacterHealthContent, NegativeMultiplierInTheConfigIsRefusedAndLeavesTheHealth) {
    // Only healthMultiplier is bad; the boss multiplier of 2 is valid. The boss still stays at 100
    // below, so the table is refused as a whole and not field by field.
    copyContentWith("data/DifficultyConfig/Default.json",
                    R"({"tiers": [{"minLevel": 1, "maxLevel": 5, "healthMultiplier": -1, "bossHealthMultiplier": 2,
                                   "damageMultiplier": 1, "bossDamageMultiplier": 1, "errorMultiplier": 0.1,
                                   "fireRateMultiplier": 1}]})");
    // The capture starts before the scene, because the table is loaded while the scene is set up.
    engine::LogCapture log;
    MissionScene s;
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "healthMultiplier -1 is not positive"), 1);
    EXPECT_EQ(MissionScene::character("Enemy").Health, 100);
    EXPECT_EQ(MissionScene::character("Boss").Health, 100);
}

TEST_F(CharacterHealthContent, MalformedConfigReadsTheNeutralTier) {
    // The text breaks off inside the first tier, so this is a parse failure and not a refused
    // value.
    copyContentWith("data/DifficultyConfig/Default.json", R"({"tiers": [{"minLevel": )");
    engine::LogCapture log;
    MissionScene s;
    EXPECT_TRUE(log.contains("data asset 'Default'"));
    EXPECT_EQ(MissionScene::character("Enemy").Health, 100);
    EXPECT_EQ(MissionScene::character("Boss").Health, 100);
}

// ------------------------------------------------------------------------------ late step

TEST(CharacterHealth, RegenerationInTheLateStep) {
    MissionScene s;
    CharacterHealth& enemy = MissionScene::character("Enemy");
    enemy.Regeneration = 30.0f;  // half a point a frame: nothing
    enemy.Health = 50;
    // Each frame computes 50.5 and keeps the whole part, 50. The lost half is not carried over, so
    // 30 frames add nothing.
    s.frames(30);
    EXPECT_EQ(enemy.Health, 50);

    CharacterHealth& regenerator = MissionScene::character("Regenerator");
    regenerator.Health = 50;
    s.frame();
    // This character gains two whole points a frame, so it is full after 25 frames and the rest of
    // the 30 check the ceiling.
    EXPECT_EQ(regenerator.Health, 52);
    s.frames(30);
    EXPECT_EQ(regenerator.Health, 100);

    regenerator.Deal(200.0f, nullptr, engine::Hit{});  // killed: it stays dead
    s.frames(30);
    EXPECT_EQ(regenerator.Health, 0);
    EXPECT_EQ(s.deaths("Regenerator"), 1);
    // Health is still 0 after this call; clearing the dead mark is what lets the next late step
    // add its 2 points.
    regenerator.OnResurrect();
    s.frame();
    EXPECT_EQ(regenerator.Health, 2);
    // Brings the health back to 0 and stops the regeneration, yet the death count stays at 1
    // because no death step runs.
    regenerator.OnDead();
    s.frames(30);
    EXPECT_EQ(regenerator.Health, 0);
    EXPECT_EQ(s.deaths("Regenerator"), 1);
}

TEST(CharacterHealth, HealStaysWithinTheMaximum) {
    MissionScene s;
    CharacterHealth& enemy = MissionScene::character("Enemy");
    enemy.Health = 90;
    // 90 + 30 is cut to 100, and 100 - 250 to 0. Heal accepts a negative amount and keeps to the
    // same range.
    enemy.Heal(30.0f);
    EXPECT_EQ(enemy.Health, 100);
    enemy.Heal(-250.0f);
    EXPECT_EQ(enemy.Health, 0);
    enemy.OnResurrect();
    enemy.Health = -4;
    enemy.OnResurrect();
    EXPECT_EQ(enemy.Health, 0);
}

TEST(CharacterHealth, HealthBarWidthFollowsTheHealth) {
    MissionScene s;
    CharacterHealth& user = MissionScene::character("BarUser");
    const float height = user.healthBar->size().y;
    user.Health = 60;
    // The sound belongs to the fourth call, so three calls must stay silent first.
    for (int i = 0; i < 3; ++i) user.UpdateHealthBar();
    EXPECT_FALSE(user.deathBloodSfx->isPlaying());
    user.UpdateHealthBar();
    EXPECT_TRUE(user.deathBloodSfx->isPlaying());
    EXPECT_NEAR(user.healthBar->size().x, 120.0f, 1e-3f);
    EXPECT_NEAR(user.healthBar->size().y, height, 1e-3f);
    // Dividing by 0 would give the bar an infinite width. The health changes as well, so an
    // unchanged width shows that the step was skipped.
    user.totalHealth = 0.0f;  // no divisor: the width stays
    user.Health = 10;
    user.UpdateHealthBar();
    EXPECT_NEAR(user.healthBar->size().x, 120.0f, 1e-3f);
}

// ------------------------------------------------------------------------------ after death

TEST(CharacterHealth, DeadCharacterGoesOnlyWithADirectorAndNoFinish) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool destroyed;
    };
    for (const Case& c : {Case{"director, finish off", [] {}, true},
                          Case{"finish armed", [] { armFinish(true); }, false},
                          Case{"no director", [] { engine::destroyNow(*GameEffectsController::instance); }, false}}) {
        SCOPED_TRACE(c.name);
        MissionScene s;
        // Runs after the scene is built, since two of the set-ups reach for its director.
        c.setUp();
        // The reference turns null once the object is destroyed, so it can still be tested at the
        // end of the row.
        const engine::Ref<engine::SceneObject> boss = MissionScene::object("Boss");
        MissionScene::character("Boss").Deal(200.0f, nullptr, engine::Hit{});
        EXPECT_EQ(enabledColliders("Boss"), 0);
        // The object is still there at 265 frames and gone by 275, between 4.42 and 4.58 s after
        // the hit. That is more than the 4 s of MDisable, so its wait begins some time after the
        // hit itself.
        s.frames(4 * 60 + 25);  // 4.42 s
        EXPECT_TRUE(boss);
        s.frames(10);
        EXPECT_EQ(!boss, c.destroyed);
    }
}

// Both maps: an entry while enabled, none once disabled or destroyed.
TEST(CharacterHealth, MapsHoldEnabledCharactersAndHitBoxesOnly) {
    MissionScene s;
    engine::SceneObject& boss = MissionScene::object("Boss");
    engine::SceneObject& body = boss.transform().find("Body")->object();
    CharacterHealth& health = *boss.find<CharacterHealth>();
    BodyPartHealth& box = *body.find<BodyPartHealth>();
    EXPECT_EQ(CharacterHealth::Get(boss), &health);
    EXPECT_EQ(BodyPartHealth::Get(body), &box);
    health.setEnabled(false);
    box.setEnabled(false);
    EXPECT_FALSE(CharacterHealth::Contains(boss));
    EXPECT_FALSE(BodyPartHealth::Contains(body));
    health.setEnabled(true);
    box.setEnabled(true);
    EXPECT_TRUE(CharacterHealth::Contains(boss));
    EXPECT_TRUE(BodyPartHealth::Contains(body));
    // Only the components are destroyed. The boss and its body remain, so both lookups can still
    // be asked about them after the frame.
    engine::destroy(health);
    engine::destroy(box);
    s.frame();
    EXPECT_FALSE(CharacterHealth::Contains(boss));
    EXPECT_FALSE(BodyPartHealth::Contains(body));
}

TEST(CharacterHealth, EnemyHitBoxesScaleTheirHits) {
    struct Case {
        const char* part;
        int left;
        bool head;
    };
    // The 40 points are scaled by the part: ×1 on the body leaves 60, ×2 on the head leaves 20 and
    // ×0.5 on the arm leaves 80.
    for (const Case& c : {Case{"Body", 60, false}, Case{"Head", 20, true}, Case{"Arm", 80, false}}) {
        SCOPED_TRACE(c.part);
        MissionScene s;
        CharacterHealth& enemy = MissionScene::character("Enemy");
        // Starts from the opposite value, so the hit box has to write the flag both ways: true for
        // the head and false for the others.
        enemy.isHeadshot = !c.head;
        MissionScene::hitBox("Enemy", c.part).TakeDamage(40.0f, nullptr, engine::Hit{});
        EXPECT_EQ(enemy.Health, c.left);
        EXPECT_EQ(enemy.isHeadshot, c.head);
    }
}

// ------------------------------------------------------------------------------ with the cover player

TEST(CharacterHealth, PlayerShotsKillTheScaledEnemyOnce) {
    MissionScene s;
    MissionScene::setTier(1.25f, 2.0f);
    MissionScene::reactivate("Enemy");
    CharacterHealth& enemy = MissionScene::character("Enemy");
    ASSERT_EQ(enemy.Health, 125);
    s.camera().transform().lookAt({0.5f, 0.9f, 12.0f});
    s.frames(3);
    std::vector<int> seen;
    int shots = 0;
    // The full magazine at the start. A shot is counted when the ammunition drops, so a reload,
    // which raises it, is not taken for one.
    int lastAmmo = 30;
    cover_test::CoverScene::press(engine::Key::Z);
    cover_test::CoverScene::press(engine::Key::LeftControl);
    // Stops at the fifth shot, or after 12 s if the weapon does not fire, so a failure cannot hang
    // the run.
    for (int i = 0; i < 60 * 12 && shots < 5; ++i) {
        const int before = enemy.Health;
        s.frame();
        // Compares across one frame, so two hits landing in the same frame would be recorded as
        // one step.
        if (enemy.Health != before) seen.push_back(enemy.Health);
        const int ammo = s.weapons().weaponInfo->AmmoLeft;
        if (ammo < lastAmmo) ++shots;
        lastAmmo = ammo;
    }
    s.frames(30);  // the fifth bullet's flight
    EXPECT_EQ(shots, 5);
    // Shots of 40 take 125 to 85, 45 and 5, and the fourth ends at 0. The fifth adds no entry and
    // no second death.
    EXPECT_EQ(seen, (std::vector<int>{85, 45, 5, 0}));
    EXPECT_EQ(s.deaths("Enemy"), 1);
    EXPECT_EQ(Level::totalKills, 1);
    EXPECT_EQ(enabledColliders("Enemy"), 0);
    EXPECT_FALSE(MissionScene::object("EnemyHealthBar").activeSelf());
}

// ------------------------------------------------------------------------------ steady frames

TEST(CharacterHealth, HitsEveryFrameAllocateNothing) {
    MissionScene s;
    CharacterHealth& regenerator = MissionScene::character("Regenerator");
    auto hitFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            regenerator.Deal(1.0f, nullptr, engine::Hit{});
            s.frame();
        }
    };
    // Storage that grows on first use is filled here, before counting begins; otherwise its
    // one-time allocations would be counted against the steady frames.
    hitFrames(3 * 60);  // every number slot and the animator's layers used
    engine::test::AllocationScope allocations;
    hitFrames(600);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_GT(MissionScene::numbersShown(), 0);
    // Regeneration outpaces the 1 point lost per frame. A death would end the hits early and leave
    // the later frames with nothing to measure.
    EXPECT_GT(regenerator.Health, 0);
    // The weight loses 1/60 a frame, so staying above 0.9 needs a reaction within the last five
    // frames. It shows that the reaction ran during the measured part.
    EXPECT_GT(regenerator.find<engine::Animator>()->layerWeight(3), 0.9f);
}

}  // namespace
