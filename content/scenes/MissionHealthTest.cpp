// The mission characters' health on a ground plane: an "Enemy" with body, head and arm hit boxes,
// a hit-reaction layer, die sounds, a floating health bar and a blood decal; a "Boss", an explosive
// "Drum", a special "Target", a "Car" that leaves a wreck, a "Regenerator", a "BarUser" with a bar
// of its own and a "RagdollDummy" of eleven bodies. Around them the difficulty scaler, the active
// level, the kill badges, the cover HUD with its floating numbers, the mission services, the cover
// player (for shots at the characters) and two pooled bullets with launch sounds. Its autopilot
// hits and kills them on a timetable and prints their health, deaths and badges once a second.
#include <string>
#include <vector>

#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/ui_build.h"
#include "enemies/DifficultyScaler.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/tags.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/selection/Level.h"
#include "hud/feedback/HealthBar.h"
#include "missions/BloodSpatter.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/DrumBlast.h"
#include "missions/KillEffect.h"
#include "missions/KillEffectController.h"
#include "missions/Projectile.h"
#include "missions/RagdollController.h"
#include "missions/killcam/GameEffectsController.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The ground object and the blood decal's mask must both use this index, so it is kept in one
// place.
constexpr int groundLayer = 9;



// Playing on enable is turned off so that the clip stays silent when the scene starts. The caller
// gets the source back to wire it into a field.
engine::AudioSource& source(SceneObject& o, const char* clip) {
    auto& s = o.add<engine::AudioSource>();
    s.clip = engine::AudioClip::find(clip);
    s.playOnEnable = false;
    return s;
}

// A hit box of `size` at `localPosition`, drawn as a box.
BodyPartHealth& hitBox(SceneObject& character, const char* name, Vector3 localPosition, Vector3 size, float scale,
                       engine::Color colour) {
    Ref<SceneObject> o = cover_content::part(name, character, localPosition);
    o->add<engine::BoxCollider>().setSize(size);
    // The model repeats the collider's size, so the drawn box shows the exact area that can be
    // hit.
    cover_content::addModel(*o, "Box", {}, size, "MissionCharacter", colour);
    auto& box = o->add<BodyPartHealth>();
    box.DamageScale = scale;
    return box;
}

// A character standing on the ground with one body hit box.
CharacterHealth& character(const char* name, Vector3 position, engine::Color colour) {
    // The health component is returned so that buildCharacters() can state just what makes each
    // character different, often in the same statement.
    Ref<SceneObject> root = cover_content::placed(name, position);
    auto& health = root->add<CharacterHealth>();
    hitBox(*root, "Body", {0.0f, 0.75f, 0.0f}, {0.8f, 1.5f, 0.4f}, 1.0f, colour);
    return health;
}

// The 200 width is repeated in the BarUser's originalBarScale, so change both together. The last
// line relies on the widget carrying a UiRect.
engine::UiRect& hudBar(SceneObject& hud, const char* name, engine::Vector2 pos) {
    Ref<SceneObject> bar = content_ui::widget(hud, name, pos, {200.0f, 20.0f});
    bar->add<engine::Image>().color = {0.8f, 0.1f, 0.1f, 0.9f};
    return *bar->find<engine::UiRect>();
}

// Builds the one character with several hit boxes. The names "Body", "Head" and "Arm" are looked
// up by the pilot's hit() calls, so renaming a part makes its step do nothing.
void buildEnemy(SceneObject& hud) {
    Ref<SceneObject> root = cover_content::placed("Enemy", {0.5f, 0.0f, 12.0f});
    auto& health = root->add<CharacterHealth>();
    health.UseHitReaction = true;
    health.hitLayer = 3;
    root->add<engine::Animator>().setController("MissionEnemy");
    source(*root, "MissionEnemyDie1");  // plays the die sounds
    health.dieSounds = {engine::AudioClip::find("MissionEnemyDie1"), engine::AudioClip::find("MissionEnemyDie2")};
    // The fall sound sits on a child so that it has an AudioSource of its own, separate from the
    // one on the root.
    health.dieSound = source(*cover_content::part("DieSound", *root, {}), "MissionEnemyFall");
    const engine::Color skin{0.7f, 0.55f, 0.4f, 1.0f};
    hitBox(*root, "Body", {0.0f, 0.75f, 0.0f}, {0.8f, 1.5f, 0.4f}, 1.0f, skin);
    hitBox(*root, "Head", {0.0f, 1.75f, 0.0f}, {0.35f, 0.35f, 0.35f}, 2.0f, skin).IsHead = true;
    // The arm spans x = 0.5 to 0.7 while the body ends at 0.4, which leaves a gap of 0.1 between
    // the boxes. Body, head and arm carry the scales 1, 2 and 0.5, so the timetable tries three
    // different ones.
    hitBox(*root, "Arm", {0.6f, 1.1f, 0.0f}, {0.2f, 0.7f, 0.2f}, 0.5f, skin);
    root->add<HealthBar>().HealthbarPrefab = hudBar(hud, "EnemyHealthBar", {0.0f, 300.0f});
    auto& blood = cover_content::part("Blood", *root, {0.0f, 0.5f, 0.0f})->add<BloodSpatter>();
    blood.bloodSpatterPrefab = engine::Templates::get("BloodDecal");
    // The mask holds just the ground's layer. The character boxes are not put on that layer here,
    // so they stay outside the mask.
    blood.bloodSpatterMask = engine::LayerMask::of(groundLayer);
}

