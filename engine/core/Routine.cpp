#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/BlockPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// The scheduler's access to an owner's list of routines.
struct detail::RoutineBook {
    static auto& Of(Component* owner) { return owner->routines_; }
};

namespace {

struct Scheduler {
    // In start order. The sweep lets go of the routines that ended and leaves holes (null)
    // in their places, closing them up once they are a quarter of the list: a step that
    // ends a few routines of a crowded field does not move (and touch) every later one.
    std::vector<std::shared_ptr<RoutineState>> all;
    // Beside each routine of `all`: the game time and the real time before which it cannot
    // be ready (-inf: look at it every frame; an ended one, and a hole, is never ready) and
    // whether it ended, so the walk passes the routines that sleep on a clock, and the holes,
    // with one look at this list.
    struct Due {
        double notBefore;
        double realNotBefore;
        bool done;
    };
    uint64_t resets = 0;  // a walk stops once the list it walks was let go
    std::vector<Due> due;
    // Places in `all` of the routines that ended since the last sweep.
    std::vector<uint32_t> ended;
    size_t holes = 0;
    // Routines being stopped by owner; stops nest through coroutine destructors.
    // The states stay owned by `all` until the routine phase sweeps them.
    std::vector<RoutineState*> stopping;
    bool dirty = false;
    // Some routine may wait for the end of the frame: only then is it walked.
    bool endOfFrameWaits = false;
    // While a walk runs, `all` keeps every state it may resume alive (resuming takes no
    // reference of its own): the sweep waits for the outermost walk, and a reset from
    // inside one leaves its states here until that walk is over.
    int walking = 0;
    std::vector<std::shared_ptr<RoutineState>> resetDuringWalk;
};

// Never destroyed: components freed at exit still tell their routines they are gone.
Scheduler& S() {
    static Scheduler* s = new Scheduler;
    return *s;
}

// Marks a walk of `all`.
struct Walk {
    Walk() { ++S().walking; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        if (--S().walking == 0 && !S().resetDuringWalk.empty()) S().resetDuringWalk.clear();
    }
};

void DestroyFrame(RoutineState* s) {
    if (s->handle) {
        auto h = s->handle;
        s->handle = nullptr;
        h.destroy();
    }
}

Scheduler::Due* DueOf(RoutineState* s) {
    auto& sc = S();
    if (s->slot >= sc.all.size() || sc.all[s->slot].get() != s) return nullptr;
    return &sc.due[s->slot];
}

// Follows every change of a routine's wait (kind or time) and its end.
void Reschedule(RoutineState* s) {
    if (Scheduler::Due* d = DueOf(s)) {
        constexpr double kInf = std::numeric_limits<double>::infinity();
        const bool onGameTime = s->wait == WaitKind::GameTime || (s->wait == WaitKind::Invoke && !s->invokeRealtime);
        const bool onRealTime = s->wait == WaitKind::RealTime || (s->wait == WaitKind::Invoke && s->invokeRealtime);
        d->notBefore = s->done ? kInf : onGameTime ? s->until : -kInf;
        d->realNotBefore = !s->done && onRealTime ? s->until : -kInf;
        if (s->done && !d->done) S().ended.push_back(s->slot);
        d->done = s->done;
    }
}

// An owner's first room for its routines: eight fill the smallest pool block.
constexpr size_t kFirstRoom = 8;

void Forget(RoutineState* s) {
    Reschedule(s);
    if (s->listed) {
        auto& owned = detail::RoutineBook::Of(s->owner);
        std::erase(owned, s);
        // The first room goes back to the pool, for a pooled copy starting its first routine;
        // a list that had to grow belongs to a busy owner and stays.
        if (owned.empty() && owned.capacity() <= kFirstRoom) std::remove_reference_t<decltype(owned)>().swap(owned);
        s->listed = false;
    }
    S().dirty = true;
}

void StopState(RoutineState* s) {
    if (s->done) return;
    s->done = true;
    if (s->child) StopState(s->child.get());
    if (s->running)
        s->stopRequested = true;  // destroyed once it suspends
    else
        DestroyFrame(s);
    Forget(s);
}

void Resume(RoutineState* s);

void Finish(RoutineState* s) {
    s->done = true;
    DestroyFrame(s);
    Forget(s);
    // A parent waiting on this routine continues at once.
    if (auto parent = s->parent.lock()) {
        if (!parent->done && parent->wait == WaitKind::Child && parent->child.get() == s) {
            parent->child.reset();
            parent->wait = WaitKind::None;
            Resume(parent.get());
        }
    }
}

// The caller keeps the state alive (a walk of `all`, or a reference of its own): the
// routine may end, and the lists move, while it runs.
void Resume(RoutineState* s) {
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
            Log::Error(std::string("Exception in delayed call '") + std::string(s->invokeName.view()) + "': " + e.what());
        }
        return;
    }
    s->wait = WaitKind::None;
    s->predicate = nullptr;
    s->task.reset();
    Reschedule(s);
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->stopRequested) {
        DestroyFrame(s);
        return;
    }
    if (s->handle && s->handle.done()) Finish(s);
}

