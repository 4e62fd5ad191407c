// The "Copy Debug Info" button of the board panel and its report: the client's state, the
// local progress keys, the last outcome of every kind of board request and two live probes
// of the board service, as plain text on the clipboard and in the log. The button exists
// only with both switches on; the shipped data leaves it off.
#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/data/WallClock.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "leaderboards/LeaderboardUI.h"
#include "services/CloudPrefsBridge.h"
#include "services/ServicesClient.h"

namespace {

using LB = LeaderboardManagerBody;
using Value = std::optional<std::string>;

constexpr const char* kTitle = "Glimmerholt Leaderboard Diagnostics";
constexpr const char* kRestingLabel = "Copy Debug Info";

Value B(bool v) { return std::string(v ? "True" : "False"); }
Value S(std::string v) { return v; }
Value I(long long v) { return std::to_string(v); }
template <class T>
Value Opt(const std::optional<T>& v) {
    return v ? std::to_string(*v) : std::string();
}

// "0.###": up to three decimals, no trailing zeros.
std::string Score(double v) {
    std::string s = fmt::format("{:.3f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The report's length as the clipboard's users count it: UTF-16 code units.
size_t Utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

int MetadataBytes(const std::string& metadata) {
    if (metadata.empty()) return 0;
    const nlohmann::json parsed = nlohmann::json::parse(metadata, nullptr, false);
    return parsed.is_discarded() ? -1 : LeaderboardMetadataCodec::GetLeaderboardMetadataByteCount(parsed);
}

const char* RankTierName(RankTier t) {
    static constexpr const char* kNames[] = {"Bronze", "Silver", "Gold", "Platinum", "Emerald", "Diamond"};
    const int i = static_cast<int>(t);
    return i >= 0 && i < 6 ? kNames[i] : "";
}

}  // namespace

// ---- the report's pieces ----

void LB::AppendDiagnostic(std::string& report, std::string_view key, const Value& value) {
    report += key;
    report += ": ";
    if (!value) {
        report += "null\n";
        return;
    }
    std::string v = *value;
    std::replace(v.begin(), v.end(), '\r', ' ');
    std::replace(v.begin(), v.end(), '\n', ' ');
    const size_t b = v.find_first_not_of(" \t");
    const size_t e = v.find_last_not_of(" \t");
    report += b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    report += '\n';
}

std::string LB::RoundTripUtc(engine::DateTime t) {
    if (t.Kind() == engine::DateTimeKind::Local) t = t.ToUniversalTime();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}Z", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                       t.Second(), t.Ticks() % engine::TimeSpan::TicksPerSecond);
}

bool LB::TryGetEternalWaveSubmissionContext(EternalWaveWindow& window, std::string& leaderboardId) const {
    window = {};
    leaderboardId.clear();
    engine::DateTime now;
    if (!TrustedTime::TryGetUtcNow(now, false)) now = TrustedTime::UtcNow();
    EternalWaveWindow active;
    if (!EternalWaveSchedule::TryGetActiveWindow(now, active)) return false;
    std::string board = EternalWaveLeaderboardIdFor(active);
    if (board.empty()) return false;
    window = active;
    leaderboardId = std::move(board);
    return true;
}

void LB::AppendAuthenticationDiagnostics(std::string& r) const {
    ServicesClient* client = LeaderboardApi();
    AppendDiagnostic(r, "servicesState", S(client ? "Initialized" : "Uninitialized"));
    AppendDiagnostic(r, "authSignedIn", B(client && client->SignedIn()));
    AppendDiagnostic(r, "authPlayerId", S(client ? client->PlayerId() : std::string()));
    AppendDiagnostic(r, "authPlayerName", S(client ? client->PlayerName() : std::string()));
}

void LB::AppendEternalWaveLocalDiagnostics(std::string& r) const {
    using MyGame::PPAdapter;
    AppendDiagnostic(r, "isEternalWaveSlot", B(SaveSlotManager::CurrentSlot() == SaveSlot::Eternal));
    AppendDiagnostic(r, "ewCompletedWindow", S(std::string(EwCompletedWindowKey.Get())));
    AppendDiagnostic(r, "ewCompletedLinear", I(EwCompletedLinearKey.Get()));
    AppendDiagnostic(r, "ewCompletedLeaderboard", S(std::string(EwCompletedLeaderboardKey.Get())));
    AppendDiagnostic(r, "ewSubmittedWindow", S(std::string(EwSubmittedWindowKey.Get())));
    AppendDiagnostic(r, "ewSubmittedLinear", I(EwSubmittedLinearKey.Get()));
    AppendDiagnostic(r, "ewSubmittedLeaderboard", S(std::string(EwSubmittedLeaderboardKey.Get())));
    AppendDiagnostic(r, "ewCatchUpInProgress", B(eternalWaveCatchUpInProgress_));
    AppendDiagnostic(r, "ewResolveInProgress", B(eternalWaveResolveInProgress_));
    EternalWaveWindow shown;
    bool active = false;
    engine::DateTime now;
    if (TryResolveEternalWaveWindowForDisplay(shown, active, now)) {
        AppendDiagnostic(r, "ewDisplayWindow", S(shown.Id));
        AppendDiagnostic(r, "ewDisplaySlot", S(FormatEternalWaveWindowType(static_cast<int>(shown.Type))));
        AppendDiagnostic(r, "ewDisplayActive", B(active));
        AppendDiagnostic(r, "ewDisplayNowUtc", S(RoundTripUtc(now)));
        AppendDiagnostic(r, "ewDisplayStartUtc", S(RoundTripUtc(shown.StartUtc)));
        AppendDiagnostic(r, "ewDisplayEndUtc", S(RoundTripUtc(shown.EndUtc)));
    } else {
        AppendDiagnostic(r, "ewDisplayWindow", S("none"));
    }
    EternalWaveWindow submit;
    std::string board;
    if (TryGetEternalWaveSubmissionContext(submit, board)) {
        AppendDiagnostic(r, "ewActiveSubmitWindow", S(submit.Id));
        AppendDiagnostic(r, "ewActiveSubmitLeaderboard", S(board));
    } else {
        AppendDiagnostic(r, "ewActiveSubmitWindow", S("none"));
    }
}

engine::Routine LB::BuildLeaderboardDiagnosticsReport(std::shared_ptr<std::string> out) {
    using MyGame::PPAdapter;
    std::string& r = *out;
    r.clear();
    r.reserve(4096);
    const engine::DeviceFacts device = engine::DeviceInfo::Facts();
    r += kTitle;
    r += '\n';
    AppendDiagnostic(r, "generatedUtc", S(RoundTripUtc(engine::WallClock::UtcNow())));
    AppendDiagnostic(r, "appVersion", S(device.appVersion));
    AppendDiagnostic(r, "appIdentifier", S("velliskidle"));
    AppendDiagnostic(r, "platform", S(engine::DeviceInfo::platformName()));
    AppendDiagnostic(r, "engineVersion", S(engine::Application::version()));
#ifdef NDEBUG
    AppendDiagnostic(r, "debugBuild", B(false));
#else
    AppendDiagnostic(r, "debugBuild", B(true));
#endif
    AppendDiagnostic(r, "internetReachability",
                     S(engine::Reachability::IsReachable() ? "ReachableViaLocalAreaNetwork" : "NotReachable"));
    AppendDiagnostic(r, "deviceModel", S(engine::DeviceInfo::deviceModel()));
    AppendDiagnostic(r, "operatingSystem", S(engine::DeviceInfo::operatingSystem()));
    r += '\n';

    CloudPrefsBridge* bridge = CloudPrefsBridge::Instance;
    const bool bridgeAlive = bridge && bridge->IsAlive();
    AppendDiagnostic(r, "saveSlot", S(std::string(SaveSlotName(SaveSlotManager::CurrentSlot()))));
    AppendDiagnostic(r, "currentView", S(boardView_ == LeaderboardView::EternalWave ? "EternalWave" : "Standard"));
    AppendDiagnostic(r, "playerName", playerName_.empty() ? Value() : S(playerName_));
    AppendDiagnostic(r, "cachedPlayerId", playerId_);
    AppendDiagnostic(r, "isInitialised", B(initialised_));
    AppendDiagnostic(r, "isOnline", B(IsOnline()));
    AppendDiagnostic(r, "cloudSavePausedForRelease", B(CloudPrefsBridge::CloudSavePausedForRelease()));
    AppendDiagnostic(r, "cloudBridgePresent", B(bridgeAlive));
    AppendDiagnostic(r, "cloudBridgeReady", B(bridgeAlive && bridge->IsCloudSaveReady()));
    AppendDiagnostic(r, "cloudBridgePlayerId", S(bridgeAlive ? bridge->PlayerId() : std::string()));
    AppendDiagnostic(r, "fallbackSignedIn", B(fallbackSignedIn_));
    AppendAuthenticationDiagnostics(r);
    r += '\n';

    bool markerFile = false;
    if (auto path = engine::DataFolder::Path(PermanentSubmissionBlockFileName)) {
        std::error_code ec;
        markerFile = std::filesystem::exists(*path, ec) && !ec;
    }
    AppendDiagnostic(r, "submissionBlockedEffective", B(IsScoreSubmissionBlockedForDiagnostics()));
    AppendDiagnostic(r, "blockLeaderboardSubmissions", B(blockLeaderboardSubmissions));
    AppendDiagnostic(r, "allowReleaseLeaderboardSubmissionBlock", B(allowReleaseLeaderboardSubmissionBlock));
    AppendDiagnostic(r, "permanentSubmissionBlock", B(HasPermanentSubmissionBlock()));
    AppendDiagnostic(r, "permanentBlockSource",
                     S(PPAdapter::HasKey(PermanentSubmissionBlockSourceKey) ? PPAdapter::GetString(PermanentSubmissionBlockSourceKey)
                                                                           : std::string()));
    AppendDiagnostic(r, "permanentBlockMarkerFile", B(markerFile));
    r += '\n';

    AppendDiagnostic(r, "standardLeaderboardId", S(standardLeaderboardId));
    AppendDiagnostic(r, "standardLocalWorld", I(GetLocalLinearWorld()));
    AppendDiagnostic(r, "standardLocalCompletedWorld", I(GetLocalCompletedLinearWorld()));
    AppendDiagnostic(r, "standardBestCompletedPrefs", I(StandardBestCompletedLinearKey.Get()));
    AppendDiagnostic(r, "standardLastSubmittedKey", S(BuildLastSubmittedLinearKey(standardLeaderboardId)));
    AppendDiagnostic(r, "standardLastSubmittedPrefs", I(GetLastSubmittedLinear(standardLeaderboardId)));
    AppendDiagnostic(r, "standardLegacyLastSubmittedPrefs", I(GetLegacyLastSubmittedLinear()));
    AppendDiagnostic(r, "standardInitialScoreMarker", I(InitialScoreKey.Get()));
    AppendDiagnostic(r, "standardCurrentPageIndex", I(currentStandardPageIndex_));
    AppendDiagnostic(r, "standardLatestRank", Opt(latestStandardRank));
    AppendDiagnostic(r, "standardLatestTotalPlayers", Opt(lastKnownStandardTotalPlayers));
    AppendDiagnostic(r, "standardPageTier", S(currentStandardPageTier_ ? RankTierName(*currentStandardPageTier_) : ""));
    AppendDiagnostic(r, "catchUpInProgress", B(catchUpInProgress_));
    r += '\n';

    AppendEternalWaveLocalDiagnostics(r);
    r += '\n';

    AppendDiagnostic(r, "lastStandardSubmit", S(status_.standardSubmit));
    AppendDiagnostic(r, "lastSpeedrunSubmit", S(status_.speedrunSubmit));
    AppendDiagnostic(r, "lastEternalSubmit", S(status_.eternalSubmit));
    AppendDiagnostic(r, "lastStandardSelfFetch", S(status_.standardSelfFetch));
    AppendDiagnostic(r, "lastStandardPageFetch", S(status_.standardPageFetch));
    AppendDiagnostic(r, "lastStandardCatchUp", S(status_.standardCatchUp));
    AppendDiagnostic(r, "lastEternalFetch", S(status_.eternalFetch));
    AppendDiagnostic(r, "lastMetadataBuild", S(status_.metadataBuild));
    AppendDiagnostic(r, "lastDiagnosticsCopy", S(status_.diagnosticsCopy));
    r += '\n';

    const bool before = HasAuthenticatedLeaderboardSession();
    AppendDiagnostic(r, "leaderboardsServiceReadyBeforeLiveProbe", B(before));
    bool after = before;
    if (!before) {
        auto ready = std::make_shared<bool>(false);
        co_await EnsureLeaderboardServicesReady(ready);
        after = *ready && LeaderboardApi();
    }
    AppendDiagnostic(*out, "leaderboardsServiceReadyAfterLiveProbe", B(after));
    if (!after) co_return;
    co_await AppendStandardRemoteDiagnostics(out);
    co_await AppendEternalWaveRemoteDiagnostics(out);
}

engine::Routine LB::AppendStandardRemoteDiagnostics(std::shared_ptr<std::string> out) {
    const std::string board = standardLeaderboardId;
    if (board.find_first_not_of(" \t\r\n") == std::string::npos) {
        AppendDiagnostic(*out, "standardRemoteSelf", S("skipped-empty-leaderboard-id"));
        co_return;
    }
    ServicesClient* client = LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await ownAsk;
    if (own.Succeeded()) {
        const BoardEntry& e = *own.value;
        AppendDiagnostic(*out, "standardRemoteSelf", S("found"));
        AppendDiagnostic(*out, "standardRemoteScore", S(Score(e.score)));
        AppendDiagnostic(*out, "standardRemoteRank", I(e.rank + 1));
        AppendDiagnostic(*out, "standardRemotePlayerId", S(e.playerId));
        AppendDiagnostic(*out, "standardRemotePlayerName", S(e.playerName));
        AppendDiagnostic(*out, "standardRemoteUpdatedUtc", S(RoundTripUtc(e.updated)));
        AppendDiagnostic(*out, "standardRemoteMetadataBytes", I(MetadataBytes(e.metadata)));
    } else if (own.failure.MissingEntry()) {
        AppendDiagnostic(*out, "standardRemoteSelf",
                         S(fmt::format("missing reason={} code={}", own.failure.reason, own.failure.code)));
    } else {
        AppendDiagnostic(*out, "standardRemoteSelf", S("failed " + own.failure.message));
    }
    client = LeaderboardApi();
    if (!client) {
        AppendDiagnostic(*out, "standardRemotePageProbe", S("failed the board service went away"));
        co_return;
    }
    engine::Task<ServiceResult<BoardPage>> pageAsk = client->Page(board, 0, 1);
    ServiceResult<BoardPage> page = co_await pageAsk;
    if (page.Succeeded()) {
        AppendDiagnostic(*out, "standardRemotePageProbe", S("ok"));
        const auto& total = page.value->total;
        AppendDiagnostic(*out, "standardRemoteTotalPlayers",
                         total ? I(std::clamp<int64_t>(*total, 0, 2147483647)) : S(std::string()));
        AppendDiagnostic(*out, "standardRemoteTopEntryCount", I(static_cast<long long>(page.value->entries.size())));
    } else {
        AppendDiagnostic(*out, "standardRemotePageProbe", S("failed " + page.failure.message));
    }
}

engine::Routine LB::AppendEternalWaveRemoteDiagnostics(std::shared_ptr<std::string> out) {
    EternalWaveWindow window;
    std::string board;
    if (!TryGetEternalWaveSubmissionContext(window, board)) {
        AppendDiagnostic(*out, "ewRemoteSelf", S("skipped-no-active-submit-window"));
        co_return;
    }
    ServicesClient* client = LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await ownAsk;
    if (own.Succeeded()) {
        const BoardEntry& e = *own.value;
        AppendDiagnostic(*out, "ewRemoteSelf", S("found"));
        AppendDiagnostic(*out, "ewRemoteLeaderboard", S(board));
        AppendDiagnostic(*out, "ewRemoteWindow", S(window.Id));
        AppendDiagnostic(*out, "ewRemoteScore", S(Score(e.score)));
        AppendDiagnostic(*out, "ewRemoteRank", I(e.rank + 1));
        AppendDiagnostic(*out, "ewRemoteUpdatedUtc", S(RoundTripUtc(e.updated)));
        AppendDiagnostic(*out, "ewRemoteMetadataBytes", I(MetadataBytes(e.metadata)));
    } else if (own.failure.MissingEntry()) {
        AppendDiagnostic(*out, "ewRemoteSelf", S(fmt::format("missing leaderboard={} window={} reason={} code={}", board,
                                                             window.Id, own.failure.reason, own.failure.code)));
    } else {
        AppendDiagnostic(*out, "ewRemoteSelf",
                         S("failed leaderboard=" + board + " window=" + window.Id + " " + own.failure.message));
    }
}

// ---- copying ----

void LB::CopyLeaderboardDiagnosticsToClipboard() {
    if (!ShouldShowLeaderboardDiagnostics()) return;
    StartRoutine(CopyLeaderboardDiagnosticsRoutine());
}

engine::Routine LB::CopyLeaderboardDiagnosticsRoutine() {
    SetDiagnosticsButtonLabel("Copying...", 0);
    auto report = std::make_shared<std::string>();
    co_await BuildLeaderboardDiagnosticsReport(report);
    std::string failure;
    try {
        engine::Clipboard::SetText(*report);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        status_.diagnosticsCopy = DiagnosticsUtcNow() + " failed " + failure;
        engine::Log::Warning("[LB Diagnostics] Copy failed: " + failure);
        SetDiagnosticsButtonLabel("Copy failed", 2.5f);
        co_return;
    }
    status_.diagnosticsCopy = fmt::format("{} copied {} chars", DiagnosticsUtcNow(), Utf16Length(*report));
    engine::Log::Info("[LB Diagnostics]\n" + *report);
    SetDiagnosticsButtonLabel("Copied", 2.5f);
}

void LB::SetDiagnosticsButtonLabel(const std::string& text, float restoreAfterSeconds) {
    if (engine::Label* label = diagnosticsButtonLabel_.get()) label->SetText(text);
    StopRoutine(diagnosticsButtonLabelRoutine_);
    // Real time: the label comes back on time at any game speed or while paused.
    if (restoreAfterSeconds > 0)
        diagnosticsButtonLabelRoutine_ = StartRoutine(RestoreDiagnosticsButtonLabelAfterDelay(restoreAfterSeconds));
}

engine::Routine LB::RestoreDiagnosticsButtonLabelAfterDelay(float seconds) {
    co_await engine::WaitForSecondsRealtime(std::max(0.1f, seconds));
    if (engine::Label* label = diagnosticsButtonLabel_.get()) label->SetText(kRestingLabel);
    diagnosticsButtonLabelRoutine_ = {};
}

// ---- the button ----

engine::GameObject* LB::diagnosticsButtonRoot() const { return diagnosticsButtonRoot_.get(); }
engine::Label* LB::diagnosticsButtonLabel() const { return diagnosticsButtonLabel_.get(); }

void LB::DestroyLeaderboardDiagnosticsButton() {
    StopRoutine(diagnosticsButtonLabelRoutine_);
    diagnosticsClick_ = {};
    if (engine::GameObject* go = diagnosticsButtonRoot_.get()) engine::Destroy(go);
    diagnosticsButtonRoot_ = nullptr;
    diagnosticsButtonLabel_ = nullptr;
}

void LB::EnsureLeaderboardDiagnosticsButton(LeaderboardUI* ui) {
    if (!ShouldShowLeaderboardDiagnostics() || !ui) {
        DestroyLeaderboardDiagnosticsButton();
        return;
    }
    engine::Transform* parent = nullptr;
    for (engine::GameObject* g : {ui->standardContainer.get(), ui->speedrunContainer.get()})
        if (!parent && g && g->transform().parent()) parent = g->transform().parent();
    if (!parent && ui->ownRankContainer && ui->ownRankContainer->transform().parent())
        parent = ui->ownRankContainer->transform().parent();
    if (!parent && ui->gameObject()->GetComponent<engine::RectTransform>()) parent = &ui->transform();
    if (!parent) return;
    engine::GameObject* button = diagnosticsButtonRoot_.get();
    if (!button || button->transform().parent() != parent) {
        DestroyLeaderboardDiagnosticsButton();
        auto* image = engine::UiFactory::CreateImage("LeaderboardDiagnosticsButton", parent, engine::Color{0.08f, 0.1f, 0.13f, 0.88f});
        button = image->gameObject();
        auto* press = button->AddComponent<engine::Button>();
        press->SetTargetGraphic(image);
        press->colors.normalColor = engine::Color::White();
        press->colors.highlightedColor = {0.88f, 0.94f, 1, 1};
        press->colors.pressedColor = {0.7f, 0.82f, 0.95f, 1};
        press->colors.disabledColor = {0.45f, 0.45f, 0.45f, 0.55f};
        diagnosticsClick_ = press->onClick.Subscribe([this] { CopyLeaderboardDiagnosticsToClipboard(); });
        auto* label = engine::UiFactory::CreateLabel("Label", &button->transform(), kRestingLabel, 26);
        label->rectTransform()->StretchToParent();
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->wordWrap = false;
        label->color = engine::Color::White();
        label->raycastTarget = false;
        diagnosticsButtonRoot_ = button;
        diagnosticsButtonLabel_ = label;
    }
    button->SetActive(true);
    button->transform().SetAsLastSibling();
    auto* rect = button->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    // Centred in the board panel, 220 x 52 drawn half as large again as the board's texts are.
    rect->sizeDelta = {330, 78};
    rect->anchoredPosition = {0, 0};
}
