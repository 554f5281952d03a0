// Routine scheduling: records with generations (so handles read done after the end), intrusive
// per-host lists, wait lists checked at their phases, and a frame pool by size class so resumes
// and steady starts allocate nothing.
#include "engine/core/routine.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/time.h"

namespace engine {
using detail::WaitKind;

namespace {
// Ends the index-linked lists below and stands for no link. Links are indices, not pointers,
// because records move when the vector grows.
constexpr uint32_t kNone = 0xffffffffu;
// Index of a handle for a start that failed. Paired with generation 1 it is non-empty, yet done()
// returns true.
constexpr uint32_t kRefused = 0xfffffffeu;
// Sums of 1/60 s fall a hair short of round values; a wait of 0.5 s ends on the 30th frame.
constexpr double kTimeSlack = 1e-6;

// ------------------------------------------------------------------ frame pool
struct FramePool {
    static constexpr size_t kClass = 64;
    static constexpr size_t kClasses = 64;  // up to 4 KiB pooled
    void* free[kClasses] = {};
    // Rounds the size up to a multiple of 64 and pops a block of that class, or allocates a full
    // class-sized one so it can be reused for other sizes in the class. A 200-byte frame gives
    // (200 + 63) / 64 = 4, a 256-byte block; 4033 bytes gives 64 and goes straight to the heap.
    void* get(size_t size) {
        const size_t c = (size + kClass - 1) / kClass;
        if (c >= kClasses) return ::operator new(size);
        if (void* p = free[c]) {
            // A free block keeps the pointer to the next free one in its own first bytes.
            free[c] = *static_cast<void**>(p);
            return p;
        }
        return ::operator new(c * kClass);
    }
    // The size must be the one passed to get: it alone selects the class and tells pooled blocks
    // from heap ones. Pooled blocks stay in their list for reuse.
    void put(void* p, size_t size) {
        const size_t c = (size + kClass - 1) / kClass;
        if (c >= kClasses) {
            ::operator delete(p);
            return;
        }
        *static_cast<void**>(p) = free[c];
        free[c] = p;
    }
};
// Allocated once and never deleted, so a frame destroyed during static destruction still finds its
// pool.
FramePool& framePool() {
    static FramePool* p = new FramePool();
    return *p;
}

// ------------------------------------------------------------------ records
struct Record {
    Routine::Handle h;
    Component* host = nullptr;
    const char* name = nullptr;  // set for routines started by name
    // Skips 0 when it wraps, because generation 0 marks an empty handle.
    uint32_t generation = 1;
    uint32_t hostPrev = kNone, hostNext = kNone;
    uint32_t waitersHead = kNone;  // routines awaiting this one
    uint32_t waitNext = kNone;     // next in the waiters list of waitingOn
    uint32_t waitingOn = kNone;
    WaitKind wait = WaitKind::None;
    double due = 0.0;
    // Earliest frame in which the frame phase may end the wait.
    uint64_t minFrame = 0;
    uint64_t waitSequence = 0;
    // Borrowed from the wait object, which has to outlive the wait.
    const std::function<bool()>* predicate = nullptr;
    bool live = false;
    bool running = false;
    // Set when a stop arrives during a step; resume ends the routine once that step suspends.
    bool stopRequested = false;
};

// A queued wait. Stopping a routine does not search the lists for its entry; current() recognises
// the stale entry when the list is next processed.
struct WaitEntry {
    uint32_t index;
    uint64_t sequence;
};

struct Scheduler {
    std::vector<Record> records;
    std::vector<uint32_t> freeRecords;
    std::vector<WaitEntry> frameWaits, scanning, ready;
    std::vector<WaitEntry> endOfFrame, endScratch;
    std::vector<WaitEntry> physics, physicsScratch;
    uint64_t waitSequence = 1;
    int live = 0;
};
Scheduler& sched() {
    static Scheduler* s = new Scheduler();
    return *s;
}

void finish(uint32_t index);

void unlinkHost(Record& r, uint32_t index) {
    if (!r.host) return;
    Scheduler& s = sched();
    if (r.hostPrev != kNone)
        s.records[r.hostPrev].hostNext = r.hostNext;
    else
        CoreAccess::routineHead(*r.host) = r.hostNext;
    if (r.hostNext != kNone) s.records[r.hostNext].hostPrev = r.hostPrev;
    r.hostPrev = r.hostNext = kNone;
    r.host = nullptr;
    (void)index;
}

// Walks the waiters list through a pointer to the link itself, so removing the head and removing a
// middle entry are the same assignment. Needed when a waiter is stopped before the routine it
// awaits has ended.
void unlinkFromWaited(Record& r, uint32_t index) {
    if (r.waitingOn == kNone) return;
    Scheduler& s = sched();
    uint32_t* link = &s.records[r.waitingOn].waitersHead;
    while (*link != kNone && *link != index) link = &s.records[*link].waitNext;
    if (*link == index) *link = r.waitNext;
    r.waitingOn = kNone;
    r.waitNext = kNone;
}

std::string describeHost(const Record& r) {
    if (!r.host) return "a routine";
    std::string text = "routine ";
    if (r.name) text += std::string(r.name) + " ";
    return text + "of " + r.host->object().path() + " (" + r.host->type().name + ")";
}

// Runs one step, up to the next suspension, then ends the routine if it threw, returned or was
// stopped meanwhile. A routine whose host is marked for destruction is ended without another step.
void resume(uint32_t index) {
    Scheduler& s = sched();
    {
        Record& r = s.records[index];
        if (!r.live || r.running) return;
        if (r.host && r.host->isDestroyMarked()) {
            finish(index);
            return;
        }
        r.running = true;
        r.wait = WaitKind::None;
        ++r.waitSequence;  // invalidates any list entry of the previous wait
    }
    // Copied out of the record, since the step may start routines and move the records.
    Routine::Handle h = s.records[index].h;
    h.resume();
    Record& r = s.records[index];  // records may have grown during the step
    r.running = false;
    // Tested before done(), because a coroutine that threw also rests at its final suspend point
    // and would pass for a normal end.
    if (h.promise().threw) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The message is built before finish, which clears the host and the name it uses.
        reportEngineError("exception in " + describeHost(r) + ": " + what);
        finish(index);
    } else if (h.done() || r.stopRequested) {
        finish(index);
    }
}

// Ends a routine: frees its frame, bumps the generation and resumes its waiters.
void finish(uint32_t index) {
    Scheduler& s = sched();
    Record& r = s.records[index];
    if (!r.live) return;
    // A frame cannot be destroyed while its code is executing. The generation is left alone here,
    // so handles report the routine as not done until the step ends.
    if (r.running) {
        r.stopRequested = true;  // finishes the current step first
        return;
    }
    r.live = false;
    --s.live;
    unlinkHost(r, index);
    unlinkFromWaited(r, index);
    Routine::Handle h = r.h;
    r.h = nullptr;
    // From here on existing handles read done, even while the frame's locals are being destroyed.
    if (++r.generation == 0) r.generation = 1;
    uint32_t waiter = r.waitersHead;
    r.waitersHead = kNone;
    r.wait = WaitKind::None;
    r.stopRequested = false;
    r.name = nullptr;
    // The record joins the free list only after this, so a routine started by a destructor in the
    // frame cannot take over the record halfway through.
    if (h) h.destroy();
    s.freeRecords.push_back(index);
    // Waiters continue right away, in the same phase.
    while (waiter != kNone) {
        Record& w = s.records[waiter];
        // Read before resuming, because the waiter may at once await another routine and overwrite
        // its waitNext.
        const uint32_t next = w.waitNext;
        w.waitNext = kNone;
        w.waitingOn = kNone;
        if (w.live && w.wait == WaitKind::Routine) resume(waiter);
        waiter = next;
    }
}

// Ends the routines that were in the host's list at the time of the call, in start order. With A,
// B and C listed, a waiter resumed by A's end may append D after C; the walk breaks once it has
// handled C, so D lives on.
void stopHost(Component& host) {
    Scheduler& s = sched();
    uint32_t i = CoreAccess::routineHead(host);
    if (i == kNone) return;
    // Routines started after this call (by a waiter resumed here) are not stopped.
    uint32_t tail = i;
    while (s.records[tail].hostNext != kNone) tail = s.records[tail].hostNext;
    // The generation ties the tail to this particular routine, not to a later one that reuses its
    // record.
    const uint32_t tailGen = s.records[tail].generation;
    while (i != kNone) {
        const uint32_t next = s.records[i].hostNext;
        const uint32_t gen = s.records[i].generation;
        const bool last = i == tail && gen == tailGen;
        finish(i);
        if (last) break;
        // A routine still running stays listed: continue after it.
        i = (s.records[i].generation == gen && s.records[i].live) ? s.records[i].hostNext : next;
    }
}

RoutineHandle startOn(Component& host, Routine::Handle h, const char* name);

// Destroys the frames without resuming waiters, so no routine code continues during a reset. The
// records stay allocated with a new generation, which makes handles from before the reset read
// done.
void resetRoutines() {
    Scheduler& s = sched();
    for (uint32_t i = 0; i < s.records.size(); ++i) {
        Record& r = s.records[i];
        if (!r.live) continue;
        r.running = false;
        r.live = false;
        if (r.h) r.h.destroy();
        r.h = nullptr;
        r.host = nullptr;
        if (++r.generation == 0) r.generation = 1;
        r.waitersHead = r.waitNext = r.waitingOn = kNone;
        r.hostPrev = r.hostNext = kNone;
        s.freeRecords.push_back(i);
    }
    s.live = 0;
    s.frameWaits.clear();
    s.endOfFrame.clear();
    s.physics.clear();
}
ON_ENGINE_RESET(resetRoutines)
}  // namespace

