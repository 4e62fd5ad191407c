/*
 * A shared state block joins the two sides of a task. A coroutine's promise or a
 * TaskCompletionSource writes the value or error into it and finishes it, and Task handles read
 * it. Awaiting an unfinished task stores the coroutine's resume as a continuation, which finishing
 * posts to the main thread; the resumed coroutine then takes the value or gets the error as an
 * exception. The state has no lock, so completing and registering must stay on one thread.
 */
#pragma once
// Main-thread tasks.
//
// Task<T> is both the handle to an asynchronous result and a coroutine type
// (an async function returns Task<T> and may co_await other tasks). Coroutine
// bodies start at once and run on the main thread; every continuation is
// posted to the main-thread queue, never run inline by the completer.
// A failure (exception or SetError) marks the task faulted; a faulted task
// that nobody observes is logged.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/MainThread.h"

namespace engine {

namespace detail {

// The part of the state that does not depend on the result type. It goes from pending to completed
// once, and a failure counts as completed too.
struct TaskStateBase {
    bool completed = false;
    bool faulted = false;
    bool observed = false;
    bool hasFirst = false;
    std::string error;
    // Nearly every task has one waiter: it needs no list of its own.
    std::function<void()> firstContinuation;
    // Second and later waiters, in order of registration.
    std::vector<std::function<void()>> continuations;

    virtual ~TaskStateBase();
    // Completed is set first, so a later registration is posted at once instead of being stored
    // where nothing would pick it up. With waiters A, B and C, A sits in the single slot and B and
    // C in the list, and they are posted in that order.
    void Finish() {
        completed = true;
        if (hasFirst) {
            hasFirst = false;
            auto first = std::move(firstContinuation);
            firstContinuation = nullptr;
            MainThread::Post(std::move(first));
        }
        if (continuations.empty()) return;
        auto conts = std::move(continuations);
        continuations.clear();
        for (auto& c : conts) MainThread::Post(std::move(c));
    }
    // The fault and its message must be in place before Finish lets waiters go.
    void Fail(std::string message) {
        faulted = true;
        error = std::move(message);
        Finish();
    }
    void OnCompleted(std::function<void()> fn) {
        observed = true;
        if (completed) {
            MainThread::Post(std::move(fn));
        } else if (!hasFirst && continuations.empty()) {
            firstContinuation = std::move(fn);
            hasFirst = true;
        } else {
            continuations.push_back(std::move(fn));
        }
    }
};

template <class T>
struct TaskState : TaskStateBase {
    // Empty while pending and after a failure.
    std::optional<T> value;
};

template <>
struct TaskState<void> : TaskStateBase {};

void ReportTaskFailure(const std::string& message);

// States come from the block pool: a warm game that asks and answers (the
// connection probe, saves) recycles them.
template <class T>
std::shared_ptr<TaskState<T>> NewTaskState() {
    return std::allocate_shared<TaskState<T>>(blockpool::Allocator<TaskState<T>>{});
}

}  // namespace detail

// Lets a promise tell an error passed up by an awaited task from one thrown in its own body.
class TaskFaultedBase : public std::exception {};

class TaskFaulted : public TaskFaultedBase {
public:
    explicit TaskFaulted(std::string m) : message_(std::move(m)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};



template <class T = void>
class Task;

namespace detail {

template <class T>
struct TaskPromiseBase {
    // Shared with the handles, so the result outlives the coroutine frame.
    std::shared_ptr<TaskState<T>> state = NewTaskState<T>();
    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame frees itself when the body ends, so a coroutine handle must not be used after
    // that.
    std::suspend_never final_suspend() noexcept { return {}; }
    // Rethrows the current exception to sort it by type; the TaskFaultedBase handler must come
    // before its base, std::exception. If A awaits B and B throws "x", B fails and reports "x",
    // then A fails with the same text and reports nothing.
    void unhandled_exception() noexcept {
        // Kept for anything thrown that is not a std::exception.
        std::string msg = "unknown error";
        bool fromAwaitedTask = false;
        try {
            throw;
        } catch (const TaskFaultedBase& e) {
            msg = e.what();
            fromAwaitedTask = true;
        } catch (const std::exception& e) {
            msg = e.what();
        } catch (...) {
        }
        state->Fail(msg);
        // A failure passed up from an awaited task was reported where it began.
        if (!fromAwaitedTask) ReportTaskFailure(msg);
    }
};

}  // namespace detail

template <class T>
class Task {
public:
    using State = detail::TaskState<T>;

