/*
 * Keeps the entry counts, unlocks, labels and buttons of the event portals, and starts an event
 * when its portal is pressed. Nothing is loaded until the network clock has synced; then the
 * counts are read from the save, refilled if a reset has passed, and a watcher waits for the next
 * reset. A press goes through a check, an optional dialog and a second check before an entry is
 * spent, saved and handed to the run. Unlocks are worked out before the labels and buttons, which
 * read them. The milestone unlock and free entry of the goblin portal live in save flags, so they
 * can be granted without a live manager.
 */
#include "rewards/EventManager.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "app/format/NumberFormatter.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/DailyReset.h"
#include "app/time/NetworkTimeHelper.h"
#include "app/time/TrustedTime.h"
#include "app/ui/ConfirmationPanel.h"
#include "app/ui/TooltipSystem.h"
#include "economy/EconomySaveKeys.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "state/RunRequests.h"

namespace {

using Id = EventManager::EventPortalId;
namespace keys = EconomySaveKeys;

// The loops below go through this list, so a portal left out of it would not be bound, loaded,
// saved or refilled.
constexpr Id kAll[] = {Id::GoblinDungeon, Id::ChaosEvent, Id::EliteSkullbreaker, Id::Eldrynox, Id::TreasureChest};

const MyGame::SaveKey<int>& ChargesKey(Id id) {
    switch (id) {
    case Id::GoblinDungeon: return keys::GoblinChargesKey;
    case Id::ChaosEvent: return keys::ChaosChargesKey;
    case Id::EliteSkullbreaker: return keys::SkullChargesKey;
    case Id::Eldrynox: return keys::EldChargesKey;
    case Id::TreasureChest: break;
    }
    // The treasure chest case breaks out to here, which gives the function a reference to return
    // on every path.
    return keys::TreasureChestChargesKey;
}

const MyGame::SaveKey<std::string_view>& LastResetKey(Id id) {
    switch (id) {
    case Id::GoblinDungeon: return keys::GoblinLastResetKey;
    case Id::ChaosEvent: return keys::ChaosLastResetKey;
    case Id::EliteSkullbreaker: return keys::SkullLastResetKey;
    case Id::Eldrynox: return keys::EldLastResetKey;
    case Id::TreasureChest: break;
    }
    return keys::TreasureChestLastResetKey;
}

// The callback is static and would outlive the objects that set it. Cleared, it makes
// HasActiveGoblinMilestoneFreeEntry answer false until a new one is set.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EventManager.Reset",
                             [] { EventManager::isFreeEntryMilestoneCurrent = nullptr; });

// An id can be cast from a plain int. The lookups below return null outside the range, so
// CanStartEvent tests this before using them.
bool Known(Id id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < EventManager::PortalCount; }

// Reward texts are joined into one sentence of the start dialog, so "a\nb" becomes "a b" there.
std::string WithoutLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

// --- life ------------------------------------------------------------------------------------

void EventManager::Awake() {
    // A second manager stops here without following slot changes, and the Instance test in Start
    // keeps it from binding buttons or opening.
    if (!ClaimInstance()) return;
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) {
        // Each slot keeps its own counts: read the new slot's before anything is written.
        if (!opened_) return;
        LoadState();
        ApplyMilestoneGoblinUnlock();
        UpdateEventUnlocks();
        UpdateUI();
    });
}

void EventManager::Start() {
    if (Instance != this) return;
    BindButtons();
    opening_ = StartRoutine(Opening());
}

void EventManager::OnDestroy() {
    // These callbacks hold a plain pointer to this object, so they are dropped before it goes
    // away.
    worldCompletedSub_.Reset();
    bossDefeatedSub_.Reset();
    slotSub_.Reset();
    ReleaseInstance();
}

