/*
 * Plays an app store's update service locally. A request for update info goes to the backend, by
 * default one that answers from a script, and races a real-time deadline. StartUpdate creates a
 * flow object shared with the caller, and a frame hook moves it through the download by elapsed
 * time. An immediate update then installs by itself, while a flexible one waits for
 * CompleteUpdate. Installing runs the handler if one is set, else marks the environment and
 * restarts the program. The engine reset drops all this state.
 */
#include "engine/platform/StoreUpdates.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetSettings.h"

namespace engine {

// No default case, so a compiler can warn when a new value is missing; the last return serves
// values outside the enum.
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
        case AppUpdateError::InvalidRequest: return "InvalidRequest";
        case AppUpdateError::DownloadNotPresent: return "DownloadNotPresent";
        case AppUpdateError::UpdateInProgress: return "UpdateInProgress";
        case AppUpdateError::InstallFailed: return "InstallFailed";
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

// One info request under way. The backend's answer and the deadline both try to complete tcs, and
// the first one wins; the timeout hook then drops the entry.
struct Waiting {
    double deadline;
    TaskCompletionSource<AppUpdateInfo> tcs;
    Task<AppUpdateInfo> answer;  // kept alive while the request waits
};

struct StoreState {
    std::optional<StoreUpdateScenario> scenario;
    std::optional<StoreUpdateScript> script;
    std::shared_ptr<IStoreUpdateBackend> backend;
    std::vector<Waiting> waiting;
    std::shared_ptr<AppUpdateRequest> flow;  // the flow under way, kept once done
    std::function<void()> install;
};

// Set in the environment of a program restarted to install: it runs the new version.
constexpr const char* kInstalledMark = "VELLISK_UPDATE_INSTALLED";

// Install sets the mark before restarting, so the restarted program finds it here and CurrentInfo
// reports no update; otherwise the same scripted update would be offered again. An empty value
// counts as unset.
bool InstalledThisStart() {
    const char* mark = std::getenv(kInstalledMark);
    return mark && *mark;
}

StoreState& S() {
    static StoreState s;
    return s;
}

// The info as the stand-in sees it now: its script, and the flow under way.
AppUpdateInfo CurrentInfo() {
    const StoreUpdateScript script = StoreUpdates::Script();
    if (script.queryFails) return AppUpdateInfo::Failure(AppUpdateError::ApiNotAvailable);
    if (!script.available || InstalledThisStart()) return AppUpdateInfo::NoUpdate();
    AppUpdateInfo info = AppUpdateInfo::Available();
    info.flexibleAllowed = script.flexibleAllowed;
    info.immediateAllowed = script.immediateAllowed;
    if (const auto& flow = S().flow) {
        info.installStatus = flow->status;
        info.bytesDownloaded = flow->bytesDownloaded;
        info.totalBytesToDownload = flow->totalBytes;
        // An unfinished immediate flow reports this; a flexible or finished one stays
        // UpdateAvailable, with its status and byte counts filled in.
        if (flow->type == AppUpdateType::Immediate && !flow->done)
            info.availability = UpdateAvailability::DeveloperTriggeredUpdateInProgress;
    }
    return info;
}

class LocalStore final : public IStoreUpdateBackend {
public:
    Task<AppUpdateInfo> Query() override {
        TaskCompletionSource<AppUpdateInfo> tcs;
        // CurrentInfo runs in the posted callback, so the answer shows the script and flow as they
        // are then, not when Query was called.
        MainThread::Post(blockpool::Pooled([tcs]() mutable { tcs.TrySetResult(CurrentInfo()); }));
        return tcs.GetTask();
    }
};

// Maps one settings word to a script. Words other than "none" start from an available update and
// then adjust it; "fail" takes the availability back, and an unknown word is logged and treated as
// none.
StoreUpdateScript FromSetting() {
    std::string text = SettingsFile::Text(SettingsFile::Current(), "store_update", "none");
    StoreUpdateScript script;
    if (text == "none") return script;
    script.available = true;
    if (text == "available") return script;
    if (text == "immediate") {
        script.flexibleAllowed = false;
        return script;
    }
    if (text == "unknown_progress") {
        // With no total, progress stays 0 during the download and jumps to 1 at the end.
        script.totalBytes = 0;
        return script;
    }
    if (text == "download_fails") {
        script.downloadFails = true;
        return script;
    }
    if (text == "fail") {
        script.available = false;
        script.queryFails = true;
        return script;
    }
    Log::Warning("[settings] store_update: \"" + text +
                 "\" is not none, available, immediate, unknown_progress, download_fails or fail; using none");
    return StoreUpdateScript{};
}

void Install() {
    Log::Info("[store] installing the update");
    // A handler replaces the restart altogether, and the mark isn't set then.
    if (S().install) {
        S().install();
        return;
    }
    ::setenv(kInstalledMark, "1", 1);
    Application::Restart();
}

// The flow moves on real time, so a paused game still downloads.
FrameHook flowClock(FramePhase::Input, "StoreUpdates.Flow", [] {
    // A copy keeps the request alive to the end of the hook even when S().flow is reset below.
    const std::shared_ptr<AppUpdateRequest> flow = S().flow;
    if (!flow || flow->done) return;
    const StoreUpdateScript script = StoreUpdates::Script();
    // Seconds into the download, negative while pending. Started at 10 with pendingSeconds 1 and
    // downloadSeconds 4, time 13 gives t = 2 and f = 0.5: half the bytes, which is also where a
    // scripted download failure strikes.
    const double t = Time::realtimeSinceStartupAsDouble() - flow->startedAt - script.pendingSeconds;
    if (t < 0) return;
    // A zero or negative length finishes on the first frame after the pending time, without
    // dividing by it.
    const double f = script.downloadSeconds > 0 ? std::min(1.0, t / script.downloadSeconds) : 1.0;
    if (script.downloadFails && f >= 0.5) {
        flow->status = InstallStatus::Failed;
        flow->error = AppUpdateError::InstallFailed;
        flow->done = true;
        // A failed flow is forgotten here, so later info doesn't show its status; the caller still
        // sees the result in its own request.
        S().flow.reset();
        return;
    }
    flow->status = InstallStatus::Downloading;
    flow->totalBytes = script.totalBytes;
    flow->bytesDownloaded = static_cast<int64_t>(static_cast<double>(script.totalBytes) * f);
    flow->progress = script.totalBytes > 0 ? static_cast<float>(f) : 0.0f;
    if (f < 1) return;
    flow->status = InstallStatus::Downloaded;
    flow->progress = 1;
    flow->done = true;
    if (flow->type == AppUpdateType::Immediate) {
        // Replaces Downloaded before installing, so a CompleteUpdate call on an immediate flow
        // answers DownloadNotPresent and doesn't install a second time.
        flow->status = InstallStatus::Installing;
        Install();
    }
});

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
    // Clears answered requests as well as timed-out ones. Dropping an entry releases its hold on
    // the backend's task, and a late answer is ignored because tcs is already complete.
    std::erase_if(w, [](const Waiting& e) { return e.tcs.IsCompleted(); });
});

