// The battle royale's supplies: the planes and their crates, the weapon choice, the loot crate's
// scatter and lifetime, the ground loot and the ground weapons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "hud/CrateWeaponComponent.h"
#include "engine/audio/audio_source.h"
#include "modes/battleroyale/AirDropCrate.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/BRSpawnObject.h"
#include "modes/battleroyale/CrateDrop.h"
#include "modes/battleroyale/CrateDropperPlane.h"
#include "modes/battleroyale/MweaponPickUp.h"
#include "modes/battleroyale/SpawnManager.h"
#include "modes/battleroyale/SpawnTracker.h"
#include "modes/vehicles/SmartTriggerDetector.h"
#include "player/PlayerWeapons.h"
#include "player/testing/WeaponRig.h"

namespace air_drops_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

using Gun = engine::AssetRef<CustomGunsDetail>;
// Five different weapons are enough for the longest list the crate rig asks for: two VIP draws and
// three distinct others.
const char* const dropGunNames[] = {"AK47", "M1911", "RankGateTestGun", "TestPistol", "TestRifle"};

// Loads the assets in the order of the names, so two calls give lists with the same weapons at the
// same indexes.
std::vector<Gun> dropGuns() {
    std::vector<Gun> guns;
    for (const char* name : dropGunNames) guns.push_back(Gun::load(name));
    return guns;
}

// An inactive object with one component, set up by the caller before it wakes.
template <class T>
T& dormantPart(const char* name, Ref<SceneObject>& out) {
    // The object is switched off before the component is added, so the component does not start
    // with empty fields. The caller fills them in and then activates the object through `out`;
    // until that happens nothing on it runs.
    out = SceneObject::create(name);
    out->setActive(false);
    return out->add<T>();
}

Ref<SceneObject> solidBox(const char* name, Vector3 centre, Vector3 size) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    return o;
}

// A kinematic body with a small sphere, tagged and layered as asked, at `at`.
Ref<SceneObject> visitor(const char* name, const char* tag, int layer, Vector3 at) {
    // The kinematic body lets a test place the visitor with setPosition and have it stay there
    // instead of falling, while the sphere still sets off triggers.
    Ref<SceneObject> o = SceneObject::create(name);
    o->setTag(tag);
    o->setLayer(layer);
    o->transform().setPosition(at);
    o->add<engine::SphereCollider>();
    o->add<engine::RigidBody>().setKinematic(true);
    return o;
}

// The active root objects copied from the object called `name`.
std::vector<SceneObject*> liveCopies(const char* name) {
    // Copies are recognised by the " (Clone)" suffix, which the template lacks. Only root objects
    // are searched, so a copy made under a parent is not found here. The raw pointers are good
    // only while the objects live; a test that runs further frames wraps them in a Ref first.
    std::vector<SceneObject*> found;
    const engine::Scene& scene = *engine::Scenes::active();
    for (size_t i = 0; i < scene.rootCount(); ++i)
        if (scene.root(i).name() == std::string(name) + " (Clone)" && scene.root(i).activeSelf()) found.push_back(&scene.root(i));
    return found;
}

// --- planes -------------------------------------------------------------------------------------

struct PlaneRig {
    // The world is declared first, so it is destroyed last, after the references that point into
    // it.
    engine::test::World world;
    Ref<SceneObject> player, planeTemplate, crateTemplate;
    std::vector<Ref<SceneObject>> points;
    Ref<CrateDropperPlane> dropper;

    // Start points at these horizontal distances (along x) from the player at the origin.
    PlaneRig(std::vector<float> distances, bool withCrate = true) {
        // The dropper stays dormant while its templates, target and start points are assigned, and
        // wakes at the very end. Time has not advanced by then, so the launch times in the tests
        // count from zero.
        player = world.spawnObject("Player");
        planeTemplate = world.spawnObject("Plane");
        planeTemplate->setActive(false);
        crateTemplate = world.spawnObject("Crate");
        crateTemplate->setActive(false);
        for (float d : distances) {
            Ref<SceneObject> p = world.spawnObject("PlaneStart");
            // The distance goes into x alone while the plane flies along z, so a plane's x still
            // tells which start point it came from.
            p->transform().setPosition({d, 150, 0});
            p->transform().setEuler({0, 0, 0});  // flying along +z
            points.push_back(p);
        }
        auto& plane = dormantPart<CrateDropperPlane>("Dropper", dropperObj);
        plane.planePrefab = planeTemplate;
        plane.PlayerTarget = player;
        if (withCrate) plane.cratePrefab = crateTemplate;
        for (const auto& p : points) plane.spawnPoints.push_back(p->transform());
        dropper = plane;
        dropperObj->setActive(true);
    }
    // The planes and crates made so far that are still there.
    std::vector<SceneObject*> live(const char* name) const { return liveCopies(name); }
    Ref<SceneObject> dropperObj;
};