// Eleven bodies, from the pelvis up and out, each a box with its own collider.
void buildRagdoll() {
    // All the bodies are direct children of this root, and no joints are added here.
    Ref<SceneObject> root = cover_content::placed("RagdollDummy", {-3.0f, 0.0f, 25.0f});
    root->add<RagdollController>();
    struct Bone {
        const char* name;
        Vector3 at, size;
    };
    // Positions are relative to the root on the ground. The lower legs span y = 0.05 to 0.45, so
    // the figure starts 5 cm clear of the floor. frameEnd() looks up "Pelvis" by name to print its
    // height.
    const Bone bones[] = {
        {"Pelvis", {0.0f, 1.0f, 0.0f}, {0.35f, 0.2f, 0.2f}},     {"Spine", {0.0f, 1.3f, 0.0f}, {0.35f, 0.35f, 0.2f}},
        {"Head", {0.0f, 1.7f, 0.0f}, {0.22f, 0.25f, 0.22f}},     {"UpperArmL", {-0.3f, 1.4f, 0.0f}, {0.25f, 0.1f, 0.1f}},
        {"LowerArmL", {-0.55f, 1.4f, 0.0f}, {0.25f, 0.08f, 0.08f}}, {"UpperArmR", {0.3f, 1.4f, 0.0f}, {0.25f, 0.1f, 0.1f}},
        {"LowerArmR", {0.55f, 1.4f, 0.0f}, {0.25f, 0.08f, 0.08f}},  {"UpperLegL", {-0.1f, 0.7f, 0.0f}, {0.12f, 0.4f, 0.12f}},
        {"LowerLegL", {-0.1f, 0.25f, 0.0f}, {0.1f, 0.4f, 0.1f}},   {"UpperLegR", {0.1f, 0.7f, 0.0f}, {0.12f, 0.4f, 0.12f}},
        {"LowerLegR", {0.1f, 0.25f, 0.0f}, {0.1f, 0.4f, 0.1f}},
    };
    for (const Bone& bone : bones) {
        Ref<SceneObject> o = cover_content::part(bone.name, *root, bone.at);
        o->add<engine::BoxCollider>().setSize(bone.size);
        // Eleven bodies of 5 make a total mass of 55.
        o->add<engine::RigidBody>().setMass(5.0f);
        cover_content::addModel(*o, "Box", {}, bone.size, "MissionRagdoll", {0.6f, 0.6f, 0.65f, 1.0f});
    }
}