ResetHook reset("StoreUpdates", [] { S() = StoreState{}; });

}  // namespace

bool StoreUpdates::CreateClient(std::string& why) {
    if (Script().clientFails) {
        why = "the store's update service is not available on this device";
        return false;
    }
    return true;
}

AppUpdateStart StoreUpdates::StartUpdate(const AppUpdateInfo& info, AppUpdateType type) {
    AppUpdateStart start;
    // A finished flow doesn't block a new one. A refusal here carries no request, unlike an
    // unsuitable info below, which gets a request already done with InvalidRequest that isn't
    // stored as the current flow.
    if (S().flow && !S().flow->done) {
        start.rejected = true;
        start.message = "another update flow is already running";
        return start;
    }
    auto request = std::make_shared<AppUpdateRequest>();
    request->type = type;
    request->startedAt = Time::realtimeSinceStartupAsDouble();
    if (!info.succeeded || info.availability == UpdateAvailability::UpdateNotAvailable ||
        (type == AppUpdateType::Flexible ? !info.flexibleAllowed : !info.immediateAllowed)) {
        request->done = true;
        request->status = InstallStatus::Failed;
        request->error = AppUpdateError::InvalidRequest;
        start.request = request;
        return start;
    }
    Log::Info(std::string("[store] ") + (type == AppUpdateType::Flexible ? "flexible" : "immediate") + " update started");
    S().flow = request;
    start.request = request;
    return start;
}

