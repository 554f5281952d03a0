/*
 * Creates the zone's screen widgets, its manager and the bot template in code and links their
 * components by hand. The HUD and minimap builders have to run before buildZone, because it takes
 * their results and stores them in the manager beside the player and the phase data. The bot
 * builder stands apart from the other three: it makes a soldier from an existing template, changes
 * its components and hands it back switched off.
 */
#include "content/scenes/battleroyale/br_zone_parts.h"

#include "content/scenes/NpcSceneParts.h"
#include "content/templates/ui_build.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/minimap.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/Timed.h"
#include "modes/battleroyale/BRZoneHUDUI.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/BRZoneMinimapUI.h"
#include "modes/battleroyale/BRZoneNPCDamage.h"
#include "modes/battleroyale/BRZoneVisual.h"

namespace br_zone_parts {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;

namespace {
// The wall layer follows the NPC scene parts, while the other two are plain numbers that must be
// changed here by hand if the layers move.
constexpr int brPartsWallLayer = npc_scene::wallLayer, brPartsPlayerLayer = 11, brPartsBodyPartLayer = 13;
}  // namespace

// The two counters go back through the reference parameters, because the HUD component keeps no
// link to them here. Positions are offsets from the middle of a 1920 x 1080 layout: the timer
// panel at y 470, 110 high, reaches 525, just below the top edge at 540.
Ref<BRZoneHUDUI> buildZoneHud(SceneObject& canvas, Ref<engine::Text>& remaining, Ref<engine::Text>& eliminated) {
    using content_ui::label;
    using content_ui::widget;
    Ref<SceneObject> root = widget(canvas, "ZoneHud", {0, 0}, {1920, 1080});
    auto& hud = root->add<BRZoneHUDUI>();
    Ref<SceneObject> timerPanel = widget(*root, "TimerPanel", {0, 470}, {360, 110});
    timerPanel->add<engine::Image>().color = {0, 0, 0, 0.45f};
    timerPanel->setActive(false);
    hud.timerPanel = timerPanel;
    hud.timerText = label(*timerPanel, "Timer", {0, 20}, {300, 60}, 44, "00:00");
    hud.phaseText = label(*timerPanel, "Phase", {0, -30}, {300, 40}, 28);
    Ref<SceneObject> warning = widget(*root, "WarningPanel", {0, 300}, {700, 90});
    warning->add<engine::Image>().color = {0.6f, 0.05f, 0.05f, 0.7f};
    hud.warningPanel = warning;
    hud.warningText = label(*warning, "Warning", {0, 0}, {680, 80}, 44);
    hud.zoneStatusText = label(*root, "ZoneStatus", {0, 380}, {600, 44}, 30);
    hud.distanceToZoneText = label(*root, "DistanceToZone", {0, 340}, {600, 40}, 26);
    Ref<SceneObject> vignette = widget(*root, "DamageVignette", {0, 0}, {1920, 1080});
    hud.damageVignette = vignette->add<engine::Image>();
    remaining = label(*root, "EnemiesRemain", {-760, 480}, {360, 44}, 30);
    eliminated = label(*root, "EliminatedEnemies", {-760, 430}, {360, 44}, 30);
    return hud;
}

// The map and its zone overlay share the frame object. The player icon hangs in the container, the
// circles, line and arrow directly on the frame. With a scale of 0.5 the 300 wide frame spans 600
// metres.
Ref<BRZoneMinimapUI> buildZoneMinimap(SceneObject& canvas, Ref<engine::Transform> player, float scale) {
    using content_ui::widget;
    Ref<SceneObject> frame = widget(canvas, "Minimap", {760, -340}, {300, 300});
    frame->add<engine::Image>().color = {0.1f, 0.12f, 0.1f, 0.8f};
    Ref<SceneObject> container = widget(*frame, "MapContainer", {0, 0}, {300, 300});
    auto& map = frame->add<engine::Minimap>();
    map.mapContainer = container->find<engine::UiRect>();
    map.worldCentre = {};
    // One scale for both axes, so a round zone stays round on the map.
    map.scaleX = map.scaleZ = scale;
    map.player = player;
    Ref<SceneObject> icon = widget(*container, "PlayerIcon", {0, 0}, {12, 12});
    icon->add<engine::Image>().color = {1, 1, 0, 1};
    map.playerIcon = icon->find<engine::UiRect>();
    auto& ui = frame->add<BRZoneMinimapUI>();
    ui.minimap = map;
    auto make = [&](const char* name, engine::Color colour, Vector2 size) {
        Ref<SceneObject> o = widget(*frame, name, {0, 0}, size);
        auto& img = o->add<engine::Image>();
        img.color = colour;
        return Ref<engine::Image>(&img);
    };
    ui.blueCircleImage = make("BlueCircle", {0.1f, 0.3f, 1.0f, 0.35f}, {10, 10});
    ui.whiteCircleImage = make("WhiteCircle", {1, 1, 1, 0.3f}, {10, 10});
    ui.playerToSafeZoneLine = make("LineToSafeZone", {1, 1, 1, 0.8f}, {10, 3});
    Ref<SceneObject> arrow = widget(*frame, "ZoneEdgeArrow", {0, 140}, {18, 18});
    arrow->add<engine::Image>().color = {1, 0.2f, 0.2f, 1};
    arrow->setActive(false);
    ui.zoneEdgeArrow = arrow;
    return ui;
}

Ref<BRZoneManager> buildZone(const char* phaseTable, Ref<engine::Transform> player, Ref<BRZoneHUDUI> hud,
                             Ref<BRZoneMinimapUI> minimap) {
    Ref<SceneObject> zoneObj = SceneObject::create("BRZoneManager");
    // Off before any component goes on and back on after the last link, so that code run on waking
    // finds its fields filled. The visual, on a child object, is held back with it. A link added
    // later belongs before the switch back on.
    zoneObj->setActive(false);
    auto& visual = SceneObject::create("ZoneVisual", *zoneObj)->add<BRZoneVisual>();
    visual.blueZonePrefab = engine::Templates::get("BRBlueZone");
    visual.whiteZonePrefab = engine::Templates::get("BRWhiteZone");
    visual.blueZoneHeight = 30.0f;
    auto& zone = zoneObj->add<BRZoneManager>();
    zone.zonePhaseData = engine::AssetRef<BRZonePhaseData>::load(phaseTable);
    zone.playerTransform = player;
    zone.zoneVisual = visual;
    zone.zoneHUD = hud;
    zone.zoneMinimapUI = minimap;
    zoneObj->setActive(true);
    return zone;
}

Ref<SceneObject> buildBotTemplate() {
    Ref<SceneObject> bot = engine::create("TestSoldier", {0, -50, 0}, engine::Quaternion::identity());
    // Callers have to expect an empty result and check it before copying.
    if (!bot) return {};
    bot->setName("BRBot");
    bot->setActive(false);
    if (auto* motor = bot->find<AIMotorController>()) {
        motor->huntPlayer = true;
        motor->attackRange = 60.0f;
        // With walls in the mask as well as the player's two layers, a search can meet a wall and
        // not just the player.
        motor->searchMask = engine::LayerMask::of(brPartsWallLayer) | engine::LayerMask::of(brPartsPlayerLayer) |
                            engine::LayerMask::of(brPartsBodyPartLayer);
    }
    // Removed at once, so the template no longer carries it when it is returned.
    if (auto* dissolve = bot->find<Timed>()) engine::destroyNow(*dissolve);
    // The zone check needs a damage component to act on, so a soldier without one gets neither
    // setting.
    if (auto* health = bot->find<AIDamageComponent>()) {
        health->destroyOnDeath = true;
        bot->add<BRZoneNPCDamage>().damageComponent = *health;
    }
    return bot;
}

}  // namespace br_zone_parts
