#include "engine/core/BlockPool.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace engine::blockpool {
namespace {

constexpr std::size_t kGrain = 64, kClasses = 64;
// A class keeps as many free blocks as a crowded field frees at once (a kill burst
// ends hundreds of routines and tweens in one step): ones it gave back to the heap
// would be asked for again a few steps later.
constexpr std::size_t kKeptBytesPerClass = std::size_t{1} << 20, kKeptAtLeast = 512;
constexpr std::size_t KeptOf(std::size_t k) { return std::max(kKeptAtLeast, kKeptBytesPerClass / (std::max<std::size_t>(k, 1) * kGrain)); }
// Looked up, not divided out, on every free.
constexpr auto kKept = [] {
    std::array<std::size_t, kClasses> kept{};
    for (std::size_t k = 0; k < kClasses; ++k) kept[k] = KeptOf(k);
    return kept;
}();

struct Pool {
    std::thread::id owner = std::this_thread::get_id();
    std::vector<void*> free[kClasses];
};

Pool& P() {
    static Pool* pool = new Pool;  // never destroyed: blocks may be freed by later statics
    return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t k = ClassOf(size);
    if (k >= kClasses) return ::operator new(size);
    Pool& pool = P();
    if (std::this_thread::get_id() == pool.owner && !pool.free[k].empty()) {
        void* block = pool.free[k].back();
        pool.free[k].pop_back();
        return block;
    }
    // Always the whole class: the block may reach a list whichever thread frees it.
    return ::operator new(k * kGrain);
}

void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t k = ClassOf(size);
    if (k < kClasses) {
        Pool& pool = P();
        auto& list = pool.free[k];
        if (std::this_thread::get_id() == pool.owner && list.size() < kKept[k]) {
            // Room for the class's whole keep at its first free: a list that doubled later
            // would ask the heap in the middle of a step, when a burst frees more than ever before.
            if (list.capacity() == 0) list.reserve(kKept[k]);
            list.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace engine::blockpool
