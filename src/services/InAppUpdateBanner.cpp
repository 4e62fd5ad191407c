/*
 * Offers an app update in a banner and follows it through download to restart, using what the
 * store update service reports. The first check, a timed retry and each return to the foreground
 * all query that service and pick one of four displays: hidden, offer, downloading or ready to
 * restart. hasOpenUpdate_ is set by the last three and keeps the retry loop off, while a 24-hour
 * snooze hides the offer. The start of an update is recorded in the instance, in statics and in
 * saved data, so that for a grace period a service that reports nothing yet counts as still
 * downloading.
 */
#include "services/InAppUpdateBanner.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/ui/ScreenFitting.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "services/StoredUtc.h"

using engine::AppUpdateError;
using engine::AppUpdateInfo;
using engine::AppUpdateType;
using engine::InstallStatus;
using engine::UpdateAvailability;

// Puts the statics back to no banner and no flow, where -1 means not started because the waiting
// test asks for a time of at least 0. The saved start time is left alone, so a flow begun before
// this startup can still be recognised.
struct InAppUpdateBannerStatics {
    static void Reset() {
        InAppUpdateBanner::s_instance = nullptr;
        InAppUpdateBanner::s_globalUpdateFlowActive = false;
        InAppUpdateBanner::s_globalUpdateFlowStartedAt = -1;
    }
};

namespace {

const MyGame::SaveTable<> table("InAppUpdateBanner", {InAppUpdateBanner::SnoozeKey, InAppUpdateBanner::UpdateFlowStartedKey});

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "InAppUpdateBanner.Reset",
                              [] { InAppUpdateBannerStatics::Reset(); });

constexpr const char* kPrefix = "In-App Update: ";

// Real time, independent of the game's time scale. It counts from startup and means nothing to the
// next run, which is why the flow start is also saved as a UTC time.
double Unscaled() { return engine::Time::realtimeSinceStartupAsDouble(); }

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

bool IsPendingOrDownloading(InstallStatus s) { return s == InstallStatus::Pending || s == InstallStatus::Downloading; }

// Gives a fraction from 0 to 1, or nothing when the request has no usable figure. Zero bytes count
// as unknown rather than 0%, so the bar shows its estimate instead of standing empty. With 30 of
// 120 bytes the result is 0.25; without byte counts the request's own progress value is used if it
// is above 0.
std::optional<float> KnownFromRequest(const engine::AppUpdateRequest* r) {
    if (!r) return std::nullopt;
    if (r->Status() == InstallStatus::Downloaded) return 1.0f;
    if (r->TotalBytesToDownload() > 0 && r->BytesDownloaded() > 0)
        return std::min(1.0f, static_cast<float>(static_cast<double>(r->BytesDownloaded()) /
                                                 static_cast<double>(r->TotalBytesToDownload())));
    if (r->DownloadProgress() > 0) return std::min(1.0f, r->DownloadProgress());
    return std::nullopt;
}

// Same rule as for a request, but with byte counts as the one source: if either count is 0 the
// progress is unknown.
std::optional<float> KnownFromInfo(const std::optional<AppUpdateInfo>& i) {
    if (!i) return std::nullopt;
    if (i->installStatus == InstallStatus::Downloaded) return 1.0f;
    if (i->totalBytesToDownload == 0 || i->bytesDownloaded == 0) return std::nullopt;
    return std::min(1.0f, static_cast<float>(static_cast<double>(i->bytesDownloaded) /
                                             static_cast<double>(i->totalBytesToDownload)));
}

int Percent(std::optional<float> known) {
    return static_cast<int>(engine::Mathf::RoundHalfToEven(std::clamp(known.value_or(0.0f), 0.0f, 1.0f) * 100.0));
}

// Leaves an object alone when it is already in the wanted state, because the download display is
// refreshed as often as once a frame.
void Show(engine::GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}

template <class W>
void ShowWidget(const engine::Ref<W>& w, bool on) {
    if (W* p = w.get()) Show(p->gameObject(), on);
}

}  // namespace

// --- life ------------------------------------------------------------------------------------

