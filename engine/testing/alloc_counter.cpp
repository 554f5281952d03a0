/*
 * Replaces the global allocation operators with versions that bump one process-wide counter and
 * then use the C heap. Separately, sanitizer builds hook malloc itself and count calls per thread,
 * but only while a scope is open. Both counters only grow; a scope remembers the value at its
 * start and reports the difference.
 */
#include "engine/testing/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Relaxed order is enough: the number must be exact, but it does not order any other memory
// between threads.
std::atomic<uint64_t> g_allocations{0};

void* allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory.
    if (size == 0) size = 1;
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at alignment 16 become 35 / 16 *
    // 16 = 32.
    const std::size_t rounded = (size + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime calls these hooks for every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {
thread_local bool t_watchingMalloc = false;
thread_local long t_mallocs = 0;
#if defined(__SANITIZE_ADDRESS__)
void onMalloc(const volatile void*, std::size_t) {
    if (t_watchingMalloc) ++t_mallocs;
}
void onFree(const volatile void*) {}
#endif
}  // namespace

namespace engine::test {
uint64_t allocationCount() { return g_allocations.load(std::memory_order_relaxed); }

bool MallocScope::watching() {
#if defined(__SANITIZE_ADDRESS__)
    // The static initialiser installs the hooks once per process, on the first call from any
    // thread.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return installed;
#else
    return false;
#endif
}

// Only the scope that found watching off turns it off again, so closing a nested scope does not
// stop the outer one's count.
MallocScope::MallocScope() : start_(t_mallocs), outer_(!t_watchingMalloc) {
    // Installs the hooks before the flag is raised, so allocations made by the installation are
    // not counted.
    watching();
    t_watchingMalloc = true;
}

MallocScope::~MallocScope() {
    if (outer_) t_watchingMalloc = false;
}

long MallocScope::count() const { return t_mallocs - start_; }
}  // namespace engine::test

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Callers of this form expect null instead of an exception, and noexcept would end the program if
// bad_alloc escaped.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
// Memory from malloc and aligned_alloc is both released with free, so every delete form can share
// it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
