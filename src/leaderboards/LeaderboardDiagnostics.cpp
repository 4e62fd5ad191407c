// The diagnostics report's lines about the board client: its state, the local progress keys,
// the last outcome of every kind of board request and two live probes of the board service.
// The button and the copying are in LeaderboardDiagnosticsReport.cpp.
#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/data/WallClock.h"
#include "engine/net/Reachability.h"
#include "engine/platform/DeviceInfo.h"
#include "leaderboards/LeaderboardDiagnosticsReport.h"
#include "leaderboards/LeaderboardBoardPanel.h"
#include "leaderboards/LeaderboardManager.h"
#include "leaderboards/LeaderboardScoreSubmitter.h"
#include "leaderboards/LeaderboardSignIn.h"
#include "services/CloudPrefsBridge.h"
#include "services/ServicesClient.h"

namespace {

using Report = LeaderboardDiagnosticsReport;
using Value = std::optional<std::string>;


// These helpers wrap each kind of value in the optional text that AppendDiagnostic takes. A Value
// without content and one holding an empty text are different inputs, so choose deliberately
// between Value() and S("").
Value B(bool v) { return std::string(v ? "True" : "False"); }
Value S(std::string v) { return v; }
Value I(long long v) { return std::to_string(v); }
template <class T>
Value Opt(const std::optional<T>& v) {
    // A missing number becomes an empty text, not 0, so an unknown rank can't be mistaken for a
    // real figure.
    return v ? std::to_string(*v) : std::string();
}

// The standard page's league, "" for none.
const char* RankTierName(std::optional<RankTier> tier) {
    static constexpr const char* kNames[] = {"Bronze", "Silver", "Gold", "Platinum", "Emerald", "Diamond"};
    if (!tier) return "";
    // The table follows the numeric order of RankTier: value 2 gives "Gold". Values outside 0 to 5
    // give an empty text, as does no tier.
    const int i = static_cast<int>(*tier);
    return i >= 0 && i < 6 ? kNames[i] : "";
}

}  // namespace

// ---- the report ----

void Report::AppendAuthenticationDiagnostics(std::string& r) {
    // All four lines are written with or without a client. Each use tests the pointer first, so a
    // missing client reads as Uninitialized, False and two empty texts.
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    Report::AppendDiagnostic(r, "servicesState", S(client ? "Initialized" : "Uninitialized"));
    Report::AppendDiagnostic(r, "authSignedIn", B(client && client->SignedIn()));
    Report::AppendDiagnostic(r, "authPlayerId", S(client ? client->PlayerId() : std::string()));
    Report::AppendDiagnostic(r, "authPlayerName", S(client ? client->PlayerName() : std::string()));
}

// Puts what this device has recorded as completed beside what it has recorded as submitted, so a
// score that was reached but not sent shows up as a difference between the two groups. It only
// reads local state and doesn't wait, which lets WriteReport call it before the live probes.
void Report::AppendEternalWaveLocalDiagnostics(Host& host, std::string& r) {
    using MyGame::PPAdapter;
    Report::AppendDiagnostic(r, "isEternalWaveSlot", B(SaveSlotManager::CurrentSlot() == SaveSlot::Eternal));
    Report::AppendDiagnostic(r, "ewCompletedWindow", S(std::string(LeaderboardScoreSubmitter::EwCompletedWindowKey.Get())));
    Report::AppendDiagnostic(r, "ewCompletedLinear", I(LeaderboardScoreSubmitter::EwCompletedLinearKey.Get()));
    Report::AppendDiagnostic(r, "ewCompletedLeaderboard", S(std::string(LeaderboardScoreSubmitter::EwCompletedLeaderboardKey.Get())));
    Report::AppendDiagnostic(r, "ewSubmittedWindow", S(std::string(LeaderboardScoreSubmitter::EwSubmittedWindowKey.Get())));
    Report::AppendDiagnostic(r, "ewSubmittedLinear", I(LeaderboardScoreSubmitter::EwSubmittedLinearKey.Get()));
    Report::AppendDiagnostic(r, "ewSubmittedLeaderboard", S(std::string(LeaderboardScoreSubmitter::EwSubmittedLeaderboardKey.Get())));
    Report::AppendDiagnostic(r, "ewCatchUpInProgress", B(host.DiagnosticsScores().eternalWaveCatchUpInProgress()));
    Report::AppendDiagnostic(r, "ewResolveInProgress", B(host.DiagnosticsRewardsResolving()));
    EternalWaveWindow shown;
    bool active = false;
    engine::DateTime now;
    // The three variables are read only when the call answers true. Otherwise a single
    // ewDisplayWindow line says "none" and the other five display lines are left out, so whoever
    // reads the report must not expect them to be present.
    if (LeaderboardBoardPanel::TryResolveEternalWaveWindowForDisplay(shown, active, now)) {
        Report::AppendDiagnostic(r, "ewDisplayWindow", S(shown.Id));
        Report::AppendDiagnostic(r, "ewDisplaySlot", S(LeaderboardScoreSubmitter::FormatEternalWaveWindowType(static_cast<int>(shown.Type))));
        Report::AppendDiagnostic(r, "ewDisplayActive", B(active));
        Report::AppendDiagnostic(r, "ewDisplayNowUtc", S(Report::RoundTripUtc(now)));
        Report::AppendDiagnostic(r, "ewDisplayStartUtc", S(Report::RoundTripUtc(shown.StartUtc)));
        Report::AppendDiagnostic(r, "ewDisplayEndUtc", S(Report::RoundTripUtc(shown.EndUtc)));
    } else {
        Report::AppendDiagnostic(r, "ewDisplayWindow", S("none"));
    }
    EternalWaveWindow submit;
    std::string board;
    // Asked separately from the window shown above. That one comes with its own active flag, while
    // this is the context used for submitting, so the two may differ and both are worth a line.
    if (LeaderboardScoreSubmitter::TryGetEternalWaveSubmissionContext(host.DiagnosticsTuning(), submit, board)) {
        Report::AppendDiagnostic(r, "ewActiveSubmitWindow", S(submit.Id));
        Report::AppendDiagnostic(r, "ewActiveSubmitLeaderboard", S(board));
    } else {
        Report::AppendDiagnostic(r, "ewActiveSubmitWindow", S("none"));
    }
}

