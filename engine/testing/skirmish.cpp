/*
 * Builds a repeatable combat scene that loads physics and navigation with a chosen number of
 * characters and projectiles. Loading resets the shared fight state and stores the options, and
 * the scene builder then reads them and fills in the player and agents. From there the components
 * drive themselves each frame: the player circles, characters cast rays at it, projectiles fly and
 * are shot again, and a director hands out new paths. Ray totals gather in the shared state for
 * the caller to read.
 */
#include "engine/testing/skirmish.h"

#include <cmath>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/physics/physics.h"
#include "engine/testing/lcg.h"

namespace engine::test {
namespace {

struct Fight {
    SkirmishOptions options;
    long rays = 0, hits = 0;
    Ref<SceneObject> player;
    std::vector<Ref<NavAgent>> agents;
    // The fixed seed gives the same spawn points and first destinations for the same sequence of
    // draws.
    Lcg random{7};
};

Fight& fight() {
    static Fight f;
    return f;
}

// A point on the level's floor (x, z in -9..9) clear of the block in its middle.
Vector3 floorPoint(Lcg& r) {
    // Draws again until a point is outside the middle square: (2, 0, 5) is kept because z is
    // beyond 3, (2, 0, 1) is not. Braces fix the order of the draws, x before z.
    for (;;) {
        const Vector3 p{r.range(-9, 9), 0, r.range(-9, 9)};
        if (std::fabs(p.x) > 3.0f || std::fabs(p.z) > 3.0f) return p;
    }
}

const Vector3 kOutOfReach{0, 0, 16};  // on the island

// Circles the block, for the characters to look at.
class SkirmishPlayer : public Component {
    ENGINE_COMPONENT(SkirmishPlayer, Component)
protected:
    void onFrame() override {
        // 0.3 radians a second makes a lap of radius 6 take about 21 seconds, whatever the frame
        // rate.
        angle += 0.3f * frameTime();
        transform().setPosition({6.0f * std::cos(angle), 0.0f, 6.0f * std::sin(angle)});
    }

private:
    float angle = 0.0f;
};

class SkirmishCharacter : public Component {
    ENGINE_COMPONENT(SkirmishCharacter, Component)
protected:
    void onStart() override {
        if (NavAgent* agent = find<NavAgent>()) agent->goTo(floorPoint(fight().random));
    }
    void onFrame() override {
        Fight& f = fight();
        const Vector3 at = transform().position();
        const Vector3 eye = at + Vector3{0, 1.6f, 0};
        Hit hit;
        // With a player each character casts three rays a frame, otherwise two.
        if (f.player) {
            const Vector3 to = f.player->transform().position() + Vector3{0, 1.6f, 0} - eye;
            // The length is the distance between the eyes, so the ray does not search beyond the
            // player.
            cast(eye, to, to.magnitude(), hit);
        }
        cast(at + Vector3{0, 1.2f, 0}, transform().forward(), 50.0f, hit);  // aim
        cast(at + Vector3{0, 0.5f, 0}, Vector3{0, -1, 0}, 2.0f, hit);         // ground
    }

private:
    static void cast(Vector3 from, Vector3 dir, float length, Hit& hit) {
        Fight& f = fight();
        ++f.rays;
        if (Physics::castRay(from, dir, hit, length)) ++f.hits;
    }
};

// Flies straight; leaving the level, it is shot again from a character towards the player.
class SkirmishProjectile : public Component {
    ENGINE_COMPONENT(SkirmishProjectile, Component)
public:
    int index = 0;
    Vector3 velocity;

protected:
    void onFrame() override {
        Vector3 p = transform().position() + velocity * frameTime();
        // Projectiles are created at x = 100, beyond the limit of 12, so their first frame takes
        // this branch.
        if (std::fabs(p.x) > 12.0f || std::fabs(p.z) > 12.0f || p.y < -1.0f || p.y > 8.0f) {
            Fight& f = fight();
            // The remainder maps any index onto a character; with none, or a reference that is
            // gone, a fixed point is used.
            const Vector3 from = f.agents.empty() || !f.agents[static_cast<size_t>(index) % f.agents.size()]
                                     ? Vector3{0, 1.2f, -8}
                                     : f.agents[static_cast<size_t>(index) % f.agents.size()]->transform().position() +
                                           Vector3{0, 1.2f, 0};
            const Vector3 target = f.player ? f.player->transform().position() + Vector3{0, 1.2f, 0} : Vector3{};
            Vector3 dir = target - from;
            // Shooter and target may coincide, and a near-zero vector has no usable direction.
            dir = dir.magnitude() > 0.01f ? dir.normalized() : Vector3{1, 0, 0};
            velocity = dir * 30.0f;
            // Starting 0.6 ahead clears the shooter's capsule radius of 0.4.
            p = from + dir * 0.6f;
            // The next shot comes from the following character.
            ++index;
        }
        transform().setPosition(p);
    }
};

// The frame's re-paths, in turn through the characters.
class SkirmishDirector : public Component {
    ENGINE_COMPONENT(SkirmishDirector, Component)
protected:
    void onFrame() override {
        Fight& f = fight();
        if (f.agents.empty()) return;
        for (int i = 0; i < f.options.repathsPerFrame; ++i) {
            // next carries over between frames, so the turns continue where they stopped; a
            // missing agent still uses up its turn.
            NavAgent* a = f.agents[next++ % f.agents.size()].get();
            if (!a) continue;
            // The last request of each frame aims at the unreachable point: with four re-paths,
            // three go to the floor and one cannot arrive.
            a->goTo(i + 1 == f.options.repathsPerFrame ? kOutOfReach : floorPoint(random));
        }
    }

private:
    size_t next = 0;
    // Separate from the fight's generator, so re-paths do not shift its sequence.
    Lcg random{99};
};

}  // namespace

void loadSkirmish(const SkirmishOptions& options) {
    // Must come before the options are stored and the scene is loaded; it also zeroes the ray
    // totals and drops old references.
    fight() = Fight{};
    fight().options = options;
    Scenes::load("Skirmish");
}

long skirmishRays() { return fight().rays; }
long skirmishRayHits() { return fight().hits; }

}  // namespace engine::test

