/*
 * Works out what the player earned while away and pays it on claim. Leaving the app, or switching
 * slot, stamps the time together with a flag saying whether that time was network-synced; start,
 * resume and a new scene run a routine that migrates old keys, waits for the clock and then
 * compares the newest stamp with the present. The check turns the gap into ramped reward minutes,
 * and from those into gold, souls and random item draws held in the manager's fields while the
 * panel is up. ProcessOfflineRewards hands those fields out, empties them and stamps both pairs,
 * which starts the next absence.
 */
#include "rewards/offline/OfflineEarningsManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <tuple>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "app/pools/PoolManager.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "app/time/NetworkTimeHelper.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/LevelManager.h"
#include "economy/GoldGainText.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskManager.h"
#include "flask/SoulBank.h"
#include "progression/SkillTreeManager.h"
#include "services/AdsManager.h"
#include "spells/SpellManager.h"

namespace {

using MyGame::SaveScope;
using Manager = OfflineEarningsManager;

// The stamps live in the store itself, beside the slots: "OfflineV2_<stamp>_<normal|eternal>",
// ticks as text and the secure flags as 0/1. The older builds' global stamps are read once
// (bare or slot-named) to move into them, then deleted.
const MyGame::SaveTable<> saves(
    "OfflineEarnings",
    {MyGame::SaveKeyFamily{"OfflineV2_", MyGame::SaveType::Record, SaveScope::Store},
     MyGame::SaveKey<int>{Manager::OfflineV2MigrationCompleteKey, 0, SaveScope::Store},
     MyGame::SaveKey<std::string_view>{Manager::LegacyLastLogoutKey, "", SaveScope::Global},
     MyGame::SaveKey<std::string_view>{Manager::LegacyLastProcessedKey, "", SaveScope::Global},
     MyGame::SaveKey<int>{Manager::LegacyLastLogoutSecureKey, 0, SaveScope::Global},
     MyGame::SaveKey<int>{Manager::LegacyLastProcessedSecureKey, 0, SaveScope::Global}});

// The name arrives as a view. Callers that build a key string use the entry within the same full
// expression, while that temporary string is still alive.
MyGame::SaveKey<std::string_view> TextEntry(std::string_view name) { return {name, "", SaveScope::Store}; }
MyGame::SaveKey<int> IntEntry(std::string_view name, int fallback = 0) { return {name, fallback, SaveScope::Store}; }

// A null object is ignored, and one already in the wanted state is left alone, so repeated
// HidePanel calls do not toggle it again.
void Show(engine::GameObject* go, bool visible) {
    if (go && go->activeSelf() != visible) go->SetActive(visible);
}

SaveSlot CurrentSlot() { return SaveSlotManager::CurrentSlot(); }

}  // namespace

// --- keys --------------------------------------------------------------------------------------

std::string OfflineEarningsManager::GetSlotTag(SaveSlot slot) { return slot == SaveSlot::Eternal ? "eternal" : "normal"; }

// A token "X" becomes "X_normal" or "X_eternal", which keeps the two slots' stamps apart although
// they share one store.
std::string OfflineEarningsManager::BuildOfflineV2Key(std::string_view token, SaveSlot slot) {
    return std::string(token) + "_" + GetSlotTag(slot);
}

// Text is tried first because ticks are written as text. On failure value is left untouched, which
// lets callers chain a second key with ||.
bool OfflineEarningsManager::TryParseLongFromRawPrefs(std::string_view key, int64_t& value) {
    if (!IntEntry(key).Has()) return false;
    const std::string text = TextEntry(key).Get();
    int64_t parsed = 0;
    const char* end = text.data() + text.size();
    // The whole text has to be a number: "123" parses, while "123abc" stops before the end and
    // falls through to the integer read below.
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (!text.empty() && ec == std::errc() && ptr == end) {
        value = parsed;
        return true;
    }
    // INT_MIN stands for "no readable integer here", so a stored INT_MIN is itself reported as
    // absent.
    const int stored = IntEntry(key, INT_MIN).Get();
    if (stored == INT_MIN) return false;
    value = stored;
    return true;
}

// Unlike the long version, a key that exists makes this succeed: text that is not wholly a number
// falls back to the entry's integer, whose default is 0.
bool OfflineEarningsManager::TryParseIntFromRawPrefs(std::string_view key, int& value) {
    if (!IntEntry(key).Has()) return false;
    const std::string text = TextEntry(key).Get();
    int parsed = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    value = !text.empty() && ec == std::errc() && ptr == end ? parsed : IntEntry(key).Get();
    return true;
}

