/*
 * Builds the objects of the drop-in and the loot in code and connects them through events.
 * buildIslandDropIn is the entry for the island: it has buildDropIn make the craft, the diver,
 * their cameras and the landing, then adds the weapon button, the ground loot and the supply
 * planes. In play the dive button releases the diver, and the diver's ground detection hands
 * control to the first-person player and hides the drop panel. The loot, plane and crate functions
 * fill templates that are fetched by name. Several objects stay switched off while their
 * components receive their fields, so that these start with everything set.
 */
#include "content/scenes/battleroyale/br_drop_parts.h"

#include <cmath>
#include <string>

#include "content/scenes/greybox.h"
#include "content/templates/ui_build.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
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
#include "player/SmoothMouseLook.h"

// Events find their targets by name, so HandOver and Landed must be registered here under the very
// names that buildDropIn and weaponCrate pass to bind.
ENGINE_METHODS(br_drop_parts::BRDropHandOver, HandOver)
ENGINE_FIELDS(br_drop_parts::BRDropHandOver, character, dropCamera, player, playerCameras)
ENGINE_METHODS(br_drop_parts::BRCrateLanding, Landed)

namespace br_drop_parts {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Shared by the loot, the crate's pick zone and the pod camera's culling distance. The last uses
// it as an index, so all of them have to keep the same number.
constexpr int dropTriggerLayer = 2;

// A screen button: a tinted image with a caption, its click bound by the caller.
engine::Button& dropButton(SceneObject& canvas, const char* name, Vector2 pos, Vector2 size, const char* caption,
                           engine::Color colour) {
    Ref<SceneObject> o = content_ui::widget(canvas, name, pos, size);
    o->add<engine::Image>().color = colour;
    content_ui::label(*o, "Caption", {0, 0}, size, 30, caption);
    return o->add<engine::Button>();
}

// A trigger volume on the trigger layer that reports the player.
SmartTriggerDetector& dropPlayerTrigger(SceneObject& o, float radius) {
    auto& zone = o.add<engine::SphereCollider>();
    zone.setRadius(radius);
    zone.setTrigger(true);
    auto& trigger = o.add<SmartTriggerDetector>();
    // Restricts the reports to objects tagged "Player", so bots or loot crossing the sphere do not
    // set off the handlers.
    trigger.objectTag = "Player";
    return trigger;
}

// The root is left switched off like the other templates, so a copy does nothing until whoever
// made it switches it on. The box is 0.4 high and raised by 0.2, which rests it on the ground; the
// pick-up zone around it reaches from -0.1 to 1.1.
void lootAmmo(SceneObject& root) {
    root.setActive(false);
    root.setLayer(dropTriggerLayer);
    greybox::look(root, "Box", {0.6f, 0.4f, 0.4f}, "BRLootAmmo", {0.2f, 0.5f, 0.2f, 1}, {0, 0.2f, 0});
    auto& zone = root.add<engine::BoxCollider>();
    zone.setSize({1.2f, 1.2f, 1.2f});
    zone.setCenter({0, 0.5f, 0});
    zone.setTrigger(true);
    root.add<MAmmoPickUp>().icon = "AmmoIcon";
}

void lootRifle(SceneObject& root) {
    root.setActive(false);
    root.setLayer(dropTriggerLayer);
    greybox::look(root, "Box", {0.15f, 0.15f, 1.0f}, "BRLootRifle", {0.15f, 0.15f, 0.18f, 1}, {0, 0.1f, 0});
    auto& weapon = root.add<CrateWeaponComponent>();
    weapon.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("TestRifle");
    dropPlayerTrigger(root, 1.2f);
    // The pick-up needs the weapon component of the same object, so that one is added first and
    // handed over here.
    root.add<MweaponPickUp>().CrateComponent = weapon;
}

// Two boxes make the plane: a body 14 long on the z axis and a wing 22 wide across it. The z axis
// is thus the direction of flight, which the yaw given in buildSupplyPlanes relies on.
void supplyPlane(SceneObject& root) {
    root.setActive(false);
    greybox::look(root, "Box", {6, 1.5f, 14}, "BRSupplyPlane", {0.55f, 0.58f, 0.5f, 1});
    greybox::look(root, "Box", {22, 0.3f, 3}, "BRSupplyPlane", {0.55f, 0.58f, 0.5f, 1}, {0, 0.3f, 1});
}

// The loot box of a landed crate: ammunition and a rifle thrown around it; it goes when left alone.
void lootCrate(SceneObject& root) {
    root.setActive(false);
    root.setLayer(dropTriggerLayer);
    greybox::look(root, "Box", {1.0f, 0.6f, 1.0f}, "BRLootCrate", {0.45f, 0.3f, 0.15f, 1}, {0, 0.3f, 0});
    auto& zone = root.add<engine::BoxCollider>();
    zone.setSize({6, 3, 6});
    zone.setTrigger(true);
    auto& drop = root.add<CrateDrop>();
    // The order counts: ammunition is index 0 and the rifle index 1, and mustIncludeItemIndex
    // below refers to the rifle by that position.
    drop.items = {{{engine::Templates::get("BRLootAmmo")}}, {{engine::Templates::get("BRLootRifle")}}};
    drop.itemCount = 4;
    // The items land in a ring between 2 and 4 from the crate, at least 1.5 apart. A higher
    // itemCount needs a wider ring to keep that distance.
    drop.spawnRadius = 4.0f;
    drop.minSpawnRadius = 2.0f;
    drop.minDistanceBetweenItems = 1.5f;
    drop.mustIncludeItemIndex = 1;
    drop.DestroyTime = 45.0f;  // time to walk over from wherever the player landed
    drop.spawnOrigin = root.transform();
}

// The weapon crate: a box on a slow parachute, its pick button and weapon list on a canvas of its
// own; the player's arrival shows the button, the first landing leaves a loot box beside it.
void weaponCrate(SceneObject& root) {
    root.setActive(false);
    greybox::look(root, "Box", {1.5f, 1.5f, 1.5f}, "BRAirDropCrate", {0.2f, 0.35f, 0.6f, 1});
    root.add<engine::BoxCollider>().setSize({1.5f, 1.5f, 1.5f});
    auto& body = root.add<engine::RigidBody>();
    body.setMass(20.0f);
    // Falling speed settles near gravity divided by drag, 9.81 / 1.5 = 6.5, whatever the mass. A
    // change of drag therefore changes how long the crate hangs in the air.
    body.setDrag(1.5f);  // the parachute: about 6.5 m/s down
    body.setConstraints(0x38);  // upright
    Ref<SceneObject> chute = SceneObject::create("Parachute", root);
    chute->transform().setLocalPosition({0, 3.5f, 0});
    greybox::look(*chute, "Sphere", {4, 1.2f, 4}, "BRParachute", {0.9f, 0.4f, 0.1f, 1});
    auto& crate = root.add<AirDropCrate>();
    crate.parashute = chute->transform();
    crate.AllWeapons = {engine::AssetRef<CustomGunsDetail>::load("M1911"), engine::AssetRef<CustomGunsDetail>::load("TestRifle")};
    crate.MinWeaponsToPlace = 4;  // draws of two weapons: both nearly always come
    crate.maxWeaponsToPlace = 5;
    // The crate's own ground event triggers the loot box, through a component on the same object
    // that remembers whether it has already run.
    crate.OnGroundDetected.bind(root.add<BRCrateLanding>(), "Landed");

    // The pick zone is a child so that it can sit on the trigger layer with a radius of 3, while
    // the crate keeps its solid box for the landing.
    Ref<SceneObject> zoneObj = SceneObject::create("PickZone", root);
    zoneObj->setLayer(dropTriggerLayer);
    auto& trigger = dropPlayerTrigger(*zoneObj, 3.0f);
    // Entering and leaving call the same method, with true and false, so both bindings have to be
    // kept together.
    trigger.onTriggerEnterEvent.bind(crate, "OnPlayerDetected", true);
    trigger.onTriggerExitEvent.bind(crate, "OnPlayerDetected", false);

    Ref<SceneObject> canvas = SceneObject::create("CrateCanvas", root);
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>().sortingOrder = 8;
    canvas->add<engine::PointerReceiver>();
    engine::Button& pick = dropButton(*canvas, "CratePickButton", {0, -300}, {360, 110}, "Open crate", {0.2f, 0.35f, 0.6f, 0.9f});
    pick.onClick.bind(crate, "ShowWeaponsList");
    pick.object().setActive(false);
    crate.PickButton = pick.object();
    Ref<SceneObject> list = content_ui::widget(*canvas, "WeaponsList", {0, 0}, {900, 220});
    list->add<engine::Image>().color = {0, 0, 0, 0.5f};
    list->add<engine::LinearLayout>().vertical = false;
    list->setActive(false);
    crate.WeaponsList = list;
    // The list object is also the content parent, so the choices come directly under its layout,
    // which puts them in a row.
    crate.ScrollViewContent = list->transform();
    // The choice template waits under a holder that stays off: the crate switches the template
    // itself on once its list is filled, and only the copies in the list are to be seen.
    Ref<SceneObject> choiceHolder = content_ui::widget(*canvas, "ChoiceTemplate", {0, 0}, {260, 160});
    choiceHolder->setActive(false);
    engine::Button& choice = dropButton(*choiceHolder, "WeaponChoice", {0, 0}, {260, 160}, "", {0.3f, 0.3f, 0.3f, 0.9f});
    auto& model = choice.object().add<CrateDropWeaponModel>();
    model.Icon = content_ui::widget(choice.object(), "Icon", {0, 20}, {200, 90})->add<engine::Image>();
    model.weaponName = content_ui::label(choice.object(), "Name", {0, -55}, {240, 40}, 26);
    model.NormalSprite = "CrateChoiceNormal";
    model.VIPSprite = "CrateChoiceVip";
    choice.onClick.bind(model, "RewardWeapon");
    choice.object().setActive(false);
    crate.ButtonComponent = choice.object();
}

}  // namespace

