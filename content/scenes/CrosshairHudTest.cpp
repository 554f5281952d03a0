// CrosshairHudTest: the HUD's reticle in play. The first-person rig with a rifle and a sniper rifle
// walks a lane of gold pick-ups towards an enemy stand-in; the HUD canvas carries the reticle (four
// grey parts, the centre dot, the hit marker with its punch and sound, the kill flash, the iron
// sight), the coin-fly into the stored wallet, two pick-up toasts and the aim buttons with the
// sniper scope's shake. The body model holds a third-person model per weapon, and a stray model
// stands outside it. Beside the lane a crate slides into a fourth pick-up, which only the player
// collects. Variants: a reticle without iron sight and hit sound, one without a kill flash, and a
// scene without the coin-fly. The autopilot "CrosshairHud" walks through the pick-ups, sprints,
// fires the rifle at the stand-in until it falls and switches to the sniper rifle.
#include <iterator>
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/scenes/held_keys.h"
#include "content/scenes/match/touch_rig.h"
#include "content/scenes/weapon_kit.h"
#include "content/templates/CrossHairHud.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/HudFeedback.h"
#include "content/templates/HudHub.h"
#include "content/templates/HudServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "content/templates/ui_build.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/physics/physics.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "hud/feedback/PickUpResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "player/AutoAssistController.h"
#include "player/CrossHairController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GoldPickup.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/TPSUIController.h"
#include "player/TPWeaponResponder.h"
#include "player/WeaponBehavior.h"

namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The scene's own glue: the stand-in's fall shows the kill flash once.
class KillFlashOnFall : public engine::Behaviour {
    ENGINE_COMPONENT(KillFlashOnFall, engine::Behaviour)

public:
    engine::Ref<AIDamageComponent> standIn;
    bool shown = false;

protected:
    void onFrame() override {
        const AIDamageComponent* health = standIn.get();
        if (shown || !health || health->hitPoints > 0) return;
        shown = true;
        if (CrossHairController* cross = CrossHairController::instance.get()) cross->ShowKillFlash();
    }
};

// The third-person model of the drawn weapon is the one shown on the body model.
class HeldModelSwitch : public engine::Behaviour {
    ENGINE_COMPONENT(HeldModelSwitch, engine::Behaviour)

public:
    engine::Ref<PlayerWeapons> weapons;
    std::vector<engine::Ref<SceneObject>> models;  // by inventory slot; empty refs show nothing

protected:
    void onFrame() override {
        const PlayerWeapons* w = weapons.get();
        if (!w) return;
        for (size_t slot = 0; slot < models.size(); ++slot)
            if (SceneObject* model = models[slot].get())
                if (model->activeSelf() != (static_cast<int>(slot) == w->currentWeapon))
                    model->setActive(static_cast<int>(slot) == w->currentWeapon);
    }
};

// Sets its body moving once the body is in the physics world.
class StartPush : public engine::Behaviour {
    ENGINE_COMPONENT(StartPush, engine::Behaviour)

public:
    Vector3 velocity;

protected:
    void onStart() override {
        if (engine::RigidBody* body = object().find<engine::RigidBody>()) body->setVelocity(velocity);
    }
};

}  // namespace

ENGINE_FIELDS(StartPush, velocity)
ENGINE_FIELDS(KillFlashOnFall, standIn)
ENGINE_FIELDS(HeldModelSwitch, weapons, models)

namespace {

// Where things stand along the lane the player walks (+z from the origin).
constexpr float goldAt[] = {3.0f, 6.0f, 9.0f};
constexpr float standInAt = 24.0f;
constexpr Vector3 crateGold{4.0f, 0.6f, 6.0f};

enum Slot { Hands, Rifle, Sniper };

struct Variant {
    hud_content::CrossHairParts parts;
    bool coinFly = true;
};

Ref<SceneObject> block(const char* name, Vector3 at, Vector3 size, int layer, const char* material, Color colour) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(at);
    o->setLayer(layer);
    o->add<engine::BoxCollider>().setSize(size);
    greybox::look(*o, "Box", size, material, colour);
    return o;
}

