#pragma once
// Value tweens and sequences.
//
//   engine::Tween::To([this] { return alpha_; }, [this](float a) { alpha_ = a; }, 0.0f, 0.25f)
//       .SetEase(engine::Ease::InQuad).SetDelay(0.5f).SetUpdate(true).SetTarget(this)
//       .OnComplete([this] { Hide(); });
//
//   auto seq = engine::Sequence::Create();
//   seq.Append(engine::Tweens::Scale(t, 1.3f, 0.1f).SetEase(engine::Ease::OutBack))
//      .Join(engine::Tweens::PunchRotation(t, {0, 0, 3}, 0.2f, 4, 0.5f))
//      .AppendInterval(0.1f)
//      .AppendCallback([] { ... });
//
// Rules:
// - Tweens start on their own and advance in the Tweens phase of the frame
//   (after routines, before animators and LateUpdate), by scaled time unless
//   SetUpdate(true) asks for unscaled time. A tween made during that phase
//   first advances in the next frame; a zero-length tween applies its end
//   value in the next update, never inside the call that made it.
// - The start value is read from the getter when the delay has passed.
// - Default ease is OutQuad (sequences default to Linear over their timeline).
// - A tween with a target (SetTarget, and every bound helper in Tweens.h)
//   dies silently once the target is destroyed: no setter call, no callback.
// - Loops: SetLoops(n) plays n cycles, -1 forever; Yoyo plays every second
//   cycle backwards. OnComplete fires once, after the last cycle.
// - Inside a sequence a tween is driven by the sequence: its own delay and
//   finite loops count towards its length (infinite loops become one), its
//   update mode is ignored and it cannot be killed on its own.
// - SetShownOnly marks an endless loop that only a screen reads (a pointer's
//   bob, an arrow's pulse): a headless step leaves it where it is. A tween
//   with an end or a callback runs headless as ever.
// - Punch and shake tweens add their offset to the current value each frame
//   and end where they began, so several can run on one value at once.
// - A large delta runs a sequence through every boundary in time order, so
//   each callback fires once and in order even when hours pass in one frame.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

namespace detail {
class TweenCore;
class SequenceCore;

// A tween's start, update or complete call. A closure sits in the callback's own
// pooled block: one holding a few Refs is too large for std::function's buffer
// and would take a heap block for every tween made.
class TweenCallback {
public:
    virtual ~TweenCallback() = default;
    virtual void Call() = 0;
};

template <class F>
class TweenCallbackOf final : public TweenCallback {
public:
    explicit TweenCallbackOf(F f) : f_(std::move(f)) {}
    void Call() override { f_(); }

private:
    F f_;
};

template <class F>
inline constexpr bool kIsStdFunction = false;
template <class Sig>
inline constexpr bool kIsStdFunction<std::function<Sig>> = true;

// Closures go inline; std::function, function pointers and nullptr keep the
// std::function path, which knows an empty one.
template <class F>
concept InlineCallback = std::is_class_v<std::decay_t<F>> && !kIsStdFunction<std::decay_t<F>> &&
                         std::is_invocable_v<std::decay_t<F>&>;

template <class F>
std::shared_ptr<TweenCallback> MakeCallback(F&& f) {
    using C = TweenCallbackOf<std::decay_t<F>>;
    return std::allocate_shared<C>(blockpool::Allocator<C>{}, std::forward<F>(f));
}
}  // namespace detail

class Transform;

// Handle to a tween. Copies share it; a finished or killed tween's handle
// stays valid and reads as inactive, and every call on it does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // Not yet completed or killed.
    bool IsActive() const;
    // Active and past its delay.
    bool IsPlaying() const;
    bool IsComplete() const;
    // One cycle (false) or delay plus every cycle (true); negative when infinite.
    float Duration(bool includeLoops = true) const;
    // Seconds advanced so far, delay included.
    float Elapsed() const;
    // Stops the tween; with complete, first jumps to the end and fires OnComplete.
    void Kill(bool complete = false) const;
    // Jumps to the end (the end of the first cycle when looping forever) and kills.
    void Complete() const { Kill(true); }

    const std::weak_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    void SetEaseImpl(Ease e, EaseParams p) const;
    void SetDelayImpl(float s) const;
    void SetLoopsImpl(int loops, LoopType type) const;
    void SetUpdateImpl(bool unscaled) const;
    void SetTargetImpl(const Object* target) const;
    void SetIdImpl(std::string id) const;
    void SetShownOnlyImpl() const;
    void OnStartImpl(std::function<void()> fn) const;
    void OnUpdateImpl(std::function<void()> fn) const;
    void OnCompleteImpl(std::function<void()> fn) const;
    enum class CallbackSlot { Start, Update, Complete };
    void SetCallbackImpl(CallbackSlot slot, std::shared_ptr<detail::TweenCallback> fn) const;

    std::weak_ptr<detail::TweenCore> core_;
};

