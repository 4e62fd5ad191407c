#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Scheduler {
    std::vector<std::shared_ptr<RoutineState>> all;
    std::unordered_map<const Component*, std::vector<std::shared_ptr<RoutineState>>> byOwner;
    bool dirty = false;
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
        if (it->second.empty()) S().byOwner.erase(it);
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
    auto s = std::make_shared<RoutineState>();
    s->owner = owner;
    s->ownerToken = owner->LifeTokenPtr();
    s->startFrame = Time::frameCount();
    S().all.push_back(s);
    S().byOwner[owner].push_back(s);
    return s;
}

}  // namespace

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
    if (it == S().byOwner.end()) return;
    auto list = it->second;
    for (auto& s : list) StopState(s);
}

void Routines::CancelInvoke(Component* owner, std::string_view name) {
    auto it = S().byOwner.find(owner);
    if (it == S().byOwner.end()) return;
    auto list = it->second;
    for (auto& s : list)
        if (s->wait == WaitKind::Invoke && (name.empty() || s->invokeName == name)) StopState(s);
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
