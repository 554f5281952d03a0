/*
 * Drives the player through a small simulated world and checks what hits, heals, deaths, resets,
 * bullet time, pausing and the use key leave behind. PlayerRig builds the scene, links it to the
 * player and lets it start; UseRig adds a usable crate in front of the view. A test then sets
 * public fields, calls a method or presses a key, lets frames pass and reads health, sounds,
 * labels, cameras or the weapon in hand. Time moves on by frame, runFrames or runUntil, one frame
 * being 1/60 s. Whatever the player reads at its start has to be in place before the first frame.
 */
#include "player/FPSPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCRegistry.h"
#include "frontend/GameUtils.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "player/AmmoPickup.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GameManagerController.h"
#include "player/HealthPickup.h"
#include "player/HealthText.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/MainMenu.h"
#include "player/PainFade.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPickup.h"

using engine::test::linesWith;

// Counts the raises of the event list it is bound to.
class EventCounter : public engine::Behaviour {
    ENGINE_COMPONENT(EventCounter, engine::Behaviour)

public:
    void Count() { ++count; }
    int count = 0;
};
// The player's event lists reach the counter through the text "Count", so the method has to be
// registered under exactly that name; renaming it means changing the bind calls in the rig too.
ENGINE_METHODS(EventCounter, Count)

// A usable crate: counts the two use messages and remembers who picked it up.
class UseReceiver : public engine::Behaviour {
    ENGINE_COMPONENT(UseReceiver, engine::Behaviour)

public:
    void PickUpItem(engine::Ref<engine::SceneObject> by) { picker = by; ++pickUps; }
    void ActivateObject() { ++activations; }
    engine::Ref<engine::SceneObject> picker;
    int pickUps = 0, activations = 0;
};
// Both use messages arrive by name, so the receiver lists its two methods here. PickUpItem also
// carries the object that used the crate, which lets a test check that the player passed itself.
ENGINE_METHODS(UseReceiver, PickUpItem, ActivateObject)

namespace {

using engine::Ref;
using engine::SceneObject;

// Names matter to the callers: the killer camera finds its targets by the paths "Spine/UpperChest"
// and "Spine/Head", and the weapon holder's children are told apart by name.
engine::Ref<SceneObject> child(const char* name, SceneObject& parent) { return SceneObject::create(name, parent); }

// The player rig: player object (walker, input, two sources, health label), look object with the
// main camera (grayscale, camera control), a weapon holder with empty hands and a blocking sword
// in hand, a death body with bones and a glowing material, a death camera and the pain overlay.
struct PlayerRig {
    // Members are destroyed in reverse order of declaration, so the world stands first: it exists
    // before any object is spawned in it and outlives the references below.
    engine::test::World world;
    Ref<SceneObject> playerObj;
    Ref<FPSPlayer> player;
    Ref<FPSRigidBodyWalker> walker;
    Ref<engine::AudioSource> fx;
    Ref<HealthText> label;
    Ref<SceneObject> cam;
    Ref<engine::GrayscaleFilter> gray;
    Ref<PlayerCameraControl> camControl;
    Ref<SmoothMouseLook> look;
    Ref<PlayerWeapons> weapons;
    Ref<WeaponBehavior> sword;
    Ref<SceneObject> body;
    Ref<engine::VirtualCamera> deathCam;
    Ref<engine::Renderer> mesh;
    float glow() const { return engine::Renderer::effectiveFloat(*mesh, "_EmissionIntensity"); }
    Ref<SceneObject> pain;
    Ref<EventCounter> damageEvents, deathEvents;

    Ref<GamePlayUIController> hud;
    Ref<engine::Text> ammoText;

    // `withCamera` links the player camera (and gives the player its sights), so the camera and
    // the look run as in a scene; otherwise the camera stays idle where it was put.
    explicit PlayerRig(bool withHud = false, bool withCamera = false) {
        // The HUD is built before the player starts, so the player's start already finds it and
        // pushes the health bar once. Without it the same pushes run into a missing controller,
        // which MissingHudLogsOnceAndPlaysOn relies on.
        if (withHud) {
            Ref<SceneObject> canvas = world.spawnObject("Canvas");
            hud = canvas->add<GamePlayUIController>();
            hud->healthBarImage = child("HealthBar", *canvas)->add<engine::Image>();
            ammoText = child("Ammo", *canvas)->add<engine::Text>();
            hud->currentAmmoTxt = ammoText;
        }
        for (const char* clip : {"painBig", "painLittle", "painDrown", "die", "dieDrown", "enterBT", "exitBT", "block"})
            engine::AudioClip::define(clip, {10.0f, 48000, 1});

        // The look object is the parent of the camera and the camera of the weapon holder, so a
        // turn of the view carries the weapon along. Tests that turn only the weapon's aim rotate
        // the holder instead.
        Ref<SceneObject> lookObj = world.spawnObject("Look");
        look = lookObj->add<SmoothMouseLook>();
        cam = child("Main Camera", *lookObj);
        cam->add<engine::Camera>();
        gray = cam->add<engine::GrayscaleFilter>();
        camControl = cam->add<PlayerCameraControl>();
        camControl->mainCameraTransform = cam->transform();

        Ref<SceneObject> holder = child("Weapons", *cam);
        camControl->weaponObj = holder;
        weapons = holder->add<PlayerWeapons>();
        for (const char* name : {"Hands", "Sword"}) {
            Ref<SceneObject> w = child(name, *holder);
            auto& b = w->add<WeaponBehavior>();
            b.haveWeapon = true;
            b.unarmed = std::string_view(name) == "Hands";  // nothing to reload
            w->setActive(false);
            // The order of insertion gives the weapon numbers: 0 is the empty hands, 1 the sword,
            // and a weapon a test appends becomes 2. The death switches to number 0 and a reset
            // without a reward weapon ends on number 1.
            weapons->weaponOrder.push_back(w);
        }
        sword = weapons->weaponOrder[1]->find<WeaponBehavior>();
        // With zoomIsBlock the aim state `zoomed` means blocking. A defence of 0.75 lets a quarter
        // of the damage through: a blocked hit of 150 costs 37.5 and leaves 62.5 of 100 hit
        // points.
        sword->zoomIsBlock = true;
        sword->blockDefenseAmt = 0.75f;
        sword->blockCoverage = 0.5f;
        sword->blockSound = engine::AudioClip::find("block");
        sword->bulletsPerClip = 1;
        sword->bulletsLeft = 1;  // full: no reload of its own turns the view

        body = world.spawnObject("DeathBody");
        Ref<SceneObject> spine = child("Spine", *body);
        child("UpperChest", *spine);
        child("Head", *spine);
        mesh = body->add<engine::Renderer>();
        mesh->setMaterial(std::make_shared<engine::Material>());
        // The death body stays off until the player dies, so its active state is what the tests
        // read as the sign that the death sequence ran. The death camera below is kept off for the
        // same reason.
        body->setActive(false);

        Ref<SceneObject> deathCamObj = world.spawnObject("DeathCam");
        deathCam = deathCamObj->add<engine::VirtualCamera>();
        deathCamObj->add<engine::GrayscaleFilter>();
        deathCamObj->setActive(false);

        pain = world.spawnObject("Pain");
        pain->add<engine::Image>().color = {1, 0, 0, 0.4f};
        pain->add<PainFade>();
        // The overlay starts off, since an active overlay is how the tests recognise a pain flash;
        // a blocked hit has to leave it off.
        pain->setActive(false);

        playerObj = world.spawnObject("Player");
        playerObj->setLayer(11);
        // Two sources are added, but only the first is kept as `fx`, and sounds() reads that one
        // alone. Neither may play by itself when enabled, or it would mix with what the player
        // plays.
        fx = playerObj->add<engine::AudioSource>();
        fx->playOnEnable = false;
        playerObj->add<engine::AudioSource>().playOnEnable = false;
        walker = playerObj->add<FPSRigidBodyWalker>();
        playerObj->add<InputControlFPS>();
        if (withCamera) {
            playerObj->add<Ironsights>();
            camControl->playerObj = playerObj;
        }
        player = playerObj->add<FPSPlayer>();
        // From here on the player's links are filled in by hand. All of this has to happen before
        // the frames at the end of the constructor, because the player's start uses them.
        player->mainCamObj = cam;
        player->TPSDeathModel = body;
        player->FinalDealthCam = deathCam;
        player->PlayerTPSBodyMeshes.push_back(mesh);
        player->painFadeObj = pain;
        // The two masks differ and neither is the default of all bits, so a test can tell from the
        // camera's mask whether the death view or the normal view is in force.
        player->deathCamMask = 0x2;
        player->defaultCamMask = 0x1;
        player->painBig = engine::AudioClip::find("painBig");
        player->painLittle = engine::AudioClip::find("painLittle");
        player->painDrown = engine::AudioClip::find("painDrown");
        player->die = engine::AudioClip::find("die");
        player->dieDrown = engine::AudioClip::find("dieDrown");
        player->enterBulletTimeFx = engine::AudioClip::find("enterBT");
        player->exitBulletTimeFx = engine::AudioClip::find("exitBT");
        Ref<SceneObject> labelObj = world.spawnObject("HealthLabel");
        labelObj->add<engine::Text>();
        label = labelObj->add<HealthText>();
        // Pure green as the label's own colour keeps the three looks apart by two channels: own is
        // red 0 and green 1, yellow is red 1 and green 0.92, red is red 1 and green 0.
        label->textColor = {0, 1, 0, 1};
        player->healthTexts.push_back(label);
        damageEvents = world.spawn<EventCounter>("DamageEvents");
        deathEvents = world.spawn<EventCounter>("DeathEvents");
        player->onPlayerDamageEvent.bind(*damageEvents, "Count");
        player->onPlayerDeathEvents.bind(*deathEvents, "Count");
        world.runFrames(40);  // start, the sword drawn, the inventory's primary draw at 0.5 s
    }