// Lets the functions here build and read handles, whose constructor and fields are private.
struct RoutineAccess {
    static RoutineHandle make(uint32_t index, uint32_t generation) { return RoutineHandle(index, generation); }
    static uint32_t index(const RoutineHandle& h) { return h.index_; }
    static uint32_t generation(const RoutineHandle& h) { return h.generation_; }
};

namespace {
RoutineHandle startOn(Component& host, Routine::Handle h, const char* name) {
    // The refused handle differs from an empty one: it converts to true, as after a real start,
    // but is already done.
    if (!h) return RoutineAccess::make(kRefused, 1);
    if (!host.object().activeInHierarchy()) {
        detail::errorLine("cannot start a routine on " + host.object().path() + " (" + host.type().name +
                          "): the object is inactive");
        // The caller has released the frame, so a refusal has to free it here.
        h.destroy();
        return RoutineAccess::make(kRefused, 1);
    }
    Scheduler& s = sched();
    uint32_t index;
    if (!s.freeRecords.empty()) {
        index = s.freeRecords.back();
        s.freeRecords.pop_back();
    } else {
        s.records.emplace_back();
        // Every record can come back to the free list: room for all of them now, so ending a
        // routine never grows the list in a steady frame.
        if (s.freeRecords.capacity() < s.records.capacity()) s.freeRecords.reserve(s.records.capacity());
        index = static_cast<uint32_t>(s.records.size() - 1);
    }
    Record& r = s.records[index];
    r.h = h;
    r.host = &host;
    r.name = name;
    r.live = true;
    r.running = false;
    r.stopRequested = false;
    r.wait = WaitKind::None;
    r.waitersHead = r.waitNext = r.waitingOn = kNone;
    // The awaiters get only the coroutine handle; this index leads them back to the record.
    h.promise().record = index;
    h.promise().threw = false;
    // Newest last in the host list, so stop-all walks in start order.
    uint32_t& head = CoreAccess::routineHead(host);
    r.hostPrev = kNone;
    r.hostNext = kNone;
    if (head == kNone) {
        head = index;
    } else {
        uint32_t tail = head;
        while (s.records[tail].hostNext != kNone) tail = s.records[tail].hostNext;
        s.records[tail].hostNext = index;
        r.hostPrev = tail;
    }
    ++s.live;
    // Taken before the first step, which may already finish the routine. If the record has
    // generation 5 and the routine ends at once, it moves to 6, and the returned handle with 5
    // correctly reads done.
    const uint32_t gen = r.generation;
    // The reference r must not be used after this, since the step may have grown the vector.
    resume(index);
    return RoutineAccess::make(index, gen);
}
}  // namespace

