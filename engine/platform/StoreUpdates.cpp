#include "engine/platform/StoreUpdates.h"

#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetSettings.h"

namespace engine {

std::string_view ToString(UpdateAvailability value) {
    switch (value) {
        case UpdateAvailability::Unknown: return "Unknown";
        case UpdateAvailability::UpdateNotAvailable: return "UpdateNotAvailable";
        case UpdateAvailability::UpdateAvailable: return "UpdateAvailable";
        case UpdateAvailability::DeveloperTriggeredUpdateInProgress: return "DeveloperTriggeredUpdateInProgress";
    }
    return "Unknown";
}

std::string_view ToString(InstallStatus value) {
    switch (value) {
        case InstallStatus::Unknown: return "Unknown";
        case InstallStatus::Pending: return "Pending";
        case InstallStatus::Downloading: return "Downloading";
        case InstallStatus::Installing: return "Installing";
        case InstallStatus::Installed: return "Installed";
        case InstallStatus::Failed: return "Failed";
        case InstallStatus::Canceled: return "Canceled";
        case InstallStatus::Downloaded: return "Downloaded";
    }
    return "Unknown";
}

std::string_view ToString(AppUpdateError value) {
    switch (value) {
        case AppUpdateError::None: return "NoError";
        case AppUpdateError::ApiNotAvailable: return "ApiNotAvailable";
        case AppUpdateError::InternalError: return "InternalError";
        case AppUpdateError::Timeout: return "Timeout";
    }
    return "InternalError";
}

AppUpdateInfo AppUpdateInfo::NoUpdate() {
    AppUpdateInfo i;
    i.succeeded = true;
    i.availability = UpdateAvailability::UpdateNotAvailable;
    return i;
}

AppUpdateInfo AppUpdateInfo::Available() {
    AppUpdateInfo i;
    i.succeeded = true;
    i.updateAvailable = true;
    i.flexibleAllowed = true;
    i.immediateAllowed = true;
    i.availability = UpdateAvailability::UpdateAvailable;
    return i;
}

AppUpdateInfo AppUpdateInfo::Failure(AppUpdateError error) {
    AppUpdateInfo i;
    i.error = error;
    return i;
}

namespace {

struct Waiting {
    double deadline;
    TaskCompletionSource<AppUpdateInfo> tcs;
    Task<AppUpdateInfo> answer;  // kept alive while the request waits
};

struct StoreState {
    std::optional<StoreUpdateScenario> scenario;
    std::shared_ptr<IStoreUpdateBackend> backend;
    std::vector<Waiting> waiting;
};

StoreState& S() {
    static StoreState s;
    return s;
}

class LocalStore final : public IStoreUpdateBackend {
public:
    Task<AppUpdateInfo> Query() override {
        TaskCompletionSource<AppUpdateInfo> tcs;
        AppUpdateInfo info = StoreUpdates::Scenario() == StoreUpdateScenario::UpdateAvailable ? AppUpdateInfo::Available()
                             : StoreUpdates::Scenario() == StoreUpdateScenario::Fail
                                 ? AppUpdateInfo::Failure(AppUpdateError::ApiNotAvailable)
                                 : AppUpdateInfo::NoUpdate();
        MainThread::Post([tcs, info]() mutable { tcs.TrySetResult(info); });
        return tcs.GetTask();
    }
};

StoreUpdateScenario FromSetting() {
    std::string text = SettingsFile::Text(SettingsFile::Current(), "store_update", "none");
    if (text == "none") return StoreUpdateScenario::NoUpdate;
    if (text == "available") return StoreUpdateScenario::UpdateAvailable;
    if (text == "fail") return StoreUpdateScenario::Fail;
    Log::Warning("[settings] store_update: \"" + text + "\" is not none, available or fail; using none");
    return StoreUpdateScenario::NoUpdate;
}

// Real-time deadlines, checked once a frame.
FrameHook timeouts(FramePhase::Input, "StoreUpdates.Timeouts", [] {
    auto& w = S().waiting;
    double now = Time::realtimeSinceStartupAsDouble();
    for (auto& entry : w) {
        if (!entry.tcs.IsCompleted() && now >= entry.deadline) {
            Log::Warning("[store] update check timed out after 10 s");
            entry.tcs.TrySetResult(AppUpdateInfo::Failure(AppUpdateError::Timeout));
        }
    }
    std::erase_if(w, [](const Waiting& e) { return e.tcs.IsCompleted(); });
});

ResetHook reset("StoreUpdates", [] { S() = StoreState{}; });

}  // namespace

Task<AppUpdateInfo> StoreUpdates::RequestUpdateInfo() {
    if (!S().backend) S().backend = std::make_shared<LocalStore>();
    TaskCompletionSource<AppUpdateInfo> tcs;
    Task<AppUpdateInfo> answer = S().backend->Query();
    if (!answer.Valid()) {
        tcs.TrySetResult(AppUpdateInfo::Failure(AppUpdateError::InternalError));
        return tcs.GetTask();
    }
    S().waiting.push_back({Time::realtimeSinceStartupAsDouble() + kTimeoutSeconds, tcs, answer});
    // Weak: the answer's state holds this continuation, which must not keep
    // the state alive itself; the waiting entry does that until the request ends.
    std::weak_ptr<Task<AppUpdateInfo>::State> weak = answer.state();
    answer.OnCompleted([tcs, weak]() mutable {
        auto state = weak.lock();
        if (!state || state->faulted || !state->value)
            tcs.TrySetResult(AppUpdateInfo::Failure(AppUpdateError::InternalError));
        else
            tcs.TrySetResult(*state->value);
    });
    return tcs.GetTask();
}

StoreUpdateScenario StoreUpdates::Scenario() {
    if (!S().scenario) S().scenario = FromSetting();
    return *S().scenario;
}

void StoreUpdates::SetScenario(StoreUpdateScenario scenario) { S().scenario = scenario; }

void StoreUpdates::SetBackend(std::shared_ptr<IStoreUpdateBackend> backend) { S().backend = std::move(backend); }

int StoreUpdates::Pending() {
    int n = 0;
    for (auto& e : S().waiting) n += e.tcs.IsCompleted() ? 0 : 1;
    return n;
}

}  // namespace engine
