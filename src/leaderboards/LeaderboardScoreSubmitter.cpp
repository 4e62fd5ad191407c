// Whether scores may go, which score reaches which board, the one retry without metadata,
// the probes that read a score back, the catch-up that resends what a board is missing,
// and the status line each attempt leaves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <system_error>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/data/WallClock.h"
#include "eternal/EternalWaveSchedule.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardCatchUpGate.h"
#include "leaderboards/LeaderboardScoreSubmitter.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

using MyGame::PPAdapter;

// "0.###" in invariant digits.
std::string Score(double score) {
    // Three fixed decimals, then cut from the right: 12.500 gives "12.5" and 12.000 gives "12".
    // The loop stops at the decimal point, so the zeros of 100.000 before the point stay.
    std::string s = fmt::format("{:.3f}", score);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0001 prints as "-0.000" and is cut down to "-0"; the sign is
    // dropped so the logs show a plain zero.
    if (s == "-0") s = "0";
    return s;
}

bool IsEternalSlot() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

// The window running now (trusted time, the device's when there is none).
bool TryGetActiveWindow(EternalWaveWindow& window) {
    engine::DateTime now;
    // The first call reports failure when no trusted time is to be had, and the fallback then
    // fills the same variable, so the schedule is asked with a usable time either way.
    if (!TrustedTime::TryGetUtcNow(now, false)) now = TrustedTime::UtcNow();
    return EternalWaveSchedule::TryGetActiveWindow(now, window);
}

// One of the block's raw copies (see PermanentSubmissionBlockPreferenceKeys).
MyGame::SaveKey<int> RawEntry(std::string_view name) { return {name, 0, MyGame::SaveScope::Store}; }

}  // namespace

// ---- submission block ----

void LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockForTesting(std::string_view source) {
    using MyGame::PPAdapter;
    // The block lives in several places: two adapter keys, a list of raw store entries and a
    // marker file. All have to go together, because HasPermanentSubmissionBlock turns a surviving
    // marker file back into the saved flag.
    PPAdapter::DeleteKey(PermanentSubmissionBlockKey);
    PPAdapter::DeleteKey(PermanentSubmissionBlockSourceKey);
    for (std::string_view key : PermanentSubmissionBlockPreferenceKeys) RawEntry(key).Delete();
    PPAdapter::Save();
    // The raw entries are deleted straight from the store and not through the adapter, so the
    // store is committed on its own after the adapter's save.
    MyGame::CommitStore();

    const std::string src(source);
    if (auto path = engine::DataFolder::Path(PermanentSubmissionBlockFileName)) {
        // The error_code forms of exists and remove report trouble here instead of throwing. A
        // missing file leaves the code clear and goes by without a line; a failed check or removal
        // ends in the warning below.
        std::error_code ec;
        if (std::filesystem::exists(*path, ec) && !ec) {
            if (std::filesystem::remove(*path, ec); !ec)
                engine::Log::Info("[LB] Deleted permanent leaderboard block marker (" + src + ").");
        }
        if (ec) engine::Log::Warning("[LB] Could not delete permanent leaderboard block marker: " + ec.message());
    }
    engine::Log::Info("[LB] Permanent leaderboard submission block cleared (" + src + ").");
}

// Leaves the block in two places, the saved flag and the marker file, so that losing the
// preferences alone doesn't lift it. The source is kept for the warning that
// ShouldBlockScoreSubmission logs.
void LeaderboardScoreSubmitter::PermanentlyBlockSubmissionsForTesting(std::string_view source) {
    using MyGame::PPAdapter;
    std::string src = MyGame::text::Trimmed(source);
    // A blank source would leave that warning with nothing to name, so it gets a fixed word
    // instead.
    if (src.empty()) src = "test_boost";
    PPAdapter::SetInt(PermanentSubmissionBlockKey, 1);
    PPAdapter::SetString(PermanentSubmissionBlockSourceKey, src);
    PPAdapter::Save();
    // Two lines, the device's UTC time and the source. They are for a reader:
    // HasPermanentSubmissionBlock looks only at whether the file exists, not at what it holds.
    const std::string text = engine::WallClock::UtcNow().ToRoundTripString() + "\n" + src + "\n";
    // The flag is already saved by now, so a refused write costs the second copy but not the
    // block.
    if (!engine::DataFolder::WriteAtomic(PermanentSubmissionBlockFileName, text))
        engine::Log::Warning("[LB] Could not write permanent leaderboard block marker: the data folder refused it");
    engine::Log::Info("[LB] Permanent leaderboard submission block enabled (" + src + ").");
}

// The saved flag is asked first, so a blocked install answers without touching the disk. With no
// flag, the marker file decides, and finding it writes the flag back for the next call.
bool LeaderboardScoreSubmitter::HasPermanentSubmissionBlock() {
    using MyGame::PPAdapter;
    if (PPAdapter::GetInt(PermanentSubmissionBlockKey, 0) == 1) return true;
    bool exists = false;
    if (auto path = engine::DataFolder::Path(PermanentSubmissionBlockFileName)) {
        std::error_code ec;
        exists = std::filesystem::exists(*path, ec);
        if (ec) {
            engine::Log::Warning("[LB] Could not check permanent leaderboard block marker: " + ec.message());
            // A check that fails counts as no marker: a disk error alone does not stop
            // submissions, and the question is put again on the next call.
            exists = false;
        }
    }
    if (!exists) return false;
    PPAdapter::SetInt(PermanentSubmissionBlockKey, 1);
    // The source written inside the file isn't read back. After such a recovery the warning names
    // the marker file and not the original source.
    PPAdapter::SetString(PermanentSubmissionBlockSourceKey, "marker_file");
    PPAdapter::Save();
    return true;
}

bool LeaderboardScoreSubmitter::HasPermanentSubmissionBlockPreference() {
    // Presence is enough here, whatever the value. A raw flag entry holding 0 still counts as
    // something to clean up.
    for (std::string_view key : PermanentSubmissionBlockFlagPreferenceKeys)
        if (RawEntry(key).Has()) return true;
    return false;
}

void LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded(Host& host) {
    if (!host.SubmitTuning().clearPermanentSubmissionBlockOnReleaseStartup) return;
    // Both questions are needed: the first sees the adapter's flag and the marker file, the second
    // the raw entries. If neither finds anything, the stores are left untouched.
    if (!HasPermanentSubmissionBlock() && !HasPermanentSubmissionBlockPreference()) return;
    ClearPermanentSubmissionBlockForTesting("release_startup_cleanup");
    // Lets a block set later in the same run log its warning again.
    permanentSubmissionBlockWarningLogged_ = false;
}

