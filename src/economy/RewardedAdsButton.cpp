/*
 * Runs a set of limited-use reward buttons, each holding a use count and two timestamps in the
 * save store under its storage key. A gate holds everything back until saved data is ready; when
 * it opens, old keys are migrated and the limits pass repairs counts, applies due resets and wires
 * the clicks. Update then redraws labels, looks and pings from the stored values each frame, while
 * a watcher coroutine sleeps until the next daily or weekly boundary. A click goes through an
 * advert or straight to the grant, which counts the use only after the receiver accepts.
 */
#include "economy/RewardedAdsButton.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveTable.h"
#include "app/time/DailyReset.h"
#include "app/time/TrustedTime.h"
#include "economy/CurrencyManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "services/AdsManager.h"
#include "services/CloudPrefsBridge.h"
#include "services/StoredUtc.h"
#include "state/RunView.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

// The buttons' keys are designer data: each button's count lives under its key (the
// Shop's start with "Ads"), its times under the two prefixes. All per save slot.
const MyGame::SaveTable<> table("RewardedAdsButton", {
    MyGame::SaveKeyFamily{"Ads", MyGame::SaveType::Int, MyGame::SaveScope::Slot},
    MyGame::SaveKeyFamily{RewardedAdsButton::LastResetPrefix, MyGame::SaveType::Text, MyGame::SaveScope::Slot},
    MyGame::SaveKeyFamily{RewardedAdsButton::LastAdPrefix, MyGame::SaveType::Text, MyGame::SaveScope::Slot},
});

// An older build's copy under the bare name, in the raw store past the slots; true when one went.
bool DeleteRawCopy(std::string_view name) {
    const MyGame::SaveKey<int> raw{name, 0, MyGame::SaveScope::Store};
    if (!raw.Has()) return false;
    raw.Delete();
    return true;
}

constexpr const char* kSyncing = "<color=#FFAA00>Syncing...</color>";
constexpr const char* kWaitingForSync = "<color=#FFAA00>Waiting for sync...</color>";

// Builds a prefixed key inside an existing string, so its buffer is reused and the per-frame
// callers stop allocating once it has grown. Neither view may point into the target string,
// because assign overwrites it first.
void Assign(std::string& into, std::string_view a, std::string_view b) {
    into.assign(a);
    into.append(b);
}

// Compares before setting because the callers repeat this each frame; a string is built only when
// the text differs. A null label is ignored.
void SetTextIfChanged(engine::Label* label, std::string_view text) {
    if (label && label->text() != text) label->SetText(std::string(text));
}