// Fills *out in two stages. Everything known locally is written without waiting, then the board
// service is made ready if need be and probed. A caller that stops the routine during a probe
// still has the whole local part in the text. The host is held by reference and must outlive the
// routine; the text is shared and kept alive by the routine's own copy of the pointer.
engine::Routine Report::WriteReport(Host& host, std::shared_ptr<std::string> out) {
    using MyGame::PPAdapter;
    const LeaderboardTuning& tuning = host.DiagnosticsTuning();
    const LeaderboardSignIn& signIn = host.DiagnosticsSignIn();
    const LeaderboardBoardPanel& panel = host.DiagnosticsPanel();
    const LeaderboardScoreSubmitter::StatusLines& status = host.DiagnosticsScores().status();
    std::string& r = *out;
    // Text from an earlier run is dropped, so the same string can be used again. The reserve
    // spares repeated growth while the many short lines are added.
    r.clear();
    r.reserve(4096);
    const engine::DeviceFacts device = engine::DeviceInfo::Facts();
    r += Report::Title;
    r += '\n';
    Report::AppendDiagnostic(r, "generatedUtc", S(Report::RoundTripUtc(engine::WallClock::UtcNow())));
    Report::AppendDiagnostic(r, "appVersion", S(device.appVersion));
    Report::AppendDiagnostic(r, "appIdentifier", S("velliskidle"));
    Report::AppendDiagnostic(r, "platform", S(engine::DeviceInfo::platformName()));
    Report::AppendDiagnostic(r, "engineVersion", S(engine::Application::version()));
#ifdef NDEBUG
    // Decided when the program is built: a build with NDEBUG defined reports False, any other
    // True.
    Report::AppendDiagnostic(r, "debugBuild", B(false));
#else
    Report::AppendDiagnostic(r, "debugBuild", B(true));
#endif
    // The check answers only yes or no, so a device that is online gets this one label whatever
    // kind of connection it has. Don't read the line as proof of a local network.
    Report::AppendDiagnostic(r, "internetReachability",
                     S(engine::Reachability::IsReachable() ? "ReachableViaLocalAreaNetwork" : "NotReachable"));
    Report::AppendDiagnostic(r, "deviceModel", S(engine::DeviceInfo::deviceModel()));
    Report::AppendDiagnostic(r, "operatingSystem", S(engine::DeviceInfo::operatingSystem()));
    r += '\n';

    CloudPrefsBridge* bridge = CloudPrefsBridge::Instance;
    // Existence and life are tested once, and each later use of the bridge is guarded by this
    // result, so a bridge that is gone yields False and an empty id.
    const bool bridgeAlive = bridge && bridge->IsAlive();
    Report::AppendDiagnostic(r, "saveSlot", S(std::string(SaveSlotName(SaveSlotManager::CurrentSlot()))));
    Report::AppendDiagnostic(r, "currentView", S(panel.boardView() == LeaderboardBoardPanel::LeaderboardView::EternalWave ? "EternalWave" : "Standard"));
    // An empty name is passed as no value at all, unlike most texts here, which go through as they
    // are even when empty.
    Report::AppendDiagnostic(r, "playerName", signIn.playerName().empty() ? Value() : S(signIn.playerName()));
    Report::AppendDiagnostic(r, "cachedPlayerId", signIn.playerId());
    Report::AppendDiagnostic(r, "isInitialised", B(signIn.initialised()));
    Report::AppendDiagnostic(r, "isOnline", B(LeaderboardSignIn::IsOnline()));
    Report::AppendDiagnostic(r, "cloudSavePausedForRelease", B(CloudPrefsBridge::CloudSavePausedForRelease()));
    Report::AppendDiagnostic(r, "cloudBridgePresent", B(bridgeAlive));
    Report::AppendDiagnostic(r, "cloudBridgeReady", B(bridgeAlive && bridge->IsCloudSaveReady()));
    Report::AppendDiagnostic(r, "cloudBridgePlayerId", S(bridgeAlive ? bridge->PlayerId() : std::string()));
    Report::AppendDiagnostic(r, "fallbackSignedIn", B(signIn.fallbackSignedIn()));
    AppendAuthenticationDiagnostics(r);
    r += '\n';

    bool markerFile = false;
    // The data folder may give no path, and the lookup may fail. The error code form of exists
    // reports failure without throwing, and both cases are written as no marker file.
    if (auto path = engine::DataFolder::Path(LeaderboardScoreSubmitter::PermanentSubmissionBlockFileName)) {
        std::error_code ec;
        markerFile = std::filesystem::exists(*path, ec) && !ec;
    }
    // The submitter's final verdict comes first. The lines after it give the tuning flags, the
    // stored block with its source and the marker file one by one, so a reader can see what
    // accompanies a blocked result.
    Report::AppendDiagnostic(r, "submissionBlockedEffective", B(LeaderboardScoreSubmitter::IsScoreSubmissionBlockedForDiagnostics(tuning)));
    Report::AppendDiagnostic(r, "blockLeaderboardSubmissions", B(tuning.blockLeaderboardSubmissions));
    Report::AppendDiagnostic(r, "allowReleaseLeaderboardSubmissionBlock", B(tuning.allowReleaseLeaderboardSubmissionBlock));
    Report::AppendDiagnostic(r, "permanentSubmissionBlock", B(LeaderboardScoreSubmitter::HasPermanentSubmissionBlock()));
    // The key's presence is asked before its text is read, so a block without a recorded source
    // gives an empty text here.
    Report::AppendDiagnostic(r, "permanentBlockSource",
                     S(PPAdapter::HasKey(LeaderboardScoreSubmitter::PermanentSubmissionBlockSourceKey) ? PPAdapter::GetString(LeaderboardScoreSubmitter::PermanentSubmissionBlockSourceKey)
                                                                           : std::string()));
    Report::AppendDiagnostic(r, "permanentBlockMarkerFile", B(markerFile));
    r += '\n';

    Report::AppendDiagnostic(r, "standardLeaderboardId", S(tuning.standardLeaderboardId));
    Report::AppendDiagnostic(r, "standardLocalWorld", I(LeaderboardScoreSubmitter::GetLocalLinearWorld()));
    Report::AppendDiagnostic(r, "standardLocalCompletedWorld", I(LeaderboardScoreSubmitter::GetLocalCompletedLinearWorld()));
    Report::AppendDiagnostic(r, "standardBestCompletedPrefs", I(LeaderboardScoreSubmitter::StandardBestCompletedLinearKey.Get()));
    // Writes the name of the preference key as well as its value on the next line, since the key
    // is built from the board id and a changed id leads to another stored number.
    Report::AppendDiagnostic(r, "standardLastSubmittedKey", S(LeaderboardScoreSubmitter::BuildLastSubmittedLinearKey(tuning.standardLeaderboardId)));
    Report::AppendDiagnostic(r, "standardLastSubmittedPrefs", I(LeaderboardScoreSubmitter::GetLastSubmittedLinear(tuning.standardLeaderboardId)));
    Report::AppendDiagnostic(r, "standardLegacyLastSubmittedPrefs", I(LeaderboardScoreSubmitter::GetLegacyLastSubmittedLinear()));
    Report::AppendDiagnostic(r, "standardInitialScoreMarker", I(LeaderboardScoreSubmitter::InitialScoreKey.Get()));
    Report::AppendDiagnostic(r, "standardCurrentPageIndex", I(panel.currentStandardPageIndex()));
    // The panel's view of the board, not a fresh request: an empty value means that the panel
    // holds no figure at the moment. The live answers come further down under the standardRemote
    // names.
    Report::AppendDiagnostic(r, "standardLatestRank", Opt(panel.latestStandardRank()));
    Report::AppendDiagnostic(r, "standardLatestTotalPlayers", Opt(panel.lastKnownStandardTotalPlayers()));
    Report::AppendDiagnostic(r, "standardPageTier", S(RankTierName(panel.currentStandardPageTier())));
    Report::AppendDiagnostic(r, "catchUpInProgress", B(host.DiagnosticsScores().catchUpInProgress()));
    r += '\n';

    AppendEternalWaveLocalDiagnostics(host, r);
    r += '\n';

    // These are the outcomes kept from earlier requests. They are copied before the probes below
    // start, so they describe the game's own traffic and not the work of this report.
    Report::AppendDiagnostic(r, "lastStandardSubmit", S(status.standardSubmit));
    Report::AppendDiagnostic(r, "lastSpeedrunSubmit", S(status.speedrunSubmit));
    Report::AppendDiagnostic(r, "lastEternalSubmit", S(status.eternalSubmit));
    Report::AppendDiagnostic(r, "lastStandardSelfFetch", S(status.standardSelfFetch));
    Report::AppendDiagnostic(r, "lastStandardPageFetch", S(status.standardPageFetch));
    Report::AppendDiagnostic(r, "lastStandardCatchUp", S(status.standardCatchUp));
    Report::AppendDiagnostic(r, "lastEternalFetch", S(status.eternalFetch));
    Report::AppendDiagnostic(r, "lastMetadataBuild", S(status.metadataBuild));
    Report::AppendDiagnostic(r, "lastDiagnosticsCopy", S(status.diagnosticsCopy));
    r += '\n';

    // The state is recorded before anything is done to improve it. Comparing this line with the
    // one after the wait tells whether the service was ready already or only came up for the
    // report.
    const bool before = LeaderboardSignIn::HasAuthenticatedLeaderboardSession();
    Report::AppendDiagnostic(r, "leaderboardsServiceReadyBeforeLiveProbe", B(before));
    bool after = before;
    if (!before) {
        // The flag is shared with the nested routine, which outlives neither a plain local's frame
        // nor this one by any promise; shared ownership keeps it valid for both. It starts as
        // false, so a routine that ends without setting it counts as not ready.
        auto ready = std::make_shared<bool>(false);
        co_await host.EnsureDiagnosticsServicesReady(ready);
        // Readiness alone isn't enough: the client is looked up again after the wait, and both
        // must hold.
        after = *ready && LeaderboardSignIn::LeaderboardApi();
    }
    Report::AppendDiagnostic(*out, "leaderboardsServiceReadyAfterLiveProbe", B(after));
    // Without a service the report ends with the line above and has no remote lines at all.
    if (!after) co_return;
    // The probes run one after the other, so their lines stay together in a fixed order in the
    // shared text.
    co_await AppendStandardRemoteDiagnostics(host, out);
    co_await AppendEternalWaveRemoteDiagnostics(host, out);
}

