// PatrolTest: characters on the patrol level walking designer paths and wandering through the
// points generated in wander regions. Two walkers share "PathABC" (back and forth, and looped),
// which is shuffled at frame 300; one walker walks "PathTwo" and was placed before its path, so it
// reads the path during its own enable; one holds on "PathOne"; one wanders over three regions and
// one wanders over the regions nearest the player stand-in, which the "Patrol" autopilot moves
// between two spots every 5 s.
#include "content/scenes/PatrolTest.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "content/scenes/NpcSceneParts.h"
#include "content/scenes/greybox.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_config.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/WanderRegion.h"

namespace patrol_content {

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

using npc_scene::path;

WanderRegion& region(const char* name, Vector3 centre) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(centre);
    greybox::look(*o, "Cylinder", {0.3f, 0.05f, 0.3f}, "PatrolRegion", {0.2f, 0.6f, 0.9f, 1});
    return o->add<WanderRegion>();
}

}  // namespace

PatrolLevel buildPatrolLevel() {
    PatrolLevel level;
    greybox::solid("Floor", {0, -0.5f, 0}, {2 * floorHalf, 1, 2 * floorHalf}, 0, "PatrolFloor", {0.55f, 0.56f, 0.52f, 1});
    greybox::solid("Block", {0, 1, 0}, {4, 2, 4}, engine::NavAreaTable::notWalkable, "PatrolBlock", {0.5f, 0.3f, 0.28f, 1});
    greybox::solid("Island", {40, -0.5f, 0}, {8, 1, 8}, 0, "PatrolFloor", {0.55f, 0.56f, 0.52f, 1});

    level.pathABC = path("PathABC", {{"A", {-22, 0, 18}}, {"B", {-14, 0, 23}}, {"C", {-6, 0, 18}}});
    level.pathTwo = path("PathTwo", {{"Two 1", {18, 0, 6}}, {"Two 2", {24, 0, 18}}});
    level.pathOne = path("PathOne", {{"One 1", {-24, 0, -2}}});

    level.regionNear = region("RegionNear", {-14, 0, -14});
    level.regionNear->radius = 10.0f;
    level.regionFar = region("RegionFar", {14, 0, 14});
    level.regionFar->radius = 10.0f;
    WanderRegion& entry = region("RegionEntry", {20, 0, -16});
    level.regionEntry = entry;
    for (const auto& [name, at] : {std::pair{"Entry West", Vector3{8, 0, -20}}, std::pair{"Entry East", Vector3{26, 0, -8}}}) {
        Ref<SceneObject> p = SceneObject::create(name, entry.object());
        p->transform().setPosition(at);
        entry.EntryPoints.push_back(p->transform());
    }
    level.regionVoid = region("RegionVoid", {0, 0, 120});
    level.regionVoid->radius = 10.0f;
    WanderRegion& bad = region("RegionBad", {-15, 0, 12});
    level.regionBad = bad;
    bad.radius = 10.0f;
    bad.minWaypoints = 12;
    bad.maxWaypoints = 4;
    return level;
}

}  // namespace patrol_content

namespace {

using engine::NavAgent;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Lines of the demo, built without allocating: the frames after the first region change are
// checked to allocate nothing.
template <class... A>
void patrolTestSay(const char* format, A... args) {
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    engine::logInfo(std::string_view(line));
}

constexpr float arrivalDistance = 2.5f;
constexpr float runSpeed = 6.0f;  // m/s, as NPCs run between patrol points

// Walks its motor's path or wander points: on arrival it asks the motor for the next point (or,
// at the last point of a region, for the next region) and sends the agent there.
class PatrolDemoWalker : public engine::Behaviour {
    ENGINE_COMPONENT(PatrolDemoWalker, engine::Behaviour)

protected:
    // The path is read here, during the walker's enable, as a behaviour start does: the path may
    // not have started yet.
    void onEnable() override {
        motor = find<AIMotorController>();
        agent = find<NavAgent>();
        if (!motor || motor->UseWanderRegions || !motor->waypointGroup) return;
        const auto& points = motor->waypointGroup->Points();
        if (!points.empty()) motor->curWayPoint = points.front();
    }

    void onStart() override {
        if (!motor || !motor->UseWanderRegions) return;
        motor->PopulateRegion();
        NextRegion();
    }

    void onFrame() override {
        if (!motor || !agent || holding) return;
        Vector3 goal;
        if (!Goal(goal)) return;
        if (!heading || (goal - destination).sqrMagnitude() > 1e-6f) {
            heading = agent->goTo(goal);
            destination = goal;
        }
        if ((transform().position() - goal).sqrMagnitude() >= arrivalDistance * arrivalDistance) return;
        if (motor->UseWanderRegions)
            Wander();
        else
            Advance();
    }

private:
    bool Goal(Vector3& goal) const {
        if (motor->UseWanderRegions) {
            if (motor->WanderWayPointGroup.empty()) return false;
            goal = motor->currentWanderPoint;
            return true;
        }
        if (!motor->curWayPoint) return false;
        goal = motor->curWayPoint->position();
        return true;
    }

