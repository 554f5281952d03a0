#pragma once
// A pooled bullet mark, the first child of its holder: fully visible for `markDuration` seconds
// after placement, then fading out over about a second; `markDuration` later still the holder goes
// back to the player's pool. The alpha lives in the mark renderer's own property block, so marks
// sharing a material fade one by one.
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class Renderer;
}

class FadeOutDecals : public engine::Behaviour {
    ENGINE_COMPONENT(FadeOutDecals, engine::Behaviour)

public:
    // Placed again: opaque for the next `markDuration` seconds.
    void InitializeDecal();
    // The holder back under the player's pool, switched off.
    void ReturnHolder();
    // Called a frame after the mark was switched off with its holder outside the pool (its host was
    // deactivated): the holder returns unless it was handed out again meanwhile.
    void ReturnIdleHolder();

    int markDuration = 10;
    float startTime = 0.0f;  // placement time + markDuration
    engine::Ref<engine::Renderer> RendererComponent;
    engine::Color tempColor;
    engine::Ref<engine::SceneObject> parentObj;
    engine::Ref<engine::Transform> parentObjTransform;
    engine::Ref<engine::Transform> myTransform;
    engine::Vector3 markScale{1.0f, 1.0f, 1.0f};  // the mark's authored local scale, taken at wake

protected:
    void onWake() override;
    void onFrame() override;
    void onDisable() override;

private:
    void applyColor();
};
