#pragma once
// Casts the equipped spells on its own: with auto-cast on it waits autoCastCooldown
// seconds of game time, casts one random ready slot and waits again (trying every frame
// while nothing is ready). The skill tree only shortens the wait. Every auto-cast
// toggle, its animated graphic and its label mirror the one on/off state; the label
// counts down to the next cast. A boss's arrival holds casting back for a moment.
// Nothing is saved: the state starts from the scene's toggle on every load.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Animator;
class Label;
class Toggle;
}  // namespace engine
class SkillTreeManager;
class SpellManagerBody;
class SpellUIManager;

class AutoCastManager : public engine::Behaviour<AutoCastManager> {
public:
    static constexpr const char* AutoCastAnimatorParameter = "IsAutoCasting";
    static constexpr float BindingRefreshIntervalSeconds = 0.5f;

    engine::Ref<SpellManagerBody> spellManager;
    engine::Ref<engine::Toggle> autoCastToggle;
    engine::Ref<engine::Animator> autoCastAnimator;
    engine::Ref<engine::Label> autoCastLabelText;
    std::string autoCastLabelTitle = "AUTO CAST";
    std::vector<engine::Ref<engine::Toggle>> boundAutoCastToggles;
    std::vector<engine::Ref<engine::Animator>> boundAutoCastAnimators;
    std::vector<engine::Ref<engine::Label>> boundAutoCastLabels;
    std::map<const engine::Animator*, bool> animatorWasActive;
    bool isAutoCasting = false;
    float autoCastCooldownTimer = 0;
    bool isSkillUnlocked = true;
    float autoCastCooldown = 5;
    engine::Ref<SkillTreeManager> skillTreeManager;
    std::vector<engine::Ref<SpellUIManager>> slotUIs;
    float bossSpawnAutoCastDelay = 0.5f;
    bool resetAutoCastTimerOnBossSpawn = false;
    float suppressAutoCastTimer = 0;
    bool isApplyingToggleState = false;
    bool hasInitializedToggleStateSinceUnlock = false;
    float nextBindingRefreshTime = 0;
    // The toggles of the loaded scenes that screens offer as auto-cast toggles, hidden ones
    // too: a screen joins each one it builds, and the binding refresh walks this list
    // rather than every object. Destroyed toggles drop out at the next refresh.
    static void JoinToggleRegistry(engine::Toggle* toggle);
    static const std::vector<engine::Ref<engine::Toggle>>& RegisteredToggles();

    void UpdateAutoCastStatus();
    bool AutoCastSpell();
    void SetAutoCastingState(bool isOn, bool propagateToAllToggles);
    void OnAutoCastToggleChanged(bool isOn);
    void HandleBossSpawned(int worldNum);
    void RefreshRuntimeBindings();
    bool IsAutoCastToggleCandidate(const engine::Toggle* toggle) const;
    void RegisterAutoCastToggle(engine::Toggle* toggle);
    static engine::Animator* ResolveAutoCastAnimator(engine::Toggle* toggle);
    void RegisterAutoCastAnimator(engine::Animator* animator);
    static bool HasAnimatorParameter(const engine::Animator* animator, std::string_view paramName);
    void ApplyAnimatorStateToAll(bool forceUpdate);
    void SyncAnimatorsAfterPanelReactivation();
    bool TryGetAnyToggleState(bool* value) const;
    void SetAllAutoCastTogglesVisible(bool visible);
    void RefreshAutoCastLabel();
    std::string BuildAutoCastLabelText() const;
    float GetAutoCastRemainingSeconds() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void DropDestroyed();
    engine::Subscription bossSub_;
    std::vector<engine::Subscription> toggleSubs_;
    // The label text last written, so a label is only set when its text changes.
    int shownSeconds_ = -2;
    bool shownOff_ = false, shownEmpty_ = false, labelsDirty_ = true;
};
