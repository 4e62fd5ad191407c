#pragma once
// Free lists of small blocks by size class, for records the frame loop makes
// and drops all the time (routine frames, tweens, listener lists): a warm game recycles them
// instead of asking the heap. Blocks are recycled only on the thread that made
// the lists (the main thread); elsewhere they come from and go to the heap.
#include <cstddef>
#include <new>
#include <utility>

namespace engine::blockpool {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;

// A closure std::function has to keep out of line (it owns something, say) takes its
// block from the pool: std::function makes and drops its copy of a callable with the
// callable's own operator new and delete.
template <class F>
struct Pooled : F {
    explicit Pooled(F f) : F(std::move(f)) {}
    static void* operator new(std::size_t size) { return Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { Free(block, size); }
};

// For allocate_shared and containers.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}  // NOLINT
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
};

}  // namespace engine::blockpool
