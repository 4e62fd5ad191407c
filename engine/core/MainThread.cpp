#include "engine/core/MainThread.h"

#include "engine/core/Log.h"

#include <atomic>
#include <exception>
#include <string>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
    // Storage of the batch drained last, handed back to the queue: posts
    // then grow no fresh vector every frame.
    std::vector<std::function<void()>> spare;
    // Set by a post, cleared by the drain that takes it: most frames find nothing
    // and need not take the lock twice to see so.
    std::atomic<bool> posted{false};
};

Queue& Q() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
    std::lock_guard lock(Q().mutex);
    Q().items.push_back(std::move(fn));
    Q().posted.store(true, std::memory_order_release);
}

int MainThread::Drain() {
    // A post racing this check is as if it came just after the drain: the next one runs it.
    if (!Q().posted.load(std::memory_order_acquire)) return 0;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        Q().posted.store(false, std::memory_order_relaxed);
        batch.swap(Q().items);
        Q().items.swap(Q().spare);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Unhandled exception in main-thread callback: ") + e.what());
        } catch (...) {
            Log::Error("Unhandled exception in main-thread callback");
        }
    }
    const int ran = static_cast<int>(batch.size());
    batch.clear();  // the callbacks end outside the lock
    std::lock_guard lock(Q().mutex);
    if (batch.capacity() > Q().spare.capacity()) Q().spare.swap(batch);
    return ran;
}

size_t MainThread::Pending() {
    std::lock_guard lock(Q().mutex);
    return Q().items.size();
}

void MainThread::Clear() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(Q().mutex);
    dropped.swap(Q().items);
    Q().posted.store(false, std::memory_order_relaxed);
}

}  // namespace engine