void InAppUpdateBanner::Awake() {
    if (s_instance && s_instance != this && s_instance->IsAlive()) {
        engine::Log::Warning(std::string(kPrefix) + "A duplicate banner instance was destroyed.");
        // Makes Start return at once if it still runs for this object, so a duplicate begins no
        // flow of its own.
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    s_instance = this;
    SetupPersistentUiRoot();
    // Done for a root object only; a banner with a parent lives as long as that parent does.
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
    clicks_.Clear();
    if (btnUpdateNow) clicks_ += btnUpdateNow->onClick.Subscribe([this] { OnClickUpdateNow(); });
    if (btnLater) clicks_ += btnLater->onClick.Subscribe([this] { OnClickLater(); });
    if (btnRestart) clicks_ += btnRestart->onClick.Subscribe([this] { OnClickRestart(); });
    // Passing false keeps the recorded flow. Clearing it here would delete the saved start time
    // before StartFlow can see that an update was under way in the previous run.
    SetIdleUI(false);
    EnsureManager();
}

void InAppUpdateBanner::OnDestroy() {
    clicks_.Clear();
    // A duplicate being destroyed must not clear the pointer to the banner that stays.
    if (s_instance == this) s_instance = nullptr;
}

// Adds just the components that are missing. A canvas or scaler already on the object keeps its
// own settings, since the values below are applied to newly added ones.
void InAppUpdateBanner::SetupPersistentUiRoot() {
    engine::GameObject* g = gameObject();
    auto* canvas = g->GetComponent<engine::Canvas>();
    if (!canvas) {
        canvas = g->AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        canvas->sortingOrder = 300;
    }
    if (!g->GetComponent<engine::CanvasScaler>()) {
        auto* scaler = g->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    }
    if (!g->GetComponent<SafeAreaFitter>()) g->AddComponent<SafeAreaFitter>();
    if (auto* rect = engine::RectTransform::Of(g); rect && g->transform().parent()) rect->StretchToParent();
    if (engine::GameObject* root = bannerRoot.get(); root && root->transform().parent() != &g->transform())
        root->transform().SetParent(&g->transform(), false);
}

// Remembers success but not failure, so after a failed attempt the next caller tries to create the
// client again.
bool InAppUpdateBanner::EnsureManager() {
    if (managerReady_) return true;
    std::string why;
    if (!engine::StoreUpdates::CreateClient(why)) {
        engine::Log::Warning(std::string(kPrefix) + "Manager init failed: " + why);
        return false;
    }
    managerReady_ = true;
    return true;
}

void InAppUpdateBanner::Start() {
    if (duplicate_) return;
    StartRoutine(StartFlow());
}

engine::Routine InAppUpdateBanner::StartFlow() {
    if (s_instance != this) co_return;
    // A flow still within its grace period overrides the snooze. When snoozed, the routine ends
    // without a retry loop; a return to the foreground after the snooze has run out starts the
    // checks again.
    if (!ShouldKeepWaitingForFlowStatus() && IsSnoozed()) co_return;
    co_await engine::WaitForSecondsRealtime(initialDelay);
    if (!EnsureManager()) co_return;
    co_await CheckForUpdate();
    EnsureRetryLoop();
}

void InAppUpdateBanner::OnApplicationFocus(bool focused) {
    if (!focused || s_instance != this) return;
    // A visible banner or a running flow is refreshed even during a snooze, since the download may
    // have moved on while the game was in the background.
    if (!hasOpenUpdate_ && !ShouldKeepWaitingForFlowStatus() && IsSnoozed()) return;
    if (EnsureManager()) StartRefreshFromUpdateService();
}

void InAppUpdateBanner::OnApplicationPause(bool paused) {
    // Resuming is handled like gaining focus. If both events arrive together, refreshInProgress_
    // stops the second from starting another refresh while the first runs.
    if (!paused) OnApplicationFocus(true);
}

// --- check and refresh --------------------------------------------------------------------------

bool InAppUpdateBanner::TryGetPreferredUpdateOptions(AppUpdateType& type) const {
    // On false the type is left unset, so callers must test the result before they use it.
    // Flexible wins when both types are allowed.
    if (!info_) return false;
    if (info_->flexibleAllowed) {
        type = AppUpdateType::Flexible;
        return true;
    }
    if (info_->immediateAllowed) {
        type = AppUpdateType::Immediate;
        return true;
    }
    return false;
}

engine::Routine InAppUpdateBanner::CheckForUpdate() {
    if (checkInProgress_ || !EnsureManager()) co_return;
    // Each exit below has to clear this flag. If it stayed set, later checks would return at once
    // and the retry loop would skip its turn.
    checkInProgress_ = true;
    engine::Task<AppUpdateInfo> query = engine::StoreUpdates::RequestUpdateInfo();
    const AppUpdateInfo answer = co_await query;
    if (!answer.succeeded) {
        engine::Log::Warning(std::string(kPrefix) + "The update info query failed: " +
                             std::string(engine::ToString(answer.error)));
        checkInProgress_ = false;
        EnsureRetryLoop();
        co_return;
    }
    info_ = answer;
    LogUpdateInfo("check");
    // Something is already in flight, so the refresh takes over: it queries again, shows the
    // progress and starts polling. The check flag is cleared first because the check itself is
    // finished.
    if (answer.availability == UpdateAvailability::DeveloperTriggeredUpdateInProgress ||
        IsPendingOrDownloading(answer.installStatus)) {
        checkInProgress_ = false;
        co_await RefreshFromUpdateService();
        EnsureRetryLoop();
        co_return;
    }
    if (answer.installStatus == InstallStatus::Downloaded) {
        ShowReadyToRestartUI();
        checkInProgress_ = false;
        co_return;
    }
    // The service reports no download, but one was confirmed a moment ago. Without this branch the
    // code below would hide the banner and wipe the flow record while the service catches up.
    if (ShouldKeepWaitingForFlowStatus()) {
        engine::Log::Info(std::string(kPrefix) +
                          "The initial check still waits for the update service to report the download state.");
        ShowDownloadingUI(std::nullopt, true);
        EnsurePollProgressLoop();
        checkInProgress_ = false;
        co_return;
    }
    AppUpdateType type;
    // An offer needs an available update, an allowed type and no snooze; otherwise the banner is
    // hidden and the flow record cleared.
    if (answer.availability == UpdateAvailability::UpdateAvailable && TryGetPreferredUpdateOptions(type) && !IsSnoozed())
        ShowReadyBanner();
    else
        SetIdleUI(true);
    checkInProgress_ = false;
    EnsureRetryLoop();
}

void InAppUpdateBanner::StartRefreshFromUpdateService() {
    if (!refreshInProgress_) StartRoutine(RefreshFromUpdateService());
}

engine::Routine InAppUpdateBanner::RefreshFromUpdateService() {
    // A second caller returns immediately and does not wait for the refresh that is running.
    if (refreshInProgress_) co_return;
    refreshInProgress_ = true;
    co_await RefreshFromUpdateServiceInternal();
    refreshInProgress_ = false;
}

// Kept apart from its caller so that all the early exits here pass through the one place that
// clears refreshInProgress_.
engine::Routine InAppUpdateBanner::RefreshFromUpdateServiceInternal() {
    // A live request carries its own progress, so no query is needed while it runs.
    if (HasLiveUpdateRequest()) {
        LogRequestStateIfChanged("refresh-live-request");
        ShowDownloadingFromRequest();
        EnsurePollProgressLoop();
        co_return;
    }
    // The poll loop sends the same query and writes the same info_, so it is stopped before this
    // one asks. The branches that find or expect a download start it again.
    StopRoutine(pollLoop_);
    pollLoop_ = {};
    if (!EnsureManager()) {
        EnsureRetryLoop();
        co_return;
    }
    engine::Task<AppUpdateInfo> query = engine::StoreUpdates::RequestUpdateInfo();
    const AppUpdateInfo answer = co_await query;
    if (!answer.succeeded) {
        engine::Log::Warning(std::string(kPrefix) + "Refresh failed: " + std::string(engine::ToString(answer.error)));
        // A failed query does not end a recently started flow: the download display stays and the
        // poll loop asks again.
        if (ShouldKeepWaitingForFlowStatus()) {
            ShowDownloadingUI(std::nullopt, true);
            EnsurePollProgressLoop();
            co_return;
        }
        EnsureRetryLoop();
        co_return;
    }
    info_ = answer;
    LogUpdateInfo("refresh");
    AppUpdateType type;
    if (IsPendingOrDownloading(answer.installStatus)) {
        ShowDownloadingFromInfo();
        // Another routine may have started a poll loop while the query above was pending. Stopping
        // it first keeps a single loop and avoids losing its handle.
        StopRoutine(pollLoop_);
        pollLoop_ = StartRoutine(PollProgressLoop());
    } else if (answer.installStatus == InstallStatus::Downloaded) {
        ShowReadyToRestartUI();
    } else if (ShouldKeepWaitingForFlowStatus()) {
        engine::Log::Info(std::string(kPrefix) +
                          "Waiting for the update service to report the download state after confirmation.");
        ShowDownloadingUI(std::nullopt, true);
        EnsurePollProgressLoop();
    } else {
        // Nothing is in flight and the grace period is over, so the record goes before deciding
        // between offer and hidden.
        ClearUpdateFlowState();
        const bool offered = answer.availability == UpdateAvailability::UpdateAvailable ||
                             answer.availability == UpdateAvailability::DeveloperTriggeredUpdateInProgress;
        if (!TryGetPreferredUpdateOptions(type) || !offered || IsSnoozed()) SetIdleUI(true);
        else ShowReadyBanner();
    }
    EnsureRetryLoop();
}

// --- update now ------------------------------------------------------------------------------

void InAppUpdateBanner::OnClickUpdateNow() {
    if (s_instance == this) StartRoutine(StartFlexibleUpdate());
}

engine::Routine InAppUpdateBanner::StartFlexibleUpdate() {
    if (!EnsureManager()) co_return;
    // Pressing again during a download just refreshes the display and does not start a second
    // request.
    if (HasLiveUpdateRequest()) {
        ShowDownloadingFromRequest();
        co_return;
    }
    // Set before the query, so that a focus refresh arriving while it is pending sees a flow to
    // wait for and does not hide the banner.
    BeginUpdateFlowState();
    ShowDownloadingUI(std::nullopt, true);
    engine::Task<AppUpdateInfo> query = engine::StoreUpdates::RequestUpdateInfo();
    const AppUpdateInfo answer = co_await query;
    if (!answer.succeeded) {
        engine::Log::Warning(std::string(kPrefix) + "Refresh info failed: " +
                             std::string(engine::ToString(answer.error)));
        // ShowReadyBanner clears the flow too, but it returns early without a banner root;
        // clearing here does not depend on one.
        ClearUpdateFlowState();
        ShowReadyBanner();
        co_return;
    }
    info_ = answer;
    LogUpdateInfo("start-refresh");
    AppUpdateType type;
    // The fresh answer decides: follow a download in flight, offer the restart if it is complete,
    // hide the banner if the update is gone, offer again if no type is allowed, and start the flow
    // otherwise.
    if (IsPendingOrDownloading(answer.installStatus)) co_await RefreshFromUpdateService();
    else if (answer.installStatus == InstallStatus::Downloaded) ShowReadyToRestartUI();
    else if (answer.availability != UpdateAvailability::UpdateAvailable &&
             answer.availability != UpdateAvailability::DeveloperTriggeredUpdateInProgress)
        SetIdleUI(true);
    else if (!TryGetPreferredUpdateOptions(type)) ShowReadyBanner();
    else co_await StartSelectedUpdate(answer, type);
}

// The parameters are taken by value so the coroutine holds its own copies while it is suspended.
engine::Routine InAppUpdateBanner::StartSelectedUpdate(AppUpdateInfo info, AppUpdateType type) {
    const bool immediate = type == AppUpdateType::Immediate;
    engine::Log::Info(std::string(kPrefix) + "Starting " + (immediate ? "immediate" : "flexible") + " flow.");
    // Restarts the grace period from the actual start, so the time spent on the query before it is
    // not counted.
    BeginUpdateFlowState();
    if (!immediate) ShowDownloadingUI(std::nullopt, true);
    engine::AppUpdateStart start = engine::StoreUpdates::StartUpdate(info, type);
    // Another flow holds the service, so the display follows whatever state that one reports.
    if (start.rejected) {
        engine::Log::Warning(std::string(kPrefix) +
                             "The update start was rejected because another flow is already active: " + start.message);
        co_await RefreshFromUpdateService();
        co_return;
    }
    request_ = start.request;
    // Looks at the request once a frame until it is done. request_ is a member and may change
    // between frames, so it is tested again on each pass.
    for (;;) {
        if (!request_) {
            ShowReadyBanner();
            co_return;
        }
        if (request_->IsDone()) break;
        if (!immediate) {
            LogRequestStateIfChanged("request-loop");
            ShowDownloadingFromRequest();
        }
        co_await engine::NextFrame{};
    }
    const AppUpdateError error = request_->Error();
    // This error means an update is already running, so it leads to a refresh and not back to the
    // offer.
    if (error == AppUpdateError::UpdateInProgress) {
        co_await RefreshFromUpdateService();
        co_return;
    }
    if (error != AppUpdateError::None) {
        engine::Log::Warning(fmt::format("{}{} / {}", kPrefix, engine::ToString(request_->Status()), engine::ToString(error)));
        ClearUpdateFlowState();
        ShowReadyBanner();
        co_return;
    }
    // A finished request no longer counts as live, so the refresh goes past its first branch and
    // asks the service for the real state.
    if (!immediate && request_->Status() == InstallStatus::Downloaded) ShowReadyToRestartUI();
    else co_await RefreshFromUpdateService();
}

// A finished request stays in request_, so having one is not enough; it must also not be done.
bool InAppUpdateBanner::HasLiveUpdateRequest() const { return request_ && !request_->IsDone(); }

// --- poll and retry -------------------------------------------------------------------------------

void InAppUpdateBanner::EnsurePollProgressLoop() {
    if (!pollLoop_) pollLoop_ = StartRoutine(PollProgressLoop());
}

// Reads a live request every quarter second, or else queries the service with half a second
// between answers. It ends when the download is ready or when the grace period runs out without a
// reported download.
engine::Routine InAppUpdateBanner::PollProgressLoop() {
    for (;;) {
        if (HasLiveUpdateRequest()) {
            ShowDownloadingFromRequest();
            co_await engine::WaitForSecondsRealtime(0.25f);
            continue;
        }
        engine::Task<AppUpdateInfo> query = engine::StoreUpdates::RequestUpdateInfo();
        const AppUpdateInfo answer = co_await query;
        if (answer.succeeded) {
            info_ = answer;
            LogUpdateInfo("poll");
            if (IsPendingOrDownloading(answer.installStatus)) {
                ShowDownloadingFromInfo();
                co_await engine::WaitForSecondsRealtime(0.5f);
                continue;
            }
            if (answer.installStatus == InstallStatus::Downloaded) {
                ShowReadyToRestartUI();
                // EnsurePollProgressLoop looks at this handle, so it is emptied before the routine
                // ends and a new loop can start later.
                pollLoop_ = {};
                co_return;
            }
        } else {
            engine::Log::Warning(std::string(kPrefix) + "Poll failed: " + std::string(engine::ToString(answer.error)));
        }
        // Reached after a failed query or a status that is neither downloading nor downloaded.
        // With a grace period of 5 seconds this allows about ten more queries before the offer
        // returns.
        if (ShouldKeepWaitingForFlowStatus()) {
            ShowDownloadingUI(std::nullopt, true);
            co_await engine::WaitForSecondsRealtime(0.5f);
            continue;
        }
        ClearUpdateFlowState();
        ShowReadyBanner();
        pollLoop_ = {};
        co_return;
    }
}

// Retries make sense only with nothing on display and no snooze. Calling this repeatedly is
// harmless, as a running loop is kept.
void InAppUpdateBanner::EnsureRetryLoop() {
    if (!hasOpenUpdate_ && !IsSnoozed()) StartRetryLoop();
    else StopRetryLoop();
}

void InAppUpdateBanner::StartRetryLoop() {
    if (!retryLoop_) retryLoop_ = StartRoutine(RetryCheckLoop());
}

void InAppUpdateBanner::StopRetryLoop() {
    StopRoutine(retryLoop_);
    retryLoop_ = {};
}

// Waits before its first check because its starters have usually just made one. If another check
// is running at that moment, it waits a further interval.
engine::Routine InAppUpdateBanner::RetryCheckLoop() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(RetryCheckIntervalSeconds);
        if (hasOpenUpdate_ || IsSnoozed()) {
            retryLoop_ = {};
            co_return;
        }
        if (!checkInProgress_) co_await CheckForUpdate();
    }
}

