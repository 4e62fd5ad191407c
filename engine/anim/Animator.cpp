#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

std::set<std::string, std::less<>>& Warned() {
    static std::set<std::string, std::less<>> w;
    return w;
}

void WarnOnce(const std::string& text) {
    if (Warned().insert(text).second) Log::Warning(text);
}

FrameHook animatorHook(FramePhase::Animators, "Animators", [] { Animator::UpdateAll(Time::deltaTime()); });
ResetHook animatorReset("Animators", [] { Warned().clear(); });

// More loops than this in one step are skipped rather than replayed.
constexpr int64_t kMaxLoopsPerStep = 1000;

}  // namespace

// --- clip ---------------------------------------------------------------------

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    return c;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName, std::string stringParameter) {
    AnimationEvent e{time, std::move(functionName), std::move(stringParameter)};
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(it, std::move(e));
    return *this;
}

AnimationClip& AnimationClip::AddSprite(float time, std::shared_ptr<Sprite> sprite) {
    auto it = std::upper_bound(sprites.begin(), sprites.end(), time,
                               [](float t, const SpriteKey& x) { return t < x.time; });
    sprites.insert(it, SpriteKey{time, std::move(sprite)});
    return *this;
}

AnimationClip& AnimationClip::AddCurve(AnimatedProperty property, AnimationCurve curve) {
    curves.push_back({property, std::move(curve)});
    return *this;
}

// --- transitions and controller -------------------------------------------------

AnimatorTransition& AnimatorTransition::If(std::string p) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::If, std::move(p), 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::IfNot(std::string p) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::IfNot, std::move(p), 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::Greater(std::string p, float threshold) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::Greater, std::move(p), threshold});
    return *this;
}
AnimatorTransition& AnimatorTransition::Less(std::string p, float threshold) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::Less, std::move(p), threshold});
    return *this;
}
AnimatorTransition& AnimatorTransition::OnTrigger(std::string p) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::Trigger, std::move(p), 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::ExitTime(float normalizedTime) {
    ++edits_;
    hasExitTime = true;
    exitTime = normalizedTime;
    return *this;
}
AnimatorTransition& AnimatorTransition::ToSelf(bool allow) {
    ++edits_;
    canTransitionToSelf = allow;
    return *this;
}

std::shared_ptr<AnimatorController> AnimatorController::Create(std::string name) {
    auto c = std::make_shared<AnimatorController>();
    c->name = std::move(name);
    return c;
}

AnimatorController& AnimatorController::AddBool(std::string n, bool def) {
    ++AnimatorTransition::edits_;
    parameters_.push_back({std::move(n), AnimatorParameterType::Bool, def ? 1.0f : 0.0f});
    return *this;
}
AnimatorController& AnimatorController::AddFloat(std::string n, float def) {
    ++AnimatorTransition::edits_;
    parameters_.push_back({std::move(n), AnimatorParameterType::Float, def});
    return *this;
}
AnimatorController& AnimatorController::AddTrigger(std::string n) {
    ++AnimatorTransition::edits_;
    parameters_.push_back({std::move(n), AnimatorParameterType::Trigger, 0});
    return *this;
}
AnimatorController& AnimatorController::AddState(std::string n, std::shared_ptr<AnimationClip> clip, float speed) {
    ++AnimatorTransition::edits_;
    if (defaultState_.empty()) defaultState_ = n;
    states_.push_back({std::move(n), std::move(clip), speed});
    return *this;
}
AnimatorController& AnimatorController::SetDefaultState(std::string n) {
    ++AnimatorTransition::edits_;
    defaultState_ = std::move(n);
    return *this;
}
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
    ++AnimatorTransition::edits_;
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

const AnimatorController::State* AnimatorController::FindState(std::string_view n) const {
    for (auto& s : states_)
        if (s.name == n) return &s;
    return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(std::string_view n) const {
    for (auto& p : parameters_)
        if (p.name == n) return &p;
    return nullptr;
}

// --- animator -------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Rebind();
}

void Animator::Rebind() {
    stateTime_ = 0;
    freshState_ = true;
    ++serial_;
    currentKnown_ = false;
    if (!controller_) {
        linkedTo_ = nullptr;
        params_.clear();
        state_.clear();
        return;
    }
    // A pooled animator enabled again already holds every parameter: it takes the
    // defaults in place instead of building its table anew.
    const auto& parameters = controller_->parameters();
    bool same = params_.size() <= parameters.size();
    for (size_t i = 0; same && i < parameters.size(); ++i) same = params_.find(parameters[i].name) != params_.end();
    for (auto it = params_.begin(); same && it != params_.end(); ++it)
        same = std::any_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == it->first; });
    // The links point into the table: they stay good while it is kept.
    if (!same) {
        params_.clear();
        linkedTo_ = nullptr;
    }
    for (auto& p : parameters) params_[p.name] = p.defaultValue;
    state_ = controller_->defaultState();
}

