/*
 * Runs the flask's timed buffs: starting one spends a charge, raises its permanent level and gives
 * a temporary bonus until its time is up. Bonuses for damage, health and game speed are pushed to
 * their owners, while the soul chance is left to be read from here. Buff timers count game time in
 * Update and charges refill on the secure clock, one shared refill time for all kinds. State loads
 * after the cloud snapshot; changes mark it dirty and LateUpdate saves it, with SaveState refusing
 * to write before the load or during a slot switch.
 */
#include "flask/FlaskBuff.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/FastForward.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "flask/FlaskSaveKeys.h"
#include "services/AdsManager.h"
#include "services/CloudPrefsBridge.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"

namespace {
namespace keys = FlaskSaveKeys;

// Indexed by Kind, so the order here has to follow the enum.
constexpr const char* kBaseTexts[FlaskBuff::KindCount] = {
    "Increase soul spawn chance by", "Increase attack damage by", "Increase max health by",
    "Increase game speed by"};

// MinValue stands for "no time set" in the refill time and the timer stamp alike.
bool Unset(engine::DateTime t) { return t == engine::DateTime::MinValue; }

// A missing key, unreadable text and ticks of zero or less all come back as MinValue, so callers
// need a single test.
engine::DateTime ReadTicks(const MyGame::SaveKey<std::string_view>& key) {
    if (!key.Has()) return engine::DateTime::MinValue;
    const std::string text = key.Get();
    auto parsed = engine::DateTime::ParseTicksText(text, engine::DateTimeKind::Utc);
    if (!parsed || parsed->Ticks() <= 0) return engine::DateTime::MinValue;
    return *parsed;
}

bool SwitchRunning() { return SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning(); }
}  // namespace

// --- bonuses --------------------------------------------------------------------------

float FlaskBuff::GetPermanentBonus(int level) {
    return static_cast<float>(std::clamp(level, 0, MAX_LEVEL)) * PERMANENT_BONUS_PER_LEVEL;
}

float FlaskBuff::SoulChanceTemporaryRemainingSeconds() const {
    return buffs[SoulChance].active ? std::max(0.0f, buffs[SoulChance].timeLeft) : 0.0f;
}

bool FlaskBuff::HasAnyActiveBuff() const {
    return std::any_of(buffs.begin(), buffs.end(), [](const Buff& b) { return b.active; });
}

bool FlaskBuff::AreAllChargesFull() const {
    return std::all_of(buffs.begin(), buffs.end(), [this](const Buff& b) { return b.charges >= dailyLimit; });
}

void FlaskBuff::PushPermanentBonuses() {
    ArcherStats::SetFlaskAttackDamagePermanentBonus(PermanentBonus(AttackDamage));
    CastleStats::SetFlaskMaxHealthPermanentBonus(PermanentBonus(MaxHealth));
    // FastForward may not exist yet; its share is skipped then, and Update pushes all bonuses
    // again once FindMissingTargets has found it.
    if (fastForward) fastForward->SetAdditiveBonus(GameSpeedPermanentId, PermanentBonus(GameSpeed));
}

void FlaskBuff::PushTemporaryBonuses() {
    ArcherStats::SetFlaskAttackDamageTemporaryBonus(TemporaryBonus(AttackDamage));
    CastleStats::SetFlaskMaxHealthTemporaryBonus(TemporaryBonus(MaxHealth));
    if (fastForward) {
        // The speed bonus is taken out by its id when the buff ends; the permanent one has an id
        // of its own and stays.
        if (buffs[GameSpeed].active) fastForward->SetAdditiveBonus(GameSpeedTemporaryId, TEMPORARY_BONUS_PERCENT);
        else fastForward->RemoveAdditiveBonus(GameSpeedTemporaryId);
    }
}

void FlaskBuff::ApplyAllBonuses() {
    PushPermanentBonuses();
    PushTemporaryBonuses();
}

// True just on the call that finds the target, so Update doesn't push the bonuses again every
// frame.
bool FlaskBuff::FindMissingTargets() {
    bool found = false;
    if (!fastForward && FastForward::Instance) {
        fastForward = FastForward::Instance;
        found = true;
    }
    return found;
}

// --- clocks ---------------------------------------------------------------------------