// --- later and restart ------------------------------------------------------------------------------

void InAppUpdateBanner::OnClickLater() {
    if (s_instance != this) return;
    // Stores the end of the snooze, not its start: pressed at 10:00 UTC, it holds until 10:00 UTC
    // the next day. It is saved at once so that it outlasts the run.
    SnoozeKey.Set(StoredUtc::ToText(engine::WallClock::UtcNow() + engine::TimeSpan::FromHours(24)));
    MyGame::PPAdapter::Save();
    SetIdleUI(true);
    StopRetryLoop();
}

void InAppUpdateBanner::OnClickRestart() {
    if (s_instance == this) StartRoutine(CompleteUpdateCo());
}

engine::Routine InAppUpdateBanner::CompleteUpdateCo() {
    engine::Task<AppUpdateError> completion = engine::StoreUpdates::CompleteUpdate();
    const AppUpdateError error = co_await completion;
    if (error == AppUpdateError::None) co_return;  // installing: the game restarts
    engine::Log::Warning(std::string(kPrefix) + "Completing the update failed: " + std::string(engine::ToString(error)));
    // Keeps the restart button available for another try, as the update is still waiting to be
    // installed.
    ShowReadyToRestartUI();
}

// Asking also tidies up: an entry that no longer applies is removed. An end time equal to the
// current time counts as over.
bool InAppUpdateBanner::IsSnoozed() {
    if (!SnoozeKey.Has()) return false;
    std::optional<engine::DateTime> until = StoredUtc::Parse(SnoozeKey.Get());
    if (until && *until > engine::WallClock::UtcNow()) return true;
    SnoozeKey.Delete();  // unreadable or over
    return false;
}