void gold(const char* name, Vector3 at, int minGold, int maxGold) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(at);
    o->setLayer(2);
    auto& box = o->add<engine::BoxCollider>();
    box.setSize({1.2f, 1.2f, 1.2f});
    box.setTrigger(true);
    greybox::look(*o, "Cylinder", {0.5f, 0.1f, 0.5f}, "CrosshairGold", {0.95f, 0.75f, 0.15f, 1});
    auto& pick = o->add<GoldPickup>();
    pick.minGoldAmount = minGold;
    pick.maxGoldAmount = maxGold;
    pick.icon = "Coin";
    pick.pickSound = engine::Audio::addClip("GoldPickUp", {0.3f});
}

// The enemy stand-in: a dummy character whose motor never starts, with body and head parts.
AIDamageComponent& standIn() {
    Ref<SceneObject> root = block("StandIn", {0.0f, 1.0f, standInAt}, {0.8f, 2.0f, 0.5f}, 13, "CrosshairStandIn",
                                  {0.6f, 0.2f, 0.18f, 1});
    root->setTag("Flesh");
    auto& health = root->add<AIDamageComponent>();
    health.hitPoints = 120;
    root->add<engine::Animator>().setController("NpcBasic");
    auto& motor = root->add<AIMotorController>();
    motor.activateOnStart = false;
    motor.factionNum = 2;
    motor.CharacterDamageComponent = health;
    Ref<SceneObject> body = SceneObject::create("Body", *root);
    body->transform().setLocalPosition({0.0f, 0.3f, -0.3f});
    body->setLayer(13);
    body->setTag("Flesh");
    body->add<engine::BoxCollider>().setSize({0.5f, 0.6f, 0.3f});
    auto& receiver = body->add<LocationDamage>();
    receiver.AIComponent = motor;
    receiver.bodyHitType = HitBodyType::Body;
    return health;
}

// The HUD canvas: the hub, its feedback widgets (pick-up toasts among them), the coin-fly unless
// left out, the reticle and the aim buttons.
void buildHud(const Variant& variant) {
    Ref<SceneObject> hud = SceneObject::create("CrosshairHud");
    hud->setActive(false);
    hud_content::buildHudHub(*hud, true, false);
    engine::Transform* touch = hud->transform().find("TouchControls");
    if (touch) match::addFpsTouchControls(touch->object());
    hud_content::buildHudFeedback(*hud);
    if (variant.coinFly) hud_content::buildServices(*hud);
    hud_content::buildCrossHair(*hud, variant.parts);

    Ref<SceneObject> buttons = content_ui::widget(*hud, "AimButtons", {560.0f, -260.0f}, {240.0f, 120.0f});
    auto& aim = buttons->add<TPSUIController>();
    auto zoomButton = [&](const char* name) {
        Ref<SceneObject> b = content_ui::widget(*buttons, name, {0.0f, 0.0f}, {110.0f, 110.0f});
        b->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
        return b;
    };
    aim.sniperZoomButton =
        touch ? Ref<SceneObject>(match::addSniperZoomButton(touch->object())) : zoomButton("SniperZoomButton");
    aim.simpleZoomButton = zoomButton("SimpleZoomButton");
    Ref<SceneObject> scope = content_ui::widget(*hud, "ScopeShake", {0.0f, 0.0f}, {600.0f, 600.0f});
    aim.sniperScope = content_ui::punch(*scope, 1.05f, 0.1f);
    hud->setActive(true);
}

// The rig's inventory: empty hands, an automatic rifle and a sniper rifle; a third-person model
// of each gun on the body model, and the switch that shows the drawn one.
void equip(SceneObject& rig) {
    PlayerWeapons* weapons = weapon_kit::emptyInventory(rig);
    if (!weapons) return;
    weapon_kit::addWeapon(*weapons, "EmptyHands", 0, 0, 0.5f).unarmed = true;
    WeaponBehavior& rifle = weapon_kit::addWeapon(*weapons, "Rifle", 30, 90, 0.1f);
    rifle.damage = 20.0f;
    WeaponBehavior& sniper = weapon_kit::addWeapon(*weapons, "SniperRifle", 5, 10, 1.2f);
    sniper.isSniper = sniper.semiAuto = true;
    sniper.damage = 80.0f;
    weapons->firstWeapon = Rifle;

    auto* body = rig.findInChildren<PlayerCharacter>(true);
    if (!body) return;
    auto& show = SceneObject::create("HeldModelSwitch")->add<HeldModelSwitch>();
    show.weapons = *weapons;
    show.models.resize(Sniper + 1);
    for (Slot slot : {Rifle, Sniper}) {
        Ref<SceneObject> model = SceneObject::create(slot == Rifle ? "TPRifle" : "TPSniperRifle", body->object());
        model->setActive(false);
        model->add<TPWeaponResponder>();
        show.models[slot] = model;
    }
}

