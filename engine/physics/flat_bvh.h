#pragma once
// Private to the physics folder: a flat bounding-volume tree for ray queries. Nodes sit in one
// array (children of a node side by side), items are referred to by slot, and a ray walks it
// nearest box first with a fixed stack, skipping every box that starts beyond the best hit.
// Used over the world's colliders and over the triangles of each concave mesh.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace engine::phys {

struct BvhBox {
    float lo[3];
    float hi[3];
};

struct BvhNode {
    BvhBox box;
    std::uint32_t first;  // inner node: the first of its two adjacent children; leaf: first item slot
    std::uint32_t count;  // items in a leaf, 0 for an inner node
};

// A ray set up for box tests: per axis the reciprocal direction and whether it runs towards
// minus, which picks the plane met first without comparing the two.
struct BvhRay {
    float org[3];
    float inv[3];
    bool negative[3];

    BvhRay(const float o[3], const float d[3]) {
        for (int i = 0; i < 3; ++i) {
            org[i] = o[i];
            // A huge finite stand-in for 1/0 keeps (plane - origin) * inv free of 0 * inf.
            inv[i] = d[i] == 0.0f ? (std::signbit(d[i]) ? -1e30f : 1e30f) : 1.0f / d[i];
            negative[i] = inv[i] < 0;
        }
    }

    // Where the ray enters the box within [0, limit], or +inf when it misses it there; `exit`
    // receives where it leaves.
    float enter(const BvhBox& b, float limit, float* exit = nullptr) const {
        float t0 = 0.0f, t1 = limit;
        for (int i = 0; i < 3; ++i) {
            const float nearPlane = negative[i] ? b.hi[i] : b.lo[i];
            const float farPlane = negative[i] ? b.lo[i] : b.hi[i];
            const float a = (nearPlane - org[i]) * inv[i];
            const float c = (farPlane - org[i]) * inv[i];
            t0 = a > t0 ? a : t0;
            t1 = c < t1 ? c : t1;
        }
        if (!(t0 <= t1)) return std::numeric_limits<float>::infinity();
        if (exit) *exit = t1;
        return t0;
    }
};

class FlatBvh {
public:
    // Rebuilds over `n` boxes with at most `leafSize` items per leaf; reuses its storage, so a
    // rebuild of the same size allocates nothing. Splits at the median of the widest axis, which
    // keeps the depth at log2(n / leafSize) + 1 whatever the boxes.
    void build(const BvhBox* boxes, std::uint32_t n, std::uint32_t leafSize);
    void clear() {
        nodes_.clear();
        items_.clear();
    }
    bool empty() const { return nodes_.empty(); }
    // Slot -> index of the box given to build; leaves list consecutive slots.
    const std::vector<std::uint32_t>& items() const { return items_; }
    const std::vector<BvhNode>& nodes() const { return nodes_; }

    // Visits the leaves the ray crosses within `limit`, nearest entry first, and none whose box
    // starts beyond the limit. `leaf(firstSlot, count, limit)` returns the limit to go on with;
    // the last one is returned.
    template <class Leaf>
    float cast(const BvhRay& ray, float limit, Leaf&& leaf) const {
        if (nodes_.empty()) return limit;
        struct Pending {
            std::uint32_t node;
            float t;
        };
        Pending stack[kMaxDepth + 2];
        int top = 0;
        if (!(ray.enter(nodes_[0].box, limit) <= limit)) return limit;
        std::uint32_t at = 0;
        for (;;) {
            const BvhNode& node = nodes_[at];
            bool descend = false;
            if (node.count) {
                limit = leaf(node.first, node.count, limit);
            } else {
                const BvhNode* kids = &nodes_[node.first];
                float ta = ray.enter(kids[0].box, limit);
                float tb = ray.enter(kids[1].box, limit);
                std::uint32_t a = node.first, b = node.first + 1;
                if (tb < ta) {
                    std::swap(ta, tb);
                    std::swap(a, b);
                }
                if (ta <= limit) {
                    if (tb <= limit) stack[top++] = {b, tb};
                    at = a;
                    descend = true;
                }
            }
            if (descend) continue;
            for (;;) {
                if (top == 0) return limit;
                const Pending& p = stack[--top];
                if (p.t <= limit) {
                    at = p.node;
                    break;
                }
            }
        }
    }

    static constexpr int kMaxDepth = 40;

private:
    void split(std::uint32_t nodeIndex, std::uint32_t begin, std::uint32_t end, std::uint32_t leafSize);

    std::vector<BvhNode> nodes_;
    std::vector<std::uint32_t> items_;
    const BvhBox* boxes_ = nullptr;  // only during build
};

}  // namespace engine::phys
