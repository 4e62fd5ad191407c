/*
 * Builds clips and controllers and steps the animators that play them. Builder calls only record
 * names. Compiled later resolves those names into one table of indices per controller, and each
 * animator links to that table before it uses an index. UpdateAll gives each due animator one
 * step: a look at the transitions, the time advance, the events passed, a second look for exit
 * times, then the pose. Much of this is skipped through counters: a global edit count marks tables
 * as outdated, while each animator's entry serial and value stamp mark its remembered answers as
 * outdated. A change that bypasses these counters goes unnoticed.
 */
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

// A function-local static is built on first use, so the set exists even for a caller that runs
// during static initialisation.
std::set<std::string, std::less<>>& Warned() {
    static std::set<std::string, std::less<>> w;
    return w;
}

// insert reports true only for a text not yet in the set. The whole text is the key, so the same
// problem with another name in it is logged separately.
void WarnOnce(const std::string& text) {
    if (Warned().insert(text).second) Log::Warning(text);
}

FrameHook animatorHook(FramePhase::Animators, "Animators", [] { Animator::UpdateAll(Time::deltaTime()); });
// With the set emptied, a warning given before the reset can be logged again after it.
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
    // upper_bound lands behind equal times, so events at the same time fire in the order they were
    // added. With events at 0.2 and 0.5, another at 0.2 goes to index 1.
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(it, std::move(e));
    return *this;
}

AnimationClip& AnimationClip::AddSprite(float time, std::shared_ptr<Sprite> sprite) {
    // Equal times keep their adding order here too. ApplyPose takes the last key whose time has
    // come, so of two keys at one time the later added one shows.
    auto it = std::upper_bound(sprites.begin(), sprites.end(), time,
                               [](float t, const SpriteKey& x) { return t < x.time; });
    sprites.insert(it, SpriteKey{time, std::move(sprite)});
    return *this;
}

// Curves are applied in the order added, so a second curve on the same property overwrites the
// first one's value.
AnimationClip& AnimationClip::AddCurve(AnimatedProperty property, AnimationCurve curve) {
    curves.push_back({property, std::move(curve)});
    return *this;
}

// --- transitions and controller -------------------------------------------------

AnimatorTransition& AnimatorTransition::If(std::string p) {
    // The count is shared by all controllers: an edit to one makes animators on the others link
    // again as well, which costs time but changes no result.
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::If, std::move(p), 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::IfNot(std::string p) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::IfNot, std::move(p), 0});
    return *this;
}
// The comparison is strict: a value equal to the threshold does not pass.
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
// The condition passes while the parameter is non-zero. TakeTransition sets it back to 0 only when
// it takes a transition that lists it.
AnimatorTransition& AnimatorTransition::OnTrigger(std::string p) {
    ++edits_;
    conditions.push_back({AnimatorCondition::Mode::Trigger, std::move(p), 0});
    return *this;
}
// The time is in clip lengths: 0.5 on a 0.6 second clip passes from 0.3 seconds on. Values above 1
// wait for later loops, as normalised time is not wrapped.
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

// Values of each parameter type are stored as floats, so a bool is 1 or 0 and reads as true when
// it is non-zero.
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
    // The name is copied before the next line moves it away; swapping the two would leave the
    // default state with a moved-from string.
    if (defaultState_.empty()) defaultState_ = n;
    states_.push_back({std::move(n), std::move(clip), speed});
    return *this;
}
// The name is not checked here. If no state has it, Advance finds nothing to play and returns.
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
    // push_back on a deque leaves references to its elements valid. The reference returned below
    // and the transition pointers in the compiled table both depend on that.
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

// The first match wins, so a later state with the same name cannot be reached by name. The pointer
// goes into a vector that AddState may reallocate, so it must not be kept across an edit.
const AnimatorController::State* AnimatorController::FindState(std::string_view n) const {
    for (auto& s : states_)
        if (s.name == n) return &s;
    return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(std::string_view n) const {
    const int i = ParameterIndex(n);
    return i >= 0 ? &parameters_[static_cast<size_t>(i)] : nullptr;
}

int AnimatorController::ParameterIndex(std::string_view n) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == n) return static_cast<int>(i);
    return -1;
}