// The object names given here are the keys the pilot uses to find its characters, so they must
// agree with the `characters` list and the timetable.
void buildCharacters(SceneObject& hud) {
    buildEnemy(hud);
    character("Boss", {-5.0f, 0.0f, 12.0f}, {0.5f, 0.2f, 0.2f, 1.0f}).isBoss = true;

    // The drum carries its collider and BodyPartHealth on the root itself and has no "Body" child.
    // That is why the timetable damages it through deal() and not hit(), which searches for a
    // named part.
    Ref<SceneObject> drum = cover_content::placed("Drum", {-2.5f, 0.0f, 8.0f});
    // The timetable deals the drum 50 at frame 300, the same amount as this health.
    drum->add<CharacterHealth>().Health = 50;
    drum->add<DrumBlast>();
    auto& drumBox = drum->add<engine::BoxCollider>();
    drumBox.setSize({0.6f, 1.0f, 0.6f});
    // The box is 1 tall, so a centre at 0.5 rests it on the ground.
    drumBox.setCenter({0.0f, 0.5f, 0.0f});
    drum->add<BodyPartHealth>().IsExplodeable = true;
    cover_content::addModel(*drum, "Cylinder", {0.0f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.6f}, "CoverDrum",
                            {0.7f, 0.1f, 0.1f, 1.0f});

    character("Target", {3.0f, 0.0f, 12.0f}, {0.2f, 0.5f, 0.2f, 1.0f}).ExternalTarget = true;
    character("Car", {6.0f, 0.0f, 14.0f}, {0.2f, 0.3f, 0.6f, 1.0f}).DestroyedObject = engine::Templates::get("CarWreck");
    CharacterHealth& regenerator = character("Regenerator", {-8.0f, 0.0f, 12.0f}, {0.5f, 0.5f, 0.2f, 1.0f});
    regenerator.Regeneration = 120.0f;
    regenerator.UseHitReaction = true;
    // character() adds no Animator, so a character with a hit reaction has to be given one, as
    // buildEnemy() does.
    regenerator.object().add<engine::Animator>().setController("MissionEnemy");

    // This character holds its bar directly in its health component instead of using a HealthBar
    // component as the Enemy does. Scale and total are therefore filled in by hand, and the scale
    // must equal the width hudBar() gives, 200.
    CharacterHealth& barUser = character("BarUser", {8.0f, 0.0f, 12.0f}, {0.4f, 0.2f, 0.5f, 1.0f});
    barUser.healthBar = hudBar(hud, "BarUserHealthBar", {0.0f, 340.0f});
    barUser.originalBarScale = 200.0f;
    barUser.totalHealth = 100.0f;
    barUser.deathBloodSfx = source(*cover_content::part("BloodSfx", barUser.object(), {}), "MissionBloodSplat");

    buildRagdoll();
}


}  // namespace

// A flat blood decal.
ENGINE_TEMPLATE(BloodDecal) {
    cover_content::addModel(root, "Quad", {}, {1.0f, 1.0f, 1.0f}, "MissionBlood", {0.5f, 0.0f, 0.0f, 1.0f});
    // The quarter turn about X lays the upright quad down on the ground.
    root.transform().setRotation(engine::Quaternion::fromEuler(90.0f, 0.0f, 0.0f));
}

// What is left of a car.
ENGINE_TEMPLATE(CarWreck) {
    cover_content::addModel(root, "Box", {0.0f, 0.4f, 0.0f}, {1.8f, 0.8f, 4.0f}, "MissionWreck", {0.15f, 0.15f, 0.15f, 1.0f});
    root.add<engine::BoxCollider>().setSize({1.8f, 0.8f, 4.0f});
}

// A pooled bullet that plays one of two launch sounds when it is sent.
ENGINE_TEMPLATE(MissionBullet) {
    // Switched off before the components are added, so a pooled copy stays idle until SendBullet()
    // activates it.
    root.setActive(false);
    cover_content::addModel(root, "Sphere", {}, {0.05f, 0.05f, 0.05f}, "CoverBullet", {1.0f, 0.85f, 0.3f, 1.0f});
    auto& bullet = root.add<Projectile>();
    auto& sound = root.add<engine::AudioSource>();
    sound.playOnEnable = false;
    // The bullet is handed its source explicitly, and the clips to choose from are given to the
    // bullet, not to the source.
    bullet.audioSource = sound;
    bullet.releasedSounds = {engine::AudioClip::find("MissionBulletWhiz1"), engine::AudioClip::find("MissionBulletWhiz2")};
}

ENGINE_SCENE(MissionHealthTest, Fixture, "the mission characters' health: enemies, a boss, a drum, a car and a ragdoll") {
    engine::Layers::define(groundLayer, "Ground");
    // The centre at -0.5 with a thickness of 1 puts the surface at y = 0, the height the
    // characters are placed at.
    Ref<SceneObject> ground = cover_content::placed("Ground", {0.0f, -0.5f, 0.0f});
    ground->setLayer(groundLayer);
    ground->add<engine::BoxCollider>().setSize({60.0f, 1.0f, 100.0f});
    cover_content::addModel(*ground, "Box", {}, {60.0f, 1.0f, 100.0f}, "CoverFloor", {0.5f, 0.5f, 0.45f, 1.0f});

    // The scaler first, so every character finds it when it is enabled.
    auto& scaler = cover_content::placed("Difficulty", {})->add<DifficultyScaler>();
    scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
    scaler.currentLevel = 1;
    cover_content::placed("Level", {})->add<Level>();

    Ref<SceneObject> hud = engine::create("CoverHudHub");
    cover_content::buildCoverServices(*SceneObject::create("Services"));
    cover_content::createCoverRig({0.0f, 0.0f, 0.0f});
    // Both the badges and the characters' bars need the HUD as their parent. If it could not be
    // created, no character is built, and the pilot then prints "-" for each of them.
    if (hud) {
        cover_content::buildKillBadges(*hud);
        buildCharacters(*hud);
    }
    Ref<SceneObject> bullets = cover_content::placed("MissionBullets", {0.0f, 1.5f, 1.0f});
    // The bullets are parented to the pool object because SendBullet() takes the pool's first
    // child.
    for (int i = 0; i < 2; ++i) engine::create("MissionBullet", {0.0f, 1.5f, 1.0f}, engine::Quaternion::identity(), &bullets->transform());
}

