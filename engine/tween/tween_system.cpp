/*
 * Keeps one tween runner for the whole program, steps it once a frame through a registered system,
 * and builds ready-made tweens on top of it. The helpers wrap a typed property in a getter and
 * setter over four floats, pass them to the runner with a liveness check on the owner, and tag the
 * tween with the owner's address so that killTweens can find it. Most transform helpers funnel
 * into tweenFloat or tweenVector3, with the transform as both owner and target. Their lambdas keep
 * a raw Transform pointer, so they rely on the liveness check to end the tween once the transform
 * is destroyed.
 */
#include "engine/tween/tween_system.h"

#include "engine/core/component.h"
#include "engine/core/reset.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"

namespace engine {
namespace {

// Built on the first call, so code that runs during static initialisation can already use it. The
// object is cleared but not replaced, which keeps references from tweens() valid across resets.
Tweens& runner() {
    static Tweens instance;
    return instance;
}

void resetTweens() { runner().clear(); }
ON_ENGINE_RESET(resetTweens)

class TweenSystem : public System {
public:
    void tweenUpdate() override { runner().update(frameTime(), unscaledFrameTime()); }
    void reset() override { runner().clear(); }
};
ENGINE_SYSTEM(TweenSystem)

Tweens::Alive aliveCheck(const Component* owner) {
    // An empty function means no check at all: the tween then ends only by completing or being
    // killed.
    if (!owner) return {};
    Ref<Component> ref(owner);
    // Owns its reference by value and reads false as soon as the component is marked for
    // destruction, not only once the reference is empty.
    return [ref] { return ref && !ref->isDestroyMarked(); };
}

// Spare lanes are zero in both the start and the end value, so they do not move. The setters must
// read the lanes in the order used here.
TweenValue pack(Vector2 v) { return {{v.x, v.y, 0, 0}}; }
TweenValue pack(Vector3 v) { return {{v.x, v.y, v.z, 0}}; }
TweenValue pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }

Tween targeted(Tween t, const void* target) {
    tweens().setTarget(t, target);
    return t;
}

}  // namespace

Tweens& tweens() { return runner(); }

// The owner serves twice: as the liveness check and as the key that killTweens matches.
Tween tweenFloat(const Component* owner, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration) {
    return targeted(tweens().to(std::move(get), std::move(set), end, duration, aliveCheck(owner)), owner);
}

Tween tweenVector2(const Component* owner, std::function<Vector2()> get, std::function<void(Vector2)> set,
                   Vector2 end, float duration) {
    return targeted(tweens().to([g = std::move(get)] { return pack(g()); },
                                [s = std::move(set)](const TweenValue& v) { s({v.v[0], v.v[1]}); }, pack(end),
                                duration, aliveCheck(owner)),
                    owner);
}

Tween tweenVector3(const Component* owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                   Vector3 end, float duration) {
    return targeted(tweens().to([g = std::move(get)] { return pack(g()); },
                                [s = std::move(set)](const TweenValue& v) { s({v.v[0], v.v[1], v.v[2]}); },
                                pack(end), duration, aliveCheck(owner)),
                    owner);
}

Tween tweenColor(const Component* owner, std::function<Color()> get, std::function<void(Color)> set, Color end,
                 float duration) {
    return targeted(tweens().to([g = std::move(get)] { return pack(g()); },
                                [s = std::move(set)](const TweenValue& v) { s({v.v[0], v.v[1], v.v[2], v.v[3]}); },
                                pack(end), duration, aliveCheck(owner)),
                    owner);
}

Tween moveTo(Transform& t, Vector3 end, float duration) {
    Transform* p = &t;
    return tweenVector3(p, [p] { return p->position(); }, [p](Vector3 v) { p->setPosition(v); }, end, duration);
}

Tween moveLocalTo(Transform& t, Vector3 end, float duration) {
    Transform* p = &t;
    return tweenVector3(p, [p] { return p->localPosition(); }, [p](Vector3 v) { p->setLocalPosition(v); }, end,
                        duration);
}

Tween moveAxisTo(Transform& t, int axis, float end, float duration, bool local) {
    Transform* p = &t;
    // Out-of-range axes are clamped: -1 becomes 0 (x), 7 becomes 2 (z).
    const int a = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    return tweenFloat(
        p, [p, a, local] { return (local ? p->localPosition() : p->position())[a]; },
        [p, a, local](float v) {
            // Reads the position afresh on each update and replaces one component, so tweens on
            // the other axes keep their effect.
            Vector3 q = local ? p->localPosition() : p->position();
            q[a] = v;
            if (local) p->setLocalPosition(q); else p->setPosition(q);
        },
        end, duration);
}

Tween scaleTo(Transform& t, Vector3 end, float duration) {
    Transform* p = &t;
    return tweenVector3(p, [p] { return p->localScale(); }, [p](Vector3 v) { p->setLocalScale(v); }, end, duration);
}

Tween scaleTo(Transform& t, float end, float duration) { return scaleTo(t, Vector3(end, end, end), duration); }

Tween rotateTo(Transform& t, Vector3 euler, float duration, bool local) {
    // Interpolates between rotations (the short way), so 350 -> 10 turns 20 degrees.
    Transform* p = &t;
    // Shared because the getter writes the start rotation and the separate setter lambda reads it.
    auto from = std::make_shared<Quaternion>();
    const Quaternion to = Quaternion::fromEuler(euler);
    // The getter doubles as a start hook: it records the rotation and reports 0, so the tweened
    // float is the progress from 0 to 1.
    Tween tw = tweenFloat(
        p, [p, from, local] { *from = local ? p->localRotation() : p->rotation(); return 0.0f; },
        [p, from, to, local](float k) {
            // Unclamped, so an ease that overshoots 1 turns past the target and comes back.
            const Quaternion q = Quaternion::slerpUnclamped(*from, to, k);
            if (local) p->setLocalRotation(q); else p->setRotation(q);
        },
        1.0f, duration);
    return tw;
}

Tween rotateBy(Transform& t, Vector3 localAxis, float degrees, float duration) {
    // Applies the change of angle each update, so several turns and other rotations add up.
    Transform* p = &t;
    auto applied = std::make_shared<float>(0.0f);
    const Vector3 axis = localAxis.normalized();
    return tweenFloat(
        p, [applied] { *applied = 0.0f; return 0.0f; },
        [p, applied, axis](float angle) {
            // Only the difference is turned: at a linear 900 degrees in 0.5 s, a 1/60 s frame
            // going from 450 to 480 applies 30.
            const float step = angle - *applied;
            *applied = angle;
            p->setLocalRotation(p->localRotation() * Quaternion::angleAxis(step, axis));
        },
        degrees, duration);
}

Tween punchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    // Calls the runner directly, since a punch takes an offset and not an end value; the liveness
    // check and the target tag must therefore be added here.
    Tween tw = tweens().punch([p] { return pack(p->localScale()); },
                              [p](const TweenValue& v) { p->setLocalScale({v.v[0], v.v[1], v.v[2]}); }, pack(punch),
                              duration, static_cast<float>(vibrato), elasticity, aliveCheck(p));
    return targeted(tw, p);
}

WaitUntil tweenDone(Tween tween) {
    // Both tests are needed: an auto-killed tween turns inactive, while one with auto-kill off
    // stays active and only reads as complete. An empty handle ends the wait at once.
    return WaitUntil([tween] { return !tween.isActive() || tween.isComplete(); });
}

int killTweens(const void* target, bool complete) { return tweens().killTarget(target, complete); }

}  // namespace engine
