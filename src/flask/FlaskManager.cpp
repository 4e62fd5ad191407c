#include "flask/FlaskManager.h"

#include <algorithm>
#include <cmath>

#include "state/RunView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalStatsManager.h"
#include "progression/SkillTreeManager.h"
#include "state/RunView.h"

engine::Routine FlaskManager::AnimateAddSouls(int amount) {
    if (RunView::IsEternalWaveActive() || amount <= 0) co_return;
    int room = std::max(0, soulBankCapacity - bankedSouls);
    bankedSouls += std::min(amount, room);
    co_await engine::WaitForSeconds(1.42f);
}

int FlaskManager::GetBossSoulRewardForCurrentWorld() const {
    if (RunView::IsEternalWaveActive() || !hasSoulBank) return 0;
    int world = RunView::Current() ? std::max(1, RunView::Current()->WorldNumber()) : 1;
    double percent = std::max(0.01, 0.5 - 0.01 * (world - 1));
    double souls = engine::Mathf::RoundHalfToEven(static_cast<double>(chargeCapacity) * percent);
    return std::max(1, static_cast<int>(souls));
}

void FlaskManager::GrantFullDrawChargeReward() {
    ++fullDrawChargesGranted;
    if (RunView::IsEternalWaveActive()) return;
    if (bankedSouls < soulBankCapacity) bankedSouls = std::min(soulBankCapacity, bankedSouls + chargeCapacity);
}

float FlaskManager::CalculateEffectiveSoulParticleChance(float baseChance, const LifeManager*, float maxBeforeFlask,
                                                         std::optional<float> flaskMultiplierOverride) {
    float chance = engine::Mathf::Clamp(baseChance, 0.0f, std::max(0.0f, maxBeforeFlask));
    // One percent more per level of the "Haunting Vellisk" node.
    if (SkillTreeManager* tree = SkillTreeManager::Instance)
        chance += 0.01f * static_cast<float>(tree->GetSkillPoints("Haunting Vellisk"));
    float buff = flaskMultiplierOverride.value_or(1.0f);
    chance = engine::Mathf::Clamp01(chance * buff);
    if (EternalStatsManager::Instance) chance += EternalStatsManager::Instance->GetStatValue("soul_particle_chance");
    return engine::Mathf::Clamp01(chance);
}

void FlaskManager::Awake() {
    if (!ClaimInstance()) return;
}

void FlaskManager::OnDestroy() {
    ReleaseInstance();
}