engine::Routine EventManager::Opening() {
    // Looks again each frame, with no time limit. Until the clock has synced, opened_ stays false
    // and neither a slot change nor BindScene reads counts.
    for (;;) {
        NetworkTimeHelper* clock = NetworkTimeHelper::Instance;
        if (clock && clock->IsAlive() && clock->HasNetworkSync) break;
        co_await engine::NextFrame{};
    }
    Open();
}

void EventManager::Open() {
    // Set before loading, so that from here on slot changes and newly bound scenes refresh the
    // portals as well.
    opened_ = true;
    LoadState();
    ApplyMilestoneGoblinUnlock();
    UpdateEventUnlocks();
    UpdateUI();
    // The test keeps a second pass through here from leaving two watchers running, each doing its
    // own reset.
    if (!watcher_.Running()) watcher_ = StartRoutine(DailyResetWatcher());
    FollowRun();
    bossDefeatedSub_ = RunView::OnBossDefeated().Subscribe([this](int world) { HandleBossDefeated(world); });
}

void EventManager::FollowRun() {
    // The event belongs to one run object, so the old subscription is dropped first and the
    // current run is looked up again. With no run it stays empty. The boss event is static and
    // needs no such renewal.
    worldCompletedSub_.Reset();
    if (RunView* run = RunView::Current())
        worldCompletedSub_ = run->WorldCompleted().Subscribe([this](int world) { HandleWorldCompleted(world); });
}

void EventManager::BindScene(const LockableEventUI (&records)[PortalCount]) {
    for (Id id : kAll) {
        LockableEventUI* mine = GetEventUI(id);
        // Read before the scene's record overwrites it. A portal opened earlier stays open even if
        // the new record arrives locked.
        const bool wasUnlocked = mine->isUnlocked;
        *mine = records[static_cast<int>(id)];
        mine->isUnlocked = mine->isUnlocked || wasUnlocked;
    }
    BindButtons();
    if (opened_) {
        FollowRun();
        ApplyMilestoneGoblinUnlock();
        UpdateEventUnlocks();
        UpdateUI();
    } else {
        // Until the counts are known every portal reads 0 entries and cannot start.
        UpdateEventUnlocks();
        UpdateUI();
    }
}

void EventManager::BindButtons() {
    using Handler = void (EventManager::*)();
    // Indexed by the id's integer value, so the order here must match the values of EventPortalId.
    constexpr Handler handlers[PortalCount] = {&EventManager::TryStartGoblinDungeon, &EventManager::TryStartChaosEvent,
                                               &EventManager::TryStartSkullbreakerEvent,
                                               &EventManager::TryStartEldrynoxEvent,
                                               &EventManager::TryStartTreasureChestEvent};
    for (Id id : kAll) {
        const int i = static_cast<int>(id);
        // Dropped before the button is looked at: binding twice then does not start an event
        // twice, and a portal without a button keeps no old handler.
        clicks_[i].Reset();
        engine::Button* button = GetEventUI(id)->button.get();
        if (!button) continue;
        const Handler h = handlers[i];
        clicks_[i] = button->onClick.Subscribe([this, h] { (this->*h)(); });
    }
}

// --- records and queries -----------------------------------------------------------------------

EventManager::LockableEventUI* EventManager::GetEventUI(Id id) {
    // Gives the live record, not a copy, so callers change it in place. Ids from kAll have a case
    // here, which is why the loops use the result without a null test.
    switch (id) {
    case Id::GoblinDungeon: return &goblinEvent;
    case Id::ChaosEvent: return &chaosEvent;
    case Id::EliteSkullbreaker: return &skullbreakerEvent;
    case Id::Eldrynox: return &eldrynoxEvent;
    case Id::TreasureChest: return &treasureChestEvent;
    }
    return nullptr;
}