    struct promise_type : detail::TaskPromiseBase<T> {
        Task get_return_object() { return Task(this->state); }
        template <class U>
        void return_value(U&& v) {
            // Stored before Finish, because waiters read the value without checking that it is
            // there.
            this->state->value.emplace(std::forward<U>(v));
            this->state->Finish();
        }
    };

    // A task without state: the Is queries return false and Result gives a default value, but
    // Error, OnCompleted and co_await need a state.
    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

    static Task FromResult(T value) {
        auto s = detail::NewTaskState<T>();
        s->value.emplace(std::move(value));
        // Set directly, as nobody can be waiting on a state just made.
        s->completed = true;
        return Task(s);
    }

    bool Valid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const { return state_ && state_->completed; }
    bool IsFaulted() const { return state_ && state_->faulted; }
    bool IsCompletedSuccessfully() const { return IsCompleted() && !IsFaulted(); }
    const std::string& Error() const { return state_->error; }
    // The value of a successful task; a default value otherwise.
    T Result() const {
        if (state_ && state_->value) return *state_->value;
        return T{};
    }
    void OnCompleted(std::function<void()> fn) const { state_->OnCompleted(std::move(fn)); }
    const std::shared_ptr<State>& state() const { return state_; }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> s;
            // A finished task is read on the spot, with no trip through the queue.
            bool await_ready() const noexcept { return s->completed; }
            void await_suspend(std::coroutine_handle<> h) const {
                // The awaiter lives in the suspended frame and keeps the state alive through its
                // own pointer.
                s->OnCompleted([h] { h.resume(); });
            }
            T await_resume() const {
                s->observed = true;
                if (s->faulted) throw TaskFaulted(s->error);
                // Copied, since other waiters may read the same state.
                return *s->value;
            }
        };
        return Awaiter{state_};
    }

private:
    std::shared_ptr<State> state_;
};

// Without a value to carry, the promise has return_void, which may not stand beside return_value
// in one promise type.
template <>
class Task<void> {
public:
    using State = detail::TaskState<void>;

    struct promise_type : detail::TaskPromiseBase<void> {
        Task get_return_object() { return Task(this->state); }
        void return_void() { this->state->Finish(); }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

    static Task Completed() {
        auto s = detail::NewTaskState<void>();
        s->completed = true;
        return Task(s);
    }

    bool Valid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const { return state_ && state_->completed; }
    bool IsFaulted() const { return state_ && state_->faulted; }
    bool IsCompletedSuccessfully() const { return IsCompleted() && !IsFaulted(); }
    const std::string& Error() const { return state_->error; }
    void OnCompleted(std::function<void()> fn) const { state_->OnCompleted(std::move(fn)); }
    const std::shared_ptr<State>& state() const { return state_; }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> s;
            bool await_ready() const noexcept { return s->completed; }
            void await_suspend(std::coroutine_handle<> h) const {
                s->OnCompleted([h] { h.resume(); });
            }
            void await_resume() const {
                s->observed = true;
                if (s->faulted) throw TaskFaulted(s->error);
            }
        };
        return Awaiter{state_};
    }

private:
    std::shared_ptr<State> state_;
};

// The producer side of a task. Completing it schedules the continuations.
template <class T = void>
class TaskCompletionSource {
public:
    // Made up front, so tasks handed out before and after completion share one state.
    TaskCompletionSource() : state_(detail::NewTaskState<T>()) {}
    Task<T> GetTask() const { return Task<T>(state_); }
    bool IsCompleted() const { return state_->completed; }

    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    bool TrySetResult(U value) {
        // The first completion wins: after TrySetResult(1), TrySetError returns false and the
        // value stays 1.
        if (state_->completed) return false;
        state_->value.emplace(std::move(value));
        state_->Finish();
        return true;
    }
    bool TrySetError(std::string message) {
        if (state_->completed) return false;
        state_->Fail(std::move(message));
        return true;
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

// Separate because a setter cannot take a void parameter.
template <>
class TaskCompletionSource<void> {
public:
    TaskCompletionSource() : state_(detail::NewTaskState<void>()) {}
    Task<void> GetTask() const { return Task<void>(state_); }
    bool IsCompleted() const { return state_->completed; }
    bool TrySetResult() {
        if (state_->completed) return false;
        state_->Finish();
        return true;
    }
    bool TrySetError(std::string message) {
        if (state_->completed) return false;
        state_->Fail(std::move(message));
        return true;
    }

private:
    std::shared_ptr<detail::TaskState<void>> state_;
};

// Where failures inside async work go (logged by default).
void SetTaskFailureHandler(std::function<void(const std::string&)> handler);

}  // namespace engine