// Takes the view and the danger away from the first-person player for the length of the drop.
// HandOver undoes both, so whatever is switched off here must be switched on again there.
void BRDropHandOver::onStart() {
    for (const auto& camera : playerCameras)
        if (camera) camera->setEnabled(false);
    if (player) player->invulnerable = true;
}

// Ends the drop: the diver and its camera go off before the player's cameras come on, so the two
// views do not run side by side. Missing references are skipped, and a second call only sets the
// same states again.
void BRDropHandOver::HandOver() {
    if (character) character->setActive(false);
    if (dropCamera) dropCamera->setActive(false);
    for (const auto& camera : playerCameras)
        if (camera) camera->setEnabled(true);
    if (player) player->invulnerable = false;
    landed = true;
}

void BRCrateLanding::Landed() {
    // The ground event may come again, for instance when the crate bounces. The flag is set before
    // the box is made, so there is one attempt per crate, even if that attempt yields nothing.
    if (landed) return;
    landed = true;
    // The crate is 1.5 high with its origin in the middle, so 0.75 lower is the ground it stands
    // on. The 3 to the side keeps the loot box clear of the crate.
    lootBox = engine::create("BRLootCrate", transform().position() + Vector3{3, -0.75f, 0}, engine::Quaternion::identity());
    if (!lootBox) return;
    // The template is switched off by default, so the copy has to be switched on before it is
    // asked to throw out its items.
    lootBox->setActive(true);
    if (auto* drop = lootBox->find<CrateDrop>()) drop->SpawnCrateItems();
}

