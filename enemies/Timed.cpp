/*
 * Runs a clock while enabled and copies it each frame into the material instances gathered on
 * enabling. Finishing or being disabled sets both clock and materials back to 0.
 */
#include "enemies/Timed.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

ENGINE_FIELDS(Timed, m_fDestruktionSpeed, m_fTime, renderer)

void Timed::onEnable() {
    if (!renderer) renderer = object().findInChildren<engine::Renderer>(true);
    // The renderer's own instances, so that other bodies sharing the material stay whole.
    if (engine::Renderer* r = renderer.get()) m_Mat = r->ownMaterials();
}

void Timed::onFrame() {
    // At the default speed of 0.1 the limit of 1.5 is reached after about 15 seconds.
    m_fTime += engine::frameTime() * m_fDestruktionSpeed;
    if (m_fTime >= 1.5f) {
        m_fTime = 0.0f;
        setEnabled(false);
        object().setActive(false);
    }
    SetAmount(m_fTime);
}

void Timed::onDisable() {
    m_fTime = 0.0f;
    SetAmount(0.0f);
}

void Timed::SetAmount(float amount) {
    for (const std::shared_ptr<engine::Material>& material : m_Mat)
        if (material) material->setFloat("_Amount", amount);
}
