#pragma once
// Private to the physics folder: a flat bounding-volume tree for ray queries. It is built as a
// binary tree split at medians, then folded into nodes of four children whose boxes sit side by
// side, so one node visit tests four boxes at once in vector registers. Items are referred to by
// slot; a ray walks the tree nearest box first with a fixed stack and skips every box that
// starts beyond the best hit so far. Used over the world's colliders and over the triangles of
// each concave mesh.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine::phys {

struct BvhBox {
    float lo[3];
    float hi[3];
};

// A ray set up for box tests: the reciprocal direction per axis.
struct BvhRay {
    float org[3];
    float inv[3];

    BvhRay(const float o[3], const float d[3]) {
        for (int i = 0; i < 3; ++i) {
            org[i] = o[i];
            // A huge finite stand-in for 1/0 keeps (plane - origin) * inv free of 0 * inf.
            inv[i] = d[i] == 0.0f ? (std::signbit(d[i]) ? -1e30f : 1e30f) : 1.0f / d[i];
        }
    }

    // Where the ray enters the box within [0, limit], or +inf when it misses it there; `exit`
    // receives where it leaves.
    float enter(const BvhBox& b, float limit, float* exit = nullptr) const {
        float t0 = 0.0f, t1 = limit;
        for (int i = 0; i < 3; ++i) {
            const float a = (b.lo[i] - org[i]) * inv[i];
            const float c = (b.hi[i] - org[i]) * inv[i];
            t0 = std::max(t0, std::min(a, c));
            t1 = std::min(t1, std::max(a, c));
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
    // New boxes for the same items, given by slot: the tree keeps its shape, which stays right
    // but loosens as items drift apart, so callers rebuild now and then. Boxes must be finite.
    void refit(const BvhBox* slotBoxes);
    // The same for one slot whose box changed: only its leaf and the ancestors whose bounds it
    // changes are updated.
    void refitSlot(std::uint32_t slot, const BvhBox* slotBoxes);
    // Sum of the surface areas of the tree's nodes, now and right after the last build: how much
    // refits have loosened it (a ray's cost grows with it).
    float nodeArea() const { return area_; }
    float builtNodeArea() const { return builtArea_; }
    void clear() {
        binary_.clear();
        wide_.clear();
        wideSource_.clear();
        items_.clear();
        parent_.clear();
        leafOf_.clear();
        laneOf_.clear();
        area_ = builtArea_ = 0;
    }
    bool empty() const { return wide_.empty(); }
    // Slot -> index of the box given to build; leaves list consecutive slots.
    const std::vector<std::uint32_t>& items() const { return items_; }

    // Visits the leaves the ray crosses within `limit`, nearest entry first, and none whose box
    // starts beyond the limit. `leaf(firstSlot, count, limit)` returns the limit to go on with;
    // the last one is returned.
    template <class Leaf>
    float cast(const BvhRay& ray, float limit, Leaf&& leaf) const;

private:
    // Four floats in one register (GCC vector extension: SSE on x86, NEON on ARM).
    using Lanes = float __attribute__((vector_size(16)));
    // Entries waiting during a walk: a node leaves at most three children behind, and the
    // median split bounds the depth by 32 for any count of items.
    static constexpr int kStack = 128;

    struct BinaryNode {
        BvhBox box;
        std::uint32_t first;  // inner: the first of two adjacent children; leaf: first item slot
        std::uint32_t count;  // items in a leaf, 0 for an inner node
    };
    // Four children per node; an unused lane's box lies far outside any world, so no ray enters.
    struct WideNode {
        Lanes lo[3], hi[3];     // per axis, one lane per child
        std::uint32_t child[4]; // inner child: its node; leaf child: its first slot
        std::uint32_t count[4]; // items of a leaf child, 0 for an inner child
    };

    // Per lane: a < b ? a : b, a > b ? a : b, and the lanes where lo <= hi as bits (NaN: false).
    static Lanes laneMin(Lanes a, Lanes b);
    static Lanes laneMax(Lanes a, Lanes b);
    static unsigned lanesOrdered(Lanes lo, Lanes hi);

    void split(std::uint32_t nodeIndex, std::uint32_t begin, std::uint32_t end, std::uint32_t leafSize);
    std::uint32_t widen(std::uint32_t binaryIndex);
    BvhBox unionOf(const BinaryNode& node, const BvhBox* slotBoxes) const;
    static float area(const BvhBox& b);
    void setLane(std::uint32_t binaryIndex);

    std::vector<BinaryNode> binary_;
    std::vector<WideNode> wide_;
    std::vector<std::uint32_t> wideSource_;  // per wide node, the binary node of each lane (~0: unused)
    std::vector<std::uint32_t> items_;
    std::vector<std::uint32_t> parent_;  // per binary node (~0: the root)
    std::vector<std::uint32_t> leafOf_;  // per slot: its leaf's binary node
    std::vector<std::uint32_t> laneOf_;  // per binary node: wide node * 4 + lane (~0: folded away)
    float area_ = 0, builtArea_ = 0;
    const BvhBox* boxes_ = nullptr;  // only during build
};

#if defined(__SSE__)
// One instruction each, with the same answers as the comparisons (NaN and signed zeros included).
inline FlatBvh::Lanes FlatBvh::laneMin(Lanes a, Lanes b) { return Lanes(_mm_min_ps(__m128(a), __m128(b))); }
inline FlatBvh::Lanes FlatBvh::laneMax(Lanes a, Lanes b) { return Lanes(_mm_max_ps(__m128(a), __m128(b))); }
inline unsigned FlatBvh::lanesOrdered(Lanes lo, Lanes hi) {
    return unsigned(_mm_movemask_ps(_mm_cmple_ps(__m128(lo), __m128(hi))));
}
#else
inline FlatBvh::Lanes FlatBvh::laneMin(Lanes a, Lanes b) { return a < b ? a : b; }
inline FlatBvh::Lanes FlatBvh::laneMax(Lanes a, Lanes b) { return a > b ? a : b; }
inline unsigned FlatBvh::lanesOrdered(Lanes lo, Lanes hi) {
    unsigned bits = 0;
    for (int i = 0; i < 4; ++i)
        if (lo[i] <= hi[i]) bits |= 1u << i;
    return bits;
}
#endif

template <class Leaf>
float FlatBvh::cast(const BvhRay& ray, float limit, Leaf&& leaf) const {
    if (wide_.empty()) return limit;
    struct Pending {
        std::uint32_t child;
        std::uint32_t count;
        float t;
    };
    Pending stack[kStack];
    int top = 0;
    const Lanes zero = {0, 0, 0, 0};
    Lanes org[3], inv[3];
    for (int k = 0; k < 3; ++k) {
        org[k] = Lanes{ray.org[k], ray.org[k], ray.org[k], ray.org[k]};
        inv[k] = Lanes{ray.inv[k], ray.inv[k], ray.inv[k], ray.inv[k]};
    }
    std::uint32_t at = 0;
    for (;;) {
        const WideNode& node = wide_[at];
        Lanes t0 = zero, t1 = Lanes{limit, limit, limit, limit};
        for (int k = 0; k < 3; ++k) {
            const Lanes a = (node.lo[k] - org[k]) * inv[k];
            const Lanes b = (node.hi[k] - org[k]) * inv[k];
            t0 = laneMax(t0, laneMin(a, b));
            t1 = laneMin(t1, laneMax(b, a));
        }
        // Children the ray enters go on the stack sorted farthest first, so the nearest ends on
        // top (equal entries keep their lane order).
        const int base = top;
        for (unsigned entered = lanesOrdered(t0, t1); entered; entered &= entered - 1) {
            const int i = __builtin_ctz(entered);
            const Pending p{node.child[i], node.count[i], t0[i]};
            int j = top++;
            while (j > base && stack[j - 1].t < p.t) {
                stack[j] = stack[j - 1];
                --j;
            }
            stack[j] = p;
        }
        // Next: run the leaves on top of the stack, stop at the nearest node within the limit.
        bool next = false;
        while (top > 0) {
            const Pending p = stack[--top];
            if (p.t > limit) continue;
            if (p.count) {
                limit = leaf(p.child, p.count, limit);
                continue;
            }
            at = p.child;
            next = true;
            break;
        }
        if (!next) return limit;
    }
}

}  // namespace engine::phys
