#pragma once
// Render targets: headless keeps their description only. Pooled targets are borrowed and given
// back; cameras and raw images refer to them; copies through a material are recorded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TargetFormat : std::uint8_t { Default, Rgba8, RgbaHalf, Depth };

struct RenderTargetDesc {
    int width = 256;
    int height = 256;
    int depthBits = 24;
    TargetFormat format = TargetFormat::Default;
    bool operator==(const RenderTargetDesc&) const = default;
};

class Material;

class RenderTarget {
public:
    explicit RenderTarget(const RenderTargetDesc& desc = {}) : desc_(desc) {}

    const RenderTargetDesc& desc() const { return desc_; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    bool created() const { return created_; }
    void create() { created_ = true; }
    void release() { created_ = false; }

    // Pooled temporaries: borrow returns a free target of that description (new if none).
    static RenderTarget* borrow(const RenderTargetDesc& desc);
    static void giveBack(RenderTarget* target);
    static int pooledCount();   // borrowed and free together

    // Records a full-screen copy of `source` into `destination` through `material` (none = plain).
    static void copyThrough(RenderTarget& source, RenderTarget& destination, const Material* material = nullptr);
    struct CopyRecord { const RenderTarget* source; const RenderTarget* destination; const Material* material; };
    static const std::vector<CopyRecord>& copiesThisFrame();
    static void beginFrame();

private:
    RenderTargetDesc desc_;
    bool created_ = false;
    bool borrowed_ = false;
};

}  // namespace engine
