#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "engine/core/BlockPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Scheduler {
    std::vector<std::shared_ptr<RoutineState>> all;
    // An owner's entry stays when its last routine ends, so a pooled component
    // starting routines again reuses it; empty entries are swept past a bound.
    std::unordered_map<const Component*, std::vector<std::shared_ptr<RoutineState>>> byOwner;
    // Routines being stopped by owner; stops nest through coroutine destructors.
    std::vector<std::shared_ptr<RoutineState>> stopping;
    bool dirty = false;
};

constexpr size_t kOwnerSweepAt = 4096;

// Routine records come from a free list: a warm game starts and ends routines
// without touching the heap for their bookkeeping.
struct FreeBlocks {
    std::vector<void*> blocks;
    size_t size = 0;
};

// Never destroyed: records held by other statics are freed after it would be.
FreeBlocks& Free() {
    static FreeBlocks* f = new FreeBlocks;
    return *f;
}

template <class T>
struct RecordAllocator {
    using value_type = T;
    RecordAllocator() = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) {}  // NOLINT
    T* allocate(size_t n) {
        auto& f = Free();
        if (n == 1 && f.size == sizeof(T) && !f.blocks.empty()) {
            void* p = f.blocks.back();
            f.blocks.pop_back();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        auto& f = Free();
        if (f.size == 0) f.size = sizeof(T);
        if (n == 1 && f.size == sizeof(T) && f.blocks.size() < 1024) {
            if (f.blocks.capacity() == 0) f.blocks.reserve(1024);
            f.blocks.push_back(p);
            return;
        }
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const RecordAllocator<U>&) const {
        return true;
    }
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

void DestroyFrame(RoutineState* s) {
    if (s->handle) {
        auto h = s->handle;
        s->handle = nullptr;
        h.destroy();
    }
}

void Forget(RoutineState* s) {
    auto it = S().byOwner.find(s->owner);
    if (it != S().byOwner.end()) {
        std::erase_if(it->second, [s](const std::shared_ptr<RoutineState>& p) { return p.get() == s; });
    }
    S().dirty = true;
}

void StopState(const std::shared_ptr<RoutineState>& s) {
    if (s->done) return;
    s->done = true;
    if (s->child) StopState(s->child);
    if (s->running)
        s->stopRequested = true;  // destroyed once it suspends
    else
        DestroyFrame(s.get());
    Forget(s.get());
}

void Resume(const std::shared_ptr<RoutineState>& s);

void Finish(const std::shared_ptr<RoutineState>& s) {
    s->done = true;
    DestroyFrame(s.get());
    Forget(s.get());
    // A parent waiting on this routine continues at once.
    if (auto parent = s->parent.lock()) {
        if (!parent->done && parent->wait == WaitKind::Child && parent->child == s) {
            parent->child.reset();
            parent->wait = WaitKind::None;
            Resume(parent);
        }
    }
}

void Resume(const std::shared_ptr<RoutineState>& s) {
    if (s->done) return;
    if (!s->ownerToken->alive) {
        StopState(s);
        return;
    }
    if (s->invokeFn) {
        auto fn = std::move(s->invokeFn);
        s->invokeFn = nullptr;
        Finish(s);
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in delayed call '") + s->invokeName + "': " + e.what());
        }
        return;
    }
    s->wait = WaitKind::None;
    s->predicate = nullptr;
    s->task.reset();
    s->running = true;
    auto keep = s;
    s->handle.resume();
    s->running = false;
    if (s->stopRequested) {
        DestroyFrame(s.get());
        return;
    }
    if (s->handle && s->handle.done()) Finish(s);
}

bool Ready(RoutineState& s) {
    if (Time::frameCount() <= s.startFrame) return false;
    switch (s.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::GameTime: return Time::timeAsDouble() >= s.until;
        case WaitKind::RealTime: return Time::realtimeSinceStartupAsDouble() >= s.until;
        case WaitKind::Invoke:
            return (s.invokeRealtime ? Time::realtimeSinceStartupAsDouble() : Time::timeAsDouble()) >= s.until;
        case WaitKind::Until: return s.predicate && s.predicate();
        case WaitKind::While: return !s.predicate || !s.predicate();
        case WaitKind::Task: return !s.task || s.task->completed;
        case WaitKind::Child: return !s.child || s.child->done;
        case WaitKind::EndOfFrame:
        case WaitKind::None: return false;
    }
    return false;
}

std::shared_ptr<RoutineState> Register(Component* owner) {
    auto s = std::allocate_shared<RoutineState>(RecordAllocator<RoutineState>{});
    s->owner = owner;
    s->ownerToken = owner->LifeTokenPtr();
    s->startFrame = Time::frameCount();
    S().all.push_back(s);
    auto& byOwner = S().byOwner;
    if (byOwner.size() >= kOwnerSweepAt && !byOwner.count(owner))
        std::erase_if(byOwner, [](const auto& entry) { return entry.second.empty(); });
    byOwner[owner].push_back(s);
    return s;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return blockpool::Allocate(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    blockpool::Free(frame, size);
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in routine: ") + e.what());
    } catch (...) {
        Log::Error("Exception in routine");
    }
}

void Routines::BeginWait(RoutineState* s, WaitKind kind) {
    s->wait = kind;
    s->startFrame = Time::frameCount();
}