// Makes the parts in the order in which they refer to each other: craft, diver, camera, placer,
// landing, tags, ride, hand-over. The player must already have its rig, since the mouse look and
// the cameras are searched for there.
DropIn buildDropIn(SceneObject& canvas, FPSPlayer& player, const DropInSetup& setup) {
    DropIn parts;
    Ref<SceneObject> craft = SceneObject::create("DropCraft");
    greybox::look(*craft, "Box", {5, 3, 16}, "BRDropCraft", {0.35f, 0.38f, 0.4f, 1});
    craft->add<ShipPod>();
    Ref<SceneObject> podCamera = SceneObject::create("PodCamera", *craft);
    // Places the camera 8 above and 24 behind the craft, tilted down by 15 degrees to keep it in
    // view.
    podCamera->transform().setLocalPosition({0, 8, -24});
    podCamera->transform().setLocalEuler({15, 0, 0});
    auto& podLens = podCamera->add<engine::Camera>();
    podLens.depth = 2;
    podLens.farClip = 1500.0f;
    auto& culling = podCamera->add<layercullingsystem>();
    // The distance is entered before SetCamera, so the camera is given with the limit already in
    // place.
    culling.distances[dropTriggerLayer] = 60.0f;  // the small loot is not drawn from the sky
    culling.SetCamera(podLens);
    Ref<SceneObject> jumpPoint = SceneObject::create("JumpPoint", *craft);
    // The craft is 3 high, so its underside is at -1.5 and the jump starts 2.5 below it, clear of
    // the hull.
    jumpPoint->transform().setLocalPosition({0, -4, 0});

    Ref<SceneObject> character = SceneObject::create("SkyDiver");
    character->setActive(false);
    character->transform().setPosition({0, 400, 0});
    greybox::look(*character, "Capsule", {0.7f, 0.9f, 0.5f}, "BRSkyDiver", {0.8f, 0.6f, 0.2f, 1});
    Ref<SceneObject> glider = SceneObject::create("Glider", *character);
    glider->transform().setLocalPosition({0, 2.5f, 0});
    greybox::look(*glider, "Box", {5, 0.2f, 1.6f}, "BRGlider", {0.1f, 0.5f, 0.8f, 1});
    // Stays folded until the landing component's OnGliderOpened event switches it on; the binding
    // is made further down.
    glider->setActive(false);

    Ref<SceneObject> dropCamera = SceneObject::create("DropCamera");
    dropCamera->setActive(false);
    auto& lens = dropCamera->add<engine::Camera>();
    lens.depth = 3;
    lens.farClip = 1500.0f;
    auto& orbit = dropCamera->add<SmoothRotateAroundTarget>();
    orbit.target = character->transform();
    orbit.distance = 8.0f;

    // The landing's placement of the first-person player, exactly on the landing spot.
    Ref<SceneObject> placerObj = SceneObject::create("DropLandingPlacer");
    // Switched off while its fields are set and on again afterwards. With updateOnStart false it
    // does not move the player as the scene starts, only when the landing asks for it.
    placerObj->setActive(false);
    auto& placer = placerObj->add<PlayerPositinUpdater>();
    placer.useYTransform = true;
    placer.updateOnStart = false;
    placer.fpsPlayer = player.transform();
    // The mouse look is sought in three places: the player's own reference, the parent of the main
    // camera, then "CameraParent" under the rig's root. The last is tried also when the camera's
    // parent exists but carries no such component. If all fail, look stays null and the fields
    // that take it are left unset.
    engine::Transform* lookParent = player.mainCamObj ? player.mainCamObj->transform().parent() : nullptr;
    SmoothMouseLook* look = player.MouseLookComponent ? player.MouseLookComponent.get()
                            : lookParent                ? lookParent->object().find<SmoothMouseLook>()
                                                        : nullptr;
    if (!look)
        if (engine::Transform* rigRoot = player.transform().parent())
            if (engine::Transform* found = rigRoot->find("CameraParent")) look = found->object().find<SmoothMouseLook>();
    if (look) placer.playeRotationControl = look->self();
    placerObj->setActive(true);

    // The diver's object is still switched off here, so the component has all its fields before
    // the diver is first activated.
    auto& fall = character->add<PlayerLanding>();
    fall.PlayerLandingCamera = lens;
    fall.MoveForwardSpeed = 8.0f;
    fall.MoveLeftRightSpeed = 6.0f;
    fall.OnFallGroundDetectionRadius = setup.landingRadius;
    fall.PlayerPositionUpdaterComponent = placer;
    if (look) fall.SmouthMouseLookComponent = look->self();
    Ref<SceneObject> tip = content_ui::widget(canvas, "AutoAimDownPopUp", {0, 250}, {760, 90});
    tip->add<engine::Image>().color = {0, 0, 0, 0.6f};
    content_ui::label(*tip, "Text", {0, 0}, {740, 80}, 30, "Aim at an enemy: the assist fires for you");
    tip->setActive(false);
    fall.AutoAimDownPopUp = tip;
    fall.OnGliderOpened.bind(*glider, "setActive", true);

    Ref<SceneObject> tags = SceneObject::create("RegionTags");
    tags->setActive(false);
    auto& fader = tags->add<RegionTagFader>();
    fader.player = character->transform();
    // Filled in the same loop as the fader's texts, so both lists have the same order and length.
    // The ride receives this one as its AreaTags.
    std::vector<Ref<engine::Transform>> tagPoints;
    for (const auto& [name, p] : setup.regionNames) {
        Ref<SceneObject> tag = SceneObject::create(name, *tags);
        tag->transform().setPosition(p);
        auto& text = tag->add<engine::Text3D>();
        text.text = name;
        text.size = 6.0f;
        fader.textMesh.push_back(text);
        tagPoints.push_back(tag->transform());
    }
    tags->setActive(true);

    Ref<SceneObject> controllerObj = SceneObject::create("LandingController");
    controllerObj->setActive(false);
    auto& ride = controllerObj->add<LandingController>();
    // Each start is a position with a heading; the craft takes its place and direction from these
    // points, so the yaw should lead over the island.
    for (const auto& [p, yaw] : setup.craftStarts) {
        Ref<SceneObject> start = SceneObject::create("CraftStart", *controllerObj);
        start->transform().setPosition(p);
        start->transform().setEuler({0, yaw, 0});
        ride.PlainSpawnPositions.push_back(start->transform());
    }
    ride.PlayerJetPot = craft;
    ride.AreaTags = tagPoints;
    ride.MainPodCamera = podCamera;
    ride.PlayerFollowCamera = dropCamera;
    ride.PlayerSpawnPoint = jumpPoint->transform();
    ride.PlayerCharacter = character;
    if (look) ride.MouseLookComponent = look->self();
    engine::Button& dive = dropButton(canvas, "DivingButton", {700, -300}, {300, 120}, "Dive", {0.8f, 0.4f, 0.1f, 0.9f});
    // The button calls the same method that a test can call directly to jump at once.
    dive.onClick.bind(ride, "ReleasePlayer");
    ride.DivingButton = dive.object();
    // Switched on last, when craft, cameras, jump point, diver and button are all assigned.
    controllerObj->setActive(true);

    auto& handOver = SceneObject::create("DropHandOver")->add<BRDropHandOver>();
    handOver.character = character;
    handOver.dropCamera = dropCamera;
    handOver.player = player.self();
    // The cameras are collected from the whole rig, inactive ones included. A player without a
    // parent leaves the list empty, and the hand-over then switches no camera.
    if (engine::Transform* rigRoot = player.transform().parent()) {
        std::vector<engine::Camera*> cameras;
        rigRoot->object().findAllInChildren(cameras, true);
        for (engine::Camera* camera : cameras) handOver.playerCameras.push_back(camera->self());
    }
    // The hand-over is bound before the caller gets the landing back, so anything
    // buildIslandDropIn adds to the same event comes after it in the list.
    fall.OnLowerGroundDetected.bind(handOver, "HandOver");

    parts.ride = ride;
    parts.landing = fall;
    parts.character = character;
    parts.diveButton = dive.object();
    parts.handOver = handOver;
    return parts;
}

