#pragma once
// Renderers, lights and the scene's render settings: state the game reads and writes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"

namespace engine {

struct Mesh;
class Renderer;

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
    // The block, then the own instance, then the shared material; none when no one sets `name`.
    const Material* materialFor(std::string_view name) const;
    // The first material as drawn: the own instance when one was made, else the shared one.
    const Material* drawnMaterial() const;
    std::optional<float> findFloat(std::string_view name) const;
    std::optional<Color> findColor(std::string_view name) const;

    // Enabled renderers on active objects, in enable order (the window draws them).
    static const std::vector<Renderer*>& all();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<std::shared_ptr<Material>> shared_;
    std::vector<std::shared_ptr<Material>> own_;
    PropertyValues block_;
};

// The content mesh a renderer draws (content/meshes/<Name>.json, shared with physics and
// navigation). Setting one takes its bounds as the renderer's local bounds; a mesh that cannot be
// loaded is an engine error and leaves the renderer without one.
class MeshSlot {
public:
    bool set(Renderer& owner, std::string_view name);
    const std::string& name() const { return name_; }
    // The loaded mesh (read again after a content reset); null without one.
    const Mesh* get() const;

private:
    std::string name_;
};

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)

public:
    bool setMesh(std::string_view name) { return mesh_.set(*this, name); }
    const std::string& meshName() const { return mesh_.name(); }
    const Mesh* mesh() const { return mesh_.get(); }

private:
    MeshSlot mesh_;
};

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer, Renderer)

public:
    bool setMesh(std::string_view name) { return mesh_.set(*this, name); }
    const std::string& meshName() const { return mesh_.name(); }
    const Mesh* mesh() const { return mesh_.get(); }

    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;

private:
    MeshSlot mesh_;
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
