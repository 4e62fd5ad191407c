#pragma once
// Sprite animation: clips, a state machine per controller, and the Animator
// component that plays it on an object.
//
//   auto attack = engine::AnimationClip::Create("Attack", 0.6f, true);
//   attack->AddSprite(0.0f, engine::SpriteRegistry::Get("archer"))
//          .AddEvent(0.35f, "ReleaseArrow");
//   auto idle = engine::AnimationClip::Create("Idle", 1.0f, true);
//
//   auto ctrl = engine::AnimatorController::Create("Archer");
//   ctrl->AddBool("isAttacking").AddTrigger("die");
//   ctrl->AddState("Idle", idle);            // the first state is the default
//   ctrl->AddState("Attack", attack);
//   ctrl->AddState("Death", death);
//   ctrl->AddTransition("Idle", "Attack").If("isAttacking");
//   ctrl->AddTransition("Attack", "Idle").IfNot("isAttacking");
//   ctrl->AddTransition("", "Death").OnTrigger("die");   // "" = from any state
//
//   auto* anim = go->AddComponent<engine::Animator>();
//   anim->SetController(ctrl);
//   anim->SetBool("isAttacking", true);
//
// Each frame, after tweens and before LateUpdate, every enabled animator
// first takes a transition whose conditions hold (with exit time: only once
// the state's normalised time has reached it; triggers are used up by the
// transition that takes them), then advances its state by game delta x
// speed x state speed (time scale 0 or speed 0 freezes it), fires the events
// its clip passed, in time order and once per loop, and applies the clip's
// sprite and curves at the new time. A state whose exit time is reached by
// that advance is left in the same frame (the new state starts at 0).
//
// An event calls OnAnimationEvent(name, argument) on every component of the
// animator's object; when none answers true the name is logged once.
// Enabling the animator (again) restarts it in the default state with the
// parameters at their defaults.
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer;

struct AnimationEvent {
    float time = 0;             // seconds into the clip
    std::string functionName;
    std::string stringParameter;
};

enum class AnimatedProperty { PositionX, PositionY, RotationZ, ScaleX, ScaleY, ColorAlpha };

class AnimationClip {
public:
    struct SpriteKey {
        float time;
        std::shared_ptr<Sprite> sprite;
    };
    struct Curve {
        AnimatedProperty property;  // local transform values; alpha of the object's sprite renderer
        AnimationCurve curve;
    };

    static std::shared_ptr<AnimationClip> Create(std::string name, float length, bool loop);

    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationEvent> events;  // kept sorted by time
    std::vector<SpriteKey> sprites;      // kept sorted by time
    std::vector<Curve> curves;

    AnimationClip& AddEvent(float time, std::string functionName, std::string stringParameter = {});
    AnimationClip& AddSprite(float time, std::shared_ptr<Sprite> sprite);
    AnimationClip& AddCurve(AnimatedProperty property, AnimationCurve curve);
};

enum class AnimatorParameterType { Bool, Float, Trigger };

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Trigger };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source state
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorTransition& If(std::string boolParameter);
    AnimatorTransition& IfNot(std::string boolParameter);
    AnimatorTransition& Greater(std::string floatParameter, float threshold);
    AnimatorTransition& Less(std::string floatParameter, float threshold);
    AnimatorTransition& OnTrigger(std::string triggerParameter);
    AnimatorTransition& ExitTime(float normalizedTime);
    AnimatorTransition& ToSelf(bool allow = true);

    // Bumped by every change made through a controller or these calls (change a
    // transition through them, not its fields): what animators resolved stays good
    // until it moves.
    static uint64_t Edits() { return edits_; }

private:
    friend class AnimatorController;
    static inline uint64_t edits_ = 0;
};

class AnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type;
        float defaultValue;
    };
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        float speed;
    };

    static std::shared_ptr<AnimatorController> Create(std::string name);

    std::string name;

    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddFloat(std::string name, float defaultValue = 0);
    AnimatorController& AddTrigger(std::string name);
    // The first state added is the default one.
    AnimatorController& AddState(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1.0f);
    AnimatorController& SetDefaultState(std::string name);
    // Checked in the order added, any-state transitions first.
    AnimatorTransition& AddTransition(std::string from, std::string to);

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::deque<AnimatorTransition>& transitions() const { return transitions_; }
    const std::string& defaultState() const { return defaultState_; }
    const State* FindState(std::string_view name) const;
    const Parameter* FindParameter(std::string_view name) const;
    // Place of the first parameter of that name in parameters() (-1: none). Parameters are
    // only ever added, so an index stays good for the controller's life.
    int ParameterIndex(std::string_view name) const;

private:
    friend class Animator;
    // The transitions with their states and parameters resolved to indices, flat and
    // shared by every animator on the controller: checking them by name each frame
    // compared strings, and one copy per animator missed the cache.
    struct Layout {
        struct Condition {
            AnimatorCondition::Mode mode;
            int param;  // -1: no such parameter (reads 0)
            float threshold;
        };
        struct Link {
            int to;  // -2: a state the controller lacks
            uint32_t firstCondition;
            uint32_t conditionCount;
            float exitTime;
            bool hasExitTime;
            bool canTransitionToSelf;
            const AnimatorTransition* transition;
        };
        struct StateLinks {
            uint32_t begin, end;  // into links
            bool exitTimed;       // some link out of it waits for an exit time
        };
        std::vector<Condition> conditions;
        std::vector<Link> links;  // the any-state ones first, then each state's, each group in the order added
        uint32_t anyEnd = 0;
        bool anyExitTimed = false;
        std::vector<StateLinks> states;
        std::vector<int> paramSlot;  // per parameter: the index of the first of its name
        uint64_t edits = 0;
    };
    const Layout& Compiled() const;

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::deque<AnimatorTransition> transitions_;  // stable references for the fluent calls
    std::string defaultState_;
    mutable std::unique_ptr<Layout> layout_;
};

