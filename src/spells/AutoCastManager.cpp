/*
 * Casts a random ready spell whenever a cooldown runs out, once the skill tree has unlocked this
 * and the player has it switched on. UpdateAutoCastStatus copies the unlock and the cooldown from
 * the skill tree; Update advances the timers and calls AutoCastSpell, which hands one slot to the
 * spell manager. Toggles, labels and animators sit in bound lists that RefreshRuntimeBindings
 * renews at intervals, since toggles may join the static registry late. SetAutoCastingState
 * carries isAutoCasting to all of them, so a flip of one toggle reaches the others.
 */
#include "spells/AutoCastManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/data/TextTrim.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellUIManager.h"
#include "state/RunView.h"

namespace {

using MyGame::text::EqualsIgnoreCase;

bool ActiveAndEnabled(const engine::Animator* a) { return a && a->isActiveAndEnabled(); }

std::vector<engine::Ref<engine::Toggle>>& ToggleRegistry() {
    static std::vector<engine::Ref<engine::Toggle>> toggles;
    return toggles;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "AutoCastManager.Reset",
                              [] { ToggleRegistry().clear(); });

}  // namespace

// Joining only puts the toggle on the list. A manager binds it at its next RefreshRuntimeBindings,
// and only if IsAutoCastToggleCandidate accepts it.
void AutoCastManager::JoinToggleRegistry(engine::Toggle* toggle) {
    if (!toggle) return;
    auto& list = ToggleRegistry();
    std::erase_if(list, [](const engine::Ref<engine::Toggle>& t) { return !t; });
    if (std::none_of(list.begin(), list.end(), [toggle](const auto& t) { return t.get() == toggle; }))
        list.emplace_back(toggle);
}

const std::vector<engine::Ref<engine::Toggle>>& AutoCastManager::RegisteredToggles() { return ToggleRegistry(); }

void AutoCastManager::OnEnable() {
    RefreshRuntimeBindings();
    ApplyAnimatorStateToAll(true);
    bossSub_ = RunView::OnBossSpawned().Subscribe([this](int w) { HandleBossSpawned(w); });
}

void AutoCastManager::OnDisable() { bossSub_.Reset(); }

void AutoCastManager::OnDestroy() {
    toggleSubs_.clear();
    bossSub_.Reset();
}

void AutoCastManager::Start() {
    RefreshRuntimeBindings();
    bool state = isAutoCasting;
    if (!TryGetAnyToggleState(&state)) state = isAutoCasting;  // no toggle: unchanged
    SetAutoCastingState(state, true);
    RefreshAutoCastLabel();
}

void AutoCastManager::Update() {
    const float now = engine::Time::unscaledTime();
    if (now >= nextBindingRefreshTime) {
        nextBindingRefreshTime = now + BindingRefreshIntervalSeconds;
        RefreshRuntimeBindings();
    }
    // The toggles' animators and the countdown label are only seen on a screen.
    const bool shown = !engine::Engine::headlessStep();
    if (shown) SyncAnimatorsAfterPanelReactivation();
    if (isSkillUnlocked) {
        const float dt = engine::Time::deltaTime();
        // The cooldown stands still during suppression and also on the frame that ends it: with
        // 0.01 s left and a 0.016 s frame this timer goes to -0.006, and the cooldown moves on
        // from the next frame.
        if (suppressAutoCastTimer > 0) {
            suppressAutoCastTimer -= dt;
        } else if (isAutoCasting && spellManager) {
            autoCastCooldownTimer += dt;
            // A failed attempt leaves the timer at the full cooldown, so the next frame tries
            // again and a cast follows as soon as a slot is ready. After a cast the excess is
            // dropped: 5.02 s of a 5 s cooldown becomes 0, not 0.02.
            if (autoCastCooldownTimer >= autoCastCooldown)
                autoCastCooldownTimer = AutoCastSpell() ? 0.0f : autoCastCooldown;
        }
    }
    if (shown) RefreshAutoCastLabel();
}