bool FlaskBuff::TrySecureUtc(engine::DateTime& now) {
    if (secureUtc) return secureUtc(now);
    return TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime, "FlaskBuff", true);
}

// Unlike the refill clock this one falls back to the device's time. It serves only to stamp when
// the running buffs were last saved.
engine::DateTime FlaskBuff::TimerNow() const {
    if (timerUtcNow) return timerUtcNow();
    engine::DateTime now;
    if (TrustedTime::TryGetUtcNow(now, false)) return now.SpecifyKind(engine::DateTimeKind::Utc);
    return engine::WallClock::UtcNow();
}

// --- calls from other rooms -----------------------------------------------------------

void FlaskBuff::SetDurationBonusFromSkillTree(float bonus) {
    durationBonusFromSkills = std::max(0.0f, bonus);
    // The total of a running buff changes but its time left doesn't, so only the bar moves: 300 s
    // left of 600 shows half, and of 1200 a quarter. The longer time itself comes with the next
    // start.
    for (Buff& b : buffs)
        if (b.active) b.durationTotal = GetCurrentDurationSeconds();
    RefreshPanel();
}

void FlaskBuff::AdvanceActiveTimersForOffline(engine::TimeSpan elapsed, engine::DateTime currentUtc) {
    if (!_stateLoaded) return;
    double seconds = std::max(0.0, elapsed.TotalSeconds());
    // Time is taken from the last stamp at most, so a stretch already counted isn't counted again.
    // With 600 s reported but a stamp 100 s old, 100 s are taken; a stamp at or after currentUtc
    // takes none.
    if (!Unset(activeTimerLastUtc) && !Unset(currentUtc)) {
        const double since = (currentUtc - activeTimerLastUtc).TotalSeconds();
        if (since <= 0) seconds = 0;
        else seconds = std::min(seconds, since);
    }
    if (seconds <= 0) return;
    bool touched = false;
    for (Buff& b : buffs) {
        if (!b.active && !(b.timeLeft > 0)) continue;
        touched = true;
        b.timeLeft = std::max(0.0f, b.timeLeft - static_cast<float>(seconds));
        if (b.timeLeft <= 0) b.active = false;
    }
    if (!touched) return;
    PushTemporaryBonuses();
    activeTimerLastUtc = currentUtc;
    _isDirty = true;
    RefreshPanel();
    SaveState();
}

// Ends the buffs and refills the charges, while levels and the used-up free starts are kept.
void FlaskBuff::ResetForPrestige() {
    for (int k = 0; k < KindCount; ++k) {
        buffs[k].active = false;
        buffs[k].timeLeft = 0;
        buffs[k].charges = dailyLimit;
        // Written straight to the key as well, because SaveState below can return early without
        // writing anything.
        keys::Buffs[k].charges.Set(dailyLimit);
    }
    _nextRechargeUtc = engine::DateTime::MinValue;
    activeTimerLastUtc = engine::DateTime::MinValue;
    keys::BuffNextRechargeTicks.Delete();
    keys::BuffLastResetDayId.Delete();
    keys::BuffActiveTimerLastUtcTicks.Delete();
    ApplyAllBonuses();
    SaveState();
    RefreshPanel();
}

// --- buffs ----------------------------------------------------------------------------

void FlaskBuff::StartBuff(Kind k) {
    Buff& b = buffs[k];
    // Both conditions are tested again here, so the call is harmless for a running or empty buff
    // whatever the button shows.
    if (b.active || b.charges < 1) return;
    if (!b.firstFreeUsed) {
        b.firstFreeUsed = true;
        _isDirty = true;
    }
    // The free first start spends a charge like any other.
    b.charges = std::max(0, b.charges - 1);
    // The level rises with each start and stops at MAX_LEVEL; a buff at that level can still be
    // started for its temporary bonus.
    b.level = std::min(MAX_LEVEL, b.level + 1);
    b.active = true;
    b.timeLeft = b.durationTotal = GetCurrentDurationSeconds();
    PushPermanentBonuses();
    // PushTemporaryBonuses has nothing for the soul chance, so that kind skips it.
    if (k != SoulChance) PushTemporaryBonuses();
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayFlaskBuffSound();
    _isDirty = true;
    RefreshPanel();
    SaveState();
}