    // Clip names of the one-shots playing on the effects source.
    std::string sounds() const {
        // Names come out in slot order, joined by commas, and a clip that plays twice is listed
        // twice, as in "painDrown,painDrown". A finished clip drops out, so the list shows what
        // still sounds and not everything that was ever played.
        std::string out;
        for (int i = 0; i < engine::SourcePlayback::kMaxOneShots; ++i) {
            const engine::Voice& v = fx->playback().oneShot(i);
            if (v.playing) out += (out.empty() ? "" : ",") + v.clip.name();
        }
        return out;
    }
    // A humanoid gets the bones the killer camera frames. Without them, as for the turret, the
    // camera has to fall back to the attacker's own transform.
    Ref<SceneObject> attackerAt(engine::Vector3 p, bool humanoid = true) {
        Ref<SceneObject> a = world.spawnObject(humanoid ? "Soldier" : "Turret");
        a->transform().setPosition(p);
        if (humanoid) {
            Ref<SceneObject> spine = child("Spine", *a);
            child("UpperChest", *spine);
            child("Head", *spine);
        }
        return a;
    }
    float cameraTurn() const {  // degrees the camera turned from its start pose
        // The w of a unit quaternion is the cosine of half the angle, so w = 0.966 gives 2 × 15 =
        // 30 degrees. The absolute value treats q and −q as the same turn, and the cap at 1 keeps
        // a rounding excess out of acos. Note that a NaN in w also comes out as 0 here, since
        // std::min then returns its first argument.
        const engine::Quaternion q = cam->transform().localRotation();
        return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))) * 57.29578f;
    }
};

// Start and damage each write both log lines, while healing and regenerating write only the
// update. The bar is filled against the maximum of 200, not the default of 100, so 90 hit points
// show as 0.45.
TEST(FPSPlayer, HealthBarPushes) {
    // The capture opens before the rig is built, because the first push happens while the rig's
    // constructor runs the player's start.
    engine::LogCapture log;
    PlayerRig rig(true);
    EXPECT_EQ(linesWith(log, "Updating Health bar"), 1);
    EXPECT_EQ(linesWith(log, "Adjusting Health bar"), 1);
    rig.player->ApplyDamage(10, nullptr, false);
    EXPECT_EQ(linesWith(log, "Updating Health bar"), 2);
    EXPECT_EQ(linesWith(log, "Adjusting Health bar"), 2);
    EXPECT_FLOAT_EQ(rig.hud->healthBarImage->fillAmount(), 90.0f / 200.0f);
    rig.player->HealPlayer(5, false);
    rig.player->RegenerateHealth(5);
    EXPECT_EQ(linesWith(log, "Updating Health bar"), 4);
    EXPECT_EQ(linesWith(log, "Adjusting Health bar"), 2);

    rig.sword->ammo = 7;  // the death switch to empty hands pushes that weapon's rounds
    rig.weapons->weaponOrder[0]->find<WeaponBehavior>()->bulletsLeft = 3;
    rig.weapons->weaponOrder[0]->find<WeaponBehavior>()->ammo = 4;
    rig.player->ApplyDamage(500, nullptr, false);
    rig.world.runFrames(20);
    // The 3 is the rounds in the empty hands' magazine. The sword holds 1 round and 7 in reserve,
    // so a push from the wrong weapon, or of the reserve of 4, would show another number.
    EXPECT_EQ(rig.ammoText->text, "3");
}

// Start, the hit and the heal all want to push the health bar, yet the missing controller is
// reported a single time. The arithmetic goes on regardless: 100 − 10 + 5 = 95.
TEST(FPSPlayer, MissingHudLogsOnceAndPlaysOn) {
    engine::LogCapture log;
    PlayerRig rig;
    rig.player->ApplyDamage(10, nullptr, false);
    rig.player->HealPlayer(5, false);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 95.0f);
    EXPECT_EQ(linesWith(log, "GamePlayUIController.instance is missing"), 1);
}

// The cases separate the loss of health from the reaction to it. An invulnerable player keeps all
// 100 hit points but still gets the flash, the sound, the event and the kick; a blocked hit raises
// the event and the kick too, but swaps the pain sound for the weapon's and shows no flash.
TEST(FPSPlayer, DamageTable) {
    struct Case {
        const char* name;
        float hp, damage;
        bool invulnerable, block;
        float expectHp;
        bool flash;
        const char* sound;
    };
    for (const Case& c : {Case{"blocked from the front", 100, 150, false, true, 62.5f, false, "block"},
                          Case{"invulnerable still reacts", 100, 30, true, false, 100, true, "painLittle"},
                          Case{"big hit", 100, 31, false, false, 69, true, "painBig"},
                          Case{"low health", 45, 6, false, false, 39, true, "painBig"},
                          Case{"little hit", 100, 10, false, false, 90, true, "painLittle"}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        rig.player->hitPoints = c.hp;
        rig.player->invulnerable = c.invulnerable;
        rig.player->zoomed = c.block;
        Ref<SceneObject> enemy = rig.attackerAt({0, 0, 5});  // in front of the player
        rig.player->ApplyDamage(c.damage, enemy->transform(), false);
        rig.world.frame();
        EXPECT_FLOAT_EQ(rig.player->hitPoints, c.expectHp);
        EXPECT_EQ(rig.damageEvents->count, 1);
        EXPECT_EQ(rig.pain->activeSelf(), c.flash);
        EXPECT_EQ(rig.sounds(), c.sound);
        EXPECT_GT(rig.cameraTurn(), 0.0f);
        // A blocked kick is 0.025 of the way to a target at most 100 + 100 degrees off.
        if (c.block) {
            // 142 is 100 × √2 rounded up, the size of two 100 degree turns at right angles, so the
            // limit is about 3.55 degrees.
            EXPECT_LT(rig.cameraTurn(), 0.025f * 142.0f);
        }
    }
}

TEST(FPSPlayer, BlockNeedsTheAttackerInFront) {
    PlayerRig rig;
    rig.player->zoomed = true;
    // The player stands at the origin looking along +z, so z = −5 is behind him. The block then
    // counts for nothing: the full 40 is taken and the pain overlay shows.
    rig.player->ApplyDamage(40, rig.attackerAt({0, 0, -5})->transform(), false);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 60.0f);
    EXPECT_TRUE(rig.pain->activeSelf());
}

// 1.5 − 0.6 leaves 0.9, above zero but below the 1 point that counts as alive. With
// showHpUnderZero off the health then reads 0 and not the fraction. The death runs inside
// ApplyDamage, which is why its event is checked before a frame has passed.
TEST(FPSPlayer, DeathInTheSameFrameAndOncePerLife) {
    PlayerRig rig;
    rig.player->showHpUnderZero = false;
    rig.player->hitPoints = 1.5f;
    Ref<SceneObject> killer = rig.attackerAt({0, 0, 5});
    rig.player->ApplyDamage(0.6f, killer->transform(), false);
    EXPECT_TRUE(rig.player->IsDead());
    EXPECT_EQ(rig.deathEvents->count, 1);  // before any frame ran
    EXPECT_TRUE(rig.body->activeSelf());

    // Both ways into death are tried again on the dead player: a hit from somebody else and a
    // direct call of Die. Neither may raise an event, and the new attacker must not replace the
    // killer that the death camera is going to show.
    Ref<SceneObject> other = rig.attackerAt({5, 0, 0});
    rig.player->ApplyDamage(10, other->transform(), false);
    rig.player->Die();
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 0.0f);
    EXPECT_EQ(rig.damageEvents->count, 1);
    EXPECT_EQ(rig.deathEvents->count, 1);
    EXPECT_EQ(rig.player->attacker.get(), &killer->transform());  // the killer shown stays the killer
}

TEST(FPSPlayer, PainSoundsKeepTheirGap) {
    PlayerRig rig;
    // Holding the breath makes the player choose the drowning sound over the usual big and little
    // ones, so this one clip is enough to follow the gap.
    rig.walker->holdingBreath = true;
    rig.player->ApplyDamage(5, nullptr, false);
    rig.world.frame();
    EXPECT_EQ(rig.sounds(), "painDrown");
    rig.world.runFrames(18);  // 0.3 s: inside the 0.5..0.75 s gap
    rig.player->ApplyDamage(5, nullptr, false);
    rig.world.frame();
    EXPECT_EQ(rig.sounds(), "painDrown");
    rig.world.runFrames(30);  // 0.8 s after the first
    // The gap counts from the last sound that was played, not from the last hit. This hit comes
    // 0.8 s after the first sound but only about half a second after the silent one, which must
    // not have started the gap anew.
    rig.player->ApplyDamage(5, nullptr, false);
    rig.world.frame();
    EXPECT_EQ(rig.sounds(), "painDrown,painDrown");
}