// Builds the table on demand and keeps it until the global edit count moves. A rebuild frees the
// old table, so an animator must confirm that it is still linked before it reads its layout
// pointer.
const AnimatorController::Layout& AnimatorController::Compiled() const {
    const uint64_t edits = AnimatorTransition::Edits();
    if (layout_ && layout_->edits == edits) return *layout_;
    auto k = std::make_unique<Layout>();
    k->edits = edits;
    // The -2 for an unknown name stays apart from real indices and from the -1 that marks an
    // any-state source below.
    const auto stateOf = [&](const std::string& name) {
        for (size_t i = 0; i < states_.size(); ++i)
            if (states_[i].name == name) return static_cast<int>(i);
        return -2;
    };
    k->paramSlot.resize(parameters_.size());
    // Repeated names share the first one's slot: parameters a, b, a give slots 0, 1, 0.
    for (size_t i = 0; i < parameters_.size(); ++i) k->paramSlot[i] = ParameterIndex(parameters_[i].name);
    const auto add = [&](const AnimatorTransition& t) {
        // The condition count before the push is where this link's conditions start, so they must
        // be added right after the link. If the first link has two conditions, the second link
        // starts at 2.
        k->links.push_back({stateOf(t.to), static_cast<uint32_t>(k->conditions.size()),
                            static_cast<uint32_t>(t.conditions.size()), t.exitTime, t.hasExitTime,
                            t.canTransitionToSelf, &t});
        for (const auto& c : t.conditions) k->conditions.push_back({c.mode, ParameterIndex(c.parameter), c.threshold});
    };
    for (const auto& t : transitions_)
        if (t.from.empty()) {
            add(t);
            k->anyExitTimed |= t.hasExitTime;
        }
    // Links before this index are the any-state ones; TakeTransition looks at them first and
    // relies on the boundary.
    k->anyEnd = static_cast<uint32_t>(k->links.size());
    // A transition from a state the controller lacks is never checked, as before.
    std::vector<int> from;
    from.reserve(transitions_.size());
    // Source names are resolved once here, so the nested loop below compares integers. Neither -1
    // nor -2 equals a state index, so such transitions join no state's group.
    for (const auto& t : transitions_) from.push_back(t.from.empty() ? -1 : stateOf(t.from));
    k->states.resize(states_.size());
    for (size_t s = 0; s < states_.size(); ++s) {
        Layout::StateLinks& own = k->states[s];
        // Each state's links form one range from begin up to, but not including, end. A state
        // without transitions gets an empty range.
        own.begin = static_cast<uint32_t>(k->links.size());
        own.exitTimed = false;
        size_t i = 0;
        for (const auto& t : transitions_) {
            if (from[i++] == static_cast<int>(s)) {
                add(t);
                own.exitTimed |= t.hasExitTime;
            }
        }
        own.end = static_cast<uint32_t>(k->links.size());
    }
    layout_ = std::move(k);
    return *layout_;
}

// --- animator -------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // This runs even when the same controller is set again, so doing that restarts the animator.
    Rebind();
}

void Animator::Rebind() {
    stateTime_ = 0;
    freshState_ = true;
    // The new serial drops the remembered transition look and next event, and tells an advance in
    // progress that an event replaced its state.
    ++serial_;
    if (!controller_) {
        layout_ = nullptr;
        linkedTo_ = nullptr;
        stateIndex_ = -1;
        values_.clear();
        state_.clear();
        return;
    }
    // The name must be set before Link, which looks it up to find the state's index and pointer.
    state_ = controller_->defaultState();
    Link();
    // The values are written directly below, not through Write, so the stamp has to be moved by
    // hand.
    ++valuesStamp_;
    const auto& parameters = controller_->parameters();
    values_.assign(parameters.size(), 0.0f);
    // A repeated name keeps one value: the last default given for it.
    for (size_t i = 0; i < parameters.size(); ++i)
        values_[static_cast<size_t>(layout_->paramSlot[i])] = parameters[i].defaultValue;
}