// Returns true once a cast has been requested. The outcome of RequestSlotCast is not read here, so
// the caller restarts the cooldown on the request alone.
bool AutoCastManager::AutoCastSpell() {
    SpellManagerBody* m = spellManager.get();
    if (!m) return false;
    int candidates[SpellManagerBody::ExpectedSlots];
    int count = 0;
    // The locks first, as the slots' checks would (they may clear a slot): the first slot
    // open by progression brings them current for all, later ones would find them so.
    for (int i = 0; i < SpellManagerBody::ExpectedSlots && i < static_cast<int>(slotUIs.size()); ++i)
        if (const SpellUIManager* slot = slotUIs[static_cast<size_t>(i)].get(); slot && !slot->IsSlotLockedByProgression()) {
            slot->KeepSlotLocksCurrent();
            break;
        }
    const SpellManager::Slots& equipped = m->EquippedSlots();  // the manager's own, cleared in place
    for (int i = 0; i < SpellManagerBody::ExpectedSlots; ++i) {
        // The whole check, the slot's view too, only for a slot that could cast: most looks
        // find every slot empty or spent.
        const SpellInstance* e = equipped[static_cast<size_t>(i)].get();
        if (!e || e->currentCharges <= 0) continue;
        // A slot without a view, because slotUIs is shorter or the reference is empty, is judged
        // by its charges alone.
        const SpellUIManager* slot = i < static_cast<int>(slotUIs.size()) ? slotUIs[static_cast<size_t>(i)].get() : nullptr;
        if (slot && !slot->IsSlotUnlocked()) continue;
        candidates[count++] = i;
    }
    if (count == 0) return false;
    m->RequestSlotCast(candidates[engine::Random::Range(0, count)]);
    return true;
}

// Without a skill tree nothing changes. The bindings are renewed before the rest so that toggles
// which have just joined get the right visibility and take part in choosing the first state.
void AutoCastManager::UpdateAutoCastStatus() {
    const SkillTreeManager* tree = skillTreeManager.get();
    if (!tree) return;
    isSkillUnlocked = tree->isAutoCastUnlocked;
    autoCastCooldown = tree->autoCastCooldown;
    RefreshRuntimeBindings();
    SetAllAutoCastTogglesVisible(isSkillUnlocked);
    if (!isSkillUnlocked) {
        // Clearing this makes the next unlock read the toggles again. Their isOn is not written
        // here, so that unlock picks up the position they were left in.
        hasInitializedToggleStateSinceUnlock = false;
        isAutoCasting = false;
    } else if (!hasInitializedToggleStateSinceUnlock) {
        bool state = true;  // no toggle: auto-cast starts on
        if (!TryGetAnyToggleState(&state)) state = true;
        SetAutoCastingState(state, true);
        hasInitializedToggleStateSinceUnlock = true;
        RefreshAutoCastLabel();
        return;
    }
    ApplyAnimatorStateToAll(true);
    RefreshAutoCastLabel();
}

void AutoCastManager::HandleBossSpawned(int) {
    // The longer wait wins: with 3 s still left, a delay of 2 s changes nothing.
    suppressAutoCastTimer = std::max(suppressAutoCastTimer, bossSpawnAutoCastDelay);
    if (resetAutoCastTimerOnBossSpawn) autoCastCooldownTimer = 0;
}

void AutoCastManager::OnAutoCastToggleChanged(bool isOn) {
    // Changes raised while SetAutoCastingState is writing the toggles are its own echo and must
    // not start it again.
    if (isApplyingToggleState) return;
    SetAutoCastingState(isOn, true);
}

void AutoCastManager::SetAutoCastingState(bool isOn, bool propagate) {
    isAutoCasting = isOn;
    if (propagate) {
        isApplyingToggleState = true;
        for (const auto& t : boundAutoCastToggles)
            if (engine::Toggle* toggle = t.get()) toggle->SetIsOnWithoutNotify(isOn);
        isApplyingToggleState = false;
    }
    ApplyAnimatorStateToAll(true);
    labelsDirty_ = true;
    RefreshAutoCastLabel();
}

// --- bindings ------------------------------------------------------------------------------