RoutineHandle Routines::Start(Component* owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    if (!owner || !owner->isActiveAndEnabled()) {
        Log::Warning("Routine could not be started because " +
                     std::string(owner && owner->gameObject() ? "'" + owner->gameObject()->name() + "'" : "its owner") +
                     " is inactive");
        h.destroy();
        return {};
    }
    auto s = Register(owner);
    s->handle = h;
    h.promise().state = s.get();
    Resume(s);
    return RoutineHandle(s);
}

RoutineHandle Routines::StartInvoke(Component* owner, std::string name, float seconds, std::function<void()> fn,
                                    bool realtime) {
    if (!owner || !owner->isActiveAndEnabled()) {
        Log::Warning("Delayed call '" + name + "' could not be started on an inactive object");
        return {};
    }
    auto s = Register(owner);
    s->invokeName = std::move(name);
    s->invokeFn = std::move(fn);
    s->invokeRealtime = realtime;
    s->wait = WaitKind::Invoke;
    s->until = (realtime ? Time::realtimeSinceStartupAsDouble() : Time::timeAsDouble()) + std::max(0.0f, seconds);
    return RoutineHandle(s);
}

void Routines::Stop(const RoutineHandle& handle) {
    if (auto s = handle.state().lock()) StopState(s);
}

void Routines::StopAll(Component* owner) {
    auto it = S().byOwner.find(owner);
    if (it == S().byOwner.end() || it->second.empty()) return;
    auto& stopping = S().stopping;
    const size_t base = stopping.size();
    stopping.insert(stopping.end(), it->second.begin(), it->second.end());
    for (size_t i = base; i < stopping.size(); ++i) {
        auto s = stopping[i];  // nested stops may grow the list
        StopState(s);
    }
    stopping.resize(base);
}

void Routines::CancelInvoke(Component* owner, std::string_view name) {
    auto it = S().byOwner.find(owner);
    if (it == S().byOwner.end() || it->second.empty()) return;
    auto& stopping = S().stopping;
    const size_t base = stopping.size();
    stopping.insert(stopping.end(), it->second.begin(), it->second.end());
    for (size_t i = base; i < stopping.size(); ++i) {
        auto s = stopping[i];
        if (s->wait == WaitKind::Invoke && (name.empty() || s->invokeName == name)) StopState(s);
    }
    stopping.resize(base);
}

bool Routines::IsInvoking(const Component* owner, std::string_view name) {
    auto it = S().byOwner.find(owner);
    if (it == S().byOwner.end()) return false;
    for (auto& s : it->second)
        if (!s->done && s->wait == WaitKind::Invoke && s->invokeName == name) return true;
    return false;
}

int Routines::CountFor(const Component* owner) {
    auto it = S().byOwner.find(owner);
    if (it == S().byOwner.end()) return 0;
    int n = 0;
    for (auto& s : it->second) n += s->done ? 0 : 1;
    return n;
}

int Routines::ActiveCount() {
    int n = 0;
    for (auto& s : S().all) n += s->done ? 0 : 1;
    return n;
}

void Routines::RunPhase() {
    auto& all = S().all;
    size_t n = all.size();
    for (size_t i = 0; i < n && i < all.size(); ++i) {
        auto s = all[i];
        if (s->done || s->running) continue;
        if (Ready(*s)) Resume(s);
    }
    if (S().dirty) {
        std::erase_if(all, [](const std::shared_ptr<RoutineState>& p) { return p->done; });
        S().dirty = false;
    }
}

void Routines::RunEndOfFrame() {
    auto& all = S().all;
    size_t n = all.size();
    for (size_t i = 0; i < n && i < all.size(); ++i) {
        auto s = all[i];
        if (!s->done && !s->running && s->wait == WaitKind::EndOfFrame) Resume(s);
    }
}

void Routines::Reset() {
    auto all = S().all;
    for (auto& s : all) StopState(s);
    S().all.clear();
    S().byOwner.clear();
    S().dirty = false;
}

// --- waits -----------------------------------------------------------------------------

void NextFrame::await_suspend(Routine::Handle h) const { Routines::BeginWait(h.promise().state, WaitKind::NextFrame); }

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    Routines::BeginWait(h.promise().state, WaitKind::EndOfFrame);
    h.promise().state->startFrame = -1;  // may run this very frame
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().state;
    Routines::BeginWait(s, WaitKind::GameTime);
    s->until = Time::timeAsDouble() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().state;
    Routines::BeginWait(s, WaitKind::RealTime);
    s->until = Time::realtimeSinceStartupAsDouble() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto* s = h.promise().state;
    s->predicate = std::move(predicate);
    Routines::BeginWait(s, WaitKind::Until);
}

void WaitWhile::await_suspend(Routine::Handle h) {
    auto* s = h.promise().state;
    s->predicate = std::move(predicate);
    Routines::BeginWait(s, WaitKind::While);
}

bool detail::ChildRoutineAwaiter::await_suspend(Routine::Handle parent) {
    RoutineState* ps = parent.promise().state;
    RoutineHandle ch = Routines::Start(ps->owner, std::move(child));
    auto cs = ch.state().lock();
    if (!cs || cs->done) return false;  // finished at once: carry on
    // Find the parent's shared state to link both ways.
    for (auto& p : S().byOwner[ps->owner])
        if (p.get() == ps) cs->parent = p;
    ps->child = cs;
    Routines::BeginWait(ps, WaitKind::Child);
    return true;
}

}  // namespace engine
