#pragma once
// Camera: projection, viewport and rendering state of a scene object's view. Headless draws
// nothing, but projection is exact (aim assist, health bars and screen-space UI rely on it),
// and the render calls reach the camera's components each frame.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct Matrix4x4;
struct Projection;
class RenderTarget;

enum class CameraClear : std::uint8_t { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
    ENGINE_COMPONENT(Camera, Component)

public:
    // Rendering order among cameras: lower depth renders first.
    float depth = 0.0f;

    // Lens
    float fieldOfView = 60.0f;        // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float aspectOverride = 0.0f;      // 0 = from the pixel rect

    // Target and culling
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};   // normalised
    RenderTarget* target = nullptr;          // null = the screen; owned by whoever set it
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    std::array<float, 32> layerCullDistances{};   // 0 = use farClip
    CameraClear clear = CameraClear::Skybox;
    Color background{0.19f, 0.3f, 0.47f, 0.0f};
    int depthTextureFlags = 0;
    std::uint32_t replacementShaderRenders = 0;  // frames rendered with a replacement shader

    // First enabled camera on an active object tagged "MainCamera", in search order; or null.
    static Camera* main();
    // Enabled cameras on active objects, in depth order (ties: enable order).
    static const std::vector<Camera*>& all();

    Rect pixelRect() const;
    float aspect() const;
    float cullDistance(int layer) const;

    // Conversions (see Projection): screen is pixels of the target from the bottom-left.
    Vector3 worldToScreen(Vector3 world) const;
    Vector3 worldToViewport(Vector3 world) const;
    Vector3 screenToWorld(Vector3 screen) const;
    Vector3 viewportToWorld(Vector3 viewport) const;
    Vector3 screenToViewport(Vector3 screen) const;
    Vector3 viewportToScreen(Vector3 viewport) const;
    Ray screenPointRay(Vector2 screen) const;
    Ray viewportPointRay(Vector2 viewport) const;
    Matrix4x4 viewMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Projection projection() const;

    // Lens, viewport, culling and clear settings of another camera (not its pose or depth order).
    void copySettings(const Camera& other);
    // Records one render with a replacement shader (the window will draw it).
    void renderWithReplacement() { ++replacementShaderRenders; }

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