void Animator::OnEnable() { Rebind(); }

float* Animator::Param(std::string_view n, AnimatorParameterType type, const char* what) {
    const AnimatorController::Parameter* p = controller_ ? controller_->FindParameter(n) : nullptr;
    if (!p || p->type != type) {
        WarnOnce(std::string("Animator: no ") + what + " parameter '" + std::string(n) + "'" +
                 (controller_ ? " in " + controller_->name : ""));
        return nullptr;
    }
    auto it = params_.find(n);
    if (it == params_.end()) {
        it = params_.emplace(std::string(n), p->defaultValue).first;
        linkedTo_ = nullptr;
    }
    return &it->second;
}

void Animator::SetBool(std::string_view n, bool v) {
    if (float* p = Param(n, AnimatorParameterType::Bool, "bool")) *p = v ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view n) const {
    auto it = params_.find(n);
    return it != params_.end() && it->second != 0;
}
void Animator::SetFloat(std::string_view n, float v) {
    if (float* p = Param(n, AnimatorParameterType::Float, "float")) *p = v;
}
float Animator::GetFloat(std::string_view n) const {
    auto it = params_.find(n);
    return it != params_.end() ? it->second : 0.0f;
}
void Animator::SetTrigger(std::string_view n) {
    if (float* p = Param(n, AnimatorParameterType::Trigger, "trigger")) *p = 1;
}
void Animator::ResetTrigger(std::string_view n) {
    if (float* p = Param(n, AnimatorParameterType::Trigger, "trigger")) *p = 0;
}

const AnimatorController::State* Animator::Current() const {
    if (!controller_) return nullptr;
    const auto& states = controller_->states();
    if (!currentKnown_ || currentStates_ != states.data() || currentStateCount_ != states.size()) {
        current_ = controller_->FindState(state_);
        currentStates_ = states.data();
        currentStateCount_ = states.size();
        currentKnown_ = true;
    }
    return current_;
}

bool Animator::LinksCurrent() const {
    return linkedTo_ == controller_.get() && linkedEdits_ == AnimatorTransition::Edits();
}

void Animator::Link() {
    const auto& states = controller_->states();
    const auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return static_cast<int>(i);
        return -2;
    };
    links_.clear();
    linkValues_.clear();
    anyLinks_.clear();
    for (const auto& t : controller_->transitions()) {
        const int from = t.from.empty() ? -1 : indexOf(t.from);
        if (from == -1) anyLinks_.push_back(static_cast<uint32_t>(links_.size()));
        links_.push_back({from, indexOf(t.to), static_cast<uint32_t>(linkValues_.size()),
                          static_cast<uint32_t>(t.conditions.size()), &t});
        for (const auto& c : t.conditions) {
            auto it = params_.find(c.parameter);
            linkValues_.push_back(it != params_.end() ? &it->second : nullptr);
        }
    }
    // Grouped by source state, each group in the controller's order: counted one
    // slot ahead, so placing moves each start to the next state's (no scratch list).
    fromStart_.assign(states.size() + 2, 0);
    for (const TransitionLink& l : links_)
        if (l.from >= 0) ++fromStart_[static_cast<size_t>(l.from) + 2];
    for (size_t i = 1; i < fromStart_.size(); ++i) fromStart_[i] += fromStart_[i - 1];
    byFrom_.assign(fromStart_.back(), 0);
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i].from >= 0) byFrom_[fromStart_[static_cast<size_t>(links_[i].from) + 1]++] = static_cast<uint32_t>(i);
    fromStart_.pop_back();
    linkedTo_ = controller_.get();
    linkedEdits_ = AnimatorTransition::Edits();
}

float Animator::ClipLength() const {
    auto* s = Current();
    return s && s->clip ? std::max(1e-4f, s->clip->length) : 1.0f;
}

float Animator::normalizedTime() const { return static_cast<float>(stateTime_ / ClipLength()); }

int Animator::loopCount() const {
    auto* s = Current();
    if (!s || !s->clip || !s->clip->loop) return 0;
    return Mathf::SaturatingCast<int>(std::floor(stateTime_ / ClipLength()));
}