// Lets go of the routines that ended, in the order of their places (as closing the list
// up at once did), and closes the holes once they are a quarter of the list.
void Sweep() {
    auto& sc = S();
    auto& all = sc.all;
    auto& due = sc.due;
    std::sort(sc.ended.begin(), sc.ended.end());
    for (size_t k = 0; k < sc.ended.size(); ++k) {  // a state's end may end more
        const uint32_t i = sc.ended[k];
        if (i < all.size() && all[i]) {
            all[i].reset();
            ++sc.holes;
        }
    }
    sc.ended.clear();
    sc.dirty = false;
    if (sc.holes * 4 <= all.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i]) continue;
        if (kept != i) {
            all[kept] = std::move(all[i]);
            due[kept] = due[i];
            all[kept]->slot = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    all.resize(kept);
    due.resize(kept);
    sc.holes = 0;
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
    // From the block pool: a kill burst on a crowded field ends more routines at once
    // than a list of its own kept, and the next steps started as many again.
    auto s = std::allocate_shared<RoutineState>(blockpool::Allocator<RoutineState>{});
    s->owner = owner;
    s->ownerToken = owner->LifeTokenPtr();
    s->startFrame = Time::frameCount();
    s->slot = static_cast<uint32_t>(S().all.size());
    S().all.push_back(s);
    S().due.push_back({-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), false});
    auto& owned = detail::RoutineBook::Of(owner);
    // Room for a few at the first: a projectile's hit routine joins its lifetime one.
    if (owned.capacity() == 0) owned.reserve(kFirstRoom);
    owned.push_back(s.get());
    s->listed = true;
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
    if (kind == WaitKind::EndOfFrame) S().endOfFrameWaits = true;
    Reschedule(s);
}

void Routines::ForgetOwner(Component* owner) {
    for (RoutineState* s : owner->routines_) s->listed = false;
    owner->routines_.clear();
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
    Resume(s.get());
    return RoutineHandle(s);
}

RoutineHandle Routines::StartInvoke(Component* owner, std::string_view name, float seconds, std::function<void()> fn,
                                    bool realtime) {
    if (!owner || !owner->isActiveAndEnabled()) {
        Log::Warning("Delayed call '" + std::string(name) + "' could not be started on an inactive object");
        return {};
    }
    auto s = Register(owner);
    s->invokeName.assign(name);
    s->invokeFn = std::move(fn);
    s->invokeRealtime = realtime;
    s->wait = WaitKind::Invoke;
    s->until = (realtime ? Time::realtimeSinceStartupAsDouble() : Time::timeAsDouble()) + std::max(0.0f, seconds);
    Reschedule(s.get());
    return RoutineHandle(s);
}

void Routines::Stop(const RoutineHandle& handle) {
    if (auto s = handle.state().lock()) StopState(s.get());
}

void Routines::StopAll(Component* owner) {
    if (owner->routines_.empty()) return;
    auto& stopping = S().stopping;
    const size_t base = stopping.size();
    stopping.insert(stopping.end(), owner->routines_.begin(), owner->routines_.end());
    for (size_t i = base; i < stopping.size(); ++i) StopState(stopping[i]);  // nested stops may grow the list
    stopping.resize(base);
}