// Returns 0 when the stamp is absent or unreadable. CheckOfflineEarningsNow relies on this, since
// it treats a baseline of 0 as no earlier visit.
int64_t OfflineEarningsManager::ReadTicksForSlot(SaveSlot slot, std::string_view token) {
    int64_t ticks = 0;
    return TryParseLongFromRawPrefs(BuildOfflineV2Key(token, slot), ticks) ? ticks : 0;
}

int OfflineEarningsManager::ReadIntForSlot(SaveSlot slot, std::string_view token, int defaultValue) {
    int value = 0;
    return TryParseIntFromRawPrefs(BuildOfflineV2Key(token, slot), value) ? value : defaultValue;
}

// Ticks are 64-bit and far exceed an int, hence the text form; ReadTicksForSlot parses it back.
void OfflineEarningsManager::WriteTicksForSlot(SaveSlot slot, std::string_view token, int64_t ticks) {
    TextEntry(BuildOfflineV2Key(token, slot)).Set(std::to_string(ticks));
}

void OfflineEarningsManager::WriteIntForSlot(SaveSlot slot, std::string_view token, int value) {
    IntEntry(BuildOfflineV2Key(token, slot)).Set(value);
}

// Falls back to the local wall clock when no helper exists, so the returned time alone does not
// tell whether it is synced. HasSecureNetworkNow answers that and is stored next to the ticks.
engine::DateTime OfflineEarningsManager::SecureUtcNow() {
    if (NetworkTimeHelper* clock = NetworkTimeHelper::Instance) return clock->UtcNow();
    return engine::WallClock::UtcNow();
}

bool OfflineEarningsManager::HasSecureNetworkNow() {
    NetworkTimeHelper* clock = NetworkTimeHelper::Instance;
    return clock && clock->HasNetworkSync;
}

// Ticks and flag are written as a pair because the flag qualifies exactly that time; changing one
// without the other would make the later check misjudge the baseline. Pass flush as false when
// more stamps follow, then commit once.
void OfflineEarningsManager::StampNowForSlot(SaveSlot slot, std::string_view ticksToken, std::string_view secureToken,
                                             bool flush) {
    WriteTicksForSlot(slot, ticksToken, SecureUtcNow().Ticks());
    WriteIntForSlot(slot, secureToken, HasSecureNetworkNow() ? 1 : 0);
    if (flush) MyGame::CommitStore();
}

// Removes the bare name as well as both slot-prefixed names, matching the two places where the
// migration looks.
void OfflineEarningsManager::DeleteLegacyOfflineKeys() {
    for (std::string_view key :
         {LegacyLastLogoutKey, LegacyLastProcessedKey, LegacyLastLogoutSecureKey, LegacyLastProcessedSecureKey}) {
        IntEntry(key).Delete();
        for (SaveSlot slot : {SaveSlot::Normal, SaveSlot::Eternal})
            IntEntry(std::string(SaveSlotKeyPrefix(slot)) + std::string(key)).Delete();
    }
}

void OfflineEarningsManager::DeleteOfflineV2Keys() {
    for (SaveSlot slot : {SaveSlot::Normal, SaveSlot::Eternal})
        for (std::string_view token : {OfflineV2LastLogoutTicksToken, OfflineV2LastLogoutSecureToken,
                                       OfflineV2LastProcessedTicksToken, OfflineV2LastProcessedSecureToken})
            IntEntry(BuildOfflineV2Key(token, slot)).Delete();
}

// Runs once per store, guarded by the completion flag. It has to come before the first stamp read,
// because CheckOfflineEarningsNow looks at the new keys and not at the old ones.
void OfflineEarningsManager::EnsureLegacyOfflineMigrationForActiveSlot() {
    if (IntEntry(OfflineV2MigrationCompleteKey).Get() == 1) return;
    const SaveSlot slot = CurrentSlot();
    const std::string prefix(SaveSlotKeyPrefix(slot));
    // The slot-prefixed key wins over the bare one; the bare key is read only if the first lookup
    // fails.
    auto readLong = [&](std::string_view key, int64_t& v) {
        return TryParseLongFromRawPrefs(prefix + std::string(key), v) || TryParseLongFromRawPrefs(key, v);
    };
    auto readInt = [&](std::string_view key, int& v) {
        return TryParseIntFromRawPrefs(prefix + std::string(key), v) || TryParseIntFromRawPrefs(key, v);
    };
    int64_t ticks = 0;
    // Zero or negative ticks are not carried over, so the new key stays unset and reads back as 0,
    // meaning no baseline.
    if (readLong(LegacyLastLogoutKey, ticks) && ticks > 0) WriteTicksForSlot(slot, OfflineV2LastLogoutTicksToken, ticks);
    ticks = 0;
    if (readLong(LegacyLastProcessedKey, ticks) && ticks > 0)
        WriteTicksForSlot(slot, OfflineV2LastProcessedTicksToken, ticks);
    int flag = 0;
    if (readInt(LegacyLastLogoutSecureKey, flag)) WriteIntForSlot(slot, OfflineV2LastLogoutSecureToken, flag != 0 ? 1 : 0);
    flag = 0;
    if (readInt(LegacyLastProcessedSecureKey, flag))
        WriteIntForSlot(slot, OfflineV2LastProcessedSecureToken, flag != 0 ? 1 : 0);
    // The old keys go after their values have been copied, and the flag is set last, so that one
    // commit covers copy, deletion and flag together.
    DeleteLegacyOfflineKeys();
    IntEntry(OfflineV2MigrationCompleteKey).Set(1);
    MyGame::CommitStore();
}