// Asks the service for the player's own entry and then for a small page of the same board. The
// second probe runs whether the first found an entry, found none or failed, so trouble with one
// entry can be told from trouble with the whole board.
engine::Routine Report::AppendStandardRemoteDiagnostics(Host& host, std::shared_ptr<std::string> out) {
    // Copied, not referenced, so the id stays the same across both waits.
    const std::string board = host.DiagnosticsTuning().standardLeaderboardId;
    // An id that is empty or only white space is never sent; one line says that the probe was
    // skipped, and the page probe is skipped with it.
    if (board.find_first_not_of(" \t\r\n") == std::string::npos) {
        Report::AppendDiagnostic(*out, "standardRemoteSelf", S("skipped-empty-leaderboard-id"));
        co_return;
    }
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await ownAsk;
    // The value is dereferenced only after success; in the other branches the failure is what gets
    // read.
    if (own.Succeeded()) {
        const BoardEntry& e = *own.value;
        Report::AppendDiagnostic(*out, "standardRemoteSelf", S("found"));
        Report::AppendDiagnostic(*out, "standardRemoteScore", S(Report::Score(e.score)));
        // The service's rank is raised by one for the reader: 0 is written as 1.
        Report::AppendDiagnostic(*out, "standardRemoteRank", I(e.rank + 1));
        Report::AppendDiagnostic(*out, "standardRemotePlayerId", S(e.playerId));
        Report::AppendDiagnostic(*out, "standardRemotePlayerName", S(e.playerName));
        Report::AppendDiagnostic(*out, "standardRemoteUpdatedUtc", S(Report::RoundTripUtc(e.updated)));
        Report::AppendDiagnostic(*out, "standardRemoteMetadataBytes", I(Report::MetadataBytes(e.metadata)));
    } else if (own.failure.MissingEntry()) {
        // Having no entry is kept apart from a failed request: the service answered, and the
        // reason and code say how.
        Report::AppendDiagnostic(*out, "standardRemoteSelf",
                         S(fmt::format("missing reason={} code={}", own.failure.reason, own.failure.code)));
    } else {
        Report::AppendDiagnostic(*out, "standardRemoteSelf", S("failed " + own.failure.message));
    }
    // The client is fetched again because it may have gone while the first request was waiting;
    // the old pointer must not be used after that wait.
    client = LeaderboardSignIn::LeaderboardApi();
    if (!client) {
        Report::AppendDiagnostic(*out, "standardRemotePageProbe", S("failed the board service went away"));
        co_return;
    }
    engine::Task<ServiceResult<BoardPage>> pageAsk = client->Page(board, 0, 1);
    ServiceResult<BoardPage> page = co_await pageAsk;
    if (page.Succeeded()) {
        Report::AppendDiagnostic(*out, "standardRemotePageProbe", S("ok"));
        const auto& total = page.value->total;
        // No total gives an empty text, which differs from a real 0. A given total is held between
        // 0 and 2147483647, so -1 is written as 0 and 3000000000 as 2147483647.
        Report::AppendDiagnostic(*out, "standardRemoteTotalPlayers",
                         total ? I(std::clamp<int64_t>(*total, 0, 2147483647)) : S(std::string()));
        Report::AppendDiagnostic(*out, "standardRemoteTopEntryCount", I(static_cast<long long>(page.value->entries.size())));
    } else {
        Report::AppendDiagnostic(*out, "standardRemotePageProbe", S("failed " + page.failure.message));
    }
}

