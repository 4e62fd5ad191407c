// The eternal wave's face: the HUD's event button with its locked tooltip, the event panel
// (start button, countdown, run status, the souls header with its paragon level), the HUD
// while the eternal slot is current, and two HUD buttons that open for good.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/SceneReloadTransition.h"
#include "app/data/TextTrim.h"
#include "app/format/NumberFormatter.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "app/ui/TabManager.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

namespace {

// Flattens a label for comparison: line breaks become spaces, runs of spaces shrink to one, and
// both ends are trimmed. "Start\r\n Event " comes out as "Start Event".
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char ch = (c == '\r' || c == '\n') ? ' ' : c;
        // The empty check drops leading spaces and the back check drops repeats, so at most one
        // trailing space is left for the loop below.
        if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += ch;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A countdown that has passed its end prints as zero instead of with negative parts.
int64_t NonNegativeTicks(engine::TimeSpan span) { return std::max<int64_t>(0, span.Ticks()); }

// "12,345".
std::string WithThousands(int value) {
    // Negated as a long long, because the lowest int has no positive counterpart in int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    // Working from the right keeps the positions still to come valid: 1234567 gets its first comma
    // at 4, then one at 1, giving "1,234,567". Three digits or fewer start at 0 or below and stay
    // as they are.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

}  // namespace

// --- header and texts --------------------------------------------------------------------

void PrestigeManager::UpdateUI() {
    UpdateHeaderCurrencyDisplay(NumberFormatter::FormatCurrency(engine::BigDouble(totalEternalSouls)));
    if (engine::Label* label = soulsDisplayText.get())
        label->SetText("+ " + NumberFormatter::FormatCurrency(engine::BigDouble(pendingEternalSouls)) +
                       " <sprite name=EternalSoulSymbol_0> on Ascend");
    UpdateStartEventLabel();
    UpdateTimerLabel();
    // Raised last, so listeners run when the labels already carry the new totals. A listener that
    // calls UpdateUI again would come straight back here.
    OnSoulsChanged.Raise();
}

// Both header labels get the same text: the paragon level while the panel's first tab is selected,
// the given soul total otherwise. The choice is remembered so that
// RefreshHeaderIfTabSelectionChanged can tell when it has gone stale.
void PrestigeManager::UpdateHeaderCurrencyDisplay(const std::string& formattedTotal) {
    const bool paragon = ShouldShowParagonHeader();
    showParagonHeaderCached_ = paragon;
    const std::string text = paragon ? BuildParagonHeaderText() : "<sprite name=EternalSoulSymbol_0> " + formattedTotal;
    for (engine::Label* label : {totalSoulsText.get(), totalSoulsMirrorText.get()})
        if (label) label->SetText(text);
}

// Binds the tabs first, because the panel may have turned up since the last call. Without a tab
// manager the answer is false and the header shows the soul total.
bool PrestigeManager::ShouldShowParagonHeader() {
    EnsureEternalWaveTabManagerBound();
    const TabManager* tabs = eternalWaveTabManager.get();
    return tabs && tabs->IsFirstTabSelected();
}

std::string PrestigeManager::BuildParagonHeaderText() const {
    return "<color=#F4E9D1>Paragon Lv.</color> <color=#E2B45A><b>" +
           WithThousands(CalculateParagonLevel(totalCollectedEternalSouls)) + "</b></color>";
}

// Made for repeated calls: the labels are rewritten only when the choice between level and total
// differs from the last one written. An empty cache, before the first write, counts as different.
void PrestigeManager::RefreshHeaderIfTabSelectionChanged() {
    if (!totalSoulsText && !totalSoulsMirrorText) return;
    const bool paragon = ShouldShowParagonHeader();
    if (showParagonHeaderCached_ && *showParagonHeaderCached_ == paragon) return;
    UpdateHeaderCurrencyDisplay(NumberFormatter::FormatCurrency(engine::BigDouble(totalEternalSouls)));
}

// Looks the tab manager up under the panel until one is found, and subscribes once to each manager
// it meets. It runs on every header check, so the early return is what keeps the subscriptions
// from piling up.
void PrestigeManager::EnsureEternalWaveTabManagerBound() {
    if (!eternalWaveTabManager && prestigePanel)
        if (auto* found = prestigePanel->GetComponentInChildren<TabManager>(true)) eternalWaveTabManager = found;
    TabManager* tabs = eternalWaveTabManager.get();
    if (!tabs || tabs == subscribedTabManager_.get()) return;
    // The event's flag is ignored, since the header update asks the tab manager itself which tab
    // is selected. That update comes back through this method and stops at the check above,
    // because the manager is recorded by then.
    tabChanged_ = tabs->OnTabSelectionChanged.Subscribe([this](bool) {
        UpdateHeaderCurrencyDisplay(NumberFormatter::FormatCurrency(engine::BigDouble(totalEternalSouls)));
    });
    subscribedTabManager_ = tabs;
}

// Compares a flattened copy but returns the label untouched, so a custom text keeps its own line
// breaks. An empty label, or either default spelling in upper or lower case, becomes the two-line
// "Start\nEvent".
std::string PrestigeRules::NormalizeStartEventLabel(const std::string& label) {
    const std::string line = OneLine(label);
    if (line.empty() || MyGame::text::EqualsIgnoreCase(line, "Start Event") || MyGame::text::EqualsIgnoreCase(line, "Start Event (1)"))
        return "Start\nEvent";
    return label;
}

// The first state that fits wins: eternal run, offline, no trusted clock, no open window, then
// resume or start. The run comes first, so the way home stays on the button even when the device
// is offline. UpdateTimerLabel passes in the online result it already has, which saves a second
// check.
void PrestigeManager::UpdateStartEventLabel(std::optional<bool> onlineOverride) {
    engine::Label* label = startEventButtonLabel.get();
    if (!label) return;
    if (IsEternalWaveActive()) {
        label->SetText(returnHomeLabelText);
        return;
    }
    std::string reason;
    const bool online = onlineOverride ? *onlineOverride : IsEternalWaveOnline(reason);
    if (!online) {
        label->SetText(eternalWaveOfflineLabelText);
        return;
    }
    engine::DateTime now;
    if (!TryGetSecureUtcNow(now)) {
        label->SetText("Waiting\nfor Sync");
        return;
    }
    EternalWaveWindow window;
    if (!EternalWaveSchedule::TryGetActiveWindow(now, window)) {
        engine::DateTime next;
        EternalWaveWindowType type{};
        engine::TimeSpan remaining{};
        // If no next window is found, the remaining time stays at zero.
        if (EternalWaveSchedule::TryGetNextWindowStart(now, next, type)) remaining = next - now;
        label->SetText(FormatRemainingTime(remaining) + "\nNext Event");
        return;
    }
    label->SetText(EternalWaveSession::HasActiveSession() ? resumeEventLabelText : startEventLabelText);
}

void PrestigeManager::StartTimerLabelUpdates() {
    if (!eternalWaveTimerLabel && !eternalWaveRunStatusLabel) return;
    // Drops the pending tick before a new one is set; otherwise a second call would leave two
    // chains of ticks running side by side.
    CancelInvoke("UpdateTimerLabel");
    UpdateTimerLabel();
    ScheduleTimerLabel();
}

void PrestigeManager::ScheduleTimerLabel() {
    // Each tick fires once and sets up the next, so a changed interval counts from the following
    // tick on. The floor of half a second keeps a zero or negative interval from firing without
    // pause: 0.1 waits 0.5, 2 waits 2.
    Invoke("UpdateTimerLabel", std::max(0.5f, eternalWaveTimerUpdateInterval), [this] {
        // Labels only: a headless run keeps the schedule and skips the writing.
        if (!engine::Engine::headlessStep()) UpdateTimerLabel();
        ScheduleTimerLabel();
    });
}

void PrestigeManager::SetEternalWaveTimerLabel(const std::string& text, engine::Color color) {
    if (engine::Label* label = eternalWaveTimerLabel.get()) {
        label->SetText(text);
        label->color = color;
    }
}

// Chooses which countdown to show, in this order: the session's own time, the end of the open
// window, the start of the next one. Being offline or without a trusted clock comes before all
// three. Each path also updates the run status and the start button, so the three texts agree.
void PrestigeManager::UpdateTimerLabel() {
    std::string reason;
    if (!IsEternalWaveOnline(reason)) {
        SetEternalWaveTimerLabel(eternalWaveTimerOfflineText, eternalWaveTimerOfflineColor);
        // No value means the time is not known; the status line then shows the offline text in
        // place of the time left.
        UpdateEternalWaveRunStatusLabel(std::nullopt, EternalWaveSession::HasActiveSession());
        UpdateStartEventLabel(false);
        return;
    }
    engine::DateTime now;
    if (!TryGetSecureUtcNow(now)) {
        SetEternalWaveTimerLabel(eternalWaveTimerOfflineText, eternalWaveTimerOfflineColor);
        UpdateEternalWaveRunStatusLabel(std::nullopt, EternalWaveSession::HasActiveSession());
        UpdateStartEventLabel(true);
        return;
    }
    std::optional<engine::TimeSpan> shown;
    engine::TimeSpan remaining;
    EternalWaveWindow window;
    // A running session is asked before the schedule, so the player sees the time left for the run
    // and not the time left in the window.
    if (EternalWaveSession::TryGetRemainingTime(remaining)) {
        shown = remaining;
        SetEternalWaveTimerLabel(FormatCompactTimerLabel(remaining), eternalWaveTimerActiveColor);
    } else if (EternalWaveSchedule::TryGetActiveWindow(now, window)) {
        remaining = window.EndUtc - now;
        // At the very end of the window the difference is zero, and the ready text replaces a
        // countdown of 0:00.
        if (remaining.Ticks() > 0) {
            shown = remaining;
            SetEternalWaveTimerLabel(FormatCompactTimerLabel(remaining), eternalWaveTimerActiveColor);
        } else {
            SetEternalWaveTimerLabel(eternalWaveTimerReadyText, eternalWaveTimerActiveColor);
        }
    } else {
        engine::DateTime next;
        EternalWaveWindowType type{};
        // Cleared because the session query above was handed this variable; a failed lookup must
        // not leave an old value on the label.
        remaining = {};
        if (EternalWaveSchedule::TryGetNextWindowStart(now, next, type)) remaining = next - now;
        if (remaining.Ticks() > 0) {
            shown = remaining;
            SetEternalWaveTimerLabel(FormatCompactTimerLabel(remaining), eternalWaveTimerWaitingColor);
        } else {
            SetEternalWaveTimerLabel(eternalWaveTimerReadyText, eternalWaveTimerActiveColor);
        }
    }
    UpdateEternalWaveRunStatusLabel(shown, EternalWaveSession::HasActiveSession());
    UpdateStartEventLabel(true);
}

// Without a session the label is emptied, so the status of an earlier run does not linger.
void PrestigeManager::UpdateEternalWaveRunStatusLabel(std::optional<engine::TimeSpan> remaining, bool hasActiveSession) {
    engine::Label* label = eternalWaveRunStatusLabel.get();
    if (!label) return;
    label->SetText(hasActiveSession ? BuildEternalRunStatusText(remaining) : std::string());
}

std::string PrestigeManager::BuildEternalRunStatusText(std::optional<engine::TimeSpan> remaining) const {
    const int souls = std::max(0, EternalWaveSession::GetSessionSouls());
    return NumberFormatter::FormatCurrency(engine::BigDouble(souls)) + "<sprite name=EternalSoulSymbol_0> earned \xE2\x80\xA2 " +
           (remaining ? FormatRemainingTimeHms(*remaining) + " left" : eternalWaveTimerOfflineText);
}

// Shows the two largest useful units and cuts off the rest without rounding: 3 h 7 min 50 s gives
// "3:07h", 59 min 5 s gives "59:05min". Hours are not split into days, so 26 hours read "26:00h".
std::string PrestigeRules::FormatCompactTimerLabel(engine::TimeSpan remaining) {
    const int64_t ticks = NonNegativeTicks(remaining);
    const int64_t hours = ticks / engine::TimeSpan::TicksPerHour;
    char text[48];
    if (hours > 0) {
        const int64_t minutes = ticks % engine::TimeSpan::TicksPerHour / engine::TimeSpan::TicksPerMinute;
        std::snprintf(text, sizeof text, "%lld:%02lldh", static_cast<long long>(hours), static_cast<long long>(minutes));
    } else {
        const int64_t minutes = ticks / engine::TimeSpan::TicksPerMinute;
        const int64_t seconds = ticks % engine::TimeSpan::TicksPerMinute / engine::TimeSpan::TicksPerSecond;
        std::snprintf(text, sizeof text, "%lld:%02lldmin", static_cast<long long>(minutes), static_cast<long long>(seconds));
    }
    return text;
}

// Hours run on past 24: one day, 2 h, 3 min and 4 s give "26:03:04".
std::string PrestigeRules::FormatRemainingTimeHms(engine::TimeSpan remaining) {
    const int64_t ticks = NonNegativeTicks(remaining);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(ticks / engine::TimeSpan::TicksPerHour),
                  static_cast<long long>(ticks % engine::TimeSpan::TicksPerHour / engine::TimeSpan::TicksPerMinute),
                  static_cast<long long>(ticks % engine::TimeSpan::TicksPerMinute / engine::TimeSpan::TicksPerSecond));
    return text;
}