// The checks at 3.45 and 3.55 s enclose the first launch at 3.5 s. The crate is then awaited frame
// by frame, because its delay is random.
TEST(CrateDropperPlane, APlaneEveryIntervalFromThreeAndAHalfSecondsItsCrateAndItsEnd) {
    PlaneRig rig({100, 130, 200});
    rig.world.runUntil(3.45);
    EXPECT_TRUE(rig.live("Plane").empty());
    rig.world.runUntil(3.55);
    ASSERT_EQ(rig.live("Plane").size(), 1u);
    // Held as a Ref, because the plane is destroyed during the test and the reference must then
    // read as empty.
    Ref<SceneObject> first(rig.live("Plane")[0]);
    const Vector3 launchedAt = first->transform().position();
    EXPECT_EQ(launchedAt.y, 150.0f);
    // The crate comes 3 to 9 s after the launch, where the plane is then, unturned.
    float dropAt = -1.0f;
    Vector3 planeThen;
    // The loop ends at 13 s, before the second plane starts at 13.5 s, so a crate found here
    // belongs to the first. The latest drop, 9 s after a launch at 3.5 s, falls at 12.5 s and is
    // still inside.
    while (engine::time() < 13.0f && dropAt < 0.0f) {
        // Taken before the frame that may drop the crate, so it can lag behind the drop by one
        // frame of flight. At 10 units/s the 0.5 units allowed below are worth 0.05 s.
        planeThen = first->transform().position();
        rig.world.frame();
        if (!rig.live("Crate").empty()) dropAt = engine::time();
    }
    ASSERT_GT(dropAt, 0.0f);
    EXPECT_GE(dropAt, 3.5f + 3.0f - 0.05f);
    EXPECT_LE(dropAt, 3.5f + 9.0f + 0.05f);
    SceneObject* crate = rig.live("Crate")[0];
    EXPECT_LT((crate->transform().position() - planeThen).magnitude(), 0.5f);
    EXPECT_EQ(crate->transform().rotation(), engine::Quaternion::identity());
    // It flew along its facing at 10 units/s.
    EXPECT_NEAR(planeThen.z - launchedAt.z, 10.0f * (dropAt - 3.5f), 1.0f);
    // The two checks enclose the plane's end, 2 s after the drop, with 0.1 s of room on either
    // side.
    rig.world.runUntil(dropAt + 1.9);
    EXPECT_TRUE(first);  // it leaves 2 s after its drop
    rig.world.runUntil(dropAt + 2.1);
    EXPECT_FALSE(first);
}

// Launches at 3.5, 13.5, 23.5 and 33.5 s fit into the 34 s watched, hence four.
TEST(CrateDropperPlane, PlanesComeAtThreeAndAHalfThenEveryTenSeconds) {
    PlaneRig rig({100});
    std::vector<Ref<SceneObject>> seen;
    std::vector<float> launches;
    while (engine::time() < 34.0f) {
        rig.world.frame();
        for (SceneObject* plane : rig.live("Plane")) {
            // Two planes can be in the air together: the first may stay until 3.5 + 9 + 2 = 14.5
            // s, while the second starts at 13.5 s. New ones are therefore told apart by identity
            // and not by how many are live.
            if (std::none_of(seen.begin(), seen.end(), [&](const Ref<SceneObject>& s) { return s.get() == plane; })) {
                seen.emplace_back(plane);
                launches.push_back(engine::time());
            }
        }
    }
    ASSERT_EQ(launches.size(), 4u);
    for (size_t i = 0; i < launches.size(); ++i) EXPECT_NEAR(launches[i], 3.5f + 10.0f * static_cast<float>(i), 0.02f);
}

// With even the farthest point, at 79, too close, a plane still has to start. One launch happens
// before 3.6 s, so the warning is expected once.
TEST(CrateDropperPlane, StartPointsTooCloseGiveARandomOneWithAWarning) {
    engine::LogCapture log;
    PlaneRig rig({10, 40, 79});
    rig.world.runUntil(3.6);
    ASSERT_EQ(rig.live("Plane").size(), 1u);
    EXPECT_EQ(engine::test::linesExactly(log, "No valid spawn points found beyond minimum distance. Selecting a random spawn point."), 1);
}

// Nine points lie beyond the minimum, and the sixth nearest is the one at 126. Forty fixed seeds
// make the draws repeatable from run to run.
TEST(CrateDropperPlane, OnlyTheSixNearestBeyondTheMinimumAreDrawn) {
    std::set<float> used;
    for (int seed = 0; seed < 40; ++seed) {
        PlaneRig rig({121, 122, 123, 124, 125, 126, 127, 128, 500});
        // Seeded after the rig is built, so random numbers used while building it cannot shift the
        // draw under test.
        engine::Random::setState(static_cast<std::uint64_t>(seed) * 7919u + 1u);
        // Called directly to get a plane at once, without waiting for the first interval.
        rig.dropper->SpawnPlane();
        ASSERT_EQ(rig.live("Plane").size(), 1u);
        used.insert(rig.live("Plane")[0]->transform().position().x);
    }
    // The set is sorted, so its last element is the farthest start used. Equality checks both
    // sides: the sixth point is drawn at least once, and none beyond it.
    EXPECT_EQ(*used.rbegin(), 126.0f);  // never the seventh nearest or farther
    EXPECT_GE(used.size(), 4u);
}

// Each row takes away one thing the dropper needs and leaves the other two in place.
TEST(CrateDropperPlane, MissingSceneDataMeansNoPlaneAndAnErrorEachInterval) {
    struct Row {
        const char* name;
        bool noTemplate, noPoints, noPlayer;
    };
    for (const Row& c : {Row{"no plane template", true, false, false}, Row{"no spawn points", false, true, false},
                         Row{"no player", false, false, true}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        PlaneRig rig({100});
        // The data is removed after the dropper has woken but before time runs, so it is the check
        // made at a launch that has to notice it. Later intervals report again instead of the
        // dropper giving up.
        if (c.noTemplate) rig.dropper->planePrefab = nullptr;
        if (c.noPoints) rig.dropper->spawnPoints.clear();
        if (c.noPlayer) rig.dropper->PlayerTarget = nullptr;
        rig.world.runUntil(24.0);
        EXPECT_TRUE(rig.live("Plane").empty());
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "CrateDropperPlane needs"), 3);  // 3.5, 13.5, 23.5
    }
}

