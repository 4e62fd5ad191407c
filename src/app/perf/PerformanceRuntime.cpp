/*
 * Quality settings are resolved in two steps: a device tier is measured from hardware facts, then
 * combined with the player's selection and the safety flags into one profile. All state is static
 * and filled lazily, since the getters for tier, selection and profile load the saved selection on
 * first use. Later changes go through the same recompute, which stores the profile, hands it to
 * the single applied hook and then, if asked, raises the change event. The rule functions in the
 * first section keep no state, so they can be called at any time.
 */
#include "app/perf/PerformanceRuntime.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PerformanceRuntime.Reset",
                              [] { PerformanceRuntime::ResetStatics(); });

}  // namespace

// Clearing the initialized flag makes the next getter read the saved selection and measure the
// device again. Listeners are dropped, but the profileApplied hook stays set.
void PerformanceRuntime::ResetStatics() {
    isInitialized = false;
    currentTier = DeviceTier::High;
    currentSelectionMode = QualitySelectionMode::High;
    activeProfile = EffectivePerformanceProfile{};
    profileChanged.Clear();
}

// --- rules -------------------------------------------------------------------------

QualitySelectionMode PerformanceRuntime::ClampSelectionMode(int value) {
    // Stored integers may lie outside the enum: 7 becomes High and -2 becomes Auto.
    return static_cast<QualitySelectionMode>(std::clamp(value, 0, 3));
}

QualitySelectionMode PerformanceRuntime::LegacyQualityToManualSelection(int legacyQuality) {
    if (legacyQuality <= 0) return QualitySelectionMode::Low;
    if (legacyQuality == 1) return QualitySelectionMode::Medium;
    return QualitySelectionMode::High;
}

// A manual selection ignores the device tier; only Auto follows it, so Auto on a Mid device gives
// Medium.
PerformanceQualityTier PerformanceRuntime::ResolveEffectiveQualityTier(QualitySelectionMode mode, DeviceTier tier) {
    switch (mode) {
        case QualitySelectionMode::Low: return PerformanceQualityTier::Low;
        case QualitySelectionMode::Medium: return PerformanceQualityTier::Medium;
        case QualitySelectionMode::High: return PerformanceQualityTier::High;
        case QualitySelectionMode::Auto: break;
    }
    switch (tier) {
        case DeviceTier::Low: return PerformanceQualityTier::Low;
        case DeviceTier::Mid: return PerformanceQualityTier::Medium;
        case DeviceTier::High: break;
    }
    return PerformanceQualityTier::High;
}

// The meter shows what was selected, not what it resolved to: Auto gives one block even where it
// runs at High.
int PerformanceRuntime::GetQualityMeterBlocksForSelection(QualitySelectionMode mode) {
    switch (mode) {
        case QualitySelectionMode::High: return 4;
        case QualitySelectionMode::Medium: return 3;
        case QualitySelectionMode::Low: return 2;
        case QualitySelectionMode::Auto: break;
    }
    return 1;
}

DeviceTier PerformanceRuntime::DetectDeviceTier(const engine::DeviceFacts& facts) {
    const int cpus = std::max(1, facts.processorCount);
    // Unknown memory (0 or less) never lowers the tier.
    auto atMost = [](int mb, int limit) { return mb > 0 && mb <= limit; };
    // The weakest measure decides. Eight processors with 4096 MB of system memory pass this line
    // but stop at the 6144 limit below, giving Mid. An unknown processor count, raised to 1 above,
    // does lower the tier to Low, unlike unknown memory.
    if (cpus < 5 || atMost(facts.systemMemoryMB, 3072) || atMost(facts.graphicsMemoryMB, 1024)) return DeviceTier::Low;
    if (cpus < 7 || atMost(facts.systemMemoryMB, 6144) || atMost(facts.graphicsMemoryMB, 2048)) return DeviceTier::Mid;
    return DeviceTier::High;
}

EffectivePerformanceProfile PerformanceRuntime::BuildProfile(QualitySelectionMode mode, DeviceTier tier,
                                                             bool lowEndSafety) {
    EffectivePerformanceProfile p;
    p.deviceTier = tier;
    p.selectionMode = mode;
    p.effectiveQualityTier = ResolveEffectiveQualityTier(mode, tier);
    switch (p.effectiveQualityTier) {
        case PerformanceQualityTier::High:
            p.targetFrameRate = 60, p.allowPostProcessing = true, p.damageTextMaxVisible = 40;
            break;
        case PerformanceQualityTier::Medium:
            p.targetFrameRate = 45, p.allowPostProcessing = false, p.damageTextMaxVisible = 34;
            break;
        case PerformanceQualityTier::Low:
            p.targetFrameRate = 30, p.allowPostProcessing = false, p.damageTextMaxVisible = 28;
            break;
    }
    p.qualityMeterBlocks = GetQualityMeterBlocksForSelection(mode);
    // Safety depends on the device, not on the chosen quality. A Low device set to High keeps 60
    // frames and post-processing, yet its damage text cap drops from 40 to 24 and its physics
    // queries are spaced 0.05 seconds apart. The cap must therefore be overridden after the
    // switch.
    const bool safety = lowEndSafety && tier == DeviceTier::Low;
    if (safety) p.damageTextMaxVisible = 24;
    p.allowHealthBarFlash = p.allowHealthBarTrailing = p.allowNormalDamageText = p.allowUpgradeFeedbackWisps = !safety;
    p.healthBarVisibilityMode = safety ? HealthBarVisibilityMode::EliteAndBoss : HealthBarVisibilityMode::All;
    p.physicsQueryIntervalSeconds = safety ? 0.05f : 0.0f;
    return p;
}

