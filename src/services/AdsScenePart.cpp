// The rewarded-action service, kept across loads: made before the managers that use it.
#include "app/boot/SceneParts.h"
#include "services/AdsManager.h"

namespace {

MyGame::ScenePart ads("TD", 13, "AdsManager", [](engine::Scene&) { AdsManager::EnsureInstance(); });

}  // namespace
