#include "engine/physics/flat_bvh.h"

#include <algorithm>

namespace engine::phys {

void FlatBvh::build(const BvhBox* boxes, std::uint32_t n, std::uint32_t leafSize) {
    binary_.clear();
    wide_.clear();
    wideSource_.clear();
    items_.resize(n);
    if (n == 0) return;
    for (std::uint32_t i = 0; i < n; ++i) items_[i] = i;
    // A binary tree over n items with leaves of at least one item has at most 2n - 1 nodes; the
    // reserve keeps references into the array valid while it grows.
    binary_.reserve(2 * std::size_t(n));
    // Every wide node folds at least one inner binary node of its own, so n of them always do,
    // whatever shape the boxes give the tree.
    wide_.reserve(n);
    wideSource_.reserve(4 * std::size_t(n));
    binary_.push_back({});
    parent_.reserve(2 * std::size_t(n));
    parent_.assign(1, ~0u);
    leafOf_.resize(n);
    boxes_ = boxes;
    split(0, 0, n, std::max<std::uint32_t>(leafSize, 1));
    boxes_ = nullptr;
    laneOf_.assign(binary_.size(), ~0u);
    widen(0);
    area_ = 0;
    for (const BinaryNode& b : binary_) area_ += area(b.box);
    builtArea_ = area_;
}

float FlatBvh::area(const BvhBox& b) {
    const float x = b.hi[0] - b.lo[0], y = b.hi[1] - b.lo[1], z = b.hi[2] - b.lo[2];
    return x * y + y * z + z * x;
}

std::uint32_t FlatBvh::widen(std::uint32_t binaryIndex) {
    // Gather up to four descendants: open the inner one with the largest box first, since its
    // children are the likeliest to be told apart by a ray.
    std::uint32_t lanes[4] = {binaryIndex, 0, 0, 0};
    int n = 1;
    while (n < 4) {
        int pick = -1;
        float widest = -1;
        for (int i = 0; i < n; ++i) {
            const BinaryNode& b = binary_[lanes[i]];
            if (b.count == 0 && area(b.box) > widest) {
                widest = area(b.box);
                pick = i;
            }
        }
        if (pick < 0) break;
        const std::uint32_t first = binary_[lanes[pick]].first;
        lanes[pick] = first;
        lanes[n++] = first + 1;
    }
    const auto index = std::uint32_t(wide_.size());
    wide_.push_back({});
    wideSource_.insert(wideSource_.end(), {~0u, ~0u, ~0u, ~0u});
    WideNode w;
    for (int i = 0; i < 4; ++i) {
        // Unused lanes sit far out of the world: no ray enters them.
        for (int k = 0; k < 3; ++k) w.lo[k][i] = w.hi[k][i] = 1e30f;
        w.child[i] = 0;
        w.count[i] = 0;
    }
    for (int i = 0; i < n; ++i) {
        const BinaryNode& b = binary_[lanes[i]];
        for (int k = 0; k < 3; ++k) {
            w.lo[k][i] = b.box.lo[k];
            w.hi[k][i] = b.box.hi[k];
        }
        w.count[i] = b.count;
        w.child[i] = b.count ? b.first : widen(lanes[i]);
        wideSource_[4 * std::size_t(index) + std::size_t(i)] = lanes[i];
        laneOf_[lanes[i]] = 4 * index + std::uint32_t(i);
    }
    wide_[index] = w;
    return index;
}

void FlatBvh::split(std::uint32_t nodeIndex, std::uint32_t begin, std::uint32_t end, std::uint32_t leafSize) {
    float lo[3], hi[3], clo[3], chi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = clo[k] = std::numeric_limits<float>::infinity();
        hi[k] = chi[k] = -std::numeric_limits<float>::infinity();
    }
    for (std::uint32_t i = begin; i < end; ++i) {
        const BvhBox& b = boxes_[items_[i]];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
            const float c = b.lo[k] + b.hi[k];
            clo[k] = std::min(clo[k], c);
            chi[k] = std::max(chi[k], c);
        }
    }
    BinaryNode& node = binary_[nodeIndex];
    for (int k = 0; k < 3; ++k) {
        node.box.lo[k] = lo[k];
        node.box.hi[k] = hi[k];
    }
    if (end - begin <= leafSize) {
        node.first = begin;
        node.count = end - begin;
        for (std::uint32_t i = begin; i < end; ++i) leafOf_[i] = nodeIndex;
        return;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
    const std::uint32_t mid = begin + (end - begin) / 2;
    // Index breaks ties, so equal centres still split in a fixed way.
    const BvhBox* boxes = boxes_;
    std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                     [boxes, axis](std::uint32_t a, std::uint32_t b) {
                         const float ca = boxes[a].lo[axis] + boxes[a].hi[axis];
                         const float cb = boxes[b].lo[axis] + boxes[b].hi[axis];
                         return ca != cb ? ca < cb : a < b;
                     });
    const auto kids = std::uint32_t(binary_.size());
    node.first = kids;
    node.count = 0;
    binary_.push_back({});
    binary_.push_back({});
    parent_.push_back(nodeIndex);
    parent_.push_back(nodeIndex);
    split(kids, begin, mid, leafSize);
    split(kids + 1, mid, end, leafSize);
}