// The plane must not depend on the crate for its own end.
TEST(CrateDropperPlane, WithoutACrateTemplateThePlaneFliesAndLeaves) {
    PlaneRig rig({100}, false);
    rig.world.runUntil(3.6);
    ASSERT_EQ(rig.live("Plane").size(), 1u);
    Ref<SceneObject> plane(rig.live("Plane")[0]);
    // The latest end is 3.5 + 9 + 2 = 14.5 s, just inside the loop. The second plane is already
    // flying by then, so the check after the loop follows the first one by its reference.
    while (engine::time() < 14.6f) {  // at most 9 s to the drop, 2 more to the end
        rig.world.frame();
        EXPECT_TRUE(rig.live("Crate").empty());
    }
    EXPECT_FALSE(plane);
}

// --- the weapon crate ---------------------------------------------------------------------------

// A crate with a parachute, pick button, list and choice button template, all under it.
struct CrateRig {
    // The rig brings no world of its own; a test has to create one before it and keep it alive.
    Ref<SceneObject> crate, parachute, pickButton, list, content, buttonTemplate;
    Ref<AirDropCrate> air;

    // Builds the hierarchy the click relies on: the button copies go under Content, which is under
    // the list, which is under the crate, so a message sent upwards from a button reaches
    // AirDropCrate.
    CrateRig() {
        auto& c = dormantPart<AirDropCrate>("AirDrop", crate);
        parachute = SceneObject::create("Parachute", *crate);
        pickButton = SceneObject::create("PickButton", *crate);
        pickButton->setActive(false);
        list = SceneObject::create("WeaponsList", *crate);
        list->setActive(false);
        content = SceneObject::create("Content", *list);
        // Stands for content left in the list by the scene, which the crate clears before adding
        // its buttons.
        SceneObject::create("Placeholder", *content);
        buttonTemplate = SceneObject::create("ChoiceButton", *crate);
        buttonTemplate->setActive(false);
        // This image on the button itself is the background that SetUP changes by weapon kind. The
        // icon is a separate image on a child and is reached through the model's own field.
        buttonTemplate->add<engine::Image>();
        auto& model = buttonTemplate->add<CrateDropWeaponModel>();
        model.Icon = SceneObject::create("Icon", *buttonTemplate)->add<engine::Image>();
        model.weaponName = SceneObject::create("Name", *buttonTemplate)->add<engine::Text>();
        model.NormalSprite = "ButtonNormal";
        model.VIPSprite = "ButtonVip";
        c.PickButton = pickButton;
        c.parashute = parachute->transform();
        c.WeaponsList = list;
        c.ButtonComponent = buttonTemplate;
        c.ScrollViewContent = content->transform();
        // Both lists hold the same weapons on purpose, so a later draw can hit a weapon already
        // taken as VIP and be lost.
        c.AllWeapons = c.VIPWeapons = dropGuns();
        c.MinWeaponsToPlace = 3;
        c.maxWeaponsToPlace = 5;
        air = c;
        crate->setActive(true);
    }
    // Keeps the order of the children, so entry i can be compared with entry i of SelectedWeapons.
    std::vector<CrateDropWeaponModel*> buttons() const {
        std::vector<CrateDropWeaponModel*> found;
        for (size_t i = 0; i < content->transform().childCount(); ++i)
            if (auto* m = content->transform().child(i).object().find<CrateDropWeaponModel>()) found.push_back(m);
        return found;
    }
};

// The length varies because repeated draws are lost. With limits of 3 and 5, the shortest list has
// 2 weapons: wanted is 3 and the single draw after the VIP pair repeats one of them. The longest
// has 5: wanted is 5 and all three draws are new.
TEST(AirDropCrate, TwoVipWeaponsThenDistinctOthersOneButtonEach) {
    std::set<size_t> sizes;
    bool vipTwiceSeen = false;
    for (int seed = 0; seed < 60; ++seed) {
        engine::test::World world;
        engine::Random::setState(static_cast<std::uint64_t>(seed) * 104729u + 3u);
        CrateRig rig;
        rig.air->ShowWeaponsList();
        const auto& picked = rig.air->SelectedWeapons;
        ASSERT_GE(picked.size(), 2u);
        ASSERT_LE(picked.size(), 5u);
        sizes.insert(picked.size());
        // Gathered over all seeds, since a single draw of the same VIP weapon twice is a matter of
        // chance, one in five with five weapons.
        vipTwiceSeen = vipTwiceSeen || picked[0] == picked[1];
        // Starts at 2 because the first two entries are the VIP draws, which are allowed to be
        // equal. A later entry must differ from all those before it, the VIP ones included.
        for (size_t i = 2; i < picked.size(); ++i)
            for (size_t j = 0; j < i; ++j) EXPECT_NE(picked[i], picked[j]);  // the others are new to the list
        // Gives the objects destroyed while filling the list a frame to disappear before the
        // children are counted.
        world.frame();
        const auto buttons = rig.buttons();
        ASSERT_EQ(buttons.size(), picked.size());  // the placeholder is gone
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->WeaponAssetFile, picked[i]);
            EXPECT_EQ(buttons[i]->weaponName->text, engine::enumName(picked[i]->weaponName));
            EXPECT_EQ(buttons[i]->Icon->sprite, picked[i]->WeaponSprite);
            EXPECT_EQ(buttons[i]->find<engine::Image>()->sprite, picked[i]->IsVipWeapon ? "ButtonVip" : "ButtonNormal");
        }
        EXPECT_TRUE(rig.list->activeSelf());
        EXPECT_FALSE(rig.pickButton->activeSelf());
    }
    // These guard the test itself: if the seeds gave no repeated VIP weapon, no full list or no
    // short one, the checks above would have passed without meeting those cases.
    EXPECT_TRUE(vipTwiceSeen);
    EXPECT_TRUE(sizes.count(5));
    EXPECT_TRUE(sizes.count(2) || sizes.count(3));
}