void Animator::Enter(const std::string& state, float normalizedTime) {
    state_ = state;
    currentKnown_ = false;
    stateTime_ = std::max(0.0f, normalizedTime) * ClipLength();
    freshState_ = true;
    ++serial_;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!controller_) {
        WarnOnce("Animator: Play('" + std::string(state) + "') without a controller");
        return;
    }
    if (!controller_->FindState(state)) {
        WarnOnce("Animator: no state '" + std::string(state) + "' in " + controller_->name);
        return;
    }
    Enter(std::string(state), normalizedTime);
}

bool Animator::TakeTransition(bool exitTimeOnly) {
    if (!LinksCurrent()) Link();
    const AnimatorController::State* current = Current();
    const int here = current ? static_cast<int>(current - controller_->states().data()) : -3;
    const AnimatorTransition* taken = nullptr;
    const TransitionLink* takenLink = nullptr;
    auto check = [&](const AnimatorTransition& t, const TransitionLink& link) {
        if (exitTimeOnly && !t.hasExitTime) return false;
        if (t.hasExitTime && normalizedTime() + 1e-5f < t.exitTime) return false;
        for (uint32_t k = 0; k < link.valueCount; ++k) {
            const AnimatorCondition& c = t.conditions[k];
            const float* held = linkValues_[link.firstValue + k];
            float v = held ? *held : 0.0f;
            switch (c.mode) {
                case AnimatorCondition::Mode::If:
                case AnimatorCondition::Mode::Trigger:
                    if (v == 0) return false;
                    break;
                case AnimatorCondition::Mode::IfNot:
                    if (v != 0) return false;
                    break;
                case AnimatorCondition::Mode::Greater:
                    if (!(v > c.threshold)) return false;
                    break;
                case AnimatorCondition::Mode::Less:
                    if (!(v < c.threshold)) return false;
                    break;
            }
        }
        return true;
    };
    for (uint32_t index : anyLinks_) {
        const TransitionLink& link = links_[index];
        if (link.to == here && !link.transition->canTransitionToSelf) continue;
        if (check(*link.transition, link)) {
            taken = link.transition;
            takenLink = &link;
            break;
        }
    }
    if (!taken && here >= 0 && static_cast<size_t>(here) + 1 < fromStart_.size()) {
        for (uint32_t k = fromStart_[static_cast<size_t>(here)]; k < fromStart_[static_cast<size_t>(here) + 1]; ++k) {
            const TransitionLink& link = links_[byFrom_[k]];
            if (check(*link.transition, link)) {
                taken = link.transition;
                takenLink = &link;
                break;
            }
        }
    }
    if (!taken) return false;
    for (uint32_t k = 0; k < takenLink->valueCount; ++k) {
        const AnimatorCondition& c = taken->conditions[k];
        if (c.mode != AnimatorCondition::Mode::Trigger) continue;
        if (float* held = linkValues_[takenLink->firstValue + k]) {
            *held = 0;
        } else {
            params_[c.parameter] = 0;
            linkedTo_ = nullptr;
        }
    }
    if (!controller_->FindState(taken->to)) {
        WarnOnce("Animator: transition to unknown state '" + taken->to + "' in " + controller_->name);
        return false;
    }
    Enter(taken->to, 0);
    return true;
}

void Animator::Evaluate(float dt) { Advance(std::max(0.0f, dt)); }

void Animator::Advance(float dt) {
    if (!controller_) return;
    if (!Current()) {
        if (controller_->defaultState().empty()) return;
        Enter(controller_->defaultState(), 0);
        if (!Current()) return;
    }
    bool moved = TakeTransition(false);
    auto keep = controller_;  // an event may swap the controller
    const auto* state = Current();
    double from = stateTime_;
    stateTime_ += static_cast<double>(dt) * std::max(0.0f, state->speed);
    // A speed past any sense (an infinite product) holds the state still instead of poisoning its time.
    if (!std::isfinite(stateTime_)) stateTime_ = from;
    uint64_t serial = serial_;
    if (fireEvents && (dt > 0 || freshState_)) FireEvents(from, stateTime_);
    if (!IsAlive() || !controller_ || !Current()) return;
    if (serial_ != serial) {
        ApplyPose();  // an event played another state
        return;
    }
    freshState_ = false;
    // Leaving at the exit time in the frame that reaches it.
    if (!moved && TakeTransition(true)) {
        ApplyPose();
        return;
    }
    ApplyPose();
}

