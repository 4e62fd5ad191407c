/*
 * Takes the player into the eternal-wave event and home again, and keeps the buttons and labels
 * around it current. A click goes through RequestPrestige to PerformPrestige, which repeats the
 * entry checks, and then to a scene reload whose callback does the save work. Those callbacks
 * finish with the slot being left, switch the slot, set up the one arrived at and suppress writes
 * last. Other systems join in through optional hooks in slotMoveSteps, whose place before or after
 * the switch decides which slot they touch. Update polls the session and starts the way home when
 * it has ended.
 */
#include "eternal/PrestigeManager.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/SceneReloadTransition.h"
#include "app/save/SaveChange.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "app/ui/ConfirmationPanel.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "state/EternalRunRequests.h"
#include "state/RunSaves.h"
#include "state/RunView.h"
#include "state/StatLedger.h"

// The ledger's sum is a bonus on top of 1: a sum of 0.25 gives 1.25, and no bonus leaves income
// unchanged.
double PrestigeRules::GetSoulPowerMultiplier() {
    return 1.0 + static_cast<double>(StatLedger::Game().Sum(Stat::SoulPowerIncome, SourceKind::EternalStats));
}

// Usable without a manager: the default stands in when none is alive. A configured value below 1
// counts as 1.
int PrestigeRules::GetPrestigeButtonUnlockWorldNumberStatic() {
    PrestigeManager* live = PrestigeManager::Instance;
    if (!live || !live->IsAlive()) return PrestigeManager::DefaultUnlockWorldNumber;
    return std::max(1, live->prestigeButtonUnlockWorldNumber);
}

bool PrestigeRules::IsPrestigeUnlockedStatic() {
    // The stored flag wins over the world number, so the event stays unlocked when a new run
    // starts again at world 1.
    if (RunSaves::PrestigeSystemUnlocked.Get()) return true;
    const int world = RunView::Current() ? RunView::Current()->WorldNumber() : RunSaves::SavedWorldNumber();
    return world >= GetPrestigeButtonUnlockWorldNumberStatic();
}

std::string PrestigeRules::BuildEternalWaveRequirementLabel(int requiredWorld, bool multiline) {
    if (requiredWorld < 2) return "Unlocked automatically";
    // Ten waves make a stage, and the wave to complete is the one before the required world. World
    // 2 reads 1-1, world 11 reads 1-10 and world 12 reads 2-1.
    const int stage = (requiredWorld - 2) / 10 + 1;
    const int wave = (requiredWorld - 2) % 10 + 1;
    return std::string(multiline ? "Complete Eternal\nWave " : "Complete Eternal Wave ") + std::to_string(stage) + "-" +
           std::to_string(wave);
}

void PrestigeManager::ApplyPetSlotUnlocks(int reachedWorld) {
    // Both pet-slot hooks are optional. Saving happens once after the loop, and only if the unlock
    // hook returned true for some slot.
    if (!unlockPetSlot) return;
    bool any = false;
    for (const UnlockablePetSlot& entry : unlockablePetSlots)
        if (entry.requiredMaxWorld <= reachedWorld && unlockPetSlot(entry.slotIndex)) any = true;
    if (any && savePetSlots) savePetSlots();
}

int PrestigeManager::MaxPrestigeReachedWorld() const {
    // The cached value holds while the global read stamp stands still; once the stamp moves, the
    // next call reads and converts again.
    if (hasMaxWorld_ && maxWorldStamp_ == MyGame::PPAdapter::GlobalReadStamp()) return maxWorld_;
    maxWorld_ = ConvertDefeatedWorldToReachedWorld(EternalSaves::MaxPrestigeWorld.Get());
    // Taken after the read: its first time may store the key index.
    maxWorldStamp_ = MyGame::PPAdapter::GlobalReadStamp();
    hasMaxWorld_ = true;
    return maxWorld_;
}

// The stored number is the world defeated, given here as it is but never below 0.
// MaxPrestigeReachedWorld converts the same number into the world reached.
int PrestigeManager::BestEternalWorldDefeated() const { return std::max(0, EternalSaves::MaxPrestigeWorld.Get()); }