void LeaderboardScoreSubmitter::SetSubmissionBlockedForTesting(Host& host, bool blocked) {
    // A request to block is refused unless tuning allows it, and it also resets the flag to false,
    // so an earlier true does not linger. A request to unblock passes this test and is applied
    // below.
    if (blocked && !host.SubmitTuning().allowReleaseLeaderboardSubmissionBlock) {
        host.SubmitTuning().blockLeaderboardSubmissions = false;
        engine::Log::Warning("[LB] Ignored test leaderboard submission block in release build.");
        return;
    }
    host.SubmitTuning().blockLeaderboardSubmissions = blocked;
}

bool LeaderboardScoreSubmitter::ShouldBlockScoreSubmission(Host& host) {
    // The permanent block comes first and no tuning value overrides it. This is asked many times
    // in one submission, before and after waits, so each warning has its own flag and is logged
    // once.
    if (HasPermanentSubmissionBlock()) {
        if (!permanentSubmissionBlockWarningLogged_) {
            permanentSubmissionBlockWarningLogged_ = true;
            engine::Log::Warning(
                "[LB] Leaderboard submissions are permanently blocked because a test boost was used on this install. "
                "source=" +
                MyGame::PPAdapter::GetString(PermanentSubmissionBlockSourceKey, "unknown"));
        }
        return true;
    }
    // The tuning block needs two flags: blockLeaderboardSubmissions asks for it and
    // allowReleaseLeaderboardSubmissionBlock makes it count. With the first set and the second
    // not, scores still go and a warning is logged once.
    if (!host.SubmitTuning().blockLeaderboardSubmissions) return false;
    if (host.SubmitTuning().allowReleaseLeaderboardSubmissionBlock) return true;
    if (!releaseSubmissionBlockWarningLogged_) {
        releaseSubmissionBlockWarningLogged_ = true;
        engine::Log::Warning(
            "[LB] Ignoring leaderboard submission block in release build. Disable host.SubmitTuning().blockLeaderboardSubmissions in the "
            "scene or enable the explicit release override.");
    }
    return false;
}

bool LeaderboardScoreSubmitter::IsScoreSubmissionBlockedForDiagnostics(const LeaderboardTuning& tuning) {
    // A plain read for display. Unlike ShouldBlockScoreSubmission it logs nothing, doesn't look
    // for the marker file and writes no flag back.
    return MyGame::PPAdapter::GetInt(PermanentSubmissionBlockKey, 0) == 1 ||
           (tuning.blockLeaderboardSubmissions && tuning.allowReleaseLeaderboardSubmissionBlock);
}

// ---- status lines ----

std::string LeaderboardScoreSubmitter::DiagnosticsUtcNow() {
    // Status lines carry the device's clock in UTC, not trusted time, so they can be stamped
    // without waiting on anything. The times help to order the lines and decide nothing.
    const engine::DateTime now = engine::WallClock::UtcNow();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", now.Year(), now.Month(), now.Day(), now.Hour(),
                       now.Minute(), now.Second());
}

void LeaderboardScoreSubmitter::RecordSubmitDiagnostic(std::string_view context, std::string_view leaderboardId, double score,
                                                bool success, std::string_view detail) {
    // Builds the line in an order that matters: the score comes last so its zeros can be cut off
    // the end, and the detail is added afterwards. A detail ending in "code=400" would otherwise
    // lose its own zeros.
    std::string line = fmt::format("{} {} context={} leaderboard={} score={}", DiagnosticsUtcNow(),
                                   success ? "ok" : "failed", context, leaderboardId, fmt::format("{:.3f}", score));
    // "0.###": no trailing zeros, no trailing point.
    const size_t scoreAt = line.rfind("score=") + 6;
    while (line.size() > scoreAt && line.back() == '0') line.pop_back();
    // The loop above stops at the point, so "score=40.000" is now "score=40." and ends as
    // "score=40".
    if (line.back() == '.') line.pop_back();
    if (!MyGame::text::IsBlank(detail)) line += " detail=" + std::string(detail);
    // The context text picks the slot, so renaming a context can move its line. "Eternal Wave
    // catch-up" goes to the eternal slot, "Speedrun submit" to the speedrun slot, and "Catch-up
    // submit" or "Metadata backfill" to the standard one. Each slot holds just the latest line.
    if (MyGame::text::ContainsIgnoringCase(context, "Eternal Wave")) status_.eternalSubmit = line;
    else if (MyGame::text::ContainsIgnoringCase(context, "Speedrun")) status_.speedrunSubmit = line;
    else status_.standardSubmit = line;
}

void LeaderboardScoreSubmitter::RecordMetadataBuildDiagnostic(std::string_view status) {
    status_.metadataBuild = DiagnosticsUtcNow() + " " + std::string(status);
}

LeaderboardBossBuildRecorder::Note LeaderboardScoreSubmitter::MetadataBuildNote() {
    // The callback holds a bare pointer to this submitter, so it must not be kept longer than the
    // submitter lives.
    return [this](std::string_view status) { RecordMetadataBuildDiagnostic(status); };
}

// ---- markers ----

int LeaderboardScoreSubmitter::RoundBoardScore(double score) {
    // NaN, infinities, zero and negatives all become 0, which callers read as no score. The test
    // has to come before the cast, since casting NaN or an out-of-range double to int is
    // undefined.
    if (!std::isfinite(score) || score <= 0) return 0;
    // With halves going to even, 2.5 becomes 2 and 3.5 becomes 4. Anything at or above the largest
    // int is held there on the next line.
    const double r = std::nearbyint(score);  // the default rounding mode: halves to even
    return r >= 2147483647.0 ? 2147483647 : static_cast<int>(r);
}

double LeaderboardScoreSubmitter::SpeedrunScoreForElapsed(int64_t elapsedMs) {
    // Turns a time into a score where higher is better: a run of 1,000 ms scores the base less
    // 1,000, and a faster one scores more. Clamping keeps the result from zero to the base, so a
    // run longer than the base scores 0.
    return static_cast<double>(SPEEDRUN_SCORE_BASE_MS - std::clamp<int64_t>(elapsedMs, 0, SPEEDRUN_SCORE_BASE_MS));
}