BvhBox FlatBvh::unionOf(const BinaryNode& node, const BvhBox* slotBoxes) const {
    BvhBox box;
    if (node.count) {
        box = slotBoxes[node.first];
        for (std::uint32_t s = node.first + 1; s < node.first + node.count; ++s)
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = std::min(box.lo[k], slotBoxes[s].lo[k]);
                box.hi[k] = std::max(box.hi[k], slotBoxes[s].hi[k]);
            }
    } else {
        const BvhBox& a = binary_[node.first].box;
        const BvhBox& b = binary_[node.first + 1].box;
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = std::min(a.lo[k], b.lo[k]);
            box.hi[k] = std::max(a.hi[k], b.hi[k]);
        }
    }
    return box;
}

void FlatBvh::setLane(std::uint32_t binaryIndex) {
    const std::uint32_t lane = laneOf_[binaryIndex];
    if (lane == ~0u) return;
    WideNode& w = wide_[lane / 4];
    const BvhBox& b = binary_[binaryIndex].box;
    for (int k = 0; k < 3; ++k) {
        w.lo[k][lane % 4] = b.lo[k];
        w.hi[k][lane % 4] = b.hi[k];
    }
}

void FlatBvh::refit(const BvhBox* slotBoxes) {
    // Children always come after their parent in the binary array, so one backward pass sees
    // every child before its parent.
    area_ = 0;
    for (std::size_t i = binary_.size(); i-- > 0;) {
        BinaryNode& node = binary_[i];
        node.box = unionOf(node, slotBoxes);
        area_ += area(node.box);
    }
    for (std::size_t w = 0; w < wide_.size(); ++w)
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t source = wideSource_[4 * w + std::size_t(i)];
            if (source == ~0u) continue;
            for (int k = 0; k < 3; ++k) {
                wide_[w].lo[k][i] = binary_[source].box.lo[k];
                wide_[w].hi[k][i] = binary_[source].box.hi[k];
            }
        }
}

void FlatBvh::refitSlot(std::uint32_t slot, const BvhBox* slotBoxes) {
    for (std::uint32_t n = leafOf_[slot]; n != ~0u; n = parent_[n]) {
        BinaryNode& node = binary_[n];
        const BvhBox box = unionOf(node, slotBoxes);
        bool same = true;
        for (int k = 0; k < 3; ++k) same = same && box.lo[k] == node.box.lo[k] && box.hi[k] == node.box.hi[k];
        if (same) return;  // nothing above changes either
        area_ += area(box) - area(node.box);
        node.box = box;
        setLane(n);
    }
}

}  // namespace engine::phys