// The same own-entry probe for the Eternal Wave board, without a page request. The remote values
// can be set against the ewSubmitted lines of the local part.
engine::Routine Report::AppendEternalWaveRemoteDiagnostics(Host& host, std::shared_ptr<std::string> out) {
    EternalWaveWindow window;
    std::string board;
    // The window and board are resolved anew here instead of being handed over from the local
    // part, since a window may have ended or begun while the earlier probe waited. Without one
    // there is no board to ask, and a single line says so.
    if (!LeaderboardScoreSubmitter::TryGetEternalWaveSubmissionContext(host.DiagnosticsTuning(), window, board)) {
        Report::AppendDiagnostic(*out, "ewRemoteSelf", S("skipped-no-active-submit-window"));
        co_return;
    }
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await ownAsk;
    if (own.Succeeded()) {
        const BoardEntry& e = *own.value;
        Report::AppendDiagnostic(*out, "ewRemoteSelf", S("found"));
        Report::AppendDiagnostic(*out, "ewRemoteLeaderboard", S(board));
        Report::AppendDiagnostic(*out, "ewRemoteWindow", S(window.Id));
        Report::AppendDiagnostic(*out, "ewRemoteScore", S(Report::Score(e.score)));
        Report::AppendDiagnostic(*out, "ewRemoteRank", I(e.rank + 1));
        Report::AppendDiagnostic(*out, "ewRemoteUpdatedUtc", S(Report::RoundTripUtc(e.updated)));
        Report::AppendDiagnostic(*out, "ewRemoteMetadataBytes", I(Report::MetadataBytes(e.metadata)));
    } else if (own.failure.MissingEntry()) {
        // Board and window are put into the line itself here and in the failure below, because
        // their separate lines are written only when an entry was found.
        Report::AppendDiagnostic(*out, "ewRemoteSelf", S(fmt::format("missing leaderboard={} window={} reason={} code={}", board,
                                                             window.Id, own.failure.reason, own.failure.code)));
    } else {
        Report::AppendDiagnostic(*out, "ewRemoteSelf",
                         S("failed leaderboard=" + board + " window=" + window.Id + " " + own.failure.message));
    }
}