void Animator::OnEnable() { Rebind(); }

// Needs a controller. It refreshes the table, the state's index and the state pointer together,
// since an edit may have moved any of them; state time and parameter values are kept.
void Animator::Link() {
    layout_ = &controller_->Compiled();
    linkedTo_ = controller_.get();
    linkedEdits_ = AnimatorTransition::Edits();
    const AnimatorController::State* s = controller_->FindState(state_);
    stateIndex_ = s ? static_cast<int>(s - controller_->states().data()) : -1;
    current_ = s;
    // The last look at the transitions was made with the old table, so its answer no longer
    // counts.
    quiet_ = false;
    // The values only grow here: slots already set keep their values when a parameter is added
    // while the animator plays.
    if (values_.size() < controller_->parameters().size()) values_.resize(controller_->parameters().size(), 0.0f);
}

float* Animator::Param(std::string_view n, AnimatorParameterType type, const char* what) {
    const int i = controller_ ? controller_->ParameterIndex(n) : -1;
    // A parameter of another type is treated like a missing one: a warning and no slot.
    if (i < 0 || controller_->parameters()[static_cast<size_t>(i)].type != type) {
        WarnOnce(std::string("Animator: no ") + what + " parameter '" + std::string(n) + "'" +
                 (controller_ ? " in " + controller_->name : ""));
        return nullptr;
    }
    // Link may resize the values, so it has to run before the address of a slot is taken.
    Sync();
    return &values_[static_cast<size_t>(i)];
}

int Animator::ParameterId(std::string_view n) const { return controller_ ? controller_->ParameterIndex(n) : -1; }

void Animator::SetBool(std::string_view n, bool v) {
    if (float* p = Param(n, AnimatorParameterType::Bool, "bool")) Write(p, v ? 1.0f : 0.0f);
}
bool Animator::GetBool(std::string_view n) const { return GetBool(ParameterId(n)); }
// The type is not checked, so a non-zero float reads as true. An id without a value slot yet reads
// as false.
bool Animator::GetBool(int id) const {
    return id >= 0 && static_cast<size_t>(id) < values_.size() && values_[static_cast<size_t>(id)] != 0;
}
void Animator::SetBool(int id, bool v) {
    const auto* parameters = controller_ ? &controller_->parameters() : nullptr;
    if (!parameters || id < 0 || static_cast<size_t>(id) >= parameters->size() ||
        (*parameters)[static_cast<size_t>(id)].type != AnimatorParameterType::Bool) {
        WarnOnce("Animator: no bool parameter #" + std::to_string(id) + (controller_ ? " in " + controller_->name : ""));
        return;
    }
    // The id was checked against the controller's parameters, not the values; this call makes the
    // values long enough for it.
    Sync();
    Write(&values_[static_cast<size_t>(id)], v ? 1.0f : 0.0f);
}
void Animator::SetFloat(std::string_view n, float v) {
    if (float* p = Param(n, AnimatorParameterType::Float, "float")) Write(p, v);
}
float Animator::GetFloat(std::string_view n) const {
    const int id = ParameterId(n);
    return id >= 0 && static_cast<size_t>(id) < values_.size() ? values_[static_cast<size_t>(id)] : 0.0f;
}
void Animator::SetTrigger(std::string_view n) {
    if (float* p = Param(n, AnimatorParameterType::Trigger, "trigger")) Write(p, 1);
}
void Animator::ResetTrigger(std::string_view n) {
    if (float* p = Param(n, AnimatorParameterType::Trigger, "trigger")) Write(p, 0);
}

const AnimatorController::State* Animator::FindCurrent() const { return controller_->FindState(state_); }

// The floor of 0.0001 seconds keeps divisions by the length away from zero. A state without a clip
// counts as one second long, so its normalised time equals its seconds.
float Animator::ClipLength() const {
    auto* s = Current();
    return s && s->clip ? std::max(1e-4f, s->clip->length) : 1.0f;
}