Task<AppUpdateError> StoreUpdates::CompleteUpdate() {
    TaskCompletionSource<AppUpdateError> tcs;
    const auto& flow = S().flow;
    AppUpdateError answer = AppUpdateError::None;
    // The answer is settled at the call, but the status change and the install wait for the posted
    // step.
    if (!flow || flow->status != InstallStatus::Downloaded) answer = AppUpdateError::DownloadNotPresent;
    else if (Script().completionFails) answer = AppUpdateError::InstallFailed;
    MainThread::Post([tcs, answer]() mutable {
        if (answer == AppUpdateError::None) {
            if (S().flow) S().flow->status = InstallStatus::Installing;
            Install();
        }
        tcs.TrySetResult(answer);
    });
    return tcs.GetTask();
}

// Read from the settings on first use and then kept, so later settings changes show only after a
// reset; a SetScript before that first use means the setting isn't read.
StoreUpdateScript StoreUpdates::Script() {
    if (!S().script) S().script = FromSetting();
    return *S().script;
}

void StoreUpdates::SetScript(const StoreUpdateScript& script) { S().script = script; }

void StoreUpdates::SetInstallHandler(std::function<void()> install) { S().install = std::move(install); }

namespace {

}  // namespace

Task<AppUpdateInfo> StoreUpdates::RequestUpdateInfo() {
    if (!S().backend) S().backend = std::make_shared<LocalStore>();
    TaskCompletionSource<AppUpdateInfo> tcs;
    Task<AppUpdateInfo> answer = S().backend->Query();
    // An invalid task has no answer to wait for, so the caller gets an error at once and no entry
    // is added.
    if (!answer.Valid()) {
        tcs.TrySetResult(AppUpdateInfo::Failure(AppUpdateError::InternalError));
        return tcs.GetTask();
    }
    S().waiting.push_back({Time::realtimeSinceStartupAsDouble() + kTimeoutSeconds, tcs, answer});
    // Weak: the answer's state holds this continuation, which must not keep
    // the state alive itself; the waiting entry does that until the request ends.
    std::weak_ptr<Task<AppUpdateInfo>::State> weak = answer.state();
    // Both closures come from the block pool: the banner asks once a minute.
    answer.OnCompleted(blockpool::Pooled([tcs, weak]() mutable {
        auto state = weak.lock();
        // A lost state, a faulted query and a missing value all end as InternalError; after a
        // timeout this changes nothing.
        if (!state || state->faulted || !state->value)
            tcs.TrySetResult(AppUpdateInfo::Failure(AppUpdateError::InternalError));
        else
            tcs.TrySetResult(*state->value);
    }));
    return tcs.GetTask();
}

StoreUpdateScenario StoreUpdates::Scenario() {
    const StoreUpdateScript script = Script();
    if (script.queryFails) return StoreUpdateScenario::Fail;
    return script.available ? StoreUpdateScenario::UpdateAvailable : StoreUpdateScenario::NoUpdate;
}

// Replaces the whole script, so timings, sizes and failure flags set earlier go back to their
// defaults.
void StoreUpdates::SetScenario(StoreUpdateScenario scenario) {
    StoreUpdateScript script;
    script.available = scenario == StoreUpdateScenario::UpdateAvailable;
    script.queryFails = scenario == StoreUpdateScenario::Fail;
    S().script = script;
}

// A null backend makes the next request create the local one again; requests already waiting keep
// the task they hold.
void StoreUpdates::SetBackend(std::shared_ptr<IStoreUpdateBackend> backend) { S().backend = std::move(backend); }

int StoreUpdates::Pending() {
    int n = 0;
    // Completed entries stay in the list until the next timeout sweep, so the list's size alone
    // would count too many.
    for (auto& e : S().waiting) n += e.tcs.IsCompleted() ? 0 : 1;
    return n;
}

}  // namespace engine