void FlaskBuff::EndBuff(Kind k) {
    buffs[k].active = false;
    buffs[k].timeLeft = 0;
    if (k != SoulChance) PushTemporaryBonuses();
    _isDirty = true;
    RefreshPanel();
    SaveState();
}

// Refills on one schedule for all kinds: each step gives one charge to every kind below the limit.
// The schedule exists only while some kind is short and is dropped once all are full.
void FlaskBuff::RunRecharge(engine::DateTime now) {
    if (dailyLimit < 1) return;
    if (AreAllChargesFull()) {
        if (!Unset(_nextRechargeUtc)) _isDirty = true;
        _nextRechargeUtc = engine::DateTime::MinValue;
        return;
    }
    // The floor of 0.001 hours, or 3.6 s, keeps a zero or negative interval from making the loop
    // below endless.
    const engine::TimeSpan interval = engine::TimeSpan::FromSeconds(std::max(0.001, double(chargeIntervalHours)) * 3600.0);
    if (Unset(_nextRechargeUtc)) {
        _nextRechargeUtc = now + interval;
        _isDirty = true;
    }
    bool added = false;
    // Catches up on several steps at once. With a 4 hour interval, a step due at 08:00 and the
    // time now 17:00, steps run for 08:00, 12:00 and 16:00, and the next is due at 20:00 unless
    // all kinds filled up before.
    while (!Unset(_nextRechargeUtc) && now >= _nextRechargeUtc) {
        for (Buff& b : buffs)
            if (b.charges < dailyLimit) {
                ++b.charges;
                added = true;
            }
        if (AreAllChargesFull()) {
            _nextRechargeUtc = engine::DateTime::MinValue;
            break;
        }
        // Counted on from the old due time and not from now, so the part of an interval already
        // waited isn't lost.
        _nextRechargeUtc += interval;
    }
    if (added) _isDirty = true;
}

// --- state ----------------------------------------------------------------------------

void FlaskBuff::LoadState() {
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    for (int k = 0; k < KindCount; ++k) {
        Buff& b = buffs[k];
        b.level = std::clamp(keys::Buffs[k].level.Get(), 0, MAX_LEVEL);
        const float left = keys::Buffs[k].timeLeft.Get();
        // There is no saved active flag: time left above zero means the buff was running.
        b.active = left > 0;
        b.timeLeft = b.active ? left : 0.0f;
        // No stored charges means a new state, which starts full.
        b.charges = keys::Buffs[k].charges.Has() ? std::clamp(keys::Buffs[k].charges.Get(), 0, dailyLimit) : dailyLimit;
        b.firstFreeUsed = keys::Buffs[k].firstFreeUsed.Get();
    }
    activeTimerLastUtc = ReadTicks(keys::BuffActiveTimerLastUtcTicks);
    // The older single flag covers every kind. It is not deleted, so it applies again on each
    // load.
    if (keys::BuffFirstFreeUsedLegacy.Get()) {
        for (Buff& b : buffs) b.firstFreeUsed = true;
        _isDirty = true;
    }
    _nextRechargeUtc = ReadTicks(keys::BuffNextRechargeTicks);
    // A day mark without a refill time is state from the daily reset. It is turned into full
    // charges once, since the mark is deleted straight away.
    if (keys::BuffLastResetDayId.Has() && Unset(_nextRechargeUtc)) {
        for (Buff& b : buffs) b.charges = dailyLimit;
        _isDirty = true;
        keys::BuffLastResetDayId.Delete();
        MyGame::PPAdapter::Save();
    }
    // State below the current charge version also starts over with full charges; storing the
    // version keeps this from repeating.
    if (keys::BuffChargeSystemVersion.Get() < CHARGE_SYSTEM_VERSION) {
        for (Buff& b : buffs) b.charges = dailyLimit;
        _nextRechargeUtc = engine::DateTime::MinValue;
        _isDirty = true;
        keys::BuffChargeSystemVersion.Set(CHARGE_SYSTEM_VERSION);
        MyGame::PPAdapter::Save();
    }
    engine::DateTime now;
    // Steps missed while away are made up now, before the panel shows any counts. Without secure
    // time Update tries again each frame.
    if (TrySecureUtc(now)) RunRecharge(now);
    ApplyAllBonuses();
    // The total isn't stored, so it is worked out again from the present duration, and the bar is
    // measured against that.
    for (Buff& b : buffs)
        if (b.active) b.durationTotal = GetCurrentDurationSeconds();
}