// Moves both baselines to the present, so that time up to now is not counted again. Both have to
// move: the check takes the later of the two together with its flag.
void OfflineEarningsManager::StampBothPairs() {
    const SaveSlot slot = CurrentSlot();
    StampNowForSlot(slot, OfflineV2LastProcessedTicksToken, OfflineV2LastProcessedSecureToken, false);
    StampNowForSlot(slot, OfflineV2LastLogoutTicksToken, OfflineV2LastLogoutSecureToken, false);
    MyGame::CommitStore();
}

// Called from every leaving hook, since one departure may raise several of them; a repeat merely
// moves the stamp forward. An instance that is not the registered one writes nothing.
void OfflineEarningsManager::WriteLogoutSecure() {
    if (Instance != this) return;
    const SaveSlot slot = CurrentSlot();
    // An unsynchronised clock never replaces a baseline taken on network time.
    if (requireSecureNetworkTime && !HasSecureNetworkNow() &&
        (ReadIntForSlot(slot, OfflineV2LastLogoutSecureToken, 0) == 1 ||
         ReadIntForSlot(slot, OfflineV2LastProcessedSecureToken, 0) == 1))
        return;
    StampNowForSlot(slot, OfflineV2LastLogoutTicksToken, OfflineV2LastLogoutSecureToken, true);
}

// The slot is read at the time of the call, so call this while the slot being left is still
// current; afterwards the stamp would land on the new slot.
void OfflineEarningsManager::StampCurrentSlotForSwitch() {
    if (OfflineEarningsManager* live = Instance; live && live->IsAlive()) {
        live->WriteLogoutSecure();
        return;
    }
    const SaveSlot slot = CurrentSlot();
    // With no live manager there is no requireSecureNetworkTime setting to consult, so the
    // stricter rule applies: an unsynced time is written only if neither stored flag is 1.
    if (HasSecureNetworkNow() || (ReadIntForSlot(slot, OfflineV2LastLogoutSecureToken, 0) != 1 &&
                                  ReadIntForSlot(slot, OfflineV2LastProcessedSecureToken, 0) != 1))
        StampNowForSlot(slot, OfflineV2LastLogoutTicksToken, OfflineV2LastLogoutSecureToken, true);
}

// --- rules ---------------------------------------------------------------------------------------

void OfflineEarningsManager::IncreaseMaxOfflineTime(float additionalHours) {
    // Both bounds are enforced on each call, so a negative amount cannot take the limit below the
    // base, and repeated raises stop at the absolute maximum.
    maxOfflineHours = std::clamp(maxOfflineHours + additionalHours, BaseMaxOfflineHours, AbsoluteMaxOfflineHours);
}

// The larger extra wins. With 2 raised hours and a tree bonus of 3, the result is the base plus 3,
// not plus 5, still capped by the absolute maximum.
float OfflineEarningsManager::GetEffectiveMaxOfflineHours() const {
    float bonus = 0;
    if (SkillTreeManager* tree = SkillTreeManager::Instance) bonus = std::max(0.0f, tree->GetTotalMaxOfflineTimeBonusHours());
    // The raised hours and the tree's own total are compared, not added.
    const float extra = std::max(std::max(0.0f, maxOfflineHours - BaseMaxOfflineHours), bonus);
    return std::clamp(BaseMaxOfflineHours + extra, BaseMaxOfflineHours, AbsoluteMaxOfflineHours);
}

// Converts real minutes into paid minutes. The rate climbs linearly from the start multiplier to 1
// over the ramp, then stays at 1, and the result is the area under that line. A ramp of zero or
// less pays the minutes unchanged, and negative input gives 0.
double OfflineEarningsManager::GetRampedOfflineRewardMinutes(double minutes) const {
    const double m = std::max(0.0, minutes);
    const double r = offlineRewardRampMinutes;
    if (r <= 0 || m <= 0) return m;
    const double rr = std::max(0.0001, r);
    const double s = std::clamp(static_cast<double>(offlineRewardRampStartMultiplier), 0.0, 1.0);
    const double k = std::min(m, rr);
    // With a 60-minute ramp starting at 0.5, 30 minutes give 0 + 15 + 3.75 = 18.75, and 120
    // minutes give 60 + 30 + 15 = 105. The first term is the time past the ramp, the other two the
    // area within it.
    return std::max(0.0, m - rr) + s * k + k * k * (1 - s) / (2 * rr);
}