// --- flow state ------------------------------------------------------------------------------------

void InAppUpdateBanner::BeginUpdateFlowState() {
    // The same start is kept three ways: the instance fields serve this banner, the statics
    // outlive the object, and the saved UTC time outlives the process.
    updateFlowActive_ = true;
    updateFlowStartedAt_ = Unscaled();
    s_globalUpdateFlowActive = true;
    s_globalUpdateFlowStartedAt = updateFlowStartedAt_;
    UpdateFlowStartedKey.Set(StoredUtc::ToText(engine::WallClock::UtcNow()));
    MyGame::PPAdapter::Save();
    ResetLoggedState();
}

void InAppUpdateBanner::ClearUpdateFlowState() {
    updateFlowActive_ = false;
    updateFlowStartedAt_ = -1;
    s_globalUpdateFlowActive = false;
    s_globalUpdateFlowStartedAt = -1;
    // Idle checks come through here regularly, so saved data is written only when there was a key
    // to remove.
    if (UpdateFlowStartedKey.Has()) {
        UpdateFlowStartedKey.Delete();
        MyGame::PPAdapter::Save();
    }
    ResetLoggedState();
}

bool InAppUpdateBanner::TryGetPersistedUpdateFlowAgeSeconds(double& age) {
    if (!UpdateFlowStartedKey.Has()) return false;
    const std::string text = UpdateFlowStartedKey.Get();
    if (text.empty()) return false;
    std::optional<engine::DateTime> started = StoredUtc::Parse(text);
    if (!started) {
        UpdateFlowStartedKey.Delete();
        return false;
    }
    // If the clock was set back, the age would be negative; it is held at 0 and the flow counts as
    // just started.
    age = std::max(0.0, (engine::WallClock::UtcNow() - *started).TotalSeconds());
    return true;
}

