#include "eternal/EternalRunModifierService.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "economy/GoldManager.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "eternal/EternalStatsManager.h"

namespace {

struct State {
    bool runActive = false;
    EternalRunModifierId selected = EternalRunModifierId::None;
    std::unordered_map<int, EternalRunModifierDefinition> definitions;
    double worldStartedAt = 0;
    int killStacks = 0;
    int momentumStacks = 0;
};

State& S() {
    static State s;
    return s;
}

engine::Event<EternalRunModifierId>& SelectedEvent() {
    static engine::Event<EternalRunModifierId> e;
    return e;
}

bool Active(EternalRunModifierId id) {
    return EternalRunModifierService::IsModifierRunActive() && S().selected == id;
}

// The phase window modifier cycles every 10 s after the world's first 10 s.
bool PhaseWindowPhase(float& phaseSeconds) {
    if (!Active(EternalRunModifierId::Phasenfenster)) return false;
    float t = EternalRunModifierService::SecondsInCurrentWorld();
    if (t < 10.0f) return false;
    phaseSeconds = std::fmod(t - 10.0f, 10.0f);
    return true;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EternalRunModifierService.Reset",
                              [] { EternalRunModifierService::Reset(); });

}  // namespace

ChainLightningConfig EternalRunModifierService::GetChainLightningConfig() {
    const bool zeus = Active(EternalRunModifierId::ZeusLightning);
    const float stat = EternalStatsManager::Instance ? EternalStatsManager::Instance->GetStatValue("chain_lightning_damage") : 0;
    ChainLightningConfig config;
    config.DamageFraction = std::max(0.0f, stat + (zeus ? 0.10f : 0.15f));
    config.NeverEnding = zeus;
    return config;
}

EternalRunModifierId EternalRunModifierService::GetSelectedModifierId() {
    return S().runActive ? S().selected : EternalRunModifierId::None;
}

bool EternalRunModifierService::IsModifierRunActive() { return S().runActive && S().selected != EternalRunModifierId::None; }

engine::Event<EternalRunModifierId>& EternalRunModifierService::ModifierSelected() { return SelectedEvent(); }

void EternalRunModifierService::SetRunActive(bool active) { S().runActive = active; }

bool EternalRunModifierService::TrySelectModifier(EternalRunModifierId id) {
    S().selected = id;
    SelectedEvent().Raise(id);
    return true;
}

void EternalRunModifierService::SetDefinition(const EternalRunModifierDefinition& definition) {
    S().definitions[static_cast<int>(definition.Id)] = definition;
}

const EternalRunModifierDefinition& EternalRunModifierService::GetDefinition(EternalRunModifierId id) {
    auto& defs = S().definitions;
    auto it = defs.find(static_cast<int>(id));
    if (it != defs.end()) return it->second;
    auto none = defs.find(static_cast<int>(EternalRunModifierId::None));
    if (none != defs.end()) return none->second;
    static const EternalRunModifierDefinition neutral{};
    return neutral;
}

void EternalRunModifierService::NotifyWorldStarted() { S().worldStartedAt = engine::Time::timeAsDouble(); }

float EternalRunModifierService::SecondsInCurrentWorld() {
    return static_cast<float>(engine::Time::timeAsDouble() - S().worldStartedAt);
}

void EternalRunModifierService::SetKillStacks(int stacks) { S().killStacks = std::max(0, stacks); }
void EternalRunModifierService::SetMomentumStacks(int stacks) { S().momentumStacks = std::max(0, stacks); }
int EternalRunModifierService::MomentumStacks() { return S().momentumStacks; }

float EternalRunModifierService::GetArcherAttackSpeedMultiplier(float rawFireRate) {
    if (!IsModifierRunActive()) return 1.0f;
    float result = 1.0f;
    switch (S().selected) {
        case EternalRunModifierId::QuickStart:
            result = SecondsInCurrentWorld() < 10.0f ? 2.0f : 1.0f;
            break;
        case EternalRunModifierId::BloodMomentum:
            if (rawFireRate > 0.01f) {
                float b = rawFireRate * (1.0f + 0.02f * static_cast<float>(S().momentumStacks));
                if (b > 7.0f) b = 7.0f + 5.0f * (1.0f - std::exp(-0.45f * (b - 7.0f)));
                b = std::min(b, 12.0f);
                result = b / rawFireRate;
            }
            break;
        default:
            break;
    }
    return std::max(0.01f, result);
}