// Points at the counter itself: loading, spending, refunds and refills write through it. An
// unknown id gives null, which GetChargesLeft reads as 0 and RefundEntry ignores.
int* EventManager::Charges(Id id) {
    switch (id) {
    case Id::GoblinDungeon: return &chargesLeft;
    case Id::ChaosEvent: return &chaosChargesLeft;
    case Id::EliteSkullbreaker: return &skullChargesLeft;
    case Id::Eldrynox: return &eldChargesLeft;
    case Id::TreasureChest: return &treasureChestChargesLeft;
    }
    return nullptr;
}

bool* EventManager::Active(Id id) {
    switch (id) {
    case Id::GoblinDungeon: return &dungeonActive;
    case Id::ChaosEvent: return &chaosActive;
    case Id::EliteSkullbreaker: return &skullActive;
    case Id::Eldrynox: return &eldActive;
    case Id::TreasureChest: return &treasureChestActive;
    }
    return nullptr;
}

int EventManager::GetChargesLeft(Id id) const {
    // The cast only lets this const method share the lookup in Charges; the value is read and not
    // changed.
    const int* n = const_cast<EventManager*>(this)->Charges(id);
    return n ? *n : 0;
}

int EventManager::GetMaxCharges(Id id) const {
    switch (id) {
    case Id::GoblinDungeon: return maxDailyCharges;
    case Id::ChaosEvent: return chaosMaxDailyCharges;
    case Id::EliteSkullbreaker: return skullbreakerMaxDailyCharges;
    case Id::Eldrynox: return eldrynoxMaxDailyCharges;
    case Id::TreasureChest: return treasureChestMaxDailyCharges;
    }
    return 0;
}

bool EventManager::IsEventActive(Id id) const {
    const bool* a = const_cast<EventManager*>(this)->Active(id);
    return a && *a;
}

std::string EventManager::GetEventDisplayName(Id id) {
    switch (id) {
    case Id::GoblinDungeon: return "Goblin Hunt";
    case Id::ChaosEvent: return "Chaos Event";
    case Id::EliteSkullbreaker: return "Elite Skullbreaker";
    case Id::Eldrynox: return "Eldrynox";
    case Id::TreasureChest: return "Treasure Chest";
    }
    return "Event";
}

// MarkEventCompleted compares these texts exactly, so they must stay equal to what its callers
// pass. They are separate from the display names, which can be reworded freely.
std::string EventManager::GetCompletionId(Id id) {
    switch (id) {
    case Id::GoblinDungeon: return "GoblinDungeon";
    case Id::ChaosEvent: return "ChaosEvent";
    case Id::EliteSkullbreaker: return "EliteSkullbreaker";
    case Id::Eldrynox: return "Eldrynox";
    case Id::TreasureChest: return "TreasureChest";
    }
    return {};
}

engine::DateTime EventManager::NextReset(engine::DateTime utc) { return DailyReset::NextReset(utc); }

std::string EventManager::FormatRewardAmount(int amount, std::string_view singular, std::string_view plural) {
    // Only exactly 1 takes the singular: 1 gives "1 Chest", 0 gives "0 Chests".
    return fmt::format("{} {}", amount, amount == 1 ? singular : plural);
}

std::string EventManager::GetGoblinGoldRewardText() {
    GoldManager* gold = GoldManager::Instance;
    if (!gold) return std::string(GoldSpriteTag) + " Gold";
    return std::string(GoldSpriteTag) + " " + NumberFormatter::FormatCurrency(gold->GetEventGoblinGoldRewardEstimate());
}

std::string EventManager::GetRewardText(Id id) const {
    // There may be no run when a label is drawn. The cases then fall back to the plain word
    // "Souls", 3 chests or 2 essence.
    RunView* run = RunView::Current();
    switch (id) {
    case Id::GoblinDungeon: return GetGoblinGoldRewardText();
    case Id::ChaosEvent: {
        const int n = run ? run->GetExpectedChaosEventSoulDropCount() : 0;
        return n > 0 ? FormatRewardAmount(n, "Soul", "Souls") : "Souls";
    }
    case Id::EliteSkullbreaker:
        return FormatRewardAmount(run ? run->GetEliteSkullbreakerChestRewardCount() : 3, "Chest", "Chests");
    case Id::Eldrynox:
        return fmt::format("{} {}", DragonEssenceSpriteTag, run ? run->GetEldrynoxDragonEssenceReward() : 2);
    case Id::TreasureChest: return fmt::format("{} {}", SoulShardSpriteTag, TreasureChestSoulShardReward);
    }
    return {};
}