ENGINE_SCENE(Skirmish) {
    using namespace engine;
    using namespace engine::test;
    Fight& f = fight();
    std::vector<Ref<SceneObject>> level;
    NavFixture::buildObjects(&level);
    for (Ref<SceneObject>& o : level) {  // the level's boxes are solid too
        const NavSource* s = o->find<NavSource>();
        BoxCollider& box = o->add<BoxCollider>();
        box.setCenter(s->center);
        box.setSize(s->size);
    }
    f.player = SceneObject::create("Player");
    f.player->add<SkirmishPlayer>();
    for (int i = 0; i < f.options.characters; ++i) {
        Ref<SceneObject> o = SceneObject::create("Character");
        o->transform().setPosition(floorPoint(f.random));
        CapsuleCollider& capsule = o->add<CapsuleCollider>();
        // Half of the 1.8 height, which puts the capsule's bottom at the object's origin on the
        // floor.
        capsule.setCenter({0, 0.9f, 0});
        capsule.setRadius(0.4f);
        capsule.setHeight(1.8f);
        // Kinematic, because the character is moved by its agent and not by physics forces.
        o->add<RigidBody>().setKinematic(true);
        NavAgent& agent = o->add<NavAgent>();
        agent.radius = 0.4f;
        agent.height = 1.8f;
        o->add<SkirmishCharacter>();
        f.agents.push_back(Ref<NavAgent>(&agent));
    }
    for (int i = 0; i < f.options.projectiles; ++i) {
        Ref<SceneObject> o = SceneObject::create("Projectile");
        o->transform().setPosition({100, 0, 0});  // shot on its first frame
        o->add<SphereCollider>().setRadius(0.05f);
        o->add<RigidBody>().setKinematic(true);
        // Steps of 7 spread the first shooters: with 10 characters, projectile 3 starts at 21 % 10
        // = 1.
        o->add<SkirmishProjectile>().index = i * 7;
    }
    SceneObject::create("Director")->add<SkirmishDirector>();
}