// Wires the manager and its button to each other: the click calls the manager, and the manager
// holds the button, which starts hidden, so that it can show it.
Ref<BRWeaponPickManager> buildWeaponPickButton(SceneObject& canvas) {
    auto& manager = SceneObject::create("BRWeaponPickManager")->add<BRWeaponPickManager>();
    engine::Button& pick = dropButton(canvas, "WeaponPickButton", {0, -400}, {320, 110}, "Pick up", {0.2f, 0.6f, 0.3f, 0.9f});
    pick.onClick.bind(manager, "PickWeapon");
    pick.object().setActive(false);
    manager.WeaponPickButton = pick.object();
    return manager;
}

Ref<SpawnManager> buildGroundLoot(const std::vector<Vector3>& ammoPoints, const std::vector<Vector3>& weaponPoints, int maxWeapons) {
    // The tracker is made before the manager is switched on, so it is already in the scene when
    // the spawning starts.
    SceneObject::create("SpawnTracker")->add<SpawnTracker>();
    Ref<SceneObject> o = SceneObject::create("SpawnManager");
    o->setActive(false);
    auto& manager = o->add<SpawnManager>();
    SpawnManager::SpawnableObject ammo{"Ammo", {engine::Templates::get("BRLootAmmo")}, 10, {}};
    SpawnManager::SpawnableObject rifles{"Weapons", {engine::Templates::get("BRLootRifle")}, maxWeapons, {}};
    // The counter runs on through both loops, so the names stay unique: with six ammunition points
    // the weapon points begin at "WeaponPoint 7".
    int n = 0;
    for (const Vector3& p : ammoPoints) {
        Ref<SceneObject> point = SceneObject::create("AmmoPoint " + std::to_string(++n), *o);
        point->transform().setPosition(p);
        ammo.spawnPoints.push_back(point->transform());
    }
    for (const Vector3& p : weaponPoints) {
        Ref<SceneObject> point = SceneObject::create("WeaponPoint " + std::to_string(++n), *o);
        point->transform().setPosition(p);
        rifles.spawnPoints.push_back(point->transform());
    }
    // The two entries are assigned only after their points have been added; points added to the
    // local variables later would not reach the manager.
    manager.spawnableObjects = {ammo, rifles};
    o->setActive(true);
    return manager;
}

