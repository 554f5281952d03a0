#include "engine/nav/nav_corridor.h"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "engine/nav/nav_surface.h"

namespace engine {
namespace {

constexpr int corridorFrontWindow = 8;  // front polygons a move looks at before the index
// Moves a new path is scanned for before it gets its index: one walked for a while repays the
// index many times, one replaced at once (a burst of new paths) never builds it.
constexpr int corridorScansBeforeIndex = 8;

constexpr int corridorMaxLoose = 16;    // front polygons left out of the index before they go in

uint32_t corridorSlotOf(uint32_t ref, int mask) { return (ref * 2654435761u >> 7) & static_cast<uint32_t>(mask); }
uint32_t corridorSeenBit(uint32_t ref) { return (ref * 0x85ebca6bu) >> 23; }  // 0..511

// The storage: the path buffer (with room before a path placed anew), then the index's table.
size_t corridorBufferBytes(int maxPolys) {
    return (sizeof(uint32_t) * static_cast<size_t>(NavCorridor::maxWalked + std::max(maxPolys, 1)) + 7) / 8 * 8;
}
int corridorTableCapacity(int maxPolys) {
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(2 * std::max(maxPolys, 1), 32))));
}

}  // namespace

size_t NavCorridor::storageBytes(int maxPolys) {
    return corridorBufferBytes(maxPolys) + sizeof(Entry) * static_cast<size_t>(corridorTableCapacity(maxPolys));
}

NavCorridor::NavCorridor(int maxPolys) : NavCorridor(maxPolys, nullptr) {}

NavCorridor::NavCorridor(int maxPolys, void* storage)
    : maxPolys_(std::max(maxPolys, 1)), room_(maxWalked), tableCapacity_(corridorTableCapacity(maxPolys)) {
    if (!storage) {
        owned_ = std::make_unique<uint64_t[]>((storageBytes(maxPolys) + 7) / 8);
        storage = owned_.get();
    }
    auto* bytes = static_cast<unsigned char*>(storage);
    buf_ = reinterpret_cast<uint32_t*>(bytes);
    table_ = reinterpret_cast<Entry*>(bytes + corridorBufferBytes(maxPolys));
    std::memset(buf_, 0, storageBytes(maxPolys));
    reset(0, pos_);
}

NavCorridor::~NavCorridor() = default;

void NavCorridor::reset(uint32_t ref, const float* pos) {
    dtVcopy(pos_, pos);
    dtVcopy(target_, pos);
    start_ = room_;
    buf_[static_cast<size_t>(start_)] = ref;
    count_ = 1;
    back_ = ref;
    std::fill(std::begin(kept_), std::end(kept_), 0);
    tableMask_ = -1;
    unindexedMoves_ = 0;
}

void NavCorridor::setCorridor(const float* target, const uint32_t* path, int count) {
    dtVcopy(target_, target);
    count = std::clamp(count, 0, maxPolys_);
    start_ = room_;
    if (count > 0) std::memcpy(buf_ + start_, path, sizeof(uint32_t) * static_cast<size_t>(count));
    count_ = count;
    back_ = count > 0 ? path[count - 1] : 0;
    std::fill(std::begin(kept_), std::end(kept_), 0);
    tableMask_ = -1;
    unindexedMoves_ = 0;
}

// Every polygon of the path under its place, in a table at most half full.
void NavCorridor::buildIndex() {
    const int size = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(2 * count_, 32))));
    tableMask_ = std::min(size, tableCapacity_) - 1;
    std::memset(table_, 0, sizeof(Entry) * static_cast<size_t>(tableMask_ + 1));
    tableUsed_ = 0;
    unique_ = true;
    indexedCount_ = count_;
    loose_ = 0;
    std::fill(std::begin(seen_), std::end(seen_), 0);
    for (int i = 0; i < count_ && unique_; ++i) {
        const uint32_t ref = buf_[static_cast<size_t>(start_ + i)];
        if (ref != 0 && placeOf(ref) >= 0) unique_ = false;
        index(ref, start_ + i);
    }
}

