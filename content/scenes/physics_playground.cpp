// PhysicsPlayground: a headless test bed for the physics layer. A floor with stairs and two ramps,
// a stack of 20 boxes, a trigger volume that logs who enters and leaves, a character walking a
// scripted path over the stairs and through the trigger, an 11-body ragdoll switched to dynamic at
// frame 120 and pushed, an explosion at frame 200 and a crate carried on a spring. Every 300
// frames it logs how many stack boxes sleep and a checksum of all body poses.
#include "content/scenes/physics_playground.h"
#include "content/scenes/greybox.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace playground {

namespace {

// Lives as long as the process, beyond any one scene; build() empties it so that a transcript
// covers a single load.
std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

void note(const std::string& text) {
    lines().push_back(text);
    logInfo("[PhysicsPlayground] " + text);
}

// Logs the first enter and the exit of every collider that passes through.
class TriggerLogger : public Component {
    ENGINE_COMPONENT(TriggerLogger, Component)

protected:
    void onTriggerEnter(Collider& other) override {
        note("enter " + other.object().name() + " at frame " + std::to_string(frameCount()));
    }
    void onTriggerExit(Collider& other) override {
        note("exit " + other.object().name() + " at frame " + std::to_string(frameCount()));
    }
};

// Walks the character mover along a loop of waypoints at walking speed, with gravity.
class ScriptedWalker : public Component {
    ENGINE_COMPONENT(ScriptedWalker, Component)

public:
    std::vector<Vector3> path;
    float speed = 2.0f;

protected:
    void onFrame() override {
        CharacterMover* mover = object().find<CharacterMover>();
        float dt = frameTime();
        if (!mover || path.empty() || dt <= 0) return;
        Vector3 here = transform().position();
        Vector3 to = path[next_] - here;
        // Only the distance on the ground counts. The waypoints all have y = 0, so on the 1 m
        // landing the walker could otherwise never get within 0.2 m of one.
        to.y = 0;
        if (to.magnitude() < 0.2f) {
            // The path is a loop: after the last point comes the first. No move is made on the
            // frame that switches waypoints.
            next_ = (next_ + 1) % path.size();
            return;
        }
        // On the ground a steady 1 m/s downwards keeps the walker pressed to the floor and the
        // stairs. In the air the speed grows by 9.81 m/s each second, starting from that -1.
        fall_ = mover->grounded() ? -1.0f : fall_ - 9.81f * dt;
        Vector3 step = to.normalized() * (speed * dt);
        step.y = fall_ * dt;
        mover->move(step);
    }

private:
    std::size_t next_ = 0;
    float fall_ = 0;
};

// The timeline: ragdoll release, explosion, the spring's hand, periodic reports.
class PlaygroundDirector : public Component {
    ENGINE_COMPONENT(PlaygroundDirector, Component)

public:
    Ref<SceneObject> ragdoll;
    Ref<RigidBody> chest;
    Ref<RigidBody> hand;
    std::vector<Ref<RigidBody>> stack;
    std::vector<Ref<RigidBody>> bodies;

protected:
    void onFrame() override {
        std::uint64_t frame = frameCount();
        if (hand) {
            // Time comes from the frame number and not from summed frame times, so a given frame
            // always puts the hand at the same spot. It circles (-4, 3, 6) at 2 m radius, one lap
            // in about 377 frames.
            float t = float(frame) * (1.0f / 60.0f);
            hand->moveTo({-4.0f + 2.0f * std::cos(t), 3.0f, 6.0f + 2.0f * std::sin(t)});
        }
        if (frame == 120 && ragdoll) {
            // The bones must be dynamic before the push, since a kinematic body doesn't respond to
            // it.
            Ragdoll::setKinematic(*ragdoll, false);
            if (chest) chest->push({0.0f, 2.0f, 4.0f}, ForceKind::VelocityChange);
            note("ragdoll released at frame 120");
        }
        if (frame == 200) {
            // The ragdoll's place on the ground, just above the floor.
            Vector3 centre{6.0f, 0.2f, -6.0f};
            Collider* found[64];
            int n = Physics::collidersInSphere(centre, 4.0f, found, 64);
            int pushed = 0;
            RigidBody* last = nullptr;
            for (int i = 0; i < n; ++i) {
                RigidBody* b = found[i]->attachedRigidbody();
                // Skips colliders without a body, such as the floor and stairs, and bodies that
                // are still kinematic. Comparing with the last body catches repeats only when they
                // follow one another; here each body has a single box.
                if (!b || b == last || b->isKinematic()) continue;
                b->explode(12.0f, centre, 4.0f, 1.0f, ForceKind::Impulse);
                last = b;
                ++pushed;
            }
            note("explosion at frame 200 pushed " + std::to_string(pushed) + " bodies");
        }
        // Reports at frames 299, 599 and 899, so a run of 900 frames holds three.
        if (frame % 300 == 299) {
            int asleep = 0;
            // Adds 0 or 1 for each box; one that no longer exists counts as awake.
            for (auto& b : stack) asleep += b && b->sleeping();
            note("frame " + std::to_string(frame) + ": stack sleeping " + std::to_string(asleep) + "/" +
                 std::to_string(stack.size()) + ", pose checksum " + checksumText());
        }
    }

private:
    // Hashes the raw bits of position and rotation, so even the smallest difference in a float
    // changes the result, and 0 and -0 differ. The order of `bodies` is part of it: 20 stack
    // boxes, 11 bones, then the crate.
    std::string checksumText() const {
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&](float f) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        };
        for (auto& b : bodies) {
            if (!b) continue;
            Vector3 p = b->transform().position();
            Quaternion q = b->transform().rotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(f);
        }
        // 16 hex digits and the closing null fit in 20 characters.
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
        return text;
    }
};