void PrestigeManager::ApplyFeatureUnlocks() {
    const int reached = MaxPrestigeReachedWorld();
    for (const UnlockableFeature& f : unlockableFeatures) {
        // Set in both directions, so a button is also disabled again if the reached world is below
        // its requirement.
        const bool open = reached >= f.requiredMaxWorld;
        if (f.featureButton) f.featureButton->interactable = open;
        for (const auto& b : f.additionalButtons)
            if (b) b->interactable = open;
    }
}

// --- lifecycle ------------------------------------------------------------------------

void PrestigeManager::Awake() {
    // A manager that fails to claim the instance leaves before touching anything shared; Start and
    // Update repeat the test through Instance.
    if (!ClaimInstance()) return;
    SetCurrent(this);
    // The manager outlives the scene reloads it asks for, so its fields and subscriptions carry
    // over from the normal run to the eternal one and back.
    engine::DontDestroyOnLoad(gameObject());
    if (engine::GameObject* panel = prestigePanel.get()) panel->SetActive(false);
    HideBossRewardText();
    if (engine::GameObject* effect = soulGainEffect.get()) effect->SetActive(false);
    EternalWaveSession::SetAttemptsPerDay(eternalWaveAttemptsPerDay);
}

void PrestigeManager::Start() {
    if (Instance != this) return;
    // Stored data and unlock flags are loaded before the unlocks are evaluated, and visibility is
    // applied after both, so the buttons show the combined result.
    LoadData();
    LoadPersistentUiUnlockStates();
    EvaluateRankedBannerButtonUnlock();
    EvaluateFlaskButtonUnlock();
    ApplyPersistentUiUnlockVisibility();
    startEventLabelText = NormalizeStartEventLabel(startEventLabelText);
    // The resume label is kept on one line: "Resume\nEvent" becomes "Resume Event". Each
    // line-break character turns into its own space.
    if (resumeEventLabelText.find('\n') != std::string::npos) {
        std::string one;
        for (char c : resumeEventLabelText) one += c == '\n' || c == '\r' ? ' ' : c;
        resumeEventLabelText = one;
    }
    EnsureEternalWaveTabManagerBound();
    TryBindEternalWaveRewardSource();
    RefreshEternalWaveRewardPanel();
    UpdateUI();
    CheckFeatureUnlocks();
    CheckPrestigeButtonVisibility();
    UpdateStartEventLabel();
    StartTimerLabelUpdates();
    UpdateEternalWaveUiState(IsEternalWaveActive());
    // Subscribed after the loading and the first refresh above, so no run event is handled on data
    // that has not been loaded.
    runEvents_ += RunView::OnBossSpawned().Subscribe([this](int world) { HandleBossSpawned(world); });
    runEvents_ += RunView::OnBossDefeated().Subscribe([this](int world) { HandleBossDefeated(world); });
    runEvents_ += RunView::OnGameOverTriggered().Subscribe([this] { HandleGameOverTriggered(); });
    runEvents_ += RunView::OnWorldNumberChanged().Subscribe([this](int) { HandleWorldNumberChangedForUnlocks(); });
    // The collected total is the slot's: the slot arrived at takes the one carried here. The
    // HUD unlocks are the slot's too: home after a session shows home's buttons again.
    slotChanged_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) {
        // The collected total held in memory is written to the new slot before its unlock flags
        // are read. While writes are suppressed only the flags and the buttons are refreshed.
        if (!SaveSlotManager::AreWritesSuppressed()) SaveData();
        LoadPersistentUiUnlockStates();
        ApplyPersistentUiUnlockVisibility();
    });
}

void PrestigeManager::OnDestroy() {
    // The delayed calls and the subscriptions capture this object, so they are dropped before it
    // goes.
    CancelInvoke("ExecuteReturnHomeFromEternalWave");
    CancelInvoke("UpdateTimerLabel");
    runEvents_.Clear();
    slotChanged_.Reset();
    tabChanged_.Reset();
    eventButtonClick_.Reset();
    startClick_.Reset();
    closeClick_.Reset();
    rewardSourceChanged_.Reset();
    rewardClaimClick_.Reset();
    ReleaseCurrent(this);
    ReleaseInstance();
}