// Records `ref` at buffer place `at`, over its earlier place if it had one.
void NavCorridor::index(uint32_t ref, int at) {
    if (ref == 0) return;
    const uint32_t bit = corridorSeenBit(ref);
    seen_[bit >> 6] |= uint64_t{1} << (bit & 63);
    for (uint32_t s = corridorSlotOf(ref, tableMask_);; s = (s + 1) & static_cast<uint32_t>(tableMask_)) {
        Entry& e = table_[s];
        if (e.ref == ref) {
            e.at = at;
            return;
        }
        if (e.ref == 0) {
            e = {ref, at};
            ++tableUsed_;
            return;
        }
    }
}

bool NavCorridor::mayHold(uint32_t ref) const {
    const uint32_t bit = corridorSeenBit(ref);
    return (seen_[bit >> 6] >> (bit & 63)) & 1;
}

// Where `ref` is in the path (from its front) beyond the loose front, -1 when it is not; only
// asked of a path without repeats, where the place is the only one.
int NavCorridor::placeOf(uint32_t ref) {
    if (ref == 0) return -1;
    for (uint32_t s = corridorSlotOf(ref, tableMask_);; s = (s + 1) & static_cast<uint32_t>(tableMask_)) {
        const Entry& e = table_[s];
        if (e.ref == 0) return -1;
        if (e.ref != ref) continue;
        const int i = e.at - start_;
        return i >= 0 && i < count_ && buf_[static_cast<size_t>(e.at)] == ref ? i : -1;
    }
}

// As dtMergeCorridorStartMoved: the walked polygons from the last back to the furthest one the
// path holds replace the path up to that polygon.
void NavCorridor::merge(const uint32_t* walked, int nwalked) {
    const uint32_t* path = buf_ + start_;
    int furthestPath = -1, furthestWalked = -1;
    if (count_ > corridorFrontWindow && tableMask_ < 0 && ++unindexedMoves_ > corridorScansBeforeIndex) buildIndex();
    if (count_ > corridorFrontWindow && tableMask_ >= 0 && unique_) {
        // Each walked polygon has one place at most: the furthest of those places. The front
        // (the loose part of it included) is looked at first, the index only for the rest.
        const int front = std::min(count_, std::max(corridorFrontWindow, loose_));
        for (int j = 0; j < nwalked; ++j) {
            int at = -1;
            for (int i = 0; i < front && at < 0; ++i)
                if (path[i] == walked[j]) at = i;
            if (at < 0 && count_ > front && mayHold(walked[j])) at = placeOf(walked[j]);
            if (at > furthestPath) {
                furthestPath = at;
                furthestWalked = j;
            }
        }
    } else {
        // The furthest match from the end, the first walked polygon that matches it, as the
        // library searches.
        for (int i = count_ - 1; i >= 0 && furthestPath < 0; --i)
            for (int j = nwalked - 1; j >= 0; --j)
                if (path[i] == walked[j]) {
                    furthestPath = i;
                    furthestWalked = j;
                }
    }
    if (furthestPath < 0 || furthestWalked < 0) return;

    const int req = nwalked - furthestWalked;
    const int orig = std::min(furthestPath + 1, count_);
    int size = std::max(0, count_ - orig);
    const bool cut = req + size > maxPolys_;
    if (cut) size = maxPolys_ - req;
    int tail = start_ + orig;
    if (tail < req) {
        // No room left in front: the rest goes back to where a new path starts.
        // (Nothing of it when the walk alone fills the corridor: then `size` is negative.)
        if (size > 0) std::memmove(buf_ + room_, buf_ + tail, sizeof(uint32_t) * static_cast<size_t>(size));
        tail = room_;
        tableMask_ = -1;
        unindexedMoves_ = corridorScansBeforeIndex;
    }
    start_ = tail - req;
    for (int i = 0; i < req; ++i) {
        const uint32_t ref = walked[nwalked - 1 - i];
        buf_[static_cast<size_t>(start_ + i)] = ref;
        // Walked polygons differ from each other and from the rest of the path; a walk that
        // repeated one would make this path one to scan.
        if (tableMask_ >= 0)
            for (int k = 0; k < i; ++k)
                if (buf_[static_cast<size_t>(start_ + k)] == ref) unique_ = false;
    }
    count_ = req + size;
    // The end stays the path's own unless the walk took the whole path or it was cut.
    if (cut || size <= 0) back_ = buf_[static_cast<size_t>(start_ + count_ - 1)];
    // Past the polygon the path held (which stays too) nothing changed, unless the path was cut.
    for (int& kept : kept_) kept = cut ? 0 : std::min(kept, size + 1);
    if (tableMask_ < 0) return;
    // The polygon the path held stays where it was (with its place in the index, unless it was
    // loose); the walked ones before it are loose, and go into the index once they are many.
    loose_ = std::min(req - 1 + std::max(0, loose_ - furthestPath), count_);
    if (loose_ > corridorMaxLoose) {
        // Never past half full: a full table has no empty slot to end a probe for a new polygon.
        if (2 * (tableUsed_ + loose_) > tableMask_ + 1) {
            tableMask_ = -1;
            unindexedMoves_ = corridorScansBeforeIndex;
            return;
        }
        for (int i = 0; i < loose_; ++i) index(buf_[static_cast<size_t>(start_ + i)], start_ + i);
        loose_ = 0;
    }
    // Rebuilt at the next move once it holds many polygons the path has left behind.
    if (2 * tableUsed_ > tableMask_ + 1 || (count_ > 64 && 2 * count_ < indexedCount_)) {
        tableMask_ = -1;
        unindexedMoves_ = corridorScansBeforeIndex;
    }
}