    void Advance() {
        const auto& points = motor->waypointGroup->Points();
        int index = 0;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i] == motor->curWayPoint) index = static_cast<int>(i);
        patrolTestSay("[Patrol] %s at %s", name().c_str(), motor->curWayPoint->object().name().c_str());
        const Ref<engine::Transform> next = motor->PickNextWaypoint(motor->curWayPoint, index);
        if (!next || next == motor->curWayPoint) {
            patrolTestSay("[Patrol] %s holds at %s", name().c_str(), motor->curWayPoint->object().name().c_str());
            holding = true;
            return;
        }
        motor->curWayPoint = next;
    }

    void Wander() {
        const int index = motor->IndexOf(motor->currentWanderPoint);
        patrolTestSay("[Patrol] %s at point %d of %s", name().c_str(), index + 1,
            motor->currentWanderRegion ? motor->currentWanderRegion->name().c_str() : "none");
        if (index == static_cast<int>(motor->WanderWayPointGroup.size()) - 1)
            NextRegion();
        else
            motor->currentWanderPoint = motor->PickNextWaypoint(index);
    }

    void NextRegion() {
        motor->UpdateRegion();
        if (!motor->currentWanderRegion) {
            patrolTestSay("[Patrol] %s has no region", name().c_str());
            return;
        }
        patrolTestSay("[Patrol] %s enters %s with %d points", name().c_str(), motor->currentWanderRegion->name().c_str(),
            static_cast<int>(motor->WanderWayPointGroup.size()));
    }

    Ref<AIMotorController> motor;
    Ref<NavAgent> agent;
    Vector3 destination;
    bool heading = false;
    bool holding = false;
};

// Shuffles its path once, at the frame given.
class PatrolDemoShuffler : public engine::Behaviour {
    ENGINE_COMPONENT(PatrolDemoShuffler, engine::Behaviour)

public:
    Ref<MWaypointGroup> path;
    uint64_t atFrame = 300;

protected:
    void onFrame() override {
        if (engine::frameCount() != atFrame || !path) return;
        path->Shuffle();
        const auto& points = path->Points();
        char order[64] = {};
        size_t used = 0;
        for (const auto& p : points)
            used += static_cast<size_t>(std::snprintf(order + used, sizeof order - used, used ? ", %s" : "%s",
                                                      p ? p->object().name().c_str() : "-"));
        patrolTestSay("[Patrol] %s shuffled: %s", path->name().c_str(), order);
    }
};

Ref<AIMotorController> walker(const char* name, Vector3 at) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(at);
    o->add<NavAgent>().speed = runSpeed;
    auto& motor = o->add<AIMotorController>();
    // The demo walker drives the motor's path helpers; the motor's own behaviour stays off.
    motor.setEnabled(false);
    o->add<PatrolDemoWalker>();
    greybox::look(*o, "Capsule", {0.6f, 0.9f, 0.6f}, "PatrolWalker", {0.25f, 0.4f, 0.7f, 1}, {0, 0.9f, 0});
    return motor;
}

void buildPatrolTest() {
    // Placed before its path: it reads the path during its enable, before the path has started.
    Ref<AIMotorController> early = walker("EarlyWalker", {14, 0, 2});
    const patrol_content::PatrolLevel level = patrol_content::buildPatrolLevel();
    early->waypointGroup = level.pathTwo;

    Ref<SceneObject> standIn = SceneObject::create("PlayerStandIn");
    standIn->transform().setPosition({-20, 0, -20});
    greybox::look(*standIn, "Capsule", {0.6f, 0.9f, 0.6f}, "PatrolStandIn", {0.9f, 0.75f, 0.1f, 1}, {0, 0.9f, 0});

    const Ref<MWaypointGroup> abc = level.pathABC;
    walker("PathWalker", {-24, 0, 12})->waypointGroup = abc;
    Ref<AIMotorController> looped = walker("LoopWalker", {-8, 0, 12});
    looped->waypointGroup = abc;
    looped->closLoop = true;
    walker("OneWalker", {-20, 0, -6})->waypointGroup = level.pathOne;

    const std::vector<Ref<WanderRegion>> three = {level.regionNear, level.regionFar, level.regionEntry};
    Ref<AIMotorController> wanderer = walker("Wanderer", {-6, 0, -24});
    wanderer->UseWanderRegions = true;
    wanderer->WanderRegions = three;
    Ref<AIMotorController> hunter = walker("RegionHunter", {6, 0, -24});
    hunter->UseWanderRegions = true;
    hunter->WanderRegions = three;
    hunter->HuntPlayerRegion = true;
    hunter->playerTransform = standIn->transform();

    SceneObject::create("Shuffler")->add<PatrolDemoShuffler>().path = abc;
    greybox::viewCamera({0, 55, -45}, {0, 0, 0});
}

}  // namespace

ENGINE_SCENE(PatrolTest, Fixture, "characters walking designer paths and wandering through wander regions") {
    buildPatrolTest();
}

namespace {

// Moves the player stand-in between two spots every 5 s, for the wanderer that hunts him.
class PatrolPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const uint64_t frame = engine::frameCount() + 1;  // the frame about to run
        if (frame % 300 != 0) return;
        SceneObject* standIn = engine::findObject("PlayerStandIn");
        if (!standIn) return;
        atFirst = !atFirst;
        standIn->transform().setPosition(atFirst ? Vector3{-20, 0, -20} : Vector3{20, 0, 20});
        engine::logInfo(atFirst ? "[Patrol] player stand-in to the south-west spot"
                                : "[Patrol] player stand-in to the north-east spot");
    }

private:
    bool atFirst = true;
};

}  // namespace

ENGINE_AUTOPILOT(Patrol, PatrolPilot,
                 "PatrolTest: moves the player stand-in between two spots every 5 s")