// Goes through a full visit twice: approach, open, leave, and then approach and open again.
TEST(AirDropCrate, TheListFillsOnceAndLeavingHidesItAndTheButton) {
    engine::test::World world;
    CrateRig rig;
    rig.air->OnPlayerDetected(true);
    EXPECT_TRUE(rig.pickButton->activeSelf());
    rig.air->ShowWeaponsList();
    world.frame();
    // A copy, not a reference; otherwise the comparison at the end would set the list against
    // itself.
    const auto first = rig.air->SelectedWeapons;
    const size_t buttons = rig.buttons().size();
    rig.air->OnPlayerDetected(false);
    EXPECT_FALSE(rig.pickButton->activeSelf());
    EXPECT_FALSE(rig.list->activeSelf());
    rig.air->OnPlayerDetected(true);
    rig.air->ShowWeaponsList();
    world.frame();
    EXPECT_EQ(rig.air->SelectedWeapons, first);
    EXPECT_EQ(rig.buttons().size(), buttons);
}

// Covers the way from the click to the weapon in hand: the button's message, the crate's lookup of
// the inventory and the selection routine.
TEST(AirDropCrate, ThePickedButtonHandsItsWeaponToThePlayer) {
    player_test::WeaponRig rig;
    // The order gives the indexes: Empty is 0, Pistol 1 and Rifle 2. The rifle carries the AK47
    // asset, so choosing it must end with currentWeapon at 2.
    rig.addWeapon("Empty");
    rig.addWeapon("Pistol", 30, "M1911");
    rig.addWeapon("Rifle", 60, "AK47");
    rig.begin();
    CrateRig crate;
    crate.air->AllWeapons = crate.air->VIPWeapons = {Gun::load("AK47")};
    // One VIP weapon and a wanted count of 1 leave no further draws, so the list has exactly one
    // button.
    crate.air->MinWeaponsToPlace = crate.air->maxWeaponsToPlace = 1;
    crate.air->ShowWeaponsList();
    rig.frames(1);
    const auto buttons = crate.buttons();
    ASSERT_EQ(buttons.size(), 1u);
    buttons[0]->RewardWeapon();  // the player's inventory comes from the player himself
    EXPECT_FALSE(crate.list->activeSelf());
    EXPECT_FALSE(crate.pickButton->activeSelf());
    // The selection runs as a routine over time, so the result is read a second later and not
    // right after the click.
    rig.runUntil(engine::time() + 1.0);
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
}

// In both rows the list still opens, because the crate activates it before trying to fill it.
TEST(AirDropCrate, BadListDataGivesAnEmptyOrShortListInsteadOfACrash) {
    struct Row {
        const char* name;
        bool noButton, noWeapons;
        int errors;
    };
    // Without a template the weapons are drawn but no button can be made, which is logged once.
    // Without weapons the VIP count is 0 and the draw loop does not start, so there is nothing to
    // report.
    for (const Row& c : {Row{"no button template: an error, no buttons", true, false, 1},
                         Row{"no weapons at all: an empty list", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::LogCapture log;
        CrateRig rig;
        if (c.noButton) rig.air->ButtonComponent = nullptr;
        if (c.noWeapons) rig.air->AllWeapons = rig.air->VIPWeapons = {};
        rig.air->ShowWeaponsList();
        world.frame();
        EXPECT_TRUE(rig.buttons().empty());
        EXPECT_TRUE(rig.list->activeSelf());
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "has no ButtonComponent"), c.errors);
    }
}

// The crate falls from y 3 onto ground whose top is at 0. The 3 s cover the fall and the half
// second the parachute takes to shrink.
TEST(AirDropCrate, EveryCollisionRaisesTheLandingAndFoldsTheParachute) {
    engine::test::World world;
    solidBox("Ground", {0, -0.5f, 0}, {50, 1, 50});
    CrateRig rig;
    rig.crate->add<engine::BoxCollider>();
    rig.crate->add<engine::RigidBody>();
    rig.crate->transform().setPosition({0, 3, 0});
    int landings = 0;
    rig.air->OnGroundDetected.add([&] { ++landings; });
    world.runUntil(3.0);
    // At least one, because a bounce can collide again and raise the event again.
    EXPECT_GE(landings, 1);
    EXPECT_NEAR(rig.parachute->transform().localScale().magnitude(), 0.0f, 1e-4f);
}

// --- the loot crate -----------------------------------------------------------------------------

struct LootRig {
    // Declared before the references, so it outlives them.
    engine::test::World world;
    Ref<SceneObject> crate;
    Ref<CrateDrop> drop;