float EternalRunModifierService::GetArcherCriticalChanceCap() {
    return Active(EternalRunModifierId::SpellCritOverload) ? 0.25f : 1.0f;
}

float EternalRunModifierService::GetArcherRangeMultiplier() { return 1.0f; }

engine::BigDouble EternalRunModifierService::ApplySpellCrit(std::string_view sourceId, const engine::BigDouble& damage,
                                                            float archerCriticalChance, bool& isCritical) {
    isCritical = false;
    if (!(damage > engine::BigDouble::Zero) || !Active(EternalRunModifierId::SpellCritOverload)) return damage;
    if (!isSpellSource || !isSpellSource(sourceId)) return damage;
    float chance = std::min(archerCriticalChance, 0.25f);
    if (chance <= 0.0f || engine::Random::value() > chance) return damage;
    isCritical = true;
    return damage * 4.0;
}

float EternalRunModifierService::GetOutgoingDamageMultiplier(std::optional<float> enemyHealthRatio01, std::string_view) {
    if (!IsModifierRunActive()) return 1.0f;
    switch (S().selected) {
        case EternalRunModifierId::QuickStart:
            return SecondsInCurrentWorld() >= 10.0f ? 0.8f : 1.0f;
        case EternalRunModifierId::KillDamageRamp:
        case EternalRunModifierId::Slayer:
            return 1.0f + 0.01f * static_cast<float>(S().killStacks);
        case EternalRunModifierId::ExecutionProtocol: {
            if (!enemyHealthRatio01) return 1.0f;
            float ratio = *enemyHealthRatio01;
            if (ratio > 0.8f) return 2.0f;
            if (ratio < 0.3f) return 0.65f;
            return 1.0f;
        }
        default:
            return 1.0f;
    }
}

float EternalRunModifierService::GetEnemyHealthMultiplier(bool isBoss) {
    const auto& def = GetDefinition(GetSelectedModifierId());
    float m = std::max(0.01f, def.enemyHealthMultiplier);
    if (isBoss) m *= std::max(0.01f, def.bossHealthMultiplier);
    return m;
}

float EternalRunModifierService::GetEnemyMoveSpeedMultiplier() {
    return std::max(0.01f, GetDefinition(GetSelectedModifierId()).enemyMoveSpeedMultiplier);
}

float EternalRunModifierService::GetEnemyDamageMultiplier() {
    return std::max(0.01f, GetDefinition(GetSelectedModifierId()).enemyDamageMultiplier);
}

bool EternalRunModifierService::IsTwinThreatActive() {
    return IsModifierRunActive() && GetDefinition(S().selected).forcesTwinBosses;
}

float EternalRunModifierService::GetGoldRewardMultiplier() {
    if (!IsModifierRunActive()) return 1.0f;
    return GetDefinition(S().selected).goldRewardMultiplier;
}

namespace {
// Every gold reward takes the run modifiers' share (set when the program starts).
const bool goldRewardHooked = (GoldManager::goldRewardMultiplier = &EternalRunModifierService::GetGoldRewardMultiplier, true);
}  // namespace

bool EternalRunModifierService::IsPlayerInvulnerableWindowActive() {
    float phase = 0;
    return PhaseWindowPhase(phase) && phase < 2.0f;
}

float EternalRunModifierService::GetPlayerIncomingDamageMultiplier() {
    float phase = 0;
    return PhaseWindowPhase(phase) && phase >= 2.0f && phase < 4.0f ? 1.6f : 1.0f;
}

void EternalRunModifierService::OnPlayerHpDamageTaken() {
    if (Active(EternalRunModifierId::BloodMomentum)) S().momentumStacks = std::max(0, S().momentumStacks - 2);
}

void EternalRunModifierService::Reset() {
    S() = State{};
    SelectedEvent().Clear();
}