template <class Walker>
bool NavCorridor::moveOn(const float* npos, const Walker& walker, const dtQueryFilter& filter) {
    float result[3];
    dtPolyRef walked[maxWalked];
    int nwalked = 0;
    const dtStatus status = walker.moveAlongSurface(getFirstPoly(), pos_, npos, filter, result, walked, &nwalked, maxWalked);
    if (!dtStatusSucceed(status)) return false;
    merge(walked, nwalked);
    // Kept on top of the surface.
    float h = pos_[1];
    walker.getPolyHeight(getFirstPoly(), result, &h);
    result[1] = h;
    dtVcopy(pos_, result);
    return true;
}

namespace {
// Detour's query as the corridor's walker.
struct CorridorDetourWalker {
    const dtNavMeshQuery& q;
    dtStatus moveAlongSurface(dtPolyRef start, const float* from, const float* to, const dtQueryFilter& filter, float* result,
                              dtPolyRef* walked, int* nwalked, int maxWalked) const {
        return q.moveAlongSurface(start, from, to, &filter, result, walked, nwalked, maxWalked);
    }
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* h) const { return q.getPolyHeight(ref, pos, h); }
};
}  // namespace

bool NavCorridor::movePosition(const float* npos, const dtNavMeshQuery& query, const dtQueryFilter& filter) {
    return moveOn(npos, CorridorDetourWalker{query}, filter);
}

bool NavCorridor::movePosition(const float* npos, const NavSurface& surface, const dtQueryFilter& filter) {
    return moveOn(npos, surface, filter);
}

int NavCorridor::findCorners(float* verts, unsigned char* flags, uint32_t* polys, int maxCorners,
                             const dtNavMeshQuery& query) const {
    constexpr float minTargetDistance = 0.01f;
    int n = 0;
    query.findStraightPath(pos_, target_, getPath(), count_, verts, flags, polys, &n, maxCorners);
    while (n > 0) {
        if ((flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) || dtVdist2DSqr(verts, pos_) > dtSqr(minTargetDistance)) break;
        --n;
        if (n > 0) {
            std::memmove(flags, flags + 1, sizeof(unsigned char) * static_cast<size_t>(n));
            std::memmove(polys, polys + 1, sizeof(uint32_t) * static_cast<size_t>(n));
            std::memmove(verts, verts + 3, sizeof(float) * 3 * static_cast<size_t>(n));
        }
    }
    for (int i = 0; i < n; ++i)
        if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
            n = i + 1;
            break;
        }
    return n;
}

}  // namespace engine