// Finds how many of the paid minutes fall under the temporary soul chance buff, counting the buff
// from the start of the absence. With 120 minutes away and 1800 seconds left, b is 30, which then
// goes through the same ramp. The result cannot exceed the reward minutes.
double OfflineEarningsManager::GetTemporarySoulChanceRewardMinutes(double raw, double reward) const {
    FlaskBuff* buffs = FlaskBuff::Instance;
    if (!buffs) return 0;
    const double b = std::min(std::max(0.0, raw), buffs->SoulChanceTemporaryRemainingSeconds() / 60.0);
    if (b <= 0) return 0;
    return std::min(reward, GetRampedOfflineRewardMinutes(b));
}

// Adds one batch once 5 minutes are reached, on top of one per full 10: 4 minutes give 0, 5 give
// 1, 10 give 2 and 25 give 3. The negated test also turns NaN into 0 before the cast to int.
int OfflineEarningsManager::OfflineDrawBatches(double minutes) {
    if (!(minutes > 0)) return 0;
    return static_cast<int>(std::floor(minutes / 10)) + (minutes >= 5 ? 1 : 0);
}

// Hours come from the total and do not roll over into days, so 26 hours and 5 minutes reads "26h
// 5m". Under one hour the hour part is dropped.
std::string OfflineEarningsManager::FormatTimeSpan(engine::TimeSpan span) {
    const auto hours = static_cast<long long>(std::floor(span.TotalHours()));
    if (hours >= 1) return std::to_string(hours) + "h " + std::to_string(span.Minutes()) + "m";
    return std::to_string(span.Minutes()) + "m";
}

bool OfflineEarningsManager::IsEternalWaveMode() { return CurrentSlot() == SaveSlot::Eternal; }

// --- life cycle ------------------------------------------------------------------------------------

void OfflineEarningsManager::AdoptSceneBindingsFrom(const OfflineEarningsManager& o) {
    // A reference is replaced only if the other copy has one, so a scene without some widget
    // leaves the current binding in place.
    auto take = [](auto& mine, const auto& theirs) {
        if (theirs) mine = theirs;
    };
    take(offlineEarningsPanel, o.offlineEarningsPanel);
    take(idleTimeText, o.idleTimeText);
    take(goldEarnedText, o.goldEarnedText);
    take(soulsEarnedText, o.soulsEarnedText);
    take(claimBonusGoldButtonText, o.claimBonusGoldButtonText);
    take(claimGoldButton, o.claimGoldButton);
    take(claimBonusGoldButton, o.claimBonusGoldButton);
    take(offlineItemContentPanel, o.offlineItemContentPanel);
    take(offlineItemListContent, o.offlineItemListContent);
    take(itemCardPrefab, o.itemCardPrefab);
    take(equipmentCardPrefab, o.equipmentCardPrefab);
    take(mainCanvas, o.mainCanvas);
    if (o.offlineEquipmentButtonScale > 0) offlineEquipmentButtonScale = o.offlineEquipmentButtonScale;
}

// May run again after new scene bindings are adopted. The old subscriptions are dropped first,
// otherwise a button kept across the change would run its claim twice per press.
void OfflineEarningsManager::WireClaimButtons() {
    buttons_.Clear();
    if (claimGoldButton) buttons_ += claimGoldButton->onClick.Subscribe([this] { ClaimOfflineGold(); });
    if (claimBonusGoldButton) buttons_ += claimBonusGoldButton->onClick.Subscribe([this] { RequestBonusClaim(); });
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
}

// If no rewarded ad can be shown, the bonus claim goes through at once. Otherwise the pending flag
// blocks further presses until the reward callback clears it, so one result does not open two ads.
void OfflineEarningsManager::RequestBonusClaim() {
    if (bonusClaimPending_) return;
    AdsManager* ads = AdsManager::Instance;
    if (!ads || !ads->IsRewardedAdReady()) {
        ClaimOfflineGoldWithBonus();
        return;
    }
    bonusClaimPending_ = true;
    if (claimBonusGoldButton) claimBonusGoldButton->interactable = false;
    // The callback may arrive after this object is gone, so it holds a Ref and checks it rather
    // than capturing this.
    engine::Ref<OfflineEarningsManager> self = this;
    ads->ShowRewardedAd([self] {
        OfflineEarningsManager* live = self.get();
        if (!live) return;
        live->bonusClaimPending_ = false;
        live->ClaimOfflineGoldWithBonus();
    });
}

void OfflineEarningsManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        // A later scene's copy: the live manager takes this scene's panel and checks again.
        duplicate_ = true;
        OfflineEarningsManager* live = Instance;
        live->AdoptSceneBindingsFrom(*this);
        live->WireClaimButtons();
        live->HidePanel();
        // A waiting reward would make the check return early while a panel is bound, so the state
        // is reset to let the routine below calculate afresh and fill the adopted panel.
        if (live->offlineState == OfflineState::PendingReward) live->offlineState = OfflineState::Idle;
        live->StartRoutine(live->BootstrapAndCheckOffline());
        engine::Destroy(gameObject());
        return;
    }
    ClaimInstance();
    // Persistence is requested only for a root object; under a parent, the manager's lifetime
    // follows that parent.
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
    WireClaimButtons();
}

// The copy found in Awake is still awaiting destruction and must not start a second check beside
// the one it began on the live manager.
void OfflineEarningsManager::Start() {
    if (duplicate_ || Instance != this) return;
    HidePanel();
    StartRoutine(BootstrapAndCheckOffline());
}

void OfflineEarningsManager::Update() {
    if (!offlineEarningsPanel || !offlineEarningsPanel->activeSelf()) return;
    if (claimBonusGoldButton) claimBonusGoldButton->interactable = !bonusClaimPending_;
    // The bonus label is built once and reused; it is built again only when shownBonusText_ has
    // been emptied.
    if (claimBonusGoldButtonText && shownBonusText_.empty()) {
        shownBonusText_ = BuildBonusClaimButtonText();
        claimBonusGoldButtonText->SetText(shownBonusText_);
    }
}

void OfflineEarningsManager::OnDisable() {
    // The discarded copy skips this and the other leaving hooks. Its removal is not a departure,
    // and a fresh stamp would shorten the absence still being checked.
    if (!duplicate_) WriteLogoutSecure();
}

void OfflineEarningsManager::OnDestroy() {
    buttons_.Clear();
    if (!duplicate_) ReleaseInstance();
}

// Pausing stamps the departure, and resuming runs the full check against it, so time spent in the
// background can earn as well as time with the app closed.
void OfflineEarningsManager::OnApplicationPause(bool paused) {
    if (duplicate_) return;
    if (paused)
        WriteLogoutSecure();
    else if (Instance == this)
        StartRoutine(BootstrapAndCheckOffline());
}

void OfflineEarningsManager::OnApplicationFocus(bool focused) {
    if (!focused && !duplicate_) WriteLogoutSecure();
}

void OfflineEarningsManager::OnApplicationQuit() {
    if (!duplicate_) WriteLogoutSecure();
}

// --- the check ---------------------------------------------------------------------------------------

engine::Routine OfflineEarningsManager::BootstrapAndCheckOffline() {
    if (Instance != this) co_return;
    EnsureLegacyOfflineMigrationForActiveSlot();
    // The helper is created before the wait below, which does not end until an instance exists.
    if (autoEnsureNetworkTimeHelper && !NetworkTimeHelper::Instance) {
        auto* go = engine::GameObject::Create("NetworkTimeHelper");
        go->AddComponent<NetworkTimeHelper>()->fetchTimeAtStart = true;
    }
    co_await WaitForSecureClockReady();
    co_await engine::WaitForEndOfFrame{};
    co_await CheckOfflineEarnings();
    // An unsynced check under requireSecureNetworkTime pays nothing and, in the normal slot,
    // leaves the stamps alone. The baseline therefore still holds if the sync arrives within this
    // window, and the second check can pay the full absence.
    if (requireSecureNetworkTime && !HasSecureNetworkNow() && postCheckRetryWindowSec > 0) {
        float waited = 0;
        while (!HasSecureNetworkNow() && waited < postCheckRetryWindowSec) {
            co_await engine::NextFrame{};
            waited += engine::Time::unscaledDeltaTime();
        }
        if (HasSecureNetworkNow()) co_await CheckOfflineEarnings();
    }
}

engine::Routine OfflineEarningsManager::WaitForSecureClockReady() {
    while (!NetworkTimeHelper::Instance) co_await engine::NextFrame{};
    while (NetworkTimeHelper::Instance && !NetworkTimeHelper::Instance->IsReady) co_await engine::NextFrame{};
    // The waits above, for a helper and for its ready state, have no time limit. Past this point
    // only the sync itself is awaited, for at least half a second, counted in unscaled time so
    // that a paused or slowed game does not stretch it.
    if (!requireSecureNetworkTime || HasSecureNetworkNow()) co_return;
    const float limit = std::max(0.5f, initialSecureWaitTimeoutSec);
    float waited = 0;
    while (!HasSecureNetworkNow() && waited < limit) {
        co_await engine::NextFrame{};
        waited += engine::Time::unscaledDeltaTime();
    }
}

