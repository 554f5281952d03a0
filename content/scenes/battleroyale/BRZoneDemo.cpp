// BRZoneDemo: the battle royale's safe zone and bot waves on a grey-box ground of 100 x 100 m with a
// navigation mesh and a few blocks of cover. The zone (the "Arena" table: 40 m about the origin,
// four phases, then sudden death) starts 1 s in, standing in for the drop panel's close; the blue
// wall and the white disc show both circles, the HUD its timer, phase, warnings and the player's
// status, the minimap both circles, the edge arrow and the line to the next circle. The director
// plays the "ArenaMission" (8 bots in waves of up to 4, at most 6 alive or ordered), each bot a side
// of its own hunting the player and fighting the others; two wander regions ask for waves, and a
// drop craft overhead lets one to three figures fall. A driver logs "[BRZone] ..." every 5 s and
// at each change of the zone's state. The autopilot "BRZoneDemo" holds the player at the zone's
// centre, walks him out of the shrinking circle (its damage ticks) and back, through a region and
// back to the centre, where he stays until the level ends. The driver's and the autopilot's lines
// are written with the game log off too (the golden run).
#include <cmath>
#include <string>
#include <vector>

#include "content/scenes/NpcSceneParts.h"
#include "content/scenes/battleroyale/br_zone_parts.h"
#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/ui_build.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/minimap.h"
#include "engine/nav/nav_config.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/Timed.h"
#include "enemies/WanderRegion.h"
#include "modes/battleroyale/BRZoneHUDUI.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/BRZoneMinimapUI.h"
#include "modes/battleroyale/BRZoneNPCDamage.h"
#include "modes/battleroyale/BRZoneVisual.h"
#include "modes/battleroyale/EnemyLanding.h"
#include "modes/battleroyale/EnemyWave.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "player/FPSPlayer.h"

namespace br_zone_demo {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

constexpr int wallLayer = npc_scene::wallLayer;

// A unit zone object (1 wide, 1 tall, centred) drawn translucent with `colour`.
void zoneShape(SceneObject& root, const char* material, engine::Color colour) {
    root.setActive(false);
    Ref<SceneObject> look = greybox::look(root, "Cylinder", {1.0f, 0.5f, 1.0f}, material, colour);
    if (auto* renderer = look->find<engine::Renderer>())
        if (auto shared = renderer->material()) shared->renderQueue = 3000;
}

// A falling figure of the drop-in sky.
void skyFigure(SceneObject& root) {
    root.setActive(false);
    greybox::look(root, "Capsule", {0.6f, 0.9f, 0.5f}, "BRSkyFigure", {0.3f, 0.3f, 0.35f, 1}, {0, 0.9f, 0});
    root.add<EnemyLanding>().LandingSpeed = 6.0f;
}

}  // namespace br_zone_demo

ENGINE_TEMPLATE(BRBlueZone) { br_zone_demo::zoneShape(root, "BRBlueZone", {0, 0, 1, 0.3f}); }
ENGINE_TEMPLATE(BRWhiteZone) { br_zone_demo::zoneShape(root, "BRWhiteZone", {1, 1, 1, 0.35f}); }
ENGINE_TEMPLATE(BRSkyFigure) { br_zone_demo::skyFigure(root); }