const AnimationClip* Animator::currentClip() const {
    auto* s = Current();
    return s ? s->clip.get() : nullptr;
}

float Animator::normalizedTime() const { return static_cast<float>(stateTime_ / ClipLength()); }

// Takes the whole part of time over length: 2.5 seconds into a one second loop gives 2. A clip
// that does not loop gives 0 however long it has played.
int Animator::loopCount() const {
    auto* s = Current();
    if (!s || !s->clip || !s->clip->loop) return 0;
    return Mathf::SaturatingCast<int>(std::floor(stateTime_ / ClipLength()));
}

void Animator::Enter(int state, float normalizedTime) {
    current_ = &controller_->states()[static_cast<size_t>(state)];
    state_ = current_->name;
    stateIndex_ = state;
    // ClipLength reads the current state, so that must be switched first. A start of 0.5 on a 0.6
    // second clip gives 0.3 seconds; negative starts become 0.
    stateTime_ = std::max(0.0f, normalizedTime) * ClipLength();
    freshState_ = true;
    ++serial_;
}

// Unlike Enter, this accepts a name the controller may lack, in which case the state pointer stays
// null and the caller has to check it.
void Animator::EnterNamed(const std::string& state) {
    state_ = state;
    const AnimatorController::State* s = controller_->FindState(state_);
    stateIndex_ = s ? static_cast<int>(s - controller_->states().data()) : -1;
    current_ = s;
    stateTime_ = 0;
    freshState_ = true;
    ++serial_;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!controller_) {
        WarnOnce("Animator: Play('" + std::string(state) + "') without a controller");
        return;
    }
    const AnimatorController::State* s = controller_->FindState(state);
    if (!s) {
        WarnOnce("Animator: no state '" + std::string(state) + "' in " + controller_->name);
        return;
    }
    Sync();
    // Playing the state already running restarts it, and the new serial makes that count as a
    // fresh entry.
    Enter(static_cast<int>(s - controller_->states().data()), normalizedTime);
}