// What the grey-box looks are made for once the level stands: each box with its size.
std::vector<std::pair<Ref<SceneObject>, Vector3>>& boxesToDress() {
    static std::vector<std::pair<Ref<SceneObject>, Vector3>> boxes;
    return boxes;
}

// A box with a collider and no body, so it stands still unless the caller adds a RigidBody. The
// size goes to the collider, not to the transform's scale, and is kept for dress().
Ref<SceneObject> solid(const char* name, Vector3 at, Vector3 size, Quaternion rot = {}) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPositionAndRotation(at, rot);
    o->add<BoxCollider>().setSize(size);
    boxesToDress().push_back({o, size});
    return o;
}

// Looks go on after everything else is built, so the level's own objects keep their order.
void dress() {
    for (auto& [o, size] : boxesToDress()) {
        if (!o) continue;
        const std::string& n = o->name();
        // The names are tested before the body: stack boxes and the crate have bodies too and
        // would otherwise get the look of the ragdoll's bones. Stairs and ramps fall through to
        // the last case.
        if (n == "Floor") greybox::look(*o, "Box", size, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
        else if (n == "StackBox" || n == "Crate") greybox::look(*o, "Box", size, "GreyboxCrate", {0.55f, 0.38f, 0.22f, 1});
        else if (n == "Zone") {
            auto zone = greybox::material("GreyboxTriggerZone", {0.3f, 0.55f, 0.95f, 0.3f});
            zone->renderQueue = 3000;
            greybox::look(*o, "Box", size, "GreyboxTriggerZone", {0.3f, 0.55f, 0.95f, 0.3f});
        } else if (o->find<RigidBody>()) greybox::look(*o, "Box", size, "GreyboxBody", {0.85f, 0.68f, 0.55f, 1});
        else greybox::look(*o, "Box", size, "GreyboxConcrete", {0.62f, 0.6f, 0.55f, 1});
    }
    // Drops the references, so the list doesn't carry this level's objects over to the next load.
    boxesToDress().clear();
}

// Makes one bone as a child of `parent`, placed relative to it, and adds it to `bodies` for the
// checksum. With a null `joinTo` it gets no joint, as the hips do. Bones start kinematic and hold
// their pose until the director releases them.
Ref<RigidBody> ragdollBone(const char* name, SceneObject& parent, Vector3 local, Vector3 size, RigidBody* joinTo,
                    std::vector<Ref<RigidBody>>& bodies) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(local);
    o->add<BoxCollider>().setSize(size);
    boxesToDress().push_back({o, size});
    RigidBody& b = o->add<RigidBody>();
    b.setKinematic(true);
    // Mass follows from volume at 40 kg per cubic metre: the hips, 0.4 x 0.25 x 0.25 m, weigh 1
    // kg.
    b.setMass(size.x * size.y * size.z * 40.0f);
    if (joinTo) {
        ConeTwistJoint& j = o->add<ConeTwistJoint>();
        // The joint sits at the bone's top. A forearm 0.3 m long hangs 0.32 m below the upper
        // arm's centre, so its joint is at -0.17, just under the upper arm's lower end at -0.15.
        j.anchor = {0.0f, size.y * 0.5f, 0.0f};
        j.twistAxis = {0, 1, 0};
        j.swingAxis = {1, 0, 0};
        j.connect(Ref<RigidBody>(joinTo));
    }
    bodies.push_back(Ref<RigidBody>(&b));
    return Ref<RigidBody>(&b);
}