    // `mustInclude` is an index into the item kinds, of which the rig makes `kinds`, named Item0,
    // Item1 and so on, with one inactive template each. Values outside that range, such as -1,
    // stand for no such kind.
    explicit LootRig(int mustInclude, int kinds = 3) {
        solidBox("Ground", {0, -0.5f, 0}, {50, 1, 50});
        auto& d = dormantPart<CrateDrop>("LootCrate", crate);
        crate->transform().setPosition({0, 0.5f, 0});
        for (int k = 0; k < kinds; ++k) {
            Ref<SceneObject> item = world.spawnObject("Item" + std::to_string(k));
            item->setActive(false);
            d.items.push_back({{item}});
        }
        d.spawnOrigin = crate->transform();
        d.mustIncludeItemIndex = mustInclude;
        // The trigger is 3 units wide around the crate, so a visitor at the origin is inside it
        // and one at 30 is well outside.
        auto& trigger = crate->add<engine::BoxCollider>();
        trigger.setSize({3, 3, 3});
        trigger.setTrigger(true);
        drop = d;
        crate->setActive(true);
    }
    // Thrown items become children of the crate, in the order they are thrown.
    std::vector<SceneObject*> items() const {
        std::vector<SceneObject*> found;
        for (size_t i = 0; i < crate->transform().childCount(); ++i) found.push_back(&crate->transform().child(i).object());
        return found;
    }
};

// Checks the number of items, the spacing of their landing points and where they come to rest.
TEST(CrateDrop, TheScatterThrowsItsItemsOntoSpacedPointsAroundTheCrate) {
    struct Row {
        const char* name;
        int mustInclude;
        size_t thrown;
    };
    // The rig makes three kinds, so index 1 names the second and 7 names none and behaves like -1.
    for (const Row& c : {Row{"no must-include kind: one fewer than the count", -1, 4},
                         Row{"a must-include kind: the count, that kind first", 1, 5},
                         Row{"an index past the kinds counts as none", 7, 4}}) {
        SCOPED_TRACE(c.name);
        LootRig rig(c.mustInclude);
        rig.world.frame();
        rig.drop->SpawnCrateItems();
        rig.world.frame();
        // One frame after the call a single item exists: the items come one after another, not all
        // at once. The first is the one a must-include index decides.
        ASSERT_EQ(rig.items().size(), 1u);
        if (c.mustInclude == 1) {
            EXPECT_EQ(rig.items()[0]->name(), "Item1 (Clone)");
        }
        // Mid-flight the first item rises above the straight line.
        rig.world.runUntil(engine::time() + 0.5);
        // The crate stands at 0.5, so a height above 1 shows that the item is on an arc.
        EXPECT_GT(rig.items()[0]->transform().position().y, 1.0f);
        // Two more seconds let the remaining items be thrown and land before positions are
        // compared.
        rig.world.runUntil(engine::time() + 2.0);
        const auto items = rig.items();
        ASSERT_EQ(items.size(), c.thrown);
        ASSERT_EQ(rig.drop->spawnPositions.size(), c.thrown);
        for (size_t i = 0; i < items.size(); ++i) {
            const Vector3 point = rig.drop->spawnPositions[i];
            const float out = std::hypot(point.x, point.z);
            // Landing points lie in a ring 0.5 to 2 units from the crate and at least 0.5 apart.
            // The small margins on the ring absorb float rounding.
            EXPECT_GE(out, 0.5f - 1e-3f);
            EXPECT_LE(out, 2.0f + 1e-3f);
            for (size_t j = 0; j < i; ++j) EXPECT_GE((point - rig.drop->spawnPositions[j]).magnitude(), 0.5f);
            // Items rest 0.2 above their point.
            EXPECT_LT((items[i]->transform().position() - (point + Vector3{0, 0.2f, 0})).magnitude(), 1e-4f);
            EXPECT_TRUE(items[i]->activeSelf());
            if (c.mustInclude == 1 && i > 0) {
                // The must-include kind comes once, at the start; the other draws leave it out.
                EXPECT_NE(items[i]->name(), "Item1 (Clone)");
            }
        }
    }
}

// The wait starts when the player leaves, not when the crate appears: at 12 s, already longer than
// the ten-second wait, the crate is still there because the player stands in it.
TEST(CrateDrop, ACrateLeftAloneGoesWithItsItemsTenSecondsAfterThePlayerLeft) {
    LootRig rig(-1);
    rig.drop->SpawnCrateItems();
    Ref<SceneObject> player = visitor("Player", "Player", 0, {0, 0.5f, 0});
    rig.world.runUntil(12.0);  // the player stands in it
    ASSERT_TRUE(rig.crate);
    EXPECT_TRUE(rig.drop->playerEnteredToPick);
    Ref<SceneObject> firstItem(rig.items()[0]);
    player->transform().setPosition({30, 0.5f, 30});
    // The tenth of a second gives the physics time to report the exit. Leaving at about 12 s puts
    // the end near 22 s, which the checks at 21.9 and 22.3 s enclose.
    rig.world.runUntil(12.1);
    EXPECT_FALSE(rig.drop->playerEnteredToPick);
    rig.world.runUntil(21.9);
    EXPECT_TRUE(rig.crate);
    rig.world.runUntil(22.3);
    EXPECT_FALSE(rig.crate);
    EXPECT_FALSE(firstItem);  // the items went with it
}

// The only kind there is has to be included, so it is thrown first and nothing is left to draw the
// others from. The scatter then stops after that one item and logs a single error.
TEST(CrateDrop, AMustIncludeKindWithNoOtherKindSaysSoInsteadOfDrawingForever) {
    engine::LogCapture log;
    LootRig rig(0, 1);
    rig.drop->SpawnCrateItems();
    rig.world.runUntil(2.0);
    EXPECT_EQ(rig.items().size(), 1u);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no item kind to draw"), 1);
}

// --- ground loot --------------------------------------------------------------------------------

struct GroundLootRig {
    // Declared first, so the world outlives the references into it.
    engine::test::World world;
    Ref<SceneObject> templ;
    std::vector<Ref<SceneObject>> points;
    Ref<SpawnManager> manager;
    Ref<SceneObject> managerObj;