// Halves go to the even neighbour, so 62.5 reads 62 while 37.5 reads 38. The colour steps include
// their limit: 25 is still red, 40 still yellow, and 41 has the label's own colour.
TEST(FPSPlayer, HealthLabelRoundsHalfToEvenAndColours) {
    struct Case { float hp; const char* text; engine::Color color; };
    const engine::Color red{1, 0, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, own{0, 1, 0, 1};
    for (const Case& c : {Case{25, "25", red}, Case{40, "40", yellow}, Case{41, "41", own}, Case{62.5f, "62", own},
                          Case{37.5f, "38", yellow}}) {
        PlayerRig rig;
        // Assigning the field does not refresh a label. The health therefore starts 10 too high
        // and a hit of 10 brings it to the wanted value while refreshing the text.
        rig.player->hitPoints = c.hp + 10;
        rig.player->ApplyDamage(10, nullptr, false);
        const engine::Text* text = rig.label->object().find<engine::Text>();
        EXPECT_EQ(text->text, std::string("Health : ") + c.text);
        EXPECT_EQ(text->color.g, c.color.g) << c.hp;
        EXPECT_EQ(text->color.r, c.color.r) << c.hp;
    }
}

// HealPlayer and RegenerateHealth share the cap of 200 but not the rule for the dead. HealPlayer
// leaves 0.5 alone, while RegenerateHealth lifts it to 50.5. A negative heal takes the damage
// path, which shows in its damage event.
TEST(FPSPlayer, HealTable) {
    struct Case { const char* name; float hp, heal; bool viaRegenerate; float expect; bool logs; int damageEvents; };
    for (const Case& c : {Case{"over the cap", 190, 30, false, 200, true, 0},
                          Case{"negative is damage", 100, -10, false, 90, false, 1},
                          Case{"dead stays dead", 0.5f, 50, false, 0.5f, false, 0},
                          Case{"regenerate clamps", 180, 50, true, 200, false, 0},
                          Case{"regenerate works on the dead", 0.5f, 50, true, 50.5f, false, 0}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        engine::LogCapture log;
        rig.player->hitPoints = c.hp;
        if (c.viaRegenerate) rig.player->RegenerateHealth(c.heal);
        else rig.player->HealPlayer(c.heal, false);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, c.expect);
        EXPECT_EQ(log.contains("adding 30 to Player Health"), c.logs);
        EXPECT_EQ(rig.damageEvents->count, c.damageEvents);
    }
}

TEST(FPSPlayer, RegenerationWaitsForQuietAndStopsAtItsCap) {
    PlayerRig rig;
    rig.player->regenerateHealth = true;
    rig.player->ApplyDamage(50, nullptr, false);
    const float hitAt = engine::time();
    while (engine::time() < hitAt + 6.9f) rig.world.frame();
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 50.0f);
    while (engine::time() < hitAt + 7.5f) rig.world.frame();
    EXPECT_GT(rig.player->hitPoints, 50.0f);
    rig.world.runFrames(300);
    // Regeneration adds 25 points a second, about 0.42 a frame, and stops once the health is at or
    // above its cap of 100. It can therefore overshoot by less than one step, and both checks
    // together allow 100 up to about 100.42. The 50 missing points need 2 s, and 300 frames give
    // 5.
    EXPECT_NEAR(rig.player->hitPoints, 100.0f, 25.0f / 60.0f + 1e-3f);
    EXPECT_GE(rig.player->hitPoints, 100.0f);
}

// The expected moves are 5 % of the current scale in one frame: 0.5 rises by 0.025 and 1.0 falls
// by 0.05. Close to 1 the scale snaps, so 0.96 becomes exactly 1. A scale of 0 belongs to the
// pause and a restart owns the scale altogether, so both are left as they are.
TEST(FPSPlayer, BulletTimeTable) {
    struct Case { const char* name; bool on; float scale; bool restarting; float expectScale; };
    for (const Case& c : {Case{"off near 1 snaps", false, 0.96f, false, 1.0f},
                          Case{"off at 0.5 rises", false, 0.5f, false, 0.525f},
                          Case{"on from 1 falls", true, 1.0f, false, 0.95f},
                          Case{"paused stays paused", true, 0.0f, false, 0.0f},
                          Case{"restarting leaves it", false, 0.5f, true, 0.5f}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        const float initial = rig.player->initialFixedTime;
        engine::setFixedStep(0.5f * initial);
        rig.player->bulletTimeActive = c.on;
        rig.player->restarting = c.restarting;
        engine::setTimeScale(c.scale);
        const float stepBefore = engine::fixedStep();
        rig.world.frame();
        EXPECT_NEAR(engine::timeScale(), c.expectScale, 1e-4f);
        // The physics step follows the scale that held before this frame's move: with an initial
        // step of 0.02, a scale of 0.96 gives 0.0192 even though the scale itself ends at 1. At
        // scale 0 the product would be a step of zero, so the old step has to stay.
        const float expectStep = c.scale > 0 && !c.restarting ? initial * c.scale : stepBefore;
        EXPECT_FLOAT_EQ(engine::fixedStep(), expectStep);
    }
}

TEST(FPSPlayer, BulletTimeSoundsOnceEachAndTheTimedRoutine) {
    PlayerRig rig;
    rig.player->ActivateBulletTime(1.0f);
    EXPECT_TRUE(rig.player->bulletTimeActive);
    rig.world.runFrames(5);
    EXPECT_EQ(rig.sounds(), "enterBT");
    const float started = engine::time();
    // The duration is counted in scaled seconds, hence engine::time() and not the unscaled clock.
    // Five frames of the first second are gone already, so the rest lies just above 0.9; had the
    // second call replaced the first, the loop would run into its limit of 5 s.
    rig.player->ActivateBulletTime(100.0f);  // already on: ends at once, the first one holds
    while (rig.player->bulletTimeActive && engine::time() < started + 5.0f) rig.world.frame();
    EXPECT_GT(engine::time() - started, 0.9f);
    EXPECT_LT(engine::time() - started, 1.2f);
    // The end of bullet time only turns the direction of the scale. These frames let it climb back
    // to exactly 1 before it is checked.
    rig.world.runFrames(60);
    EXPECT_EQ(rig.sounds(), "enterBT,exitBT");
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
}

TEST(FPSPlayer, DeathKillerCameraAndResetTimeline) {
    PlayerRig rig;
    Ref<SceneObject> killer = rig.attackerAt({0, 0, 5});
    // 150 against 100 hit points is both a big hit and a death, so the pain sound and the death
    // sound play together.
    rig.player->ApplyDamage(150, killer->transform(), false);
    rig.world.frame();
    EXPECT_EQ(rig.sounds(), "painBig,die");
    EXPECT_TRUE(rig.body->activeSelf());
    EXPECT_TRUE(rig.deathCam->object().activeSelf());
    EXPECT_EQ(rig.deathCam->lookAt->name(), "UpperChest");
    EXPECT_EQ(rig.deathCam->follow->name(), "Spine");
    EXPECT_EQ(rig.cam->find<engine::Camera>()->cullingMask, 0x2u);
    EXPECT_NEAR(rig.body->transform().forward().z, 1.0f, 1e-4f);  // facing the killer
    rig.world.runFrames(20);
    EXPECT_EQ(rig.weapons->currentWeapon, 0);

    // The pitch is set off zero on purpose, so the check further down shows that the killer camera
    // levels the view and not merely that nobody touched it.
    rig.look->rotationY = 30;
    rig.world.runUntil(engine::unscaledTime() + 3.0);
    EXPECT_TRUE(rig.camControl->thirdPersonActive);
    EXPECT_EQ(rig.look->rotationY, 0.0f);
    EXPECT_FALSE(rig.gray->enabled());
    EXPECT_FALSE(rig.deathCam->object().find<engine::GrayscaleFilter>()->enabled());
    // The targets have changed over from the player's body to the killer. On the body the camera
    // follows the spine; on the killer it follows the head, while it looks at the upper chest in
    // both cases.
    EXPECT_EQ(rig.deathCam->lookAt.get(), killer->transform().find("Spine/UpperChest"));
    EXPECT_EQ(rig.deathCam->follow.get(), killer->transform().find("Spine/Head"));
    rig.world.runFrames(30);
    EXPECT_EQ(rig.weapons->currentWeapon, 1);  // the primary weapon

    // An empty magazine makes the refill visible: the sword holds one round per clip, so the reset
    // has to bring it from 0 back to 1.
    rig.sword->bulletsLeft = 0;
    rig.player->DelayedReset();
    rig.world.runUntil(engine::unscaledTime() + 0.5);
    rig.world.frame();
    const float resetAt = engine::time();
    // The reset fills up to maximumHitPoints, 200, and not to the 100 the player started with. It
    // comes half a second after DelayedReset was called.
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 200.0f);
    EXPECT_EQ(rig.sword->bulletsLeft, 1);
    EXPECT_FALSE(rig.body->activeSelf());
    EXPECT_EQ(rig.cam->find<engine::Camera>()->cullingMask, 0x1u);
    EXPECT_TRUE(rig.gray->enabled());
    // Glow while invulnerable: 1.5 − sin of a phase that grows by 5 per second.
    const float glow = rig.glow();
    // The sine stays within −1 and 1, so 1.5 − sin stays within 0.5 and 2.5 whatever the phase is
    // at this point.
    EXPECT_GE(glow, 0.5f);
    EXPECT_LE(glow, 2.5f);
    rig.world.frame();
    EXPECT_NE(rig.glow(), glow);  // it pulses frame by frame
    while (engine::time() < resetAt + 4.9f) rig.world.frame();
    // The two hits lie on either side of the 5 s of invulnerability. The first, at 4.9 s, costs
    // nothing; the second, at 5.1 s, takes its 10 points and finds the glow already back at 0.
    rig.player->ApplyDamage(10, nullptr, false);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 200.0f);
    while (engine::time() < resetAt + 5.1f) rig.world.frame();
    rig.player->ApplyDamage(10, nullptr, false);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 190.0f);
    EXPECT_EQ(rig.glow(), 0.0f);
}

