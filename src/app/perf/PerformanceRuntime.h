#pragma once
// Sorts the device into a tier once, combines it with the player's quality
// selection into the profile in force. (The enabled enemies are listed by
// EnemyRegistry, on the field.)
#include <string_view>

#include "app/save/SaveTable.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/platform/DeviceInfo.h"

enum class DeviceTier { Low = 0, Mid = 1, High = 2 };
enum class QualitySelectionMode { Auto = 0, Low = 1, Medium = 2, High = 3 };
enum class PerformanceQualityTier { Low = 0, Medium = 1, High = 2 };
enum class HealthBarVisibilityMode { All = 0, EliteAndBoss = 1 };

struct EffectivePerformanceProfile {
    DeviceTier deviceTier = DeviceTier::High;
    QualitySelectionMode selectionMode = QualitySelectionMode::High;
    PerformanceQualityTier effectiveQualityTier = PerformanceQualityTier::High;
    int targetFrameRate = 60;
    bool allowPostProcessing = true;
    bool allowHealthBarFlash = true;
    bool allowHealthBarTrailing = true;
    bool allowNormalDamageText = true;
    bool allowUpgradeFeedbackWisps = true;
    int damageTextMaxVisible = 40;
    HealthBarVisibilityMode healthBarVisibilityMode = HealthBarVisibilityMode::All;
    float physicsQueryIntervalSeconds = 0;
    int qualityMeterBlocks = 4;

    // Either tier at Low: the stat-upgrade buttons go light.
    bool IsLowPerformance() const {
        return deviceTier == DeviceTier::Low || effectiveQualityTier == PerformanceQualityTier::Low;
    }
    bool operator==(const EffectivePerformanceProfile&) const = default;
};

class PerformanceRuntime {
public:
    // Device settings, shared by both save slots. The old quality level is read once, when
    // no selection was saved yet, and turned into a selection.
    static constexpr MyGame::SaveKey<int> SelectionKey{"QualitySelectionMode", 3, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> LegacyQualityKey{"QualityLevel", 2, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<bool> CoreFlagKey{"perf_v2_core", true, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<bool> QualityAutoFlagKey{"perf_v2_quality_auto", true, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<bool> LowEndSafetyFlagKey{"perf_v2_low_end_safety", true,
                                                               MyGame::SaveScope::Global};

    static void EnsureInitializedFromPrefs();
    static bool IsInitialized() { return isInitialized; }
    static DeviceTier CurrentTier();
    static QualitySelectionMode CurrentSelectionMode();
    static const EffectivePerformanceProfile& ActiveProfile();

    static void Initialize(QualitySelectionMode initialSelectionMode, bool persistSelection);
    static void SetSelectionMode(QualitySelectionMode selectionMode, bool persist);
    static void RefreshDeviceTier();

    static bool IsCoreEnabled();
    static bool IsQualityAutoEnabled();
    static bool IsLowEndSafetyEnabled();
    static bool IsLowEndDevice();
    // Cosmetic spawns must not create new objects when their pool is empty.
    static bool ShouldSuppressCosmeticInstantiateFallback();
    static bool ReadFeatureFlag(std::string_view key, int defaultValue);

    static QualitySelectionMode ClampSelectionMode(int value);
    static QualitySelectionMode LegacyQualityToManualSelection(int legacyQuality);
    static PerformanceQualityTier ResolveEffectiveQualityTier(QualitySelectionMode mode, DeviceTier tier);
    static int GetQualityMeterBlocksForSelection(QualitySelectionMode mode);
    // Memory of 0 or less is unknown and never lowers the tier.
    static DeviceTier DetectDeviceTier(const engine::DeviceFacts& facts);
    static EffectivePerformanceProfile BuildProfile(QualitySelectionMode mode, DeviceTier tier, bool lowEndSafety);

    static engine::Event<EffectivePerformanceProfile>& ProfileChanged() { return profileChanged; }
    // Called with every recomputed profile, notified or not; filled by the "CombatFeedback"
    // scene part (src/combat/CombatScenePart.cpp): the damage numbers take their cap from it.
    static inline void (*profileApplied)(const EffectivePerformanceProfile&) = nullptr;

    static void ResetStatics();

private:
    static void RecomputeProfile(bool notify);

    static inline bool isInitialized = false;
    static inline DeviceTier currentTier = DeviceTier::High;
    static inline QualitySelectionMode currentSelectionMode = QualitySelectionMode::High;
    static inline EffectivePerformanceProfile activeProfile{};
    static inline engine::Event<EffectivePerformanceProfile> profileChanged;
};