    GroundLootRig(int pointCount, int maxCount, bool usedSecond, bool withTemplate = true) {
        // The tracker has to exist before a point can be marked through its Instance, and before
        // the manager wakes and asks about used points.
        world.spawn<SpawnTracker>("SpawnTracker");
        templ = world.spawnObject("AmmoBox");
        templ->setActive(false);
        // The turn makes the template's rotation differ from that of the points, which stay
        // unturned, so a test can tell which one a copy received.
        templ->transform().setEuler({0, 45, 0});
        for (int i = 0; i < pointCount; ++i) {
            Ref<SceneObject> p = world.spawnObject("LootPoint" + std::to_string(i));
            // Points stand 3 units apart along x at z 1, which puts LootPoint1 at (3, 0, 1), the
            // position marked as used below.
            p->transform().setPosition({3.0f * static_cast<float>(i), 0, 1});
            points.push_back(p);
        }
        if (usedSecond) SpawnTracker::Instance->MarkSpawnPointUsed({3, 0, 1});
        auto& m = dormantPart<SpawnManager>("SpawnManager", managerObj);
        SpawnManager::SpawnableObject kind;
        kind.tag = "Ammo";
        if (withTemplate) kind.prefabs = {templ};
        kind.maxSpawnCount = maxCount;
        for (const auto& p : points) kind.spawnPoints.push_back(p->transform());
        m.spawnableObjects.push_back(kind);
        manager = m;
        managerObj->setActive(true);
        // The laying out is not finished at the moment the manager wakes, so the rig lets 2 s pass
        // before a test looks at the points.
        world.runUntil(2.0);
    }
    // Counts points that have something on them, not objects; two objects on one point would count
    // once.
    int filled() const {
        int n = 0;
        for (const auto& p : points) n += p->transform().childCount() > 0 ? 1 : 0;
        return n;
    }
};

// The count limits how many points are looked at, not how many are filled. With five points, a
// count of 2 and the second one used, the first two are considered, one is skipped, and one object
// results.
TEST(SpawnManager, EachKindFillsItsFirstPointsUpToItsCountAndSkipsUsedOnes) {
    struct Row {
        const char* name;
        int points, max;
        bool usedSecond;
        int filled;
    };
    for (const Row& c : {Row{"count above the points: every point", 4, 10, false, 4},
                         Row{"the second point used earlier: it stays empty", 4, 10, true, 3},
                         Row{"count below the points: the first ones", 5, 2, false, 2},
                         Row{"a used point is not replaced by a later one", 5, 2, true, 1}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        GroundLootRig rig(c.points, c.max, c.usedSecond);
        EXPECT_EQ(rig.filled(), c.filled);
        ASSERT_EQ(rig.manager->spawnedObjects["Ammo"].size(), static_cast<size_t>(c.filled));
        if (c.usedSecond) {
            EXPECT_EQ(rig.points[1]->transform().childCount(), 0u);
        }
        for (const auto& loot : rig.manager->spawnedObjects["Ammo"]) {
            ASSERT_TRUE(loot);
            EXPECT_TRUE(loot->activeSelf());
            // Loot hangs under its point, which is how the manager's list is matched with the
            // points here.
            engine::Transform* point = loot->transform().parent();
            ASSERT_NE(point, nullptr);
            EXPECT_LT((loot->transform().position() - (point->position() + Vector3{0, 0.2f, 0})).magnitude(), 1e-4f);
            EXPECT_NEAR(loot->transform().euler().y, 45.0f, 1e-3f);  // the template's own rotation
            // The marker on each object leads back to its point and its manager, so that loot
            // taken later can be traced to the place it came from.
            auto* marker = loot->find<BRSpawnObject>();
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->spawnPoint.get(), &point->object());
            EXPECT_EQ(marker->spawnManager.get(), rig.manager.get());
        }
        EXPECT_TRUE(engine::test::hasLine(log, "All objects spawned successfully."));
    }
}

// The two rounds remove one half of the setup each: three points without a template, then a
// template without points.
TEST(SpawnManager, AKindWithoutTemplatesOrPointsIsSkippedWithAWarning) {
    for (bool noTemplate : {true, false}) {
        SCOPED_TRACE(noTemplate ? "no templates" : "no points");
        engine::LogCapture log;
        GroundLootRig rig(noTemplate ? 3 : 0, 10, false, !noTemplate);
        EXPECT_EQ(rig.filled(), 0);
        EXPECT_EQ(engine::test::linesExactly(log, "SpawnableObject Ammo is not properly configured."), 1);
        // Uses count rather than the square brackets, which would insert the missing entry and
        // hide what is being tested. The closing line below is still logged, since a skipped kind
        // does not stop the run.
        EXPECT_EQ(rig.manager->spawnedObjects.count("Ammo"), 0u);
        EXPECT_TRUE(engine::test::hasLine(log, "All objects spawned successfully."));
    }
}

