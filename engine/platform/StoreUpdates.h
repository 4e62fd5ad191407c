#pragma once
// The store's in-app update service, as a local stand-in.
//
// RequestUpdateInfo always completes, and never faults: with the service's
// answer, or with a failure (error code) when the service fails or has not
// answered within 10 s of real time, so a boot waiting on it cannot hang.
// The stand-in answers on the next frame from the scenario: "no update" by
// default; the settings file key "store_update" ("none", "available",
// "fail") or SetScenario changes it, for tests.
#include <memory>
#include <string_view>

#include "engine/core/Task.h"

namespace engine {

// The store's own codes, kept as its numbers.
enum class UpdateAvailability { Unknown = 0, UpdateNotAvailable = 1, UpdateAvailable = 2, DeveloperTriggeredUpdateInProgress = 3 };
enum class InstallStatus { Unknown = 0, Pending = 1, Downloading = 2, Installing = 3, Installed = 4, Failed = 5, Canceled = 6, Downloaded = 11 };
enum class AppUpdateError { None = 0, ApiNotAvailable = -3, InternalError = -100, Timeout = -101 };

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

class StoreUpdates {
public:
    static constexpr double kTimeoutSeconds = 10;

    static Task<AppUpdateInfo> RequestUpdateInfo();

    // The stand-in's answer; read from the settings file until set here.
    static StoreUpdateScenario Scenario();
    static void SetScenario(StoreUpdateScenario scenario);

    // Tests: another service behind the same timeout; nullptr restores the stand-in.
    static void SetBackend(std::shared_ptr<IStoreUpdateBackend> backend);

    // Requests still waiting (tests).
    static int Pending();
};

}  // namespace engine