std::string EventManager::GetSummaryText(Id id) {
    // A free entry is used ahead of a counted one, so the label shows it in place of the count.
    if (id == Id::GoblinDungeon && HasActiveGoblinMilestoneFreeEntry())
        return "<size=74%>Entry FREE</size>\n<size=62%>" + GetRewardText(id) + "</size>";
    return fmt::format("<size=74%>Entries {}/{}</size>\n<size=62%>{}</size>", GetChargesLeft(id), GetMaxCharges(id),
                       GetRewardText(id));
}

// --- unlocks, labels, buttons ------------------------------------------------------------------

void EventManager::ApplyMilestoneGoblinUnlock() {
    // This only opens the portal. A missing flag does not lock it again, so a portal opened by
    // world progress is left alone.
    if (!IsGoblinForcedUnlockedByMilestone()) return;
    goblinEvent.isUnlocked = true;
    if (goblinEvent.lockPanel) goblinEvent.lockPanel->SetActive(false);
}

void EventManager::UpdateEventUnlocks(int worldOverride) {
    ApplyMilestoneGoblinUnlock();
    int w = worldOverride;
    // A positive override wins; otherwise the current run's world is used, or world 1 without a
    // run.
    if (w <= 0) w = RunView::Current() ? RunView::Current()->WorldNumber() : 1;
    w = std::max(1, w);
    for (Id id : kAll) {
        LockableEventUI* record = GetEventUI(id);
        // HandleUnlock writes to the button without testing it, so portals that have none are
        // skipped here.
        if (record->button) HandleUnlock(*record, w);
    }
}

void EventManager::HandleUnlock(LockableEventUI& record, int world) {
    // True when one label serves as both lock text and entries label. The lock panel must then
    // stay visible after the unlock, or the entries would vanish with it.
    const bool shared = record.chargesLabel && record.chargesLabel.get() == record.lockText.get();
    // The unlock goes one way: a lower world later on does not close the portal again.
    if (!record.isUnlocked && world >= record.unlockWorldNumber) {
        record.isUnlocked = true;
        if (record.lockPanel) record.lockPanel->SetActive(shared);
    }
    if (!record.isUnlocked) {
        if (record.lockPanel) record.lockPanel->SetActive(true);
        if (record.lockText) {
            // Asked on every kill: formatted into a kept buffer, set only when it differs.
            static std::string line;
            line.clear();
            // Worlds are shown in blocks of ten, using whole-number division: 20 gives 19 / 10 + 1
            // = 2, and 21 gives 20 / 10 + 1 = 3.
            fmt::format_to(std::back_inserter(line), "Unlocks at <b>World {}</b>", (record.unlockWorldNumber - 1) / 10 + 1);
            if (record.lockText->text() != line) record.lockText->SetText(line);
        }
        // The unlocked branch does not switch the button on; that is left to
        // SetEventButtonsInteractable, which also looks at entries and running events.
        record.button->interactable = false;
    } else if (shared && record.lockPanel) {
        record.lockPanel->SetActive(true);  // it carries the entries label
    }
}

void EventManager::SetEventSummaryLabel(LockableEventUI& record, Id id) {
    engine::Label* label = record.chargesLabel.get();
    if (!label) return;
    // While the portal is locked, a separate entries label is emptied, but a shared one is left
    // alone because it holds the unlock text.
    if (record.isUnlocked) label->SetText(GetSummaryText(id));
    else if (label != record.lockText.get()) label->SetText("");
}

