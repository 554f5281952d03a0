// NavPlayground: the navigation test level walked by a crowd. 50 agents patrol random points,
// 10 chase a target circling the block, one is switched off, carried and switched on again every
// 3 s (as launchers do with zombies) and one is warped every 5 s. A referee checks every frame
// that agents stay on the mesh and out of the block, and logs a position checksum every 300 frames.
#include "content/scenes/greybox.h"
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_source.h"

namespace {

using engine::NavAgent;
using engine::Random;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A random floor point with the mesh under it (the floor spans -10..10, the block -2..2).
Vector3 randomFloorPoint() {
    // Draws up to 20 points in the ±9 square, which stays 1 m inside the floor's edge, and skips
    // the middle ±3 square, the block plus 1 m of margin. That square is a ninth of the area, so
    // few draws are lost. A point counts only if the mesh has a spot within 1 m, and that spot is
    // returned. After 20 misses the caller gets a fixed corner point that isn't checked against
    // the mesh.
    for (int tries = 0; tries < 20; ++tries) {
        const Vector3 p{Random::range(-9.0f, 9.0f), 0.0f, Random::range(-9.0f, 9.0f)};
        if (std::fabs(p.x) < 3.0f && std::fabs(p.z) < 3.0f) continue;
        if (const auto hit = engine::Nav::nearestPoint(p, 1.0f)) return hit->position;
    }
    return {-8.0f, 0.0f, 8.0f};
}

// A route still being planned is not an arrival, whatever distance is left. The 0.1 m is slack on
// top of the agent's own stopping distance: with 1.0 the agent has arrived at 1.1 m.
bool arrived(const NavAgent& a) {
    return !a.planning() && a.distanceLeft() <= a.stoppingDistance + 0.1f;
}

class PlaygroundPatrol : public engine::Behaviour {
    ENGINE_COMPONENT(PlaygroundPatrol, engine::Behaviour)

protected:
    void onStart() override { agent = find<NavAgent>(); }
    void onFrame() override {
        if (!agent || !agent->isActiveAndEnabled()) return;
        // Having no route covers the first frame as well as a route that was lost, so a patrol
        // never waits for an arrival that can't come.
        if (!agent->hasRoute() || arrived(*agent)) agent->goTo(randomFloorPoint());
    }

private:
    Ref<NavAgent> agent;
};

// Circles the block at 2 m/s.
class PlaygroundTarget : public engine::Behaviour {
    ENGINE_COMPONENT(PlaygroundTarget, engine::Behaviour)

protected:
    void onFrame() override {
        // Speed over radius: 2 m/s on a 6 m circle is a third of a radian per second, so one lap
        // takes about 19 s.
        angle += 2.0f / 6.0f * engine::frameTime();
        transform().setPosition({6.0f * std::cos(angle), 0.0f, 6.0f * std::sin(angle)});
    }

private:
    float angle = 0.0f;
};

class PlaygroundChaser : public engine::Behaviour {
    ENGINE_COMPONENT(PlaygroundChaser, engine::Behaviour)

public:
    Ref<SceneObject> target;

protected:
    void onStart() override { agent = find<NavAgent>(); }
    void onFrame() override {
        wait -= engine::frameTime();
        if (wait > 0.0f || !agent || !target) return;
        // Set only when a chase order really goes out: with the agent or target gone, the timer
        // stays at or below zero and the chase resumes on the first frame both exist. Between two
        // orders the target moves about 1 m.
        wait = 0.5f;
        agent->goTo(target->transform().position());
    }

private:
    Ref<NavAgent> agent;
    float wait = 0.0f;
};

// Every 3 s: agent off, body carried elsewhere, agent on again (it snaps where it landed).
class PlaygroundLauncher : public engine::Behaviour {
    ENGINE_COMPONENT(PlaygroundLauncher, engine::Behaviour)

protected:
    void onStart() override { agent = find<NavAgent>(); }
    void onFrame() override {
        wait -= engine::frameTime();
        if (wait > 0.0f || !agent) return;
        wait = 3.0f;
        // The agent is off while the transform jumps and comes on only at the new place, 0.3 m
        // above the floor. The new goal is given last, once the agent is enabled again.
        agent->setEnabled(false);
        transform().setPosition(randomFloorPoint() + Vector3(0.0f, 0.3f, 0.0f));
        agent->setEnabled(true);
        agent->goTo(randomFloorPoint());
    }

private:
    Ref<NavAgent> agent;
    float wait = 3.0f;
};

class PlaygroundWarper : public engine::Behaviour {
    ENGINE_COMPONENT(PlaygroundWarper, engine::Behaviour)

protected:
    void onStart() override { agent = find<NavAgent>(); }
    void onFrame() override {
        wait -= engine::frameTime();
        if (!agent) return;
        if (wait <= 0.0f) {
            wait = 5.0f;
            agent->warp(randomFloorPoint());
        }
        // Runs on the warp frame too, so an agent that the warp left without a route gets a new
        // goal at once.
        if (!agent->hasRoute() || arrived(*agent)) agent->goTo(randomFloorPoint());
    }

private:
    Ref<NavAgent> agent;
    float wait = 5.0f;
};

// Checks the crowd after it moved and logs a checksum of all positions every 5 s.
class PlaygroundReferee : public engine::Behaviour {
    ENGINE_COMPONENT(PlaygroundReferee, engine::Behaviour)

public:
    std::vector<Ref<NavAgent>> agents;

protected:
    // Late in the frame, so the positions read here are the ones this frame's movement produced.
    void onLateFrame() override {
        const uint64_t frame = engine::frameCount();
        uint64_t hash = 1469598103934665603ull;
        int offMesh = 0;
        for (const Ref<NavAgent>& a : agents) {
            if (!a) continue;
            const Vector3 p = a->transform().position();
            // A switched-off agent isn't counted as off the mesh, but its position still enters
            // the checksum below.
            if (a->isActiveAndEnabled() && !a->onMesh()) ++offMesh;
            // The block's own volume without margin: 4 by 4 m and 2 m high. The flag is shared by
            // all agents and never cleared, so one run logs this error at most once.
            if (std::fabs(p.x) < 2.0f && std::fabs(p.z) < 2.0f && p.y < 2.0f && !inBlock) {
                inBlock = true;
                engine::logError(a->object().name() + " entered the block");
            }
            for (float v : {p.x, p.y, p.z}) {
                // Positions are rounded to millimetres, so 1.25 m enters as 1250 and smaller
                // differences don't show. The signed step lets negative coordinates wrap in a
                // defined way. Each value is mixed into the hash so far, so the order of the
                // agents matters.
                hash ^= static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 1000.0f)));
                hash *= 1099511628211ull;
            }
        }
        // Logs only when the count changes to another non-zero value: the counts 0, 2, 2, 3, 0
        // give two errors, at 2 and at 3.
        if (offMesh > 0 && offMesh != lastOffMesh) engine::logError(std::to_string(offMesh) + " agents off the mesh");
        lastOffMesh = offMesh;
        if (frame % 300 == 0)
            engine::logInfo("nav frame " + std::to_string(frame) + " agents " + std::to_string(agents.size()) +
                            " off mesh " + std::to_string(offMesh) + " checksum " + std::to_string(hash));
    }

