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
#include <memory>
#include <string>
#include <string_view>
#include <map>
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

    // Bumped by every change made through a controller or a transition: an
    // animator's resolved links stay good until it moves.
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

private:
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::deque<AnimatorTransition> transitions_;  // stable references for the fluent calls
    std::string defaultState_;
};

class Animator : public Behaviour<Animator> {
public:
    float speed = 1.0f;
    // Off for an animator that only mirrors another's poses on the same controller (a
    // shadow, a reflection): the clips' events belong to the original and fire once, there.
    bool fireEvents = true;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    bool HasController() const { return controller_ != nullptr; }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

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

    void OnEnable() override;

    // The frame hook: every enabled animator by game delta.
    static void UpdateAll(float deltaSeconds);

private:
    void SetRegistered(bool joined) override;
    void Advance(float dt);
    bool TakeTransition(bool exitTimeOnly);
    void Enter(const std::string& state, float normalizedTime);
    void FireEvents(double from, double to);
    void ApplyPose();
    float ClipLength() const;
    const AnimatorController::State* Current() const;
    float* Param(std::string_view name, AnimatorParameterType type, const char* what);

    // The controller's transitions with their states and parameters resolved:
    // checking them every frame by name compared strings and walked the map.
    struct TransitionLink {
        int from;  // state index; -1 from any state, -2 a state the controller lacks
        int to;
        uint32_t firstValue;
        uint32_t valueCount;
        const AnimatorTransition* transition;
    };
    bool LinksCurrent() const;
    void Link();
    SpriteRenderer* Renderer() const;

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, float, std::less<>> params_;
    std::vector<TransitionLink> links_;
    std::vector<float*> linkValues_;  // per condition; null: no such parameter held (reads 0)
    // Per state, the links leaving it in the controller's order: links_ indices
    // byFrom_[fromStart_[s] .. fromStart_[s + 1]); any-state ones in anyLinks_.
    std::vector<uint32_t> anyLinks_, byFrom_, fromStart_;
    const AnimatorController* linkedTo_ = nullptr;
    uint64_t linkedEdits_ = 0;
    // The object's first sprite renderer, good while its component list holds still.
    mutable SpriteRenderer* renderer_ = nullptr;
    mutable size_t rendererCount_ = SIZE_MAX;
    mutable uint32_t rendererRemovals_ = 0;
    // The current state looked up once per entry, not on every read.
    mutable const AnimatorController::State* current_ = nullptr;
    mutable const AnimatorController::State* currentStates_ = nullptr;
    mutable size_t currentStateCount_ = 0;
    mutable bool currentKnown_ = false;
    std::string state_;
    double stateTime_ = 0;
    bool freshState_ = true;  // events at the state's start time fire on the first advance
    uint64_t serial_ = 0;     // bumped on every state entry
};

}  // namespace engine