// --- the HUD in the eternal slot --------------------------------------------------------------

void PrestigeManager::UpdateEternalWaveUiState(bool force) {
    // During a reload nothing is touched and the remembered state stays as it was, so a later call
    // still sees the difference and applies it.
    if (SceneReloadTransition::IsActive()) return;
    const bool hidden = IsEternalWaveActive();
    if (!force && hidden == eternalWaveUiHidden) return;
    if (hidden) {
        hideStates_.clear();
        for (const auto& ref : hideDuringEternalWave)
            if (engine::GameObject* g = ref.get()) {
                // The state is noted before the object is switched off, so that the return can
                // give it back instead of showing everything.
                hideStates_[g] = g->activeSelf();
                g->SetActive(false);
            }
        showStates_.clear();
        for (const auto& ref : showDuringEternalWave)
            if (engine::GameObject* g = ref.get()) {
                showStates_[g] = g->activeSelf();
                g->SetActive(true);
            }
        if (engine::Transform* archer = archerTransform ? &archerTransform->transform() : nullptr; archer && moveArcherDuringEternalWave) {
            // The starting position is read once per visit and the offset is added to that copy. A
            // forced second pass therefore does not move the archer twice: from x 2 with offset 3
            // it lands on 5 both times.
            if (!archerPositionCached_) {
                archerPosition_ = archer->localPosition();
                archerPositionCached_ = true;
            }
            archer->SetLocalPosition(archerPosition_ + archerEternalLocalOffset);
        }
        // The scale goes to the separate scale object if there is one, else to the archer itself.
        // The way back makes the same choice, so the object that was scaled gets its own scale
        // again.
        engine::GameObject* scaledObject = archerScaleTransform ? archerScaleTransform.get() : archerTransform.get();
        engine::Transform* scaled = scaledObject ? &scaledObject->transform() : nullptr;
        if (scaled && scaleArcherDuringEternalWave) {
            if (!archerScaleCached_) {
                archerScale_ = scaled->localScale();
                archerScaleCached_ = true;
            }
            scaled->SetLocalScale({archerScale_.x * archerEternalScaleMultiplier.x, archerScale_.y * archerEternalScaleMultiplier.y,
                                   archerScale_.z * archerEternalScaleMultiplier.z});
        }
        if (engine::Transform* bar = healthbarTransform ? &healthbarTransform->transform() : nullptr; bar && moveHealthbarDuringEternalWave) {
            if (!healthbarPositionCached_) {
                healthbarPosition_ = bar->localPosition();
                healthbarPositionCached_ = true;
            }
            bar->SetLocalPosition(healthbarPosition_ + healthbarEternalLocalOffset);
        }
    } else {
        for (const auto& ref : hideDuringEternalWave)
            if (engine::GameObject* g = ref.get()) {
                auto it = hideStates_.find(g);
                // Without a noted state the object is shown, which is what a forced call does when
                // no visit came before it.
                g->SetActive(it == hideStates_.end() || it->second);
            }
        for (const auto& ref : showDuringEternalWave)
            if (engine::GameObject* g = ref.get()) {
                auto it = showStates_.find(g);
                // The opposite default from the list above: an object meant for the eternal slot
                // stays off unless it was noted as on.
                g->SetActive(it != showStates_.end() && it->second);
            }
        hideStates_.clear();
        showStates_.clear();
        // Going back depends on what was kept, not on the move and scale settings, so a setting
        // switched off during the visit still has its change undone.
        if (archerPositionCached_ && archerTransform) archerTransform->transform().SetLocalPosition(archerPosition_);
        engine::GameObject* scaledObject = archerScaleTransform ? archerScaleTransform.get() : archerTransform.get();
        engine::Transform* scaled = scaledObject ? &scaledObject->transform() : nullptr;
        if (archerScaleCached_ && scaled) scaled->SetLocalScale(archerScale_);
        if (healthbarPositionCached_ && healthbarTransform) healthbarTransform->transform().SetLocalPosition(healthbarPosition_);
        // With the marks cleared, the next visit reads the positions and the scale afresh and
        // picks up layout changes made in between.
        archerPositionCached_ = archerScaleCached_ = healthbarPositionCached_ = false;
    }
    eternalWaveUiHidden = hidden;
    // Both calls depend on the slot, and they come after the lists so that the unlock rules have
    // the last word on the ranked and flask buttons if a list names them too.
    ApplyPersistentUiUnlockVisibility();
    CheckPrestigeButtonVisibility();
}