private:
    int lastOffMesh = 0;
    bool inBlock = false;
};

// One box of the level: its centre in the world, full edge lengths in metres, a roll about z and
// its navigation area.
struct Box {
    const char* name;
    Vector3 center, size;
    float rollDegrees;
    int area;
};

// The position is set before the agent is added, so the agent never exists at the origin.
Ref<NavAgent> addAgent(const std::string& name, Vector3 at) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(at);
    return Ref<NavAgent>(&o->add<NavAgent>());
}

}  // namespace

ENGINE_SCENE(NavPlayground, Demo,
             "navigation: a crowd of agents patrolling, chasing, carried and warped, checked every frame") {
    // The level: a floor with a block, a cover strip, an island out of reach and two platforms
    // joined by a 20 degree ramp.
    const float a = 20.0f * engine::deg2Rad;
    // The height the ramp gains over its 6 m run from x = 19 to 25: about 2.18 m. PlatformB is
    // raised by this much so its top meets the ramp's upper end.
    const float h = 6.0f * std::tan(a);
    // The flat pieces have their tops at y = 0, except Block and PlatformB. The ramp's length is 6
    // / cos 20°, about 6.39 m, and its centre is moved 0.1 m, half its thickness, along its
    // downward normal, so that its top face and not its middle joins the platform edges.
    const Box boxes[] = {
        {"Floor", {0, -0.5f, 0}, {20, 1, 20}, 0, 0},
        {"Block", {0, 1, 0}, {4, 2, 4}, 0, engine::NavAreaTable::notWalkable},
        {"CoverStrip", {-6.5f, -0.5f, -6}, {7, 1, 4}, 0, 3},
        {"Island", {0, -0.5f, 16}, {6, 1, 6}, 0, 0},
        {"PlatformA", {16, -0.5f, 0}, {6, 1, 6}, 0, 0},
        {"PlatformB", {28, h - 0.5f, 0}, {6, 1, 6}, 0, 0},
        {"Ramp", {22 + std::sin(a) * 0.1f, h / 2 - std::cos(a) * 0.1f, 0}, {6.0f / std::cos(a), 0.2f, 6}, 20, 0},
    };
    // Keeps pointers into `boxes`, so the loop below must bind by reference; a copy would leave
    // them dangling.
    std::vector<std::pair<Ref<SceneObject>, const Box*>> level;
    for (const Box& b : boxes) {
        Ref<SceneObject> o = SceneObject::create(b.name);
        level.push_back({o, &b});
        o->transform().setPosition(b.center);
        o->transform().setEuler({0, 0, b.rollDegrees});
        auto& source = o->add<engine::NavSource>();
        // Centred on the object, so the transform alone carries the position and roll.
        source.setBox({}, b.size);
        source.area = b.area;
    }

    std::vector<Ref<NavAgent>> all;
    // Unlike randomFloorPoint it doesn't ask the mesh and has no limit on tries; a draw fails one
    // time in nine, so it ends quickly.
    auto startPoint = [] {
        for (;;) {
            const Vector3 p{Random::range(-9.0f, 9.0f), 0.0f, Random::range(-9.0f, 9.0f)};
            if (std::fabs(p.x) > 3.0f || std::fabs(p.z) > 3.0f) return p;
        }
    };
    // Start points are drawn in order of creation, so adding or moving a group changes the draws
    // of those after it and with them the checksums.
    for (int i = 0; i < 50; ++i) {
        Ref<NavAgent> agent = addAgent("Patrol" + std::to_string(i), startPoint());
        agent->object().add<PlaygroundPatrol>();
        all.push_back(agent);
    }
    Ref<SceneObject> target = SceneObject::create("Target");
    target->add<PlaygroundTarget>();
    for (int i = 0; i < 10; ++i) {
        Ref<NavAgent> agent = addAgent("Chaser" + std::to_string(i), startPoint());
        agent->object().add<PlaygroundChaser>().target = target;
        agent->stoppingDistance = 1.0f;
        all.push_back(agent);
    }
    Ref<NavAgent> launched = addAgent("Launched", startPoint());
    launched->object().add<PlaygroundLauncher>();
    all.push_back(launched);
    Ref<NavAgent> warped = addAgent("Warped", startPoint());
    warped->object().add<PlaygroundWarper>();
    all.push_back(warped);

    // 50 patrols, 10 chasers, the launched and the warped agent make 62, the number the test
    // expects in each checksum line.
    SceneObject::create("Referee")->add<PlaygroundReferee>().agents = all;

    // Grey-box looks, made last so the level's own objects keep their order.
    for (const auto& [o, b] : level) {
        const bool blocked = b->area == engine::NavAreaTable::notWalkable;
        const bool cover = b->area == 3;
        greybox::look(*o, "Box", b->size, blocked ? "GreyboxBlock" : cover ? "GreyboxCover" : "GreyboxGround",
                      blocked ? engine::Color{0.5f, 0.3f, 0.28f, 1}
                              : cover ? engine::Color{0.35f, 0.5f, 0.3f, 1} : engine::Color{0.55f, 0.56f, 0.52f, 1});
    }
    for (const Ref<NavAgent>& agent : all)
        if (agent)
            greybox::look(agent->object(), "Capsule", {0.5f, 0.5f, 0.5f}, "GreyboxAgent", {0.25f, 0.4f, 0.7f, 1},
                          {0, 0.5f, 0});
    greybox::look(*target, "Sphere", {0.6f, 0.6f, 0.6f}, "GreyboxTarget", {0.9f, 0.75f, 0.1f, 1}, {0, 0.3f, 0});
    greybox::viewCamera({8, 22, -20}, {8, 0, 2});
}