void PrestigeManager::Update() {
    // Nothing is polled while a reload is running, so the session check cannot queue a second move
    // in the middle of one.
    if (Instance != this || SceneReloadTransition::IsActive()) return;
    // The header only shows which tab is open: nobody reads it from a headless step.
    if (!engine::Engine::headlessStep()) RefreshHeaderIfTabSelectionChanged();
    UpdateEternalWaveUiState(false);
    const float now = engine::Time::unscaledTime();
    if (now < nextEternalWaveStatusCheckTime) return;
    // The slower checks run at most every 0.5 s, even if the configured interval is 0.1. Unscaled
    // time keeps them going while the game is paused or slowed.
    nextEternalWaveStatusCheckTime = now + std::max(0.5f, eternalWaveTimerUpdateInterval);
    EnforceEternalWaveSession();
    LoadPersistentUiUnlockStates();
    EvaluateRankedBannerButtonUnlock();
    EvaluateFlaskButtonUnlock();
    ApplyPersistentUiUnlockVisibility();
    CheckPrestigeButtonVisibility();
}

void PrestigeManager::BindEventButton(engine::Button* button, engine::Label* label) {
    eventButton = button;
    eventButtonLabel = label;
    // The old subscription goes first, so binding the same button twice still toggles the panel
    // once per click. A null button leaves the event unbound.
    eventButtonClick_.Reset();
    if (button) eventButtonClick_ = button->onClick.Subscribe([this] { TogglePrestigePanel(); });
    CheckPrestigeButtonVisibility();
}

void PrestigeManager::BindPanelButtons(engine::Button* start, engine::Label* startLabel, engine::Button* close) {
    startEventButton = start;
    startEventButtonLabel = startLabel;
    startClick_.Reset();
    closeClick_.Reset();
    if (start) startClick_ = start->onClick.Subscribe([this] { OnStartEventButtonClicked(); });
    if (close) closeClick_ = close->onClick.Subscribe([this] {
        if (engine::GameObject* panel = prestigePanel.get()) panel->SetActive(false);
    });
    UpdateStartEventLabel();
}

// --- queries --------------------------------------------------------------------------

bool PrestigeRules::IsEternalWaveActive() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

bool PrestigeRules::IsInternetAvailable() { return engine::Reachability::IsReachable(); }

bool PrestigeRules::IsEternalWaveOnline(std::string& reason) {
    // Cleared up front, so a caller that reuses its string never shows the reason of an earlier
    // call.
    reason.clear();
    if (IsInternetAvailable()) return true;
    reason = PrestigeManager::OfflineReason;
    return false;
}

bool PrestigeManager::TryGetSecureUtcNow(engine::DateTime& nowUtc) {
    return TrustedTime::TryGetSecureUtc(nowUtc, warnedMissingSecureTime, "PrestigeManager", false);
}

bool PrestigeManager::TryGetActiveEternalWaveWindow(engine::DateTime& nowUtc, EternalWaveWindow& window,
                                                    bool showMessage) {
    // Can fail in two ways, each with its own message: no secure time yet, or a known time outside
    // every window. In the second case nowUtc has been filled although the result is false.
    window = {};
    if (!TryGetSecureUtcNow(nowUtc)) {
        if (showMessage) ShowEternalWaveOfflineMessage(WaitingForTimeMessage);
        return false;
    }
    if (EternalWaveSchedule::TryGetActiveWindow(nowUtc, window)) return true;
    if (showMessage) {
        engine::DateTime next;
        EternalWaveWindowType type{};
        engine::TimeSpan remaining{};
        if (EternalWaveSchedule::TryGetNextWindowStart(nowUtc, next, type)) remaining = next - nowUtc;
        ShowEternalWaveOfflineMessage("Eternal Wave is currently inactive.\nNext event in " +
                                      FormatRemainingTime(remaining) + ".");
    }
    return false;
}