// Both static lists are emptied first because they outlive the scene. The director comes next, so
// the steps after it can hand it their bodies as they make them, and the looks come last.
void build() {
    lines().clear();
    boxesToDress().clear();
    Ref<SceneObject> directorObject = SceneObject::create("Director");
    PlaygroundDirector& director = directorObject->add<PlaygroundDirector>();

    solid("Floor", {0, -0.5f, 0}, {60, 1, 60});
    // Five stairs of 0.2 m rising along +x up to a landing.
    for (int i = 0; i < 5; ++i) {
        // Each stair is a solid box from its front edge to x = 10, so they overlap under the
        // landing. The first starts at x = 3 and is 0.2 m high; the last starts at 5.4 and is 1 m
        // high.
        float x0 = 3.0f + 0.6f * float(i), h = 0.2f * float(i + 1);
        solid("Stair", {(x0 + 10.0f) * 0.5f, h * 0.5f, 0}, {10.0f - x0, h, 3});
    }
    solid("Ramp30", {-8, 1.0f, -8}, {6, 0.5f, 3}, Quaternion::fromEuler(0, 0, 30));
    solid("Ramp60", {-8, 1.5f, 8}, {6, 0.5f, 3}, Quaternion::fromEuler(0, 0, 60));

    // Stack: five layers of 2 x 2 boxes.
    for (int layer = 0; layer < 5; ++layer)
        for (int i = 0; i < 4; ++i) {
            // Boxes of 0.98 m on a 1 m grid leave 2 cm between neighbours and 1 cm under the
            // lowest layer, so none overlap at the start and the stack settles by a few
            // centimetres.
            Ref<SceneObject> box = solid("StackBox", {-12.0f + 1.0f * float(i % 2), 0.5f + 1.0f * float(layer),
                                                      -12.0f + 1.0f * float(i / 2)},
                                         {0.98f, 0.98f, 0.98f});
            RigidBody& b = box->add<RigidBody>();
            director.stack.push_back(Ref<RigidBody>(&b));
            director.bodies.push_back(Ref<RigidBody>(&b));
        }

    Ref<SceneObject> zone = solid("Zone", {0, 1, 6}, {2, 2, 2});
    // As a trigger it reports what enters without blocking it; the walker's waypoint at (0, 0, 6)
    // lies inside.
    zone->find<BoxCollider>()->setTrigger(true);
    zone->add<TriggerLogger>();

    Ref<SceneObject> walker = SceneObject::create("Walker");
    walker->transform().setPosition({0, 0.1f, 0});
    // The mover's centre is 1 m up, so the object's own position is at the walker's feet.
    walker->add<CharacterMover>().setCenter({0, 1, 0});
    ScriptedWalker& script = walker->add<ScriptedWalker>();
    // Up the stairs to the landing, back down, into the trigger zone, out along -x and home.
    script.path = {{8, 0, 0}, {1, 0, 0}, {0, 0, 6}, {-4, 0, 6}, {0, 0, 0}};

    // Ragdoll: hips, chest, head, two arms and two legs of two parts each.
    Ref<SceneObject> root = SceneObject::create("Ragdoll");
    // The root has no body. At this height the shins end 3 cm above the floor.
    root->transform().setPosition({6, 1.0f, -6});
    auto& bodies = director.bodies;
    Ref<RigidBody> hips = ragdollBone("Hips", *root, {0, 0, 0}, {0.4f, 0.25f, 0.25f}, nullptr, bodies);
    Ref<RigidBody> chest = ragdollBone("Chest", hips->object(), {0, 0.4f, 0}, {0.45f, 0.45f, 0.25f}, hips.get(), bodies);
    ragdollBone("Head", chest->object(), {0, 0.4f, 0}, {0.22f, 0.25f, 0.22f}, chest.get(), bodies);
    // -1 builds the left arm and leg, 1 the right, mirrored in x: four bones a side, plus hips,
    // chest and head make 11.
    for (float side : {-1.0f, 1.0f}) {
        Ref<RigidBody> upper =
            ragdollBone(side < 0 ? "UpperArmL" : "UpperArmR", chest->object(), {0.35f * side, 0.05f, 0}, {0.12f, 0.3f, 0.12f},
                 chest.get(), bodies);
        ragdollBone(side < 0 ? "ForearmL" : "ForearmR", upper->object(), {0, -0.32f, 0}, {0.1f, 0.3f, 0.1f}, upper.get(),
             bodies);
        Ref<RigidBody> thigh = ragdollBone(side < 0 ? "ThighL" : "ThighR", hips->object(), {0.12f * side, -0.35f, 0},
                                    {0.15f, 0.4f, 0.15f}, hips.get(), bodies);
        ragdollBone(side < 0 ? "ShinL" : "ShinR", thigh->object(), {0, -0.42f, 0}, {0.12f, 0.4f, 0.12f}, thigh.get(), bodies);
    }
    director.ragdoll = root;
    director.chest = chest;

    // A crate hanging on a spring from a kinematic hand that circles.
    Ref<SceneObject> handObject = SceneObject::create("Hand");
    // The point where the director's circle starts at frame 0, so the hand doesn't jump on its
    // first move.
    handObject->transform().setPosition({-2, 3, 6});
    RigidBody& hand = handObject->add<RigidBody>();
    // Kinematic, so the crate's pull can't drag the hand off its circle.
    hand.setKinematic(true);
    Ref<SceneObject> crate = solid("Crate", {-2, 2, 6}, {0.5f, 0.5f, 0.5f});
    RigidBody& crateBody = crate->add<RigidBody>();
    DistanceSpring& spring = crate->add<DistanceSpring>();
    spring.spring = 120.0f;
    spring.damper = 8.0f;
    // The crate starts 1 m below the hand, beyond this length, so the spring is already stretched
    // at the start.
    spring.maxDistance = 0.5f;
    spring.connect(Ref<RigidBody>(&hand));
    director.hand = Ref<RigidBody>(&hand);
    // The hand is left out of the checksum list: its path depends on the frame number alone.
    director.bodies.push_back(Ref<RigidBody>(&crateBody));

    // Must follow the last RigidBody added, because dress() chooses some looks by whether an
    // object has one.
    dress();
    greybox::look(*walker, "Capsule", {0.6f, 1.0f, 0.6f}, "GreyboxWalker", {0.25f, 0.4f, 0.7f, 1}, {0, 1, 0});
    greybox::look(*handObject, "Sphere", {0.25f, 0.25f, 0.25f}, "GreyboxHand", {0.8f, 0.8f, 0.2f, 1});
    greybox::viewCamera({4, 12, -22}, {-2, 0, 0});
}

}  // namespace

// Refers to the live list, which the next load of the scene empties; copy it to compare two runs.
const std::vector<std::string>& transcript() { return lines(); }

}  // namespace playground

ENGINE_SCENE(PhysicsPlayground, Demo,
             "physics: stairs, ramps, a box stack, a trigger, a walker, a ragdoll, an explosion, a spring") {
    playground::build();
}