// Takes at most one transition per call. Advance calls it in full before moving the time, then for
// exit times only after the move.
bool Animator::TakeTransition(bool exitTimeOnly) {
    Sync();
    if (quiet_ && quietSerial_ == serial_ && quietStamp_ == valuesStamp_) return false;
    const Layout& k = *layout_;
    // With no current state, -3 matches neither a state index nor the -2 of an unknown target, so
    // the self check below skips nothing.
    const int here = stateIndex_ >= 0 ? stateIndex_ : -3;
    const Layout::StateLinks* own =
        stateIndex_ >= 0 && static_cast<size_t>(stateIndex_) < k.states.size() ? &k.states[static_cast<size_t>(stateIndex_)]
                                                                               : nullptr;
    // Most frames nothing waits for an exit time: the second look is skipped whole.
    if (exitTimeOnly && !k.anyExitTimed && !(own && own->exitTimed)) return false;
    const float normalized = normalizedTime();
    const float* values = values_.data();
    auto check = [&](const Layout::Link& l) {
        if (exitTimeOnly && !l.hasExitTime) return false;
        // The small margin absorbs float rounding: an exit time of 1 passes from about 0.99999.
        if (l.hasExitTime && normalized + 1e-5f < l.exitTime) return false;
        const Layout::Condition* c = k.conditions.data() + l.firstCondition;
        for (uint32_t n = 0; n < l.conditionCount; ++n, ++c) {
            // A condition on a missing parameter sees 0, so If fails, IfNot holds, and Less holds
            // for a threshold above 0.
            const float v = c->param >= 0 ? values[c->param] : 0.0f;
            switch (c->mode) {
                case AnimatorCondition::Mode::If:
                case AnimatorCondition::Mode::Trigger:
                    if (v == 0) return false;
                    break;
                case AnimatorCondition::Mode::IfNot:
                    if (v != 0) return false;
                    break;
                case AnimatorCondition::Mode::Greater:
                    // Written as a negated comparison so that a NaN value fails the condition; the
                    // same goes for Less.
                    if (!(v > c->threshold)) return false;
                    break;
                case AnimatorCondition::Mode::Less:
                    if (!(v < c->threshold)) return false;
                    break;
            }
        }
        return true;
    };
    const Layout::Link* taken = nullptr;
    for (uint32_t i = 0; i < k.anyEnd && !taken; ++i) {
        const Layout::Link& l = k.links[i];
        if (l.to == here && !l.canTransitionToSelf) continue;
        if (check(l)) taken = &l;
    }
    // The state's own links are tried only when no any-state link was taken. They have no self
    // check, so one leading back to its own state restarts it.
    if (!taken && own)
        for (uint32_t i = own->begin; i < own->end && !taken; ++i)
            if (check(k.links[i])) taken = &k.links[i];
    if (!taken) {
        // Nothing here waits for a time: the same answer until the inputs move.
        if (!exitTimeOnly && !k.anyExitTimed && !(own && own->exitTimed)) {
            quiet_ = true;
            quietSerial_ = serial_;
            quietStamp_ = valuesStamp_;
        }
        return false;
    }
    // Only the triggers of the link taken are used up; others stay set for a later look. Write
    // moves the value stamp, so remembered answers lapse.
    const Layout::Condition* c = k.conditions.data() + taken->firstCondition;
    for (uint32_t n = 0; n < taken->conditionCount; ++n, ++c)
        if (c->mode == AnimatorCondition::Mode::Trigger && c->param >= 0) Write(&values_[static_cast<size_t>(c->param)], 0);
    // The link still counts as the one taken: its triggers are spent, no later link is tried, and
    // the current state goes on.
    if (taken->to < 0) {
        WarnOnce("Animator: transition to unknown state '" + taken->transition->to + "' in " + controller_->name);
        return false;
    }
    Enter(taken->to, 0);
    return true;
}

// The seconds are used without the animator's own speed, which UpdateAll applies; the state's
// speed still counts. Negative seconds become 0.
void Animator::Evaluate(float dt) { Advance(std::max(0.0f, dt)); }

void Animator::Advance(float dt) {
    if (!controller_) return;
    Sync();
    // Linked from here until an event runs outside code: the state is current_ itself.
    const AnimatorController::State* state = current_;
    // The state may have been unknown when it was last linked. Entering the default by name picks
    // up one added to the controller since then.
    if (!state) {
        if (controller_->defaultState().empty()) return;
        EnterNamed(controller_->defaultState());
        if (!(state = current_)) return;
    }
    bool moved = false;
    // Sync has just run, so Quiet is enough here. After events, StillQuiet is used instead,
    // because a receiver may have edited a controller.
    if (!Quiet()) {
        moved = TakeTransition(false);
        state = current_;
    }
    // Read after the transition, so a state entered just now is advanced from its own start and
    // not from the old state's time.
    double from = stateTime_;
    stateTime_ += static_cast<double>(dt) * std::max(0.0f, state->speed);
    // A speed past any sense (an infinite product) holds the state still instead of poisoning its time.
    if (!std::isfinite(stateTime_)) stateTime_ = from;
    const AnimationClip* clip = state->clip.get();
    // A zero step fires events only for a newly entered state, so Evaluate(0) after Play still
    // runs those at the start time.
    if (fireEvents && (dt > 0 || freshState_) && clip && !clip->events.empty()) {
        uint64_t serial = serial_;
        FireEvents(from, stateTime_);
        // Receivers can destroy this animator or remove its controller, so IsAlive is asked before
        // any member is read.
        if (!IsAlive() || !controller_ || !Current()) return;
        if (serial_ != serial) {
            ApplyPose(Current());  // an event played another state
            return;
        }
        // Cleared only after FireEvents has read it, and not when an event entered another state,
        // whose start events are still to come.
        freshState_ = false;
        // Leaving at the exit time in the frame that reaches it.
        if (!moved && !StillQuiet()) TakeTransition(true);
        ApplyPose(Current());
        return;
    }
    freshState_ = false;
    if (!moved && !Quiet()) TakeTransition(true);
    ApplyPose(current_);
}