void buildCrosshairHudTest(const Variant& variant) {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 60});
    greybox::look(*floor, "Box", {40, 1, 60}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    player_content::buildPlayerSceneParts(false);
    buildHud(variant);
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);

    const char* names[] = {"Gold1", "Gold2", "Gold3"};
    for (int i = 0; i < 3; ++i) gold(names[i], {0.0f, 0.6f, goldAt[i]}, 10, i == 2 ? 10 : 20);
    gold("CrateGold", crateGold, 10, 20);
    // The crate slides into the fourth pick-up from 3 m beside it.
    Ref<SceneObject> crate =
        block("Crate", crateGold + Vector3{3.0f, 0.0f, 0.0f}, {0.8f, 0.8f, 0.8f}, 0, "CrosshairCrate", {0.55f, 0.38f, 0.22f, 1});
    auto& crateBody = crate->add<engine::RigidBody>();
    crateBody.setMass(1.0f);
    crate->add<StartPush>().velocity = {-7.0f, 0.0f, 0.0f};

    auto& fall = SceneObject::create("KillFlashDriver")->add<KillFlashOnFall>();
    fall.standIn = standIn();

    // A third-person weapon model left outside any body model.
    SceneObject::create("StrayWeaponModel")->add<TPWeaponResponder>();

    Ref<SceneObject> rig = engine::create("PlayerCoreRig");
    if (!rig) return;
    gameplay_content::addWeaponCamera(*rig);
    // The player prefers the first-person view, where he may sprint.
    if (auto* assist = rig->findInChildren<AutoAssistController>(true)) assist->IsFpsMode = true;
    equip(*rig);
    rig->setActive(true);
    gameplay_content::placeGameplayServices(rig.get());
}

}  // namespace

ENGINE_SCENE(CrosshairHudTest, Fixture,
             "the HUD's reticle, gold pick-ups, aim buttons and third-person weapon models on a lane") {
    buildCrosshairHudTest({});
}
ENGINE_SCENE(CrosshairHudTestPlainReticle, Fixture, "CrosshairHudTest with a reticle without iron sight and hit sound") {
    Variant plain;
    plain.parts.ironSight = plain.parts.hitMarkSound = false;
    buildCrosshairHudTest(plain);
}
ENGINE_SCENE(CrosshairHudTestNoKillFlash, Fixture, "CrosshairHudTest with a reticle without its kill flash") {
    Variant flashless;
    flashless.parts.killFlash = false;
    buildCrosshairHudTest(flashless);
}
ENGINE_SCENE(CrosshairHudTestNoCoinFly, Fixture, "CrosshairHudTest without the coin-fly: gold shows its toast only") {
    Variant noCoinFly;
    noCoinFly.coinFly = false;
    buildCrosshairHudTest(noCoinFly);
}

namespace {

void say(const std::string& text) { engine::logInfo("[CrosshairHud] " + text); }

std::string fixed(float v) { return engine::toText(v, "F2"); }

// The player walks the lane through the pick-ups, sprints a second, fires the rifle at the stand-in
// until it falls and switches to the sniper rifle, reporting the reticle, the pick-ups and the
// wallet.
class CrosshairHudPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!player) return;
        const float z = player->transform().position().z;
        switch (leg) {
            case 0: next(engine::frameCount() >= 60); break;
            case 1: keys.hold(engine::Key::W); next(z > goldAt[2] + 1.0f); break;
            case 2: keys.hold(engine::Key::LeftShift); next(framesInLeg >= 3); break;  // the tap, then ...
            case 3: keys.release(engine::Key::LeftShift); next(framesInLeg >= 3); break;
            case 4:  // ... the press held: a second of sprint
                keys.hold(engine::Key::LeftShift);
                if (framesInLeg == 30) report("sprinting");
                next(framesInLeg >= 60);
                break;
            case 5:
                keys.release(engine::Key::LeftShift);
                keys.release(engine::Key::W);
                if (framesInLeg == 20) report("sprint over");
                next(framesInLeg >= 40);
                break;
            case 6:
                if (framesInLeg == 0) engine::Input::source().mouseDown(0);
                if (framesInLeg == 30) report("firing");
                next(fallen() || framesInLeg >= 300);
                break;
            case 7:
                if (framesInLeg == 0) {
                    engine::Input::source().mouseUp(0);
                    report(fallen() ? "the stand-in falls" : "the stand-in still stands");
                }
                if (framesInLeg == 12) report("kill flash");
                next(framesInLeg >= 40);
                break;
            case 8: tap("NextWeaponBtn", framesInLeg); next(framesInLeg >= 60); break;
            case 9: report("the sniper rifle drawn"); next(true); break;
            case 10:
                if (const SceneObject* pick = engine::findObject("CrateGold"))
                    say(std::string("the crate's pick-up ") + (pick->activeSelf() ? "stays" : "is gone"));
                next(true);
                break;
            default: break;
        }
        ++framesInLeg;
    }

    // Each pick-up that goes, with the toast it shows.
    void frameEnd() override {
        for (size_t i = 0; i < std::size(goldNames); ++i) {
            const SceneObject* o = engine::findObject(goldNames[i]);
            const bool there = o && o->activeSelf();
            if (seen[i] && !there) say(std::string("picked up ") + goldNames[i] + ", toast " + toast());
            seen[i] = there;
        }
    }

