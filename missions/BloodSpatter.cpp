/*
 * Casts a ray down from above the object, puts a copy of the decal template just over the hit
 * point, and hands that copy to a routine that eases its scale towards 0.5. The routine holds its
 * own reference, so a later call that replaces bloodSpatter does not redirect it.
 */
#include "missions/BloodSpatter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

ENGINE_METHODS(BloodSpatter, ShowBloodSpatter)
ENGINE_FIELDS(BloodSpatter, bloodSpatterPrefab, bloodSpatter, bloodSpatterMask)

namespace {
constexpr float rayStartHeight = 2.0f;
constexpr float rayLength = 50.0f;
constexpr float aboveGround = 0.01f;
constexpr float fullScale = 0.5f;
constexpr float growthPerSecond = 0.5f;
}  // namespace

void BloodSpatter::ShowBloodSpatter() {
    if (!bloodSpatterPrefab) return;
    const engine::Vector3 start = transform().position() + engine::Vector3::up() * rayStartHeight;
    engine::Hit hit;
    if (!engine::Physics::castRay(start, engine::Vector3::down(), hit, rayLength, {bloodSpatterMask}))
        return;
    engine::logInfo(hit.collider ? hit.collider->object().name() : std::string());
    bloodSpatter = engine::create(*bloodSpatterPrefab, hit.point + engine::Vector3::up() * aboveGround,
                                  bloodSpatterPrefab->transform().rotation());
    startRoutine(Grow(bloodSpatter));
}

// Grows for as long as this component lives; stops once the decal is gone.
engine::Routine BloodSpatter::Grow(engine::Ref<engine::SceneObject> decal) {
    // Until the next frame the decal keeps the template's scale; growth then starts from 0.
    co_await engine::nextFrame();
    float s = 0.0f;
    while (decal) {
        // Each step closes a share of the remaining gap, so growth slows near 0.5. The cap at 1
        // keeps a frame longer than 2 s from overshooting.
        s += (fullScale - s) * std::min(1.0f, growthPerSecond * engine::frameTime());
        decal->transform().setLocalScale({s, s, s});
        co_await engine::nextFrame();
    }
}
