/*
 * Runs timed changes of values: factories build a core, Register lists it, and Update advances
 * listed cores by calling Goto with a new elapsed time, which works out cycle and eased progress
 * for Apply. Handles hold weak references, so the list, or the sequence a core was added to, keeps
 * it alive. A sequence drives its children through the same Goto. Settings other than callbacks
 * must be made before the first Goto, which locks them. Killed and nested cores are flagged at
 * once and swept out later, so callbacks can kill or create tweens during an update.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/IdTable.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {
// Tween records come from the block pool: effects make several per hit.
template <class Core>
std::shared_ptr<Core> MakeCore() {
    // One allocation holds the core and its reference counts, so a handle's weak reference can
    // keep the block taken after the core itself is destroyed.
    return std::allocate_shared<Core>(blockpool::Allocator<Core>{});
}
// Sequence callbacks.
std::shared_ptr<std::function<void()>> Share(std::function<void()> fn) {
    return std::allocate_shared<std::function<void()>>(blockpool::Allocator<std::function<void()>>{}, std::move(fn));
}
}  // namespace

namespace detail {

// Timing shared by the tween kinds below. A subclass supplies Apply, which turns eased progress
// into an effect, and may use Startup to read values once the delay has passed. During play the
// state flags go up and stay up, except completed, which a step back clears.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    Ease ease = Ease::OutQuad;
    EaseParams easeParams;
    float delay = 0;
    float duration = 0;  // one cycle
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool hasTarget = false;
    int targetId = 0;
    std::shared_ptr<LifeToken> targetToken;
    std::string id;
    // Shared so a call can hold its own share while it runs (it may replace or
    // clear itself) without copying the closure.
    std::shared_ptr<TweenCallback> onStart, onUpdate, onComplete;

    double elapsed = 0;     // delay included
    bool started = false;   // the delay has passed and start values were read
    bool completed = false;
    bool killed = false;
    bool nested = false;    // driven by a sequence
    bool locked = false;    // has been advanced once: settings are frozen
    bool shownOnly = false;

    // Nothing but a screen reads it: endless, and nothing to call.
    bool HeadlessIdle() const { return shownOnly && Infinite() && !onStart && !onUpdate && !onComplete; }

    // hasTarget is kept apart from the token so that a target without a token counts as dead,
    // while a tween that was given no target does not.
    bool TargetDead() const { return hasTarget && (!targetToken || !targetToken->alive); }
    bool Infinite() const { return loops < 0; }
    // Delay plus every cycle.
    double Span() const {
        if (Infinite()) return std::numeric_limits<double>::infinity();
        // A delay of 0.5, a duration of 2 and 3 loops span 6.5.
        return static_cast<double>(delay) + static_cast<double>(duration) * loops;
    }

    // Moves to a time since the tween began (delay included).
    void Goto(double time, bool fire);
    // Back to the start value, as before it began (sequences rewinding).
    void Rewind() {
        // Apply must come before OnRewound: a sequence needs its last position to walk its
        // children back, and OnRewound forgets it. started stays true, so a replay keeps the start
        // values read the first time.
        if (started) {
            completed = false;
            Apply(0, 0, true, false);
            OnRewound();
        }
        // Targets in a sequence are never negative, so SequenceCore::Move cannot mistake a rewound
        // child for one that already stands at 0.
        elapsed = -1;
    }

    // Times (from its own start, offset added) where something of it may fire:
    // its start after the delay, and for a sequence everything inside.
    virtual void CollectBoundaries(double offset, std::vector<double>& out) const { out.push_back(offset + delay); }

protected:
    virtual void Startup() {}
    virtual void OnRewound() {}
    virtual void Apply(float eased, int64_t loop, bool forward, bool fire) = 0;

    static void Fire(const std::shared_ptr<TweenCallback>& fn) {
        if (!fn) return;
        auto held = fn;
        held->Call();
    }
};

// Works from an absolute time, not a step. The order is Startup, onStart, Apply, onUpdate,
// onComplete; with fire false the values are written and the callbacks stay silent. A callback or
// setter may kill the tween or its target, hence the repeated check before going on.
void TweenCore::Goto(double time, bool fire) {
    if (killed || TargetDead()) return;
    locked = true;
    if (time < 0) time = 0;
    elapsed = time;
    // Stepping back into the delay shows the start value again; a tween that has not started
    // leaves the value untouched.
    if (time < delay) {
        if (started) {
            completed = false;
            Apply(0, 0, true, false);
        }
        return;
    }
    if (!started) {
        started = true;
        Startup();
        if (fire) {
            Fire(onStart);
            if (killed || TargetDead()) return;
        }
    }
    double p = time - delay;
    int64_t loop = 0;
    double local = 0;
    bool done = false;
    // Without a length there is nothing to divide by: the tween is done at once and t below
    // becomes 1.
    if (duration <= 0) {
        done = true;
    } else if (Infinite()) {
        double cycles = std::floor(p / duration);
        // The bound keeps the cast within the range of int64_t. local is taken from cycles, so it
        // does not depend on the cast.
        loop = cycles < 4e18 ? static_cast<int64_t>(cycles) : 0;
        local = p - cycles * duration;
    } else {
        double total = static_cast<double>(duration) * loops;
        // The end belongs to the last cycle. With duration 2 and 3 loops, p = 5 gives loop 2 and
        // local 1, while p = 6 gives loop 2 and local 2 instead of the start of another loop.
        if (p >= total) {
            done = true;
            loop = loops - 1;
            local = duration;
        } else {
            loop = static_cast<int64_t>(std::floor(p / duration));
            local = p - static_cast<double>(loop) * duration;
        }
    }
    // Loop types other than Restart play odd loops backwards by mirroring t before easing. With 2
    // loops such a tween finishes at t = 1 - 1 = 0, back on its start value.
    bool forward = loopType == LoopType::Restart || loop % 2 == 0;
    float t = duration > 0 ? static_cast<float>(local / duration) : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    if (!forward) t = 1 - t;
    completed = false;
    Apply(engine::Evaluate(ease, t, easeParams), loop, forward, fire);
    if (killed || TargetDead()) return;
    if (fire) {
        Fire(onUpdate);
        if (killed || TargetDead()) return;
    }
    if (done) {
        // Set before the callback, so a handle asked inside onComplete already reports completion
        // and a completing Kill made there does not run the end again.
        completed = true;
        if (fire) Fire(onComplete);
    }
}

namespace {

// Unclamped, because back and elastic eases go below 0 and above 1.
float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
Vector2 LerpValue(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
Vector3 LerpValue(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
Color LerpValue(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }

// Moves one value to a fixed end from wherever it stands when the delay ends. Reading start that
// late, not at creation, lets a tween in a sequence carry on from the value an earlier one left.
template <class T>
class ValueCore final : public TweenCore {
public:
    std::function<T()> get;
    std::function<void(T)> set;
    T start{};
    T end{};

protected:
    void Startup() override {
        if (get) start = get();
    }
    void Apply(float eased, int64_t, bool, bool) override {
        if (set) set(LerpValue(start, end, eased));
    }
};

// Adds an offset curve to whatever the value is now, so several run at once.
class AdditiveCore : public TweenCore {
public:
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;

protected:
    // Must be zero at t = 0 and t = 1, so that the changes added over a full run sum to nothing.
    virtual Vector3 OffsetAt(float t) const = 0;
    void Apply(float eased, int64_t, bool, bool) override {
        if (!get || !set) return;
        // Adds the change since the last call, not the offset itself: offsets of 3, 1 and 0 add 3,
        // -2 and -1, and whatever others did to the value in between is kept.
        Vector3 off = OffsetAt(eased);
        set(get() + (off - last_));
        last_ = off;
    }

private:
    Vector3 last_{};
};

class PunchCore final : public AdditiveCore {
public:
    Vector3 punch{};
    int vibrato = 10;
    float elasticity = 1;

protected:
    Vector3 OffsetAt(float t) const override {
        // An overshooting ease can hand in a t outside 0 to 1, where the sine would swing on; the
        // offset is held at zero there.
        if (t <= 0 || t >= 1) return {};
        // vibrato + 1 half-swings, decaying linearly; swings past the start scaled by elasticity.
        float halfSwings = static_cast<float>(std::max(0, vibrato) + 1);
        // With vibrato 1 there are 2 half-swings: t = 0.25 gives a sine of 1 and 0.75 of punch, t
        // = 0.75 gives -1 and so -0.25 of punch, which an elasticity of 0 flattens to nothing.
        float w = std::sin(3.14159265358979f * halfSwings * t);
        if (w < 0) w *= std::clamp(elasticity, 0.0f, 1.0f);
        return punch * ((1 - t) * w);
    }
};

// Declared ahead because its source sits in TweenSystem, further down.
IRandomSource& ShakeRandom();

// Follows a table of random points drawn once, when the tween starts. Loops repeat the same shake,
// and a step back in time finds the same offsets again.
class ShakeCore final : public AdditiveCore {
public:
    Vector3 strength{};
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    bool fullyRandom = false;

protected:
    void Startup() override {
        // Bounded: a huge vibrato or duration must not become a huge table.
        int segments = std::clamp(Mathf::SaturatingCast<int>(std::round(vibrato * duration)), 2, 4096);
        // The first and last points stay zero; the loops below fill those in between.
        points_.assign(static_cast<size_t>(segments) + 1, Vector3{});
        auto& rng = ShakeRandom();
        float spread = std::clamp(randomness, 0.0f, 180.0f);
        int axes = (strength.x != 0) + (strength.y != 0) + (strength.z != 0);
        if (axes == 1) {
            // One axis (a rotation about z, a sideways wobble): alternate sides,
            // the swing shortened by up to half with randomness.
            float side = rng.Value01() < 0.5f ? -1.0f : 1.0f;
            for (int i = 1; i < segments; ++i) {
                float amp = fadeOut ? 1.0f - static_cast<float>(i) / segments : 1.0f;
                // A spread of 90 keeps the swing between 0.75 and 1 of strength, a spread of 180
                // between 0.5 and 1.
                float swing = fullyRandom ? rng.Value01() * 2 - 1 : side * (1 - 0.5f * rng.Value01() * spread / 180);
                points_[static_cast<size_t>(i)] = strength * (swing * amp);
                side = -side;
            }
            return;
        }
        float angle = rng.Value01() * 360.0f;
        for (int i = 1; i < segments; ++i) {
            // Unless fully random, a new direction lies opposite the last one, give or take spread
            // degrees, so the value keeps crossing the middle. The first point uses the angle
            // drawn above.
            if (i > 1) {
                if (fullyRandom)
                    angle = rng.Value01() * 360.0f;
                else
                    angle += 180.0f + (rng.Value01() * 2 - 1) * spread;
            }
            float amp = fadeOut ? 1.0f - static_cast<float>(i) / segments : 1.0f;
            float rad = angle * 3.14159265358979f / 180.0f;
            float c = std::cos(rad), sn = std::sin(rad);
            // y and z share the sine and so move together, scaled by their own strengths.
            points_[static_cast<size_t>(i)] = Vector3{strength.x * c, strength.y * sn, strength.z * sn} * amp;
        }
    }
    Vector3 OffsetAt(float t) const override {
        if (t <= 0 || t >= 1 || points_.size() < 2) return {};
        // With 6 points t = 0.5 gives s = 2.5, halfway between points 2 and 3.
        float s = t * static_cast<float>(points_.size() - 1);
        size_t i = static_cast<size_t>(s);
        // A t just below 1 can round up to the last index, which has no successor to blend with.
        if (i + 1 >= points_.size()) return {};
        return Vector3::LerpUnclamped(points_[i], points_[i + 1], s - static_cast<float>(i));
    }

private:
    std::vector<Vector3> points_;
};

// Moves along a smooth curve through the points, with the speed set by the ease and not by how far
// apart the points are. Startup measures the curve into a table of running lengths, and Apply
// turns a share of the total length back into a curve parameter.
class PathCore final : public TweenCore {
public:
    std::function<void(Vector3)> set;
    // Pooled, as split children each fly one.
    std::vector<Vector3, blockpool::Allocator<Vector3>> points;
    int resolution = 10;

protected:
    void Startup() override {
        lengths_.clear();
        if (points.size() < 2) return;
        // Stored so that SampleAt keeps to the spacing the table was built with, whatever
        // resolution holds later.
        const int res = res_ = std::max(1, resolution);
        int spans = static_cast<int>(points.size()) - 1;
        // Sized once: every split enemy's children fly out along one of these.
        lengths_.reserve(static_cast<size_t>(spans) * static_cast<size_t>(res) + 1);
        Vector3 prev = points.front();
        double total = 0;
        // The start itself is entry 0, so 4 points at a resolution of 10 end up as 3 * 10 + 1 = 31
        // entries.
        lengths_.push_back(0);
        for (int s = 0; s < spans; ++s) {
            for (int k = 1; k <= res; ++k) {
                Vector3 p = CurveAt(SampleAt(s * res + k));
                total += (p - prev).Magnitude();
                prev = p;
                lengths_.push_back(total);
            }
        }
    }
    void Apply(float eased, int64_t, bool, bool) override {
        if (!set || points.empty()) return;
        // One point, or points that all coincide, give no length to divide. The tween then sits on
        // the first point, and on the last once progress reaches 1.
        if (points.size() == 1 || lengths_.empty() || lengths_.back() <= 0) {
            set(eased >= 1 && points.size() > 1 ? points.back() : points.front());
            return;
        }
        // Eases that overshoot are held at the ends of the path.
        double want = std::clamp(static_cast<double>(eased), 0.0, 1.0) * lengths_.back();
        // With lengths 0, 2 and 6, progress 0.5 wants 3: the search stops at index 2, f is (3 - 2)
        // / 4 = 0.25, and u lies a quarter of the way from sample 1 to sample 2.
        auto it = std::lower_bound(lengths_.begin(), lengths_.end(), want);
        size_t i = static_cast<size_t>(it - lengths_.begin());
        if (i == 0) {
            set(points.front());
            return;
        }
        if (i >= lengths_.size()) {
            set(points.back());
            return;
        }
        double seg = lengths_[i] - lengths_[i - 1];
        double f = seg > 0 ? (want - lengths_[i - 1]) / seg : 0;
        const float u0 = SampleAt(static_cast<int>(i) - 1), u1 = SampleAt(static_cast<int>(i));
        float u = u0 + static_cast<float>(f) * (u1 - u0);
        set(CurveAt(u));
    }

private:
    // The curve parameter of length sample i: span s, step k of res (0 for the first).
    float SampleAt(int i) const {
        if (i <= 0) return 0;
        // Splitting i - 1 puts a span's last sample in that span: with res_ 10, i = 10 gives span
        // 0 and step 10, which is exactly 1, and i = 11 gives 1.1.
        const int s = (i - 1) / res_, k = (i - 1) % res_ + 1;
        return s + static_cast<float>(k) / res_;
    }
    // Uniform Catmull-Rom; u in [0, spans]; the ends are extrapolated.
    Vector3 CurveAt(float u) const {
        int n = static_cast<int>(points.size());
        // Needs at least two points, which both callers check first. The largest u falls into the
        // last span with t = 1, and the next test returns the last point without rounding.
        int s = std::clamp(static_cast<int>(std::floor(u)), 0, n - 2);
        float t = u - s;
        if (s == n - 2 && t >= 1) return points.back();
        auto at = [&](int i) -> Vector3 {
            // The missing neighbour is the second point mirrored through the end, so a path of two
            // points comes out as a straight line.
            if (i < 0) return points[0] * 2 - points[1];
            if (i >= n) return points[n - 1] * 2 - points[n - 2];
            return points[static_cast<size_t>(i)];
        };
        Vector3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        float t2 = t * t, t3 = t2 * t;
        return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
               0.5f;
    }

    std::vector<double, blockpool::Allocator<double>> lengths_;
    int res_ = 1;  // the resolution the lengths were sampled at
};

}  // namespace

// A top-level tween goes into a sequence (the system's books follow it).
void MarkNested(TweenCore& c);

// A timeline of child tweens and callbacks that is itself a tween, so it can loop, wait and be put
// into another sequence. Apply finds the position within the current loop and Move carries the
// children there.
class SequenceCore final : public TweenCore {
public:
    struct Item {
        double start = 0;
        double span = 0;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::shared_ptr<std::function<void()>> callback;
    };

    // The position is eased progress times duration, so a linear default plays the children at
    // their normal speed.
    SequenceCore() { ease = Ease::Linear; }

    std::vector<Item, blockpool::Allocator<Item>> items;
    // Where the latest item or interval begins, which is where Join puts its tween.
    double lastStart = 0;

    void Add(double start, std::shared_ptr<TweenCore> child) {
        MarkNested(*child);
        // An endless child has an infinite span, which would put the sequence's end, and whatever
        // is appended next, out of reach.
        if (child->Infinite()) child->loops = 1;
        Item it;
        it.start = std::max(0.0, start);
        // Read once, so the child's delay, duration and loops must be settled before it is added.
        it.span = child->Span();
        it.tween = std::move(child);
        Extend(it.start + it.span);
        lastStart = it.start;
        items.push_back(std::move(it));
    }
    void AddCallback(double at, std::function<void()> fn) {
        Item it;
        it.start = std::max(0.0, at);
        it.callback = Share(std::move(fn));
        Extend(it.start);
        lastStart = it.start;
        items.push_back(std::move(it));
    }
    void Extend(double end) { duration = static_cast<float>(std::max(static_cast<double>(duration), end)); }

protected:
    void Apply(float eased, int64_t loop, bool forward, bool fire) override {
        double pos = static_cast<double>(eased) * duration;
        // Starts from -1, not 0, so that a callback placed at 0 lies after the beginning of the
        // move and fires.
        if (lastLoop_ < 0) {
            Move(-1, pos, fire);
        } else if (loop <= lastLoop_) {
            // On a mirrored leg pos shrinks from call to call, so Move takes its backward path and
            // no callback fires.
            Move(lastPos_, pos, fire);
        } else {
            bool lastForward = loopType == LoopType::Restart || lastLoop_ % 2 == 0;
            // Plays the old loop to its end first, so what was left of it still happens.
            Move(lastPos_, lastForward ? duration : 0.0, fire);
            if (killed) return;
            if (loopType == LoopType::Restart) {
                // Puts the children back on their start values silently. The move after it begins
                // at -1 again, so callbacks at 0 fire in the new loop too.
                Move(duration, 0, false);
                Move(-1, pos, fire);
            } else {
                Move(forward ? 0.0 : duration, pos, fire);
            }
        }
        lastLoop_ = loop;
        lastPos_ = pos;
    }

    void CollectBoundaries(double offset, std::vector<double>& out) const override {
        double base = offset + delay;
        out.push_back(base);
        // Repeats are not laid out: a looping sequence adds just its own start here, and its own
        // Move orders what lies inside.
        if (loops != 1) return;
        for (auto& it : items) {
            out.push_back(base + it.start);
            if (!it.tween) continue;
            it.tween->CollectBoundaries(base + it.start, out);
            out.push_back(base + it.start + it.span);
        }
    }

    void OnRewound() override {
        // Makes the next Apply count as the first, which plays from -1.
        lastLoop_ = -1;
        lastPos_ = 0;
    }

private:
    // Plays the timeline from one position to another. Forwards it stops at
    // every boundary between them, in time order, so tweens and callbacks see
    // the same order as in small steps; backwards it only restores values.
    void Move(double from, double to, bool fire) {
        if (to >= from) {
            // The boundaries go on a stack shared by every sequence and kept between
            // frames; a callback may start another update (of this or another
            // sequence), which works above this one's part.
            static std::vector<double> stack;
            // Drops this call's part on every way out, the early returns after a kill included.
            // The part is tracked by indexes because a nested call may make the vector reallocate.
            struct Held {
                size_t base = stack.size();
                ~Held() { stack.resize(base); }
            } held;
            const size_t base = held.base;
            for (auto& it : items) {
                stack.push_back(it.start);
                if (!it.tween) continue;
                it.tween->CollectBoundaries(it.start, stack);
                stack.push_back(it.start + it.span);
            }
            size_t kept = base;
            // Keeps what lies strictly between the two positions; the target is added separately
            // so that the last stop is exact.
            for (size_t k = base; k < stack.size(); ++k)
                if (stack[k] > from && stack[k] < to) stack[kept++] = stack[k];
            stack.resize(kept);
            stack.push_back(to);
            std::sort(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end());
            stack.erase(std::unique(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end()), stack.end());
            const size_t end = stack.size();
            double segFrom = from;
            // Take A from 0 to 1, a callback at 1 and B from 1 to 2, added in that order. A step
            // from 0.5 to 1.6 stops at 1 and 1.6: at 1, A completes, the callback runs and B
            // starts from the value A left; at 1.6, B stands at 0.6. Items that share a time run
            // in the order they were added.
            for (size_t k = base; k < end; ++k) {
                const double b = stack[k];
                for (size_t i = 0; i < items.size(); ++i) {
                    Item& it = items[i];
                    if (!it.tween) {
                        // Open at the start and closed at the end, so a callback on the border
                        // between two forward moves fires in just one of them.
                        if (fire && it.start > segFrom && it.start <= b) {
                            // Held by a share: the callback may grow the sequence or drop it.
                            auto fn = it.callback;
                            if (fn && *fn) (*fn)();
                            if (killed) return;
                        }
                        continue;
                    }
                    if (b < it.start) continue;
                    double target = std::min(b - it.start, it.span);
                    TweenCore& child = *it.tween;
                    // Keeps a finished child from firing onComplete again. locked is tested as
                    // well because a fresh child's elapsed of 0 would look like an arrival at 0,
                    // and the child would not start.
                    if (child.locked && child.elapsed == target) continue;
                    child.Goto(target, fire);
                    if (killed) return;
                }
                segFrom = b;
            }
        } else {
            // Last to first, so that when several children write the same value, the earliest one
            // restores it last. Children that were never advanced have nothing to restore.
            for (size_t i = items.size(); i-- > 0;) {
                Item& it = items[i];
                if (!it.tween || !it.tween->locked) continue;
                double target = std::clamp(to - it.start, 0.0, it.span);
                if (to - it.start <= 0)
                    it.tween->Rewind();
                else if (it.tween->elapsed != target)
                    it.tween->Goto(target, false);
            }
        }
    }

    // -1 means not begun, or rewound since.
    int64_t lastLoop_ = -1;
    double lastPos_ = 0;
};

}  // namespace detail

namespace {

using detail::TweenCore;

// How many live top-level tweens each target has: an enemy's despawn asks to kill
// the tweens of two objects that almost never have any, and a walk of every tween
// for each ask was most of a kill's cost.
class TargetCounts {
public:
    int Get(int id) const {
        const int* n = counts_.Find(id);
        return n ? *n : 0;
    }
    void Add(int id) { ++counts_[id]; }
    void Remove(int id) {
        int* n = counts_.Find(id);
        // Entries are dropped at zero, so the table does not fill up with ids that have no tweens
        // left.
        if (n && --*n == 0) counts_.Erase(id);
    }
    void Clear() { counts_.Clear(); }

private:
    IdTable<int> counts_;
};

// State shared by all tweens. While updating is set, nothing here removes entries from active, so
// Update can walk it by index while callbacks add, kill or reset.
struct TweenSystem {
    std::vector<std::shared_ptr<TweenCore>> active;
    // Top-level tweens of active that are neither killed nor nested, by target.
    TargetCounts byTarget;
    // Entries of active that are killed or nested: what a compaction would take out.
    size_t leavers = 0;
    bool updating = false;
    // Reset puts the same seed back, so shakes that start in the same order afterwards draw the
    // same numbers.
    SeededRandom shakeRandom{0x5ca1e};
};

TweenSystem& S() {
    // Built on first use, so the state is ready whichever static object asks for it first.
    static TweenSystem s;
    return s;
}

// The list holds the lasting strong reference; a core left out of it would die as soon as its
// factory returned, since handles are weak.
void Register(std::shared_ptr<TweenCore> core) { S().active.push_back(std::move(core)); }

// A live top-level tween stops being one. Every such tween is in the list (it
// leaves only once killed or nested), so this is where it starts to count as a leaver.
void LeaveTopLevel(TweenCore& c) {
    // This test prevents counting a tween out twice, so the function has to run before killed or
    // nested is set.
    if (c.killed || c.nested) return;
    ++S().leavers;
    if (c.hasTarget) S().byTarget.Remove(c.targetId);
}

void MarkKilled(TweenCore& c) {
    LeaveTopLevel(c);
    c.killed = true;
}

// Must not run inside Update's walk, where it would shift the indexes. The leaver count saves a
// pass over the list when there is nothing to remove.
void Compact() {
    auto& s = S();
    if (s.leavers == 0) return;
    std::erase_if(s.active, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->nested; });
    s.leavers = 0;
}

// Kills (optionally completing) every top-level tween that matches.
// At most limit matches are looked for: a kill by target knows how many there are.
template <class Pred>
int KillWhere(Pred pred, bool complete, size_t limit = SIZE_MAX) {
    // The matches are held on a stack kept between calls: a completing kill runs
    // callbacks that may kill again, above this call's part.
    static std::vector<std::shared_ptr<TweenCore>> held;
    const size_t base = held.size();
    // Gathers first and kills second: callbacks may append to active, and the tweens they create
    // are not among this call's matches.
    for (auto& c : S().active)
        if (!c->killed && !c->nested && pred(*c)) {
            held.push_back(c);
            if (held.size() - base == limit) break;
        }
    const size_t end = held.size();
    int n = 0;
    for (size_t i = base; i < end; ++i) {
        // Moved into a local share, because a nested call may reallocate held while this tween is
        // being completed.
        std::shared_ptr<TweenCore> c = std::move(held[i]);
        if (c->killed || c->nested || !pred(*c)) continue;  // an earlier kill's callback changed it
        TweenHandle(c).Kill(complete);
        ++n;
    }
    held.resize(base);
    if (!S().updating) Compact();
    return n;
}

// Both clocks are passed on, and a tween's unscaled flag picks the one it follows.
FrameHook tweenHook(FramePhase::Tweens, "Tweens", [] { Tween::Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
ResetHook tweenReset("Tweens", [] { Tween::Reset(); });

}  // namespace

namespace detail {
namespace {
IRandomSource& ShakeRandom() { return S().shakeRandom; }
}  // namespace

void MarkNested(TweenCore& c) {
    // Counted out before the flag goes up. The next sweep drops the tween from the list, and from
    // then on the sequence's item keeps it alive.
    LeaveTopLevel(c);
    c.nested = true;
}
}  // namespace detail

// --- handle -------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    auto c = core_.lock();
    return c && !c->killed && !c->completed && !c->TargetDead();
}

bool TweenHandle::IsPlaying() const {
    auto c = core_.lock();
    return c && !c->killed && !c->completed && !c->TargetDead() && c->started;
}

bool TweenHandle::IsComplete() const {
    auto c = core_.lock();
    // Update sweeps out what it finished, so this reads false again later unless something, such
    // as a sequence, still holds the core.
    return c && c->completed;
}

float TweenHandle::Duration(bool includeLoops) const {
    auto c = core_.lock();
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    // The total includes the delay, unlike the single cycle returned above; -1 stands for endless.
    return c->Infinite() ? -1.0f : static_cast<float>(c->Span());
}

float TweenHandle::Elapsed() const {
    auto c = core_.lock();
    // A rewound core holds -1, which is reported as 0.
    return c ? static_cast<float>(std::max(0.0, c->elapsed)) : 0.0f;
}

void TweenHandle::Kill(bool complete) const {
    auto c = core_.lock();
    // A nested tween belongs to its sequence and cannot be killed through its own handle.
    if (!c || c->killed || c->nested) return;
    if (complete && !c->completed && !c->TargetDead()) {
        // An endless tween has no end to go to, so it is cut to one loop and takes that loop's
        // end.
        if (c->Infinite()) c->loops = 1;
        // Fires what is still due, onStart included if the tween had not begun. A callback may
        // kill the tween in the meantime; MarkKilled below then counts nothing a second time.
        c->Goto(c->Span(), true);
    }
    MarkKilled(*c);
}

namespace {
template <class F>
void WithOpenCore(const std::weak_ptr<TweenCore>& w, F&& f) {
    auto c = w.lock();
    if (!c) return;
    // The first Goto sets locked even while the delay is still running, so a delay does not leave
    // more time for changing settings.
    if (c->locked) {
        Log::Warning("Tween: settings changed after the tween started are ignored");
        return;
    }
    f(*c);
}
}  // namespace

void TweenHandle::SetEaseImpl(Ease e, EaseParams p) const {
    WithOpenCore(core_, [&](TweenCore& c) {
        c.ease = e;
        c.easeParams = p;
    });
}
void TweenHandle::SetDelayImpl(float s) const {
    WithOpenCore(core_, [&](TweenCore& c) { c.delay = std::max(0.0f, s); });
}
void TweenHandle::SetLoopsImpl(int loops, LoopType type) const {
    WithOpenCore(core_, [&](TweenCore& c) {
        // Any negative count means endless, and 0 becomes 1.
        c.loops = loops < 0 ? -1 : std::max(1, loops);
        c.loopType = type;
    });
}
void TweenHandle::SetShownOnlyImpl() const {
    WithOpenCore(core_, [](TweenCore& c) { c.shownOnly = true; });
}
void TweenHandle::SetUpdateImpl(bool unscaled) const {
    WithOpenCore(core_, [&](TweenCore& c) { c.unscaled = unscaled; });
}
void TweenHandle::SetTargetImpl(const Object* target) const {
    WithOpenCore(core_, [&](TweenCore& c) {
        const bool counted = !c.killed && !c.nested;
        // The old id has to leave the count before targetId is overwritten, and the new one joins
        // after. Killed and nested tweens are not in the count, so both steps pass them by.
        if (counted && c.hasTarget) S().byTarget.Remove(c.targetId);
        c.hasTarget = target != nullptr;
        c.targetId = target ? target->GetInstanceID() : 0;
        if (counted && c.hasTarget) S().byTarget.Add(c.targetId);
        c.targetToken = target ? target->LifeTokenPtr() : nullptr;
    });
}
void TweenHandle::SetIdImpl(std::string id) const {
    WithOpenCore(core_, [&](TweenCore& c) { c.id = std::move(id); });
}
// Callbacks may be set at any time.
void TweenHandle::OnStartImpl(std::function<void()> fn) const {
    // An empty function clears the slot, so HeadlessIdle sees that there is nothing to call.
    if (auto c = core_.lock()) c->onStart = fn ? detail::MakeCallback(std::move(fn)) : nullptr;
}
void TweenHandle::OnUpdateImpl(std::function<void()> fn) const {
    if (auto c = core_.lock()) c->onUpdate = fn ? detail::MakeCallback(std::move(fn)) : nullptr;
}
void TweenHandle::OnCompleteImpl(std::function<void()> fn) const {
    if (auto c = core_.lock()) c->onComplete = fn ? detail::MakeCallback(std::move(fn)) : nullptr;
}
// Takes a callback that is already wrapped. Replacing one that is running is fine, since Fire
// holds its own share.
void TweenHandle::SetCallbackImpl(CallbackSlot slot, std::shared_ptr<detail::TweenCallback> fn) const {
    auto c = core_.lock();
    if (!c) return;
    switch (slot) {
        case CallbackSlot::Start: c->onStart = std::move(fn); break;
        case CallbackSlot::Update: c->onUpdate = std::move(fn); break;
        case CallbackSlot::Complete: c->onComplete = std::move(fn); break;
    }
}

// --- factories ------------------------------------------------------------------

template <class T>
Tween Tween::Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    auto core = MakeCore<detail::ValueCore<T>>();
    core->get = std::move(getter);
    core->set = std::move(setter);
    core->end = end;
    // A negative duration acts as 0, which sets the end value in the first step that reaches the
    // end of the delay.
    core->duration = std::max(0.0f, duration);
    Register(core);
    return Tween(core);
}

// The body of Make lives here, so these are the value types other code can link against. A further
// type needs a LerpValue overload as well.
template Tween Tween::Make<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tween::Make<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween Tween::Make<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween Tween::Make<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

Tween Tween::Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
                   float duration, int vibrato, float elasticity) {
    auto core = MakeCore<detail::PunchCore>();
    core->get = std::move(getter);
    core->set = std::move(setter);
    core->punch = punch;
    core->vibrato = vibrato;
    core->elasticity = elasticity;
    core->duration = std::max(0.0f, duration);
    Register(core);
    return Tween(core);
}

Tween Tween::Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float duration,
                   Vector3 strength, int vibrato, float randomness, bool fadeOut, bool fullyRandom) {
    auto core = MakeCore<detail::ShakeCore>();
    core->get = std::move(getter);
    core->set = std::move(setter);
    core->strength = strength;
    core->vibrato = vibrato;
    core->randomness = randomness;
    core->fadeOut = fadeOut;
    core->fullyRandom = fullyRandom;
    // Also decides how many segments the shake has, as Startup multiplies it by vibrato.
    core->duration = std::max(0.0f, duration);
    Register(core);
    return Tween(core);
}

Tween Tween::Path(std::function<void(Vector3)> setter, const std::vector<Vector3>& points, float duration,
                  int resolution) {
    return MakePath(std::move(setter), points.data(), points.size(), duration, resolution);
}

Tween Tween::Path(std::function<void(Vector3)> setter, std::initializer_list<Vector3> points, float duration,
                  int resolution) {
    return MakePath(std::move(setter), points.begin(), points.size(), duration, resolution);
}

Tween Tween::MakePath(std::function<void(Vector3)> setter, const Vector3* points, size_t count, float duration,
                      int resolution) {
    auto core = MakeCore<detail::PathCore>();
    core->set = std::move(setter);
    // Copies the points, so the caller's array or initializer list need not outlive the call.
    core->points.assign(points, points + count);
    core->resolution = resolution;
    core->duration = std::max(0.0f, duration);
    Register(core);
    return Tween(core);
}

// --- system ---------------------------------------------------------------------

int Tween::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    const int id = target->GetInstanceID();
    const int count = S().byTarget.Get(id);
    if (count == 0) {
        // Nothing to kill; the list is tidied as a kill would have.
        if (!S().updating) Compact();
        return 0;
    }
    // The count bounds the search: with 2 live tweens on the target the walk ends at the second
    // match.
    return KillWhere([id](const TweenCore& c) { return c.hasTarget && c.targetId == id; }, complete,
                     static_cast<size_t>(count));
}

int Tween::KillById(std::string_view id, bool complete) {
    return KillWhere([id](const TweenCore& c) { return c.id == id; }, complete);
}

int Tween::KillAll(bool complete) {
    return KillWhere([](const TweenCore&) { return true; }, complete);
}

bool Tween::IsTweening(const Object* target) {
    if (!target) return false;
    int id = target->GetInstanceID();
    // The count settles a plain no at once. The walk is still needed, because a counted tween may
    // be completed or its target dead.
    if (S().byTarget.Get(id) == 0) return false;
    for (auto& c : S().active)
        if (!c->killed && !c->nested && !c->completed && c->hasTarget && c->targetId == id && !c->TargetDead())
            return true;
    return false;
}

bool Tween::IsTweeningId(std::string_view id) {
    for (auto& c : S().active)
        if (!c->killed && !c->nested && !c->completed && c->id == id && !c->TargetDead()) return true;
    return false;
}

int Tween::ActiveCount() {
    int n = 0;
    // Tweens waiting in their delay are counted too, and a sequence counts as one whatever it
    // contains.
    for (auto& c : S().active) n += (!c->killed && !c->nested && !c->completed && !c->TargetDead()) ? 1 : 0;
    return n;
}

void Tween::Update(float scaledDelta, float unscaledDelta) {
    auto& s = S();
    // A call made from a callback stops here, so it cannot advance the tweens a second time within
    // one walk.
    if (s.updating) return;
    s.updating = true;
    const bool headless = Engine::headlessStep();
    // Tweens made while this runs are appended and wait for the next update.
    size_t count = s.active.size();
    for (size_t i = 0; i < count && i < s.active.size(); ++i) {
        // The list keeps every core alive until the sweep below (a reset meanwhile only
        // marks them), so no share of its own per tween per frame.
        TweenCore* c = s.active[i].get();
        if (c->killed || c->nested) continue;
        if (c->TargetDead()) {
            MarkKilled(*c);
            continue;
        }
        // Skipped without advancing elapsed, so the tween later goes on from where it stood.
        if (headless && c->HeadlessIdle()) continue;
        // A negative step is taken as 0, so top-level tweens do not run backwards.
        double dt = std::max(0.0f, c->unscaled ? unscaledDelta : scaledDelta);
        c->Goto(c->elapsed + dt, true);
        // Finished tweens are marked as killed too, which takes them out of the target counts and
        // lets the sweep below find them.
        if (c->completed || c->TargetDead()) MarkKilled(*c);
    }
    s.updating = false;
    Compact();
}

void Tween::Reset() {
    auto& s = S();
    // Sets the flags directly, not through MarkKilled, because both counts are replaced as a whole
    // below. No tween is completed and no callback fires.
    for (auto& c : s.active) c->killed = true;
    s.byTarget.Clear();
    // During an update the entries must stay in place; this count makes the closing Compact in
    // Update take them out.
    s.leavers = s.active.size();
    if (!s.updating) {
        s.active.clear();
        s.leavers = 0;
    }
    s.shakeRandom = SeededRandom(0x5ca1e);
}

// --- sequence -------------------------------------------------------------------

Sequence Sequence::Create() {
    auto core = MakeCore<detail::SequenceCore>();
    Register(core);
    return Sequence(std::weak_ptr<TweenCore>(core));
}

std::shared_ptr<detail::SequenceCore> Sequence::Lock() const {
    auto c = core_.lock();
    if (!c) return nullptr;
    if (c->locked || c->killed) {
        Log::Warning("Tween: a sequence cannot change once it has started");
        return nullptr;
    }
    // Create puts a SequenceCore behind the handle, which is what the cast relies on.
    return std::static_pointer_cast<detail::SequenceCore>(c);
}

namespace {
std::shared_ptr<TweenCore> Nestable(const detail::SequenceCore& seq, const TweenHandle& h) {
    auto c = h.core().lock();
    if (!c) return nullptr;
    // A sequence inside itself would own itself and recurse without end. A nested tween already
    // has a place, and a started one has a position of its own that would not fit the new
    // timeline.
    if (c.get() == &seq || c->nested || c->locked || c->killed) {
        Log::Warning("Tween: only a fresh tween can go into a sequence");
        return nullptr;
    }
    return c;
}
}  // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    // Starts where the timeline ends now: after a tween of 1 second joined by one of 2 seconds,
    // that is 2.
    if (auto s = Lock())
        if (auto c = Nestable(*s, tween)) s->Add(s->duration, std::move(c));
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    // Starts together with the latest item, be it a tween, a callback or an interval.
    if (auto s = Lock())
        if (auto c = Nestable(*s, tween)) s->Add(s->lastStart, std::move(c));
    return *this;
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& tween) {
    // Add raises a negative time to 0, and a tween that reaches past the end lengthens the
    // sequence.
    if (auto s = Lock())
        if (auto c = Nestable(*s, tween)) s->Add(atTime, std::move(c));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto s = Lock()) {
        // Noted before the gap is added: after 1 second of tweens and an interval of 0.5, Join
        // starts at 1 and Append at 1.5.
        s->lastStart = s->duration;
        s->duration += std::max(0.0f, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // Sits on the current end and takes no time, so a tween appended next starts at that same
    // moment, after the callback in item order.
    if (auto s = Lock()) s->AddCallback(s->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    // May lie past the end; the sequence then lasts until that time, so the callback is still
    // reached.
    if (auto s = Lock()) s->AddCallback(atTime, std::move(fn));
    return *this;
}

}  // namespace engine