namespace {

void missionHealthTestSay(const std::string& text) { engine::logInfo("[MissionHealthTest] " + text); }

// Sets the order of the status line and the characters Listen() subscribes to. The RagdollDummy is
// left out because it has no CharacterHealth.
const char* const characters[] = {"Enemy", "Boss", "Drum", "Target", "Car", "Regenerator", "BarUser"};

// Searches afresh on each call and keeps no pointer, so a character that has gone gives null
// instead of a stale address. A missing object and a missing component look the same to the
// caller.
CharacterHealth* missionHealthOf(const char* name) {
    SceneObject* o = engine::findObject(name);
    return o ? o->find<CharacterHealth>() : nullptr;
}

// Sends damage through a named body part, so that the part's own settings, such as its scale and
// head flag, come into play. If the object, the part or its component is missing, the call does
// nothing and logs nothing.
void hit(const char* name, const char* part, float damage) {
    SceneObject* o = engine::findObject(name);
    engine::Transform* t = o ? o->transform().find(part) : nullptr;
    SceneObject* box = t ? &t->object() : nullptr;
    if (BodyPartHealth* hitBoxPart = box ? box->find<BodyPartHealth>() : nullptr) {
        // Logged before the damage is dealt, so this line comes ahead of any death or low health
        // line the hit sets off. The number is the raw damage, cut to a whole number.
        missionHealthTestSay(std::string(name) + " " + part + " hit " + std::to_string(static_cast<int>(damage)));
        hitBoxPart->TakeDamage(damage, nullptr, engine::Hit{});
    }
}

// Goes straight to the character's health and passes no body part. The damage is printed with its
// fraction here, because the Boss is dealt 0.5, which a whole number would show as 0.
void deal(const char* name, float damage, SceneObject* sender = nullptr) {
    if (CharacterHealth* c = missionHealthOf(name)) {
        missionHealthTestSay(std::string(name) + " takes " + engine::toText(damage) + (sender ? " from a bullet" : ""));
        c->Deal(damage, sender, engine::Hit{});
    }
}

// The timetable: the Enemy hit in the body and the arm and killed by a head hit (its bar goes,
// its decal grows), the Boss hurt, the Drum blown up, the Car wrecked, the Regenerator hurt and
// healing, the Target killed with the finish armed, the BarUser's bar resized, the ragdoll
// dropped by the Space key, a bullet's hit on the Boss, a pooled bullet sent, and the Boss killed.
class MissionHealthPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const int f = script.begin();
        // The characters may not exist on the first frames, so this tries again until the Enemy is
        // found. The flag keeps it to one subscription, since a second would count each death
        // twice.
        if (!listening && missionHealthOf("Enemy")) Listen();
        // Steps are matched by exact frame number, so each fires once, and the gaps between them
        // let one effect play out before the next begins.
        if (f == 60) hit("Enemy", "Body", 40.0f);
        if (f == 120) hit("Enemy", "Arm", 40.0f);
        // Comes ten frames before the killing head hit, while the Enemy is still expected to be
        // there.
        if (f == 170) ShowBlood("Enemy");
        if (f == 180) hit("Enemy", "Head", 30.0f);
        if (f == 240) deal("Boss", 50.0f);
        if (f == 300) deal("Drum", 50.0f);
        if (f == 360) deal("Car", 200.0f);
        if (f == 420) deal("Regenerator", 90.0f);
        // The finish is armed for 20 frames around the Target's death at 490 and is off again at
        // 500, so the later kills do not meet it.
        if (f == 480) ArmFinish(true);
        if (f == 490) deal("Target", 200.0f);
        if (f == 500) ArmFinish(false);
        if (f == 540) ResizeBar();
        if (f == 600) engine::Input::source().keyDown(engine::Key::Space);
        // Released on the next frame, which makes it a single short key press.
        if (f == 601) engine::Input::source().keyUp(engine::Key::Space);
        // If the cover player is not found, the sender is null, and the damage is still dealt but
        // logged without "from a bullet".
        if (f == 660) deal("Boss", 0.5f, engine::findObject("CoverPlayer"));
        if (f == 720) SendBullet();
        if (f == 780) hit("Boss", "Body", 60.0f);
    }

    void frameEnd() override {
        const auto f = engine::frameCount();
        // Prints on each 60th frame, so t counts blocks of 60 frames and equals seconds only at 60
        // frames a second. For example, frame 780 prints t=13.
        if (f % 60 != 0) return;
        std::string line = "t=" + std::to_string(f / 60);
        for (const char* name : characters) {
            const CharacterHealth* c = missionHealthOf(name);
            // A dash means the character or its health component was not found, which keeps that
            // case apart from a health of 0.
            line += std::string(" ") + name + "=" + (c ? std::to_string(c->Health) : std::string("-"));
        }
        // The deaths come from this pilot's own listeners, while kills and heads are read from
        // Level's static totals, so the two counts can be compared with each other.
        line += " deaths=" + std::to_string(deaths) + " kills=" + std::to_string(Level::totalKills) +
                " heads=" + std::to_string(Level::headShots) + " badges=" + Badges();
        // The pelvis is built at a height of 1, so a falling value here shows that the ragdoll has
        // dropped.
        if (const SceneObject* dummy = engine::findObject("RagdollDummy"))
            if (const engine::Transform* pelvis = dummy->transform().find("Pelvis"))
                line += " pelvis=" + engine::toText(pelvis->position().y, "F2");
        missionHealthTestSay(line);
    }