void LeaderboardScoreSubmitter::RememberLocalStandardCompletedLinear(Host& host, int linear) {
    // The standard best must not pick up eternal progress, because catch-up later sends this
    // number to the standard board. Blocked installs don't record it either.
    if (linear < 1 || IsEternalSlot() || ShouldBlockScoreSubmission(host)) return;
    // The stored best only rises. A negative stored value reads as 0, so a first win at world 1 is
    // still written.
    if (std::max(0, StandardBestCompletedLinearKey.Get()) >= linear) return;
    StandardBestCompletedLinearKey.Set(linear);
    PPAdapter::Save();
}

int LeaderboardScoreSubmitter::GetLocalLinearWorld() { return std::max(1, PPAdapter::GetInt(WorldNumberKey, 1)); }

int LeaderboardScoreSubmitter::GetLocalCompletedLinearWorld() {
    // Takes the larger of the world before the current one and the stored best, and at least 1. At
    // world 37 with a stored best of 52 it gives 52; at world 1 with nothing stored it gives 1, so
    // catch-up has a score to send even for a new player.
    return std::max({1, GetLocalLinearWorld() - 1, std::max(0, StandardBestCompletedLinearKey.Get())});
}

std::string LeaderboardScoreSubmitter::BuildLastSubmittedLinearKey(std::string_view leaderboardId) {
    // Makes a board id fit for a key: trimmed, "default" when blank, and each character other than
    // a letter, digit, '-' or '_' turned into '_'. So "main board.1" is stored under the prefix
    // plus "main_board_1". Changing this rule would orphan the markers already saved.
    std::string id = Trimmed(leaderboardId);
    if (id.empty()) id = "default";
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return std::string(LastSubmittedLinearPrefix) + id;
}

int LeaderboardScoreSubmitter::GetLastSubmittedLinear(std::string_view leaderboardId) {
    return std::max(0, PPAdapter::GetInt(BuildLastSubmittedLinearKey(leaderboardId), 0));
}

void LeaderboardScoreSubmitter::UpdateLastSubmittedLinear(int linear, std::string_view leaderboardId) {
    // One rising marker per board. It is moved by TryFetchStandardRemoteScore with the score the
    // board itself reports, not by a send, so a sent but unconfirmed score doesn't raise it.
    if (linear < 1 || GetLastSubmittedLinear(leaderboardId) >= linear) return;
    PPAdapter::SetInt(BuildLastSubmittedLinearKey(leaderboardId), linear);
    PPAdapter::Save();
}

int LeaderboardScoreSubmitter::GetLegacyLastSubmittedLinear() { return std::max(0, LastSubmittedLinearKey.Get()); }

std::string LeaderboardScoreSubmitter::EternalWaveLeaderboardIdFor(const LeaderboardTuning& tuning,
                                                                const EternalWaveWindow& window) {
    const int type = static_cast<int>(window.Type);
    // Window types 1 to 7 map to array slots 0 to 6. Any other type gives an empty id, which
    // callers treat as no board, and the test keeps the index inside the array.
    if (type < 1 || type > 7) return {};
    return tuning.eternalWaveLeaderboardIds[static_cast<size_t>(type - 1)];
}

bool LeaderboardScoreSubmitter::TryGetEternalWaveSubmissionContext(const LeaderboardTuning& tuning,
                                                                   EternalWaveWindow& window, std::string& leaderboardId) {
    // Both outputs are emptied first and filled together at the end, so a false return never
    // leaves a window without its board or values from an earlier call.
    window = {};
    leaderboardId.clear();
    EternalWaveWindow active;
    if (!TryGetActiveWindow(active)) return false;
    std::string board = EternalWaveLeaderboardIdFor(tuning, active);
    if (board.empty()) return false;
    window = active;
    leaderboardId = std::move(board);
    return true;
}

std::string LeaderboardScoreSubmitter::FormatEternalWaveWindowType(int type) {
    static constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return type >= 1 && type <= 7 ? kDays[type - 1] : "Unknown";
}

void LeaderboardScoreSubmitter::RecordEternalWaveBossCompleted(const LeaderboardTuning& tuning, int linear) {
    if (linear <= 0) return;
    EternalWaveWindow window;
    // Needs a running window, because progress is stored under that window's id. It doesn't need
    // the network, so a boss beaten offline is there for catch-up to find. An empty board id is
    // stored as it is and doesn't stop the record.
    if (!TryGetActiveWindow(window)) return;
    RememberEternalWaveCompletedProgress(window, EternalWaveLeaderboardIdFor(tuning, window), linear);
}

void LeaderboardScoreSubmitter::RememberEternalWaveCompletedProgress(const EternalWaveWindow& window,
                                                              std::string_view leaderboardId, int linear) {
    if (linear < 1 || IsBlank(window.Id)) return;
    // One record is kept, for one window at a time. With 25 saved for a window, 20 in the same
    // window is ignored, while 3 in a different window replaces it, since scores of different
    // windows can't be compared.
    if (EwCompletedWindowKey.Get() == window.Id && EwCompletedLinearKey.Get() >= linear) return;
    EwCompletedWindowKey.Set(window.Id);
    EwCompletedLinearKey.Set(linear);
    EwCompletedLeaderboardKey.Set(std::string(leaderboardId));
    PPAdapter::Save();
    engine::Log::Info(fmt::format("[LB] Eternal Wave progress recorded: score={}, leaderboard={}, window={}.", linear,
                                  leaderboardId, window.Id));
}

void LeaderboardScoreSubmitter::RememberEternalWaveSubmittedProgress(const EternalWaveWindow& window,
                                                              std::string_view leaderboardId, int linear) {
    if (linear < 1 || IsBlank(window.Id)) return;
    // The same rule as for completed progress, but in separate keys: this one means that the board
    // has the score, the other that the player earned it.
    if (EwSubmittedWindowKey.Get() == window.Id && EwSubmittedLinearKey.Get() >= linear) return;
    EwSubmittedWindowKey.Set(window.Id);
    EwSubmittedLinearKey.Set(linear);
    EwSubmittedLeaderboardKey.Set(std::string(leaderboardId));
    PPAdapter::Save();
}

int LeaderboardScoreSubmitter::GetSavedEternalWaveCompletedLinear(const EternalWaveWindow& window) {
    // Progress saved for another window counts as 0, so last window's score is not sent to the
    // board of the one running now.
    return EwCompletedWindowKey.Get() == window.Id ? std::max(0, EwCompletedLinearKey.Get()) : 0;
}