void EventManager::UpdateUI() {
    for (Id id : kAll) SetEventSummaryLabel(*GetEventUI(id), id);
    SetEventButtonsInteractable(true);
}

void EventManager::SetEventButtonsInteractable(bool baseState) {
    for (Id id : kAll) {
        LockableEventUI* record = GetEventUI(id);
        engine::Button* button = record->button.get();
        if (!button) continue;
        // The goblin portal stays usable at 0 entries while its free entry counts, matching the
        // last test in CanStartEvent.
        const bool hasEntry = GetChargesLeft(id) > 0 || (id == Id::GoblinDungeon && HasActiveGoblinMilestoneFreeEntry());
        button->interactable = baseState && !IsEventActive(id) && record->isUnlocked && hasEntry;
    }
}

void EventManager::HandleWorldCompleted(int) {
    UpdateEventUnlocks();
    UpdateUI();
}

void EventManager::HandleBossDefeated(int defeatedWorldNumber) {
    // Beating the boss of world 10 checks the unlocks for world 11 directly, whatever number the
    // run reports at that moment. The floor of 1 keeps the override positive, since 0 or less
    // would mean the run's own world.
    UpdateEventUnlocks(std::max(defeatedWorldNumber + 1, 1));
    UpdateUI();
}

// --- starting ----------------------------------------------------------------------------------

bool EventManager::CanStartEvent(Id id, bool showFeedback) {
    if (!Known(id)) return false;
    LockableEventUI* record = GetEventUI(id);
    if (!record || !record->button) return false;
    auto feedback = [&](const char* text) {
        if (!showFeedback) return;
        if (TooltipSystem* tooltip = TooltipSystem::Instance)
            tooltip->Show(text, &record->button->transform(), 1.5f, true);
    };
    // Without a run neither of these blocks applies. They come first because they are the refusals
    // that explain themselves to the player; a locked, running or empty portal just returns false.
    if (RunView* run = RunView::Current()) {
        if (run->IsPrestigeBoost()) {
            feedback("Not available \n in Eternal Wave");
            return false;
        }
        if (run->IsBossFightActive()) {
            feedback("Finish the Boss first!");
            return false;
        }
    }
    if (IsEventActive(id) || !record->isUnlocked) return false;
    if (GetChargesLeft(id) > 0) return true;
    return id == Id::GoblinDungeon && HasActiveGoblinMilestoneFreeEntry();
}

void EventManager::TryConfirmStartEvent(Id id) {
    if (!CanStartEvent(id, true)) return;
    ConfirmationPanel* panel = ResolveConfirmationPanel(id);
    // With no dialog to show, the press starts the event at once.
    if (!panel) {
        StartConfirmedEvent(id);
        return;
    }
    const std::string message = "Do you really want to start " + GetEventDisplayName(id) +
                                "?\n\nPotential reward: " + WithoutLineBreaks(GetRewardText(id));
    // The dialog can be answered much later, so the callback keeps a reference it can test rather
    // than a plain pointer to this manager.
    engine::Ref<EventManager> self(this);
    panel->Show("Start Event?", message, [self, id] {
        if (EventManager* m = self.get()) m->StartConfirmedEvent(id);
    }, nullptr, ConfirmationPanel::DialogButtonStyle::Neutral);
}

