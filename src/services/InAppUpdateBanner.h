#pragma once
// The in-app update banner: asks the store's update service whether a newer version
// exists, offers it ("Update available" with Update and Later), follows a flexible
// download with a progress bar ("Downloading update. 42%"; an indeterminate fill while
// the store reports no bytes) and then offers "Restart", which installs and reruns the
// game. Later snoozes it for 24 hours ("UpdateSnoozeUntilUtc", global); while nothing is
// offered and no snooze holds it checks again every 60 s. A flow started before the game
// closed is picked up for 300 s ("UpdateFlowStartedUtc", per save slot): "Preparing
// update..." and polling until the store reports the download. Its waits run on real
// time. One banner, kept across loads, on its own overlay canvas (sorting order 300).
#include <memory>
#include <optional>
#include <string>

#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/StoreUpdates.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Slider;
}  // namespace engine

class InAppUpdateBanner : public engine::Behaviour<InAppUpdateBanner> {
public:
    static constexpr MyGame::SaveKey<std::string_view> SnoozeKey{"UpdateSnoozeUntilUtc", "", MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> UpdateFlowStartedKey{"UpdateFlowStartedUtc", ""};
    static constexpr float UnknownProgressStart = 0.04f;
    static constexpr float RetryCheckIntervalSeconds = 60;

    engine::Ref<engine::GameObject> bannerRoot;
    engine::Ref<engine::Button> btnUpdateNow, btnLater, btnRestart;
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::Label> progressLabel;

    float initialDelay = 2;
    float unknownProgressFillSeconds = 45;
    float unknownProgressMax = 0.92f;
    float updateFlowStatusGraceSeconds = 300;

    static InAppUpdateBanner* Instance() { return s_instance; }

    void OnClickUpdateNow();
    void OnClickLater();
    void OnClickRestart();

    bool HasOpenUpdate() const { return hasOpenUpdate_; }
    bool IsRetrying() const { return static_cast<bool>(retryLoop_); }
    bool IsPolling() const { return static_cast<bool>(pollLoop_); }
    float ShownProgress() const { return lastDownloadProgress01_; }
    bool IsSnoozed();
    // The bar's value for a progress, known or not (also moves the fill's state).
    float ResolveDisplayedProgress(float progress, bool known);
    static std::string DownloadingLabel(std::optional<float> known, bool pending);

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    bool EnsureManager();
    engine::Routine StartFlow();
    engine::Routine CheckForUpdate();
    void StartRefreshFromUpdateService();
    engine::Routine RefreshFromUpdateService();
    engine::Routine RefreshFromUpdateServiceInternal();
    engine::Routine StartFlexibleUpdate();
    engine::Routine StartSelectedUpdate(engine::AppUpdateInfo info, engine::AppUpdateType type);
    engine::Routine PollProgressLoop();
    void EnsurePollProgressLoop();
    bool HasLiveUpdateRequest() const;
    engine::Routine RetryCheckLoop();
    void EnsureRetryLoop();
    void StartRetryLoop();
    void StopRetryLoop();
    engine::Routine CompleteUpdateCo();
    bool TryGetPreferredUpdateOptions(engine::AppUpdateType& type) const;

    void BeginUpdateFlowState();
    void ClearUpdateFlowState();
    bool TryGetPersistedUpdateFlowAgeSeconds(double& age);
    bool ShouldKeepWaitingForFlowStatus();

    void SetIdleUI(bool clearFlow);
    void ShowReadyBanner();
    void ShowDownloadingUI(std::optional<float> known, bool pending);
    void ShowDownloadingFromRequest();
    void ShowDownloadingFromInfo();
    void ShowReadyToRestartUI();
    void ResetDownloadProgressState();
    void LogUnknownDownloadProgressOnce();
    void LogRequestStateIfChanged(const char* source);
    void LogUpdateInfo(const char* source);
    void ResetLoggedState();
    void SetupPersistentUiRoot();

    engine::SubscriptionSet clicks_;
    std::optional<engine::AppUpdateInfo> info_;
    std::shared_ptr<engine::AppUpdateRequest> request_;
    bool managerReady_ = false;
    engine::RoutineHandle retryLoop_, pollLoop_;
    bool hasOpenUpdate_ = false;
    bool checkInProgress_ = false, refreshInProgress_ = false;
    bool updateFlowActive_ = false;
    double updateFlowStartedAt_ = -1;
    bool duplicate_ = false;

    struct LoggedRequest {
        engine::InstallStatus status = engine::InstallStatus::Unknown;
        engine::AppUpdateError error = engine::AppUpdateError::None;
        int percent = -1;
    } loggedRequest_;
    std::optional<engine::AppUpdateInfo> loggedInfo_;

    float lastDownloadProgress01_ = 0;
    double unknownProgressStartedAt_ = -1;
    bool usingUnknownProgress_ = false, loggedUnknownDownloadProgress_ = false;

    static inline InAppUpdateBanner* s_instance = nullptr;
    static inline bool s_globalUpdateFlowActive = false;
    static inline double s_globalUpdateFlowStartedAt = -1;
    friend struct InAppUpdateBannerStatics;
};