// ---- submitting ----

void LeaderboardScoreSubmitter::SubmitInitialScoreIfNeeded(Host& host) {
    // In the eternal slot the key is left unwritten, so the one attempt is still there when a
    // standard slot is played.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal || InitialScoreKey.Has()) return;
    // Written first: the initial score is tried once per install whatever comes of it;
    // catch-up covers a lost one.
    InitialScoreKey.Set(1);
    PPAdapter::Save();
    SubmitScore(host, INITIAL_SCORE, false);
}

void LeaderboardScoreSubmitter::SubmitScore(Host& host, int linearWorldNumber, bool refreshAfter) {
    // The work runs as a routine on the host and this call returns at once. The host and this
    // submitter are held by reference and pointer, so both must outlive the routine.
    if (!host.SubmitterActive()) return;
    host.StartSubmitRoutine(SubmitScoreRoutine(host, linearWorldNumber, refreshAfter));
}

engine::Routine LeaderboardScoreSubmitter::SubmitScoreRoutine(Host& host, int linear, bool refreshAfter) {
    // Comes before the checks for network and services: a win made offline ends the routine on the
    // next line, but its score is already saved for TryCatchUpStandard.
    RememberLocalStandardCompletedLinear(host, linear);
    if (!host.SubmitInitialised() || !host.SubmitOnline()) co_return;
    auto ready = std::make_shared<bool>(false);
    co_await host.EnsureSubmitServicesReady(ready);
    if (!*ready) co_return;
    // Asked after the wait, as a block may have been set meanwhile. The boards are still
    // refreshed, since a block stops sending and not viewing.
    if (ShouldBlockScoreSubmission(host)) {
        if (refreshAfter) host.RefreshBoards();
        co_return;
    }
    if (IsEternalSlot()) {
        auto eternal = std::make_shared<bool>(false);
        co_await SubmitEternalWaveScore(host, linear, eternal);
        // The eternal clock runs only here, so its speedrun score goes with eternal wins.
        if (std::shared_ptr<bool> speedrun = SubmitSpeedrunIfNeeded(host, linear)) {
            // The speedrun send runs as its own routine and raises this flag when it ends,
            // whatever the result. Waiting for it makes the refresh below come after both sends. A
            // null pointer means that nothing was started.
            engine::WaitUntil sent([speedrun] { return *speedrun; });
            co_await sent;
        }
        if (refreshAfter) host.RefreshBoards();
        co_return;
    }
    if (IsBlank(host.SubmitTuning().standardLeaderboardId)) {
        engine::Log::Warning("[LB] Standard leaderboard ID is empty - cannot submit.");
        co_return;
    }
    auto added = std::make_shared<SubmitOutcome>();
    co_await AddPlayerScoreWithMetadata(host, host.SubmitTuning().standardLeaderboardId, linear, linear, true, "Standard submit", added);
    // Neither flag set means the score didn't go. That covers a refused send and also a blocked
    // one, where the failure is left empty.
    if (!added->ok && !added->queued) {
        LogLeaderboardSubmitException("Standard submit", host.SubmitTuning().standardLeaderboardId, linear, added->failure, {});
        co_return;
    }
    // A queued score has not reached the board yet, so reading it back would just show the old
    // value. The probe runs for accepted scores alone.
    if (added->ok) {
        auto confirmed = std::make_shared<bool>(false);
        co_await TryConfirmStandardSubmittedScore(host, linear, "Standard submit confirm", confirmed);
    }
    if (refreshAfter) host.RefreshBoards();
}

engine::Routine LeaderboardScoreSubmitter::AddPlayerScoreWithMetadata(Host& host, std::string leaderboardId, double score, int linear,
                                                               bool retryWithoutMetadata, std::string context,
                                                               std::shared_ptr<SubmitOutcome> out) {
    // The world number picks the build to attach and is passed apart from the score, because a
    // backfill sends the board's exact double while looking the build up by a whole number.
    std::string metadata = host.SubmitBuild().BuildScoreMetadataForWorld(linear, MetadataBuildNote());
    co_await AddPlayerScoreWithOptionalMetadataRetry(host, std::move(leaderboardId), score, std::move(metadata),
                                                     std::move(context), retryWithoutMetadata, out);
}

// The last step of every send here. It reports through the shared outcome: ok when accepted,
// queued when kept for later, otherwise a failure to log. Text parameters are taken by value
// because the coroutine is suspended while the caller's own strings may go away.
engine::Routine LeaderboardScoreSubmitter::AddPlayerScoreWithOptionalMetadataRetry(Host& host, std::string board, double score,
                                                                            std::string metadata, std::string context,
                                                                            bool retryWithoutMetadata,
                                                                            std::shared_ptr<SubmitOutcome> out) {
    // Tested again right before sending, since callers may have waited since their own check. The
    // outcome stays untouched, so callers see neither ok nor queued.
    if (ShouldBlockScoreSubmission(host)) {
        RecordSubmitDiagnostic(context, board, score, false, "blocked");
        engine::Log::Warning(fmt::format("[LB] Blocked {} submit ({}, score={}).", context, board, Score(score)));
        co_return;
    }
    ServicesClient* client = host.SubmitApi();
    if (!client) {
        out->failure.message = "The Leaderboards service is not ready.";
        RecordSubmitDiagnostic(context, board, score, false, out->failure.message);
        co_return;
    }
    engine::Task<ServiceResult<BoardEntry>> sent = client->AddScore(board, score, metadata);
    ServiceResult<BoardEntry> res = co_await sent;
    if (res.Succeeded()) {
        out->ok = true;
        if (metadata.empty()) {
            RecordMetadataBuildDiagnostic(fmt::format("submitted-without-metadata context={} leaderboard={} score={}",
                                                      context, board, Score(score)));
            RecordSubmitDiagnostic(context, board, score, true, "no-metadata");
        } else {
            RecordSubmitDiagnostic(context, board, score, true, "with-metadata");
        }
        co_return;
    }
    if (res.queued) {
        // Kept by the services client, sent once they answer: nothing earned is lost.
        out->queued = true;
        out->failure = res.failure;
        RecordSubmitDiagnostic(context, board, score, false, "queued " + res.failure.message);
        co_return;
    }
    const ServiceFailure failure = res.failure;
    // A failure without a reason can't be a validation error, so there is nothing to retry. It
    // isn't logged here; the caller does that from the outcome.
    if (failure.reason.empty()) {
        out->failure = failure;
        RecordSubmitDiagnostic(context, board, score, false, failure.message);
        co_return;
    }
    // Logged here as well because the metadata is at hand and its size can be shown; callers pass
    // an empty string and so get no byte count.
    LogLeaderboardSubmitException(context, board, score, failure, metadata);
    const bool validation = failure.reason == "invalid argument";
    const std::string reasonCode = fmt::format("reason={} code={}", failure.reason, failure.code);
    // The second try needs all three: the board called the argument invalid, the caller allows a
    // send without metadata, and there was metadata to leave out. If it was already empty, the
    // same request would just be refused again.
    if (!(validation && retryWithoutMetadata && !metadata.empty())) {
        out->failure = failure;
        RecordSubmitDiagnostic(context, board, score, false,
                               (validation ? "validation " : "leaderboards ") + reasonCode);
        co_return;
    }
    engine::Log::Warning(fmt::format(
        "[LB] {}: retrying '{}' score {} without metadata so the leaderboard entry can still update.", context, board,
        Score(score)));
    engine::Task<ServiceResult<BoardEntry>> again = client->AddScore(board, score);
    ServiceResult<BoardEntry> second = co_await again;
    // The outcome carries the second failure, not the first. The first is already in the log, and
    // a retry that was queued counts as not failed.
    if (!second.Succeeded() && !second.queued) {
        out->failure = second.failure;
        RecordSubmitDiagnostic(context, board, score, false, second.failure.message);
        co_return;
    }
    out->ok = second.Succeeded();
    out->queued = second.queued;
    RecordMetadataBuildDiagnostic(fmt::format("metadata-validation-retry context={} leaderboard={} score={} {}",
                                              context, board, Score(score), reasonCode));
    RecordSubmitDiagnostic(context, board, score, true, "metadata-retry " + reasonCode);
}