// --- HUD buttons that open for good ------------------------------------------------------------

void PrestigeManager::LoadPersistentUiUnlockStates() {
    // The kept reads stand in for the store, never for the flags: a flag raised while
    // writes were suppressed still falls back to what the store holds.
    KeptUnlockReads& kept = keptUnlockReads_;
    const uint64_t stamp = MyGame::PPAdapter::GlobalReadStamp();
    const int slot = static_cast<int>(SaveSlotManager::CurrentSlot());
    if (kept.slot != slot || kept.stamp != stamp) {
        // Only a stored 1 counts as unlocked; any other value leaves the button locked.
        kept.ranked = EternalSaves::RankedBannerButtonUnlocked.Get() == 1;
        kept.flask = EternalSaves::FlaskButtonUnlocked.Get() == 1;
        kept.prestige = EternalSaves::PrestigeButtonVisible.Get() == 1;
        // Read after the keys: a first read that moves a legacy value forward moves the stamp.
        kept.stamp = MyGame::PPAdapter::GlobalReadStamp();
        kept.slot = slot;
    }
    isRankedBannerButtonUnlocked = kept.ranked;
    isFlaskButtonUnlocked = kept.flask;
    isPrestigeButtonVisibilityUnlocked = kept.prestige;
}

int PrestigeRules::GetCurrentWorldNumberForUnlocks() {
    // A live run knows its world best; without one the stored world is used. The result is raised
    // to at least 1, so a stored 0 counts as world 1.
    const int world = RunView::Current() ? RunView::Current()->WorldNumber() : RunSaves::WorldNumber.Get();
    return std::max(1, world);
}