private:
    // Characters missing at this moment are skipped and not tried again, because the flag is
    // already set. The scene should therefore be fully built when the Enemy is first found.
    void Listen() {
        listening = true;
        for (const char* name : characters)
            if (CharacterHealth* c = missionHealthOf(name)) {
                // The handlers run long after this loop, so each keeps its own copy of the name.
                const std::string who = name;
                // The handler changes a member through `this`, so the pilot has to outlive the
                // subscription.
                c->onDieEvent.add([this, who] {
                    ++deaths;
                    missionHealthTestSay(who + " died");
                });
                c->onLowhealthEvent.add([who] { missionHealthTestSay(who + " low health"); });
            }
    }

    // Gives one digit per badge in list order, 1 when an object of that name is found. For
    // example, "1010" means the first body badge and the first head badge.
    static std::string Badges() {
        std::string shown;
        for (const char* name : {"BodyKill0", "BodyKill1", "HeadKill0", "HeadKill1"}) {
            const SceneObject* o = engine::findObject(name);
            shown += o ? "1" : "0";
        }
        return shown;
    }

    static void ShowBlood(const char* name) {
        if (CharacterHealth* c = missionHealthOf(name)) c->ShowBloodSpatter();
    }

    // Does nothing when there is no director, and then no line is logged, so a missing "finish
    // armed" line points to a missing director.
    static void ArmFinish(bool on) {
        if (GameEffectsController* director = GameEffectsController::instance.get()) {
            director->playLastMagAnimation = on;
            missionHealthTestSay(on ? "finish armed" : "finish off");
        }
    }

    static void ResizeBar() {
        CharacterHealth* c = missionHealthOf("BarUser");
        if (!c) return;
        // Calls the health directly instead of using deal(), so no "takes" line appears in the log
        // for this damage.
        c->Deal(40.0f, nullptr, engine::Hit{});
        // The updates run back to back in one frame, so the width can be read at once and compared
        // with the 200 the bar was built with.
        for (int i = 0; i < 4; ++i) c->UpdateHealthBar();
        if (c->healthBar) missionHealthTestSay("bar width " + engine::toText(c->healthBar->size().x, "F0"));
    }

    static void SendBullet() {
        SceneObject* pool = engine::findObject("MissionBullets");
        // The child count is tested first because an empty pool has no child 0. The second pooled
        // bullet is left unused.
        SceneObject* bullet = pool && pool->transform().childCount() > 0 ? &pool->transform().child(0).object() : nullptr;
        if (!bullet) return;
        bullet->setActive(true);
        const engine::AudioSource* sound = bullet->find<engine::AudioSource>();
        // Read in the same frame as the activation, so "on" means that switching the bullet on was
        // enough to start its sound.
        missionHealthTestSay(std::string("bullet sent, sound ") + (sound && sound->isPlaying() ? "on" : "off"));
    }

    int deaths = 0;
    bool listening = false;
    cover_content::KeyScript script;  // the rifle level for the cover player
};

}  // namespace

ENGINE_AUTOPILOT(MissionHealthScript, MissionHealthPilot, "MissionHealthTest: hits, kills and heals the mission characters")
