/*
 * Turns presses, holds and events from gold, crit chance and the multiplier into purchases and
 * label updates. Each path derives the step afresh: StepLevels gives the number of levels,
 * StepCost their cached price, and CanBuyStep whether the button is enabled. PerformUpgrade is the
 * single place that buys, used by the first press and by the repeats from Update. A hold is
 * tracked by isPointerDown and isDelayComplete, which StopHold clears together, and the drag
 * handlers read the same hold state to choose between the button and the scroll view.
 */
#include "progression/UpgradeButton.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "app/perf/PerformanceRuntime.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradeMultiplierSelector.h"
#include "progression/UpgradeRowView.h"

using engine::BigDouble;

namespace {
bool LowProfile() { return PerformanceRuntime::ActiveProfile().IsLowPerformance(); }
}  // namespace

void UpgradeButton::Configure(UpgradeType type, engine::Label* costLabel, engine::Label* levelLabel) {
    upgradeType = type;
    costText = costLabel;
    levelText = levelLabel;
    // Before Start the managers may not be resolved yet, and Start refreshes the labels itself.
    if (HasStarted()) UpdateUI();
}

// Points the copy's references at its own labels, button, row and scroll view, so that it doesn't
// write to those of the source. The manager references are left as they are.
void UpgradeButton::OnCloned(const engine::CloneMap& map) {
    costText = map.Map(costText);
    levelText = map.Map(levelText);
    button = map.Map(button);
    rowView = map.Map(rowView);
    parentScrollRect = map.Map(parentScrollRect);
}

void UpgradeButton::Start() {
    // Each lookup only fills a reference that is still empty, so one assigned beforehand wins.
    if (!upgradeManager) upgradeManager = UpgradeManager::Instance;
    if (!goldManager) goldManager = GoldManager::Instance;
    if (!multiplierSelector) multiplierSelector = UpgradeMultiplierSelector::Instance;
    if (!button) button = GetComponent<engine::Button>();
    if (!rowView) rowView = GetComponentInParent<UpgradeRowView>(true);
    if (!parentScrollRect && gameObject()->transform().parent())
        parentScrollRect = gameObject()->transform().parent()->gameObject()->GetComponentInParent<engine::ScrollView>(true);
    UpdateUI();
    SubscribeToSources();
}

void UpgradeButton::SubscribeToSources() {
    if (goldManager)
        goldSub_ = goldManager->OnGoldChanged.Subscribe([this](BigDouble gold) { UpdateButtonInteractable(gold); });
    // The crit cap depends on the archer's current chance, which can change without a purchase on
    // this button.
    if (upgradeManager && upgradeManager->archer)
        critSub_ = upgradeManager->archer->CritChanceChangedEvent().Subscribe([this] { UpdateUI(); });
    if (multiplierSelector) multiplierSub_ = multiplierSelector->OnMultiplierChanged.Subscribe([this](int) { UpdateUI(); });
}

void UpgradeButton::OnDestroy() {
    goldSub_.Reset();
    critSub_.Reset();
    multiplierSub_.Reset();
}

bool UpgradeButton::IsCritCapped() const {
    // This cap is about the chance reached, not the row's level, so a crit row can be finished
    // while maxLevel still leaves room.
    if (upgradeType != UpgradeType::CriticalChance || !upgradeManager) return false;
    ArcherUpgradeStats* archer = upgradeManager->archer.get();
    return archer && archer->IsCritChanceCapped();
}

int UpgradeButton::StepLevels(const Upgrade& row) const {
    if (IsCritCapped()) return 0;
    int multiplier = multiplierSelector ? multiplierSelector->multiplier : 1;
    long long left = static_cast<long long>(row.maxLevel) - row.level;
    // At level 95 of 100 a multiplier of 10 gives 5 levels, and at level 100 it gives 0. The
    // subtraction above is widened so that it can't overflow.
    return static_cast<int>(std::max<long long>(0, std::min<long long>(multiplier, left)));
}