// Fires the events in the span after from, up to and including to. An event at 0.4 fires in the
// step from 0.3 to 0.4 and not again in the one starting at 0.4. A fresh state includes its start
// as well.
void Animator::FireEvents(double from, double to) {
    const auto* state = Current();
    if (!state || !state->clip || state->clip->events.empty() || !gameObject()) return;
    const AnimationClip* clip = state->clip.get();
    // Held from the first event on: an event may swap the controller or drop the clip.
    std::shared_ptr<const AnimationClip> keepClip;
    std::shared_ptr<const AnimatorController> keepController;
    double len = std::max(1e-4f, clip->length);
    bool includeStart = freshState_;
    uint64_t serial = serial_;
    // Most advances end before the clip's next event: the last whole walk knows where it is.
    NextEvent& next = nextEvent_;
    // An event exactly at the end of the step is due, so the shortcut needs the end to lie
    // strictly before the next event.
    if (!includeStart && next.Holds(*clip, serial, len, from) && to < next.at) {
        next.from = to;
        return;
    }
    // Dropped before any receiver runs, so a walk that stops early leaves no outdated answer
    // behind.
    next.clip = nullptr;
    auto due = [&](double at) { return (at > from || (includeStart && at >= from)) && at <= to; };
    auto fire = [&](const AnimationEvent& e) {
        // The shared pointers are copied at the first event that fires, so a walk that fires
        // nothing does not touch their counts.
        if (!keepClip) {
            keepClip = state->clip;
            keepController = controller_;
        }
        bool handled = false;
        // The receivers go on a stack kept between events (an event may fire
        // another animator's events inside it, above this one's base).
        static std::vector<Ref<Component>> targets;
        // Marks where this event's receivers begin and cuts the list back there on every way out.
        // Nested events work above the mark and leave this part as it was.
        struct Held {
            size_t base = targets.size();
            ~Held() { targets.resize(base); }
        } held;
        for (auto& c : gameObject()->components()) targets.emplace_back(c.get());
        // The end is fixed and places are indexed, because a nested event may grow the vector and
        // move its storage. Every receiver is called, even after one has answered true.
        const size_t end = targets.size();
        for (size_t i = held.base; i < end; ++i)
            if (Component* c = targets[i].get()) handled |= c->OnAnimationEvent(e.functionName, e.stringParameter);
        if (!handled) WarnOnce("Animator: no receiver for animation event '" + e.functionName + "' on " +
                               gameObject()->name());
        // Stop when the event changed the state, or disabled or destroyed us.
        return IsAlive() && serial_ == serial && isActiveAndEnabled() && controller_ && Current() == state;
    };
    // Kept only for a walk that ran to its end: one cut short left the clip's state.
    auto remember = [&](double at) { next = {clip, clip->events.data(), clip->events.size(), clip->loop, serial, len, to, at}; };
    if (!clip->loop) {
        // Infinity means no event is left, so later steps in this state take the shortcut at the
        // top.
        double after = std::numeric_limits<double>::infinity();
        for (auto& e : clip->events) {
            // An event beyond the clip's length never fires, though the state's time runs on past
            // it.
            if (e.time > len) continue;
            if (due(e.time) && !fire(e)) return;
            if (e.time > to) after = std::min(after, static_cast<double>(e.time));
        }
        remember(after);
        return;
    }
    // Loop numbers stay well inside int64, so the walk below cannot overflow.
    constexpr int64_t kLoopLimit = int64_t{1} << 60;
    // This advance starts where the last one ended: its loop is the one found then.
    int64_t first = from == loopTo_ && len == loopLength_
                        ? loopLast_
                        : std::clamp(Mathf::SaturatingCast<int64_t>(std::floor(from / len)), -kLoopLimit, kLoopLimit);
    // With a length of 0.6, a step from 1.1 to 1.3 covers loops 1 and 2. An event at 0.05 falls at
    // 0.65 and 1.25, and only the second is due.
    int64_t last = std::clamp(Mathf::SaturatingCast<int64_t>(std::floor(to / len)), -kLoopLimit, kLoopLimit);
    // Stored before the walk, since the loop number depends only on time and length and holds even
    // if an event cuts the walk short.
    loopTo_ = to;
    loopLength_ = len;
    loopLast_ = last;
    // Keeps the newest loops: a step from loop 0 to loop 5000 starts at 4000.
    if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
    for (int64_t k = first; k <= last; ++k) {
        for (auto& e : clip->events) {
            if (e.time > len) continue;
            double at = static_cast<double>(k) * len + e.time;
            if (due(at) && !fire(e)) return;
        }
    }
    // The first event past this walk, found with the walk's own sums, in this loop or the next.
    if (last >= kLoopLimit) return;
    // Continuing the example with length 0.6 and end 1.3: loop 2 puts the event at 1.25, already
    // passed, so loop 3 gives 1.85 as the next one.
    for (int64_t k = last; k <= last + 1; ++k)
        for (auto& e : clip->events) {
            if (e.time > len) continue;
            double at = static_cast<double>(k) * len + e.time;
            if (at > to) {
                remember(at);
                return;
            }
        }
}

