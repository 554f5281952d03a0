/*
 * Checks the manager's bookkeeping through its two lists and the flags on the points, each read
 * back as a short string. A table runs single actions against fresh three-point fixtures, and two
 * further tests cover the random draw, with points free and with none left.
 */
#include "missions/coverenemies/AIWaypointsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "missions/coverenemies/TargetSpot.h"

namespace {

struct Points {
    // Declared first, so it is built before the references below and destroyed after them.
    engine::test::World world;
    engine::Ref<AIWaypointsManager> manager;
    std::vector<engine::Ref<TargetSpot>> spots;

    // A manager with `count` designer points "P0"…, woken after they were listed.
    explicit Points(int count) {
        engine::Ref<engine::SceneObject> root = engine::SceneObject::create("Waypoints");
        // Kept inactive while the components are added, so that waking waits for `setActive(true)`
        // below. Woken earlier, the manager would find `targetPoints` empty and free nothing.
        root->setActive(false);
        manager = root->add<AIWaypointsManager>();
        for (int i = 0; i < count; ++i) {
            auto& spot = engine::SceneObject::create("P" + std::to_string(i), *root)->add<TargetSpot>();
            spots.emplace_back(spot);
            manager->targetPoints.emplace_back(spot);
        }
        root->setActive(true);
    }
    static std::string names(const std::vector<engine::Ref<TargetSpot>>& list) {
        std::string out;
        for (const auto& s : list) out += (out.empty() ? "" : " ") + s->object().name();
        return out;
    }
    std::string available() const { return names(manager->availableSpots); }
    std::string reserved() const { return names(manager->reservedSpots); }
    // One digit per point in creation order, whatever the lists hold: "010" means only P1 is
    // flagged.
    std::string flags() const {
        std::string out;
        for (const auto& s : spots) out += s->isSpotReserved ? "1" : "0";
        return out;
    }
};

TEST(AIWaypointsManager, ReservationsTable) {
    struct Case {
        const char* name;
        std::function<void(Points&)> act;
        const char* available;
        const char* reserved;
        const char* flags;
    };
    const Case cases[] = {
        {"wake frees every point in list order", [](Points&) {}, "P0 P1 P2", "", "000"},
        {"a reserve", [](Points& p) { p.manager->ReserveSpot(p.spots[1].get()); }, "P0 P2", "P1", "010"},
        {"reserve and unreserve of none", [](Points& p) {
             p.manager->ReserveSpot(nullptr);
             p.manager->UnReserveSpot(nullptr);
         }, "P0 P1 P2", "", "000"},
        {"a point freed twice is listed twice", [](Points& p) { p.manager->UnReserveSpot(p.spots[0].get()); },
         "P0 P1 P2 P0", "", "000"},
        {"a point reserved twice is held twice, freed once", [](Points& p) {
             // The first call moves P2 across; the second finds no free P2 to erase but still
             // appends, giving "P2 P2" held.
             p.manager->ReserveSpot(p.spots[2].get());
             p.manager->ReserveSpot(p.spots[2].get());
         }, "P0 P1", "P2 P2", "001"},
        {"reserve, then unreserve", [](Points& p) {
             // Freeing appends at the end, so P0 comes back behind P1 and P2 and not in its old
             // place.
             p.manager->ReserveSpot(p.spots[0].get());
             p.manager->UnReserveSpot(p.spots[0].get());
         }, "P1 P2 P0", "", "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so no reservation carries over into the next.
        Points p(3);
        c.act(p);
        EXPECT_EQ(p.available(), c.available);
        EXPECT_EQ(p.reserved(), c.reserved);
        EXPECT_EQ(p.flags(), c.flags);
    }
}

TEST(AIWaypointsManager, DrawsFreePointsEvenlyWithoutReservingThem) {
    Points p(3);
    // A fixed seed makes the counts below repeatable from run to run.
    engine::Random::seed(3);
    std::map<const TargetSpot*, int> drawn;
    for (int i = 0; i < 6000; ++i) ++drawn[p.manager->GetAvailableSpot()];
    // Exactly three keys also rules out a null draw, which would add a fourth, and so guards the
    // dereference in the loop below.
    ASSERT_EQ(drawn.size(), 3u);
    // An even draw expects 6000 / 3 = 2000 for each point, with a standard deviation of about 37,
    // so 100 leaves room for chance.
    for (const auto& [spot, count] : drawn) EXPECT_NEAR(count, 2000, 100) << spot->object().name();
    EXPECT_EQ(p.available(), "P0 P1 P2");
    EXPECT_EQ(p.flags(), "000");
}

TEST(AIWaypointsManager, NoFreePointDrawsNone) {
    Points p(1);
    // Holding the only point empties the free list, which takes the early null return in place of
    // the random pick.
    p.manager->ReserveSpot(p.spots[0].get());
    EXPECT_EQ(p.manager->GetAvailableSpot(), nullptr);
    EXPECT_EQ(AIWaypointsManager::instance.get(), p.manager.get());
}

}  // namespace
