/*
 * Moves a bullet mark through its life by comparing the clock with startTime. InitializeDecal sets
 * that time and restores full alpha, onFrame lowers the alpha once it has passed, and ReturnHolder
 * parks the holder under the pool. If the mark is switched off some other way, onDisable schedules
 * ReturnIdleHolder to do the parking. The calls that move the holder do nothing when the holder or
 * the pool is absent.
 */
#include "player/FadeOutDecals.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(FadeOutDecals, InitializeDecal, ReturnHolder, ReturnIdleHolder)
ENGINE_FIELDS(FadeOutDecals, markDuration)

namespace {
constexpr const char* colorProperty = "_Color";

engine::Transform* poolTransform() { return ZirObjectPool::PoolTransform(); }
}  // namespace

void FadeOutDecals::onWake() {
    myTransform = transform();
    markScale = transform().localScale();
    RendererComponent = object().find<engine::Renderer>();
    if (!RendererComponent) RendererComponent = object().findInChildren<engine::Renderer>(true);
    tempColor = engine::Color::white();
    if (const engine::Renderer* shown = RendererComponent.get())
        tempColor = shown->findColor(colorProperty).value_or(engine::Color::white());
    if (engine::SceneObject* holder = transform().parentObject()) {
        parentObj = *holder;
        parentObjTransform = holder->transform();
    }
}

void FadeOutDecals::InitializeDecal() {
    startTime = engine::time() + static_cast<float>(markDuration);
    tempColor.a = 1.0f;
    applyColor();
}

void FadeOutDecals::applyColor() {
    if (engine::Renderer* shown = RendererComponent.get()) shown->propertyBlock().setColor(colorProperty, tempColor);
}

void FadeOutDecals::onFrame() {
    const float now = engine::time();
    if (now <= startTime) return;
    tempColor.a -= engine::frameTime();
    applyColor();
    tempColor.a = std::clamp(tempColor.a, 0.0f, 255.0f);
    // With markDuration 10 and placement at 100 s, startTime is 110, the alpha runs out near 111
    // and the holder goes back just after 120.
    if (now > startTime + static_cast<float>(markDuration)) ReturnHolder();
}

void FadeOutDecals::ReturnHolder() {
    engine::SceneObject* holder = parentObj.get();
    engine::Transform* pool = poolTransform();
    if (!holder || !pool) return;
    // Reparenting comes first: switching the holder off can run onDisable, which then finds the
    // holder already under the pool and schedules no second return.
    holder->transform().setParent(pool, true);
    holder->setActive(false);
}

void FadeOutDecals::onDisable() {
    if (engine::Scenes::isUnloading()) return;
    const engine::SceneObject* holder = parentObj.get();
    const engine::Transform* pool = poolTransform();
    if (!holder || !pool || holder->transform().parent() == pool) return;
    callLater("ReturnIdleHolder", 0.0f);
}

void FadeOutDecals::ReturnIdleHolder() {
    const engine::SceneObject* holder = parentObj.get();
    const engine::Transform* pool = poolTransform();
    if (!holder || !pool || holder->transform().parent() == pool) return;
    if (object().activeInHierarchy()) return;  // handed out again meanwhile
    ReturnHolder();
}