engine::Routine LeaderboardScoreSubmitter::TryFetchStandardRemoteScore(Host& host, std::string context,
                                                                std::shared_ptr<std::optional<int>> out) {
    // A copy, as the tuning belongs to the host and could change while the routine waits for the
    // answer.
    const std::string board = host.SubmitTuning().standardLeaderboardId;
    if (IsBlank(board)) {
        status_.standardSelfFetch = DiagnosticsUtcNow() + " remote-probe-skipped context=" + context + " leaderboard=<empty>";
        co_return;
    }
    ServicesClient* client = host.SubmitApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> res = co_await asked;
    // The result is filled on success alone. A missing entry and a failed request both leave it
    // empty, so callers can't tell them apart from it; the status line does, and just the failure
    // is logged as a warning.
    if (res.Succeeded()) {
        const int value = RoundBoardScore(res.value->score);
        // Brings the saved marker up to what the board holds, even when the score was sent by
        // another install. A lower value leaves the marker as it is.
        UpdateLastSubmittedLinear(value, board);
        status_.standardSelfFetch = fmt::format("{} remote-probe-ok context={} leaderboard={} score={} rank={}",
                                                DiagnosticsUtcNow(), context, board, value, res.value->rank + 1);
        *out = value;
    } else if (res.failure.MissingEntry()) {
        status_.standardSelfFetch = DiagnosticsUtcNow() + " remote-probe-missing context=" + context + " leaderboard=" + board;
    } else {
        status_.standardSelfFetch = DiagnosticsUtcNow() + " remote-probe-failed context=" + context +
                                    " leaderboard=" + board + " error=" + res.failure.message;
        engine::Log::Warning("[LB] " + context + " self fetch failed: " + res.failure.message);
    }
}

engine::Routine LeaderboardScoreSubmitter::TryConfirmStandardSubmittedScore(Host& host, int attempted, std::string context,
                                                                     std::shared_ptr<bool> out) {
    auto remote = std::make_shared<std::optional<int>>();
    co_await TryFetchStandardRemoteScore(host, context, remote);
    if (!*remote) co_return;
    // The board may hold more than was just sent: attempted 30 with remote 42 counts as confirmed,
    // while remote 28 is stale. A stale answer changes no saved progress, so the next catch-up
    // compares again and resends.
    if (**remote < attempted) {
        engine::Log::Warning(fmt::format("[LB] {}: submitted score {}, but remote stayed at {}. Will retry on catch-up.",
                                         context, attempted, **remote));
        status_.standardCatchUp = fmt::format("{} confirm-stale context={} attempted={} remote={}", DiagnosticsUtcNow(),
                                              context, attempted, **remote);
        co_return;
    }
    status_.standardCatchUp =
        fmt::format("{} confirm-ok context={} attempted={} remote={}", DiagnosticsUtcNow(), context, attempted, **remote);
    *out = true;
}