// ------------------------------------------------------------------ Routine
void Routine::promise_type::unhandled_exception() noexcept {
    // Only stored here; resume reports it after the coroutine has reached its final suspend point,
    // where the promise is still readable.
    threw = true;
    error = std::current_exception();
}
void* Routine::promise_type::operator new(std::size_t size) { return framePool().get(size); }
void Routine::promise_type::operator delete(void* p, std::size_t size) { framePool().put(p, size); }

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (h_) h_.destroy();
        h_ = other.h_;
        other.h_ = nullptr;
    }
    return *this;
}

// Frees a frame that still belongs to this object. After release() the handle is null and the
// scheduler owns the frame.
Routine::~Routine() {
    if (h_) h_.destroy();
}

// Compares generations, so a handle stays done when its record is reused by another routine.
bool RoutineHandle::done() const {
    if (generation_ == 0 || index_ == kRefused) return true;
    Scheduler& s = sched();
    if (index_ >= s.records.size()) return true;
    const Record& r = s.records[index_];
    return !r.live || r.generation != generation_;
}

// Entered only when await_ready found the routine alive, so index_ names a valid record. The
// waiter is pushed at the head: if A and then B await the same routine, B resumes first. No wait
// list is involved; finish resumes the chain directly.
void RoutineHandle::await_suspend(Routine::Handle waiter) const {
    Scheduler& s = sched();
    const uint32_t w = waiter.promise().record;
    Record& r = s.records[w];
    r.wait = WaitKind::Routine;
    r.waitingOn = index_;
    r.waitNext = s.records[index_].waitersHead;
    s.records[index_].waitersHead = w;
}

