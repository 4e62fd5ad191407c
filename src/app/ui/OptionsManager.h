#pragma once
// The options: damage numbers, post-processing, the boss display and offline
// notifications (switches saved as global keys, 1 = on), and the quality
// button that steps the performance profile, which sets the frame rate, the
// damage-number cap and the post-processing default. It sits on an object
// that is always active, so saved options apply when the game scene starts,
// not when the panel is first opened. Every start and every quality change
// sets post-processing to the quality's default; a choice by hand lasts until then.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/perf/PerformanceRuntime.h"
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Camera;
class Label;
class PanelGroup;
class PostProcessVolume;
class Toggle;
}  // namespace engine
class DualVolumeControl;

enum class QualityLevel { Low = 0, Medium = 1, High = 2 };

class OptionsManager : public engine::Behaviour<OptionsManager> {
public:
    static constexpr std::string_view DAMAGE_TEXT_PREF_KEY = "ShowDamageText";
    static constexpr std::string_view POST_PROCESSING_PREF_KEY = "PostProcessingEnabled";
    static constexpr std::string_view BOSS_HUD_PREF_KEY = "BossHudEnabled";
    static constexpr std::string_view OFFLINE_NOTIFICATIONS_PREF_KEY = "OfflineNotificationsEnabled";
    static constexpr std::string_view QUALITY_PREF_KEY = "QualityLevel";

    static constexpr MyGame::SaveKey<bool> DamageTextKey{DAMAGE_TEXT_PREF_KEY, true, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<bool> PostProcessingKey{POST_PROCESSING_PREF_KEY, true, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<bool> BossHudKey{BOSS_HUD_PREF_KEY, false, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<bool> OfflineNotificationsKey{OFFLINE_NOTIFICATIONS_PREF_KEY, false,
                                                                   MyGame::SaveScope::Global};
    // An earlier build's switch; the quick skill is always on now. Kept global for old cloud copies.
    static constexpr MyGame::SaveKey<bool> SkilltreeQuickSkillKey{"SkilltreeQuickSkillEnabled", true,
                                                                  MyGame::SaveScope::Global};

    // The switches the field reads: the enemies' damage numbers and the eternal run's boss display.
    static inline bool showDamageText = true;
    static inline bool isBossHudEnabled = false;
    static bool IsBossHudEnabled() { return isBossHudEnabled; }
    static bool IsSkilltreeQuickSkillEnabled() { return true; }
    static bool IsDoubleTapSelectEnabled() { return true; }

    // The local notifications live on the services floor, which fills these in.
    struct NotificationHooks {
        std::function<bool()> hasManager;
        // A routine asking for the permission and scheduling; it reports granted or not.
        std::function<engine::Routine(std::function<void(bool)>)> requestPermissionAndSchedule;
        std::function<void()> cancelAll;
    };
    static inline NotificationHooks notifications;

    engine::Ref<engine::Toggle> damageTextToggle, postProcessingToggle, bossHudToggle, offlineNotificationToggle;
    engine::Ref<engine::Button> qualityButton;
    engine::Ref<engine::Label> qualityButtonText;
    std::vector<engine::Ref<engine::PanelGroup>> qualityMeterBlocks;
    // Empty: every enabled camera / volume when post-processing is first switched.
    std::vector<engine::Ref<engine::Camera>> postProcessingCameraTargets;
    std::vector<engine::Ref<engine::PostProcessVolume>> postProcessingVolumeTargets;
    bool autoCreateMissingToggles = true;
    std::string postProcessingToggleLabel = "Post Processing";
    std::string bossHudToggleLabel = "Boss HUD";
    // The desktop window is already a portrait window of this size (set by the launcher).
    bool enforcePortraitOnDesktop = true;
    int desktopPortraitWidth = 720, desktopPortraitHeight = 1280;
    bool forceWindowedMode = true;
    engine::Ref<engine::Label> versionText;
    QualityLevel currentQualityLevel = QualityLevel::Low;
    QualitySelectionMode currentQualitySelectionMode = QualitySelectionMode::High;
    bool usePerfV2QualityMode = true;
    // The scene's own subscriptions (the open and close buttons).
    engine::SubscriptionSet sceneBindings;

    void OnDamageToggleChanged(bool value);
    void OnPostProcessingToggleChanged(bool isEnabled);
    void OnBossHudToggleChanged(bool isEnabled);
    void OnNotificationToggleChanged(bool isEnabled);
    void OnQualityButtonClicked();

    void SetSelectionMode(QualitySelectionMode mode);
    QualitySelectionMode GetSelectionMode() const { return currentQualitySelectionMode; }
    void SetNotificationToggleState(bool isEnabled);
    static void ApplyDamageTextSetting(bool isEnabled) { showDamageText = isEnabled; }
    void ApplyPostProcessingSetting(bool isEnabled);
    static void ApplyBossHudSetting(bool isEnabled) { isBossHudEnabled = isEnabled; }

    static QualitySelectionMode ClampSelectionMode(int value);
    static QualityLevel ClampQualityLevel(int value);
    static QualityLevel MapTierToLegacyQuality(PerformanceQualityTier tier);
    static void ApplyRuntimeFrameRate(int targetFrameRate);
    static std::string_view NameOf(QualitySelectionMode mode);
    static std::string_view NameOf(QualityLevel level);

    // The label and the lit blocks as the player sees them.
    std::string QualityLabelText() const;
    int LitMeterBlocks() const;

    void Awake() override;
    // The notification switch follows its stored value whenever that changes (the permission
    // prompt answers after the options have woken).
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    // The switch is only seen, and nothing reads it back without a tap.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    engine::Toggle* EnsureToggle(engine::Ref<engine::Toggle>& toggle, const char* childName, const std::string& label);
    void Bind(engine::Toggle* toggle, void (OptionsManager::*handler)(bool), engine::Subscription& slot);
    void SetUpQuality();
    void WireMeterBlocks();
    void ApplyProfileWithDependents();
    void ApplyLevelWithDependents();
    void ApplyDependentOptions(bool wantPostProcessing);
    void RefreshQualityUi();
    void SaveQualityKeys(bool selectionToo);
    engine::Routine RequestNotifications();

    bool notificationGranted_ = false;
    bool notificationRequestRunning_ = false;  // the switch shows the player's choice meanwhile

    engine::Subscription damageChanged_, postChanged_, bossChanged_, notificationChanged_, qualityClicked_;
    struct VolumeState {
        engine::Ref<engine::PostProcessVolume> volume;
        float weight = 1;
        bool wasEnabled = true;
    };
    bool targetsResolved_ = false;
    std::vector<engine::Ref<engine::Camera>> cameras_;
    std::vector<VolumeState> volumes_;
};

// Opens and closes the options panel; closing saves the two volumes.
class OptionsButton : public engine::Behaviour<OptionsButton> {
public:
    engine::Ref<engine::GameObject> optionsPanel;  // flipped by the options button
    engine::Ref<engine::GameObject> optionPanel;   // opened and closed by name
    engine::Ref<DualVolumeControl> dualVolumeControl;  // the sound hub when unset

    void ToggleOptionPanel();
    void OpenOptionPanel();
    void CloseOptionPanel();
};
