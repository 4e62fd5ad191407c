#include "eternal/EternalStatsManager.h"

#include "state/RunView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

float EternalStatsManager::GetStatValue(std::string_view statId) const {
    if (RunView::IsEternalWaveActive()) return 0.0f;
    auto it = statValues.find(statId);
    return it == statValues.end() ? 0.0f : it->second;
}

void EternalStatsManager::Awake() {
    if (!ClaimInstance()) return;
}

void EternalStatsManager::OnDestroy() {
    ReleaseInstance();
}
