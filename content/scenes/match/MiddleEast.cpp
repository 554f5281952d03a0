// The Middle East environment: the three campaign levels of the first episode side by side (a
// village street, a walled compound and a courtyard), with a once-only intro.
#include <string>

#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "enemies/MWaypointGroup.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using namespace level_kit;

// Where each level lies: 20 m of empty ground between them.
const Vector3 streetOrigin{-110.0f, 0.0f, 0.0f};
// Everything in a level is placed relative to its origin, so moving an origin moves its ground,
// houses, patrol points and starts together. The street's ground is 96 m long and ends at x = -110
// + 48 = -62, while the compound's begins at -42.
const Vector3 compoundOrigin{0.0f, 0.0f, 0.0f};
const Vector3 courtyardOrigin{110.0f, 0.0f, 0.0f};

// Low walls all round a level's ground, so nobody walks off its edge.
void boundary(SceneObject& root, const std::string& level, Vector3 o, float halfX, float halfZ) {
    // The corners run in order round the rectangle, so that neighbours in the array share a side.
    const Vector3 c[4] = {o + Vector3{-halfX, 0, -halfZ}, o + Vector3{halfX, 0, -halfZ}, o + Vector3{halfX, 0, halfZ},
                          o + Vector3{-halfX, 0, halfZ}};
    // The modulo closes the ring: at i = 3 the wall runs from c[3] back to c[0].
    for (int i = 0; i < 4; ++i)
        wall(root, level + " Boundary " + std::to_string(i + 1), c[i], c[(i + 1) % 4], 2.5f, 0.5f, "Stone");
}

// The patrol path of a level: enemies spawn on and walk between these points.
void patrol(const std::string& name, Vector3 o, std::initializer_list<Vector3> points) {
    // The path is an object of its own, not a child of the static geometry root.
    Ref<SceneObject> path = SceneObject::create(name);
    path->add<MWaypointGroup>();
    int i = 0;
    // The points are given relative to the level's origin, and their names count from 1, as in
    // "Level 1 Patrol 1".
    for (const Vector3& p : points) point(*path, name + " " + std::to_string(++i), o + p);
}