// Records what the routine waits for and queues it for the phase that checks it. The new sequence
// number both identifies the entry and gives the resume order within the frame phase.
void detail::beginWait(Routine::Handle h, WaitKind kind, double seconds, const std::function<bool()>* predicate) {
    Scheduler& s = sched();
    const uint32_t index = h.promise().record;
    Record& r = s.records[index];
    r.wait = kind;
    r.predicate = predicate;
    r.waitSequence = s.waitSequence++;
    // A wait begun in frame 10 is first considered in frame 11, even if its time is already up.
    r.minFrame = frameCount() + 1;
    const WaitEntry e{index, r.waitSequence};
    switch (kind) {
        case WaitKind::Scaled:
            // Turned into a plain next-frame wait, so it also ends when scaled time stands still.
            if (seconds <= 0.0) r.wait = WaitKind::NextFrame;
            r.due = static_cast<double>(time()) + seconds;
            s.frameWaits.push_back(e);
            break;
        case WaitKind::Real:
            r.due = realTime() + seconds;
            s.frameWaits.push_back(e);
            break;
        // This list and the physics one ignore minFrame, so such a wait can end in the frame it
        // began.
        case WaitKind::EndOfFrame:
            s.endOfFrame.push_back(e);
            break;
        case WaitKind::PhysicsStep:
            s.physics.push_back(e);
            break;
        default:
            s.frameWaits.push_back(e);
            break;
    }
}

int detail::liveRoutineCount() { return sched().live; }

// ------------------------------------------------------------------ phases
namespace {
// Tells whether an entry still stands for the record's present wait. It fails after a stop, during
// a step, and after any resume, since resume changes the sequence.
bool current(const WaitEntry& e) {
    const Record& r = sched().records[e.index];
    return r.live && !r.running && r.waitSequence == e.sequence;
}

void runList(std::vector<WaitEntry>& list, std::vector<WaitEntry>& scratch) {
    scratch.clear();
    scratch.swap(list);  // waits begun while resuming go to the (now empty) list
    for (const WaitEntry& e : scratch)
        if (current(e)) resume(e.index);
    scratch.clear();
}
}  // namespace

void detail::routinesAfterPhysicsStep() {
    Scheduler& s = sched();
    runList(s.physics, s.physicsScratch);
}

void detail::routinesEndOfFrame() {
    Scheduler& s = sched();
    runList(s.endOfFrame, s.endScratch);
}

// Sorts the queued waits into ready and still waiting, then resumes the ready ones in a second
// pass. Keeping the passes apart means the time and condition checks are not interleaved with
// ordinary resumes.
void detail::routinesFramePhase() {
    Scheduler& s = sched();
    s.scanning.clear();
    // Waits begun from now on land in the emptied list and are looked at in the next phase.
    s.scanning.swap(s.frameWaits);
    s.ready.clear();
    const uint64_t frame = frameCount();
    const double now = time();
    const double real = realTime();
    for (const WaitEntry& e : s.scanning) {
        if (!current(e)) continue;
        Record& r = s.records[e.index];
        bool go = false;
        if (r.minFrame <= frame) {
            switch (r.wait) {
                case WaitKind::NextFrame: go = true; break;
                case WaitKind::Scaled: go = now + kTimeSlack >= r.due; break;
                case WaitKind::Real: go = real + kTimeSlack >= r.due; break;
                case WaitKind::Until:
                case WaitKind::While: {
                    bool value = false;
                    const uint32_t index = e.index;
                    try {
                        value = (*r.predicate)();
                    } catch (const std::exception& ex) {
                        reportEngineError("exception in the wait condition of " + describeHost(s.records[index]) +
                                          ": " + ex.what());
                        // A throwing condition ends its routine. The entry is not queued again,
                        // and routines awaiting this one continue at once.
                        finish(index);
                        continue;
                    }
                    // Looked up again because the condition may have started routines and moved
                    // the records.
                    Record& again = s.records[index];
                    go = again.wait == WaitKind::Until ? value : !value;
                    break;
                }
                default: break;
            }
        }
        if (go)
            s.ready.push_back(e);
        else
            s.frameWaits.push_back(e);
    }
    // Resume in the order the waits began.
    std::sort(s.ready.begin(), s.ready.end(), [](const WaitEntry& a, const WaitEntry& b) { return a.sequence < b.sequence; });
    for (size_t i = 0; i < s.ready.size(); ++i) {
        const WaitEntry e = s.ready[i];
        // Checked a second time, since a routine resumed earlier in this loop may have stopped
        // this one.
        if (current(e)) resume(e.index);
    }
    s.ready.clear();
    s.scanning.clear();
}

