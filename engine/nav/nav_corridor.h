#pragma once
// An agent's corridor: the polygons from the one it stands in to the one holding its target, and
// its position on the first. Moves and corners come out exactly as Detour's dtPathCorridor gives
// them, but a move costs what it changes rather than the whole path:
// - polygons leave the front by moving a start offset, not the rest of the path;
// - a polygon the move walked through is looked up in a small hash of the path (built once the
//   path has been walked for a few moves) instead of scanning it from its end; a bit set of the
//   indexed polygons, kept with the corridor, answers most misses without reading the hash, and
//   the few polygons a move adds at the front are indexed only once they are many. A path that holds no polygon twice (what searches give, and what
//   merging walked polygons onto it keeps) has one place per polygon, so the furthest common
//   polygon is the furthest of those places; a path that does hold one twice is scanned as
//   Detour scans it.
// It also knows how much of its end is still as it was at the last mark(), for users that keep
// what they computed from the corridor's end (two marks, one for each such user).
#include <cstddef>
#include <cstdint>
#include <memory>

class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavSurface;

class NavCorridor {
public:
    static constexpr int defaultMaxPolys = 1024;
    static constexpr int maxWalked = 16;  // polygons a move may walk through, as Detour's

    explicit NavCorridor(int maxPolys = defaultMaxPolys);
    // With its path and index in `storage`, storageBytes(maxPolys) bytes aligned for 8-byte
    // values, which the caller owns and keeps while the corridor lives.
    NavCorridor(int maxPolys, void* storage);
    static size_t storageBytes(int maxPolys);
    ~NavCorridor();
    NavCorridor(const NavCorridor&) = delete;
    NavCorridor& operator=(const NavCorridor&) = delete;

    // Standing at `pos` in `ref` with nowhere to go (the target is the position).
    void reset(uint32_t ref, const float* pos);
    // A new path towards `target` from the current position; its first polygon should be the
    // one stood in. Longer paths keep their first maxPolys polygons.
    void setCorridor(const float* target, const uint32_t* path, int count);
    // Walks along the surface towards `npos` and drops or adds polygons at the front; false (and
    // nothing changed) when the walk fails.
    bool movePosition(const float* npos, const dtNavMeshQuery& query, const dtQueryFilter& filter);
    // The same walk over the mesh's compact copy.
    bool movePosition(const float* npos, const NavSurface& surface, const dtQueryFilter& filter);
    // The string-pulled corners from the position to the target, those within a centimetre of
    // the position dropped; their count.
    int findCorners(float* verts, unsigned char* flags, uint32_t* polys, int maxCorners,
                    const dtNavMeshQuery& query) const;

    static constexpr int marks = 2;
    void mark(int which = 0) { kept_[which] = count_; }
    // The last this many polygons are those of the corridor at mark `which`, each at the same
    // place from the end.
    int keptEnd(int which = 0) const { return kept_[which]; }

    const float* getPos() const { return pos_; }
    const float* getTarget() const { return target_; }
    uint32_t getFirstPoly() const { return count_ ? buf_[start_] : 0; }
    uint32_t getLastPoly() const { return back_; }  // 0 when empty
    const uint32_t* getPath() const { return buf_ + start_; }
    int getPathCount() const { return count_; }
    int maxPolys() const { return maxPolys_; }
    // The leading bytes of the object that a move and a pull read (the rest: the index's).
    static constexpr size_t hotBytes();

private:
    struct Entry {
        uint32_t ref;  // 0: empty
        int32_t at;    // place in the buffer; stale when the buffer holds another polygon there
    };
    int placeOf(uint32_t ref);
    bool mayHold(uint32_t ref) const;
    void buildIndex();
    void index(uint32_t ref, int at);
    void merge(const uint32_t* walked, int nwalked);
    template <class Walker>
    bool moveOn(const float* npos, const Walker& walker, const dtQueryFilter& filter);

    // What every move reads first, then what only the index's build and probes read.
    uint32_t* buf_ = nullptr;
    int start_ = 0, count_ = 0;
    uint32_t back_ = 0;  // the last polygon, kept apart from the rest of the path
    int kept_[marks] = {};
    int maxPolys_;
    int room_;  // free slots kept before a path placed anew, for polygons added at its front
    // The path's polygons by reference, built when a move first needs it.
    int tableMask_ = -1;     // -1: not built
    int tableUsed_ = 0;
    int unindexedMoves_ = 0;  // moves scanned since the path was placed
    int indexedCount_ = 0;    // the path's length when the index was built
    int loose_ = 0;           // front polygons that may be missing from the index
    bool unique_ = true;  // as far as the built index knows, no polygon is in the path twice
    float pos_[3] = {0, 0, 0};
    float target_[3] = {0, 0, 0};
    int tableCapacity_ = 0;  // of the allocation, a power of two
    Entry* table_ = nullptr;
    uint64_t seen_[8] = {};   // a bit per indexed polygon's hash: clear means not indexed
    std::unique_ptr<uint64_t[]> owned_;  // the storage, when the corridor made its own
};

constexpr size_t NavCorridor::hotBytes() { return offsetof(NavCorridor, tableCapacity_); }

}  // namespace engine
