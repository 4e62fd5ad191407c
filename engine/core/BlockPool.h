#pragma once
// Free lists of small blocks by size class, for records the frame loop makes
// and drops all the time (routine frames, tweens): a warm game recycles them
// instead of asking the heap. Blocks are recycled only on the thread that made
// the lists (the main thread); elsewhere they come from and go to the heap.
#include <cstddef>
#include <new>

namespace engine::blockpool {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;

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
