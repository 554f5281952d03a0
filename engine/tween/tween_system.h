#pragma once
// The engine's tween runner and shortcuts for the usual targets. Tweens update in the tween
// phase, in creation order, after the per-frame calls; scaled ones freeze at time scale 0.
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine {

class Transform;
class Component;

// The runner the frame loop drives; emptied when the engine resets.
Tweens& tweens();

// Float and vector properties through a getter and setter, bound to an owner component whose
// destruction ends the tween silently (null owner: no such check).
Tween tweenFloat(const Component* owner, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration);
Tween tweenVector2(const Component* owner, std::function<Vector2()> get, std::function<void(Vector2)> set,
                   Vector2 end, float duration);
Tween tweenVector3(const Component* owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                   Vector3 end, float duration);
Tween tweenColor(const Component* owner, std::function<Color()> get, std::function<void(Color)> set, Color end,
                 float duration);

// Transforms
Tween moveTo(Transform& t, Vector3 end, float duration);
Tween moveLocalTo(Transform& t, Vector3 end, float duration);
Tween moveAxisTo(Transform& t, int axis, float end, float duration, bool local = false);
Tween scaleTo(Transform& t, Vector3 end, float duration);
Tween scaleTo(Transform& t, float end, float duration);
Tween rotateTo(Transform& t, Vector3 euler, float duration, bool local = true);
// Turns by `degrees` (beyond 360 too) about a local axis; rotations compose with others.
Tween rotateBy(Transform& t, Vector3 localAxis, float degrees, float duration);
// Punch the local scale: ends exactly on the scale it had when it started.
Tween punchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

// A routine wait that ends once the tween completed or was killed:
//   WaitUntil done = tweenDone(slide); co_await done;
WaitUntil tweenDone(Tween tween);

// Kills every tween whose target is `target` (the transform or component it was made on).
int killTweens(const void* target, bool complete = false);

}  // namespace engine