// Compares the object's own flag, not its visibility in the hierarchy, so the right state is kept
// even while a parent is switched off.
void SetActiveIfChanged(engine::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// Walks from the object up to the root, so a badge whose own name says nothing still matches
// through a parent. A null object gives false.
bool NameContainsShop(const engine::GameObject* go) {
    for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        std::string name = t->gameObject()->name();
        // The unsigned char parameter matters: passing a negative char to tolower is undefined,
        // and names may hold bytes above 127.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("shop") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// --- rules ---------------------------------------------------------------------------

std::string RewardedAdsButton::ResolveStorageKey(const std::string& configuredKey) {
    // One configured key is stored under another name and the rest pass through unchanged. Update,
    // UpdateCounterText and UpdateCountdowns repeat this mapping by hand to fill a reusable
    // buffer, so a change here must be made there too.
    return configuredKey == LegacyPetAdRewardKey ? std::string(ScopedPetAdRewardKey) : configuredKey;
}

// Gives the end of the period that contains the given time. A Minutes button counts from its last
// use, while Daily and Weekly land on fixed boundaries at the reset hour.
DateTime RewardedAdsButton::GetNextResetTime(DateTime last, const AdButtonConfig& cfg) {
    switch (cfg.resetFrequency) {
        case ResetFrequency::Minutes: return last + TimeSpan::FromMinutes(cfg.minutesInterval);
        case ResetFrequency::Daily: return DailyReset::NextReset(last);
        case ResetFrequency::Weekly: {
            // Days until day number 1 of the week: day 3 gives (8 - 3) % 7 = 5, day 0 gives 1 and
            // day 1 gives 0. On day 1 at or past the reset hour, 0 becomes 7. The result is thus
            // later than the input, which the catch-up loop in HandleLimitsCore needs to move
            // forward.
            int days = (8 - last.DayOfWeek()) % 7;
            if (days == 0 && last.TimeOfDay() >= TimeSpan::FromHours(DailyReset::ResetHourUtc)) days = 7;
            return DateTime(last.Date().Ticks(), engine::DateTimeKind::Utc) + TimeSpan::FromDays(days) +
                   TimeSpan::FromHours(DailyReset::ResetHourUtc);
        }
    }
    return last;
}

// The number shown on the label. GrantReward picks its own amount by the same reward type, so a
// new type has to be added in both switches.
int RewardedAdsButton::GetRewardAmount(const AdButtonConfig& cfg) {
    switch (cfg.rewardType) {
        case RewardType::Bows: return cfg.bowAmount;
        case RewardType::Armor: return cfg.armorAmount;
        case RewardType::Spells: return cfg.spellAmount;
        case RewardType::Currency: return cfg.soulShardsAmount;
        case RewardType::Pets: return cfg.petAmount;
    }
    return 0;
}

bool RewardedAdsButton::TryReadTimestamp(const std::string& key, DateTime now, DateTime& out) {
    static std::string text;  // main thread only; keeps its buffer between frames
    if (!MyGame::PPAdapter::HasKey(key)) return false;
    MyGame::PPAdapter::GetStringInto(key, "", text);
    std::optional<DateTime> read = StoredUtc::Parse(text);
    if (!read) {
        // Text that does not parse is removed, so the button then counts as having no stamp and
        // the next limits pass writes a new one.
        MyGame::PPAdapter::DeleteKey(key);
        return false;
    }
    // A stamp ahead of the clock is read as now, so setting the clock back cannot stretch a wait
    // beyond one full period. With 15:00 stored and 14:00 on the clock, the caller gets 14:00; the
    // stored text stays as it is.
    out = *read > now ? now : *read;
    return true;
}

void RewardedAdsButton::WriteTimestamp(const std::string& key, DateTime utc) {
    MyGame::PPAdapter::SetString(key, StoredUtc::ToText(utc));
}

int RewardedAdsButton::StoredCount(const std::string& key) const { return MyGame::PPAdapter::GetInt(key, 0); }

// --- time and the store gate -------------------------------------------------------------

bool RewardedAdsButton::TryGetCurrentUtc(bool logWarning, DateTime& now, bool& secure) {
    // An injected clock decides alone, with no fallback if it fails. Otherwise secure time is
    // tried first, then plain UTC, which is reported as not secure so that callers can hold back
    // countdowns and resets. With no time at all the buttons are disabled and the caller must
    // stop.
    bool ok = false;
    if (clock) {
        ok = clock(now, secure);
    } else if (TrustedTime::TryGetSecureUtc(now, warnedTime_, "RewardedAdsButton", logWarning)) {
        secure = ok = true;
    } else if (TrustedTime::TryGetUtcNow(now, false)) {
        secure = false;
        ok = true;
    }
    if (!ok) DisableButtonsForMissingSecureTime();
    return ok;
}

bool RewardedAdsButton::ArePrefsReadyNow() {
    // The snapshot task is asked again only when the bridge changes: a steady frame allocates nothing.
    if (!snapshotTaken_ || snapshotBridge_ != CloudPrefsBridge::Instance) {
        snapshot_ = CloudPrefsBridge::WhenSnapshotApplied();
        snapshotBridge_ = CloudPrefsBridge::Instance;
        snapshotTaken_ = true;
    }
    // Reads and writes must both be open, since a grant reads the count and writes it back; one
    // frozen side would lose or repeat a use.
    return snapshot_.IsCompleted() && !PP::IsReadFrozen() && !PP::IsWriteFrozen();
}

// Shows the waiting look once per closed spell of the gate: the flag makes later calls return at
// once, and a finished limits pass or an authoritative refresh clears it.
void RewardedAdsButton::ApplyPrefsSyncState() {
    if (syncingStateShown_) return;
    syncingStateShown_ = true;
    for (size_t i = 0; i < adButtonConfigs.size(); ++i) {
        AdButtonConfig& cfg = adButtonConfigs[i];
        SetButtonState(cfg, false);
        SetPing(i, false);
        for (auto& o : cfg.objectsToHideDuringCd) SetActiveIfChanged(o.get(), true);
        SetTextIfChanged(cfg.counterText.get(), kSyncing);
    }
}

// Acts on the change from closed to open, so the per-frame call from Update costs little while the
// gate stays open. Start passes force to get the first refresh whatever the earlier state was.
void RewardedAdsButton::RefreshPrefsGateState(bool force) {
    if (!ArePrefsReadyNow()) {
        prefsReady_ = false;
        ApplyPrefsSyncState();
        return;
    }
    const bool wasReady = prefsReady_;
    prefsReady_ = true;
    if (!wasReady || force) PerformAuthoritativeRefresh();
}

// The check to make before touching stored values outside the per-frame gate. On false the buttons
// already show the syncing state and the caller must return.
bool RewardedAdsButton::EnsurePrefsReadyForAccess() {
    prefsReady_ = ArePrefsReadyNow();
    if (!prefsReady_) ApplyPrefsSyncState();
    return prefsReady_;
}

// The order matters. Migration comes first so that moved values count as present in the capture.
// The capture must come before the limits pass, which writes default counts and stamps and would
// make unused keys look as if they held saved data. Raw copies are deleted last, for the captured
// keys.
void RewardedAdsButton::PerformAuthoritativeRefresh() {
    MigrateLegacyPetAdRewardKeys();
    const std::vector<std::string> ready = CaptureScopedKeysReadyForRawCleanup();
    HandleLimitsCore();
    CleanupLegacyRawPortalPrefs(ready);
    syncingStateShown_ = false;
}

// --- legacy keys ---------------------------------------------------------------------

void RewardedAdsButton::MigrateLegacyPetAdRewardKeys() {
    using MyGame::PPAdapter;
    bool changed = false;
    for (const AdButtonConfig& cfg : adButtonConfigs) {
        const std::string& oldKey = cfg.buttonKey;
        const std::string newKey = GetStorageKey(cfg);
        // Buttons whose storage key equals their configured key have nothing to move. That covers
        // all but the one key ResolveStorageKey maps.
        if (oldKey.empty() || oldKey == newKey) continue;
        const std::string oldKeys[3] = {oldKey, LastResetPrefix + oldKey, LastAdPrefix + oldKey};
        const std::string newKeys[3] = {newKey, LastResetPrefix + newKey, LastAdPrefix + newKey};
        for (int k = 0; k < 3; ++k) {
            if (!PPAdapter::HasKey(oldKeys[k])) continue;
            // A value already under the new name wins and the old one is just dropped, so a
            // repeated run cannot overwrite newer progress. Index 0 is the integer count; the
            // other two are text stamps.
            if (!PPAdapter::HasKey(newKeys[k])) {
                if (k == 0) PPAdapter::SetInt(newKeys[k], PPAdapter::GetInt(oldKeys[k], 0));
                else PPAdapter::SetString(newKeys[k], PPAdapter::GetString(oldKeys[k], ""));
            }
            PPAdapter::DeleteKey(oldKeys[k]);
            changed = true;
        }
    }
    if (changed) PPAdapter::Save();
}

// Returns configured keys, not storage keys, because the raw copies lie under the configured
// names. One of the three stored values is enough to show that the save store holds this button's
// data.
std::vector<std::string> RewardedAdsButton::CaptureScopedKeysReadyForRawCleanup() const {
    using MyGame::PPAdapter;
    std::vector<std::string> keys;
    for (const AdButtonConfig& cfg : adButtonConfigs) {
        const std::string k = GetStorageKey(cfg);
        if (cfg.buttonKey.empty() || k.empty()) continue;
        if (PPAdapter::HasKey(k) || PPAdapter::HasKey(LastResetPrefix + k) || PPAdapter::HasKey(LastAdPrefix + k))
            keys.push_back(cfg.buttonKey);
    }
    return keys;
}

// Raw copies an older build left under the bare names, outside the save store.
void RewardedAdsButton::CleanupLegacyRawPortalPrefs(const std::vector<std::string>& configuredKeys) {
    bool deleted = false;
    for (const std::string& key : configuredKeys) {
        // A global configured key is the save store's own copy: the migration handled it.
        if (MyGame::PPAdapter::IsGlobalKey(key)) continue;
        // The |= evaluates its right side each time, so all three names are tried even after one
        // was deleted; a short-circuiting || would stop at the first hit.
        for (const std::string& k : {key, LastResetPrefix + key, LastAdPrefix + key}) deleted |= DeleteRawCopy(k);
    }
    if (deleted) MyGame::CommitStore();
}

// --- the limits pass ------------------------------------------------------------------

void RewardedAdsButton::HandleLimits() {
    if (!EnsurePrefsReadyForAccess()) return;
    HandleLimitsCore();
}

// Callers must have passed the prefs gate already, since this reads and writes at once. Changes
// are gathered in one flag so the store is saved once at the end.
void RewardedAdsButton::HandleLimitsCore() {
    using MyGame::PPAdapter;
    DateTime now;
    bool secure = false;
    if (!TryGetCurrentUtc(true, now, secure)) return;
    bool wrote = false;
    for (size_t i = 0; i < adButtonConfigs.size(); ++i) {
        const AdButtonConfig& cfg = adButtonConfigs[i];
        const std::string key = GetStorageKey(cfg);
        if (!cfg.adButton || key.empty()) continue;
        const int count = StoredCount(key);
        // The upper bound is at least 1, so the range stays valid for a limit of 0 or less. With a
        // limit of 3, a stored 7 becomes 3 and a stored -2 becomes 0.
        int clamped = std::clamp(count, 0, std::max(1, cfg.dailyLimit));
        if (clamped != count) {
            PPAdapter::SetInt(key, clamped);
            wrote = true;
        }
        const std::string resetKey = LastResetPrefix + key;
        DateTime last;
        if (!TryReadTimestamp(resetKey, now, last)) {
            if (cfg.resetFrequency == ResetFrequency::Minutes) {
                // With an interval of 30 the stamp is set 31 minutes back, so the remaining time
                // comes out as minus one minute and the button is open.
                last = now - TimeSpan::FromMinutes(cfg.minutesInterval + 1);  // ready at once
                if (clamped != 0) {
                    clamped = 0;
                    PPAdapter::SetInt(key, 0);
                }
            } else {
                // A first daily or weekly stamp starts the period now. A count that is already
                // stored is kept, as nothing shows that its period has ended.
                last = now;
                if (!PPAdapter::HasKey(key)) PPAdapter::SetInt(key, 0);
            }
            WriteTimestamp(resetKey, last);
            wrote = true;
        }
        if (cfg.resetFrequency != ResetFrequency::Minutes) {
            // The boundary itself is stored rather than the current time, so the schedule does not
            // drift with the moment of the check. If three daily boundaries have passed, the loop
            // steps twice, sees the next one lies ahead, and stores the third.
            DateTime boundary = GetNextResetTime(last, cfg);
            if (now >= boundary) {
                // A long absence moves the period start by at most 32 boundaries a pass.
                for (int step = 0; step < 31; ++step) {
                    const DateTime next = GetNextResetTime(boundary, cfg);
                    if (next > now) break;
                    boundary = next;
                }
                WriteTimestamp(resetKey, boundary);
                PPAdapter::SetInt(key, 0);
                clamped = 0;
                wrote = true;
            }
        }
        UpdateCounterText(i, clamped, now, secure);
    }
    WireClicks();
    if (wrote) PPAdapter::Save();
    syncingStateShown_ = false;
}

void RewardedAdsButton::WireClicks() {
    // The limits pass runs many times in a session, so the earlier subscriptions are let go first;
    // otherwise one press would reach several handlers.
    clicks_.clear();
    clicks_.reserve(adButtonConfigs.size());
    for (size_t i = 0; i < adButtonConfigs.size(); ++i) {
        AdButtonConfig& cfg = adButtonConfigs[i];
        if (!cfg.adButton || GetStorageKey(cfg).empty()) continue;
        // The handler keeps the index, not a reference, so it survives the vector reallocating.
        // The order of the configs must not change while clicks are wired.
        clicks_.push_back(cfg.adButton->onClick.Subscribe([this, i] { OnAdButtonClicked(i); }));
    }
}

// --- a button's label and state -------------------------------------------------------

void RewardedAdsButton::UpdateCounterText(size_t index, int count, DateTime now, bool secure) {
    AdButtonConfig& cfg = adButtonConfigs[index];
    // A lock outranks counts and cooldowns: its text replaces the counter, and the button and ping
    // go off before any stamp is read.
    if (const std::string_view locked = LockedText(cfg); !locked.empty()) {
        for (auto& o : cfg.objectsToHideDuringCd) SetActiveIfChanged(o.get(), true);
        SetTextIfChanged(cfg.counterText.get(), locked);
        SetButtonState(cfg, false);
        SetPing(index, false);
        return;
    }
    // Copies into a member string to reuse its buffer each frame. The stamp keys are built in a
    // second buffer because they are made from this one.
    keyScratch_ = cfg.buttonKey == LegacyPetAdRewardKey ? std::string_view(ScopedPetAdRewardKey)
                                                        : std::string_view(cfg.buttonKey);
    const std::string& key = keyScratch_;
    const int amount = GetRewardAmount(cfg);

    bool inCooldown = false;
    TimeSpan remaining;
    DateTime last;
    if (cfg.resetFrequency == ResetFrequency::Minutes) {
        // A Minutes button waits from its last reset stamp: with an interval of 30 and a use 12
        // minutes ago, 18 minutes remain. Without a readable stamp it counts as open.
        Assign(stampScratch_, LastResetPrefix, key);
        if (TryReadTimestamp(stampScratch_, now, last)) {
            remaining = last + TimeSpan::FromMinutes(cfg.minutesInterval) - now;
            inCooldown = remaining.Ticks() > 0;
        }
    } else if (cfg.dailyLimit >= 2 && count < cfg.dailyLimit) {
        // Buttons with several uses per period also pause between uses. With a limit of 1, or with
        // the last use spent, this branch is skipped, so the label shows the count left instead of
        // a timer that would lead to nothing.
        Assign(stampScratch_, LastAdPrefix, key);
        if (TryReadTimestamp(stampScratch_, now, last)) {
            remaining = TimeSpan::FromMinutes(adCooldownMinutes) - (now - last);
            inCooldown = remaining.Ticks() > 0;
        }
    }
    for (auto& o : cfg.objectsToHideDuringCd) SetActiveIfChanged(o.get(), !inCooldown);

    if (engine::Label* label = cfg.counterText.get()) {
        // Whole minutes in total, so a fresh 60-minute cooldown reads "60:00", not "00:00".
        char buffer[160];
        fmt::format_to_n_result<char*> end{};
        if (inCooldown) {
            // Fractions of a second are dropped: 125.8 seconds left reads "02:05".
            const int64_t seconds = remaining.Ticks() / TimeSpan::TicksPerSecond;
            end = fmt::format_to_n(buffer, sizeof buffer, "{:02}:{:02}", seconds / 60, seconds % 60);
        } else {
            // The later parts are appended where the previous one ended. With an amount of 10, a
            // limit of 3 and one use spent, the label reads "Summon x10" with "(2/3)" below it.
            end = cfg.dailyLimit == 1 ? fmt::format_to_n(buffer, sizeof buffer, "x{}", amount)
                                      : fmt::format_to_n(buffer, sizeof buffer, "Summon x{}", amount);
            if (cfg.resetFrequency != ResetFrequency::Minutes && cfg.dailyLimit >= 2)
                end = fmt::format_to_n(end.out, buffer + sizeof buffer - end.out, "\n({}/{})",
                                       std::max(0, cfg.dailyLimit - count), cfg.dailyLimit);
            if (!secure && cfg.requiresAd)
                end = fmt::format_to_n(end.out, buffer + sizeof buffer - end.out, "\n{}", kWaitingForSync);
        }
        // format_to_n stops at the buffer's end and its out pointer marks the last character
        // written, so the length is right even when the text was cut. The buffer is not
        // null-terminated.
        SetTextIfChanged(label, std::string_view(buffer, static_cast<size_t>(end.out - buffer)));
    }

    const bool ready = !cfg.requiresAd || (AdsManager::Instance && AdsManager::Instance->IsRewardedAdReady());
    // A Minutes button depends on its timer alone and ignores the count. The others are off during
    // the pause between uses, and otherwise open while the count is below the limit.
    const bool enabled = ready && ((cfg.resetFrequency == ResetFrequency::Minutes || inCooldown)
                                       ? !inCooldown
                                       : count < cfg.dailyLimit);
    SetButtonState(cfg, enabled);
    SetPing(index, enabled && IsPingWorldUnlocked(cfg));
}

// When the card has a panel group, that carries the state and the button's own flag is left alone;
// the flag is used just for buttons without a group.
void RewardedAdsButton::SetButtonState(const AdButtonConfig& cfg, bool enabled) {
    if (engine::PanelGroup* group = cfg.buttonCanvasGroup.get()) {
        group->interactable = enabled;
        group->blocksRaycasts = enabled;
        group->alpha = enabled ? 1.0f : cfg.disabledAlpha;
    } else if (engine::Button* button = cfg.adButton.get()) {
        button->interactable = enabled;
    }
}

void RewardedAdsButton::DisableButtonsForMissingSecureTime() {
    for (size_t i = 0; i < adButtonConfigs.size(); ++i) {
        SetButtonState(adButtonConfigs[i], false);
        SetPing(i, false);
    }
}

// --- countdowns -----------------------------------------------------------------------

void RewardedAdsButton::UpdateCountdowns(DateTime now, bool secure) {
    // Without secure time the countdowns show dashes, since a device clock could promise a reset
    // at the wrong moment.
    if (!secure) {
        for (auto& l : dailyCountdownTexts) SetTextIfChanged(l.get(), "Daily Reset in: --");
        for (auto& l : weeklyCountdownTexts) SetTextIfChanged(l.get(), "Weekly Reset in: --");
        return;
    }
    // Labels are handed out in config order, with a separate cursor for each kind. With one daily
    // label and four daily buttons, the first of them with a readable stamp drives it.
    size_t daily = 0, weekly = 0;
    bool dailyOpen = true, weeklyOpen = true;
    char buffer[64];
    for (const AdButtonConfig& cfg : adButtonConfigs) {
        if (cfg.resetFrequency == ResetFrequency::Minutes) continue;
        keyScratch_ = cfg.buttonKey == LegacyPetAdRewardKey ? std::string_view(ScopedPetAdRewardKey)
                                                            : std::string_view(cfg.buttonKey);
        if (keyScratch_.empty()) continue;
        const bool isDaily = cfg.resetFrequency == ResetFrequency::Daily;
        if (isDaily ? (!dailyOpen || daily >= dailyCountdownTexts.size())
                    : (!weeklyOpen || weekly >= weeklyCountdownTexts.size()))
            continue;
        Assign(stampScratch_, LastResetPrefix, keyScratch_);
        DateTime last;
        if (!TryReadTimestamp(stampScratch_, now, last)) continue;
        TimeSpan left = GetNextResetTime(last, cfg) - now;
        // A boundary can pass before the limits pass has moved the stamp; the countdown then holds
        // at zero instead of going negative.
        if (left.Ticks() < 0) left = TimeSpan::Zero;
        if (isDaily) {
            engine::Label* label = dailyCountdownTexts[daily++].get();
            if (!label) {
                dailyOpen = false;  // an empty entry ends the list
                continue;
            }
            // Total hours are cut to whole ones and paired with the minutes inside the hour: 5
            // hours, 42 minutes and 50 seconds reads "5h 42m".
            auto end = fmt::format_to_n(buffer, sizeof buffer, "Daily Reset in: {}h {}m",
                                        static_cast<int64_t>(left.TotalHours()), left.Minutes());
            SetTextIfChanged(label, std::string_view(buffer, static_cast<size_t>(end.out - buffer)));
        } else {
            engine::Label* label = weeklyCountdownTexts[weekly++].get();
            if (!label) {
                weeklyOpen = false;
                continue;
            }
            auto end = fmt::format_to_n(buffer, sizeof buffer, "Weekly Reset in: {}d {}h", left.Days(), left.Hours());
            SetTextIfChanged(label, std::string_view(buffer, static_cast<size_t>(end.out - buffer)));
        }
    }
}

// --- clicks and grants ------------------------------------------------------------------

void RewardedAdsButton::OnAdButtonClicked(size_t index) {
    // The button's look may be a frame old, so the gate, the time, the lock, the pause between
    // uses and the count are checked again from stored values.
    if (index >= adButtonConfigs.size() || !EnsurePrefsReadyForAccess()) return;
    DateTime now;
    bool secure = false;
    if (!TryGetCurrentUtc(true, now, secure)) return;
    const AdButtonConfig& cfg = adButtonConfigs[index];
    const std::string key = GetStorageKey(cfg);
    if (key.empty() || !LockedText(cfg).empty()) return;
    DateTime last;
    if (cfg.dailyLimit > 1 && TryReadTimestamp(LastAdPrefix + key, now, last) &&
        now < last + TimeSpan::FromMinutes(adCooldownMinutes))
        return;
    if (StoredCount(key) >= cfg.dailyLimit) {
        SetButtonState(cfg, false);
        return;
    }
    if (cfg.requiresAd) ShowAd(index);
    else GrantAndSaveReward(index);
}

uint32_t RewardedAdsButton::BeginAdRequest() {
    // Skips 0 on wrapping, because 0 in the pending field means that no request is open.
    nextAdRequestToken_ = nextAdRequestToken_ == UINT32_MAX ? 1 : nextAdRequestToken_ + 1;
    return nextAdRequestToken_;
}

// A token works once: it is cleared on the first match, so a repeated callback for the same advert
// grants nothing.
bool RewardedAdsButton::TryConsumePendingAdRequest(uint32_t token) {
    if (token == 0 || token != pendingAdRequestToken_) return false;
    pendingAdRequestToken_ = 0;
    return true;
}

void RewardedAdsButton::ShowAd(size_t index) {
    AdsManager* ads = AdsManager::Instance;
    if (!ads) {
        HandleLimits();
        return;
    }
    SetButtonState(adButtonConfigs[index], false);
    SetPing(index, false);
    const uint32_t token = BeginAdRequest();
    // Set before the advert is requested, so a callback that arrives during the call already finds
    // its token.
    pendingAdRequestToken_ = token;
    // The advert may end after this component is gone. The callback therefore holds an engine
    // reference and looks the object up again instead of using a raw this.
    engine::Ref<RewardedAdsButton> self = this;
    ads->ShowRewardedAd([self, token, index] {
        RewardedAdsButton* live = self.get();
        if (!live || !live->isActiveAndEnabled()) return;
        if (!live->TryConsumePendingAdRequest(token)) return;  // a newer request voided it
        live->GrantAndSaveReward(index);
    });
}

void RewardedAdsButton::GrantAndSaveReward(size_t index) {
    using MyGame::PPAdapter;
    // Checked anew because an advert may have run since the click, and the gate or the clock may
    // have changed meanwhile.
    if (index >= adButtonConfigs.size() || !EnsurePrefsReadyForAccess()) return;
    DateTime now;
    bool secure = false;
    if (!TryGetCurrentUtc(true, now, secure)) return;
    const AdButtonConfig& cfg = adButtonConfigs[index];
    const std::string key = GetStorageKey(cfg);
    if (key.empty()) return;
    // Granted first: a receiver that refuses (collection not loaded, summoning not open)
    // leaves the use uncounted, so the player can try again.
    if (!GrantReward(cfg)) {
        engine::Log::Info("[RewardedAdsButton] " + key + ": the reward was refused; the use is not counted.");
        HandleLimits();
        return;
    }
    if (cfg.resetFrequency == ResetFrequency::Minutes) {
        // Starts the next interval from this use. The count stays at 0, since the timer alone
        // limits these buttons.
        WriteTimestamp(LastResetPrefix + key, now);
        PPAdapter::SetInt(key, 0);
    } else {
        // The count is read again from the store before adding: with a limit of 3, a stored 1
        // becomes 2 and a stored 3 stays 3.
        PPAdapter::SetInt(key, std::clamp(StoredCount(key) + 1, 0, std::max(1, cfg.dailyLimit)));
    }
    // Starts the pause between uses that the click check and the label read; a single-use button
    // has no such pause and gets no stamp.
    if (cfg.dailyLimit > 1) WriteTimestamp(LastAdPrefix + key, now);
    PPAdapter::Save();
    UpdateCounterText(index, StoredCount(key), now, secure);

    if (cfg.playSound && audioSource && !cfg.soundEffect.empty())
        if (auto clip = engine::AudioClips::Get(cfg.soundEffect)) audioSource->PlayOneShot(clip);
    if (cfg.animateTextMash && cfg.textMash) StartRoutine(AnimateTextMash(index));
}

// An empty result means not locked. The view may point into text the receiver owns, so use it
// before calling the receiver again.
std::string_view RewardedAdsButton::LockedText(const AdButtonConfig& cfg) const {
    return receivers.lockedText ? receivers.lockedText(cfg.rewardType) : std::string_view();
}

// True means the reward was handed over, and the caller then spends a use. A receiver that is not
// set counts as a refusal.
bool RewardedAdsButton::GrantReward(const AdButtonConfig& cfg) {
    auto call = [](const std::function<bool(int)>& receiver, int amount) { return receiver && receiver(amount); };
    switch (cfg.rewardType) {
        case RewardType::Bows: return call(receivers.drawBows, cfg.bowAmount);
        case RewardType::Armor: return call(receivers.drawArmors, cfg.armorAmount);
        case RewardType::Spells: return call(receivers.drawSpells, cfg.spellAmount);
        case RewardType::Pets: return call(receivers.drawPets, std::max(1, cfg.petAmount));
        case RewardType::Currency:
            // A set receiver decides alone, even when it refuses; the currency manager is the
            // fallback when there is none. With neither, the use is not spent.
            if (receivers.addSoulShards) return receivers.addSoulShards(cfg.soulShardsAmount);
            if (CurrencyManager* book = CurrencyManager::Instance) {
                book->AddSoulShards(cfg.soulShardsAmount);
                return true;
            }
            return false;
    }
    return false;
}

// Runs over many frames, so it holds a reference to the label and fetches the pointer again after
// each wait; the label may be destroyed in between.
engine::Routine RewardedAdsButton::AnimateTextMash(size_t index) {
    engine::Ref<engine::Label> label = adButtonConfigs[index].textMash;
    engine::Label* l = label.get();
    if (!l) co_return;
    l->gameObject()->SetActive(true);
    engine::RectTransform* rect = l->rectTransform();
    const engine::Vector2 start = rect ? rect->anchoredPosition : engine::Vector2{};
    const engine::Color colour = l->color;
    constexpr float duration = 1.0f;
    float elapsed = 0;
    while (elapsed < duration) {
        co_await engine::NextFrame{};
        l = label.get();
        if (!l) co_return;
        elapsed += engine::Time::deltaTime();
        // Progress is held at 1 so a long last frame cannot overshoot. Half a second in, the text
        // is 25 units up at half its alpha.
        const float f = std::clamp(elapsed / duration, 0.0f, 1.0f);
        if (rect) rect->anchoredPosition = {start.x, start.y + 50.0f * f};
        l->color = {colour.r, colour.g, colour.b, colour.a * (1.0f - f)};
    }
    // Position and colour go back to their starting values before hiding, so the next run does not
    // begin displaced and transparent.
    if (rect) rect->anchoredPosition = start;
    l->color = colour;
    l->gameObject()->SetActive(false);
}

// --- pings --------------------------------------------------------------------------------

bool RewardedAdsButton::ShouldShowPingForConfig(const AdButtonConfig& cfg) const {
    // A ping is either asked for in the config or implied for a timed soul-shard button that needs
    // an advert, while the component's own switch allows that.
    return cfg.usePingSignal || (showTimedCurrencyRewardPing && cfg.requiresAd &&
                                 cfg.rewardType == RewardType::Currency &&
                                 cfg.resetFrequency == ResetFrequency::Minutes);
}

// No soul-shard button here needs an advert, so each is a free one: its ping waits for the
// unlock world.
bool RewardedAdsButton::IsPingWorldUnlocked(const AdButtonConfig& cfg) const {
    // Only a free soul-shard button that grants directly waits for the world; the timed one
    // that goes through the rewarded action pings from the start.
    if (cfg.rewardType != RewardType::Currency || cfg.requiresAd) return true;
    // A run in progress gives the current world; without one the stored number is used, or 1 if
    // none is stored. With an unlock world of 11, world 10 stays quiet and world 11 pings.
    const int world = RunView::Current() ? RunView::Current()->WorldNumber() : MyGame::PPAdapter::GetInt("WorldNumber", 1);
    return std::max(1, world) >= std::max(1, freeCurrencyPingUnlockWorldNumber);
}

bool RewardedAdsButton::IsPingWanted(size_t index) const { return index < pings_.size() && pings_[index].wanted; }

void RewardedAdsButton::SetPing(size_t index, bool on) {
    if (index >= adButtonConfigs.size()) return;
    if (pings_.size() < adButtonConfigs.size()) pings_.resize(adButtonConfigs.size());
    const AdButtonConfig& cfg = adButtonConfigs[index];
    PingState& state = pings_[index];
    const bool wanted = on && ShouldShowPingForConfig(cfg);
    engine::GameObject* badge = nullptr;
    // The configured badge is taken even when the ping is off, so it can be switched off. A timed
    // badge is created only once it is wanted.
    if (cfg.usePingSignal && cfg.pingSignalGO) badge = cfg.pingSignalGO.get();
    else if (wanted && showTimedCurrencyRewardPing && ShouldShowPingForConfig(cfg)) badge = EnsureTimedRewardPingSignal(index);
    // Turning off falls back to the badge remembered from the last call; otherwise a timed badge
    // would lose its link here and stay lit.
    if (!wanted && !badge) badge = state.badge ? state.badge.get() : (cfg.usePingSignal ? cfg.pingSignalGO.get() : nullptr);
    engine::GameObject* previous = state.badge.get();
    const bool wasWanted = state.wanted;
    state.badge = badge;
    state.wanted = wanted;
    if (previous == badge && wasWanted == wanted) return;  // nothing moved: the aggregates stand
    // The old badge is worked out again rather than simply hidden, as another button may still
    // want it. The new state must be stored before this, because the aggregates read it.
    if (previous && previous != badge) ApplyDirectPingAggregate(previous);
    ApplyDirectPingAggregate(badge);
    ApplyShopTogglePingAggregate();
}

// Several buttons may share one badge, so it stays on while at least one button pointing at it
// wants its ping. Switching it straight from one button's state would hide another's.
void RewardedAdsButton::ApplyDirectPingAggregate(engine::GameObject* badge) {
    if (!badge) return;
    bool on = false;
    for (const PingState& p : pings_) on = on || (p.wanted && p.badge.get() == badge);
    SetActiveIfChanged(badge, on);
}

void RewardedAdsButton::ApplyShopTogglePingAggregate() {
    // With no shop badge assigned, the first configured badge with "shop" in its own or a parent's
    // name is taken, then the first badge of all. The choice is kept, so the search stops once
    // something is found.
    if (!shopTogglePingSignalGO && autoResolveShopTogglePingSignal) {
        for (const AdButtonConfig& cfg : adButtonConfigs)
            if (cfg.pingSignalGO && NameContainsShop(cfg.pingSignalGO.get())) {
                shopTogglePingSignalGO = cfg.pingSignalGO;
                break;
            }
        if (!shopTogglePingSignalGO)
            for (const AdButtonConfig& cfg : adButtonConfigs)
                if (cfg.pingSignalGO) {
                    shopTogglePingSignalGO = cfg.pingSignalGO;
                    break;
                }
    }
    bool any = false;
    for (const PingState& p : pings_) any = any || p.wanted;
    SetActiveIfChanged(shopTogglePingSignalGO.get(), any);
}

// Finds or makes the badge for a timed button: the remembered one first, then a child with the
// expected name, then a copy of a template. Null means there is nothing to attach to or copy from.
// The index must already have a ping entry, which SetPing sees to.
engine::GameObject* RewardedAdsButton::EnsureTimedRewardPingSignal(size_t index) {
    PingState& state = pings_[index];
    if (state.runtime) return state.runtime.get();
    const AdButtonConfig& cfg = adButtonConfigs[index];
    engine::GameObject* parent = cfg.adButton ? cfg.adButton->gameObject()
                                 : cfg.buttonCanvasGroup ? cfg.buttonCanvasGroup->gameObject()
                                                         : nullptr;
    if (!parent) return nullptr;
    if (engine::Transform* found = parent->transform().Find(TimedRewardPingObjectName)) {
        state.runtime = found->gameObject();
        return state.runtime.get();
    }
    // The shop badge serves as the template, or else the first configured badge, so the copy
    // shares its look.
    engine::GameObject* templ = shopTogglePingSignalGO.get();
    if (!templ)
        for (const AdButtonConfig& c : adButtonConfigs)
            if (c.pingSignalGO) {
                templ = c.pingSignalGO.get();
                break;
            }
    if (!templ) return nullptr;
    engine::GameObject* copy = engine::Instantiate(templ, &parent->transform());
    copy->SetName(TimedRewardPingObjectName);
    // The template may be lit when it is copied. The copy starts off and ApplyDirectPingAggregate
    // lights it if it is wanted.
    copy->SetActive(false);
    if (engine::RectTransform* rect = engine::RectTransform::Of(copy)) {
        rect->anchorMin = rect->anchorMax = timedRewardPingAnchor;
        rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = timedRewardPingAnchoredPosition;
        rect->sizeDelta = {100, 100};
    }
    copy->transform().SetAsLastSibling();
    state.runtime = copy;
    return copy;
}

// --- reset ----------------------------------------------------------------------------------

void RewardedAdsButton::ResetForPrestige() {
    using MyGame::PPAdapter;
    bool rawDeleted = false;
    for (const AdButtonConfig& cfg : adButtonConfigs) {
        if (cfg.buttonKey.empty()) continue;
        const std::string key = GetStorageKey(cfg);
        for (const std::string& k : {key, LastResetPrefix + key, LastAdPrefix + key}) PPAdapter::DeleteKey(k);
        // Where the two keys differ, values under the configured name go too; otherwise the next
        // migration would bring the old count and stamps back.
        if (cfg.buttonKey != key)
            for (const std::string& k : {cfg.buttonKey, LastResetPrefix + cfg.buttonKey, LastAdPrefix + cfg.buttonKey})
                PPAdapter::DeleteKey(k);
        if (PPAdapter::IsGlobalKey(cfg.buttonKey)) continue;  // its raw copy is the save store's own
        for (const std::string& k : {cfg.buttonKey, LastResetPrefix + cfg.buttonKey, LastAdPrefix + cfg.buttonKey})
            rawDeleted |= DeleteRawCopy(k);
    }
    PPAdapter::Save();
    if (rawDeleted) MyGame::CommitStore();
    // With the keys gone, the limits pass writes fresh state: timed buttons open at once, while
    // daily and weekly ones start a new period with a count of 0.
    HandleLimits();
}

// --- life -----------------------------------------------------------------------------------

void RewardedAdsButton::Awake() {
    // When the claim fails, this copy subscribes to nothing; Start and Update also return early
    // for an object that is not the instance.
    if (!ClaimInstance()) return;
    // Secure time can arrive late, so its arrival triggers a new limits pass. Before Start it is
    // ignored, because Start does the first refresh itself.
    networkReady_ = TrustedTime::OnNetworkReady().Subscribe([this] {
        if (hasStarted_ && EnsurePrefsReadyForAccess()) HandleLimitsCore();
    });
}

void RewardedAdsButton::Start() {
    if (Instance != this) return;
    hasStarted_ = true;
    if (pings_.size() < adButtonConfigs.size()) pings_.resize(adButtonConfigs.size());
    adLoaded_ = AdsManager::OnAdLoaded().Subscribe([this] {
        if (EnsurePrefsReadyForAccess()) HandleLimitsCore();
    });
    StartRoutine(DailyResetWatcher());
    // Forced, so the first pass runs even if the gate was already marked open. If prefs are not
    // ready, the syncing look appears and Update does the refresh when they are.
    RefreshPrefsGateState(true);
}

void RewardedAdsButton::Update() {
    if (Instance != this || !hasStarted_) return;
    RefreshPrefsGateState(false);
    // The rest of the frame only keeps the labels, the countdowns, the buttons' looks and
    // the pings current, which a screen alone reads: the rules run from the gate above,
    // the reset watcher and the clicks.
    if (!prefsReady_ || engine::Engine::headlessStep()) return;
    DateTime now;
    bool secure = false;
    // Asks without logging a warning, since this runs each frame.
    if (!TryGetCurrentUtc(false, now, secure)) return;
    UpdateCountdowns(now, secure);
    for (size_t i = 0; i < adButtonConfigs.size(); ++i) {
        const AdButtonConfig& cfg = adButtonConfigs[i];
        if (cfg.buttonKey.empty()) continue;
        keyScratch_ = cfg.buttonKey == LegacyPetAdRewardKey ? std::string_view(ScopedPetAdRewardKey)
                                                            : std::string_view(cfg.buttonKey);
        UpdateCounterText(i, StoredCount(keyScratch_), now, secure);
    }
}

engine::Routine RewardedAdsButton::DailyResetWatcher() {
    co_await engine::WaitForSeconds(2.0f);
    for (;;) {
        // Set just before a wait computed from a boundary, so the limits pass runs after such a
        // wait and not after the short retry waits for prefs or time.
        if (watcherTimedWait_) {
            engine::Log::Info("[RewardedAdsButton] Watcher triggered. Running HandleLimits() to check for resets.");
            HandleLimits();
        }
        watcherTimedWait_ = false;
        if (!EnsurePrefsReadyForAccess()) {
            co_await engine::WaitForSecondsRealtime(2.0f);
            continue;
        }
        DateTime now;
        bool secure = false;
        if (!TryGetCurrentUtc(false, now, secure)) {
            co_await engine::WaitForSecondsRealtime(5.0f);
            continue;
        }
        bool found = false;
        DateTime earliest = DateTime::MaxValue;
        for (const AdButtonConfig& cfg : adButtonConfigs) {
            if (cfg.resetFrequency == ResetFrequency::Minutes) continue;
            const std::string key = GetStorageKey(cfg);
            DateTime last;
            if (key.empty() || !TryReadTimestamp(LastResetPrefix + key, now, last)) continue;
            DateTime next = GetNextResetTime(last, cfg);
            // An overdue boundary is acted on at once with secure time. Without it the button is
            // left out, so an uncertain clock does not make the watcher wake again and again.
            if (next <= now) {
                if (!secure) continue;
                next = now;  // already due
            }
            if (next < earliest) earliest = next;
            found = true;
        }
        double wait = 3600;
        if (found) {
            // The extra second makes the wake-up land past the boundary. A reset 90 minutes away
            // gives 5401 seconds; without secure time the wait is cut to 121, so a better clock is
            // noticed soon. With no boundary found, the wait is an hour.
            wait = std::max(1.0, (earliest - now).TotalSeconds());
            if (!secure) wait = std::min(wait, 120.0);
            wait += 1;
        }
        watcherTimedWait_ = true;
        co_await engine::WaitForSecondsRealtime(static_cast<float>(wait));
    }
}

// Voids an open advert request, so one that finishes after the component was disabled grants
// nothing, even if it has been enabled again.
void RewardedAdsButton::OnDisable() { pendingAdRequestToken_ = 0; }

// The handlers capture a raw this, so the subscriptions must be let go before the object is gone.
void RewardedAdsButton::OnDestroy() {
    pendingAdRequestToken_ = 0;
    clicks_.clear();
    networkReady_.Reset();
    adLoaded_.Reset();
    ReleaseInstance();
}
