#pragma once
// Renderers, lights and the scene's render settings: state the game reads and writes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"

namespace engine {

enum class ShadowMode : std::uint8_t { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
    ENGINE_COMPONENT(Renderer, Component)

public:
    ShadowMode shadows = ShadowMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;
    Bounds localBounds;                  // the mesh's bounds; world bounds follow the transform

    Bounds worldBounds() const;

    // The shared materials.
    const std::vector<std::shared_ptr<Material>>& assetMaterials() const { return shared_; }
    void setMaterials(std::vector<std::shared_ptr<Material>> materials);
    void setMaterial(std::shared_ptr<Material> material) { setMaterials({std::move(material)}); }
    std::shared_ptr<Material> material() const { return shared_.empty() ? nullptr : shared_[0]; }
    // Per-renderer copies, made on first access and dropped with the renderer.
    const std::vector<std::shared_ptr<Material>>& ownMaterials();
    Material* ownMaterial();

    // Overrides that touch no material.
    PropertyValues& propertyBlock() { return block_; }

    // Test reads: the block, then the own instance, then the shared material.
    static float effectiveFloat(const Renderer& r, std::string_view name);
    static Color effectiveColor(const Renderer& r, std::string_view name);

private:
    std::vector<std::shared_ptr<Material>> shared_;
    std::vector<std::shared_ptr<Material>> own_;
    PropertyValues block_;
};

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)

public:
    std::string mesh;   // named content mesh
};

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer, Renderer)

public:
    std::string mesh;
    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;
};

enum class LightType : std::uint8_t { Directional, Point, Spot };

class Light : public Component {
    ENGINE_COMPONENT(Light, Component)

public:
    LightType kind = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    std::string cookie;
    Vector2 cookieOffset;          // animated cookies scroll this
    bool shadows = false;
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    // Enabled lights on active objects, in enable order; filtered by type or layer.
    static const std::vector<Light*>& all();
    static void ofType(LightType type, std::vector<Light*>& out);
    static void onLayer(int layer, std::vector<Light*>& out);

protected:
    void onEnable() override;
    void onDisable() override;
};

enum class FogMode : std::uint8_t { Linear, Exponential, ExponentialSquared };

// Fog, ambient light and sky of the active scene. Builders set them per scene; they apply when
// that scene becomes active and may change at run time.
struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    std::shared_ptr<Material> skybox;

    static RenderSettings& current();
    // A builder's settings for its scene, applied when the scene becomes active.
    static void setForScene(const std::string& scene, const RenderSettings& settings);
    static void sceneActivated(const std::string& scene);
};

}  // namespace engine