const BigDouble& UpgradeButton::StepCost(const Upgrade& row, int levels) {
    // Both keys start at -1 and StepLevels never returns less than 0, so the first call always
    // computes. The result refers to the cached member, which the next call with another level or
    // step overwrites.
    if (row.level != costLevel_ || levels != costSteps_) {
        cost_ = row.GetTotalCost(levels);
        costLevel_ = row.level;
        costSteps_ = levels;
    }
    return cost_;
}

bool UpgradeButton::CanBuyStep(const Upgrade&, int levels, const BigDouble& total, const BigDouble& gold) const {
    // A capped row has 0 levels and a total of 0, so it stays disabled however much gold there is.
    return levels > 0 && gold >= total && total > BigDouble::Zero;
}

void UpgradeButton::SetTextIfChanged(engine::Label* label, const std::string& text) {
    // Leaves an unchanged label alone, as refreshes come far more often than new text.
    if (label && label->text() != text) label->SetText(text);
}

void UpgradeButton::UpdateUI() {
    if (!upgradeManager || !multiplierSelector) return;
    const Upgrade* row = upgradeManager->GetUpgradeByType(upgradeType);
    if (!row) return;
    int n = StepLevels(*row);
    BigDouble total = StepCost(*row, n);
    SetTextIfChanged(costText.get(), n > 0 ? NumberFormatter::FormatCurrency(total) : "MAX");
    SetTextIfChanged(levelText.get(), n > 0 ? "Level: " + std::to_string(row->level)
                                            : "Level: " + std::to_string(row->level) + "\nMAX");
    if (button) {
        // Without a gold manager the balance counts as zero, which disables the button.
        BigDouble gold = goldManager ? goldManager->currentGold : BigDouble::Zero;
        button->interactable = CanBuyStep(*row, n, total, gold);
    }
}

void UpgradeButton::UpdateButtonInteractable(const BigDouble& currentGold) {
    if (!upgradeManager || !button || !multiplierSelector) return;
    const Upgrade* row = upgradeManager->GetUpgradeByType(upgradeType);
    if (!row) return;
    int n = StepLevels(*row);
    // Runs on every gold change; as long as level and step are the same, the price comes from the
    // cache and only the comparison is new.
    button->interactable = CanBuyStep(*row, n, StepCost(*row, n), currentGold);
}

UpgradeButton::UpgradeDisplayValue UpgradeButton::CaptureDisplayedValue() const {
    UpgradeDisplayValue v;
    ArcherUpgradeStats* archer = upgradeManager ? upgradeManager->archer.get() : nullptr;
    CastleUpgradeStats* castle = upgradeManager ? upgradeManager->lifeManager.get() : nullptr;
    // The two helpers mark the value as valid, so a missing archer or castle, or a type with no
    // shown stat such as GoldReward, leaves it invalid and no delta appears.
    auto big = [&v](const BigDouble& value) {
        v.isValid = v.usesBigDouble = true;
        v.bigValue = value;
    };
    auto small = [&v](float value) {
        v.isValid = true;
        v.floatValue = value;
    };
    switch (upgradeType) {
        case UpgradeType::Attack:
            if (archer) big(archer->GetDisplayedAttackDamage());
            break;
        case UpgradeType::AttackSpeed:
            if (archer) small(archer->GetDisplayedAttackSpeed());
            break;
        case UpgradeType::Health:
            if (castle) big(castle->GetDisplayedMaxHealth());
            break;
        case UpgradeType::HealthRegen:
            if (castle) big(castle->GetDisplayedHealthRegenPerSecond());
            break;
        case UpgradeType::CriticalChance:
            if (archer) small(archer->GetDisplayedCriticalChancePercent());
            break;
        case UpgradeType::CriticalDamage:
            if (archer) small(archer->GetDisplayedCriticalDamageMultiplier());
            break;
        case UpgradeType::ArcherRange:
            if (archer) small(archer->GetDisplayedRange());
            break;
        case UpgradeType::GoldReward:
            break;
    }
    return v;
}

