// The local notifications' manager, kept across loads, and the options' hooks to it.
#include "app/boot/SceneParts.h"
#include "services/NotificationManager.h"

namespace {

// Before the options (15) read their notification switch.
MyGame::ScenePart notifications("TD", 14, "NotificationManager",
                                [](engine::Scene&) { NotificationManager::EnsureInstance(); });

}  // namespace
