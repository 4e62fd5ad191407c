#pragma once
// Work handed from any thread to the main thread: the owner's per-frame drain takes one
// action at a time, outside the lock, so an action may queue more (they run in the same
// drain). A copy (a cloned component) starts empty with a lock of its own.
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) {}
    MainThreadQueue& operator=(const MainThreadQueue&) { return *this; }

    // An empty action is accepted and dropped.
    void Push(std::function<void()> action) {
        if (!action) return;
        std::lock_guard hold(lock_);
        actions_.push_back(std::move(action));
    }
    // The oldest action, or an empty one when none waits.
    std::function<void()> Take() {
        std::lock_guard hold(lock_);
        if (actions_.empty()) return {};
        std::function<void()> action = std::move(actions_.front());
        actions_.pop_front();
        return action;
    }
    size_t Count() const {
        std::lock_guard hold(lock_);
        return actions_.size();
    }

private:
    mutable std::mutex lock_;
    std::deque<std::function<void()>> actions_;
};
