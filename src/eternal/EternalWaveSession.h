#pragma once
// The eternal wave's session as stored: a session exists while its start is kept as a
// positive tick count. The schedule that ends sessions comes with the eternal mode; until
// then a stored start counts as running, as it does while the device is offline.
#include <optional>

#include "app/save/SaveTable.h"
#include "engine/data/DateTime.h"

namespace EternalWaveSession {

// Decimal ticks (100 ns since 0001-01-01 UTC) of the session's start; global.
inline constexpr MyGame::SaveKey<std::string_view> SessionStartUtc{"EternalWave_SessionStartUtc", "",
                                                                   MyGame::SaveScope::Global};

// The stored start, when it is a valid tick count above 0.
std::optional<engine::DateTime> TryGetSessionStart();
bool HasActiveSession();

}  // namespace EternalWaveSession