void PrestigeManager::ShowEternalWaveOfflineMessage(const std::string& message) {
    if (ConfirmationPanel* panel = confirmationPanel.get())
        panel->Show(DialogTitle, message, nullptr, nullptr, ConfirmationPanel::DialogButtonStyle::Default);
}

std::string PrestigeRules::FormatRemainingTime(engine::TimeSpan remaining) {
    // Rounds down and treats a negative time as zero. 1 day, 3 hours and 59 minutes gives "1d
    // 03h"; 5 hours, 7 minutes and 50 seconds gives "05h 07m"; anything under a minute gives "00h
    // 00m".
    const int64_t ticks = std::max<int64_t>(0, remaining.Ticks());
    const int64_t days = ticks / engine::TimeSpan::TicksPerDay;
    const int64_t hours = ticks % engine::TimeSpan::TicksPerDay / engine::TimeSpan::TicksPerHour;
    const int64_t minutes = ticks % engine::TimeSpan::TicksPerHour / engine::TimeSpan::TicksPerMinute;
    char text[48];
    if (days >= 1) std::snprintf(text, sizeof text, "%lldd %02lldh", static_cast<long long>(days), static_cast<long long>(hours));
    else std::snprintf(text, sizeof text, "%02lldh %02lldm", static_cast<long long>(hours), static_cast<long long>(minutes));
    return text;
}

// --- revives --------------------------------------------------------------------------

void PrestigeRules::GrantPrestigeRevive(int charges) {
    // Replaces the count instead of adding to it: granting 1 to a player who holds 3 leaves 1.
    // Negative charges store 0.
    EternalSaves::PrestigeRevivesLeft.Set(std::max(0, charges));
    MyGame::PPAdapter::Save();
}

int PrestigeRules::GetPrestigeRevivesLeft() { return EternalSaves::PrestigeRevivesLeft.Get(); }

bool PrestigeRules::TryConsumePrestigeRevive() {
    const int left = GetPrestigeRevivesLeft();
    if (left <= 0) return false;
    // The lower count is stored and saved before true goes back, so the caller acts on a charge
    // that has already been spent.
    EternalSaves::PrestigeRevivesLeft.Set(left - 1);
    MyGame::PPAdapter::Save();
    return true;
}

void PrestigeRules::EndPrestigeBoost() {
    // The revives and the speedrun end on every call. The flag and the offline stamp are touched
    // only while a boost is active, so a repeated call does not stamp the time again.
    ResetPrestigeRevives();
    PrestigeSpeedrunTracker::EndRun();
    if (!RunSaves::IsPrestigeBoostActive.Get()) return;
    RunSaves::IsPrestigeBoostActive.Set(false);
    if (PrestigeManager::slotMoveSteps.stampOfflineTime) PrestigeManager::slotMoveSteps.stampOfflineTime();
    MyGame::PPAdapter::Save();
}

// --- the event button -------------------------------------------------------------------

void PrestigeManager::RequestPrestige() {
    if (SceneReloadTransition::IsActive()) return;
    // In the eternal slot the button is the way home, whatever the network says.
    if (IsEternalWaveActive()) {
        ReturnHomeFromEternalWave();
        return;
    }
    // Below the event's world nothing starts, whichever way the panel was opened.
    if (!EvaluatePrestigeUnlocked(false)) {
        ShowEternalWaveOfflineMessage(BuildPrestigeButtonTooltipText());
        return;
    }
    std::string reason;
    // The checks go from local to remote, unlock, network, time window and then session, and the
    // first to fail explains itself to the player.
    if (!IsEternalWaveOnline(reason)) {
        ShowEternalWaveOfflineMessage(reason);
        return;
    }
    engine::DateTime now;
    EternalWaveWindow window;
    if (!TryGetActiveEternalWaveWindow(now, window, true)) return;
    if (EternalWaveSession::CanStartAttempt()) {
        // A running session resumes without a question. A new one asks first, because starting it
        // empties the eternal slot.
        if (EternalWaveSession::HasActiveSession()) {
            PerformPrestige(true);
        } else if (ConfirmationPanel* panel = confirmationPanel.get()) {
            // The dialog can stay open longer than the manager lives, so the callback holds a Ref
            // and tests it instead of capturing this.
            engine::Ref<PrestigeManager> self(this);
            panel->Show("Start Eternal Wave?", "Pause and resume the event any time.",
                        [self] {
                            if (self) self->PerformPrestige(false);
                        },
                        nullptr, ConfirmationPanel::DialogButtonStyle::Neutral);
        }
        return;
    }
    if (ConfirmationPanel* panel = confirmationPanel.get())
        panel->Show(DialogTitle, NotAvailableMessage, nullptr, nullptr, ConfirmationPanel::DialogButtonStyle::Default);
}