TEST(FPSPlayer, KillerCameraEdgeCases) {
    struct Case { const char* name; bool turret, noAttacker, battleRoyale, bulletTime; };
    for (const Case& c : {Case{"turret frames its own transform", true, false, false, false},
                          Case{"zone kill keeps the camera targets", false, true, false, false},
                          Case{"battle royale shows nothing", false, false, true, false},
                          Case{"death in bullet time still dies", false, false, false, true}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        // The battle royale flag sits on a hub object that has to exist before the death, as the
        // player consults it when the killer camera is due.
        if (c.battleRoyale) rig.world.spawn<GameManagerController>("Hub")->isBR = true;
        if (c.bulletTime) rig.player->ActivateBulletTime(30.0f);
        Ref<SceneObject> killer = rig.attackerAt({3, 0, 0}, !c.turret);
        const engine::Quaternion bodyTurn = rig.body->transform().rotation();
        rig.player->ApplyDamage(150, c.noAttacker ? nullptr : Ref<engine::Transform>(killer->transform()), false);
        EXPECT_EQ(rig.deathEvents->count, 1);
        // Death ends bullet time inside the same call, without waiting for a frame or for the 30 s
        // that were asked for.
        EXPECT_FALSE(rig.player->bulletTimeActive);
        if (c.noAttacker) {
            // With no attacker there is nothing to face, so the death body keeps the turn it had.
            EXPECT_EQ(rig.body->transform().rotation().y, bodyTurn.y);
        }
        rig.world.runUntil(engine::unscaledTime() + 3.5);
        if (c.turret) {
            EXPECT_EQ(rig.deathCam->lookAt.get(), &killer->transform());
            EXPECT_EQ(rig.deathCam->follow.get(), &killer->transform());
        } else {
            EXPECT_EQ(rig.deathCam->lookAt->name(), "UpperChest");
            // Player body and killer both carry bones named UpperChest, so the name alone does not
            // tell them apart. Going up from the chest to the spine and on to its owner shows
            // whose chest it is.
            EXPECT_EQ(rig.deathCam->lookAt->parent()->parentObject(), c.noAttacker || c.battleRoyale ? rig.body.get() : killer.get());
        }
        EXPECT_EQ(rig.camControl->thirdPersonActive, !c.battleRoyale);
    }
}

// The fade is 1 − health / start, held within 0 and 1: 25 of 50 gives 0.5, 80 of 50 gives 0 and
// −10 of 50 gives 1. A start of 0 switches the effect off before dividing, since 0 / 0 would be
// NaN and −5 / 0 would come out as full grey.
TEST(FPSPlayer, GrayscaleFollowsLowHealthAndNeverDividesByZero) {
    struct Case { float start, hp, fade; };
    for (const Case& c : {Case{0, 100, 0}, Case{0, 0, 0}, Case{0, -5, 0}, Case{50, 25, 0.5f}, Case{50, 80, 0},
                          Case{50, -10, 1}}) {
        PlayerRig rig;
        rig.player->grayScaleStartPercentage = c.start;
        rig.player->hitPoints = c.hp;
        rig.world.frame();
        EXPECT_FLOAT_EQ(rig.gray->fade(), c.fade) << c.start << " " << c.hp;
    }
}

TEST(FPSPlayer, DamageMessageTakesOnlyTheTypedTriple) {
    PlayerRig rig;
    engine::LogCapture log;
    engine::message(*rig.playerObj, "ApplyDamageMessage",
                    engine::Value(std::vector<engine::Value>{engine::Value(20.0f), engine::Value(), engine::Value(false)}));
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 80.0f);
    // The number is sent as text here and is refused, not converted. The next message has the
    // right number but lacks the attacker and the melee flag. Each of them logs one error and
    // leaves the health at 80.
    engine::message(*rig.playerObj, "ApplyDamageMessage",
                    engine::Value(std::vector<engine::Value>{engine::Value("20"), engine::Value(), engine::Value(false)}));
    engine::message(*rig.playerObj, "ApplyDamageMessage", engine::Value(std::vector<engine::Value>{engine::Value(20.0f)}));
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 80.0f);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
}

TEST(FPSPlayer, AimToggleByZoomMode) {
    struct Case { int mode; float delay; };
    for (const Case& c : {Case{0, 0.0f}, Case{1, 999.0f}, Case{2, 0.4f}}) {
        PlayerRig rig;
        auto& sights = rig.playerObj->add<Ironsights>();
        sights.zoomMode = c.mode;
        rig.world.frame();  // links are found at start, so this rig reads the sights through a field
        rig.player->IronsightsComponent = sights;
        // One frame is enough to turn the sights' zoom mode into the delay, although the sights
        // were linked after the start; the delay is thus worked out while playing and not once at
        // the beginning.
        rig.world.frame();
        EXPECT_FLOAT_EQ(rig.player->zoomDelay, c.delay);
    }
}

TEST(SmoothMouseLook, StoredSensitivityDefaultsToTwoAndIsClamped) {
    struct Case { bool stored; float value, expect; };
    for (const Case& c : {Case{false, 0, 2}, Case{true, 9, 5}, Case{true, 3.5f, 3.5f}}) {
        engine::test::World world;
        engine::LogCapture log;
        // The key is spelled this way in the component as well, so correcting it in one place
        // alone would make stored values go unread. It has to be written before the first frame. A
        // stored 9 is cut to 5, and nothing stored gives 2 along with a log line.
        if (c.stored) engine::Prefs::setFloat("Sensitvity", c.value);
        auto look = world.spawn<SmoothMouseLook>("Look");
        world.frame();
        EXPECT_FLOAT_EQ(look->sensitivity, c.expect);
        if (!c.stored) {
            EXPECT_TRUE(log.contains("Sensitivity== 2"));
        }
    }
}

}  // namespace

namespace {

// The crate sits 1.5 m in front of the camera, inside the 2.1 m reach; "Use" is the E key.
struct UseRig : PlayerRig {
    Ref<UseReceiver> crate;
    explicit UseRig(bool withCamera = false) : PlayerRig(false, withCamera) {
        engine::InputMap map;
        map.buttons.push_back({"Use", {engine::Key::E}, {}, {}});
        // The map replaces the whole set of bindings, so "Use" is the one button that exists in
        // these tests.
        engine::Input::state().setMap(map);
        Ref<SceneObject> o = world.spawnObject("Crate");
        o->setTag("Usable");
        o->transform().setPosition({0, withCamera ? 0.9f : 0.0f, 1.5f});  // at the height of the view
        o->add<engine::BoxCollider>();
        crate = o->add<UseReceiver>();
        player->pickupReticle = "hand";
        player->aimingReticle = "dot";
        player->crosshairUiImage = world.spawnObject("Reticle")->add<engine::Image>();
        world.runFrames(3);
    }
    // The frames after the release matter as much as those before it: the player judges a use when
    // the key comes up, and it has to see that. A call with 2 takes 7 frames, about 0.12 s.
    void holdUse(int frames) {
        engine::Input::source().keyDown(engine::Key::E);
        world.runFrames(frames);
        engine::Input::source().keyUp(engine::Key::E);
        world.runFrames(5);
    }
};

// Twelve frames are 0.2 s and count as a tap, thirty are 0.5 s and count as a hold. As a hold must
// take nothing, the player cannot act on the press itself; it has to wait until it knows how long
// the key was down.
TEST(FPSPlayer, UseTapPicksUpAndActivatesOnce) {
    struct Case { const char* name; int holdFrames; int expect; };
    for (const Case& c : {Case{"tap", 12, 1}, Case{"hold", 30, 0}}) {
        SCOPED_TRACE(c.name);
        UseRig rig;
        EXPECT_EQ(rig.player->crosshairUiImage->sprite, "hand");  // the pick-up icon over a usable
        rig.holdUse(c.holdFrames);
        EXPECT_EQ(rig.crate->pickUps, c.expect);
        EXPECT_EQ(rig.crate->activations, c.expect);
        if (c.expect) {
            EXPECT_EQ(rig.crate->picker.get(), rig.playerObj.get());
        }
    }
}

TEST(FPSPlayer, UseCommandsAFriendlyCompanion) {
    UseRig rig;
    // Without the "Usable" tag the object is no item any more, and the character layer together
    // with the motor makes the use ray treat it as a companion.
    rig.crate->object().setTag("Untagged");
    rig.crate->object().setLayer(13);
    auto& motor = rig.crate->object().add<AIMotorController>();
    motor.followOnUse = true;
    rig.holdUse(2);
    EXPECT_TRUE(motor.followPlayer);
    EXPECT_TRUE(rig.walker->cancelSprint);
    rig.world.runFrames(40);
    rig.holdUse(2);
    EXPECT_FALSE(motor.followPlayer);  // a second use makes it stay
}

TEST(FPSPlayer, ProneClearsTheAim) {
    PlayerRig rig;
    rig.player->zoomed = true;
    rig.walker->proneMove = true;
    rig.world.frame();
    EXPECT_FALSE(rig.player->zoomed);
}

}  // namespace

namespace {

// The labels show for the stored game type 2 and stay hidden for 3 or when nothing was stored. The
// player is spawned bare, without camera, weapons or HUD, so its start also has to get by with
// empty links.
TEST(FPSPlayer, WaveLabelsOnlyInTheWaveMode) {
    struct Case { bool stored; int gameType; bool shown; };
    for (const Case& c : {Case{false, 0, false}, Case{true, 2, true}, Case{true, 3, false}}) {
        engine::test::World world;
        if (c.stored) engine::Prefs::setInt("Game Type", c.gameType);
        Ref<SceneObject> wave = world.spawnObject("Wave");
        auto player = world.spawn<FPSPlayer>("Player");
        player->waveTextObj = wave;
        world.frame();
        EXPECT_EQ(wave->activeSelf(), c.shown) << c.gameType;
    }
}

TEST(FPSPlayer, ResetSelectsTheRewardWeaponOnce) {
    PlayerRig rig;
    Ref<SceneObject> pistol = child("Pistol", rig.weapons->object());
    auto& b = pistol->add<WeaponBehavior>();
    b.haveWeapon = true;
    b.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("M1911");
    pistol->setActive(false);
    rig.weapons->weaponOrder.push_back(pistol);
    // The reward is matched by its asset, not by a weapon number: the pistol stands at place 2 of
    // the order and carries the same asset, so the reset has to end on 2. The flag is cleared on
    // the way, so that the next reset does not hand the reward out again.
    rig.weapons->rewardWeapon = b.weaponAssetFile;
    rig.weapons->doGiveRewardWeapon = true;
    rig.player->ApplyDamage(500, nullptr, false);
    rig.world.runUntil(engine::unscaledTime() + 3.5);
    rig.player->DelayedReset();
    rig.world.runUntil(engine::unscaledTime() + 1.5);
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
    EXPECT_FALSE(rig.weapons->doGiveRewardWeapon);
}

TEST(FPSPlayer, RestartMapFadesOutAndReloads) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runFrames(3);
    const std::uint32_t firstLoad = engine::Scenes::active()->handle();
    // A slowed game makes the first effect of the restart visible: the scale goes back to 1 within
    // the call. The scene itself follows after a fade that ends between 1.0 and 1.5 s of real
    // time.
    engine::setTimeScale(0.5f);
    FPSPlayer::instance->RestartMap();
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_TRUE(FPSPlayer::instance->restarting);
    world.runUntil(engine::unscaledTime() + 1.0);
    EXPECT_EQ(engine::Scenes::active()->handle(), firstLoad);  // still fading
    world.runUntil(engine::unscaledTime() + 0.5);
    EXPECT_NE(engine::Scenes::active()->handle(), firstLoad);
    // The reload makes a new player, so the instance is asked for again instead of keeping an
    // earlier reference. A fresh scene handle shows that the same scene really was loaded a second
    // time.
    ASSERT_TRUE(FPSPlayer::instance);
    EXPECT_FALSE(FPSPlayer::instance->restarting);
}

}  // namespace