// True while any record of a started flow is within the grace period. An unreadable or expired
// saved time is deleted on the way, so the call can change saved state.
bool InAppUpdateBanner::ShouldKeepWaitingForFlowStatus() {
    const bool instanceFlow = updateFlowActive_ && updateFlowStartedAt_ >= 0;
    const bool staticFlow = s_globalUpdateFlowActive && s_globalUpdateFlowStartedAt >= 0;
    double age = 0;
    const bool persisted = TryGetPersistedUpdateFlowAgeSeconds(age);
    if (!instanceFlow && !staticFlow && !persisted) return false;
    // The grace period is at least 5 seconds: a setting of 2 gives 5, a setting of 30 stays 30.
    const double grace = std::max<double>(updateFlowStatusGraceSeconds, 5.0);
    bool wait = false;
    if (instanceFlow || staticFlow) {
        // With both records present the earlier start counts, so a newer one cannot stretch the
        // wait.
        const double start = instanceFlow && staticFlow ? std::min(updateFlowStartedAt_, s_globalUpdateFlowStartedAt)
                             : instanceFlow             ? updateFlowStartedAt_
                                                        : s_globalUpdateFlowStartedAt;
        wait = Unscaled() - start <= grace;
    }
    if (persisted) {
        // The saved time is judged by itself: a recent one is enough to keep waiting, while an old
        // one does not cancel a wait granted above.
        if (age <= grace) wait = true;
        else UpdateFlowStartedKey.Delete();
    }
    return wait;
}