engine::Routine LeaderboardScoreSubmitter::TryCatchUpStandard(Host& host, std::shared_ptr<bool> out) {
    // One time serves the skip lines written before the first wait. Later lines take a fresh one,
    // because waiting for the services can last a while.
    const std::string now = DiagnosticsUtcNow();
    if (catchUpInProgress_) {
        status_.standardCatchUp = now + " skipped already-in-progress";
        co_return;
    }
    if (!host.SubmitInitialised() || !host.SubmitOnline()) {
        status_.standardCatchUp = fmt::format("{} skipped offline-or-uninitialised initialised={} online={}", now,
                                              host.SubmitInitialised() ? "True" : "False", host.SubmitOnline() ? "True" : "False");
        co_return;
    }
    if (ShouldBlockScoreSubmission(host)) {
        status_.standardCatchUp = now + " skipped submission-blocked";
        co_return;
    }
    // In the eternal slot the world number belongs to the eternal run, and
    // GetLocalCompletedLinearWorld would pass it off as standard progress.
    if (IsEternalSlot()) {
        status_.standardCatchUp = now + " skipped eternal-slot";
        co_return;
    }
    if (host.SubmitBuild().bossCardTrackingActive()) {
        status_.standardCatchUp = now + " skipped boss-card-tracking-active";
        co_return;
    }
    auto ready = std::make_shared<bool>(false);
    co_await host.EnsureSubmitServicesReady(ready);
    if (!*ready) {
        status_.standardCatchUp = DiagnosticsUtcNow() + " skipped service-not-ready";
        co_return;
    }
    const std::string board = host.SubmitTuning().standardLeaderboardId;
    if (IsBlank(board)) {
        status_.standardCatchUp = DiagnosticsUtcNow() + " skipped empty-leaderboard-id";
        engine::Log::Warning("[LB] Standard leaderboard ID is empty - cannot catch up.");
        co_return;
    }
    // Asked a second time because the flag is not raised until after the wait above. Two routines
    // can both pass the first check, and this one stops the later of them.
    if (catchUpInProgress_) {
        status_.standardCatchUp = DiagnosticsUtcNow() + " skipped already-in-progress";
        co_return;
    }
    const int local = GetLocalCompletedLinearWorld();
    const int last = GetLastSubmittedLinear(board);
    // The legacy marker is printed to help compare old and new values and takes no part in the
    // decision.
    status_.standardCatchUp = fmt::format("{} started leaderboard={} local={} lastSubmitted={} legacyLastSubmitted={}",
                                          DiagnosticsUtcNow(), board, local, last, GetLegacyLastSubmittedLinear());
    CatchUpGate gate(catchUpInProgress_);
    // From here to the end the flag is up. None of the returns below lowers it by hand; that is
    // left to the gate object, so it has to stay in scope for the whole exchange.
    gate.Hold();
    auto remote = std::make_shared<std::optional<int>>();
    co_await TryFetchStandardRemoteScore(host, "Catch-up", remote);
    // The board's own answer decides, not the saved marker. With local 40 and remote 40 nothing is
    // sent. With no answer, whether missing or failed, the score is sent anyway.
    if (*remote && **remote >= local) {
        status_.standardCatchUp =
            fmt::format("{} up-to-date leaderboard={} local={} remote={}", DiagnosticsUtcNow(), board, local, **remote);
        co_return;
    }
    // Reached with the remote below local. Say local is 40, the marker 41 and the remote 38: the
    // marker claims more than the board has, so it is overruled and 40 goes again.
    if (*remote && last >= local)
        engine::Log::Warning(fmt::format(
            "[LB] Catch-up marker was ahead of remote ({} local marker, {} remote). Retrying score {}.", last, **remote,
            local));
    auto added = std::make_shared<SubmitOutcome>();
    co_await AddPlayerScoreWithMetadata(host, board, local, local, true, "Catch-up submit", added);
    if (!added->ok && !added->queued) {
        LogLeaderboardSubmitException("Catch-up submit", board, local, added->failure, {});
        status_.standardCatchUp = fmt::format("{} failed leaderboard={} local={} error={}", DiagnosticsUtcNow(), board,
                                              local, added->failure.message);
        co_return;
    }
    auto confirmed = std::make_shared<bool>(false);
    if (added->ok) co_await TryConfirmStandardSubmittedScore(host, local, "Catch-up confirm", confirmed);
    // Replaces the line that the confirm step just wrote. "confirmed=False" covers a stale answer,
    // a failed probe and a queued score that was not probed at all.
    status_.standardCatchUp = fmt::format("{} submitted leaderboard={} local={} confirmed={}", DiagnosticsUtcNow(), board,
                                          local, *confirmed ? "True" : "False");
    *out = true;
}

void LeaderboardScoreSubmitter::TriggerCatchUpAndRefresh(Host& host) {
    if (!host.SubmitterActive() || !host.SubmitInitialised() || !host.SubmitOnline()) return;
    host.StartSubmitRoutine(CatchUpAndRefreshRoutine(host));
}

engine::Routine LeaderboardScoreSubmitter::CatchUpAndRefreshRoutine(Host& host) {
    // Readiness is asked here too, although TryCatchUpStandard asks again, because this is where
    // the boards can be told to show themselves offline.
    auto ready = std::make_shared<bool>(false);
    co_await host.EnsureSubmitServicesReady(ready);
    if (!*ready) {
        host.ShowBoardsOffline();
        co_return;
    }
    auto submitted = std::make_shared<bool>(false);
    // The refresh waits for the catch-up, so the list can show the score just sent. It follows
    // whatever the catch-up did; the result flag is not looked at.
    co_await TryCatchUpStandard(host, submitted);
    host.RefreshBoards();
}

std::shared_ptr<bool> LeaderboardScoreSubmitter::SubmitSpeedrunIfNeeded(Host& host, int world) {
    // Only every tenth world counts. The empty list is ruled out here because front() is called
    // further down. A null return tells the caller that there is nothing to wait for.
    if (ShouldBlockScoreSubmission(host) || world <= 0 || world % 10 != 0 || host.SubmitTuning().speedrunLeaderboards.empty()) return nullptr;
    int64_t elapsed = 0;
    if (!PrestigeSpeedrunTracker::IsRunning() || !PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(elapsed))
        return nullptr;
    // Ten worlds make one bracket: world 30 gives 29 / 10 + 1 = 3, and world 40 gives 4. Taking
    // one off first keeps the tenth world in the bracket it closes.
    const int bracketWorld = (world - 1) / 10 + 1;
    // Takes the first entry as the lowest bracket, so the list has to be in rising order. If it
    // began at 5, finishing world 40, bracket 4, would send nothing.
    if (bracketWorld < host.SubmitTuning().speedrunLeaderboards.front().bracketWorld) return nullptr;
    const int index = LeaderboardSpeedrunBrackets::GetSpeedrunBracketIndexForWorld(host.SubmitTuning().speedrunLeaderboards, bracketWorld);
    if (index < 0 || index >= static_cast<int>(host.SubmitTuning().speedrunLeaderboards.size())) return nullptr;
    const SpeedrunLeaderboardDefinition& bracket = host.SubmitTuning().speedrunLeaderboards[static_cast<size_t>(index)];
    if (IsBlank(bracket.leaderboardId)) return nullptr;
    auto done = std::make_shared<bool>(false);
    // The definition is a reference into the tuning list here, but the routine takes it by value,
    // so the list may change while the send is under way.
    host.StartSubmitRoutine(SubmitSpeedrunScore(host, bracket, SpeedrunScoreForElapsed(elapsed), world, done));
    return done;
}

engine::Routine LeaderboardScoreSubmitter::SubmitSpeedrunScore(Host& host, SpeedrunLeaderboardDefinition bracket, double score,
                                                        int linear, std::shared_ptr<bool> done) {
    // Written as a nested block and not an early return, because the flag after it must be raised
    // on every path: SubmitScoreRoutine waits on it and would never go on to its refresh.
    if (!ShouldBlockScoreSubmission(host)) {
        auto added = std::make_shared<SubmitOutcome>();
        co_await AddPlayerScoreWithOptionalMetadataRetry(host, bracket.leaderboardId, score, host.SubmitBuild().BuildScoreMetadataForWorld(linear, MetadataBuildNote()),
                                                         "Speedrun submit", true, added);
        // The preferred bracket moves once the board has taken the score, not when it is merely
        // queued.
        if (added->ok) PrestigeSpeedrunTracker::SetPreferredBracket(bracket.bracketWorld);
        else if (!added->queued)
            LogLeaderboardSubmitException("Speedrun submit", bracket.leaderboardId, score, added->failure, {});
    }
    *done = true;
}

