// BRDropDemo: the battle royale's drop-in and supplies on a grey-box ground of 300 x 300 m with a
// navigation mesh. The player rides the drop craft across the map (one of three start points),
// jumps on the dive button (or after 10 s), skydives past the floating region names, which fade
// as he nears the ground, opens the glider 100 m above the ground, glides under the chase camera
// and lands; the first-person player takes over at the landing spot. Ground loot (ammunition and
// weapons) lies on points about the centre, taken through the pick button; supply planes cross the
// map every 10 s from 3.5 s and drop parachuted weapon crates: near a crate the player opens its
// weapon list and takes one, and the crate's loot box throws ammunition and a weapon around it. A
// driver logs "[BRDrop] ..." at each step of the drop, each crate's landing, each weapon and
// ammunition change and every 5 s. The autopilot "BRDropDemo" dives at 6 s, steers the fall and
// the glider, takes a ground weapon, walks to the first crate that lands, takes a weapon from its
// list and walks over the loot it threw. The driver's and the autopilot's lines are written with
// the game log off too (the golden run).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/scenes/NpcSceneParts.h"
#include "content/scenes/battleroyale/br_drop_parts.h"
#include "content/scenes/greybox.h"
#include "content/scenes/match/zombie_pilot_kit.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/ui_build.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/nav/nav_config.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"
#include "hud/CrateWeaponComponent.h"
#include "hud/MAmmoPickUp.h"
#include "modes/battleroyale/AirDropCrate.h"
#include "modes/battleroyale/CrateDrop.h"
#include "modes/battleroyale/CrateDropperPlane.h"
#include "modes/battleroyale/DropCameras.h"
#include "modes/battleroyale/LandingController.h"
#include "modes/battleroyale/MweaponPickUp.h"
#include "modes/battleroyale/PlayerLanding.h"
#include "modes/battleroyale/SpawnManager.h"
#include "modes/battleroyale/SpawnTracker.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/vehicles/SmartTriggerDetector.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace br_drop_demo {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

void say(const std::string& text) { engine::logAlways(engine::LogLevel::Info, "[BRDrop] " + text); }

std::string at(Vector3 p) { return engine::format("({0:F1}, {1:F1}, {2:F1})", p.x, p.y, p.z); }

// The lines of the run: each step of the drop, each crate's landing, each change of the weapon in
// the hands and of the reserve rounds, and the state every 5 s.
class BRDropDemoDriver : public engine::Behaviour {
    ENGINE_COMPONENT(BRDropDemoDriver, engine::Behaviour)

public:
    void GliderOpened() {
        say(engine::format("{0:F2} s the glider opens {1:F1} m above the ground at {2}", engine::time(),
                           drop.landing ? drop.landing->distance : 0.0f, at(drop.character->transform().position())));
    }
    void Landed() {
        say(engine::format("{0:F2} s landed at {1}; the player takes over", engine::time(),
                           at(drop.character->transform().position())));
    }