namespace br_zone_demo {

// Logs the zone and the match every 5 s and at each change of the zone's state.
class BRZoneDemoDriver : public engine::Behaviour {
    ENGINE_COMPONENT(BRZoneDemoDriver, engine::Behaviour)

public:
    engine::Ref<BRZoneManager> zone;
    engine::Ref<EnemyWaveController> director;
    engine::Ref<FPSPlayer> player;

protected:
    void onFrame() override {
        if (!zone || !director || !player) return;
        const int state = static_cast<int>(zone->currentState);
        const bool winShown = director->WinPanel && director->WinPanel->activeSelf();
        if (state == shownState && engine::time() < nextReport && winShown == shownWin) return;
        shownState = state;
        shownWin = winShown;
        nextReport = engine::time() + 5.0f;
        int alive = 0;
        for (const auto& bot : director->AllEnemies) alive += bot ? 1 : 0;
        engine::logAlways(engine::LogLevel::Info, engine::format(
            "[BRZone] {0:F1} s state {1} phase {2} radius {3:F2} next {4:F2} player hp {5:F0} inside {6} bots alive {7} "
            "pending {8} died {9} waves {10} win {11}",
            engine::time(), state, zone->currentPhaseIndex, zone->currentRadius, zone->nextRadius, player->hitPoints,
            zone->IsInsideZone(player->transform().position()) ? 1 : 0, alive, director->pendingSpawns,
            director->EnemiesDied, director->CurrentWaveNo, winShown ? 1 : 0));
    }

private:
    int shownState = -1;
    bool shownWin = false;
    float nextReport = 0.0f;
};

// The wave template: inactive, its bots from `bot`, spawn points on two rings about the origin.
Ref<EnemyWave> buildWaveTemplate(Ref<SceneObject> bot, Ref<SceneObject> player) {
    Ref<SceneObject> o = SceneObject::create("EnemyWaveTemplate");
    o->setActive(false);
    auto& wave = o->add<EnemyWave>();
    wave.fpsPlayer = player;
    wave.enemyPrefabs = {bot};
    wave.minShootRange = 12;
    wave.maxShootRaange = 20;
    Ref<SceneObject> points = SceneObject::create("BotSpawnPoints");
    for (int i = 0; i < 16; ++i) {
        const float angle = static_cast<float>(i) * 22.5f * engine::deg2Rad;
        const float r = i % 2 == 0 ? 28.0f : 42.0f;
        Ref<SceneObject> p = SceneObject::create("BotSpawn " + std::to_string(i), *points);
        p->transform().setPosition({r * std::sin(angle), 0, r * std::cos(angle)});
        wave.enemySpawnPoints.push_back(p->transform());
    }
    return wave;
}

void buildBRZoneDemo() {
    using greybox::solid;
    constexpr engine::Color ground{0.45f, 0.47f, 0.4f, 1}, block{0.5f, 0.48f, 0.44f, 1};
    constexpr int blocked = engine::NavAreaTable::notWalkable;
    solid("Ground", {0, -0.5f, 0}, {100, 1, 100}, 0, "BRGround", ground);
    int n = 0;
    for (const Vector3 at : {Vector3{12, 1, 8}, Vector3{-14, 1, -6}, Vector3{4, 1, -18}, Vector3{-6, 1, 20},
                             Vector3{24, 1, -22}, Vector3{-26, 1, 24}}) {
        solid(("Block " + std::to_string(n++)).c_str(), at, {4, 2, 1.2f}, blocked, "BRBlock", block, wallLayer);
    }

    gameplay_content::ServicesOptions options;
    options.withRankProfile = false;
    const npc_scene::PlayerParts parts = npc_scene::buildPlayer(options);
    FPSPlayer* player = parts.rig ? parts.rig->findInChildren<FPSPlayer>(true) : nullptr;
    if (!player) return;
    player->maximumHitPoints = player->hitPoints = 5000.0f;
    player->allowBulletTime = false;  // the level end's slow motion holds its two seconds
    Ref<SceneObject> playerObj(&player->object());

    Ref<SceneObject> canvas = SceneObject::create("ZoneCanvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>().sortingOrder = 5;
    Ref<engine::Text> remaining, eliminated;
    Ref<BRZoneHUDUI> hud = br_zone_parts::buildZoneHud(*canvas, remaining, eliminated);
    Ref<BRZoneMinimapUI> minimap = br_zone_parts::buildZoneMinimap(*canvas, player->transform(), 2.0f);
    Ref<SceneObject> winPanel = content_ui::widget(*canvas, "WinPanel", {0, 0}, {900, 400});
    winPanel->add<engine::Image>().color = {0.9f, 0.75f, 0.1f, 0.6f};
    winPanel->setActive(false);

    Ref<BRZoneManager> zoneRef = br_zone_parts::buildZone("Arena", player->transform(), hud, minimap);
    BRZoneManager& zone = *zoneRef;
    // Started 1 s in by itself, standing in for the drop panel's close.
    zone.autoStart = true;
    zone.startDelay = 1.0f;

    Ref<SceneObject> directorObj = SceneObject::create("EnemyWaveController");
    directorObj->setActive(false);
    auto& director = directorObj->add<EnemyWaveController>();
    director.Player = *player;
    director.AllLevels = {engine::AssetRef<SideKillMissionsAssetFile>::load("ArenaMission")};
    director.enemyWavePreset = buildWaveTemplate(br_zone_parts::buildBotTemplate(), playerObj);
    director.EnemiesRemain = remaining;
    director.EliminatedEnemies = eliminated;
    director.WinPanel = winPanel;
    director.maxActiveEnemies = 6;
    for (const auto& [name, at] : {std::pair{"RegionNorthWest", Vector3{-20, 0, 18}}, std::pair{"RegionSouthEast", Vector3{20, 0, -16}}}) {
        auto& region = SceneObject::create(name)->add<WanderRegion>();
        region.transform().setPosition(at);
        region.radius = 6.0f;
        director.AllWanderRegions.push_back(region);
    }
    directorObj->setActive(true);

    Ref<SceneObject> craft = SceneObject::create("DropCraft");
    craft->transform().setPosition({-30, 60, -30});
    greybox::look(*craft, "Box", {3, 1, 8}, "BRDropCraft", {0.35f, 0.38f, 0.4f, 1});
    craft->setActive(false);
    craft->add<DropEnemySetUp>().enemyTemplate = engine::Templates::get("BRSkyFigure");
    craft->setActive(true);
    engine::destroy(*craft, 20.0f);  // its figures fall until it goes

    auto& driver = SceneObject::create("BRZoneDemoDriver")->add<BRZoneDemoDriver>();
    driver.zone = zone;
    driver.director = director;
    driver.player = *player;
}

}  // namespace br_zone_demo

ENGINE_SCENE(BRZoneDemo, Demo, "the battle royale's safe zone shrinking through its phases while bot waves land and fight") {
    br_zone_demo::buildBRZoneDemo();
}

namespace br_zone_demo {

// Holds the player at the zone's centre, out of the shrinking circle from 8 s, back at 14 s,
// through the north-west region from 20 s, then at the centre again until the end.
class BRZoneDemoPilot : public npc_scene::PlayerStepPilot {
protected:
    bool runStep(int step, FPSPlayer&, engine::Transform& body, float now) override {
        const BRZoneManager* zone = BRZoneManager::Instance.get();
        const Vector3 centre = zone ? zone->currentCenter : Vector3{};
        switch (step) {
            case 0:
                if (now < 0.5f) return false;
                body.setPosition({0, 1, 0});
                engine::logAlways(engine::LogLevel::Info, "[BRZone] the player stands at the zone's centre");
                return true;
            case 1:
                return walk(body, now, 8.0f, {36, 1, 0}, "[BRZone] the player is outside the shrinking circle");
            case 2:
                return walk(body, now, 14.0f, {centre.x, 1, centre.z}, "[BRZone] the player is back inside");
            case 3:
                return walk(body, now, 20.0f, {-20, 1, 18}, "[BRZone] the player is in the north-west region");
            case 4:
                return walk(body, now, 26.0f, {centre.x, 1, centre.z}, "[BRZone] the player holds the centre");
            default:
                // Stays on the centre as it moves.
                body.setPosition({centre.x, body.position().y, centre.z});
                return false;
        }
    }

private:
    // 3 s from where the player stands at `start` to `to`.
    bool walk(engine::Transform& body, float now, float start, Vector3 to, const char* arrived) {
        if (now < start) return false;
        if (walkStart < start) {
            walkStart = start;
            from = body.position();
        }
        const float t = std::min((now - start) / 3.0f, 1.0f);
        body.setPosition(from + (to - from) * t);
        if (t < 1.0f) return false;
        engine::logAlways(engine::LogLevel::Info, arrived);
        return true;
    }

    float walkStart = -1.0f;
    Vector3 from;
};

}  // namespace br_zone_demo

ENGINE_AUTOPILOT(BRZoneDemo, br_zone_demo::BRZoneDemoPilot,
                 "BRZoneDemo: holds the player in the zone, walks him out of the shrinking circle and back, through a region, then holds the centre")