// The manager speaks as it starts and picks among its lines at random, so either of the two clips
// is accepted. Without lines it must stay silent.
TEST(SpawnManager, ItsStartSaysOneOfItsLinesThroughTheAnnouncer) {
    for (bool withLines : {true, false}) {
        SCOPED_TRACE(withLines ? "two lines" : "no lines");
        engine::test::World world;
        Ref<SceneObject> voice = world.spawnObject("Announcer");
        auto& source = voice->add<engine::AudioSource>();
        // Otherwise the source could be playing by itself, and isPlaying would say nothing about
        // the announcer.
        source.playOnEnable = false;
        voice->add<BRAnnouncer>().minTimeBetweenAnnouncements = 100.0f;
        world.frame();  // the announcer takes its source
        Ref<SceneObject> o;
        auto& manager = dormantPart<SpawnManager>("SpawnManager", o);
        if (withLines) manager.ActiveAudios = {engine::AudioClip::find("BRAnnouncerLine1"), engine::AudioClip::find("BRAnnouncerLine2")};
        o->setActive(true);
        world.frame();
        EXPECT_EQ(source.isPlaying(), withLines);
        if (withLines) {
            EXPECT_TRUE(source.clip == manager.ActiveAudios[0] || source.clip == manager.ActiveAudios[1]);
        }
    }
}

// Clearing must cope with an entry whose object has been destroyed in the meantime.
TEST(SpawnManager, ClearingDestroysWhatItLaidOut) {
    engine::LogCapture log;
    GroundLootRig rig(3, 10, false);
    // A copy of the list, because clearing empties the map and the references are still needed to
    // see that the objects are gone.
    std::vector<Ref<SceneObject>> laid = rig.manager->spawnedObjects["Ammo"];
    engine::destroy(*laid[0]);  // one already gone
    rig.world.frame();
    rig.manager->ClearAllSpawnedObjects();
    rig.world.frame();
    for (const auto& o : laid) EXPECT_FALSE(o);
    EXPECT_TRUE(rig.manager->spawnedObjects.empty());
    EXPECT_TRUE(engine::test::hasLine(log, "All spawned objects have been cleared."));
}

// --- ground weapons -----------------------------------------------------------------------------

// The player's inventory, a pick manager with its button, and a ground weapon on a loot point,
// its trigger 2 m wide.
struct GroundWeaponRig {
    // This inner rig brings the world and the player's inventory, so it comes first and outlives
    // the references below.
    player_test::WeaponRig rig;
    Ref<SceneObject> button, weaponObj, point, tracker;
    Ref<BRWeaponPickManager> manager;
    Ref<MweaponPickUp> pickUp;

    GroundWeaponRig() {
        // As the third weapon added, the rifle has index 2, the value expected in currentWeapon
        // after a pick.
        rig.addWeapon("Empty");
        rig.addWeapon("Pistol", 30, "M1911");
        rig.addWeapon("Rifle", 60, "AK47");
        rig.begin();
        tracker = rig.world.spawnObject("SpawnTracker");
        tracker->add<SpawnTracker>();
        button = rig.world.spawnObject("PickButton");
        button->setActive(false);
        manager = rig.world.spawn<BRWeaponPickManager>("PickManager");
        manager->WeaponPickButton = button;
        manager->PlayerWeaponsComponent = rig.weapons;
        point = rig.world.spawnObject("LootPoint");
        point->transform().setPosition({20, 0, 20});
        // Kept inactive until the weapon asset, trigger, pick-up and spawn point are all in place.
        weaponObj = SceneObject::create("GroundRifle");
        weaponObj->setActive(false);
        // Lies 0.2 above its loot point, as loot laid out by SpawnManager does.
        weaponObj->transform().setPosition({20, 0.2f, 20});
        auto& crateWeapon = weaponObj->add<CrateWeaponComponent>();
        crateWeapon.weaponAssetFile = Gun::load("AK47");
        auto& trigger = weaponObj->add<SmartTriggerDetector>();
        trigger.objectTag = "Player";
        auto& zone = weaponObj->add<engine::SphereCollider>();
        zone.setRadius(1.0f);
        zone.setTrigger(true);
        auto& pick = weaponObj->add<MweaponPickUp>();
        pick.CrateComponent = crateWeapon;
        // Ties the weapon to its loot point; picking it then marks the position of the point as
        // used, not that of the weapon.
        weaponObj->add<BRSpawnObject>().SetSpawnPoint(point);
        pickUp = pick;
        weaponObj->setActive(true);
        walker = visitor("Walker", "Player", 0, {0, 0.5f, 0});
        rig.frames(2);
    }
    void walkTo(Vector3 at) {
        // The walker jumps straight to the place; the frames after it let the physics notice the
        // overlap and the button follow.
        walker->transform().setPosition(at);
        rig.frames(3);
    }
    Ref<SceneObject> walker;
};

// Approaches, leaves and comes back before picking, so the offer is seen to appear, vanish and
// still work the second time.
TEST(MweaponPickUp, StandingByTheWeaponOffersItAndThePickHandsItOver) {
    engine::LogCapture log;
    GroundWeaponRig g;
    g.walkTo({20, 0.5f, 20});
    EXPECT_TRUE(g.button->activeSelf());
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Weeapon CloseUp"), 1);
    EXPECT_EQ(g.manager->_mWeapon.get(), g.pickUp.get());
    g.walkTo({0, 0.5f, 0});
    EXPECT_FALSE(g.button->activeSelf());
    EXPECT_EQ(engine::test::linesExactly(log, "Weeapon CloseUp False"), 1);
    EXPECT_TRUE(g.manager->CurrentWeapon);  // stays after leaving
    g.walkTo({20, 0.5f, 20});
    // Set to true beforehand, so that the false read after the pick can only come from the pick.
    GameUtils::DoHideLeftBannerAd = true;
    g.manager->PickWeapon();
    EXPECT_FALSE(GameUtils::DoHideLeftBannerAd);
    EXPECT_TRUE(engine::test::hasLine(log, "Picking Weapon"));
    EXPECT_FALSE(g.button->activeSelf());
    EXPECT_FALSE(g.weaponObj->activeSelf());
    // The position is that of the loot point, at height 0, although the weapon itself lay at 0.2.
    EXPECT_TRUE(SpawnTracker::Instance->IsSpawnPointUsed({20, 0, 20}));
    // Selecting the weapon takes time, as with the crate's choice, so the inventory is read a
    // second later.
    g.rig.runUntil(engine::time() + 1.0);
    EXPECT_EQ(g.rig.weapons->currentWeapon, 2);
}