namespace {

TEST(FPSPlayer, PauseAndMenuHoldAndRestoreTheTimeScale) {
    PlayerRig rig;
    auto& menu = rig.look->object().add<MainMenu>();
    rig.player->MainMenuComponent = menu;
    engine::InputMap map;
    map.buttons.push_back({"Pause", {engine::Key::P}, {}, {}});
    map.buttons.push_back({"Main Menu", {engine::Key::M}, {}, {}});
    engine::Input::state().setMap(map);
    // One press is two frames, one with the key down and one with it up again. Without the second
    // frame the next press would find the key still held and would not count as a new one.
    auto press = [&](engine::Key k) {
        engine::Input::source().keyDown(k);
        rig.world.frame();
        engine::Input::source().keyUp(k);
        rig.world.frame();
    };
    press(engine::Key::P);
    EXPECT_EQ(engine::timeScale(), 0.0f);
    EXPECT_TRUE(rig.player->paused);
    press(engine::Key::M);  // the menu over a pause keeps the game still
    EXPECT_TRUE(menu.enabled());
    EXPECT_EQ(engine::timeScale(), 0.0f);
    press(engine::Key::M);  // closing it ends the pause too
    EXPECT_FALSE(menu.enabled());
    EXPECT_FALSE(rig.player->paused);
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    engine::setTimeScale(0.7f);
    press(engine::Key::M);
    EXPECT_EQ(engine::timeScale(), 0.0f);
    press(engine::Key::M);
    // Closing the menu brings back the scale it found, 0.7. In the frames of the press the normal
    // time control already raises it by about 5 % each, to 0.735 and then 0.772, which the
    // tolerance of 0.1 allows for.
    EXPECT_NEAR(engine::timeScale(), 0.7f, 0.1f);  // the remembered scale, then bullet time pulls it up
}

}  // namespace

namespace {

// The label keeps its own colour at 65, is yellow up to and including 85 and turns red at 86. The
// limits run the other way round than for health, because many hunger points are the bad end.
TEST(FPSPlayer, HungerLabelColoursAndTheDeadDoNotHunger) {
    struct Case { float points; float expectG; };  // own colour green 1, yellow 0.92, red 0
    for (const Case& c : {Case{65, 1.0f}, Case{85, 0.92156863f}, Case{86, 0.0f}}) {
        PlayerRig rig;
        Ref<SceneObject> o = rig.world.spawnObject("Hunger");
        o->add<engine::Text>();
        auto& label = o->add<HungerText>();
        label.textColor = {0, 1, 0, 1};
        rig.player->hungerTexts.push_back(label);
        rig.player->UpdateHunger(c.points);
        EXPECT_FLOAT_EQ(o->find<engine::Text>()->color.g, c.expectG) << c.points;
        EXPECT_EQ(o->find<engine::Text>()->text, "Hunger : " + engine::toText(c.points));
    }
    PlayerRig rig;
    rig.player->hitPoints = 0.5f;
    rig.player->UpdateHunger(10);
    EXPECT_EQ(rig.player->hungerPoints, 0.0f);
}

}  // namespace