class Animator : public Behaviour<Animator> {
public:
    float speed = 1.0f;
    // Off for an animator that only mirrors another's poses on the same controller (a
    // shadow, a reflection): the clips' events belong to the original and fire once, there.
    bool fireEvents = true;
    // On for an animator whose pose only a screen shows (a widget's wobble): a headless
    // step leaves it where it is, unless one of its clips has events to fire.
    bool shownOnly = false;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    bool HasController() const { return controller_ != nullptr; }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // A parameter's index in this animator's controller (-1: none), for code that reads or
    // sets it every frame: resolve it once, use it while the controller stays the same.
    int ParameterId(std::string_view name) const;
    bool GetBool(int id) const;
    void SetBool(int id, bool value);

    // Switches to the state now, at a normalised time (0 = its start); the
    // pose changes with the next advance (Evaluate(0) applies it at once).
    void Play(std::string_view state, float normalizedTime = 0);
    // Advances by the given seconds now (0: transitions and pose only).
    void Evaluate(float deltaSeconds = 0);
    // Back to the default state at its start with the parameters at their
    // defaults, as when enabled; a pooled effect restarts its look with it.
    void Rebind();
    // Our transitions switch states at once and never blend, so never.
    bool IsInTransition() const { return false; }

    const std::string& currentStateName() const { return state_; }
    bool IsInState(std::string_view name) const { return state_ == name; }
    // Seconds of the current state divided by its clip length (keeps growing past 1).
    float normalizedTime() const;
    // Loops finished in the current state.
    int loopCount() const;
    // The clip the current state plays, or none (no controller, no state, or a state without one).
    const AnimationClip* currentClip() const;

    void OnEnable() override;

    // The frame hook: every enabled animator by game delta.
    static void UpdateAll(float deltaSeconds);

private:
    using Layout = AnimatorController::Layout;
    void SetRegistered(bool joined) override;
    void Advance(float dt);
    bool TakeTransition(bool exitTimeOnly);
    void Enter(int state, float normalizedTime);
    void EnterNamed(const std::string& state);
    void FireEvents(double from, double to);
    void ApplyPose(const AnimatorController::State* state);
    float ClipLength() const;
    // Asked several times an advance: the linked answer stays inline, the search does not.
    __attribute__((always_inline)) const AnimatorController::State* Current() const {
        if (!controller_) return nullptr;
        return Linked() ? current_ : FindCurrent();
    }
    const AnimatorController::State* FindCurrent() const;
    float* Param(std::string_view name, AnimatorParameterType type, const char* what);
    // Resolves the controller's layout and the current state's index again after any
    // controller edit, and gives every parameter a value slot.
    bool Linked() const {
        return layout_ && linkedTo_ == controller_.get() && linkedEdits_ == AnimatorTransition::Edits();
    }
    void Sync() {
        if (!Linked()) Link();
    }
    // TakeTransition's answer without the call: linked, and nothing moved since a
    // look that found no transition.
    bool StillQuiet() const { return Quiet() && Linked(); }
    bool Quiet() const { return quiet_ && quietSerial_ == serial_ && quietStamp_ == valuesStamp_; }
    void Link();
    bool FiresAnyEvent() const;
    void Write(float* slot, float value) {
        if (*slot != value) ++valuesStamp_;
        *slot = value;
    }
    // The kept answer inline; the search when the object's components moved.
    inline SpriteRenderer* Renderer() const;
    SpriteRenderer* FindRenderer() const;

    std::shared_ptr<const AnimatorController> controller_;
    // Per controller parameter; one added after the last rebind reads 0 until set.
    std::vector<float> values_;
    const Layout* layout_ = nullptr;
    const AnimatorController* linkedTo_ = nullptr;
    uint64_t linkedEdits_ = 0;
    int stateIndex_ = -1;  // of state_ in the controller, while linked
    const AnimatorController::State* current_ = nullptr;  // that state, while linked
    // A look at the transitions that found none holds until the state, a parameter or
    // the layout changes, where no transition waits for an exit time.
    uint32_t valuesStamp_ = 0;
    uint32_t quietStamp_ = 0;
    uint64_t quietSerial_ = 0;
    bool quiet_ = false;
    // The object's first sprite renderer, good while its component list holds still.
    mutable SpriteRenderer* renderer_ = nullptr;
    mutable size_t rendererCount_ = SIZE_MAX;
    mutable uint32_t rendererRemovals_ = 0;
    std::string state_;
    double stateTime_ = 0;
    // The loop the last walk of a looping clip's events ended in, at that time and length.
    double loopTo_ = std::numeric_limits<double>::quiet_NaN();
    double loopLength_ = 0;
    int64_t loopLast_ = 0;
    // Where the clip's next event lies after the last walk of its events that ran to its end,
    // good while the clip, its events, the state and the time it reached stay the same.
    struct NextEvent {
        const AnimationClip* clip = nullptr;
        const AnimationEvent* events = nullptr;
        size_t count = 0;
        bool loop = false;
        uint64_t serial = 0;
        double length = 0;
        double from = 0;  // the time the walk reached
        double at = 0;
        bool Holds(const AnimationClip& c, uint64_t s, double len, double time) const {
            return clip == &c && events == c.events.data() && count == c.events.size() && loop == c.loop && serial == s &&
                   length == len && from == time;
        }
    };
    NextEvent nextEvent_;
    bool freshState_ = true;  // events at the state's start time fire on the first advance
    uint64_t serial_ = 0;     // bumped on every state entry
    size_t dueSlot_ = SIZE_MAX;          // its place in the frame's walk, while it runs
};

}  // namespace engine