    br_drop_parts::DropIn drop;
    Ref<FPSPlayer> player;
    std::vector<Ref<br_drop_parts::BRCrateLanding>> landedCrates;  // in landing order

protected:
    void onStart() override {
        if (drop.ride && drop.ride->PlayerJetPot)
            say("the drop craft starts at " + at(drop.ride->PlayerJetPot->transform().position()));
    }
    void onFrame() override {
        if (drop.ride && drop.ride->IsReleased && !jumpTold) {
            jumpTold = true;
            say(engine::format("{0:F2} s the player jumps at {1}", engine::time(), at(drop.character->transform().position())));
        }
        WatchCrates();
        WatchWeapons();
        if (engine::time() < nextReport) return;
        nextReport = engine::time() + 5.0f;
        const Vector3 diver = drop.character ? drop.character->transform().position() : Vector3{};
        const Vector3 walker = player ? player->transform().position() : Vector3{};
        say(engine::format("{0:F1} s diver {1} player {2} crates {3} landed {4}", engine::time(), at(diver), at(walker),
                           CrateCount(), static_cast<int>(landedCrates.size())));
    }

private:
    int CrateCount() const {
        const engine::Scene* scene = engine::Scenes::active();
        int n = 0;
        for (size_t i = 0; scene && i < scene->rootCount(); ++i) n += scene->root(i).find<AirDropCrate>() ? 1 : 0;
        return n;
    }
    void WatchCrates() {
        const engine::Scene* scene = engine::Scenes::active();
        for (size_t i = 0; scene && i < scene->rootCount(); ++i) {
            auto* crate = scene->root(i).find<br_drop_parts::BRCrateLanding>();
            if (!crate || !crate->landed) continue;
            if (std::any_of(landedCrates.begin(), landedCrates.end(), [&](const auto& c) { return c.get() == crate; })) continue;
            landedCrates.push_back(crate->self());
            say(engine::format("{0:F2} s a crate lands at {1}", engine::time(), at(crate->transform().position())));
        }
    }
    void WatchWeapons() {
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        if (!weapons) return;
        int reserve = 0;
        for (const auto& o : weapons->weaponOrder)
            if (o)
                if (auto* w = o->find<WeaponBehavior>()) reserve += w->ammo;
        if (weapons->currentWeapon != shownWeapon) {
            shownWeapon = weapons->currentWeapon;
            say(engine::format("{0:F2} s weapon in the hands: {1}", engine::time(), shownWeapon));
        }
        if (reserve != shownReserve) {
            if (shownReserve >= 0) say(engine::format("{0:F2} s reserve rounds {1}", engine::time(), reserve));
            shownReserve = reserve;
        }
    }

    bool jumpTold = false;
    int shownWeapon = -2, shownReserve = -1;
    float nextReport = 0.0f;
};

}  // namespace br_drop_demo

ENGINE_METHODS(br_drop_demo::BRDropDemoDriver, GliderOpened, Landed)