namespace {

TEST(FPSPlayer, SightsHideThePlayersReticleOnce) {
    struct Case { const char* name; bool showZoomed, dzAiming, blocking; bool hidden; };
    for (const Case& c : {Case{"aimed gun", false, false, false, true},
                          Case{"gun that keeps its crosshair", true, false, false, false},
                          Case{"dead-zone aiming a gun", false, true, false, false},
                          Case{"dead-zone aiming a blocking weapon", false, true, true, true}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        auto& reticle = rig.world.spawnObject("Reticle")->add<engine::Image>();
        rig.player->crosshairUiImage = reticle;
        // The sword stands in for every weapon here: with zoomIsBlock off it behaves as an aimed
        // gun, with it on as a blocking weapon. Dead-zone aiming keeps the reticle for a gun but
        // not for a blocking weapon.
        rig.sword->zoomIsBlock = c.blocking;
        rig.sword->showZoomedCrosshair = c.showZoomed;
        rig.look->dzAiming = c.dzAiming;
        rig.player->zoomed = true;
        rig.world.frame();
        EXPECT_EQ(reticle.enabled(), !c.hidden);
        EXPECT_EQ(rig.player->crosshairVisibleState, !c.hidden);
    }
}

}  // namespace

namespace {

TEST(FPSPlayer, BlockSparksInFrontOfTheView) {
    PlayerRig rig;
    Ref<SceneObject> sparks = rig.world.spawnObject("Sparks");
    auto& fx = child("Burst", *sparks)->add<engine::ParticleSystem>();
    // The effect must not start by itself, or its own particles would mix with the burst that the
    // block sends out.
    fx.settings().playOnEnable = false;
    fx.settings().rateOverTime = 12.5f;  // half to even: 12 at once
    rig.player->blockParticles = sparks;
    rig.player->blockParticlesPos = 0.4f;
    rig.player->zoomed = true;
    // No frame follows the hit, so the burst and its placement must both happen inside
    // ApplyDamage. The view sits at the origin looking along +z, hence the expected distance of
    // 0.4 on that axis.
    rig.player->ApplyDamage(20, rig.attackerAt({0, 0, 5})->transform(), true);
    EXPECT_EQ(fx.particleCount(), 12);
    EXPECT_NEAR(sparks->transform().position().z, 0.4f, 1e-4f);
}

}  // namespace

namespace {

TEST(FPSPlayer, UseReticleTellsWhatTakingTheItemWouldDo) {
    enum Kind { Weapon, Health, Ammo, Plain };
    struct Case {
        const char* name;
        Kind kind;
        bool owned, dupe, removeOnUse, full, counts, useSwap;
        const char* itemIcon;
        const char* expect;
    };
    // Ownership is judged first. An owned weapon shows the item's icon if the item goes on use,
    // else the no-pick-up icon, even with a full inventory. A weapon not owned shows the swap icon
    // if the inventory is full, the weapon counts towards it and swapping icons are on; otherwise
    // the item's icon. An item without an icon falls back to the general hand.
    for (const Case& c : {
             Case{"weapon not owned", Weapon, false, false, true, false, true, true, "gun", "gun"},
             Case{"weapon not owned, inventory full", Weapon, false, false, true, true, true, true, "gun", "swap"},
             Case{"full, but the weapon does not count", Weapon, false, false, true, true, false, true, "gun", "gun"},
             Case{"full, swap icon switched off", Weapon, false, false, true, true, true, false, "gun", "gun"},
             Case{"owned, the item gives its rounds and goes", Weapon, true, false, true, false, true, true, "gun", "gun"},
             Case{"owned, the item stays", Weapon, true, false, false, false, true, true, "gun", "none"},
             Case{"marked to copy an item counts as owned", Weapon, false, true, false, true, true, true, "gun", "none"},
             Case{"weapon item without its icon", Weapon, false, false, true, false, true, true, "", "hand"},
             Case{"health", Health, false, false, true, false, true, true, "medkit", "medkit"},
             Case{"health item without its icon", Health, false, false, true, false, true, true, "", "hand"},
             Case{"ammunition", Ammo, false, false, true, false, true, true, "bullets", "bullets"},
             Case{"any other usable object", Plain, false, false, true, false, true, true, "", "hand"},
         }) {
        SCOPED_TRACE(c.name);
        UseRig rig;
        rig.player->swapReticle = "swap";
        rig.player->noPickupReticle = "none";
        rig.player->useSwapReticle = c.useSwap;
        Ref<SceneObject> rifle = child("Rifle", rig.weapons->object());
        auto& weapon = rifle->add<WeaponBehavior>();
        weapon.haveWeapon = c.owned;
        weapon.dropWillDupe = c.dupe;
        weapon.addsToTotalWeaps = c.counts;
        rifle->setActive(false);
        rig.weapons->weaponOrder.push_back(rifle);
        // With three places, a total of 3 is a full inventory and 1 leaves room. The rifle is
        // number 2 in the order, which is the number the pickup names further down.
        rig.weapons->maxWeapons = 3;
        rig.weapons->totalWeapons = c.full ? 3 : 1;
        SceneObject& item = rig.crate->object();
        if (c.kind == Weapon) {
            auto& pickup = item.add<WeaponPickup>();
            pickup.weaponNumber = 2;
            pickup.removeOnUse = c.removeOnUse;
            pickup.weaponPickupReticle = c.itemIcon;
        } else if (c.kind == Health) {
            item.add<HealthPickup>().healthPickupReticle = c.itemIcon;
        } else if (c.kind == Ammo) {
            item.add<AmmoPickup>().ammoPickupReticle = c.itemIcon;
        }
        rig.world.runFrames(2);
        EXPECT_EQ(rig.player->crosshairUiImage->sprite, c.expect);
        EXPECT_TRUE(rig.player->crosshairUiImage->color.a > 0.9f && rig.player->crosshairUiImage->color.a < 1.0f);
    }
}

// While the hands are busy the use ray looks for nothing: the pick-up icon goes and a tap on the
// item in reach takes nothing.
TEST(FPSPlayer, NoUseTargetWhileTheHandsAreBusy) {
    // A plain function pointer is enough, since none of the lambdas captures anything. Each gets
    // the finished rig and changes one state on it.
    struct Case { const char* name; void (*busy)(UseRig&); };
    for (const Case& c : {
             Case{"sights reloading",
                  [](UseRig& r) {
                      auto& sights = r.playerObj->add<Ironsights>();
                      sights.reloading = true;
                      // The sights come after the player's start, which is where links are looked
                      // up, so this one has to be set by hand.
                      r.player->IronsightsComponent = sights;
                  }},
             Case{"last step of a reload", [](UseRig& r) {
                  r.sword->reloadLastStartTime = engine::time();
                  r.sword->reloadLastTime = 100.0f;
              }},
             Case{"switching weapons", [](UseRig& r) { r.weapons->switchTime = engine::time() + 100.0f; }},
             Case{"carrying an object", [](UseRig& r) { r.walker->holdingObject = true; }},
             Case{"sprinting forward", [](UseRig& r) { r.walker->canRun = true; r.walker->inputY = 1.0f; }},
             Case{"just stopped sprinting", [](UseRig& r) { r.walker->sprintStopTime = engine::time() + 100.0f; }},
         }) {
        SCOPED_TRACE(c.name);
        UseRig rig;
        // The hand icon has to be there first; only then does the dot afterwards show that being
        // busy took it away.
        ASSERT_EQ(rig.player->crosshairUiImage->sprite, "hand");
        c.busy(rig);
        // The inventory's switching flag comes from its own frame work, which runs after the
        // player's: the player sees it the frame after.
        rig.world.runFrames(2);
        EXPECT_EQ(rig.player->crosshairUiImage->sprite, "dot");
        // Five frames are well within a tap, which does take the crate when the hands are free, so
        // the zero counts come from the busy state and not from a press held too long.
        rig.holdUse(5);
        EXPECT_EQ(rig.crate->pickUps, 0);
        EXPECT_EQ(rig.crate->activations, 0);
    }
}

// Over anything but a usable item or a companion the reticle takes its aiming look back once, when
// it showed the pick-up icon; over a character that takes no orders it is set every frame.
TEST(FPSPlayer, AimingIconComesBackOnceOverPlainObjectsAndEveryFrameOverCharacters) {
    for (bool character : {false, true}) {
        SCOPED_TRACE(character ? "enemy character" : "plain object");
        UseRig rig;
        engine::Image& reticle = *rig.player->crosshairUiImage;
        ASSERT_EQ(reticle.sprite, "hand");
        SceneObject& target = rig.crate->object();
        target.setTag("Untagged");
        if (character) {
            target.setLayer(13);
            // This faction makes the character an enemy, and together with followOnUse left alone
            // it takes no orders from the player.
            target.add<AIMotorController>().factionNum = 2;
        }
        rig.world.frame();
        EXPECT_EQ(reticle.sprite, "dot");
        EXPECT_FALSE(rig.player->crosshairTextureState);
        // A reticle switched off at start (transparent, `reticleColor` untouched) stays off over
        // plain objects.
        reticle.sprite = "off";
        reticle.color.a = 0.0f;
        rig.world.runFrames(2);
        EXPECT_EQ(reticle.sprite, character ? "dot" : "off");
        EXPECT_EQ(reticle.color.a, character ? 1.0f : 0.0f);
    }
}

// Nothing usable in reach and the ground 9.5 m ahead: a use press orders the following companions
// to the spot the view rests on.
TEST(FPSPlayer, UsePressSendsFollowersWhereTheViewRestsAtMostEveryHalfSecond) {
    UseRig rig;
    rig.crate->object().transform().setPosition({50, 0, 0});
    Ref<SceneObject> ground = rig.world.spawnObject("Ground");
    ground->transform().setPosition({0, 0, 10});
    ground->add<engine::BoxCollider>();
    auto registry = rig.world.spawn<NPCRegistry>("NPC Manager");
    auto& companion = rig.world.spawnObject("Companion")->add<AIMotorController>();
    registry->Npcs.push_back(companion);
    rig.player->NPCRegistryComponent = registry;
    // Reports whether an order came in and makes the companion ready for the next one. It has to
    // follow again each time, as the orders go to followers. The first call below serves only this
    // preparation and drops its result.
    auto ordered = [&] {
        const bool sent = companion.orderedMove;
        companion.orderedMove = false;
        companion.followPlayer = true;
        return sent;
    };
    ordered();
    rig.holdUse(2);
    // The box is one metre deep around z = 10, so the view meets its near face at 9.5 and not its
    // centre.
    EXPECT_NEAR(companion.startPosition.z, 9.5f, 1e-3f);
    EXPECT_TRUE(ordered());
    rig.holdUse(2);  // the next press, 0.12 s later
    EXPECT_FALSE(ordered());
    rig.world.runFrames(30);
    rig.holdUse(2);
    EXPECT_TRUE(ordered());
    // This press begins 0.12 s after the one that sent an order, so it comes too early. It is then
    // held for 0.67 s, past the half second, and still must not send anything: waiting with the
    // key down is no new press.
    rig.holdUse(40);  // held on: one order for one press
    EXPECT_FALSE(ordered());
}

// The order ray sees what the use ray sees: a wall on another layer in front of the ground takes
// the order, so companions are never sent through it.
TEST(FPSPlayer, OrderRayStopsAtAWallBeforeTheGround) {
    UseRig rig;
    rig.crate->object().transform().setPosition({50, 0, 0});
    Ref<SceneObject> ground = rig.world.spawnObject("Ground");
    ground->transform().setPosition({0, 0, 10});
    ground->add<engine::BoxCollider>();
    Ref<SceneObject> wall = rig.world.spawnObject("Wall");
    wall->setLayer(9);
    wall->transform().setPosition({0, 0, 6});
    // The wall's near face lies at 6 − 0.25 = 5.75, well before the ground at 9.5, and its layer
    // differs from the ground's. Switching it off later changes nothing else, so the second press
    // shows that the wall alone held the order back.
    wall->add<engine::BoxCollider>().setSize({4, 4, 0.5f});
    auto registry = rig.world.spawn<NPCRegistry>("NPC Manager");
    auto& companion = rig.world.spawnObject("Companion")->add<AIMotorController>();
    companion.followPlayer = true;
    registry->Npcs.push_back(companion);
    rig.player->NPCRegistryComponent = registry;
    rig.holdUse(2);
    EXPECT_FALSE(companion.orderedMove);
    wall->setActive(false);
    rig.world.runFrames(40);
    rig.holdUse(2);
    EXPECT_TRUE(companion.orderedMove);
}

TEST(FPSPlayer, AimPointIsWhereTheWeaponsAimMeetsTheWorld) {
    struct Case {
        const char* name;
        bool dzAiming, raycastCrosshair, wall, unarmed;
        engine::Vector3 look;  // the weapon's look direction; zero: not worked out yet
        engine::Vector3 expect;
        bool right;            // the point lies right of the centre
    };
    // The third part of the point is the distance to what the aim meets: 9.5 for a wall one metre
    // thick at 10, 200 where nothing is in the way, and 0 when no aim point is worked out. The
    // turned case looks along (1, 0, 4), about 14 degrees to the right.
    for (const Case& c : {
             Case{"plain aim keeps the centre", false, false, true, false, {}, {0.5f, 0.5f, 0.0f}, false},
             Case{"dead-zone aim at a wall", true, false, true, false, {}, {0.5f, 0.5f, 9.5f}, false},
             Case{"sway-led aim past everything", false, true, false, false, {}, {0.5f, 0.5f, 200.0f}, false},
             Case{"aim turned right hits the wall right of centre", true, false, true, false, {1, 0, 4}, {}, true},
             Case{"empty hands keep the centre", true, false, true, true, {}, {0.5f, 0.5f, 0.0f}, false},
         }) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        if (c.wall) {
            Ref<SceneObject> wall = rig.world.spawnObject("Wall");
            wall->transform().setPosition({0, 0, 10});
            wall->add<engine::BoxCollider>().setSize({40, 40, 1});
        }
        rig.look->dzAiming = c.dzAiming;
        rig.player->raycastCrosshair = c.raycastCrosshair;
        // The weapon points along its pivot: turning the holder turns the weapon's aim.
        if (c.look.sqrMagnitude() > 0.0f)
            rig.weapons->transform().setRotation(engine::Quaternion::lookRotation(c.look, engine::Vector3::up()));
        if (c.unarmed) rig.weapons->currentWeapon = 0;
        rig.world.frame();
        const engine::Vector3 p = rig.player->camCrosshairPos;
        if (c.right) {
            // The aim meets the wall about 2.4 m to the right at a depth of 9.5, well within its
            // 40 m width. The turn is level, so the height stays at the centre.
            EXPECT_GT(p.x, 0.55f);
            EXPECT_NEAR(p.y, 0.5f, 1e-3f);
        } else {
            EXPECT_NEAR(p.x, c.expect.x, 1e-3f);
            EXPECT_NEAR(p.y, c.expect.y, 1e-3f);
            EXPECT_NEAR(p.z, c.expect.z, 1e-2f);
        }
    }
}

// In a bot match the killer camera hands over to the director, whose countdown ends in the reset:
// back 9 s after the death (3 s killer camera, 2 s, 3-2-1-0), with full health half a second on.
TEST(FPSPlayer, BotMatchKillerCameraStartsTheRespawnSequence) {
    struct Case { const char* name; bool battleRoyale; };
    for (const Case& c : {Case{"bot match", false}, Case{"battle royale", true}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        // The counter is static and outlives a single test, so it is put back to a known value
        // before the director works with it.
        GameUtils::Latest_MP_ShowAdAfterDeathCount = 0;
        if (c.battleRoyale) rig.world.spawn<GameManagerController>("Hub")->isBR = true;
        auto director = rig.world.spawn<MultiplayerPoolManager>("Director");
        // The link has to be made in both directions: the player tells the director that the
        // killer camera is done, and the director calls DelayedReset by name when its countdown
        // ends. The frame afterwards lets the director start before the death.
        director->playerComponent = rig.player;
        director->onRespawnSequence.bind(*rig.player, "DelayedReset");
        rig.player->multiplayerUI = director;
        rig.world.frame();
        rig.player->ApplyDamage(500, nullptr, false);
        const double diedAt = engine::unscaledTime();
        rig.world.runUntil(diedAt + 2.9);
        EXPECT_FALSE(director->SequenceExecuted);
        rig.world.runUntil(diedAt + 3.1);
        EXPECT_EQ(director->SequenceExecuted, !c.battleRoyale);
        rig.world.runUntil(diedAt + 9.4);
        EXPECT_TRUE(rig.player->IsDead());
        rig.world.runUntil(diedAt + 9.6);
        // The countdown ends 9 s after the death and DelayedReset waits another half second, so
        // the player is still dead at 9.4 s and back at 9.6 s. In battle royale the director never
        // gets its turn and the death stands, without being counted either.
        EXPECT_EQ(rig.player->IsDead(), c.battleRoyale);
        if (!c.battleRoyale) {
            EXPECT_EQ(rig.player->hitPoints, 200.0f);
            EXPECT_TRUE(rig.camControl->thirdPersonActive);
        }
        EXPECT_EQ(director->currentDeaths, c.battleRoyale ? 0 : 1);
    }
}

// The reset pushes the health bar without its hurt tween, and drawing the reward weapon pushes its
// rounds and the grenade count, as drawing empty hands at the death did.
TEST(FPSPlayer, DeathAndResetPushTheirWeaponsRoundsAndOnlyTheHealthBar) {
    PlayerRig rig(true);
    engine::LogCapture log;
    auto& grenades = child("Grenades", rig.hud->object())->add<engine::Text>();
    rig.hud->grenadesQuantityTxt = grenades;
    auto& reserve = child("Reserve", rig.hud->object())->add<engine::Text>();
    rig.hud->totalAmmoTxt = reserve;
    auto& grenade = child("Grenade", rig.weapons->object())->add<WeaponBehavior>();
    grenade.ammo = 3;
    rig.weapons->GrenadeWeaponBehaviorComponent = grenade;
    Ref<SceneObject> pistol = child("Pistol", rig.weapons->object());
    auto& gun = pistol->add<WeaponBehavior>();
    gun.haveWeapon = true;
    gun.ammo = 40;
    gun.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("TestPistol");
    pistol->setActive(false);
    rig.weapons->weaponOrder.push_back(pistol);
    rig.weapons->rewardWeapon = gun.weaponAssetFile;
    rig.weapons->doGiveRewardWeapon = true;
    auto& hands = *rig.weapons->weaponOrder[0]->find<WeaponBehavior>();
    // The sword holds a round, so zeros in the empty hands' magazine and reserve show that the
    // numbers on the HUD come from the weapon the death switched to.
    hands.bulletsLeft = 0;
    hands.ammo = 0;

    rig.player->ApplyDamage(500, nullptr, false);
    rig.world.runFrames(20);
    EXPECT_EQ(rig.ammoText->text, "0");
    EXPECT_EQ(reserve.text, "/0");
    EXPECT_EQ(grenades.text, "3");
    // The count changes without any push of its own. Only a fresh push when the reward weapon is
    // drawn can bring the 2 onto the HUD.
    grenade.ammo = 2;
    const int updates = linesWith(log, "Updating Health bar"), adjusts = linesWith(log, "Adjusting Health bar");
    // Calling the reset directly leaves out the half second of DelayedReset, so 20 frames are
    // enough for the reset and the drawing of the pistol.
    rig.player->ResetPlayer();
    rig.world.runFrames(20);
    EXPECT_EQ(linesWith(log, "Updating Health bar"), updates + 1);
    EXPECT_EQ(linesWith(log, "Adjusting Health bar"), adjusts);
    EXPECT_EQ(rig.ammoText->text, "12");  // the test pistol's full magazine
    EXPECT_EQ(reserve.text, "/40");
    EXPECT_EQ(grenades.text, "2");
}

}  // namespace

namespace {

TEST(FPSPlayer, KickScaleOfZeroOrLessGivesNoKick) {
    for (float scale : {0.0f, -0.016f}) {
        PlayerRig rig;
        rig.player->painScreenKickAmt = scale;
        rig.player->ApplyDamage(30, nullptr, false);
        const engine::Quaternion q = rig.cam->transform().localRotation();
        // The NaN check has to stand beside the angle check, because cameraTurn turns a NaN into 0
        // and would report a ruined rotation as no kick at all. The damage is untouched by the
        // scale: 100 − 30 = 70.
        EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y)) << scale;
        EXPECT_EQ(rig.cameraTurn(), 0.0f) << scale;
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 70.0f);
    }
}