// The fluent setters shared by tweens and sequences.
template <class Self>
class TweenOps : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    Self& SetEase(Ease e) { return Do([&] { SetEaseImpl(e, {}); }); }
    // Back eases: the overshoot.
    Self& SetEase(Ease e, float overshoot) {
        EaseParams p;
        p.overshoot = overshoot;
        return Do([&] { SetEaseImpl(e, p); });
    }
    // Elastic eases: amplitude and period.
    Self& SetEase(Ease e, float amplitude, float period) {
        EaseParams p;
        p.amplitude = amplitude;
        p.period = period;
        return Do([&] { SetEaseImpl(e, p); });
    }
    Self& SetDelay(float seconds) { return Do([&] { SetDelayImpl(seconds); }); }
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { return Do([&] { SetLoopsImpl(loops, type); }); }
    // true: advance by unscaled (real) time, so it runs at time scale 0.
    Self& SetUpdate(bool unscaledTime) { return Do([&] { SetUpdateImpl(unscaledTime); }); }
    // Kill(target) finds it; it dies silently when the target is destroyed.
    Self& SetTarget(const Object* target) { return Do([&] { SetTargetImpl(target); }); }
    Self& SetId(std::string id) { return Do([&] { SetIdImpl(std::move(id)); }); }
    Self& SetShownOnly() { return Do([&] { SetShownOnlyImpl(); }); }
    Self& OnStart(std::function<void()> fn) { return Do([&] { OnStartImpl(std::move(fn)); }); }
    Self& OnUpdate(std::function<void()> fn) { return Do([&] { OnUpdateImpl(std::move(fn)); }); }
    Self& OnComplete(std::function<void()> fn) { return Do([&] { OnCompleteImpl(std::move(fn)); }); }
    template <detail::InlineCallback F>
    Self& OnStart(F&& fn) {
        return SetCallback(CallbackSlot::Start, std::forward<F>(fn));
    }
    template <detail::InlineCallback F>
    Self& OnUpdate(F&& fn) {
        return SetCallback(CallbackSlot::Update, std::forward<F>(fn));
    }
    template <detail::InlineCallback F>
    Self& OnComplete(F&& fn) {
        return SetCallback(CallbackSlot::Complete, std::forward<F>(fn));
    }

private:
    using CallbackSlot = TweenHandle::CallbackSlot;
    template <class F>
    Self& SetCallback(CallbackSlot slot, F&& fn) {
        if (!core_.expired()) SetCallbackImpl(slot, detail::MakeCallback(std::forward<F>(fn)));
        return static_cast<Self&>(*this);
    }
    template <class F>
    Self& Do(F&& f) {
        f();
        return static_cast<Self&>(*this);
    }
};

template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                                   std::is_same_v<T, Vector3> || std::is_same_v<T, Color>;

class Tween : public TweenOps<Tween> {
public:
    using TweenOps<Tween>::TweenOps;
    using TweenHandle::Kill;

    // Tweens a float, Vector2, Vector3 or Color from its value at start to end.
    template <class Get, class Set, class T = std::decay_t<std::invoke_result_t<Get&>>>
    static Tween To(Get getter, Set setter, std::type_identity_t<T> end, float duration) {
        static_assert(kTweenable<T>, "tweens animate float, Vector2, Vector3 or Color");
        return Make<T>(std::function<T()>(std::move(getter)), std::function<void(T)>(std::move(setter)), end,
                       duration);
    }

    // Swings the value out by punch and back, vibrato times, ending where it
    // began. Elasticity 0..1 scales the swings past the start (0: none).
    static Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
                       float duration, int vibrato = 10, float elasticity = 1.0f);

    // Jitters the value by up to strength per axis, about vibrato times a
    // second, and ends where it began. Randomness (0..180 degrees) bends each
    // swing away from straight back-and-forth; fullyRandom picks every
    // direction afresh. fadeOut shrinks the swings to nothing over the run.
    // With strength on one axis only it swings from side to side on it;
    // otherwise the z axis swings with y.
    static Tween Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float duration,
                       Vector3 strength, int vibrato = 10, float randomness = 90, bool fadeOut = true,
                       bool fullyRandom = false);

    // Moves along a Catmull-Rom curve through the points (the first is the
    // start) at even speed; resolution is samples per span for the length table.
    static Tween Path(std::function<void(Vector3)> setter, const std::vector<Vector3>& points, float duration,
                      int resolution = 10);
    static Tween Path(std::function<void(Vector3)> setter, std::initializer_list<Vector3> points, float duration,
                      int resolution = 10);

    // Kills tweens whose target is this object (top-level ones; tweens inside
    // a sequence go with the sequence). Returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int KillById(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    static bool IsTweeningId(std::string_view id);
    static int ActiveCount();

    // The frame hook calls this; tests may call it with any deltas.
    static void Update(float scaledDelta, float unscaledDelta);
    // Drops every tween without callbacks (engine reset).
    static void Reset();

private:
    template <class T>
    static Tween Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration);
    static Tween MakePath(std::function<void(Vector3)> setter, const Vector3* points, size_t count, float duration,
                          int resolution);
};

extern template Tween Tween::Make<float>(std::function<float()>, std::function<void(float)>, float, float);
extern template Tween Tween::Make<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
extern template Tween Tween::Make<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
extern template Tween Tween::Make<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

// A timeline of tweens, intervals and callbacks; itself a tween.
class Sequence : public TweenOps<Sequence> {
public:
    using TweenOps<Sequence>::TweenOps;

    static Sequence Create();

    // At the current end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    // At the start time of the last thing added.
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atTime, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

    operator Tween() const { return Tween(core_); }  // NOLINT: a sequence is a tween

private:
    std::shared_ptr<detail::SequenceCore> Lock() const;
};

}  // namespace engine