void PrestigeRules::PersistUiUnlock(std::string_view unlockKey) {
    // A key already at 1 costs neither a write nor a save, so callers may repeat the call freely.
    if (unlockKey.empty() || MyGame::PPAdapter::GetInt(unlockKey, 0) == 1) return;
    MyGame::PPAdapter::SetInt(unlockKey, 1);
    MyGame::PPAdapter::Save();
}

// Once open, the button stays open: the flag is tested first, so a later run that starts at a low
// world neither closes it nor looks the world up.
void PrestigeManager::EvaluateRankedBannerButtonUnlock() {
    if (isRankedBannerButtonUnlocked || GetCurrentWorldNumberForUnlocks() < RankedBannerUnlockWorldNumber) return;
    isRankedBannerButtonUnlocked = true;
    PersistUiUnlock(EternalSaves::RankedBannerButtonUnlocked.name);
}

// The fallback by world number, for a player who gets there without a game over; the first game
// over opens the flask earlier.
void PrestigeManager::EvaluateFlaskButtonUnlock() {
    if (isFlaskButtonUnlocked || GetCurrentWorldNumberForUnlocks() < FlaskButtonFallbackUnlockWorldNumber) return;
    isFlaskButtonUnlocked = true;
    PersistUiUnlock(EternalSaves::FlaskButtonUnlocked.name);
}