void FlaskBuff::SaveState() {
    // The due mark goes either way; the next change marks it again.
    _isDirty = false;
    // Saving before the load would write default values over the stored ones, and saving during a
    // switch could land in the wrong slot.
    if (Instance != this || !_stateLoaded || SwitchRunning()) return;
    // The buffs in memory came from another slot. They are replaced by the current slot's state,
    // which is then saved, so one slot's progress isn't written into the other.
    if (loadedSaveSlot != SaveSlotManager::CurrentSlot()) {
        LoadState();
        RefreshPanel();
        _isDirty = false;
        if (loadedSaveSlot != SaveSlotManager::CurrentSlot()) return;
    }
    if (HasAnyActiveBuff()) {
        activeTimerLastUtc = TimerNow();
        keys::BuffActiveTimerLastUtcTicks.Set(activeTimerLastUtc.TicksText());
    } else {
        activeTimerLastUtc = engine::DateTime::MinValue;
        keys::BuffActiveTimerLastUtcTicks.Delete();
    }
    // An idle buff is stored as 0, which LoadState reads as not running.
    for (int k = 0; k < KindCount; ++k) keys::Buffs[k].timeLeft.Set(buffs[k].active ? buffs[k].timeLeft : 0.0f);
    for (int k = 0; k < KindCount; ++k) keys::Buffs[k].charges.Set(buffs[k].charges);
    for (int k = 0; k < KindCount; ++k) keys::Buffs[k].level.Set(buffs[k].level);
    keys::BuffChargeSystemVersion.Set(CHARGE_SYSTEM_VERSION);
    for (int k = 0; k < KindCount; ++k) keys::Buffs[k].firstFreeUsed.Set(buffs[k].firstFreeUsed);
    if (Unset(_nextRechargeUtc)) keys::BuffNextRechargeTicks.Delete();
    else keys::BuffNextRechargeTicks.Set(_nextRechargeUtc.TicksText());
    MyGame::PPAdapter::Save();
}

// --- the panel ------------------------------------------------------------------------

std::string FlaskBuff::FormatCountdown(float secondsLeft) {
    // Written as a negated compare so that NaN lands here too. Otherwise 125 s gives "Buff active:
    // 02m 05s".
    if (!(secondsLeft > 0)) return "Buff active: 00m 00s";
    const engine::TimeSpan t = engine::TimeSpan::FromSeconds(secondsLeft);
    return fmt::format("Buff active: {:02}m {:02}s", t.Minutes(), t.Seconds());
}

std::string FlaskBuff::NextChargeLine() const {
    if (dailyLimit < 1) return {};
    if (AreAllChargesFull()) return "<i>Charges full</i>";
    if (Unset(_nextRechargeUtc)) return "<i>Recharging...</i>";
    engine::DateTime now;
    if (!(secureUtc ? secureUtc(now) : TrustedTime::TryGetSecureUtc(now))) return "<i>Waiting for server time...</i>";
    engine::TimeSpan left = _nextRechargeUtc - now;
    // A due time can be just past before the next refill step has run; the line then shows zero
    // instead of a negative time.
    if (left < engine::TimeSpan::Zero) left = engine::TimeSpan::Zero;
    // Taken from the total, so days roll into the hours: a wait of one day and two hours shows
    // 26h.
    const long long hours = static_cast<long long>(std::floor(left.TotalHours()));
    if (hours < 1) return fmt::format("<i>Next charge in {:02}m {:02}s</i>", left.Minutes(), left.Seconds());
    return fmt::format("<i>Next charge in {:02}h {:02}m {:02}s</i>", hours, left.Minutes(), left.Seconds());
}

std::string FlaskBuff::ChargesText(Kind k) const {
    std::string line = NextChargeLine();
    std::string text = fmt::format("({}/{})", buffs[k].charges, dailyLimit);
    if (!line.empty()) text += "\n" + line;
    return text;
}

std::string FlaskBuff::LevelText(Kind k) const { return fmt::format("Lvl {}/{}", buffs[k].level, MAX_LEVEL); }