// The used points live in the tracker, which survives a scene change but not the end of the
// engine. The test takes both ways with the same layout: 0 objects after a scene change, 1 after a
// restart.
TEST(MweaponPickUp, APickedLootPointStaysEmptyForTheAppRunAndIsFilledAfterARestart) {
    {
        // The inner block ends this rig, and with it its world, before the second world is
        // created.
        GroundWeaponRig g;
        g.walkTo({20, 0.5f, 20});
        g.manager->PickWeapon();
        // The next battle royale of this run: the tracker lives on, the point is left empty.
        engine::Scenes::load("ZombieMode");
        g.rig.frames(2);
        ASSERT_TRUE(SpawnTracker::Instance);
        Ref<SceneObject> p = SceneObject::create("LootPoint");
        // A new object at the old position. The point is still treated as used, which shows that
        // the tracker goes by position and not by object.
        p->transform().setPosition({20, 0, 20});
        Ref<SceneObject> box = SceneObject::create("AmmoBox");
        box->setActive(false);
        Ref<SceneObject> o;
        auto& m = dormantPart<SpawnManager>("SpawnManager", o);
        // In order: the tag, the templates, the largest count and the points. The count of 10 is
        // above the single point, so only the tracker can keep it empty.
        m.spawnableObjects.push_back({"Weapons", {box}, 10, {p->transform()}});
        o->setActive(true);
        g.rig.frames(30);
        EXPECT_EQ(p->transform().childCount(), 0u);
    }
    // A restart of the app (a fresh engine): the point is filled again.
    engine::test::World world;
    // A new tracker in a new world has no marked positions, so the same point receives its object.
    world.spawn<SpawnTracker>("SpawnTracker");
    Ref<SceneObject> p = world.spawnObject("LootPoint");
    p->transform().setPosition({20, 0, 20});
    Ref<SceneObject> box = world.spawnObject("AmmoBox");
    box->setActive(false);
    Ref<SceneObject> o;
    auto& m = dormantPart<SpawnManager>("SpawnManager", o);
    m.spawnableObjects.push_back({"Weapons", {box}, 10, {p->transform()}});
    o->setActive(true);
    world.runFrames(30);
    EXPECT_EQ(p->transform().childCount(), 1u);
}

// The walker stays at its start, far from the weapon, so nothing has been offered when the pick
// comes.
TEST(MweaponPickUp, APickWithNothingInReachHandsNothingOver) {
    GroundWeaponRig g;
    const int before = g.rig.weapons->currentWeapon;
    g.manager->PickWeapon();
    // Waits as long as the successful pick does, so a selection that was started by mistake would
    // have shown by now.
    g.rig.runUntil(engine::time() + 1.0);
    EXPECT_EQ(g.rig.weapons->currentWeapon, before);
    EXPECT_TRUE(g.weaponObj->activeSelf());
}

// --- the trigger relay --------------------------------------------------------------------------

TEST(SmartTriggerDetector, OneEnterAndOneExitForMatchingCollidersOnly) {
    // The detector is latched from the first matching enter to the first matching exit. Further
    // colliders entering in between raise nothing.
    struct Row {
        const char* name;
        const char* tag;
        int layer;
        int enters;
    };
    for (const Row& c : {Row{"tag and layer match", "Player", 3, 1}, Row{"another tag", "Untagged", 3, 0},
                         Row{"a layer outside the mask", "Player", 5, 0}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        int enters = 0, exits = 0;
        Ref<SceneObject> zoneObj;
        auto& trigger = dormantPart<SmartTriggerDetector>("Trigger", zoneObj);
        // Tag and layer must both match; the second and third rows fail one condition each.
        trigger.objectTag = "Player";
        trigger.objectLayer = engine::LayerMask::of(3);
        auto& zone = zoneObj->add<engine::BoxCollider>();
        // The zone reaches 2 units from the origin to each side, so visitors at 20 and 25 start
        // outside and those at 0 and 0.5 are inside.
        zone.setSize({4, 4, 4});
        zone.setTrigger(true);
        trigger.onTriggerEnterEvent.add([&] { ++enters; });
        trigger.onTriggerExitEvent.add([&] { ++exits; });
        zoneObj->setActive(true);
        Ref<SceneObject> a = visitor("A", c.tag, c.layer, {20, 0, 0});
        Ref<SceneObject> b = visitor("B", c.tag, c.layer, {25, 0, 0});
        // Lets the physics see both visitors outside before the first one moves in.
        world.runFrames(2);
        a->transform().setPosition({0, 0, 0});
        world.runFrames(3);
        b->transform().setPosition({0.5f, 0, 0});  // a second one while latched
        world.runFrames(3);
        // Checked with both visitors inside: a matching pair still counts as one enter.
        EXPECT_EQ(enters, c.enters);
        // Only A leaves while B stays in the zone, yet the exit is raised and the latch opens.
        a->transform().setPosition({20, 0, 0});
        world.runFrames(3);
        EXPECT_EQ(exits, c.enters);  // the first to leave ends the latch
        EXPECT_EQ(trigger.hasTriggered, false);
    }
}

}  // namespace air_drops_test