void PrestigeManager::PerformPrestige(bool resumeSession) {
    // All the entry checks run again here: the dialog may have been open for a while, and the
    // network, the window or a reload may have changed since.
    if (SceneReloadTransition::IsActive() || !EvaluatePrestigeUnlocked(false)) return;
    std::string reason;
    if (!IsEternalWaveOnline(reason)) {
        ShowEternalWaveOfflineMessage(reason);
        return;
    }
    engine::DateTime now;
    EternalWaveWindow window;
    if (!TryGetActiveEternalWaveWindow(now, window, true) || !EternalWaveSession::CanStartAttempt()) return;
    // A session found active now is resumed even if the caller asked for a new one, so the stored
    // eternal run is not wiped by mistake.
    if (resumeSession || EternalWaveSession::HasActiveSession()) ResumeEternalWave();
    else StartNewEternalWave();
}

// --- moves between the slots ------------------------------------------------------------

void PrestigeManager::ResumeEternalWave() {
    if (SceneReloadTransition::IsActive()) return;
    engine::Ref<PrestigeManager> self(this);
    // The save work waits for the reload's callback. If the reload never calls back, the player's
    // slot and saves stay as they were.
    SceneReloadTransition::TryReloadCurrentScene([self] {
        if (self) self->PrepareResumeForReload();
    });
}