// --- display --------------------------------------------------------------------------------------------

float InAppUpdateBanner::ResolveDisplayedProgress(float progress, bool known) {
    if (known) {
        float p = std::clamp(progress, 0.0f, 1.0f);
        // The first true value may lower the guessed fill once; from then on it never goes back.
        if (!usingUnknownProgress_) p = std::max(p, lastDownloadProgress01_);
        lastDownloadProgress01_ = p;
        // If byte counts stop later, the estimate starts afresh from its beginning, while the
        // stored fill keeps the bar from dropping.
        unknownProgressStartedAt_ = -1;
        usingUnknownProgress_ = false;
        return p;
    }
    if (unknownProgressStartedAt_ < 0) unknownProgressStartedAt_ = Unscaled();
    usingUnknownProgress_ = true;
    const double t = std::max(0.0, Unscaled() - unknownProgressStartedAt_);
    // The estimate rises fast and then slows: f is about 0.63 after one fill time and 0.95 after
    // three. The fill time is at least 1 second, which also rules out dividing by zero.
    const double f = std::clamp(1.0 - std::exp(-t / std::max<double>(unknownProgressFillSeconds, 1.0)), 0.0, 1.0);
    // The estimate stops short of full, at 0.98 at most, so that a full bar is left to real
    // progress.
    const double cap = std::clamp<double>(unknownProgressMax, 0.04, 0.98);
    const float p = static_cast<float>(UnknownProgressStart + (cap - UnknownProgressStart) * f);
    lastDownloadProgress01_ = std::max(p, lastDownloadProgress01_);
    return lastDownloadProgress01_;
}