// A melee weapon may stab a living enemy from behind: every condition has to hold.
TEST(FPSPlayer, BackstabNeedsAMeleeWeaponAndALivingEnemyFacingAway) {
    struct Case { const char* name; bool melee; int layer; bool behind; int hp; bool viaBodyPart; bool expect; };
    for (const Case& c : {Case{"all hold", true, 13, true, 50, false, true},
                          Case{"through a body part", true, 13, true, 50, true, true},
                          Case{"a gun", false, 13, true, 50, false, false},
                          Case{"not a character layer", true, 0, true, 50, false, false},
                          Case{"enemy facing the player", true, 13, false, 50, false, false},
                          Case{"enemy already dead", true, 13, true, 0, false, false}}) {
        SCOPED_TRACE(c.name);
        UseRig rig;
        // A swing delay above 0 is what marks the weapon as a melee one; with 0 the same sword
        // counts as a gun.
        rig.sword->meleeSwingDelay = c.melee ? 0.3f : 0.0f;
        SceneObject& target = rig.crate->object();
        target.setTag("Untagged");
        target.setLayer(c.layer);
        Ref<SceneObject> enemy = c.viaBodyPart ? rig.world.spawnObject("Enemy") : Ref<SceneObject>(&target);
        auto& motor = enemy->add<AIMotorController>();
        motor.factionNum = 2;
        motor.playerIsBehind = c.behind;
        auto& health = enemy->add<AIDamageComponent>();
        health.hitPoints = c.hp;
        motor.CharacterDamageComponent = health;
        // The collider the ray hits can belong to a mere body part. Its LocationDamage then leads
        // on to the motor of the whole enemy, which sits on another object here.
        if (c.viaBodyPart) target.add<LocationDamage>().AIComponent = motor;
        rig.world.runFrames(2);
        EXPECT_EQ(rig.player->canBackstab, c.expect);
        // The character under the ray is recorded in every case, also for a dead enemy or one on
        // another layer; only the backstab depends on the conditions.
        EXPECT_EQ(rig.player->AIComponent.get(), &motor);
    }
}

}  // namespace

namespace {

TEST(FPSPlayer, RigRootLetsGoOfItsChildrenAtStart) {
    for (bool remove : {true, false}) {
        SCOPED_TRACE(remove);
        engine::test::World world;
        Ref<SceneObject> rig = world.spawnObject("Rig");
        rig->transform().setPosition({3, 0, 0});
        Ref<SceneObject> other = child("Camera", *rig);
        other->transform().setLocalPosition({0, 1.6f, 0});
        Ref<SceneObject> playerObj = child("Player", *rig);
        playerObj->add<FPSPlayer>().removePrefabRoot = remove;
        world.runFrames(2);
        // The reference turns false once its object is destroyed, which is how the test sees that
        // the root has gone. Player and camera have to be let go before that, or they would go
        // with their parent.
        EXPECT_EQ(bool(rig), !remove);
        EXPECT_EQ(playerObj->transform().parentObject() == nullptr, remove);
        EXPECT_EQ(other->transform().parentObject() == nullptr, remove);
        EXPECT_NEAR(other->transform().position().x, 3.0f, 1e-5f);  // the world pose stays
        EXPECT_NEAR(other->transform().position().y, 1.6f, 1e-5f);
    }
}

}  // namespace

namespace {

// Looking at a weapon item with dead-zone aiming, regenerating, slowed by bullet time: the
// player core's frames allocate nothing once they run steadily.
TEST(FPSPlayer, SteadyFramesAllocateNothing) {
    UseRig rig(true);
    // This name and the rifle's are longer than the buffer that common string implementations keep
    // inside the object. A copy made in a frame would therefore allocate and be counted, where a
    // short name would pass unnoticed.
    rig.player->pickupReticle = "PlayerPickupReticleHand";
    Ref<SceneObject> rifle = child("Rifle", rig.weapons->object());
    rifle->add<WeaponBehavior>();
    rifle->setActive(false);
    rig.weapons->weaponOrder.push_back(rifle);
    auto& pickup = rig.crate->object().add<WeaponPickup>();
    pickup.weaponNumber = 2;
    pickup.weaponPickupReticle = "WeaponPickupReticleRifle";
    Ref<SceneObject> wall = rig.world.spawnObject("Wall");
    wall->transform().setPosition({0, 0, 10});
    wall->add<engine::BoxCollider>().setSize({40, 40, 1});
    rig.look->dzAiming = true;
    rig.player->regenerateHealth = true;
    // Without the delay and with both caps raised far out of reach, the health keeps growing
    // through all the measured frames, so the path that regenerates is really part of the
    // measurement.
    rig.player->healthRegenDelay = 0.0f;
    rig.player->maxRegenHealth = 1000.0f;
    rig.player->maximumHitPoints = 100000.0f;
    rig.player->ActivateBulletTime(100.0f);
    // First-time work such as growing buffers and changing the icon happens in these frames,
    // before the count begins.
    rig.world.runFrames(60);
    ASSERT_EQ(rig.player->crosshairUiImage->sprite, "WeaponPickupReticleRifle");
    ASSERT_GT(rig.cam->transform().position().y, 0.5f) << "the player camera holds the view at eye height";
    engine::test::AllocationScope allocations;
    rig.world.runFrames(120);
    EXPECT_EQ(allocations.count(), 0u);
    // Confirms that regeneration was running, so the zero above was not reached by standing idle.
    EXPECT_GT(rig.player->hitPoints, 100.0f);
}

}  // namespace

