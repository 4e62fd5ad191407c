#pragma once
// The main-thread queue: work from any thread, and task continuations, are
// posted here and run once a frame. A callback posted while the queue drains
// runs in the next drain, so a continuation never runs inside the call that
// completed its task.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> fn);
    // Runs what was queued before the call; returns how many ran.
    static int Drain();
    static size_t Pending();
    static void Clear();
};

// Keeps an async operation from being entered twice at once (saves, sign-ins).
class SingleEntryGate {
public:
    bool TryEnter() {
        if (busy_) return false;
        busy_ = true;
        return true;
    }
    void Exit() { busy_ = false; }
    bool Busy() const { return busy_; }

    class Lease {
    public:
        explicit Lease(SingleEntryGate& g) : gate_(&g), held_(g.TryEnter()) {}
        ~Lease() {
            if (held_) gate_->Exit();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        explicit operator bool() const { return held_; }

    private:
        SingleEntryGate* gate_;
        bool held_;
    };

private:
    bool busy_ = false;
};

}  // namespace engine