// Sets six starting points on a circle around the world's origin, 60 degrees apart, and gives the
// dropper the player as its target.
Ref<CrateDropperPlane> buildSupplyPlanes(SceneObject& player, float radius, float height) {
    Ref<SceneObject> o = SceneObject::create("CrateDropperPlane");
    o->setActive(false);
    auto& dropper = o->add<CrateDropperPlane>();
    dropper.planePrefab = engine::Templates::get("BRSupplyPlane");
    dropper.cratePrefab = engine::Templates::get("BRAirDropCrate");
    dropper.PlayerTarget = player;
    for (int i = 0; i < 6; ++i) {
        const float yaw = 60.0f * static_cast<float>(i);
        Ref<SceneObject> start = SceneObject::create("PlaneStart " + std::to_string(i), *o);
        const float r = yaw * engine::deg2Rad;
        // Sine goes to x and cosine to z, so yaw 0 lies straight ahead on z. Start 1, at 60
        // degrees, is at 0.87 of the radius in x and half of it in z.
        start->transform().setPosition({radius * std::sin(r), height, radius * std::cos(r)});
        // Turning by 180 degrees points each plane back across the centre: start 0 lies at +z and
        // faces -z.
        start->transform().setEuler({0, yaw + 180.0f, 0});
        dropper.spawnPoints.push_back(start->transform());
    }
    o->setActive(true);
    return dropper;
}