ConfirmationPanel* EventManager::ResolveConfirmationPanel(Id id) {
    // A panel set in the scene or copied earlier is used again, so the steps below run only while
    // there is none.
    if (eventConfirmationPanel) return eventConfirmationPanel.get();
    // A template set in the scene makes our own copy; without one the start does not ask.
    engine::GameObject* prefab = eventConfirmationPanelPrefab.get();
    // A template without the panel component counts as no template, so nothing useless is copied
    // into the scene.
    if (prefab && !prefab->GetComponent<ConfirmationPanel>()) prefab = nullptr;
    if (!prefab) return nullptr;
    // The parent is the one set in the scene, else the canvas around the portal's button, else
    // this object.
    engine::Transform* parent = eventConfirmationPanelParent.get();
    if (!parent)
        if (LockableEventUI* record = GetEventUI(id); record && record->button)
            if (auto* canvas = record->button->GetComponentInParent<engine::Canvas>(true)) parent = &canvas->transform();
    if (!parent) parent = &gameObject()->transform();
    engine::GameObject* copy = engine::Instantiate(prefab, parent);
    copy->SetName("EventConfirmationPanel");
    copy->transform().SetAsLastSibling();
    eventConfirmationPanel = copy->GetComponent<ConfirmationPanel>();
    return eventConfirmationPanel.get();
}

void EventManager::StartConfirmedEvent(Id id) {
    // Checked again because things may have changed while the dialog was open, for example a boss
    // fight has begun. It also guarantees a known id, so the pointers below are not null.
    if (!CanStartEvent(id, false)) return;
    int* charges = Charges(id);
    // The goblin free entry goes first: with 2 entries and a free one, 2 remain. Without it, 2
    // becomes 1.
    if (id != Id::GoblinDungeon || !TryConsumeGoblinMilestoneFreeEntry()) *charges = std::max(0, *charges - 1);
    *Active(id) = true;
    // The spent entry is written to the save before the run is asked to start the event.
    SaveState();
    UpdateUI();
    // UpdateUI has just switched on the portals that could still start, so this must come after it
    // to turn them all off.
    SetEventButtonsInteractable(false);
    if (RunRequests* run = RunRequests::Current()) run->StartManualEvent(static_cast<int>(id));
}

void EventManager::MarkEventCompleted(std::string_view completionId) {
    for (Id id : kAll)
        if (GetCompletionId(id) == completionId) *Active(id) = false;
    // Runs even when no id matched. It works the buttons out afresh, so portals without entries
    // stay off.
    SetEventButtonsInteractable(true);
}

void EventManager::RefundEntry(Id id) {
    // Capped at the daily maximum, so a refund after a refill adds nothing: 3 of 3 stays 3. The
    // active flag is left as it is.
    int* charges = Charges(id);
    if (!charges) return;
    *charges = std::min(GetMaxCharges(id), *charges + 1);
    SaveState();
    UpdateUI();
}

void EventManager::ResetForPrestige() {
    for (Id id : kAll) {
        *Charges(id) = GetMaxCharges(id);
        *Active(id) = false;
    }
    SaveState();
}

// --- saving and the day ------------------------------------------------------------------------

void EventManager::SaveState() {
    // The counts are stored even without a trusted time; the stamps then keep their earlier
    // values. With one, the portals share a single stamp, which LoadState uses to tell whether a
    // reset has passed since.
    for (Id id : kAll) ChargesKey(id).Set(GetChargesLeft(id));
    engine::DateTime now;
    if (TrustedTime::TryGetSecureUtc(now, warnedSecureTimeMissing, "EventManager", true)) {
        const std::string stamp = now.ToRoundTripString();
        for (Id id : kAll) LastResetKey(id).Set(stamp);
    }
    MyGame::PPAdapter::Save();
}

void EventManager::LoadState() {
    // A count that was never saved starts at the portal's maximum.
    for (Id id : kAll) *Charges(id) = MyGame::PPAdapter::GetInt(ChargesKey(id).name, GetMaxCharges(id));
    engine::DateTime now;
    // Without a trusted time the saved counts stand, and no refill is decided.
    if (!TrustedTime::TryGetSecureUtc(now, warnedSecureTimeMissing, "EventManager", true)) return;
    for (Id id : kAll) {
        const std::optional<engine::DateTime> stamp = engine::DateTime::ParseRoundTrip(LastResetKey(id).Get());
        // A missing or unreadable stamp counts as the earliest date, which makes its refill due.
        const engine::DateTime last = stamp ? stamp->ToUniversalTime() : engine::DateTime::MinValue;
        // Saved an hour before a reset and loaded an hour after it, the count is full again. This
        // changes memory only; the next SaveState writes it with a fresh stamp.
        if (now >= NextReset(last)) *Charges(id) = GetMaxCharges(id);
    }
}