void AutoCastManager::DropDestroyed() {
    // boundAutoCastToggles and toggleSubs_ are parallel lists, so entry i leaves both together.
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = boundAutoCastToggles.size(); i-- > 0;)
        if (!boundAutoCastToggles[i]) {
            boundAutoCastToggles.erase(boundAutoCastToggles.begin() + static_cast<std::ptrdiff_t>(i));
            toggleSubs_.erase(toggleSubs_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    std::erase_if(boundAutoCastLabels, [](const engine::Ref<engine::Label>& l) { return !l; });
    const size_t before = boundAutoCastAnimators.size();
    std::erase_if(boundAutoCastAnimators, [](const engine::Ref<engine::Animator>& a) { return !a; });
    // The map is keyed by raw pointer, so an entry left behind by a destroyed animator could pass
    // its old state to a new one at the same address.
    if (boundAutoCastAnimators.size() != before)
        std::erase_if(animatorWasActive, [this](const auto& entry) {
            return std::none_of(boundAutoCastAnimators.begin(), boundAutoCastAnimators.end(),
                                [&](const engine::Ref<engine::Animator>& a) { return a.get() == entry.first; });
        });
}

// Repeated runs add nothing twice, because the register methods and the label check skip what is
// already bound.
void AutoCastManager::RefreshRuntimeBindings() {
    DropDestroyed();
    if (engine::Label* l = autoCastLabelText.get();
        l && std::none_of(boundAutoCastLabels.begin(), boundAutoCastLabels.end(), [l](const auto& b) { return b.get() == l; })) {
        boundAutoCastLabels.emplace_back(l);
        labelsDirty_ = true;
    }
    if (autoCastToggle) RegisterAutoCastToggle(autoCastToggle.get());
    if (autoCastAnimator) RegisterAutoCastAnimator(autoCastAnimator.get());
    auto& joined = ToggleRegistry();
    std::erase_if(joined, [](const engine::Ref<engine::Toggle>& t) { return !t; });
    // By index: registering a toggle may run its handlers, which may build another.
    for (size_t i = 0; i < joined.size(); ++i)
        if (engine::Toggle* t = joined[i].get(); t && IsAutoCastToggleCandidate(t)) RegisterAutoCastToggle(t);
}

// Accepts the main toggle itself, the fixed name in any letter case, or another toggle that shares
// the main one's name.
bool AutoCastManager::IsAutoCastToggleCandidate(const engine::Toggle* toggle) const {
    if (!toggle) return false;
    if (autoCastToggle.get() == toggle) return true;
    const std::string& name = toggle->gameObject()->name();
    if (EqualsIgnoreCase(name, "AutoCastToggle")) return true;
    const engine::Toggle* main = autoCastToggle.get();
    return main && EqualsIgnoreCase(name, main->gameObject()->name());
}

void AutoCastManager::RegisterAutoCastToggle(engine::Toggle* toggle) {
    if (!toggle) return;
    for (const auto& t : boundAutoCastToggles)
        if (t.get() == toggle) return;
    // The toggle is listed before the steps below can run its handlers, so a nested registration
    // finds it already bound.
    boundAutoCastToggles.emplace_back(toggle);
    toggleSubs_.push_back(toggle->onValueChanged.Subscribe([this](bool on) { OnAutoCastToggleChanged(on); }));
    // Until the first state after an unlock is settled the toggle keeps its own value, because
    // TryGetAnyToggleState still has to read it.
    if (hasInitializedToggleStateSinceUnlock) toggle->SetIsOnWithoutNotify(isAutoCasting);
    if (toggle->gameObject()->activeSelf() != isSkillUnlocked) toggle->gameObject()->SetActive(isSkillUnlocked);
    if (engine::Label* l = toggle->GetComponentInChildren<engine::Label>(true);
        l && std::none_of(boundAutoCastLabels.begin(), boundAutoCastLabels.end(), [l](const auto& b) { return b.get() == l; })) {
        boundAutoCastLabels.emplace_back(l);
        labelsDirty_ = true;
    }
    RegisterAutoCastAnimator(ResolveAutoCastAnimator(toggle));
    // The first toggle bound takes the main role when none was assigned, and its name then counts
    // in IsAutoCastToggleCandidate.
    if (!autoCastToggle) autoCastToggle = toggle;
}

engine::Animator* AutoCastManager::ResolveAutoCastAnimator(engine::Toggle* toggle) {
    if (!toggle) return nullptr;
    if (engine::Graphic* g = toggle->graphic())
        if (auto* a = g->GetComponent<engine::Animator>()) return a;
    return toggle->GetComponentInChildren<engine::Animator>(true);
}

void AutoCastManager::RegisterAutoCastAnimator(engine::Animator* animator) {
    if (!animator) return;
    for (const auto& a : boundAutoCastAnimators)
        if (a.get() == animator) return;
    boundAutoCastAnimators.emplace_back(animator);
    animatorWasActive[animator] = ActiveAndEnabled(animator);
}

bool AutoCastManager::HasAnimatorParameter(const engine::Animator* animator, std::string_view paramName) {
    if (!animator || !animator->controller()) return false;
    return animator->controller()->FindParameter(paramName) != nullptr;
}

void AutoCastManager::ApplyAnimatorStateToAll(bool forceUpdate) {
    for (const auto& ref : boundAutoCastAnimators) {
        engine::Animator* a = ref.get();
        if (!a || !HasAnimatorParameter(a, AutoCastAnimatorParameter)) continue;
        a->SetBool(AutoCastAnimatorParameter, isAutoCasting);
        const bool active = ActiveAndEnabled(a);
        // A zero-time evaluation applies the new value at once; an inactive animator is left for
        // SyncAnimatorsAfterPanelReactivation.
        if (forceUpdate && active) a->Evaluate(0);
        animatorWasActive[a] = active;
    }
}

void AutoCastManager::SyncAnimatorsAfterPanelReactivation() {
    for (const auto& ref : boundAutoCastAnimators) {
        engine::Animator* a = ref.get();
        if (!a) continue;
        const bool active = ActiveAndEnabled(a);
        auto at = animatorWasActive.find(a);
        const bool was = at != animatorWasActive.end() && at->second;
        // Only the step from inactive to active sends the parameter again, so an animator that
        // stays active is not evaluated here every frame.
        if (active && !was && HasAnimatorParameter(a, AutoCastAnimatorParameter)) {
            a->SetBool(AutoCastAnimatorParameter, isAutoCasting);
            a->Evaluate(0);
        }
        if (at == animatorWasActive.end()) animatorWasActive.emplace(a, active);
        else at->second = active;
    }
}

// The first live toggle speaks for all. With none, value is overwritten with false, so callers set
// their own fallback after a false return.
bool AutoCastManager::TryGetAnyToggleState(bool* value) const {
    for (const auto& t : boundAutoCastToggles)
        if (const engine::Toggle* toggle = t.get()) {
            if (value) *value = toggle->isOn();
            return true;
        }
    if (value) *value = false;
    return false;
}

void AutoCastManager::SetAllAutoCastTogglesVisible(bool visible) {
    for (const auto& t : boundAutoCastToggles)
        if (engine::Toggle* toggle = t.get(); toggle && toggle->gameObject()->activeSelf() != visible)
            toggle->gameObject()->SetActive(visible);
}

// --- label ---------------------------------------------------------------------------------

float AutoCastManager::GetAutoCastRemainingSeconds() const {
    if (!isSkillUnlocked || autoCastCooldown <= 0) return 0;
    // While off, the full cooldown is given. While on, a 10 s cooldown with 4 s run and 1.5 s of
    // suppression gives 6 + 1.5 = 7.5 s, which the label shows as "CD 8s".
    const float wait = isAutoCasting ? std::max(0.0f, autoCastCooldown - autoCastCooldownTimer) : autoCastCooldown;
    return wait + std::max(0.0f, suppressAutoCastTimer);
}

std::string AutoCastManager::BuildAutoCastLabelText() const {
    if (!isAutoCasting) return autoCastLabelTitle + "\nOFF";
    if (!isSkillUnlocked || autoCastCooldown <= 0) return {};
    const float r = GetAutoCastRemainingSeconds();
    // The finite check must come before the cast, as converting an infinite or NaN float to int is
    // undefined.
    const int seconds = std::isfinite(r) && r > 0 ? static_cast<int>(std::ceil(r)) : 0;
    return "CD " + std::to_string(seconds) + "s";
}

void AutoCastManager::RefreshAutoCastLabel() {
    if (boundAutoCastLabels.empty() && autoCastToggle)
        if (engine::Label* l = autoCastToggle->GetComponentInChildren<engine::Label>(true)) {
            boundAutoCastLabels.emplace_back(l);
            labelsDirty_ = true;
        }
    // The text only changes with the state or the whole second, so it is built then.
    const bool off = !isAutoCasting;
    // off, empty and seconds must follow the same cases and rounding as BuildAutoCastLabelText, or
    // a changed text would go unnoticed.
    const bool empty = !off && (!isSkillUnlocked || autoCastCooldown <= 0);
    int seconds = -1;
    if (!off && !empty) {
        const float r = GetAutoCastRemainingSeconds();
        seconds = std::isfinite(r) && r > 0 ? static_cast<int>(std::ceil(r)) : 0;
    }
    if (!labelsDirty_ && off == shownOff_ && empty == shownEmpty_ && seconds == shownSeconds_) return;
    labelsDirty_ = false;
    shownOff_ = off;
    shownEmpty_ = empty;
    shownSeconds_ = seconds;
    const std::string text = BuildAutoCastLabelText();
    for (const auto& l : boundAutoCastLabels)
        if (engine::Label* label = l.get()) label->SetText(text);
}
