// NpcLooksTest: the first-person player rig with the gameplay services on a 40 x 40 m floor, six
// "TestBot" and one "TestBotActiveRig" in a row before it, each taking a random look and name,
// and a turret gunner with a target circling it at 10 m. A driver logs each bot's recorded look
// and name at each activation and the gunner's lean every 60 frames. The autopilot "NpcLooks"
// switches two bots off and on again every 2 s (new names, the looks they had).
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/anim/animator.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphics.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/EnemyName.h"
#include "enemies/TurretGunner.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr int kBots = 7;
const char* const kBotNames[kBots] = {"Bot 1", "Bot 2", "Bot 3", "Bot 4", "Bot 5", "Bot 6", "Bot ActiveRig"};

// Lines of the scene, made without allocating: the steady frames are checked to allocate nothing.
template <class... A>
void npcLooksTestSay(const char* format, A... args) {
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    engine::logInfo(std::string_view(line));
}

// A recorded look entry, or -1 when the bot has none.
int entry(const AllSelectableRigsNPC& looks, const char* key) {
    auto it = looks.RigConfigSettings.find(key);
    return it == looks.RigConfigSettings.end() ? -1 : it->second;
}

// Logs each bot's look and name once per activation, moves the gunner's target round it and
// logs its lean every 60 frames.
class NpcLooksDriver : public engine::Behaviour {
    ENGINE_COMPONENT(NpcLooksDriver, engine::Behaviour)

public:
    std::vector<Ref<SceneObject>> bots;
    Ref<TurretGunner> gunner;
    Ref<engine::Transform> target;
    static constexpr float targetRadius = 10.0f;   // m
    static constexpr float targetSpeed = 0.6f;     // rad/s

protected:
    void onStart() override { shown.assign(bots.size(), false); }

    void onFrame() override {
        if (!gunner || !target) return;
        const float angle = engine::time() * targetSpeed;
        const Vector3 centre = gunner->transform().position();
        target->setPosition(centre + Vector3{targetRadius * std::sin(angle), 1.0f, targetRadius * std::cos(angle)});
    }

    void onLateFrame() override {
        for (size_t i = 0; i < bots.size(); ++i) {
            SceneObject* bot = bots[i].get();
            const bool active = bot && bot->activeInHierarchy();
            if (active && !shown[i]) logBot(*bot);
            shown[i] = active;
        }
        if (gunner && gunner->animator && engine::frameCount() % 60 == 0)
            npcLooksTestSay("[NpcLooks] Strafing=%.2f", static_cast<double>(gunner->animator->getFloat(strafing)));
    }

private:
    static void logBot(const SceneObject& bot) {
        const auto* looks = bot.find<AllSelectableRigsNPC>();
        const auto* name = bot.findInChildren<EnemyName>();
        const engine::Text3D* label = name && name->Nametxt ? name->Nametxt.get() : nullptr;
        if (!looks) return;
        npcLooksTestSay("[NpcLooks] %s MainRig=%d RigMaterial=%d HeadMesh=%d name=%s", bot.name().c_str(), entry(*looks, "MainRig"),
            entry(*looks, "RigMaterial"), entry(*looks, "HeadMesh"), label ? label->text.c_str() : "none");
    }

    std::vector<bool> shown;
    engine::AnimParam strafing = engine::Animator::param("Strafing");
};

void buildNpcLooksTest() {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});
    greybox::look(*floor, "Box", {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});

    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig", {0, 0, -14}, engine::Quaternion::identity());
    if (rig) {
        gameplay_content::addWeaponCamera(*rig);
        rig->setActive(true);
        gameplay_content::placeGameplayServices(rig.get());
    }

    auto& driver = SceneObject::create("NpcLooksDriver")->add<NpcLooksDriver>();
    // Facing the player.
    const engine::Quaternion facing = engine::Quaternion::fromEuler(0, 180, 0);
    for (int i = 0; i < kBots; ++i) {
        const bool activeRig = i == kBots - 1;
        Ref<SceneObject> bot = engine::create(activeRig ? "TestBotActiveRig" : "TestBot",
                                              {-9.0f + 3.0f * static_cast<float>(i), 0, -2}, facing);
        if (!bot) continue;
        bot->setName(kBotNames[i]);
        driver.bots.push_back(bot);
    }

    Ref<SceneObject> gunner = engine::create("TurretGunnerFigure", {4.5f, 0, 10}, facing);
    Ref<SceneObject> target = greybox::prop("GunnerTarget", "Sphere", {0, 1, -2}, {0.5f, 0.5f, 0.5f}, "GunnerTargetPaint",
                                            {0.9f, 0.75f, 0.1f, 1});
    if (gunner) {
        auto* figure = gunner->find<TurretGunner>();
        figure->targetTransform = target->transform();
        driver.gunner = *figure;
    }
    driver.target = target->transform();
}

}  // namespace

ENGINE_SCENE(NpcLooksTest, Fixture, "characters taking random rigs, materials, heads and names, and the turret gunner leaning to its target") { buildNpcLooksTest(); }

namespace {

// Every 2 s two bots go off, in turn round the row, and come back 0.5 s later: their labels draw
// new names, their looks stay.
class NpcLooksPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const double now = engine::time();
        if (now >= nextOff) {
            nextOff += period;
            for (int k = 0; k < 2; ++k) {
                off[k] = engine::findObject(kBotNames[(pair * 2 + k) % kBots]);
                if (off[k]) off[k]->setActive(false);
            }
            npcLooksTestSay("[NpcLooks] %s and %s off", kBotNames[(pair * 2) % kBots], kBotNames[(pair * 2 + 1) % kBots]);
            ++pair;
            backOn = now + 0.5;
        }
        if (backOn > 0.0 && now >= backOn) {
            backOn = 0.0;
            for (const Ref<SceneObject>& bot : off)
                if (bot) bot->setActive(true);
        }
    }

private:
    static constexpr double period = 2.0;
    double nextOff = period;
    double backOn = 0.0;
    int pair = 0;
    Ref<SceneObject> off[2];
};

}  // namespace

ENGINE_AUTOPILOT(NpcLooks, NpcLooksPilot, "NpcLooksTest: prints the looks each character takes and the gunner's lean")