// A known figure takes precedence over pending: 0.25 gives "Downloading update. 25%".
std::string InAppUpdateBanner::DownloadingLabel(std::optional<float> known, bool pending) {
    if (known) return "Downloading update. " + std::to_string(Percent(known)) + "%";
    return pending ? "Preparing update..." : "Downloading update...";
}

void InAppUpdateBanner::SetIdleUI(bool clearFlow) {
    if (!bannerRoot) return;
    Show(bannerRoot.get(), false);
    ShowWidget(progressLabel, false);
    ShowWidget(progressBar, false);
    for (auto* b : {btnUpdateNow.get(), btnLater.get()})
        if (b) {
            Show(b->gameObject(), false);
            // The download and restart displays disable these buttons, so they are enabled again
            // while hidden, ready for the next offer.
            b->interactable = true;
        }
    ShowWidget(btnRestart, false);
    ResetDownloadProgressState();
    hasOpenUpdate_ = false;
    if (clearFlow) ClearUpdateFlowState();
}

void InAppUpdateBanner::ShowReadyBanner() {
    if (!bannerRoot) return;
    Show(bannerRoot.get(), true);
    if (progressLabel) {
        Show(progressLabel->gameObject(), true);
        progressLabel->SetText("Update available");
    }
    ShowWidget(progressBar, false);
    for (auto* b : {btnUpdateNow.get(), btnLater.get()})
        if (b) {
            Show(b->gameObject(), true);
            b->interactable = true;
        }
    ShowWidget(btnRestart, false);
    ResetDownloadProgressState();
    hasOpenUpdate_ = true;
    // Offering the update means no flow is being waited for; a record left behind would make the
    // next check show a download again.
    ClearUpdateFlowState();
    StopRetryLoop();
}

void InAppUpdateBanner::ShowDownloadingUI(std::optional<float> known, bool pending) {
    if (!bannerRoot) return;
    Show(bannerRoot.get(), true);
    // Worked out before the slider is tested, because the call also advances the stored progress,
    // which must happen even without a bar.
    const float value = ResolveDisplayedProgress(known.value_or(0.0f), known.has_value());
    if (engine::Slider* bar = progressBar.get()) {
        Show(bar->gameObject(), true);
        bar->minValue = 0;
        bar->maxValue = 1;
        bar->wholeNumbers = false;
        bar->SetValue(value);
    }
    if (progressLabel) {
        Show(progressLabel->gameObject(), true);
        const std::string text = DownloadingLabel(known, pending);
        // Sets the text just when it differs, since the request loop calls this each frame and the
        // percentage changes far less often.
        if (progressLabel->text() != text) progressLabel->SetText(text);
    }
    for (auto* b : {btnUpdateNow.get(), btnLater.get()})
        if (b) {
            Show(b->gameObject(), false);
            b->interactable = false;
        }
    ShowWidget(btnRestart, false);
    hasOpenUpdate_ = true;
    StopRetryLoop();
    if (!known && !pending) LogUnknownDownloadProgressOnce();
}

void InAppUpdateBanner::ShowDownloadingFromRequest() {
    const engine::AppUpdateRequest* r = request_.get();
    // No request, an unknown status and a pending one all read as preparing, until a progress
    // figure is known.
    const bool pending = !r || r->Status() == InstallStatus::Unknown || r->Status() == InstallStatus::Pending;
    ShowDownloadingUI(KnownFromRequest(r), pending);
}