namespace {

// The reset re-arms the death rule: a player killed after his respawn dies again, with the whole
// sequence (death body, event, killer camera), not an unkillable one below 1 hit point.
TEST(FPSPlayer, ASecondDeathAfterAResetRunsTheWholeSequenceAgain) {
    PlayerRig rig;
    Ref<SceneObject> killer = rig.attackerAt({0, 0, 5});
    rig.player->ApplyDamage(150, killer->transform(), false);
    rig.world.runUntil(engine::unscaledTime() + 3.5);
    rig.player->DelayedReset();
    rig.world.runUntil(engine::unscaledTime() + 0.6);
    ASSERT_FLOAT_EQ(rig.player->hitPoints, 200.0f);
    ASSERT_FALSE(rig.body->activeSelf());
    // The reset leaves the third-person view on, so it is cleared by hand. If it is on again at
    // the end, the second death must have set it.
    rig.camControl->thirdPersonActive = false;
    rig.world.runUntil(engine::unscaledTime() + 5.2);  // past the invulnerability
    ASSERT_FALSE(rig.player->invulnerable);

    // The reset gave 200 hit points, so the 150 of the first death would not kill this time; 250
    // leaves −50.
    rig.player->ApplyDamage(250, killer->transform(), false);
    EXPECT_TRUE(rig.player->IsDead());
    EXPECT_EQ(rig.deathEvents->count, 2);
    EXPECT_TRUE(rig.body->activeSelf());
    EXPECT_TRUE(rig.deathCam->object().activeSelf());
    rig.world.runUntil(engine::unscaledTime() + 3.5);
    EXPECT_TRUE(rig.camControl->thirdPersonActive);  // the killer camera came again
    rig.player->ApplyDamage(10, killer->transform(), false);
    EXPECT_EQ(rig.deathEvents->count, 2);  // and once per life still
}

// The "Bullet Time" button: on, the walker moves at the slow-motion speed (never below normal);
// off, by the button or by anything else that ends bullet time, it moves at normal speed again.
TEST(FPSPlayer, BulletTimeButtonSetsTheWalkersSpeedAndItsEndRestoresIt) {
    struct Case { const char* name; float sloMo, onSpeed; bool offByButton; };
    for (const Case& c : {Case{"default speed, button off", 2.0f, 2.0f, true},
                          Case{"slower than normal reads as normal", 0.5f, 1.0f, true},
                          Case{"ended elsewhere", 3.0f, 3.0f, false}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        rig.player->sloMoMoveSpeed = c.sloMo;
        engine::InputMap map;
        map.buttons.push_back({"Bullet Time", {engine::Key::B}, {}, {}});
        engine::Input::state().setMap(map);
        auto press = [&] {
            engine::Input::source().keyDown(engine::Key::B);
            rig.world.frame();
            engine::Input::source().keyUp(engine::Key::B);
            rig.world.frame();
        };
        press();
        ASSERT_TRUE(rig.player->bulletTimeActive);
        // The walker gets the larger of 1 and the slow-motion speed: 2 stays 2, but 0.5 becomes 1,
        // so bullet time cannot make him slower than normal.
        EXPECT_FLOAT_EQ(rig.walker->moveSpeedMult, c.onSpeed);
        rig.world.runFrames(30);
        EXPECT_LT(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(rig.walker->moveSpeedMult, c.onSpeed);
        if (c.offByButton)
            press();
        else
            rig.player->bulletTimeActive = false;  // as a reset does
        // When something else clears the flag, the walker still has the old speed and no sound has
        // played. The player notices the change in its own frame, so one has to pass before the
        // checks.
        rig.world.frame();
        EXPECT_FALSE(rig.player->bulletTimeActive);
        EXPECT_FLOAT_EQ(rig.walker->moveSpeedMult, 1.0f);
        EXPECT_EQ(rig.sounds(), "enterBT,exitBT");
    }
}

// A heal refreshes the health labels and their colour at once, like a hit does.
TEST(FPSPlayer, AHealRefreshesTheHealthLabels) {
    struct Case { float hp, heal; const char* text; engine::Color color; };
    const engine::Color yellow{1, 0.92156863f, 0.015686275f, 1}, own{0, 1, 0, 1};
    for (const Case& c : {Case{20, 10, "30", yellow}, Case{30, 20, "50", own}, Case{190, 30, "200", own},
                          Case{24, 12.5f, "36", yellow}}) {
        SCOPED_TRACE(c.text);
        PlayerRig rig;
        // The hit first puts the label in the state before the heal, for instance red at 20. The
        // heal to 30 must then change both text and colour, so a label left alone would fail. The
        // 36.5 of the last case rounds to the even 36.
        rig.player->hitPoints = c.hp + 10;
        rig.player->ApplyDamage(10, nullptr, false);
        rig.player->HealPlayer(c.heal, false);
        const engine::Text* text = rig.label->object().find<engine::Text>();
        EXPECT_EQ(text->text, std::string("Health : ") + c.text);
        EXPECT_EQ(text->color.r, c.color.r);
        EXPECT_EQ(text->color.g, c.color.g);
    }
}

// While invulnerable each body material glows at exactly 1.5 − sin(phase), the phase advancing by
// the frame time × InvincibleSpeed once per material, in order; the glow is 0 afterwards.
TEST(FPSPlayer, TheInvulnerabilityGlowIsOnePointFiveMinusTheSine) {
    PlayerRig rig;
    auto second = std::make_shared<engine::Material>();
    rig.player->materialsList.push_back(second);
    // The phase carries over from one spell to the next, so it is set to 0 here to run level with
    // the local copy.
    rig.player->intensitySinValue = 0.0f;
    rig.player->ResetPlayer();
    float phase = 0.0f;
    for (int i = 0; i < 20; ++i) {
        rig.world.frame();
        const float step = engine::frameTime() * rig.player->InvincibleSpeed;
        // Both materials share one phase. At 60 frames a second a step is 5 / 60, about 0.083, so
        // the first frame gives the body 1.5 − sin(0.083) = 1.417 and the second material 1.5 −
        // sin(0.167) = 1.334; the next frame goes on from there.
        phase += step;
        EXPECT_NEAR(rig.glow(), 1.5f - std::sin(phase), 1e-5f) << "frame " << i;
        phase += step;
        // The second material hangs on no renderer, so its value is read from the material itself
        // and not through glow().
        EXPECT_NEAR(second->getFloat("_EmissionIntensity"), 1.5f - std::sin(phase), 1e-5f) << "frame " << i;
    }
    rig.world.runUntil(engine::unscaledTime() + 5.5);
    EXPECT_FALSE(rig.player->InvincibleModeActive);
    EXPECT_EQ(rig.glow(), 0.0f);
    EXPECT_EQ(second->getFloat("_EmissionIntensity"), 0.0f);
}

// Hunger and thirst at their maximum tick 5 points off every 3 s and kill once: no tick, no second
// death after it (the thirst tick calls the death itself, the hunger tick by message).
TEST(FPSPlayer, StarvationAndDehydrationKillOnce) {
    for (bool thirst : {false, true}) {
        SCOPED_TRACE(thirst ? "thirst" : "hunger");
        PlayerRig rig;
        if (thirst) {
            rig.player->usePlayerThirst = true;
            rig.player->thirstPoints = 100;
        } else {
            rig.player->usePlayerHunger = true;
            rig.player->hungerPoints = 100;
        }
        // Two ticks bring 12 down to 2, which is still alive; the third gives −3 and kills. The 12
        // s leave some time after the third tick in which a second death would show.
        rig.player->hitPoints = 12;
        rig.world.runUntil(engine::unscaledTime() + 12.0);
        EXPECT_EQ(rig.deathEvents->count, 1);
        EXPECT_FLOAT_EQ(rig.player->hitPoints, -3.0f);  // three ticks of −5, none after the death
        // The ticks take health without the reaction of a hit, so no pain sound stands beside the
        // death sound.
        EXPECT_EQ(rig.sounds(), "die");
    }
}

// The big pain sound: damage above 30, or health left below 40; otherwise the little one.
TEST(FPSPlayer, PainSoundBoundaries) {
    struct Case { float hp, damage; const char* sound; };
    // Both limits are strict. Damage of exactly 30 is still little, and so is a hit that leaves
    // exactly 40, as 50 − 10 and 45 − 5 do. The health that counts is what remains after the hit:
    // 49.5 − 10 = 39.5 is already below.
    for (const Case& c : {Case{100, 30, "painLittle"}, Case{100, 30.5f, "painBig"}, Case{50, 10, "painLittle"},
                          Case{49.5f, 10, "painBig"}, Case{45, 5, "painLittle"}, Case{44, 5, "painBig"}}) {
        SCOPED_TRACE(std::to_string(c.hp) + " - " + std::to_string(c.damage));
        PlayerRig rig;
        rig.player->hitPoints = c.hp;
        rig.player->ApplyDamage(c.damage, nullptr, false);
        rig.world.frame();
        EXPECT_EQ(rig.sounds(), c.sound);
    }
}

// The camera kick for a fixed seed: two draws from -100..99, small ones widened to ±50, turned
// away from by at most 0.15 of the way (every hit of 0.024 or more reaches that cap).
TEST(FPSPlayer, TheCameraKickOfAFixedSeed) {
    struct Case { std::uint64_t seed; float pitch, yaw; };
    // Seed 1 draws 8 and 95 (8 widened to 50), seed 7 draws 22 and 12 (both widened), seed 2024 draws
    // 77 and 54; the angles are the rotation 0.15 of the way to (-rx, -ry, 0).
    for (const Case& c : {Case{1, -6.31205f, -12.96687f}, Case{7, -7.18531f, -6.83792f},
                          Case{2024, -10.91451f, -6.37218f}}) {
        SCOPED_TRACE(c.seed);
        PlayerRig rig;
        // Seeding comes directly before the hit, so random numbers drawn while the rig was built
        // and run cannot shift the two draws of the kick.
        engine::Random::seed(c.seed);
        rig.player->ApplyDamage(20, nullptr, false);
        const engine::Vector3 e = rig.cam->transform().localRotation().eulerAngles();
        // Euler angles come back between 0 and 360, so a small turn to the negative side reads as,
        // say, 347.03; taking off 360 gives the −12.97 the table holds.
        auto signedAngle = [](float a) { return a > 180.0f ? a - 360.0f : a; };
        EXPECT_NEAR(signedAngle(e.x), c.pitch, 1e-3f);
        EXPECT_NEAR(signedAngle(e.y), c.yaw, 1e-3f);
    }
}

}  // namespace