// Needs no test of the flag, since PersistUiUnlock does nothing for a key that is already stored.
// Every game over may come through here.
void PrestigeManager::UnlockFlaskButtonFromFirstGameOver() {
    isFlaskButtonUnlocked = true;
    PersistUiUnlock(EternalSaves::FlaskButtonUnlocked.name);
}

void PrestigeManager::HandleGameOverTriggered() {
    UnlockFlaskButtonFromFirstGameOver();
    ApplyPersistentUiUnlockVisibility();
}

// Visibility and pressability move together, and each is written only when it differs. A missing
// button is skipped.
void PrestigeRules::SetButtonVisibility(engine::Button* button, bool visible) {
    if (!button) return;
    if (button->gameObject()->activeSelf() != visible) button->gameObject()->SetActive(visible);
    if (button->interactable != visible) button->interactable = visible;
}

void PrestigeManager::ApplyPersistentUiUnlockVisibility() {
    const bool eternal = IsEternalWaveActive();
    // The ranked banner steps aside in the eternal slot however it was unlocked, and comes back
    // with the next call in another slot.
    SetButtonVisibility(rankedBannerButton.get(), isRankedBannerButtonUnlocked && !eternal);
    // The eternal wave deals its cards from the flask (its own charges, refill and artifact
    // offer), and its fresh slot holds no unlock: there the flask always stays.
    const bool flask = isFlaskButtonUnlocked || eternal;
    // Only the lock's own hiding is undone: the flask also steps aside during a draw.
    if (engine::GameObject* container = flaskButtonContainer.get()) {
        if (!flask && container->activeSelf()) {
            container->SetActive(false);
            flaskContainerHiddenByLock_ = true;
        } else if (flask && flaskContainerHiddenByLock_) {
            container->SetActive(true);
            flaskContainerHiddenByLock_ = false;
        }
    }
    SetButtonVisibility(flaskButton.get(), flask);
}