void villageStreet(SceneObject& root) {
    const Vector3 o = streetOrigin;
    ground(root, "Street", o, 96.0f, 10.0f, "Street");
    // Each yard is 17 m deep about z = 13.5 or -13.5, so it meets the street's edge at 5 and ends
    // at the boundary at 22.
    ground(root, "North Yards", o + Vector3{0, 0, 13.5f}, 96.0f, 17.0f, "Sand");
    ground(root, "South Yards", o + Vector3{0, 0, -13.5f}, 96.0f, 17.0f, "Sand");
    boundary(root, "Street", o, 48.0f, 22.0f);
    int n = 0;
    for (float x : {-36.0f, -20.0f, -4.0f, 12.0f, 28.0f}) {
        House h{"Street North House " + std::to_string(++n), o + Vector3{x, 0, 12.0f}};
        h.door = Side::South;
        // The exact float comparison holds because x comes from the same literal in the list.
        // Moving this house means changing the value here and in the last patrol point, which lies
        // above it at y = 4.
        h.roofStairs = x == -4.0f;
        house(root, h);
    }
    // Restarting the count numbers the south row from 1 as well.
    n = 0;
    for (float x : {-30.0f, -14.0f, 2.0f, 18.0f, 34.0f}) {
        House h{"Street South House " + std::to_string(++n), o + Vector3{x, 0, -12.0f}};
        h.door = Side::North;
        h.ladder = x == 18.0f;
        house(root, h);
    }
    // Cover along the street: low walls, a wreck, drums and crates.
    wall(root, "Street Cover 1", o + Vector3{-27.5f, 0, 2.5f}, o + Vector3{-24.5f, 0, 2.5f}, 1.2f, 0.4f, "Stone");
    // The cover alternates between z = 2.5 and -2.5, which leaves the patrol points along z = 0
    // clear.
    wall(root, "Street Cover 2", o + Vector3{-11.5f, 0, -2.5f}, o + Vector3{-8.5f, 0, -2.5f}, 1.2f, 0.4f, "Stone");
    wall(root, "Street Cover 3", o + Vector3{4.5f, 0, 2.5f}, o + Vector3{7.5f, 0, 2.5f}, 1.2f, 0.4f, "Stone");
    wall(root, "Street Cover 4", o + Vector3{20.5f, 0, -2.5f}, o + Vector3{23.5f, 0, -2.5f}, 1.2f, 0.4f, "Stone");
    // A block is placed by its centre, so y is half its height (0.75 for 1.5) to stand it on the
    // ground. Columns are placed by their base.
    block(root, "Street Wreck", o + Vector3{32.0f, 0.75f, 1.5f}, {4.0f, 1.5f, 2.0f}, "Metal", 15.0f);
    column(root, "Street Drum 1", o + Vector3{-18.0f, 0, 4.0f}, 0.35f, 1.0f, "Metal");
    column(root, "Street Drum 2", o + Vector3{14.0f, 0, -4.2f}, 0.35f, 1.0f, "Metal");
    block(root, "Street Crate 1", o + Vector3{-2.0f, 0.5f, -4.0f}, {1.0f, 1.0f, 1.0f}, "Wood");
    block(root, "Street Crate 2", o + Vector3{26.0f, 0.5f, 4.0f}, {1.0f, 1.0f, 1.0f}, "Wood", 30.0f);
    pickup(root, "Street Ammo", o + Vector3{-40.0f, 0, -3.5f}, Pickup::Ammo);
    pickup(root, "Street Medkit", o + Vector3{10.0f, 0, -4.0f}, Pickup::Health);
    patrol("Level 1 Patrol", o,
           {{-20, 0, 0}, {0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {12, 0, 12}, {-14, 0, -12}, {-4, 4, 12}});
}

// The compound wall stands at 30 m and the boundary at 42 m, leaving a 12 m strip outside the wall
// where the player starts and finds the ammo.
void compound(SceneObject& root) {
    const Vector3 o = compoundOrigin;
    ground(root, "Compound Ground", o, 84.0f, 84.0f, "Sand");
    boundary(root, "Compound", o, 42.0f, 42.0f);
    // The compound wall: a 6 m gate in the south side and a 2 m gap in the east side.
    auto side = [&](const char* name, Vector3 a, Vector3 b) { wall(root, name, o + a, o + b, 3.0f, 0.5f, "Wall"); };
    side("Compound Wall South West", {-30, 0, -30}, {-3, 0, -30});
    side("Compound Wall South East", {3, 0, -30}, {30, 0, -30});
    // The two east pieces stop at z = 4 and start again at z = 6, which makes the side gap.
    side("Compound Wall East South", {30, 0, -30}, {30, 0, 4});
    side("Compound Wall East North", {30, 0, 6}, {30, 0, 30});
    side("Compound Wall North", {30, 0, 30}, {-30, 0, 30});
    side("Compound Wall West", {-30, 0, 30}, {-30, 0, -30});
    column(root, "Compound Gate Post West", o + Vector3{-3.4f, 0, -30}, 0.5f, 3.6f, "Stone");
    column(root, "Compound Gate Post East", o + Vector3{3.4f, 0, -30}, 0.5f, 3.6f, "Stone");

    // Designated initialisers must follow the order in which House declares its fields, and a
    // field left out keeps its default.
    house(root, {.name = "Headquarters", .centre = o + Vector3{0, 0, 12},
                 .width = 20.0f, .depth = 12.0f, .height = 5.0f, .door = Side::South, .roofStairs = true});
    house(root, {.name = "Barracks", .centre = o + Vector3{-16, 0, -10},
                 .width = 12.0f, .depth = 8.0f, .height = 3.5f, .door = Side::East});
    house(root, {.name = "Storehouse", .centre = o + Vector3{16, 0, -12},
                 .width = 10.0f, .depth = 8.0f, .height = 3.5f, .door = Side::North, .ladder = true});
    column(root, "Watchtower", o + Vector3{-22, 0, 22}, 1.5f, 7.0f, "Stone");

    // The two sandbag walls stand 6 m inside the gate and leave a 4 m opening between x = -2 and
    // 2, in line with it.
    wall(root, "Sandbags West", o + Vector3{-6, 0, -24}, o + Vector3{-2, 0, -24}, 1.0f, 0.8f, "Sandbag");
    wall(root, "Sandbags East", o + Vector3{2, 0, -24}, o + Vector3{6, 0, -24}, 1.0f, 0.8f, "Sandbag");
    wall(root, "Yard Cover", o + Vector3{-2, 0, -2}, o + Vector3{2, 0, -2}, 1.2f, 0.4f, "Stone");
    block(root, "Compound Crate 1", o + Vector3{8, 0.6f, 2}, {1.2f, 1.2f, 1.2f}, "Wood", 20.0f);
    block(root, "Compound Crate 2", o + Vector3{-9, 0.6f, 4}, {1.2f, 1.2f, 1.2f}, "Wood");
    column(root, "Compound Drum", o + Vector3{12, 0, 24}, 0.35f, 1.0f, "Metal");
    pickup(root, "Compound Ammo", o + Vector3{-4, 0, -36}, Pickup::Ammo);
    pickup(root, "Compound Medkit", o + Vector3{-16, 0, -10}, Pickup::Health);
    // Three points lie at the centres of the houses. The one at y = 5 is on the headquarters roof,
    // so it has to change with that house's height.
    patrol("Level 2 Patrol", o,
           {{0, 0, -20}, {-10, 0, 0}, {10, 0, 0}, {0, 0, 12}, {-16, 0, -10}, {16, 0, -12}, {0, 5, 12}, {20, 0, 24}});
}

// The hall and wings enclose a 38 m square: the wings' inner faces are at x = -24 + 5 = -19 and
// 19, and the hall's south face is at z = 24 - 5 = 19. The gatehouses close the south side at z =
// -19, and every door opens onto the square.
void courtyard(SceneObject& root) {
    const Vector3 o = courtyardOrigin;
    ground(root, "Courtyard Ground", o, 72.0f, 72.0f, "Stone");
    boundary(root, "Courtyard", o, 36.0f, 36.0f);
    house(root, {.name = "Courtyard North Hall", .centre = o + Vector3{0, 0, 24},
                 .width = 38.0f, .depth = 10.0f, .height = 6.0f, .door = Side::South});
    house(root, {.name = "Courtyard West Wing", .centre = o + Vector3{-24, 0, 0},
                 .width = 10.0f, .depth = 38.0f, .height = 5.0f, .door = Side::East, .roofStairs = true});
    house(root, {.name = "Courtyard East Wing", .centre = o + Vector3{24, 0, 0},
                 .width = 10.0f, .depth = 38.0f, .height = 5.0f, .door = Side::West, .ladder = true});
    // The way in from the south: an 8 m passage between two gatehouses.
    house(root, {.name = "Courtyard South West Gatehouse", .centre = o + Vector3{-11, 0, -24},
                 .width = 14.0f, .depth = 10.0f, .height = 5.0f, .door = Side::North});
    // With a width of 14 about x = 11, this gatehouse begins at x = 4. Its twin ends at -4, which
    // gives the 8 m passage.
    house(root, {.name = "Courtyard South East Gatehouse", .centre = o + Vector3{11, 0, -24},
                 .width = 14.0f, .depth = 10.0f, .height = 5.0f, .door = Side::North});

    column(root, "Fountain Basin", o, 3.0f, 0.8f, "Stone");
    // The water starts at 0.8, the top of the basin.
    column(root, "Fountain", o + Vector3{0, 0.8f, 0}, 0.6f, 1.8f, "Water");
    // The planters are named by position, as in "Planter -10 10". The cast to int keeps decimals
    // out of the names, so positions that differ only in their fraction would share one.
    for (float x : {-10.0f, 10.0f})
        for (float z : {-10.0f, 10.0f})
            block(root, "Planter " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(z)),
                  o + Vector3{x, 0.4f, z}, {2.0f, 0.8f, 2.0f}, "Stone");
    pickup(root, "Courtyard Ammo", o + Vector3{3, 0, -33}, Pickup::Ammo);
    pickup(root, "Courtyard Medkit", o + Vector3{24, 0, -10}, Pickup::Health);
    // The point at y = 5 is on the roof of the west wing, the one with roof stairs, and must
    // follow its height.
    patrol("Level 3 Patrol", o,
           {{0, 0, 10}, {-10, 0, 0}, {10, 0, 0}, {0, 0, 24}, {-24, 0, 0}, {24, 0, 0}, {-24, 5, 8}, {12, 0, -8}});
}

}  // namespace