DropIn buildIslandDropIn(SceneObject& canvas, FPSPlayer& player, SceneObject* dropPanel, float islandHalf) {
    DropInSetup setup;
    const float edge = islandHalf * 0.75f;
    // Each craft starts near the border and flies inwards. With islandHalf 200 the edge is 150:
    // the starts are (-150, -60) heading for +x, (150, 60) heading for -x and (-60, 150) heading
    // for -z, all 250 up.
    setup.craftStarts = {{{-edge, 250, -edge * 0.4f}, 90.0f}, {{edge, 250, edge * 0.4f}, 270.0f}, {{-edge * 0.4f, 250, edge}, 180.0f}};
    setup.regionNames = {{"Harbour", {-70, 45, -80}}, {"Farm", {80, 45, -60}}, {"Hill Fort", {10, 55, 80}}};
    DropIn drop = buildDropIn(canvas, player, setup);
    // The drop ends at the landing: the drop panel goes, which starts the zone.
    if (dropPanel && drop.landing) drop.landing->OnLowerGroundDetected.bind(*dropPanel, "setActive", engine::Value(false));
    buildWeaponPickButton(canvas);
    // By the harbour's quay, on the farm's field, on the hill fort's mound and in the open middle.
    buildGroundLoot({{-60, 0, -100}, {-85, 0, -100}, {75, 0, -75}, {95, 0, -75}, {0, 3, 70}, {0, 0, 0}},
                    {{-72, 0, -100}, {85, 0, -62}, {10, 3, 80}, {-20, 0, 20}}, 3);
    // The planes use the same three quarters of the island as the craft but fly at 90, far below
    // its 250.
    buildSupplyPlanes(player.object(), islandHalf * 0.75f, 90.0f);
    return drop;
}

}  // namespace br_drop_parts

// The names registered here are looked up as strings, in the loot crate's items, the ground loot,
// the plane dropper and BRCrateLanding. Renaming a template means changing those strings too.
ENGINE_TEMPLATE(BRLootAmmo) { br_drop_parts::lootAmmo(root); }
ENGINE_TEMPLATE(BRLootRifle) { br_drop_parts::lootRifle(root); }
ENGINE_TEMPLATE(BRSupplyPlane) { br_drop_parts::supplyPlane(root); }
ENGINE_TEMPLATE(BRLootCrate) { br_drop_parts::lootCrate(root); }
ENGINE_TEMPLATE(BRAirDropCrate) { br_drop_parts::weaponCrate(root); }
