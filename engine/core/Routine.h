#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the frame
// loop's routine phase.
//
//   engine::Routine Spawner::Run(int waves) {          // a member function
//       co_await engine::WaitForSeconds(1.5f);           // game time
//       co_await engine::NextFrame{};
//       co_await engine::WaitUntil([this] { return ready_; });
//       co_await Child(3);                               // another routine
//       bool ok = co_await SomeTask();                   // a Task<bool>
//   }
//   StartRoutine(Run(5));
//
// Starting runs the body up to its first wait in the same call. Any wait,
// even of 0 s, resumes in a later frame. A routine ends when its component is
// disabled or destroyed; stopping destroys the coroutine frame.
// Write routines as member functions taking parameters by value; never make a
// capturing lambda a coroutine (g++ 12 miscompiles it).
#include <coroutine>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"

namespace engine {

enum class WaitKind { None, NextFrame, GameTime, RealTime, EndOfFrame, Until, While, Child, Task, Invoke };

// A delayed call's name, held inline up to 31 characters (the names are short
// literals): a call that schedules itself again every second touches no heap.
class InvokeName {
public:
    void assign(std::string_view name) {
        if (name.size() < sizeof(inline_)) {
            std::memcpy(inline_, name.data(), name.size());
            size_ = static_cast<uint8_t>(name.size());
            long_.reset();
        } else {
            long_ = std::make_unique<std::string>(name);
        }
    }
    std::string_view view() const { return long_ ? std::string_view(*long_) : std::string_view(inline_, size_); }

private:
    char inline_[31];
    uint8_t size_ = 0;
    std::unique_ptr<std::string> long_;
};

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerToken;
    WaitKind wait = WaitKind::None;
    double until = 0;
    int startFrame = 0;
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> child;
    std::weak_ptr<RoutineState> parent;
    std::shared_ptr<detail::TaskStateBase> task;
    InvokeName invokeName;
    std::function<void()> invokeFn;
    bool invokeRealtime = false;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
    bool listed = false;  // in its owner's list of routines
    uint32_t slot = UINT32_MAX;  // its place in the scheduler's list while it is there
};

class Routine {
public:
    struct promise_type {
        // Frames come from size-class free lists: a hit that starts a routine
        // touches the heap only until the lists are warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        template <class A>
        A&& await_transform(A&& a) {
            return std::forward<A>(a);
        }
        auto await_transform(Routine child);
        template <class T>
        auto await_transform(const Task<T>& task);
        template <class T>
        auto await_transform(Task<T>& task) {
            return await_transform(static_cast<const Task<T>&>(task));
        }
        template <class T>
        auto await_transform(Task<T>&& task) {
            return await_transform(static_cast<const Task<T>&>(task));
        }
        auto await_transform(const std::shared_ptr<AsyncOperation>& op);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_;
};

// The scheduler behind Component::StartRoutine.
class Routines {
public:
    static RoutineHandle Start(Component* owner, Routine routine);
    static RoutineHandle StartInvoke(Component* owner, std::string_view name, float seconds, std::function<void()> fn,
                                     bool realtime);
    static void Stop(const RoutineHandle& handle);
    static void StopAll(Component* owner);
    static void CancelInvoke(Component* owner, std::string_view name);  // empty name: all
    static bool IsInvoking(const Component* owner, std::string_view name);
    static int CountFor(const Component* owner);
    static int ActiveCount();
    static void RunPhase();
    static void RunEndOfFrame();
    static void Reset();
    // Used by waits: the state of the routine currently being set up or resumed.
    static void BeginWait(RoutineState* s, WaitKind kind);
    // Used by ~Component: routines that outlive their owner stop reaching into it.
    static void ForgetOwner(Component* owner);
};

// --- waits -----------------------------------------------------------------

struct RoutineWaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct NextFrame : RoutineWaitBase {
    void await_suspend(Routine::Handle h) const;
};

struct WaitForEndOfFrame : RoutineWaitBase {
    void await_suspend(Routine::Handle h) const;
};

struct WaitForSeconds : RoutineWaitBase {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const;
};

struct WaitForSecondsRealtime : RoutineWaitBase {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const;
};

struct WaitUntil : RoutineWaitBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h);
};

struct WaitWhile : RoutineWaitBase {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h);
};

// --- await_transform definitions ---------------------------------------------

namespace detail {

struct ChildRoutineAwaiter {
    Routine child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};

template <class T>
struct RoutineTaskAwaiter {
    Task<T> task;
    bool await_ready() const noexcept { return task.IsCompleted(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().state->task = task.state();
        Routines::BeginWait(h.promise().state, WaitKind::Task);
    }
    // Routines never throw on a failed task: they read a default value and can
    // ask the task itself whether it faulted.
    T await_resume() const {
        if (task.state()) task.state()->observed = true;
        if constexpr (!std::is_void_v<T>) return task.Result();
    }
};

struct AsyncOperationAwaiter {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(Routine::Handle h) const {
        auto o = op;
        h.promise().state->predicate = [o] { return o->isDone(); };
        Routines::BeginWait(h.promise().state, WaitKind::Until);
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

inline auto Routine::promise_type::await_transform(Routine child) { return detail::ChildRoutineAwaiter{std::move(child)}; }

template <class T>
auto Routine::promise_type::await_transform(const Task<T>& task) {
    return detail::RoutineTaskAwaiter<T>{task};
}

inline auto Routine::promise_type::await_transform(const std::shared_ptr<AsyncOperation>& op) {
    return detail::AsyncOperationAwaiter{op};
}

}  // namespace engine