void PrestigeManager::HandleWorldNumberChangedForUnlocks() {
    // Both unlocks are evaluated before the visibility is applied, so a button that opens at this
    // world shows in the same call.
    EvaluateRankedBannerButtonUnlock();
    EvaluateFlaskButtonUnlock();
    ApplyPersistentUiUnlockVisibility();
}

// --- the event button ------------------------------------------------------------------------

void PrestigeManager::EvaluatePrestigeButtonVisibilityUnlock(bool isUnlocked) {
    // Opens by either route, the event's unlock or the world reached, and is stored. A new run
    // from world 1 therefore does not take the button away again.
    if (isPrestigeButtonVisibilityUnlocked) return;
    if (!isUnlocked && GetCurrentWorldNumberForUnlocks() < PrestigeButtonVisibilityWorldNumber) return;
    isPrestigeButtonVisibilityUnlocked = true;
    PersistUiUnlock(EternalSaves::PrestigeButtonVisible.name);
}

namespace {
// Written into the caller's text, so a check that runs every second reuses its room.
void WriteUnlockTooltip(int unlockWorldNumber, std::string& out) {
    out.clear();
    if (unlockWorldNumber < 2) {
        out += "Unlocked automatically";
        return;
    }
    // World numbers count from 1, ten to each displayed world. Less one, the tens give the world
    // and the units the stage: 25 becomes 24 and reads "Reach World 3-5 to unlock".
    const int n = unlockWorldNumber - 1;
    char digits[16];
    // snprintf returns the length without the closing zero, which is just what append needs.
    // Sixteen characters hold any 32-bit int with its sign.
    const auto put = [&](int v) { out.append(digits, static_cast<size_t>(std::snprintf(digits, sizeof digits, "%d", v))); };
    // The tenth stage is the last of its world, so the text names the world after it: 30 becomes
    // 29 and reads "Unlocks at World 4".
    if (n % 10 == 9) {
        out += "Unlocks at World ";
        put(n / 10 + 2);
        return;
    }
    out += "Reach World ";
    put(n / 10 + 1);
    out += '-';
    put(n % 10 + 1);
    out += " to unlock";
}
}  // namespace

