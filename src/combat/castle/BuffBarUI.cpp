#include "combat/castle/BuffBarUI.h"

#include <algorithm>
#include <cmath>

#include "combat/castle/BuffIconUI.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/PanelGroup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "BuffBarUI.Reset",
                              [] { BuffBarUI::Instance = nullptr; });
}  // namespace

std::string BuffBarUI::AttackSpeedText(float percentAs01) {
    const auto n = static_cast<int64_t>(engine::Mathf::RoundHalfToEven(static_cast<double>(percentAs01) * 100.0));
    return "+" + engine::text::FormatInt(n) + "%";
}

void BuffBarUI::Awake() {
    if (Instance && Instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    if (!content) content = gameObject();
    if (!panelCanvasGroup) panelCanvasGroup = GetComponent<engine::PanelGroup>();
    RefreshVisibility();
}

void BuffBarUI::OnEnable() {
    if (!lifeManager) {
        RefreshVisibility();
        return;
    }
    if (!thornsSub_.Active())
        thornsSub_ = lifeManager->OnThornsStacksChanged.Subscribe([this](int c, int m) { HandleThornsChanged(c, m); });
    if (!debuffSub_.Active())
        debuffSub_ = lifeManager->OnEternalBossLifeRegenDebuffChanged.Subscribe(
            [this](float f) { HandleLifeRegenDebuffChanged(f); });
    HandleThornsChanged(lifeManager->GetCurrentThornsStacks(), lifeManager->GetMaxThornsStacks());
    HandleLifeRegenDebuffChanged(lifeManager->GetEternalBossLifeRegenDebuff01());
}

void BuffBarUI::OnDisable() {
    thornsSub_.Reset();
    debuffSub_.Reset();
}

void BuffBarUI::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void BuffBarUI::OnCloned(const engine::CloneMap& map) {
    content = map.Map(content);
    panelCanvasGroup = map.Map(panelCanvasGroup);
    active.clear();
    thornsSub_ = {};
    debuffSub_ = {};
}

float BuffBarUI::CurrentIconScaleMultiplier() const {
    return expanded ? std::max(1.0f, expandedIconScaleMultiplier) : 1.0f;
}

BuffIconUI* BuffBarUI::IconOf(BuffId id) const {
    auto it = active.find(id);
    return it == active.end() ? nullptr : it->second.get();
}

BuffIconUI* BuffBarUI::GetOrCreate(BuffId id, const std::string& sprite) {
    if (BuffIconUI* existing = IconOf(id)) return existing;
    if (!iconPrefab || !content) return nullptr;
    engine::GameObject* copy = engine::Instantiate(iconPrefab.get(), &content->transform(), false);
    auto* icon = copy ? copy->GetComponent<BuffIconUI>() : nullptr;
    if (!icon) return nullptr;
    icon->SetIcon(sprite);
    icon->SetScaleMultiplier(CurrentIconScaleMultiplier(), false, 0);
    icon->SetFill01(0);
    active[id] = icon;
    RefreshVisibility();
    return icon;
}

void BuffBarUI::Hide(BuffId id) {
    auto it = active.find(id);
    if (it == active.end()) return;
    if (it->second) engine::Destroy(it->second->gameObject());
    active.erase(it);
    if (active.empty()) expanded = false;
    RefreshVisibility();
}

void BuffBarUI::RefreshVisibility() {
    if (!panelCanvasGroup) return;
    const bool any = !active.empty();
    if (!any) expanded = false;
    panelCanvasGroup->alpha = any ? 1.0f : 0.0f;
    panelCanvasGroup->interactable = any;
    panelCanvasGroup->blocksRaycasts = any;
}

void BuffBarUI::HandleThornsChanged(int cur, int /*max*/) {
    if (cur < 1) {
        Hide(BuffId::Thorns);
        return;
    }
    if (BuffIconUI* icon = GetOrCreate(BuffId::Thorns, thornsSprite)) {
        icon->SetStacks(cur);
        icon->SetFill01(0);
        icon->PlayPulse();
    }
}

void BuffBarUI::HandleLifeRegenDebuffChanged(float debuffAs01) {
    if (debuffAs01 <= 0.0f) HideLifeRegenDebuff();
    else ShowLifeRegenDebuff(debuffAs01);
}

void BuffBarUI::ShowLifeRegenDebuff(float debuffAs01) {
    BuffIconUI* icon = GetOrCreate(BuffId::LifeRegenDebuff, lifeRegenDebuffSprite);
    if (!icon) return;
    const float percent = lifeManager ? lifeManager->GetEternalBossLifeRegenDebuffPercent()
                                      : engine::Mathf::Clamp01(debuffAs01) * 100.0f;
    icon->SetStacks(static_cast<int>(std::ceil(percent - 1e-4f)));
    icon->SetFill01(0);
    icon->PlayPulse();
}

void BuffBarUI::ShowAttackSpeed(float durationSeconds, float percentAs01) {
    BuffIconUI* icon = GetOrCreate(BuffId::AttackSpeed, attackSpeedSprite);
    if (!icon) return;
    icon->SetSmallText(AttackSpeedText(percentAs01));
    icon->PlayPulse();
    StopRoutine(atkSpeedTimerRoutine);
    if (isActiveAndEnabled()) atkSpeedTimerRoutine = StartRoutine(AttackSpeedTimer(durationSeconds));
}

engine::Routine BuffBarUI::AttackSpeedTimer(float durationSeconds) {
    float t = durationSeconds;
    while (IconOf(BuffId::AttackSpeed) && t > 0) {
        IconOf(BuffId::AttackSpeed)->SetFill01(t / durationSeconds);
        co_await engine::NextFrame();
        t -= engine::Time::deltaTime();
    }
    Hide(BuffId::AttackSpeed);
    atkSpeedTimerRoutine = {};
}

void BuffBarUI::SetExpanded(bool value, bool animate) {
    if (animate && value == expanded) return;
    expanded = value;
    const float scale = value ? std::max(1.0f, expandedIconScaleMultiplier) : 1.0f;
    for (auto& [id, icon] : active)
        if (icon) icon->SetScaleMultiplier(scale, animate, scaleTweenDuration);
}

void BuffBarUI::OnPointerClick(engine::PointerEventData&) {
    if (!active.empty()) SetExpanded(!expanded, true);
}
