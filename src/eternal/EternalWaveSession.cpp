#include "eternal/EternalWaveSession.h"

namespace {
const MyGame::SaveTable<> saves("EternalWaveSession", {EternalWaveSession::SessionStartUtc});
}  // namespace

namespace EternalWaveSession {

std::optional<engine::DateTime> TryGetSessionStart() {
    const std::string text = SessionStartUtc.Get();
    const auto start = engine::DateTime::ParseTicksText(text);
    if (!start || start->Ticks() <= 0) return std::nullopt;
    return start;
}

bool HasActiveSession() { return TryGetSessionStart().has_value(); }

}  // namespace EternalWaveSession