std::string PrestigeManager::BuildPrestigeButtonTooltipText() const {
    std::string text;
    WriteUnlockTooltip(prestigeButtonUnlockWorldNumber, text);
    return text;
}

// Puts the button in one of three states: hidden, shown but locked with its tooltip, or open.
// TogglePrestigePanel relies on the lock mark set at the end, so this has to run after anything
// that may unlock the event.
void PrestigeManager::CheckPrestigeButtonVisibility() {
    engine::Button* button = eventButton.get();
    if (!button) return;
    // Passing true lets this check store the unlock; OpenEternalWaveFromDeepLink asks with false
    // and only reads.
    const bool unlocked = EvaluatePrestigeUnlocked(true);
    EvaluatePrestigeButtonVisibilityUnlock(unlocked);
    const bool visible = unlocked || GetCurrentWorldNumberForUnlocks() >= PrestigeButtonVisibilityWorldNumber ||
                         isPrestigeButtonVisibilityUnlocked;
    // Hides the named container if there is one, else the button's parent, else the button alone.
    engine::GameObject* container = prestigeButtonContainer ? prestigeButtonContainer.get()
                                    : button->transform().parent() ? button->transform().parent()->gameObject()
                                                                   : button->gameObject();
    if (container->activeSelf() != visible) container->SetActive(visible);
    // Locked, the button still answers a tap: with its tooltip.
    button->interactable = visible;
    if (TooltipTrigger* tooltip = prestigeButtonTooltip.get()) {
        tooltip->SetEnabled(visible && !unlocked);
        static std::string text;
        WriteUnlockTooltip(prestigeButtonUnlockWorldNumber, text);
        if (tooltip->tooltipText != text) tooltip->tooltipText = text;
    }
    if (engine::Label* label = eventButtonLabel.get()) label->SetText("Eternal");
    eventButtonLocked_ = !unlocked;
}

void PrestigeManager::TogglePrestigePanel() {
    // A locked button does not open the panel, except in the eternal slot, where the panel's start
    // button is a way home.
    if (eventButtonLocked_ && !IsEternalWaveActive()) return;
    // The texts and the reward box are brought up to date before the switch, so the panel does not
    // open with old values.
    UpdateStartEventLabel();
    UpdateTimerLabel();
    TryBindEternalWaveRewardSource();
    RefreshEternalWaveRewardPanel();
    if (engine::GameObject* panel = prestigePanel.get()) {
        panel->SetActive(!panel->activeSelf());
        if (panel->activeSelf()) {
            // Moved behind its siblings in order, so that it is drawn over them.
            panel->transform().SetAsLastSibling();
            EnsureEternalWaveTabManagerBound();
            CheckFeatureUnlocks();
        }
    }
}

// --- the board-reward box ----------------------------------------------------------------------

void PrestigeManager::TryBindEternalWaveRewardSource() {
    const EternalWaveRewardSource& source = eternalWaveRewardSource;
    const void* live = source.current ? source.current() : nullptr;
    // Compares the identity of the source: the same one keeps its subscription, while a new one or
    // none at all leads to a rebind.
    if (live == subscribedEternalWaveRewardSource_) return;
    // The old subscription ends before the new source is recorded. If there is no live source,
    // none replaces it.
    rewardSourceChanged_.Reset();
    subscribedEternalWaveRewardSource_ = live;
    if (live && source.subscribe)
        rewardSourceChanged_ = source.subscribe([this] { HandleEternalWaveRewardStateChanged(); });
    // The event only reports later changes, so what the new source already holds is read at once.
    RefreshEternalWaveRewardPanel();
}