void UpgradeButton::ShowDelta(const UpgradeDisplayValue& before, const UpgradeDisplayValue& after) const {
    // The two readings can be subtracted only if both exist and use the same number type.
    if (!before.isValid || !after.isValid || before.usesBigDouble != after.usesBigDouble || !upgradeManager) return;
    if (after.usesBigDouble) {
        BigDouble delta = after.bigValue - before.bigValue;
        if (!(delta > BigDouble::Zero)) return;
        // Health and regeneration are shown at the castle, every other stat at the archer.
        if (upgradeType == UpgradeType::Health || upgradeType == UpgradeType::HealthRegen) {
            if (auto* castle = upgradeManager->lifeManager.get()) castle->ShowUpgradeDelta(upgradeType, delta);
        } else if (auto* archer = upgradeManager->archer.get()) {
            archer->ShowUpgradeDelta(upgradeType, delta);
        }
        return;
    }
    float delta = after.floatValue - before.floatValue;
    if (delta > 0)
        if (auto* archer = upgradeManager->archer.get()) archer->ShowUpgradeDelta(upgradeType, delta);
}

void UpgradeButton::PerformUpgrade() {
    if (!multiplierSelector || !upgradeManager || !goldManager) return;
    const Upgrade* row = upgradeManager->GetUpgradeByType(upgradeType);
    if (!row || IsCritCapped()) return;
    int n = StepLevels(*row);
    if (n < 1) return;
    if (goldManager->currentGold < StepCost(*row, n)) return;

    // Must be read before the purchase, since the getters return the current stats and the delta
    // is the difference between the two readings.
    UpgradeDisplayValue before = CaptureDisplayedValue();
    if (!upgradeManager->UpgradeAttribute(upgradeType, true, n)) {
        // The purchase was refused, so there is no count, delta or sound, only a refresh to the
        // current state.
        UpdateUI();
        return;
    }
    ++purchasesMade;
    ShowDelta(before, CaptureDisplayedValue());

    // Unscaled, so game speed doesn't change how often feedback plays. The cooldowns limit only
    // effects, never purchases: with buys 0.05 s apart, the 0.08 s feedback cooldown skips every
    // second one, while the 0.045 s sound cooldown lets each tick through.
    float now = engine::Time::unscaledTime();
    bool low = LowProfile();
    if (now >= nextFeedbackTime) {
        nextFeedbackTime = now + (low ? LowProfileFeedbackCooldown : FeedbackCooldown);
        if (!rowView) rowView = GetComponentInParent<UpgradeRowView>(true);
        if (rowView) rowView->PlayUpgradeFeedback(n);
    }
    if (now >= nextSoundTime) {
        nextSoundTime = now + (low ? LowProfileSoundCooldown : SoundCooldown);
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayUpgradeTick();
    }
    UpdateUI();
}

bool UpgradeButton::ButtonIsInteractable() const { return button && button->IsInteractable(); }

// --- hold to repeat --------------------------------------------------------------------

void UpgradeButton::OnPointerDown(engine::PointerEventData&) {
    // A disabled button ignores the press. With no button component the press still buys once, but
    // Update never repeats it.
    if (button && !button->IsInteractable()) return;
    holdTime = 0;
    isPointerDown = true;
    isDelayComplete = false;
    forwardDragToScrollRect = false;
    PerformUpgrade();
    // A timer left from an earlier quick press would start the repeats of this one too soon.
    CancelInvoke(RepeatStartInvoke);
    Invoke(RepeatStartInvoke, initialDelay, [this] { StartRepeating(); });
}

void UpgradeButton::StartRepeating() {
    if (!isPointerDown) return;
    isDelayComplete = true;
    // The first repeat waits one more interval after the delay. With the defaults, 0.2 s of
    // holding has brought the interval to about 0.24 s, so it comes roughly 0.44 s after the
    // press.
    nextUpgradeTime = engine::Time::time() + currentUpgradeInterval;
}