void Routines::CancelInvoke(Component* owner, std::string_view name) {
    if (owner->routines_.empty()) return;
    auto& stopping = S().stopping;
    const size_t base = stopping.size();
    stopping.insert(stopping.end(), owner->routines_.begin(), owner->routines_.end());
    for (size_t i = base; i < stopping.size(); ++i) {
        RoutineState* s = stopping[i];
        if (s->wait == WaitKind::Invoke && (name.empty() || s->invokeName.view() == name)) StopState(s);
    }
    stopping.resize(base);
}

bool Routines::IsInvoking(const Component* owner, std::string_view name) {
    for (const RoutineState* s : owner->routines_)
        if (!s->done && s->wait == WaitKind::Invoke && s->invokeName.view() == name) return true;
    return false;
}

int Routines::CountFor(const Component* owner) {
    int n = 0;
    for (const RoutineState* s : owner->routines_) n += s->done ? 0 : 1;
    return n;
}

int Routines::ActiveCount() {
    int n = 0;
    for (auto& s : S().all) n += s && !s->done ? 1 : 0;
    return n;
}

void Routines::RunPhase() {
    auto& sc = S();
    auto& all = sc.all;
    auto& due = sc.due;
    const size_t n = all.size();
    {
        Walk walk;  // a predicate or a routine may run anything
        // Only a reset lets go of the lists while they are walked (the sweep waits, new
        // routines go at the end): a walk looks for one after each call.
        const uint64_t resets = sc.resets;
        for (size_t i = 0; i < n; ++i) {
            const Scheduler::Due& d = due[i];
            if (Time::timeAsDouble() < d.notBefore || Time::realtimeSinceStartupAsDouble() < d.realNotBefore || d.done)
                continue;
            RoutineState* s = all[i].get();
            if (s->done || s->running) continue;
            if (Ready(*s)) Resume(s);
            if (sc.resets != resets) break;
        }
    }
    if (sc.dirty && sc.walking == 0) Sweep();
}

void Routines::RunEndOfFrame() {
    if (!S().endOfFrameWaits) return;
    auto& all = S().all;
    size_t n = all.size();
    {
        Walk walk;
        for (size_t i = 0; i < n && i < all.size(); ++i) {
            RoutineState* s = all[i].get();
            if (s && !s->done && !s->running && s->wait == WaitKind::EndOfFrame) Resume(s);
        }
    }
    S().endOfFrameWaits = std::any_of(all.begin(), all.end(), [](const std::shared_ptr<RoutineState>& s) {
        return s && !s->done && s->wait == WaitKind::EndOfFrame;
    });
}

void Routines::Reset() {
    auto all = S().all;
    for (auto& s : all)
        if (s) StopState(s.get());
    S().all.clear();
    S().due.clear();
    ++S().resets;
    S().ended.clear();
    S().holes = 0;
    if (S().walking > 0) S().resetDuringWalk.insert(S().resetDuringWalk.end(), all.begin(), all.end());
    S().dirty = false;
    S().endOfFrameWaits = false;
}

// --- waits -----------------------------------------------------------------------------

void NextFrame::await_suspend(Routine::Handle h) const { Routines::BeginWait(h.promise().state, WaitKind::NextFrame); }

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    Routines::BeginWait(h.promise().state, WaitKind::EndOfFrame);
    h.promise().state->startFrame = -1;  // may run this very frame
}

// The time first: the wait is scheduled at it.
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().state;
    s->until = Time::timeAsDouble() + seconds;
    Routines::BeginWait(s, WaitKind::GameTime);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().state;
    s->until = Time::realtimeSinceStartupAsDouble() + seconds;
    Routines::BeginWait(s, WaitKind::RealTime);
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
    // Linked both ways while the parent still runs (a stopped one is no longer its owner's).
    if (ps->listed) cs->parent = ps->weak_from_this();
    ps->child = cs;
    Routines::BeginWait(ps, WaitKind::Child);
    return true;
}

}  // namespace engine