engine::Routine OfflineEarningsManager::CheckOfflineEarnings() {
    CheckOfflineEarningsNow();
    if (offlineState == OfflineState::PendingReward) co_await engine::NextFrame{};
}

void OfflineEarningsManager::HidePanel() { Show(offlineEarningsPanel.get(), false); }

void OfflineEarningsManager::ClearTallies() {
    offlineSpawnedBows.clear();
    offlineSpawnedArmors.clear();
    offlineSpawnedSpells.clear();
}

// Takes the real time away, not the capped one, so buffs run down for the whole absence even where
// the reward stops at the hour limit.
void OfflineEarningsManager::AdvanceFlaskBuffTimersForOffline(engine::TimeSpan away, engine::DateTime now) {
    if (FlaskBuff* buffs = FlaskBuff::Instance) buffs->AdvanceActiveTimersForOffline(away, now);
}

// Decides in order: slots and boosts that are not paid, a result still waiting, whether the
// baseline counts, and the length of the absence. The early exits for eternal and boost time stamp
// both pairs, so that time cannot be paid later from an older baseline.
void OfflineEarningsManager::CheckOfflineEarningsNow() {
    const SaveSlot slot = CurrentSlot();
    // Time in the eternal slot, or during the run's eternal boost, is never paid.
    if (slot == SaveSlot::Eternal) {
        StampBothPairs();
        HidePanel();
        calculatedGoldEarned = 0;
        earnedSouls = 0;
        calculatedTimeAway = {};
        ClearTallies();
        offlineState = OfflineState::Idle;
        return;
    }
    if (MyGame::PPAdapter::GetInt("IsPrestigeBoostActive", 0) == 1) {
        StampBothPairs();
        HidePanel();
        offlineState = OfflineState::Idle;
        return;
    }
    if (offlineState == OfflineState::PendingReward) {
        if (offlineEarningsPanel) return;  // the shown result waits for its claim
        offlineState = OfflineState::Idle;
    }

    const int64_t logout = ReadTicksForSlot(slot, OfflineV2LastLogoutTicksToken);
    const int64_t processed = ReadTicksForSlot(slot, OfflineV2LastProcessedTicksToken);
    // The later stamp is the baseline, and its flag must come from the same pair. On equal ticks
    // the logout flag is used.
    const int64_t baseline = std::max(logout, processed);
    const int flag = logout < processed ? ReadIntForSlot(slot, OfflineV2LastProcessedSecureToken, 0)
                                        : ReadIntForSlot(slot, OfflineV2LastLogoutSecureToken, 0);
    const bool synced = HasSecureNetworkNow();
    // When network time is required, the present must be synced and the baseline too, unless
    // acceptInsecureBaselineIfCurrentSecure admits an unsynced one. When it is not required, any
    // nonzero baseline will do.
    const bool trusted = (!requireSecureNetworkTime || synced) && baseline != 0 &&
                         (!requireSecureNetworkTime || flag == 1 || (acceptInsecureBaselineIfCurrentSecure && synced));
    if (!trusted) {
        HidePanel();
        return;
    }

    const engine::DateTime now = SecureUtcNow();
    engine::TimeSpan away = now - engine::DateTime(baseline, engine::DateTimeKind::Utc);
    // A clock set back since the stamp gives a negative span, which counts as no time away.
    if (away.Ticks() < 0) away = engine::TimeSpan();
    if (away.TotalSeconds() < 60) {
        AdvanceFlaskBuffTimersForOffline(away, now);
        HidePanel();
        return;
    }

    // Only the reward is capped; away keeps its full length for the buff timers. Ten hours away
    // under an 8-hour limit give 480 raw minutes.
    const double hours = std::min(away.TotalHours(), static_cast<double>(GetEffectiveMaxOfflineHours()));
    const double rawMinutes = hours * 60;
    calculatedTimeAway = engine::TimeSpan::FromMinutes(rawMinutes);
    const double rewardMinutes = GetRampedOfflineRewardMinutes(rawMinutes);
    // Read before the buff timers are advanced, since it depends on the seconds that were left
    // when the absence began.
    const double soulChanceMinutes = GetTemporarySoulChanceRewardMinutes(rawMinutes, rewardMinutes);

    calculatedGoldEarned = 0;
    if (GoldManager* gold = GoldManager::Instance) calculatedGoldEarned = gold->GetGoldPerMinute() * engine::BigDouble(rewardMinutes);
    earnedSouls = 0;
    if (FlaskManager* flask = FlaskManager::Instance)
        earnedSouls = flask->CalculateOfflineSoulsForMinutes(rewardMinutes, offlineSoulChargeEfficiency, soulChanceMinutes);
    SoulBank* bank = SoulBank::Instance;
    // Souls are limited to the free room in the bank, so the panel does not promise more than
    // fits. A bank over its maximum counts as no room, and without a bank the result is 0.
    earnedSouls = bank ? std::min(earnedSouls, std::max(0, bank->MaxTotal() - bank->Total)) : 0;

    SpawnOfflineItems(rewardMinutes);
    const bool anyDraw = !offlineSpawnedBows.empty() || !offlineSpawnedArmors.empty() || !offlineSpawnedSpells.empty();
    if (!anyDraw && !(calculatedGoldEarned > engine::BigDouble(0)) && earnedSouls == 0) {
        AdvanceFlaskBuffTimersForOffline(away, now);
        HidePanel();
        return;
    }
    // With no panel there is nothing to claim from. The result is not marked as waiting and
    // nothing is stamped here, so a later check may calculate it anew.
    if (!offlineEarningsPanel) {
        offlineState = OfflineState::Idle;
        return;
    }
    Show(offlineEarningsPanel.get(), true);
    offlineEarningsPanel->transform().SetAsLastSibling();
    if (idleTimeText) idleTimeText->SetText(FormatTimeSpan(calculatedTimeAway));
    if (goldEarnedText) goldEarnedText->SetText(NumberFormatter::FormatCurrency(calculatedGoldEarned));
    if (soulsEarnedText) soulsEarnedText->SetText(std::to_string(earnedSouls));
    Show(offlineItemContentPanel.get(), anyDraw);
    AdvanceFlaskBuffTimersForOffline(away, now);
    // Set once the panel is filled. Until the claim resets it, further checks leave the shown
    // amounts and draws alone instead of rolling new ones.
    offlineState = OfflineState::PendingReward;
}

