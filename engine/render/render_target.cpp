/*
 * Keeps render targets for reuse and records material copies, both in one static pool. Borrowing
 * takes a free target with an equal description or adds a new one marked as created. Giving back
 * only clears the borrowed flag, so the pool keeps its size until an engine reset empties it.
 */
#include "engine/render/render_target.h"

#include "engine/core/reset.h"

namespace engine {
namespace {

struct Pool {
    // Held through unique_ptr so that pointers handed out by borrow stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<RenderTarget>> targets;
    std::vector<RenderTarget::CopyRecord> copies;
};

Pool& pool() {
    static Pool p;
    return p;
}

void resetTargets() { pool() = Pool{}; }
ON_ENGINE_RESET(resetTargets)

}  // namespace

RenderTarget* RenderTarget::borrow(const RenderTargetDesc& desc) {
    for (auto& t : pool().targets) {
        if (!t->borrowed_ && t->desc_ == desc) {
            t->borrowed_ = true;
            return t.get();
        }
    }
    auto t = std::make_unique<RenderTarget>(desc);
    t->create();
    t->borrowed_ = true;
    pool().targets.push_back(std::move(t));
    return pool().targets.back().get();
}

void RenderTarget::giveBack(RenderTarget* target) {
    if (!target) return;
    for (auto& t : pool().targets)
        if (t.get() == target) t->borrowed_ = false;
}

int RenderTarget::pooledCount() { return static_cast<int>(pool().targets.size()); }

void RenderTarget::copyThrough(RenderTarget& source, RenderTarget& destination, const Material* material) {
    pool().copies.push_back({&source, &destination, material});
}

const std::vector<RenderTarget::CopyRecord>& RenderTarget::copiesThisFrame() { return pool().copies; }
void RenderTarget::beginFrame() { pool().copies.clear(); }

}  // namespace engine