// All three levels are built on every load, whichever is being played. The spawn points come
// before the player, who is placed at one of them, and both must exist before the levels are built
// from them.
ENGINE_SCENE(MiddleEast, MatchPart,
             "the Middle East environment: the three campaign levels of the first episode") {
    level_kit::sun(50.0f, 30.0f);
    Ref<SceneObject> geometry = staticRoot("Environment");
    villageStreet(*geometry);
    compound(*geometry);
    courtyard(*geometry);

    Ref<SceneObject> spawns = SceneObject::create("SpawnPoints");
    const Vector3 up{0, match::playerSpawnHeight, 0};
    // The street runs along x, so a heading of 90 looks down it from the west end. The other two
    // starts face north at 0, towards the gate and the passage.
    point(*spawns, "DefaultSpawn", streetOrigin + Vector3{-42, 0, 0} + up, 90.0f);
    point(*spawns, "StreetStart", streetOrigin + Vector3{-42, 0, 0} + up, 90.0f);
    // This is 4 m inside the boundary and 8 m short of the gate at z = -30.
    point(*spawns, "CompoundGate", compoundOrigin + Vector3{0, 0, -38} + up, 0.0f);
    point(*spawns, "CourtyardEntry", courtyardOrigin + Vector3{0, 0, -33} + up, 0.0f);

    // The player exists before any level wakes and places it.
    Ref<SceneObject> player = match::buildPlayer(match::startPoint(*spawns), true);
    match::buildServices(player, false);
    // The intro's object and its stored once-only key both go by this name, and
    // MiddleEastIntro_test looks them up by it.
    match::buildLoaders("MiddleEastIntro");
    match::buildLevels(player, *spawns, {{1, "CampaignL1"}, {2, "CampaignL2"}, {3, "CampaignL3"}});
}