void InAppUpdateBanner::ShowDownloadingFromInfo() {
    const bool pending = !info_ || info_->installStatus == InstallStatus::Pending;
    ShowDownloadingUI(KnownFromInfo(info_), pending);
}

void InAppUpdateBanner::ShowReadyToRestartUI() {
    if (!bannerRoot) return;
    Show(bannerRoot.get(), true);
    if (progressLabel) {
        Show(progressLabel->gameObject(), true);
        progressLabel->SetText("Restart to install update");
    }
    ShowWidget(progressBar, false);
    for (auto* b : {btnUpdateNow.get(), btnLater.get()})
        if (b) {
            Show(b->gameObject(), false);
            b->interactable = false;
        }
    if (engine::Button* b = btnRestart.get()) {
        Show(b->gameObject(), true);
        b->interactable = true;
    }
    usingUnknownProgress_ = false;
    // Full is stored as the last fill, so a later known value cannot pull the bar back until the
    // progress state is reset.
    lastDownloadProgress01_ = 1;
    unknownProgressStartedAt_ = -1;
    hasOpenUpdate_ = true;
    ClearUpdateFlowState();
    StopRetryLoop();
}

// Needed between downloads: the fill does not go backwards by itself, so the next download would
// otherwise start from the old one's level.
void InAppUpdateBanner::ResetDownloadProgressState() {
    usingUnknownProgress_ = false;
    loggedUnknownDownloadProgress_ = false;
    lastDownloadProgress01_ = 0;
    unknownProgressStartedAt_ = -1;
}

void InAppUpdateBanner::LogUnknownDownloadProgressOnce() {
    if (loggedUnknownDownloadProgress_) return;
    loggedUnknownDownloadProgress_ = true;
    engine::Log::Info(std::string(kPrefix) +
                      "The update service did not report byte progress; showing indeterminate download progress until "
                      "bytes are available.");
}

// --- logs -------------------------------------------------------------------------------------------------

void InAppUpdateBanner::ResetLoggedState() {
    loggedRequest_ = {};
    loggedInfo_.reset();
}

void InAppUpdateBanner::LogRequestStateIfChanged(const char* source) {
    const engine::AppUpdateRequest* r = request_.get();
    if (!r) return;
    const int percent = Percent(KnownFromRequest(r));
    // Compares the rounded percentage and not the bytes, so the per-frame calls log a line for a
    // whole percent or a change of status or error.
    if (r->Status() == loggedRequest_.status && r->Error() == loggedRequest_.error && percent == loggedRequest_.percent)
        return;
    loggedRequest_ = {r->Status(), r->Error(), percent};
    engine::Log::Info(fmt::format("In-App Update [{}]: request status={}, error={}, progress={}%, bytes={}/{}, done={}.",
                                  source, engine::ToString(r->Status()), engine::ToString(r->Error()), percent,
                                  r->BytesDownloaded(), r->TotalBytesToDownload(), TrueFalse(r->IsDone())));
}

void InAppUpdateBanner::LogUpdateInfo(const char* source) {
    if (!info_) {
        engine::Log::Info(std::string("In-App Update [") + source + "]: the update info is missing.");
        return;
    }
    const AppUpdateInfo& i = *info_;
    // Repeated polls with the same answer log nothing; a change in any of these six fields writes
    // a new line.
    if (loggedInfo_ && loggedInfo_->availability == i.availability && loggedInfo_->installStatus == i.installStatus &&
        loggedInfo_->bytesDownloaded == i.bytesDownloaded && loggedInfo_->totalBytesToDownload == i.totalBytesToDownload &&
        loggedInfo_->flexibleAllowed == i.flexibleAllowed && loggedInfo_->immediateAllowed == i.immediateAllowed)
        return;
    loggedInfo_ = i;
    // Written in place: an idle banner clears what it logged, so this line comes with every
    // minute's check.
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line),
                   "In-App Update [{}]: availability={}, status={}, bytes={}/{}, flexibleAllowed={}, "
                   "immediateAllowed={}, flowActive={}.",
                   source, engine::ToString(i.availability), engine::ToString(i.installStatus), i.bytesDownloaded,
                   i.totalBytesToDownload, TrueFalse(i.flexibleAllowed), TrueFalse(i.immediateAllowed),
                   TrueFalse(updateFlowActive_));
    // The buffer has no terminating zero, so its length is passed along with the data.
    engine::Log::Info(std::string_view(line.data(), line.size()));
}
