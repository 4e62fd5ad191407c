// The diagnostics button and the report's lines (LeaderboardDiagnosticsReport.h).
#include "leaderboards/LeaderboardDiagnosticsReport.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Clipboard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardUI.h"

using Report = LeaderboardDiagnosticsReport;

// ---- the report's lines ----

std::string Report::Score(double v) {
    // Three decimals are always written first, so trimming zeros stops at the point at the latest:
    // 12.5 goes "12.500" to "12.5", and 100 goes "100.000" to "100." to "100". A tiny negative
    // such as -0.0001 rounds to "-0.000" and would end as "-0", hence the last check.
    std::string s = fmt::format("{:.3f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

size_t Report::Utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the sequence length; a stray byte that leads nothing counts as
        // one unit. Only four-byte sequences need a surrogate pair, so "é" (two bytes) adds 1 and
        // an emoji of four bytes adds 2. A sequence cut off at the end just carries i past the
        // size and ends the loop.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

int Report::MetadataBytes(const std::string& metadata) {
    if (metadata.empty()) return 0;
    // With exceptions off, bad text comes back as a discarded value, which becomes -1 below
    // instead of a throw.
    const nlohmann::json parsed = nlohmann::json::parse(metadata, nullptr, false);
    return parsed.is_discarded() ? -1 : LeaderboardMetadataCodec::GetLeaderboardMetadataByteCount(parsed);
}

void Report::AppendDiagnostic(std::string& report, std::string_view key, const std::optional<std::string>& value) {
    report += key;
    report += ": ";
    if (!value) {
        report += "null\n";
        return;
    }
    std::string v = *value;
    // Line breaks inside a value turn into spaces, so one value cannot look like further lines of
    // the report.
    std::replace(v.begin(), v.end(), '\r', ' ');
    std::replace(v.begin(), v.end(), '\n', ' ');
    const size_t b = v.find_first_not_of(" \t");
    const size_t e = v.find_last_not_of(" \t");
    // An empty or blank value leaves nothing after "key: ", which stays distinct from "null". The
    // npos test must come first, since substr from npos throws.
    report += b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    report += '\n';
}

std::string Report::RoundTripUtc(engine::DateTime t) {
    // Only local times are converted; a time of another kind is written as it stands, with the Z
    // added.
    if (t.Kind() == engine::DateTimeKind::Local) t = t.ToUniversalTime();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}Z", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                       t.Second(), t.Ticks() % engine::TimeSpan::TicksPerSecond);
}

void Report::CopyLeaderboardDiagnosticsToClipboard(Host& host) {
    if (!host.DiagnosticsShown()) return;
    host.StartDiagnosticsRoutine(CopyLeaderboardDiagnosticsRoutine(host));
}

engine::Routine Report::CopyLeaderboardDiagnosticsRoutine(Host& host) {
    SetDiagnosticsButtonLabel(host, "Copying...", 0);
    // The report is shared with the writing routine, which fills it over several suspensions while
    // this one waits.
    auto report = std::make_shared<std::string>();
    co_await WriteReport(host, report);
    std::string failure;
    try {
        engine::Clipboard::SetText(*report);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        host.NoteDiagnosticsCopy("failed " + failure);
        engine::Log::Warning("[LB Diagnostics] Copy failed: " + failure);
        SetDiagnosticsButtonLabel(host, "Copy failed", 2.5f);
        co_return;
    }
    // The outcome is noted after the report was written, so a report can only tell of an earlier
    // copy, never of its own.
    host.NoteDiagnosticsCopy(fmt::format("copied {} chars", Utf16Length(*report)));
    engine::Log::Info("[LB Diagnostics]\n" + *report);
    SetDiagnosticsButtonLabel(host, "Copied", 2.5f);
}

void Report::SetDiagnosticsButtonLabel(Host& host, const std::string& text, float restoreAfterSeconds) {
    if (engine::Label* label = diagnosticsButtonLabel_.get()) label->SetText(text);
    // A restore still waiting from an earlier text must go first. If the button is pressed one
    // second after "Copied", the old timer would otherwise put the resting label over "Copying..."
    // 1.5 seconds later.
    host.StopDiagnosticsRoutine(diagnosticsButtonLabelRoutine_);
    // Real time: the label comes back on time at any game speed or while paused.
    if (restoreAfterSeconds > 0)
        diagnosticsButtonLabelRoutine_ = host.StartDiagnosticsRoutine(RestoreDiagnosticsButtonLabelAfterDelay(restoreAfterSeconds));
}

engine::Routine Report::RestoreDiagnosticsButtonLabelAfterDelay(float seconds) {
    co_await engine::WaitForSecondsRealtime(std::max(0.1f, seconds));
    // The button may have been destroyed during the wait, so the label is looked up again here
    // rather than held across it.
    if (engine::Label* label = diagnosticsButtonLabel_.get()) label->SetText(std::string(RestingLabel));
    diagnosticsButtonLabelRoutine_ = {};
}

// ---- the button ----

engine::GameObject* Report::diagnosticsButtonRoot() const { return diagnosticsButtonRoot_.get(); }
engine::Label* Report::diagnosticsButtonLabel() const { return diagnosticsButtonLabel_.get(); }

void Report::DestroyLeaderboardDiagnosticsButton(Host& host) {
    // The timer and the click subscription go before the object they serve. Calling this with no
    // button is harmless, so callers need not check first.
    host.StopDiagnosticsRoutine(diagnosticsButtonLabelRoutine_);
    diagnosticsClick_ = {};
    if (engine::GameObject* go = diagnosticsButtonRoot_.get()) engine::Destroy(go);
    diagnosticsButtonRoot_ = nullptr;
    diagnosticsButtonLabel_ = nullptr;
}

void Report::EnsureLeaderboardDiagnosticsButton(Host& host, LeaderboardUI* ui) {
    if (!host.DiagnosticsShown() || !ui) {
        DestroyLeaderboardDiagnosticsButton(host);
        return;
    }
    engine::Transform* parent = nullptr;
    // The first container that has a parent decides: standard, then speedrun, then the own-rank
    // container, and last the board's own transform if it is a rect. With none of these, an
    // existing button is left as it was.
    for (engine::GameObject* g : {ui->standardContainer.get(), ui->speedrunContainer.get()})
        if (!parent && g && g->transform().parent()) parent = g->transform().parent();
    if (!parent && ui->ownRankContainer && ui->ownRankContainer->transform().parent())
        parent = ui->ownRankContainer->transform().parent();
    if (!parent && ui->gameObject()->GetComponent<engine::RectTransform>()) parent = &ui->transform();
    if (!parent) return;
    engine::GameObject* button = diagnosticsButtonRoot_.get();
    // A button under another parent is not moved but destroyed and built anew; under the same
    // parent it is kept, with its label text and any running timer.
    if (!button || button->transform().parent() != parent) {
        DestroyLeaderboardDiagnosticsButton(host);
        auto* image = engine::UiFactory::CreateImage("LeaderboardDiagnosticsButton", parent, engine::Color{0.08f, 0.1f, 0.13f, 0.88f});
        button = image->gameObject();
        auto* press = button->AddComponent<engine::Button>();
        press->SetTargetGraphic(image);
        press->colors.normalColor = engine::Color::White();
        press->colors.highlightedColor = {0.88f, 0.94f, 1, 1};
        press->colors.pressedColor = {0.7f, 0.82f, 0.95f, 1};
        press->colors.disabledColor = {0.45f, 0.45f, 0.45f, 0.55f};
        // The handler keeps this object and the host by reference, so both must outlive the
        // subscription held in diagnosticsClick_.
        diagnosticsClick_ = press->onClick.Subscribe([this, &host] { CopyLeaderboardDiagnosticsToClipboard(host); });
        auto* label = engine::UiFactory::CreateLabel("Label", &button->transform(), std::string(RestingLabel), 26);
        label->rectTransform()->StretchToParent();
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->wordWrap = false;
        label->color = engine::Color::White();
        // The label covers the whole button, so it must not take the pointer from the image
        // beneath it.
        label->raycastTarget = false;
        diagnosticsButtonRoot_ = button;
        diagnosticsButtonLabel_ = label;
    }
    button->SetActive(true);
    // Repeated on every call, because siblings may have been added after the button was made.
    button->transform().SetAsLastSibling();
    auto* rect = button->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    // Centred in the board panel, 220 x 52 drawn half as large again as the board's texts are.
    rect->sizeDelta = {330, 78};
    rect->anchoredPosition = {0, 0};
}
