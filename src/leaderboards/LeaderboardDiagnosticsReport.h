#pragma once
// The "Copy Debug Info" button of the board panel and the report behind it: the button exists
// only with both diagnostics switches on; a press writes the report (the client's state, the
// local progress keys, the last outcome of every kind of board request and two live probes)
// to the clipboard and the log, and the label tells how it went for a while. Owned by the
// board client, which is its Host and hands it the parts the lines read; included only by
// the leaderboards' own sources.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"

class LeaderboardBoardPanel;
class LeaderboardScoreSubmitter;
class LeaderboardSignIn;
class LeaderboardUI;
struct LeaderboardTuning;
namespace engine {
class GameObject;
class Label;
}  // namespace engine

class LeaderboardDiagnosticsReport {
public:
    static constexpr std::string_view Title = "Glimmerholt Leaderboard Diagnostics";
    static constexpr std::string_view RestingLabel = "Copy Debug Info";

    class Host {
    public:
        // Both switches on: the button is shown and a press copies.
        virtual bool DiagnosticsShown() const = 0;
        // What the report's lines read of the client's parts.
        virtual const LeaderboardTuning& DiagnosticsTuning() const = 0;
        virtual const LeaderboardSignIn& DiagnosticsSignIn() const = 0;
        virtual const LeaderboardBoardPanel& DiagnosticsPanel() const = 0;
        virtual const LeaderboardScoreSubmitter& DiagnosticsScores() const = 0;
        virtual bool DiagnosticsRewardsResolving() const = 0;
        // The live probes sign in first when the client is not yet.
        virtual engine::Routine EnsureDiagnosticsServicesReady(std::shared_ptr<bool> ready) = 0;
        // How the last copy went, for the report's own line.
        virtual void NoteDiagnosticsCopy(std::string outcome) = 0;
        virtual engine::RoutineHandle StartDiagnosticsRoutine(engine::Routine routine) = 0;
        virtual void StopDiagnosticsRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    // Made, moved or kept for the panel; destroyed without the switches or a panel.
    void EnsureLeaderboardDiagnosticsButton(Host& host, LeaderboardUI* ui);
    void DestroyLeaderboardDiagnosticsButton(Host& host);
    // The button's action: the report to the clipboard and the log.
    void CopyLeaderboardDiagnosticsToClipboard(Host& host);
    // The label, back to "Copy Debug Info" after that many seconds of real time (0: never).
    void SetDiagnosticsButtonLabel(Host& host, const std::string& text, float restoreAfterSeconds);
    engine::GameObject* diagnosticsButtonRoot() const;
    engine::Label* diagnosticsButtonLabel() const;

    // ---- the report's lines (LeaderboardDiagnostics.cpp) ----
    // The whole report into out: the client's state, the local progress keys, the last outcome
    // of every kind of board request, then the live probes of the board service.
    engine::Routine WriteReport(Host& host, std::shared_ptr<std::string> out);
    static void AppendAuthenticationDiagnostics(std::string& report);
    static void AppendEternalWaveLocalDiagnostics(Host& host, std::string& report);

    // "key: value" with the value on one line ("null" for none).
    static void AppendDiagnostic(std::string& report, std::string_view key, const std::optional<std::string>& value);
    static std::string RoundTripUtc(engine::DateTime utc);
    // "0.###": up to three decimals, no trailing zeros.
    static std::string Score(double value);
    // The report's length as the clipboard's users count it: UTF-16 code units.
    static size_t Utf16Length(std::string_view utf8);
    // A board entry's metadata as the services count it (-1: not JSON, 0: none).
    static int MetadataBytes(const std::string& metadata);

private:
    engine::Routine CopyLeaderboardDiagnosticsRoutine(Host& host);
    static engine::Routine AppendStandardRemoteDiagnostics(Host& host, std::shared_ptr<std::string> out);
    static engine::Routine AppendEternalWaveRemoteDiagnostics(Host& host, std::shared_ptr<std::string> out);
    engine::Routine RestoreDiagnosticsButtonLabelAfterDelay(float seconds);

    engine::Ref<engine::GameObject> diagnosticsButtonRoot_;
    engine::Ref<engine::Label> diagnosticsButtonLabel_;
    engine::RoutineHandle diagnosticsButtonLabelRoutine_;
    engine::Subscription diagnosticsClick_;
};