void EventManager::PerformDailyReset() {
    for (Id id : kAll) {
        *Charges(id) = GetMaxCharges(id);
        *Active(id) = false;
    }
    // Besides the counts, this stores a new stamp, so that a later load does not refill again for
    // the same reset.
    SaveState();
    UpdateUI();
}

engine::Routine EventManager::DailyResetWatcher() {
    for (;;) {
        engine::DateTime now;
        // Without a trusted time the wait cannot be worked out, so it is tried again every 5
        // seconds.
        if (!TrustedTime::TryGetSecureUtc(now, warnedSecureTimeMissing, "EventManager", true)) {
            co_await engine::WaitForSecondsRealtime(5);
            continue;
        }
        const double seconds = (NextReset(now) - now).TotalSeconds();
        // At least one second, so a gap of zero or less cannot make the loop spin. The gap is
        // worked out anew after each reset.
        co_await engine::WaitForSecondsRealtime(static_cast<float>(std::max(1.0, seconds)));
        PerformDailyReset();
    }
}

// --- the milestone track's goblin unlock and free entry -----------------------------------------

bool EventManager::IsGoblinForcedUnlockedByMilestone() { return keys::GoblinForcedUnlockByMilestoneKey.Get() == 1; }
// Granted stays at 1 after the entry is used, while available drops back to 0. The pair lets the
// entry be given once and spent once.
bool EventManager::IsGoblinMilestoneFreeEntryGranted() { return keys::GoblinMilestoneFreeEntryGrantedKey.Get() == 1; }
bool EventManager::IsGoblinMilestoneFreeEntryAvailable() {
    return keys::GoblinMilestoneFreeEntryAvailableKey.Get() == 1;
}

void EventManager::ForceUnlockGoblinEventByMilestone() {
    // The flag is saved first, so the unlock holds without a live manager: the next one applies it
    // when it opens. Repeated calls skip the write but still refresh the portals.
    if (!IsGoblinForcedUnlockedByMilestone()) {
        keys::GoblinForcedUnlockByMilestoneKey.Set(1);
        MyGame::PPAdapter::Save();
    }
    if (EventManager* m = Instance) {
        m->ApplyMilestoneGoblinUnlock();
        m->UpdateEventUnlocks();
        m->UpdateUI();
    }
}

void EventManager::GrantGoblinMilestoneFreeEntryIfNeeded() {
    // Tests the granted flag, not the available one; otherwise a used entry would be handed out
    // again.
    if (IsGoblinMilestoneFreeEntryGranted()) return;
    keys::GoblinMilestoneFreeEntryGrantedKey.Set(1);
    keys::GoblinMilestoneFreeEntryAvailableKey.Set(1);
    MyGame::PPAdapter::Save();
    if (EventManager* m = Instance) m->UpdateUI();
}

bool EventManager::HasActiveGoblinMilestoneFreeEntry() const {
    // An entry that is held counts only while the callback is set and says its milestone is
    // current. At other times it is kept in the save, not lost.
    return IsGoblinMilestoneFreeEntryAvailable() && isFreeEntryMilestoneCurrent && isFreeEntryMilestoneCurrent();
}

bool EventManager::TryConsumeGoblinMilestoneFreeEntry() {
    // Uses the same test as the label and the button, so an entry the player was not shown is not
    // spent. Returning false tells StartConfirmedEvent to take a counted entry instead.
    if (!HasActiveGoblinMilestoneFreeEntry()) return false;
    keys::GoblinMilestoneFreeEntryAvailableKey.Set(0);
    MyGame::PPAdapter::Save();
    return true;
}
