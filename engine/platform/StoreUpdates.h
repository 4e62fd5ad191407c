#pragma once
// The store's in-app update service, as a local stand-in.
//
// RequestUpdateInfo always completes, and never faults: with the service's
// answer, or with a failure (error code) when the service fails or has not
// answered within 10 s of real time, so a boot waiting on it cannot hang.
// The stand-in answers on the next frame from the scenario: "no update" by
// default; the settings file key "store_update" ("none", "available",
// "fail", "immediate": only the immediate kind allowed, "unknown_progress":
// no byte counts, "download_fails") or SetScript changes it, for tests.
//
// StartUpdate begins a flexible or an immediate flow (one at a time) and gives
// its request, which the caller reads each frame: pending for a moment, then
// downloading over the script's seconds of real time, then done. A flexible
// download ends "downloaded" and waits for CompleteUpdate; an immediate flow
// installs by itself. Installing commits the store and restarts the program
// (Application::Restart); the fresh start finds no update.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Task.h"

namespace engine {

// The store's own codes, kept as its numbers.
enum class UpdateAvailability { Unknown = 0, UpdateNotAvailable = 1, UpdateAvailable = 2, DeveloperTriggeredUpdateInProgress = 3 };
enum class InstallStatus { Unknown = 0, Pending = 1, Downloading = 2, Installing = 3, Installed = 4, Failed = 5, Canceled = 6, Downloaded = 11 };
enum class AppUpdateError {
    None = 0,
    ApiNotAvailable = -3,
    InvalidRequest = -4,
    DownloadNotPresent = -7,
    UpdateInProgress = -8,
    InstallFailed = -9,
    InternalError = -100,
    Timeout = -101
};
enum class AppUpdateType { Flexible = 0, Immediate = 1 };

std::string_view ToString(UpdateAvailability value);
std::string_view ToString(InstallStatus value);
std::string_view ToString(AppUpdateError value);

struct AppUpdateInfo {
    bool succeeded = false;
    bool updateAvailable = false;
    bool flexibleAllowed = false;
    bool immediateAllowed = false;
    UpdateAvailability availability = UpdateAvailability::Unknown;
    InstallStatus installStatus = InstallStatus::Unknown;
    AppUpdateError error = AppUpdateError::None;  // set when !succeeded
    int64_t bytesDownloaded = 0;
    int64_t totalBytesToDownload = 0;

    static AppUpdateInfo NoUpdate();
    static AppUpdateInfo Available();
    static AppUpdateInfo Failure(AppUpdateError error);
};

class IStoreUpdateBackend {
public:
    virtual ~IStoreUpdateBackend() = default;
    virtual Task<AppUpdateInfo> Query() = 0;
};

enum class StoreUpdateScenario { NoUpdate, UpdateAvailable, Fail };

// What the stand-in plays.
struct StoreUpdateScript {
    bool available = false;
    bool flexibleAllowed = true;
    bool immediateAllowed = true;
    bool queryFails = false;          // every info query fails (ApiNotAvailable)
    bool clientFails = false;         // the service cannot be reached at all
    int64_t totalBytes = 48 << 20;    // 0: the store reports no byte counts
    double pendingSeconds = 0.5;      // before the download starts
    double downloadSeconds = 8;
    bool downloadFails = false;       // the request ends Failed / InstallFailed
    bool completionFails = false;     // CompleteUpdate answers InstallFailed
};

// A started flow as the caller reads it; the stand-in moves it on each frame.
class AppUpdateRequest {
public:
    bool IsDone() const { return done; }
    InstallStatus Status() const { return status; }
    AppUpdateError Error() const { return error; }
    int64_t BytesDownloaded() const { return bytesDownloaded; }
    int64_t TotalBytesToDownload() const { return totalBytes; }
    float DownloadProgress() const { return progress; }

    bool done = false;
    InstallStatus status = InstallStatus::Pending;
    AppUpdateError error = AppUpdateError::None;
    int64_t bytesDownloaded = 0, totalBytes = 0;
    float progress = 0;
    AppUpdateType type = AppUpdateType::Flexible;
    double startedAt = 0;
};

struct AppUpdateStart {
    std::shared_ptr<AppUpdateRequest> request;  // empty when refused
    bool rejected = false;                      // another flow is active (invalid operation)
    std::string message;
};

class StoreUpdates {
public:
    static constexpr double kTimeoutSeconds = 10;

    static Task<AppUpdateInfo> RequestUpdateInfo();

    // The service's client; false (with why) when it cannot be had.
    static bool CreateClient(std::string& why);
    static AppUpdateStart StartUpdate(const AppUpdateInfo& info, AppUpdateType type);
    // Installs the downloaded update and restarts; answers only when it could not.
    static Task<AppUpdateError> CompleteUpdate();
    static StoreUpdateScript Script();
    static void SetScript(const StoreUpdateScript& script);
    // Tests: what installing does instead of restarting the program.
    static void SetInstallHandler(std::function<void()> install);

    // The stand-in's answer; read from the settings file until set here.
    static StoreUpdateScenario Scenario();
    static void SetScenario(StoreUpdateScenario scenario);

    // Tests: another service behind the same timeout; nullptr restores the stand-in.
    static void SetBackend(std::shared_ptr<IStoreUpdateBackend> backend);

    // Requests still waiting (tests).
    static int Pending();
};

}  // namespace engine