std::string FlaskBuff::DescriptionText(Kind k) const {
    // Bonuses are fractions and shown as whole percent: 0.05 reads "+5%".
    return fmt::format("{} +{:.0f}%\n<color=green>(+{:.0f}% permanent)</color>", kBaseTexts[k],
                       TEMPORARY_BONUS_PERCENT * 100.0f, PermanentBonus(k) * 100.0f);
}

std::string FlaskBuff::ButtonText(Kind k) const {
    if (buffs[k].active) return FormatCountdown(buffs[k].timeLeft);
    return buffs[k].firstFreeUsed ? "Activate" : "Activate\nFree";
}

void FlaskBuff::TogglePanel() {
    if (flaskPanel) flaskPanel->SetActive(!flaskPanel->activeSelf());
}

void FlaskBuff::RefreshPanel() {
    // The next-charge line changes once a second at most: rebuilt only then.
    int lineKey = -1;
    if (dailyLimit >= 1) {
        if (AreAllChargesFull()) lineKey = -3;
        else if (Unset(_nextRechargeUtc)) lineKey = -4;
        else {
            engine::DateTime now;
            if (!(secureUtc ? secureUtc(now) : TrustedTime::TryGetSecureUtc(now))) lineKey = -5;
            else lineKey = static_cast<int>(std::max<long long>(0, (_nextRechargeUtc - now).Ticks() / engine::TimeSpan::TicksPerSecond));
        }
    }
    const bool lineChanged = lineKey != nextLineKey_;
    if (lineChanged) {
        nextLineKey_ = lineKey;
        nextLine_ = NextChargeLine();
    }
    // The buffs are rewarded actions: without a ready service their buttons wait.
    const bool ready = !AdsManager::Instance || AdsManager::Instance->IsRewardedAdReady();
    bool allEmpty = true;
    for (int i = 0; i < KindCount; ++i) {
        const Kind k = static_cast<Kind>(i);
        const Buff& b = buffs[i];
        View& v = views[i];
        ViewCache& c = cache_[i];
        // Counted before the view check, so a kind without a button still keeps the icon lit.
        if (b.charges > 0) allEmpty = false;
        if (!v.button) continue;
        v.button->interactable = !b.active && b.charges >= 1 && ready;
        // The text holds both the charges and the shared line, so a change in either rewrites it.
        if (v.chargesText && (lineChanged || c.charges != b.charges)) {
            c.charges = b.charges;
            std::string text = fmt::format("({}/{})", b.charges, dailyLimit);
            if (!nextLine_.empty()) text += "\n" + nextLine_;
            v.chargesText->SetText(std::move(text));
        }
        if (c.level != b.level) {
            c.level = b.level;
            if (v.levelText) v.levelText->SetText(LevelText(k));
            if (v.descText) v.descText->SetText(DescriptionText(k));
        }
        // One key for both texts on the button: 0 and 1 are the idle labels, and a countdown
        // starts at 10 to stay clear of them, so 125.7 s left gives 135. The text shows minutes
        // and seconds only, hence the remainder by an hour.
        const int buttonKey = b.active ? static_cast<int>(std::max(0.0f, b.timeLeft)) % 3600 + 10
                                       : (b.firstFreeUsed ? 1 : 0);
        if (v.buttonText && buttonKey != c.buttonKey) {
            c.buttonKey = buttonKey;
            v.buttonText->SetText(ButtonText(k));
        }
        if (v.fill)
            v.fill->fillAmount =
                b.active && b.durationTotal > 0 ? std::clamp(b.timeLeft / b.durationTotal, 0.0f, 1.0f) : 0.0f;
    }
    if (buffAvailableImage)
        buffAvailableImage->color =
            allEmpty ? engine::Color{157.0f / 255.0f, 162.0f / 255.0f, 160.0f / 255.0f, 1} : engine::Color::White();
}

// --- life -----------------------------------------------------------------------------

void FlaskBuff::HandleSlotChanged(SaveSlot slot) {
    // Before the first load the slot is merely noted; StartupRoutine reads the state later.
    if (!_stateLoaded) {
        loadedSaveSlot = slot;
        return;
    }
    LoadState();
    _isDirty = false;
    activeTimerPersistAccumulator = 0;
    RefreshPanel();
}

