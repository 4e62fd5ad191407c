/*
 * Replaces the global operator new and delete so that heap allocations made through them are
 * counted and, on request, traced to stderr. The replaced new operators go through Allocate or
 * AllocateAligned, which raise one process-wide counter, call Trace and then take memory from
 * malloc or aligned_alloc. The counter never goes down, so a caller reads AllocationCount before
 * and after a piece of work and subtracts.
 */
#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};
std::atomic<bool> tracing{false};
// Set while this thread is inside Trace. A nested allocation is still counted but prints nothing,
// so Trace cannot call itself without end.
thread_local bool inTrace = false;

void Trace(std::size_t size) {
    if (!tracing.load(std::memory_order_relaxed) || inTrace) return;
    inTrace = true;  // the stack walk may allocate the first time
    void* frames[48];
    const int n = backtrace(frames, 48);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "allocation of %zu bytes:\n", size);
    if (len > 0) (void)!write(2, line, static_cast<size_t>(len));
    backtrace_symbols_fd(frames, n, 2);
    inTrace = false;
}

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Trace(size);
    // malloc(0) may return null, which the next line would take for a failure.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Trace(size);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 32 give 51 / 32 * 32 = 32. Zero
    // bytes round to 0 and get one whole unit instead.
    std::size_t rounded = (size + a - 1) / a * a;
    if (rounded == 0) rounded = a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace vbench {
uint64_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }
void TraceAllocations(bool on) {
    // The environment is read once, on the first call; changing the variable later has no effect.
    static const bool wanted = [] {
        const char* v = std::getenv("VBENCH_TRACE_ALLOCATIONS");
        return v && v[0] == '1';
    }();
    tracing.store(on && wanted, std::memory_order_relaxed);
}
}  // namespace vbench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Memory from malloc and from aligned_alloc both goes back through free, so the delete forms
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