private:
    static constexpr const char* goldNames[] = {"Gold1", "Gold2", "Gold3", "CrateGold"};

    static bool fallen() {
        const SceneObject* o = engine::findObject("StandIn");
        const AIDamageComponent* health = o ? o->find<AIDamageComponent>() : nullptr;
        return health && health->hitPoints <= 0;
    }

    static std::string toast() {
        const PickUpsRespondController* toasts = PickUpsRespondController::instance.get();
        if (!toasts) return "(none)";
        for (const auto& t : toasts->pickUpResponders)
            if (t && t->object().activeSelf() && t->amount) return t->amount->text;
        return "(none)";
    }

    // A finger on a HUD touch control: down at the leg's first frame, up two frames later.
    static void tap(const char* control, int frame) {
        const SceneObject* hud = engine::findObject("CrosshairHud");
        const engine::Transform* t = hud ? hud->transform().find(std::string("TouchControls/") + control) : nullptr;
        const engine::UiRect* rect = t ? t->object().find<engine::UiRect>() : nullptr;
        if (!rect) return;
        const engine::Vector2 at = rect->worldCentre();
        if (frame == 0) engine::Input::source().touch(5, at, engine::TouchPhase::Began);
        if (frame == 2) engine::Input::source().touch(5, at, engine::TouchPhase::Ended);
    }

    static void report(const std::string& what) {
        std::string line = what;
        if (const CrossHairController* cross = CrossHairController::instance.get())
            line += ": reticle " + fixed(100.0f + cross->updatedSize) + ", dot " + fixed(cross->centredDotScale) +
                    ", hit marker " + fixed(cross->hitMarkerOpacity) + ", kill flash " +
                    fixed(cross->killFlashSizeDelta) + "/" + fixed(cross->killFlashAlpha);
        line += ", coins " + std::to_string(engine::Prefs::getInt("Coins", 0));
        if (const FPSPlayer* player = FPSPlayer::instance.get())
            if (const PlayerWeapons* weapons = player->PlayerWeaponsComponent.get()) {
                line += ", slot " + std::to_string(weapons->currentWeapon);
                if (const FPSRigidBodyWalker* walker = player->FPSWalkerComponent.get()) line += walker->sprintActive ? ", sprinting" : ", not sprinting";
            }
        if (const PlayerCharacter* body = engine::findFirstOfType<PlayerCharacter>(true))
            line += ", body model holds " +
                    (body->currentTPWeaponResponder ? body->currentTPWeaponResponder->object().name() : std::string("nothing"));
        if (const TPSUIController* aim = TPSUIController::instance.get())
            line += std::string(", zoom button ") +
                    (aim->sniperZoomButton && aim->sniperZoomButton->activeSelf() ? "sniper" : "simple");
        say(line);
    }

    void next(bool done) {
        if (!done) return;
        ++leg;
        framesInLeg = -1;
    }

    int leg = 0;
    int framesInLeg = 0;
    bool seen[std::size(goldNames)] = {};
    pilot_keys::HeldKeys keys;
};

}  // namespace

ENGINE_AUTOPILOT(CrosshairHud, CrosshairHudPilot,
                 "CrosshairHudTest: walks through the gold, sprints, fires the rifle at the stand-in until it falls, "
                 "then draws the sniper rifle")