void FlaskBuff::HandleCloudSnapshot() {
    // A snapshot arriving while a buff runs is passed over, so the live countdown isn't replaced
    // by a stored one.
    if (HasAnyActiveBuff()) return;
    LoadState();
    RefreshPanel();
}

void FlaskBuff::Awake() {
    if (!ClaimInstance()) {
        // The flag makes the later hooks of a second copy return early, so it neither subscribes
        // nor counts time.
        duplicate_ = true;
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
}

void FlaskBuff::OnEnable() {
    if (duplicate_) return;
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot slot) { HandleSlotChanged(slot); });
    if (CloudPrefsBridge* cloud = CloudPrefsBridge::Instance)
        cloudSub_ = cloud->CloudSnapshotApplied().Subscribe([this] { HandleCloudSnapshot(); });
    adLoadedSub_ = AdsManager::OnAdLoaded().Subscribe([this] {
        // Emptying the cache and setting -2 makes the refresh write the texts anew instead of
        // trusting what was last shown.
        cache_ = {};
        nextLineKey_ = -2;
        RefreshPanel();
    });
}

void FlaskBuff::OnDisable() {
    slotSub_.Reset();
    cloudSub_.Reset();
    adLoadedSub_.Reset();
}

void FlaskBuff::BindViews() {
    for (int i = 0; i < KindCount; ++i) {
        // The old subscription goes first, so binding again doesn't start a buff twice on one
        // press.
        clickSubs_[i].Reset();
        if (views[i].button)
            clickSubs_[i] = views[i].button->onClick.Subscribe([this, i] { StartBuff(static_cast<Kind>(i)); });
    }
    cache_ = {};
    nextLineKey_ = -2;
    RefreshPanel();
}

void FlaskBuff::Start() {
    if (duplicate_) return;
    BindViews();
    FindMissingTargets();
    StartRoutine(StartupRoutine());
}

engine::Routine FlaskBuff::StartupRoutine() {
    engine::Task<bool> snapshot = CloudPrefsBridge::WhenSnapshotApplied();
    // Loading waits for the cloud snapshot. _stateLoaded is set after the load, which keeps
    // SaveState from writing until real values are in memory.
    if (!snapshot.IsCompleted()) co_await snapshot;
    LoadState();
    _stateLoaded = true;
    RefreshPanel();
}

void FlaskBuff::Update() {
    if (duplicate_) return;
    if (FindMissingTargets()) ApplyAllBonuses();
    // Outside the game the buffs stand still. EndBuff takes the bonus away and saves as soon as
    // one runs out.
    if (isInGame) {
        const float dt = engine::Time::deltaTime();
        for (int i = 0; i < KindCount; ++i) {
            Buff& b = buffs[i];
            if (!b.active) continue;
            b.timeLeft -= dt;
            if (b.timeLeft <= 0) EndBuff(static_cast<Kind>(i));
        }
    }
    engine::DateTime now;
    if (TrySecureUtc(now)) RunRecharge(now);
    if (HasAnyActiveBuff()) {
        // While a buff runs its time left changes without marking the state dirty, so it is marked
        // at a set interval of unscaled time. That interval bounds what a sudden stop can lose.
        activeTimerPersistAccumulator += engine::Time::unscaledDeltaTime();
        if (activeTimerPersistAccumulator >= activeTimerPersistIntervalSeconds) {
            activeTimerPersistAccumulator = 0;
            _isDirty = true;
        }
    } else {
        activeTimerPersistAccumulator = 0;
    }
    // The panel only shows the buffs; it catches up from their state once drawn.
    if (!engine::Engine::headlessStep()) RefreshPanel();
}

void FlaskBuff::LateUpdate() {
    // Marks set during the frame's Update are gathered into one save here.
    if (_isDirty) SaveState();
}

void FlaskBuff::OnDestroy() {
    if (duplicate_) return;
    slotSub_.Reset();
    cloudSub_.Reset();
    for (auto& s : clickSubs_) s.Reset();
    ReleaseInstance();
}

void FlaskBuff::OnApplicationPause(bool paused) {
    // Saves at once, without waiting for the dirty mark, because the running time since the last
    // interval save isn't stored yet.
    if (paused) SaveState();
}

void FlaskBuff::OnApplicationQuit() { SaveState(); }