// --- flags -------------------------------------------------------------------------

namespace {
const MyGame::SaveTable<> saves("PerformanceRuntime",
                                {PerformanceRuntime::SelectionKey, PerformanceRuntime::LegacyQualityKey,
                                 PerformanceRuntime::CoreFlagKey, PerformanceRuntime::QualityAutoFlagKey,
                                 PerformanceRuntime::LowEndSafetyFlagKey});
}  // namespace

// Only a stored or default value of exactly 1 counts as on; 2 reads as off.
bool PerformanceRuntime::ReadFeatureFlag(std::string_view key, int defaultValue) {
    return MyGame::PPAdapter::GetInt(key, defaultValue) == 1;
}
bool PerformanceRuntime::IsCoreEnabled() { return CoreFlagKey.Get(); }
bool PerformanceRuntime::IsQualityAutoEnabled() { return QualityAutoFlagKey.Get(); }
bool PerformanceRuntime::IsLowEndSafetyEnabled() { return LowEndSafetyFlagKey.Get(); }
bool PerformanceRuntime::IsLowEndDevice() { return CurrentTier() == DeviceTier::Low; }
bool PerformanceRuntime::ShouldSuppressCosmeticInstantiateFallback() {
    return IsCoreEnabled() && IsLowEndSafetyEnabled() && IsLowEndDevice();
}

// --- state -------------------------------------------------------------------------

void PerformanceRuntime::EnsureInitializedFromPrefs() {
    if (isInitialized) return;
    // A saved selection wins even when the old quality level is also present.
    if (SelectionKey.Has()) {
        Initialize(ClampSelectionMode(SelectionKey.Get()), false);
    } else if (!LegacyQualityKey.Has()) {
        // Nothing is written here, so the default does not turn into a saved choice.
        Initialize(QualitySelectionMode::High, false);
    } else {
        // Persisting the converted value makes the next start take the first branch, and the old
        // key is not consulted again.
        Initialize(LegacyQualityToManualSelection(LegacyQualityKey.Get()), true);
    }
}

DeviceTier PerformanceRuntime::CurrentTier() {
    EnsureInitializedFromPrefs();
    return currentTier;
}

QualitySelectionMode PerformanceRuntime::CurrentSelectionMode() {
    EnsureInitializedFromPrefs();
    return currentSelectionMode;
}

// The reference points at shared state that the next recompute overwrites; copy the profile to
// compare old with new.
const EffectivePerformanceProfile& PerformanceRuntime::ActiveProfile() {
    EnsureInitializedFromPrefs();
    return activeProfile;
}

void PerformanceRuntime::Initialize(QualitySelectionMode initialSelectionMode, bool persistSelection) {
    currentTier = DetectDeviceTier(engine::DeviceInfo::Facts());
    currentSelectionMode = ClampSelectionMode(static_cast<int>(initialSelectionMode));
    // Set before the recompute, because the applied hook may call a getter, which would otherwise
    // start initialization again.
    isInitialized = true;
    if (persistSelection) {
        SelectionKey.Set(static_cast<int>(currentSelectionMode));
        MyGame::PPAdapter::Save();
    }
    RecomputeProfile(false);
}

void PerformanceRuntime::SetSelectionMode(QualitySelectionMode selectionMode, bool persist) {
    // Loading first matters: if the flag were still false, the next getter would initialize from
    // the save and discard a selection that was not persisted.
    EnsureInitializedFromPrefs();
    currentSelectionMode = ClampSelectionMode(static_cast<int>(selectionMode));
    if (persist) {
        SelectionKey.Set(static_cast<int>(currentSelectionMode));
        MyGame::PPAdapter::Save();
    }
    RecomputeProfile(true);
}

// Listeners are notified even when the measured tier comes out the same, as no comparison with the
// old profile is made.
void PerformanceRuntime::RefreshDeviceTier() {
    EnsureInitializedFromPrefs();
    currentTier = DetectDeviceTier(engine::DeviceInfo::Facts());
    RecomputeProfile(true);
}

void PerformanceRuntime::RecomputeProfile(bool notify) {
    // The flags are read afresh here, so a flag changed in the save affects the profile only at
    // the next recompute.
    activeProfile = BuildProfile(currentSelectionMode, currentTier, IsCoreEnabled() && IsLowEndSafetyEnabled());
    // The hook runs before the event, so listeners find the new profile already applied.
    if (profileApplied) profileApplied(activeProfile);
    if (notify && profileChanged.ListenerCount() > 0) profileChanged.Raise(activeProfile);
}