void UpgradeButton::Update() {
    // An unaffordable step only pauses the hold: isPointerDown stays set and holdTime stands
    // still, so repeating goes on once the button is enabled again.
    if (!isPointerDown || !ButtonIsInteractable()) return;
    holdTime += engine::Time::deltaTime();
    float t = fadeInTime <= 0 ? 1.0f : std::clamp(holdTime / fadeInTime, 0.0f, 1.0f);
    float end = LowProfile() ? std::max(endInterval, LowProfileMinUpgradeInterval) : endInterval;
    // With the defaults, 0.4 s of holding gives t = 0.5 and an interval of 0.3 - 0.25 * 0.5 =
    // 0.175 s; from 0.8 s on it stays at 0.05 s. The low profile stops at 0.08 s.
    currentUpgradeInterval = startInterval + (end - startInterval) * t;
    if (isDelayComplete && engine::Time::time() >= nextUpgradeTime) {
        PerformUpgrade();
        // Counted from now rather than from the missed time, so a slow frame leads to one purchase
        // and not a burst.
        nextUpgradeTime = engine::Time::time() + currentUpgradeInterval;
    }
}

void UpgradeButton::OnPointerUp(engine::PointerEventData&) {
    StopHold();
    forwardDragToScrollRect = false;
}

void UpgradeButton::OnPointerExit(engine::PointerEventData& e) {
    if (isPointerDown) {
        auto* rect = engine::RectTransform::Of(gameObject());
        engine::Vector2 local;
        if (rect && rect->ScreenPointToLocalPoint(e.position, local)) {
            engine::Rect r = rect->rect();
            float tol = PointerExitTolerance;
            // A finger that slips slightly keeps the hold: a rect from -50 to 50 accepts x from
            // -68 to 68. A point that can't be converted to local space ends the hold.
            if (local.x >= r.xMin() - tol && local.x <= r.xMax() + tol && local.y >= r.yMin() - tol &&
                local.y <= r.yMax() + tol)
                return;
        }
    }
    StopHold();
}

void UpgradeButton::StopHold() {
    if (!isPointerDown && !isDelayComplete) return;
    isPointerDown = false;
    holdTime = 0;
    isDelayComplete = false;
    // A release within the initial delay must also stop the pending start of the repeats.
    CancelInvoke(RepeatStartInvoke);
}

// --- drags -------------------------------------------------------------------------------

bool UpgradeButton::ShouldForwardDrag() const { return !(button && ButtonIsInteractable() && isPointerDown); }

void UpgradeButton::OnInitializePotentialDrag(engine::PointerEventData& e) {
    // A press on a disabled button never sets isPointerDown, so its drag goes to the list.
    forwardDragToScrollRect = ShouldForwardDrag();
    if (!forwardDragToScrollRect) {
        e.useDragThreshold = true;
        return;
    }
    if (parentScrollRect) parentScrollRect->OnInitializePotentialDrag(e);
}

void UpgradeButton::OnBeginDrag(engine::PointerEventData& e) {
    // Decided again, because since the press the hold may have ended or the gold run out. The
    // answer then stands for the drag events that follow.
    forwardDragToScrollRect = ShouldForwardDrag();
    if (forwardDragToScrollRect && parentScrollRect) parentScrollRect->OnBeginDrag(e);
}

void UpgradeButton::OnDrag(engine::PointerEventData& e) {
    if (forwardDragToScrollRect && parentScrollRect) parentScrollRect->OnDrag(e);
}

void UpgradeButton::OnEndDrag(engine::PointerEventData& e) {
    if (forwardDragToScrollRect && parentScrollRect) parentScrollRect->OnEndDrag(e);
    // Cleared after forwarding, so the scroll view still receives the end of a drag it was given.
    forwardDragToScrollRect = false;
}