// --- draws ---------------------------------------------------------------------------------------------

void OfflineEarningsManager::SpawnOfflineItems(double minutes) {
    // Without this, draws from an earlier check would be added to the new ones and paid together.
    ClearTallies();
    if (offlineItemListContent) {
        engine::Transform& list = offlineItemListContent->transform();
        // Walks from the last child to the first, so that a removal cannot shift the ones still to
        // be visited.
        for (int i = list.childCount() - 1; i >= 0; --i) engine::Destroy(list.GetChild(i)->gameObject());
    }
    const int batches = OfflineDrawBatches(minutes);
    BowManager* bows = BowManager::Instance;
    ArmorManager* armors = ArmorManager::Instance;
    SpellManager* spells = SpellManager::Instance;
    LevelManager* levels = LevelManager::Instance;
    // Draws are tallied even if there is no list to show them in; the cards are only a view of the
    // tallies, which ProcessOfflineRewards pays from. A missing manager or an empty draw simply
    // adds nothing.
    for (int b = 0; b < batches; ++b) {
        const int bowCount = engine::Random::Range(0, 3);
        const int armorCount = engine::Random::Range(0, 3);
        const int spellCount = engine::Random::Range(0, 2);
        for (int i = 0; i < bowCount && bows; ++i)
            if (auto bow = bows->GetRandom()) ++offlineSpawnedBows[bow];
        for (int i = 0; i < armorCount && armors; ++i)
            if (auto armor = armors->GetRandom()) ++offlineSpawnedArmors[armor];
        if (spells && levels) {
            const auto open = levels->GetUnlockedSpellRarities();
            for (int i = 0; i < spellCount && !open.empty(); ++i)
                if (auto spell = spells->GetRandomSpell(open)) ++offlineSpawnedSpells[spell];
        }
    }

    // Cards: by rarity step, spells before bows before armours, then by name.
    struct Entry {
        OfflineItemType type;
        int rarity;
        int count;
        // True if the item's manager exists and holds no copy at level 1 or higher, so a record at
        // level 0 still counts as new.
        bool isNew;
        std::string name;
    };
    std::vector<Entry> entries;
    for (auto& [spell, count] : offlineSpawnedSpells) {
        bool isNew = false;
        if (spells) {
            isNew = true;
            for (const auto& owned : spells->Inventory())
                if (owned && owned->spell == spell && owned->level >= 1) isNew = false;
        }
        entries.push_back({OfflineItemType::Spell, static_cast<int>(spell->rarity), count, isNew, spell->spellName});
    }
    for (auto& [bow, count] : offlineSpawnedBows) {
        const auto* record = bows ? bows->FindRecord(bow.get()) : nullptr;
        entries.push_back({OfflineItemType::Bow, static_cast<int>(bow->rarity), count, bows && (!record || record->level < 1),
                           bow->bowName});
    }
    for (auto& [armor, count] : offlineSpawnedArmors) {
        const auto* record = armors ? armors->FindRecord(armor.get()) : nullptr;
        entries.push_back({OfflineItemType::Armor, static_cast<int>(armor->rarity), count,
                           armors && (!record || record->level < 1), armor->armorName});
    }
    // Compares rarity first, then type, then name, all ascending, so the card order does not
    // depend on how the tally maps iterate.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.rarity, a.type, a.name) < std::tie(b.rarity, b.type, b.name);
    });
    if (!offlineItemListContent) return;
    for (const Entry& e : entries) {
        engine::GameObject* prefab = e.type == OfflineItemType::Spell ? itemCardPrefab.get() : equipmentCardPrefab.get();
        if (!prefab) continue;
        engine::GameObject* card = engine::Instantiate(prefab, &offlineItemListContent->transform());
        if (engine::Transform* name = card->transform().FindDeep("Name"))
            if (auto* label = name->gameObject()->GetComponent<engine::Label>()) label->SetText(e.name);
        // "NEW" takes precedence over the count: three copies of an unowned item show "NEW", three
        // of an owned one "x3", and a single owned one leaves the badge blank.
        if (engine::Transform* badge = card->transform().FindDeep("Badge"))
            if (auto* label = badge->gameObject()->GetComponent<engine::Label>())
                label->SetText(e.isNew ? "NEW" : e.count >= 2 ? "x" + std::to_string(e.count) : "");
        if (e.type != OfflineItemType::Spell) {
            const float s = offlineEquipmentButtonScale > 0 ? offlineEquipmentButtonScale : DefaultOfflineEquipmentButtonScale;
            // Scales the inner "Card" object if the prefab has one, otherwise the whole card.
            engine::Transform* face = card->transform().FindDeep("Card");
            (face ? face : &card->transform())->SetLocalScale({s, s, 1});
        }
    }
}

