#pragma once
// The drawing passes of the desktop window (internal to engine/display).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/display/gl.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"

namespace engine {
class Camera;
class RenderTarget;
struct Mesh;
}  // namespace engine

namespace engine::display {

// A colour channel in 0..1 as a vertex byte (clamped, rounded).
inline std::uint8_t colourByte(float v) {
    return static_cast<std::uint8_t>((v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)) * 255.0f + 0.5f);
}

struct PassStats {
    int drawCalls = 0;
    int triangles = 0;
    int renderers = 0;
    void clear() { *this = PassStats{}; }
};

// Reports a problem once per key (a mesh, a sprite, a target), never per frame.
class OnceReporter {
public:
    void error(const std::string& key, const std::string& line);
    void clear() { seen_.clear(); }

private:
    std::unordered_set<std::string> seen_;
};

// Textures read from PNG files under the content folder, loaded once.
class TextureCache {
public:
    // `folder` "sprites" or "textures"; 0 when there is no picture (or it failed, reported once).
    GLuint get(const char* folder, const std::string& name, int* width = nullptr, int* height = nullptr);
    void destroy();

private:
    struct Entry {
        GLuint texture = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;
    OnceReporter report_;
};

// GL framebuffers standing for the engine's render targets, made on first use.
class TargetCache {
public:
    // Binds the framebuffer for `target` (made or resized as needed); returns its size.
    void bind(const RenderTarget& target, int& width, int& height);
    // The colour texture of `target` (0 when never drawn).
    GLuint texture(const RenderTarget* target) const;
    // Drops framebuffers not used for a while (their targets may be gone).
    void endFrame(std::uint64_t frame);
    void destroy();

private:
    struct Entry {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        int askedWidth = -1, askedHeight = -1, clampedWidth = 0, clampedHeight = 0;   // a bad size, clamped
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const RenderTarget*, Entry> entries_;
    std::uint64_t frame_ = 0;
    OnceReporter report_;
};

// The 3D pass: every enabled camera in depth order, with its renderers, terrain, particles,
// lines and trails, then the camera's colour filters.
class ScenePass {
public:
    bool init(std::string& error);
    void draw(int screenWidth, int screenHeight, TargetCache& targets, TextureCache& textures, PassStats& stats);
    void destroy();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The 2D pass: canvases in sort order, then the immediate-mode GUI and the readout.
class UiPass {
public:
    bool init(std::string& error);
    void draw(int screenWidth, int screenHeight, TargetCache& targets, TextureCache& textures, PassStats& stats,
              const std::string& readout);
    void destroy();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Clip-space planes of a view-projection matrix, for culling spheres.
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Matrix4x4& viewProjection);
    bool containsSphere(float x, float y, float z, float radius) const;
};

}  // namespace engine::display