// ---- the own entry's build, sent again when the board lacks it ----

void LeaderboardScoreSubmitter::BackfillOwnBuildMetadata(Host& host, const std::string& leaderboardId, const BoardEntry& entry) {
    if (!host.SubmitterActive()) return;
    // Started and left alone: the result flag is made on the spot and nobody reads it. The entry
    // is copied into the routine, so the caller's list may be rebuilt meanwhile.
    host.StartSubmitRoutine(TryBackfillOwnBossCardMetadata(host, leaderboardId, entry, std::make_shared<bool>(false)));
}

engine::Routine LeaderboardScoreSubmitter::TryBackfillOwnBossCardMetadata(Host& host, std::string board, BoardEntry entry,
                                                                   std::shared_ptr<bool> out) {
    if (ShouldBlockScoreSubmission(host) || IsEternalSlot() || IsBlank(board)) co_return;
    const std::optional<LeaderboardBossCardMetadata> remote = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(entry.metadata);
    // The saved build is looked up by the score the board shows, not by local progress, so the
    // build that goes up belongs to that score.
    const int linear = std::max(1, RoundBoardScore(entry.score));
    const std::optional<LeaderboardBossCardMetadata> saved = host.SubmitBuild().GetSavedBossCardMetadataForWorld(linear);
    if (!saved || !LeaderboardMetadataCodec::ShouldBackfillOwnBuildMetadata(remote, *saved)) co_return;
    // The key joins board, player and score, as in "main:p1:120:build-v2", so a better score gets
    // an attempt of its own. It is asked for after the other checks, so an entry they turn away
    // doesn't reach it.
    const std::string key = fmt::format("{}:{}:{}:build-v2", board, entry.playerId, linear);
    if (!host.SubmitBuild().FirstBackfillAttempt(key)) co_return;
    auto added = std::make_shared<SubmitOutcome>();
    // Sends the same score again, unrounded, to attach the build. No retry without metadata is
    // allowed: the score is already on the board, so such a send would add nothing.
    co_await AddPlayerScoreWithMetadata(host, board, entry.score, linear, false, "Metadata backfill", added);
    if (added->ok || added->queued) {
        engine::Log::Info(fmt::format("[LB Cards] Backfilled build metadata for own score {}.", linear));
        *out = added->ok;
    } else {
        engine::Log::Warning(fmt::format("[LB Cards] Build metadata backfill failed for score {}: {}", linear,
                                         added->failure.message));
    }
}

engine::Routine LeaderboardScoreSubmitter::TryBackfillOwnEternalWaveBossCardMetadata(Host& host, EternalWaveWindow window, std::string board,
                                                                              BoardEntry entry, std::shared_ptr<bool> out) {
    // Only the running window's board: an ended one is frozen.
    engine::DateTime now;
    if (!TrustedTime::TryGetUtcNow(now, false)) now = TrustedTime::UtcNow();
    // The window was handed in and may have ended since, so it is held against the present time.
    // The start counts as inside and the end does not: at exactly EndUtc the board is closed.
    const bool active = window.Type != EternalWaveWindowType::None && now >= window.StartUtc && now < window.EndUtc;
    if (ShouldBlockScoreSubmission(host) || !active || IsBlank(board)) co_return;
    const std::optional<LeaderboardBossCardMetadata> remote = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(entry.metadata);
    const int linear = std::max(1, RoundBoardScore(entry.score));
    const std::optional<LeaderboardBossCardMetadata> saved = host.SubmitBuild().GetSavedBossCardMetadataForWorld(linear);
    if (!saved || !LeaderboardMetadataCodec::ShouldBackfillOwnBuildMetadata(remote, *saved)) co_return;
    // The window id is part of the key, so the same player with the same score in a later window
    // gets a new attempt.
    const std::string key = fmt::format("{}:{}:{}:{}:ew-build-v2", board, window.Id, entry.playerId, linear);
    if (!host.SubmitBuild().FirstBackfillAttempt(key)) co_return;
    LeaderboardMetadataMap metadata = BuildEternalWaveMetadata(window);
    host.SubmitBuild().AddBossCardMetadata(metadata, linear, MetadataBuildNote());
    auto added = std::make_shared<SubmitOutcome>();
    // Written compactly, with broken UTF-8 replaced. By default the JSON library throws on bytes
    // that aren't valid UTF-8, and one bad string in the build would end the routine.
    co_await AddPlayerScoreWithOptionalMetadataRetry(host, board, entry.score,
                                                     metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                                     "Eternal Wave metadata backfill", false, added);
    if (added->ok || added->queued) {
        engine::Log::Info(fmt::format("[LB Cards] Backfilled Eternal Wave build metadata for own wave {}.", linear));
        *out = added->ok;
    } else {
        engine::Log::Warning(fmt::format("[LB Cards] Eternal Wave build metadata backfill failed for wave {}: {}", linear,
                                         added->failure.message));
    }
}

// ---- failure lines ----

std::string LeaderboardScoreSubmitter::FormatLeaderboardValidationDetails(const ServiceFailure& failure) {
    // Falls back from details to message to a fixed sentence. With details, fields are joined by
    // "; " and their messages by " | ": a field "metadata" with "too large" and "bad key" gives
    // "metadata: too large | bad key".
    if (failure.details.empty()) return failure.message.empty() ? "No validation details returned." : failure.message;
    std::string out;
    for (const auto& [field, messages] : failure.details) {
        if (!out.empty()) out += "; ";
        std::string joined;
        for (const std::string& m : messages) joined += (joined.empty() ? "" : " | ") + m;
        out += field + ": " + (joined.empty() ? "No message" : joined);
    }
    return out;
}