SpriteRenderer* Animator::Renderer() const {
    const GameObject* g = gameObject();
    // The count alone would miss one component removed and another added, so removals are compared
    // too.
    if (g->components().size() == rendererCount_ && g->componentRemovals() == rendererRemovals_ &&
        !(renderer_ && renderer_->IsDestroyed())) [[likely]]
        return renderer_;
    return FindRenderer();
}

SpriteRenderer* Animator::FindRenderer() const {
    const GameObject* g = gameObject();
    // A null result is kept as well, so an object without a sprite renderer is not searched again
    // until its components change.
    renderer_ = g->GetComponent<SpriteRenderer>();
    rendererCount_ = g->components().size();
    rendererRemovals_ = g->componentRemovals();
    return renderer_;
}

void Animator::ApplyPose(const AnimatorController::State* state) {
    if (!state || !state->clip || !gameObject()) return;
    const AnimationClip& clip = *state->clip;
    if (clip.sprites.empty() && clip.curves.empty()) return;
    if (clip.curves.empty() && clip.sprites.size() == 1) {
        // One sprite and no curves: the same pose at every time.
        if (auto* sr = Renderer())
            if (sr->sprite != clip.sprites.front().sprite) sr->sprite = clip.sprites.front().sprite;
        return;
    }
    double len = std::max(1e-4f, clip.length);
    // The first two loops need no division: below len it is the time itself, and below two
    // lengths the difference is exact, as fmod's answer is.
    double t = stateTime_;
    // A clip that does not loop holds its end pose. In a 0.6 second loop, 0.8 wraps to 0.2 by
    // subtraction, while 1.3 is past two lengths and goes through RepeatExact to 0.1.
    if (!clip.loop) t = std::min(t, len);
    else if (t >= len) t = t < 2 * len ? t - len : Mathf::RepeatExact(t, len);
    float ct = static_cast<float>(t);
    if (!clip.sprites.empty()) {
        if (auto* sr = Renderer()) {
            // Starting from the first key means a time before it still shows its sprite.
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
                // The position is read back and written whole so that the other axes keep their
                // values.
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

// Looks at all of the controller's states, not just the current one, because a transition may lead
// from a silent state to one with events.
bool Animator::FiresAnyEvent() const {
    if (!fireEvents || !controller_) return false;
    for (const auto& state : controller_->states())
        if (state.clip && !state.clip->events.empty()) return true;
    return false;
}

namespace {
// The frame's walk: the animators due with their ids, and the places of those that left
// the registry during it (an event may disable or free one further down).
struct Due {
    Animator* animator;
    // Tells this animator from another one that was later created at the same address.
    int id;
};
struct Walk {
    std::vector<Due> all;  // kept: its capacity serves every frame
    std::vector<size_t> left;
    // Departures are recorded only while this is set; outside the walk the saved slots mean
    // nothing.
    bool on = false;
};
Walk& TheWalk() {
    static Walk w;
    return w;
}
}  // namespace

void Animator::SetRegistered(bool joined) {
    if (joined) {
        Registry<Animator>::Join(this);
    } else {
        Registry<Animator>::Leave(this);
        Walk& w = TheWalk();
        // A slot number may be left over from an earlier frame, so it counts only if that place
        // really holds this animator.
        if (w.on && dueSlot_ < w.all.size() && w.all[dueSlot_].animator == this) w.left.push_back(dueSlot_);
    }
}

void Animator::UpdateAll(float dt) {
    // With no game time passing, transitions, events and poses all wait; only a direct Evaluate
    // still works.
    if (dt <= 0) return;
    // Plain pointers with their ids: a checked reference per animator per frame cost two
    // atomic counts and a visit to its object. Only the places of those that left are
    // checked again, before the next advance, so a crowd leaving costs each leaver once.
    Walk& w = TheWalk();
    std::vector<Due>& all = w.all;
    all.clear();
    w.left.clear();
    const bool headless = Engine::headlessStep();
    // Most animators on a field hold one sprite in a state nothing moves them out of (a
    // walker's walk): Advance's answer is then only the time going on and the sprite kept,
    // so that is all this does, with the same sums. Anything else takes the whole advance.
    const auto steady = [](Animator& a, float step) __attribute__((always_inline)) {
        // The pointer may be outdated after an edit, so it is only compared with null until
        // StillQuiet confirms the link.
        const AnimatorController::State* state = a.current_;
        if (!state || a.freshState_ || !a.StillQuiet()) return false;
        const AnimationClip* clip = state->clip.get();
        if (!clip || !clip->curves.empty() || clip->sprites.size() > 1 || (a.fireEvents && !clip->events.empty()))
            return false;
        const double from = a.stateTime_;
        // Must stay the same as the sum in Advance, or an animator's time would depend on which
        // path it took.
        a.stateTime_ += static_cast<double>(step) * std::max(0.0f, state->speed);
        if (!std::isfinite(a.stateTime_)) a.stateTime_ = from;
        if (!clip->sprites.empty())
            if (SpriteRenderer* sr = a.Renderer(); sr && sr->sprite != clip->sprites.front().sprite)
                sr->sprite = clip->sprites.front().sprite;
        return true;
    };
    // The list is copied before anything advances, since events may change the registry. An
    // animator enabled during the walk gets its first step next frame.
    for (auto* a : Registry<Animator>::Items())
        if (a->HasController() && !(headless && a->shownOnly && !a->FiresAnyEvent())) {
            a->dueSlot_ = all.size();
            all.push_back({a, a->GetInstanceID()});
        }
    w.on = true;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!w.left.empty()) {
            // Members are enabled and on active objects; a freed one left first, so its
            // place is looked at before its memory is.
            const auto& members = Registry<Animator>::Items();
            for (size_t j : w.left) {
                // Places before the current one have had their turn.
                if (j < i) continue;
                Animator* a = all[j].animator;
                if (!a) continue;
                // The search compares addresses only and does not read the animator. One that left
                // and rejoined is found again with the same id and keeps its turn.
                const bool member = std::find(members.begin(), members.end(), a) != members.end();
                if (!member || a->GetInstanceID() != all[j].id) all[j].animator = nullptr;
            }
            w.left.clear();
        }
        Animator* a = all[i].animator;
        if (!a) continue;
        float step = dt * a->speed;
        // An animator speed of 0 or less skips the whole step, so transitions are not looked at
        // either.
        if (step <= 0) continue;
        if (!steady(*a, step)) a->Advance(step);
    }
    w.on = false;
    w.left.clear();
    all.clear();
}

}  // namespace engine