namespace {
// Puts the values into numbered marks: "Rank {0} of {1}" with 3 and 250 gives "Rank 3 of 250".
// Each mark is replaced wherever it occurs, and a value without a mark is dropped. The inserted
// number contains no brace, so the search cannot find it again and moves on.
std::string FillIn(std::string text, std::initializer_list<int> values) {
    int i = 0;
    for (int v : values) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), std::to_string(v));
    }
    return text;
}
}  // namespace

void PrestigeManager::RefreshEternalWaveRewardPanel() {
    engine::GameObject* box = eternalWaveRewardPanel.get();
    engine::Label* placement = eternalWaveRewardPlacementText.get();
    engine::Label* amount = eternalWaveRewardAmountText.get();
    if (!box && !placement && !amount) return;
    EternalWaveRewardSource::Pending reward;
    // The source is asked only when one is bound and the query is filled in. Otherwise nothing is
    // pending: the texts are emptied and the claim button cannot be pressed.
    const bool pending = subscribedEternalWaveRewardSource_ && eternalWaveRewardSource.tryGetPending &&
                         eternalWaveRewardSource.tryGetPending(reward);
    if (placement) placement->SetText(pending ? FillIn(eternalWaveRewardPlacementFormat, {reward.Rank, reward.TotalPlayers}) : "");
    if (amount) amount->SetText(pending ? FillIn(eternalWaveRewardAmountFormat, {reward.RewardAmount}) : "");
    if (engine::Button* claim = eternalWaveRewardClaimButton.get()) claim->interactable = pending;
    if (box) {
        const bool shown = pending || !hideEternalWaveRewardPanelWhenEmpty;
        if (box->activeSelf() != shown) box->SetActive(shown);
    }
}

void PrestigeManager::HandleEternalWaveRewardClaimClicked() {
    // Binds again first, because the source may have been replaced since the box was last drawn.
    TryBindEternalWaveRewardSource();
    // The sound plays only for a claim that succeeded; the refresh below runs either way, so a
    // refused claim also updates the box.
    if (subscribedEternalWaveRewardSource_ && eternalWaveRewardSource.claim && eternalWaveRewardSource.claim())
        if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
    RefreshEternalWaveRewardPanel();
}

void PrestigeManager::BindEternalWaveRewardClaimButton(engine::Button* button) {
    eternalWaveRewardClaimButton = button;
    // Ends the previous button's subscription, so a rebound panel does not claim twice; passing
    // null just unbinds.
    rewardClaimClick_.Reset();
    if (button) rewardClaimClick_ = button->onClick.Subscribe([this] { HandleEternalWaveRewardClaimClicked(); });
}

// The link's text is not read, so every link has the same effect.
void PrestigeManager::OpenEternalWaveFromDeepLink(const std::string&) {
    if (SceneReloadTransition::IsActive()) return;
    CheckPrestigeButtonVisibility();
    UpdateStartEventLabel();
    UpdateTimerLabel();
    TryBindEternalWaveRewardSource();
    RefreshEternalWaveRewardPanel();
    // Only ever opens: unlike the toggle, a second link does not close a panel that is already
    // showing.
    if (engine::GameObject* panel = prestigePanel.get(); panel && !panel->activeSelf()) panel->SetActive(true);
    EnsureEternalWaveTabManagerBound();
    std::string reason;
    // One reason is given at a time, the lock before the connection, and the window is looked at
    // only when both are in order.
    if (!EvaluatePrestigeUnlocked(false)) ShowEternalWaveOfflineMessage(BuildPrestigeButtonTooltipText());
    else if (!IsEternalWaveOnline(reason)) ShowEternalWaveOfflineMessage(reason);
    else {
        engine::DateTime now;
        EternalWaveWindow window;
        // Called for the message it may show; the window and the time it fills in are not used
        // here.
        TryGetActiveEternalWaveWindow(now, window, true);
    }
}