// --- the claim -----------------------------------------------------------------------------------------

void OfflineEarningsManager::ProcessOfflineRewards(double goldMultiplier) {
    // The multiplier applies to gold alone; items and souls are paid as calculated. The gold is
    // added whether or not the floating text can be shown.
    GoldManager* gold = GoldManager::Instance;
    if (calculatedGoldEarned > engine::BigDouble(0) && gold) {
        const engine::BigDouble amount = calculatedGoldEarned * engine::BigDouble(goldMultiplier);
        gold->AddOfflineGold(amount);
        if (PoolManager* pools = PoolManager::Instance; pools && mainCanvas)
            if (auto* text = pools->SpawnUI<GoldGainText>(goldTextPoolKey, &mainCanvas->transform(), false))
                text->Init(NumberFormatter::FormatCombatText(amount), std::nullopt, true);
    }
    const bool normal = !IsEternalWaveMode();
    if (normal) {
        if (BowManager* bows = BowManager::Instance; bows && !offlineSpawnedBows.empty()) {
            // Copies are added one at a time, while the level notice and the save wait until the
            // whole tally is in.
            for (auto& [bow, count] : offlineSpawnedBows)
                for (int i = 0; i < count; ++i) bows->AddToInventory(bow);
            bows->NotifyLevelsChanged();
            bows->SaveInventory();
        }
        if (ArmorManager* armors = ArmorManager::Instance; armors && !offlineSpawnedArmors.empty()) {
            for (auto& [armor, count] : offlineSpawnedArmors)
                for (int i = 0; i < count; ++i) armors->AddToInventory(armor);
            armors->NotifyLevelsChanged();
            armors->SaveInventory();
        }
    }
    // The tallies are dropped in the eternal slot too, where nothing was added, so a later claim
    // cannot pay them.
    offlineSpawnedBows.clear();
    offlineSpawnedArmors.clear();
    if (normal) {
        if (SpellManager* spells = SpellManager::Instance; spells && !offlineSpawnedSpells.empty()) {
            for (auto& [spell, count] : offlineSpawnedSpells)
                for (int i = 0; i < count; ++i) spells->AddSpellToInventory(spell);
            spells->SaveSpellInventory();
        }
    }
    offlineSpawnedSpells.clear();
    if (earnedSouls > 0)
        if (FlaskManager* flask = FlaskManager::Instance) {
            SoulBank* bank = SoulBank::Instance;
            // The room is measured again because the bank may have filled since the check: 5 souls
            // earned with room for 3 pay 3, and the rest is lost.
            const int n = bank ? std::min(earnedSouls, std::max(0, bank->MaxTotal() - bank->Total)) : 0;
            if (n > 0) StartRoutine(flask->AnimateAddSouls(n));
        }
    HidePanel();
    // The amounts are zeroed once paid, so a second call would hand out nothing more.
    calculatedGoldEarned = 0;
    earnedSouls = 0;
    calculatedTimeAway = {};
    offlineState = OfflineState::Idle;
    // Moves the baseline past the absence just paid; without it the next check could count the
    // same hours again.
    StampBothPairs();
}