void PrestigeManager::PrepareResumeForReload() {
    MyGame::SaveChange change;  // the slot switch is one commit
    const SlotMoveSteps& steps = slotMoveSteps;
    // Flask buffs and the offline stamp belong to the slot being left, so both hooks run before
    // the switch. Unlike a new start, nothing is deleted here and no session is begun.
    if (steps.persistFlaskBuffs) steps.persistFlaskBuffs();
    if (steps.stampOfflineTime) steps.stampOfflineTime();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EternalRunModifierService::ResetRuntimeStateForCurrentRun();
    RunSaves::IsPrestigeBoostActive.Set(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    MyGame::PPAdapter::Save();
    // Comes last, after the flags are saved. Objects of the old scene are still alive at this
    // point and would otherwise write the normal run's values into the eternal slot.
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
}

void PrestigeManager::StartNewEternalWave() {
    if (SceneReloadTransition::IsActive()) return;
    engine::Ref<PrestigeManager> self(this);
    SceneReloadTransition::TryReloadCurrentScene([self] {
        if (self) self->PrepareNewEternalWaveForReload();
    });
}

namespace {
// Slot keys a fresh eternal slot keeps from the slot the player came from.
constexpr std::string_view kKeptIntKeys[] = {"EternalAutoActivateCards", "SoulArmoryFreeArtifactClamp_v1",
                                             "Sandglass_DailyAttempts", "Sandglass_DailyArtifactDrops"};
// Text values have a list of their own because they are read and restored as strings. A new kept
// key belongs in the list that matches its stored type.
constexpr std::string_view kKeptTextKeys[] = {"SoulArmorySharedArtifacts", "Sandglass_LastResetUtc"};
}  // namespace

void PrestigeManager::PrepareNewEternalWaveForReload() {
    using MyGame::PPAdapter;
    // The slot left, the emptied eternal slot, the new session and every reset: one commit,
    // so a kill leaves either the old run or the new one.
    MyGame::SaveChange change;
    // Every hook in here may be unset and is tested before its call. The numbered order is part of
    // the contract: hooks above the slot switch see the old slot, those below it the eternal one.
    const SlotMoveSteps& steps = slotMoveSteps;
    lastResetLog.clear();
    // 1-4: bank what is pending and let the managers save the slot being left.
    BankPendingSouls();
    if (steps.persistFlaskBuffs) steps.persistFlaskBuffs();
    if (steps.saveCardLoadouts) steps.saveCardLoadouts();
    if (steps.capturePetSlots) steps.capturePetSlots();
    // 5: an eternal layout counts only when something in it is open or filled.
    const bool eternalPetsMeaningful = steps.eternalPetSlotsMeaningful && steps.eternalPetSlotsMeaningful();
    // 6-7: the kept keys, read while still in the slot being left.
    std::map<std::string, int, std::less<>> keptInts;
    // Only keys that exist are collected, so one missing in the old slot stays missing in the new
    // one instead of appearing as 0 or empty text.
    std::map<std::string, std::string, std::less<>> keptTexts;
    for (std::string_view key : kKeptIntKeys)
        if (!key.empty() && PPAdapter::HasKey(key)) keptInts.emplace(std::string(key), PPAdapter::GetInt(key, 0));
    for (std::string_view key : kKeptTextKeys)
        if (!key.empty() && PPAdapter::HasKey(key)) keptTexts.emplace(std::string(key), PPAdapter::GetString(key, ""));
    // Held in locals across the wipe and written back further down, so the player's volumes are
    // the same in the eternal run.
    const float shotVolume = DualVolumeControl::ShotVolumeKey.Get();
    const float musicVolume = DualVolumeControl::MusicVolumeKey.Get();
    // 8-9.
    if (steps.stampOfflineTime) steps.stampOfflineTime();
    // The normal slot's soul total is set aside while that slot is still current;
    // ReturnHomeFromEternalWave calls the matching restore hook after switching back.
    if (steps.stashNormalSoulTotal) steps.stashNormalSoulTotal();
    // 10: a fresh eternal slot (global keys stay). Nothing after this writes the normal slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    // Deletes from the current slot, so the switch must come first. The other way round, this
    // would erase the player's normal run.
    PPAdapter::DeleteAll();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    // 11-13.
    if (steps.storePetSlots) steps.storePetSlots(eternalPetsMeaningful);
    for (const auto& [key, value] : keptInts) PPAdapter::SetInt(key, value);
    for (const auto& [key, value] : keptTexts) PPAdapter::SetString(key, value);
    // The second stamp goes into the fresh eternal slot, since the wipe removed any it had; the
    // first one was for the slot left behind.
    if (steps.stampOfflineTime) steps.stampOfflineTime();
    // 14-18: the session and the run's flags.
    EternalWaveSession::StartNewSession();
    RunSaves::IsPrestigeBoostActive.Set(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    RunSaves::EternalWaveDummyIntroPending.Set(1);
    GrantPrestigeRevive(1);
    DualVolumeControl::ShotVolumeKey.Set(shotVolume);
    DualVolumeControl::MusicVolumeKey.Set(musicVolume);
    PPAdapter::Save();
    PrestigeSpeedrunTracker::ResetPersistentState();
    // 19: the spawner of the scene being left.
    if (EternalRunRequests* run = EternalRunRequests::Current()) {
        // The old scene's run is still live, so it is made ready for the reset and sent back to
        // world one before the managers below clear their state.
        run->PrepareForPrestigeReset();
        run->StartPrestigeRunFromWorldOne();
    }
    // 20: in the eternal slot the codex takes no credit; kept here for the order's sake.
    if (steps.addLegendariesToCodex) steps.addLegendariesToCodex();
    // 21-23.
    for (const auto& [name, reset] : steps.managerResets) {
        // Resets run in list order and unset ones are skipped, so lastResetLog names just those
        // that ran, in the order they ran.
        if (!reset) continue;
        reset();
        lastResetLog.push_back(name);
    }
    if (steps.resetSouls) {
        steps.resetSouls();
        lastResetLog.emplace_back("SoulBank");
    }
    // These wait until the general resets and the soul reset are done, so a reset that depends on
    // either belongs in this list.
    for (const auto& [name, reset] : steps.lateResets) {
        if (!reset) continue;
        reset();
        lastResetLog.push_back(name);
    }
    // 24-25.
    RunSaves::WorldNumber.Set(1);
    // World and wave are written after all the resets, so the new run begins at world 1, wave 1
    // whatever a reset stored in these keys.
    RunSaves::WaveInWorld.Set(1);
    RunSaves::AdditionalBossTimer.Set(0.0f);
    RunSaves::WavesSinceLastEvent.Set(0);
    RunSaves::BattleBoss.Set(true);
    PPAdapter::Save();
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
}

void PrestigeManager::ReturnHomeFromEternalWave() {
    // A live run handles the whole move itself. The reload below is the path for when no run is
    // present.
    if (EternalRunRequests* run = EternalRunRequests::Current()) {
        run->ReturnToNormalRun();
        return;
    }
    if (SceneReloadTransition::IsActive()) return;
    SceneReloadTransition::TryReloadCurrentScene([] {
        MyGame::SaveChange change;
        // Flags and offline stamp are written while the eternal slot is still current. After the
        // switch, the same calls would land in the normal run's save.
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        MyGame::PPAdapter::Save();
        if (slotMoveSteps.stampOfflineTime) slotMoveSteps.stampOfflineTime();
        SaveSlotManager::UseSlot(SaveSlot::Normal, true);
        // Has to follow the switch, because the stashed total belongs to the normal slot. Writes
        // are suppressed only after it, so the restored value can still be stored.
        if (slotMoveSteps.restoreNormalSoulTotal) slotMoveSteps.restoreNormalSoulTotal();
        SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    });
}

// --- the periodic check -----------------------------------------------------------------

void PrestigeManager::EnforceEternalWaveSession() {
    if (!IsEternalWaveActive()) {
        // Outside the eternal slot a pending return is pointless: it is cancelled and the flag
        // cleared, which re-arms the check for the next session.
        CancelInvoke("ExecuteReturnHomeFromEternalWave");
        returningHomeFromEternalWave = false;
        return;
    }
    if (returningHomeFromEternalWave) return;
    // Online, a session with no time left ends with the timeout message. Offline, the player goes
    // home without it, but not while a modifier selection is pending; a later check tries again.
    if (IsInternetAvailable()) {
        engine::TimeSpan remaining;
        if (!EternalWaveSession::TryGetRemainingTime(remaining)) QueueReturnHomeFromEternalWave(true);
    } else if (!EternalRunModifierService::IsSelectionPending()) {
        QueueReturnHomeFromEternalWave(false);
    }
}

void PrestigeManager::QueueReturnHomeFromEternalWave(bool showTimeoutFeedback) {
    if (returningHomeFromEternalWave) return;
    // Set before anything else, so the checks that follow during the delay or the reload do not
    // queue the return again.
    returningHomeFromEternalWave = true;
    CancelInvoke("ExecuteReturnHomeFromEternalWave");
    if (showTimeoutFeedback) {
        if (EternalRunRequests* run = EternalRunRequests::Current()) run->ShowEternalTimeoutFeedback();
        // The delay leaves the timeout message on screen for a while. A delay of 0 or less, like
        // the offline case, goes home in this same call.
        if (eternalWaveFailMessageDelay > 0) {
            Invoke("ExecuteReturnHomeFromEternalWave", eternalWaveFailMessageDelay,
                   [this] { ExecuteReturnHomeFromEternalWave(); });
            return;
        }
    }
    ExecuteReturnHomeFromEternalWave();
}

void PrestigeManager::ExecuteReturnHomeFromEternalWave() {
    // Tested again because the player may have used the button to go home during the delay. When
    // the return does start, the flag stays set until the periodic check finds another slot
    // current.
    if (IsEternalWaveActive()) ReturnHomeFromEternalWave();
    else returningHomeFromEternalWave = false;
}