void LeaderboardScoreSubmitter::LogLeaderboardSubmitException(std::string_view context, std::string_view board, double score,
                                                       const ServiceFailure& failure, const std::string& metadata) {
    const std::string head = fmt::format("[LB] {} failed ({}, score={})", context, board, Score(score));
    std::string bytes;
    if (!metadata.empty()) bytes = fmt::format(", metadataBytes={}", metadata.size());
    // The same reason text that allows the retry in AddPlayerScoreWithOptionalMetadataRetry; the
    // two have to stay alike. Failures with no reason get the short form, as they have no code
    // worth printing.
    if (failure.reason == "invalid argument") {
        engine::Log::Warning(fmt::format("{}: validation error{}; reason={}; errorCode={}; {}", head, bytes,
                                         failure.reason, failure.code, FormatLeaderboardValidationDetails(failure)));
    } else if (!failure.reason.empty()) {
        engine::Log::Warning(fmt::format("{}: {}{}; reason={}; errorCode={}", head, failure.message, bytes,
                                         failure.reason, failure.code));
    } else {
        engine::Log::Warning(head + ": " + failure.message + bytes);
    }
}

// ---- the eternal submission ----

LeaderboardMetadataMap LeaderboardScoreSubmitter::BuildEternalWaveMetadata(const EternalWaveWindow& window) {
    LeaderboardMetadataMap m = LeaderboardMetadataMap::object();
    // Names the window the score was made in. The build is added to the same object by the
    // callers, so these four names must not be used for anything else there.
    m["windowId"] = window.Id;
    m["slot"] = FormatEternalWaveWindowType(static_cast<int>(window.Type));
    m["startUtc"] = window.StartUtc.SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString();
    m["endUtc"] = window.EndUtc.SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString();
    return m;
}

engine::Routine LeaderboardScoreSubmitter::SubmitEternalWaveScore(Host& host, int linear, std::shared_ptr<bool> done) {
    EternalWaveWindow window;
    engine::DateTime now;
    if (!TrustedTime::TryGetUtcNow(now, false)) now = TrustedTime::UtcNow();
    const bool active = linear > 0 && EternalWaveSchedule::TryGetActiveWindow(now, window);
    // A board is looked up when a window is active, so a non-empty id also proves that the window
    // below is filled in. A score of zero or less skips both branches without a warning and just
    // raises the done flag.
    const std::string board = active ? EternalWaveLeaderboardIdFor(host.SubmitTuning(), window) : std::string();
    if (linear > 0 && board.empty()) {
        engine::Log::Warning("[LB] Could not resolve Eternal Wave leaderboard context for score submit.");
    } else if (linear > 0) {
        LeaderboardMetadataMap metadata = BuildEternalWaveMetadata(window);
        host.SubmitBuild().AddBossCardMetadata(metadata, linear, MetadataBuildNote());
        auto added = std::make_shared<SubmitOutcome>();
        co_await AddPlayerScoreWithOptionalMetadataRetry(host, board, linear, metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                                         "Eternal Wave submit", true, added);
        if (added->ok || added->queued) {
            // A queued score is earned but not yet on the board, so it counts as completed and not
            // as submitted. Catch-up can then still find it and compare it with the board.
            RememberEternalWaveCompletedProgress(window, board, linear);
            if (added->ok) {
                RememberEternalWaveSubmittedProgress(window, board, linear);
                engine::Log::Info(fmt::format("[LB] Eternal Wave submit succeeded: score={}, leaderboard={}, window={}.",
                                              linear, board, window.Id));
            }
        } else {
            LogLeaderboardSubmitException("Eternal Wave submit", board, linear, added->failure, {});
        }
    }
    *done = true;
}

// ---- the running window's board catches up with the eternal run ----

int LeaderboardScoreSubmitter::GetEternalWaveCatchUpScore(const EternalWaveWindow& window) {
    int score = GetSavedEternalWaveCompletedLinear(window);
    // The world number speaks for the eternal run only while that slot is loaded with a session
    // active. Then the world before the current one may beat the saved value: at world 18 with 12
    // saved the answer is 17.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal && EternalWaveSession::HasActiveSession())
        score = std::max(score, std::max(0, GetLocalLinearWorld() - 1));
    return score;
}

engine::Routine LeaderboardScoreSubmitter::TryCatchUpActiveEternalWave(Host& host, EternalWaveWindow window, std::string board) {
    if (eternalWaveCatchUpInProgress_ || !host.SubmitInitialised() || !host.SubmitOnline() || ShouldBlockScoreSubmission(host) || board.empty())
        co_return;
    const int local = GetEternalWaveCatchUpScore(window);
    // Nothing finished in this window, so the services aren't even asked to get ready.
    if (local < 1) co_return;
    auto ready = std::make_shared<bool>(false);
    co_await host.EnsureSubmitServicesReady(ready);
    ServicesClient* client = host.SubmitApi();
    // The flag is read again after the wait, as in the standard catch-up, because another routine
    // may have raised it in between.
    if (!*ready || !client || eternalWaveCatchUpInProgress_) co_return;
    CatchUpGate gate(eternalWaveCatchUpInProgress_);
    gate.Hold();
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await asked;
    if (own.Succeeded()) {
        const int remote = std::max(1, RoundBoardScore(own.value->score));
        if (remote >= local) {
            // The board is level or ahead, so nothing is sent. The submitted marker takes the
            // board's number, which can be higher than the local one.
            RememberEternalWaveSubmittedProgress(window, board, remote);
            co_return;
        }
    } else if (!own.failure.MissingEntry()) {
        // Stricter than the standard catch-up: an unanswered probe ends the attempt here, and just
        // a missing entry, or one below the local score, leads on to a send.
        engine::Log::Warning("[LB] Eternal Wave catch-up self fetch failed (" + board + "): " + own.failure.message);
        co_return;
    }
    LeaderboardMetadataMap metadata = BuildEternalWaveMetadata(window);
    host.SubmitBuild().AddBossCardMetadata(metadata, local, MetadataBuildNote());
    auto added = std::make_shared<SubmitOutcome>();
    co_await AddPlayerScoreWithOptionalMetadataRetry(host, board, local, metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                                     "Eternal Wave catch-up", true, added);
    if (added->ok || added->queued) {
        // The marker waits for real acceptance. After a queued send it stays behind, while the log
        // line covers both results.
        if (added->ok) RememberEternalWaveSubmittedProgress(window, board, local);
        engine::Log::Info(fmt::format("[LB] Eternal Wave catch-up submitted: score={}, leaderboard={}, window={}.", local,
                                      board, window.Id));
    } else {
        LogLeaderboardSubmitException("Eternal Wave catch-up", board, local, added->failure, {});
    }
}