namespace br_drop_demo {

void buildBRDropDemo() {
    using greybox::solid;
    constexpr int blocked = engine::NavAreaTable::notWalkable;
    solid("Ground", {0, -0.5f, 0}, {300, 1, 300}, 0, "BRGround", {0.42f, 0.47f, 0.36f, 1});
    int n = 0;
    for (const Vector3 p : {Vector3{25, 1.5f, 10}, Vector3{-30, 1.5f, -12}, Vector3{8, 1.5f, -35}, Vector3{-15, 1.5f, 40}})
        solid(("Block " + std::to_string(n++)).c_str(), p, {6, 3, 2}, blocked, "BRBlock", {0.5f, 0.48f, 0.44f, 1}, 0);

    gameplay_content::ServicesOptions options;
    options.withRankProfile = false;
    const npc_scene::PlayerParts parts = npc_scene::buildPlayer(options);
    FPSPlayer* player = parts.rig ? parts.rig->findInChildren<FPSPlayer>(true) : nullptr;
    if (!player) return;
    // Before the landing the player waits, unseen, at the south edge.
    player->transform().setPosition({0, 1, -140});

    Ref<SceneObject> canvas = SceneObject::create("DropCanvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>().sortingOrder = 6;
    canvas->add<engine::PointerReceiver>();
    br_drop_parts::buildWeaponPickButton(*canvas);
    br_drop_parts::DropInSetup setup;
    setup.craftStarts = {{{-120, 250, -60}, 90.0f}, {{120, 250, 60}, 270.0f}, {{-60, 250, 120}, 180.0f}};
    setup.regionNames = {{"North Field", {0, 60, 80}}, {"Old Depot", {-80, 50, -20}}, {"Crossroads", {70, 55, -40}}};
    const br_drop_parts::DropIn drop = br_drop_parts::buildDropIn(*canvas, *player, setup);
    br_drop_parts::buildGroundLoot({{-12, 0, 6}, {10, 0, -8}, {4, 0, 14}, {-6, 0, -16}}, {{0, 0, 0}, {18, 0, 18}, {-20, 0, -20}}, 2);
    br_drop_parts::buildSupplyPlanes(player->object(), 110.0f, 80.0f);

    auto& driver = SceneObject::create("BRDropDemoDriver")->add<BRDropDemoDriver>();
    driver.drop = drop;
    driver.player = player->self();
    if (drop.landing) {
        drop.landing->OnGliderOpened.bind(driver, "GliderOpened");
        drop.landing->OnLowerGroundDetected.bind(driver, "Landed");
    }
}

}  // namespace br_drop_demo

ENGINE_SCENE(BRDropDemo, Demo, "the battle royale's drop-in (ride, dive, glider, landing) with ground loot and supply planes dropping weapon crates") {
    br_drop_demo::buildBRDropDemo();
}

namespace br_drop_demo {

// Dives at 6 s, steers the fall and the glider, then on foot takes a ground rifle, the first
// crate's weapon list and the loot it threw.
class BRDropDemoPilot : public engine::Autopilot {
public:
    void frameStart() override {
        taps.frameStart();
        const float now = engine::time();
        auto* driver = FindDriver();
        if (!driver) return;
        switch (step) {
            case 0:  // the ride
                if (now < 6.0f) return;
                if (const SceneObject* dive = Find("DivingButton")) taps.tap(*dive);
                next("taps the dive button");
                return;
            case 1:  // the free fall: stick forward, the fast way down
                if (!driver->drop.ride || !driver->drop.ride->IsReleased) return;
                axis("Vertical", 1.0f);
                if (!driver->drop.landing->GliderOpened) return;
                axis("Vertical", 0.0f);
                axis("Mouse X", 0.4f);
                turnUntil = now + 2.0f;
                next("turns under the glider");
                return;
            case 2:
                if (now < turnUntil) return;
                axis("Mouse X", 0.0f);
                axis("Vertical", 1.0f);
                next("glides forward");
                return;
            case 3:
                if (!driver->drop.handOver || !driver->drop.handOver->landed) return;
                axis("Vertical", 0.0f);
                waitUntil = now + 1.0f;
                next("is on the ground");
                return;
            case 4: {  // to the nearest ground rifle
                if (now < waitUntil) return;
                const Vector3 rifle = NearestLoot("BRLootRifle");
                if (!walkTo(rifle + Vector3{0, 1, 0}, 8.0f)) return;
                next("stands by a ground rifle");
                return;
            }
            case 5:
                if (!Shows("WeaponPickButton")) return;
                taps.tap(*Find("WeaponPickButton"));
                next("taps the pick button");
                waitUntil = now + 1.0f;
                return;
            case 6:  // to the first crate that landed
                if (now < waitUntil || driver->landedCrates.empty() || !driver->landedCrates[0]) return;
                if (!walkTo(driver->landedCrates[0]->transform().position() + Vector3{0, 0.5f, -2.0f}, 8.0f)) return;
                next("stands by the crate");
                return;
            case 7:
                if (!Shows("CratePickButton")) return;
                taps.tap(*Find("CratePickButton"));
                next("opens the crate");
                return;
            case 8: {
                const SceneObject* choice = FindChoice();
                if (!choice || taps.busy()) return;
                taps.tap(*choice);
                next("takes a weapon from the crate's list");
                waitUntil = now + 1.5f;
                return;
            }
            case 9:  // over the ammunition the crate's loot box threw
                if (now < waitUntil) return;
                lootTarget = NearestLoot("BRLootAmmo");
                next("walks to the crate's ammunition");
                return;
            case 10: {
                if (!walkTo(lootTarget + Vector3{0, 1, 0}, 3.0f)) return;
                next("stands on the crate's ammunition");
                return;
            }
            default:
                return;
        }
    }

private:
    static BRDropDemoDriver* FindDriver() {
        const engine::Scene* scene = engine::Scenes::active();
        for (size_t i = 0; scene && i < scene->rootCount(); ++i)
            if (auto* d = scene->root(i).find<BRDropDemoDriver>()) return d;
        return nullptr;
    }
    static const SceneObject* FindIn(const SceneObject& o, const std::string& name) {
        if (o.name() == name) return &o;
        for (size_t i = 0; i < o.transform().childCount(); ++i)
            if (const SceneObject* found = FindIn(o.transform().child(i).object(), name)) return found;
        return nullptr;
    }
    // The first object of that name that is active in the hierarchy.
    static const SceneObject* Find(const std::string& name) {
        const engine::Scene* scene = engine::Scenes::active();
        for (size_t i = 0; scene && i < scene->rootCount(); ++i)
            if (const SceneObject* found = FindIn(scene->root(i), name); found && found->activeInHierarchy()) return found;
        return nullptr;
    }
    static bool Shows(const std::string& name) { return Find(name) != nullptr; }
    // The crate's choice of the sidearm when it offers one, else its first choice.
    static const SceneObject* FindChoice() {
        const SceneObject* first = Find("WeaponChoice (Clone)");
        if (!first || !first->transform().parent()) return first;
        const engine::Transform& list = *first->transform().parent();
        for (size_t i = 0; i < list.childCount(); ++i) {
            const SceneObject& o = list.child(i).object();
            const auto* model = o.find<CrateDropWeaponModel>();
            if (o.activeInHierarchy() && model && model->WeaponAssetFile.name() == "M1911") return &o;
        }
        return first;
    }
    // The nearest loot of that template that is still out, from the player.
    static Vector3 NearestLoot(const std::string& templateName) {
        const Vector3 from = FPSPlayer::instance ? FPSPlayer::instance->transform().position() : Vector3{};
        Vector3 best = from;
        float bestDistance = 1e9f;
        std::vector<const SceneObject*> stack;
        const engine::Scene* scene = engine::Scenes::active();
        for (size_t i = 0; scene && i < scene->rootCount(); ++i) stack.push_back(&scene->root(i));
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (o->name() == templateName + " (Clone)" && o->activeInHierarchy()) {
                const float d = (o->transform().position() - from).magnitude();
                if (d < bestDistance) {
                    bestDistance = d;
                    best = o->transform().position();
                }
            }
            for (size_t i = 0; i < o->transform().childCount(); ++i) stack.push_back(&o->transform().child(i).object());
        }
        return best;
    }
    // Walks the player's body straight towards `to` at `speed` m/s; true on arrival.
    bool walkTo(Vector3 to, float speed) {
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!player) return false;
        engine::Transform& body = player->transform();
        const Vector3 from = body.position();
        const Vector3 flat{to.x - from.x, 0, to.z - from.z};
        const float left = flat.magnitude();
        const float stepLength = speed * engine::frameTime();
        if (left <= stepLength) {
            body.setPosition({to.x, std::max(from.y, to.y), to.z});
            return true;
        }
        body.setPosition(from + flat * (stepLength / left));
        return false;
    }
    void next(const char* what) {
        engine::logAlways(engine::LogLevel::Info, engine::format("[BRDrop] {0:F2} s the autopilot {1}", engine::time(), what));
        ++step;
    }
    static void axis(const char* name, float value) { engine::Input::state().setVirtualAxis(name, value, value != 0.0f); }

    zombie_pilot::Taps taps;
    int step = 0;
    float turnUntil = 0.0f, waitUntil = 0.0f;
    Vector3 lootTarget;
};

}  // namespace br_drop_demo

ENGINE_AUTOPILOT(BRDropDemo, br_drop_demo::BRDropDemoPilot,
                 "BRDropDemo: dives at 6 s, steers the fall and the glider, takes a ground rifle, a weapon from the first crate and its loot")