void Animator::FireEvents(double from, double to) {
    const auto* state = Current();
    if (!state || !state->clip || state->clip->events.empty() || !gameObject()) return;
    auto clip = state->clip;  // stays alive while events run
    double len = std::max(1e-4f, clip->length);
    bool includeStart = freshState_;
    uint64_t serial = serial_;
    auto due = [&](double at) { return (at > from || (includeStart && at >= from)) && at <= to; };
    auto fire = [&](const AnimationEvent& e) {
        bool handled = false;
        // The receivers go on a stack kept between events (an event may fire
        // another animator's events inside it, above this one's base).
        static std::vector<Ref<Component>> targets;
        struct Held {
            size_t base = targets.size();
            ~Held() { targets.resize(base); }
        } held;
        for (auto& c : gameObject()->components()) targets.emplace_back(c.get());
        const size_t end = targets.size();
        for (size_t i = held.base; i < end; ++i)
            if (Component* c = targets[i].get()) handled |= c->OnAnimationEvent(e.functionName, e.stringParameter);
        if (!handled) WarnOnce("Animator: no receiver for animation event '" + e.functionName + "' on " +
                               gameObject()->name());
        // Stop when the event changed the state, or disabled or destroyed us.
        return IsAlive() && serial_ == serial && isActiveAndEnabled() && controller_ && Current() == state;
    };
    if (!clip->loop) {
        for (auto& e : clip->events) {
            if (e.time > len) continue;
            if (due(e.time) && !fire(e)) return;
        }
        return;
    }
    // Loop numbers stay well inside int64, so the walk below cannot overflow.
    constexpr int64_t kLoopLimit = int64_t{1} << 60;
    int64_t first = std::clamp(Mathf::SaturatingCast<int64_t>(std::floor(from / len)), -kLoopLimit, kLoopLimit);
    int64_t last = std::clamp(Mathf::SaturatingCast<int64_t>(std::floor(to / len)), -kLoopLimit, kLoopLimit);
    if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
    for (int64_t k = first; k <= last; ++k) {
        for (auto& e : clip->events) {
            if (e.time > len) continue;
            double at = static_cast<double>(k) * len + e.time;
            if (due(at) && !fire(e)) return;
        }
    }
}

void Animator::ApplyPose() {
    const auto* state = Current();
    if (!state || !state->clip || !gameObject()) return;
    const AnimationClip& clip = *state->clip;
    double len = std::max(1e-4f, clip.length);
    double t = clip.loop ? std::fmod(stateTime_, len) : std::min(stateTime_, len);
    float ct = static_cast<float>(t);
    if (!clip.sprites.empty()) {
        if (auto* sr = Renderer()) {
            const AnimationClip::SpriteKey* key = &clip.sprites.front();
            for (auto& k : clip.sprites)
                if (k.time <= ct) key = &k;
            if (sr->sprite != key->sprite) sr->sprite = key->sprite;
        }
    }
    for (auto& c : clip.curves) {
        float v = c.curve.Evaluate(ct);
        Transform& tr = transform();
        switch (c.property) {
            case AnimatedProperty::PositionX: {
                Vector3 p = tr.localPosition();
                p.x = v;
                tr.SetLocalPosition(p);
                break;
            }
            case AnimatedProperty::PositionY: {
                Vector3 p = tr.localPosition();
                p.y = v;
                tr.SetLocalPosition(p);
                break;
            }
            case AnimatedProperty::RotationZ: tr.SetLocalRotationZ(v); break;
            case AnimatedProperty::ScaleX: {
                Vector3 s = tr.localScale();
                s.x = v;
                tr.SetLocalScale(s);
                break;
            }
            case AnimatedProperty::ScaleY: {
                Vector3 s = tr.localScale();
                s.y = v;
                tr.SetLocalScale(s);
                break;
            }
            case AnimatedProperty::ColorAlpha:
                if (auto* sr = Renderer()) sr->color.a = v;
                break;
        }
    }
}

SpriteRenderer* Animator::Renderer() const {
    const GameObject* g = gameObject();
    const size_t count = g->components().size();
    if (count != rendererCount_ || g->componentRemovals() != rendererRemovals_ || (renderer_ && renderer_->IsDestroyed())) {
        renderer_ = g->GetComponent<SpriteRenderer>();
        rendererCount_ = count;
        rendererRemovals_ = g->componentRemovals();
    }
    return renderer_;
}

void Animator::SetRegistered(bool joined) {
    if (joined)
        Registry<Animator>::Join(this);
    else
        Registry<Animator>::Leave(this);
}

void Animator::UpdateAll(float dt) {
    if (dt <= 0) return;
    static std::vector<Ref<Animator>> all;  // kept: its capacity serves every frame
    all.clear();
    for (auto* a : Registry<Animator>::Items())
        if (a->HasController()) all.emplace_back(a);
    for (auto& ref : all) {
        Animator* a = ref.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float step = dt * a->speed;
        if (step <= 0) continue;
        a->Advance(step);
    }
    all.clear();
}

}  // namespace engine