void detail::routinesHostGone(Component& c) { stopHost(c); }
void detail::routinesHostInactive(Component& c) { stopHost(c); }

// Only the pointer is stored, so the name must outlive the routine. Empty, refused and ended
// handles are ignored, which keeps a reused record from getting the wrong name.
void detail::nameRoutine(const RoutineHandle& handle, const char* name) {
    if (!handle.done()) sched().records[RoutineAccess::index(handle)].name = name;
}

RoutineHandle detail::startNamedRoutine(Component& host, Routine&& routine, const char* name) {
    return startOn(host, routine.release(), name);
}

// ------------------------------------------------------------------ Component API
RoutineHandle Component::startRoutine(Routine&& routine) { return startOn(*this, routine.release(), nullptr); }

RoutineHandle Component::startRoutine(std::string_view method) { return startRoutine(method, Value()); }

RoutineHandle Component::startRoutine(std::string_view method, const Value& argument) {
    const MethodEntry* m = findMethod(type(), method);
    if (!m || !m->routine) {
        reportEngineError("no routine method \"" + std::string(method) + "\" on " + object().path() + " (" +
                          type().name + ")");
        return RoutineAccess::make(kRefused, 1);
    }
    // An Int is accepted where a Float is expected; other mismatches are refused before the method
    // is called. A method without a parameter ignores whatever argument is given.
    if (m->argument != ValueKind::None && argument.kind() != m->argument &&
        !(m->argument == ValueKind::Float && argument.kind() == ValueKind::Int)) {
        detail::errorLine("routine " + std::string(method) + " on " + object().path() + " takes " +
                          valueKindName(m->argument) + ", not " + valueKindName(argument.kind()));
        return RoutineAccess::make(kRefused, 1);
    }
    // Filled in by invoke through the pointer. If the call does not set ok, the caller gets a
    // refused handle in its place.
    RoutineHandle h;
    bool ok = false;
    guardedCall(*this, method, [&] { ok = m->invoke(*this, argument, &h); });
    detail::nameRoutine(h, m->name);
    return ok ? h : RoutineAccess::make(kRefused, 1);
}

// A routine that stops itself this way still completes its current step, because finish only marks
// a running one.
void Component::stopRoutine(const RoutineHandle& handle) {
    if (handle.done()) return;
    Scheduler& s = sched();
    const uint32_t i = RoutineAccess::index(handle);
    if (s.records[i].host != this) return;  // another host's routine
    finish(i);
}

// The link and generation are saved before finish, which clears the links of an ended record. A
// routine that is still executing stays linked, so the walk goes on from its current link instead.
void Component::stopRoutine(std::string_view method) {
    Scheduler& s = sched();
    uint32_t i = routineHead_;
    while (i != kNone) {
        const uint32_t next = s.records[i].hostNext;
        const uint32_t gen = s.records[i].generation;
        const char* n = s.records[i].name;
        if (n && method == n) finish(i);
        i = (s.records[i].generation == gen && s.records[i].live) ? s.records[i].hostNext : next;
    }
}

void Component::stopAllRoutines() { stopHost(*this); }

// A routine already asked to stop counts as not running, although its last step may still be in
// progress.
bool Component::isRoutineRunning(std::string_view method) const {
    const Scheduler& s = sched();
    for (uint32_t i = routineHead_; i != kNone; i = s.records[i].hostNext) {
        const Record& r = s.records[i];
        if (r.live && !r.stopRequested && r.name && method == r.name) return true;
    }
    return false;
}

}  // namespace engine
