#pragma once
// The eternal run's modifier: the catalogue, the run's saved choice with its three seeded
// offers and free rerolls, and the queries the field asks. Modifiers act only in the
// eternal slot while an eternal session is active; everywhere else every query answers
// as for None, whatever is stored.
//
//   EternalRunModifierService::EnsureOffersGenerated();            // a pending choice
//   for (const auto* d : EternalRunModifierService::GetCurrentOfferDefinitions()) ...
//   EternalRunModifierService::TryUseFreeRerollForOfferSlot(1);
//   EternalRunModifierService::TrySelectModifier(EternalRunModifierId::GoldRush);
//
// The offers and rerolls are drawn from the run seed of the spawn memory, so a reload or
// a restart shows the same cards. The activity guard and the chosen id are kept per
// frame; every save, selection and clear drops them at once.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/save/SaveSlot.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "eternal/EternalRunModifierDefinition.h"
#include "eternal/EternalRunModifierId.h"
#include "eternal/EternalRunModifierState.h"

// How a chain lightning strikes: each strike's share of the chain's damage, and
// whether the chain keeps its count (it never runs out of jumps).
struct ChainLightningConfig {
    float DamageFraction = 0.15f;
    bool NeverEnding = false;
};

class EternalRunModifierService {
public:
    static constexpr int32_t SchemaVersion = 1;
    static constexpr int OfferSlotCount = 3;

    // --- catalogue ---
    // The catalogue in its fixed order (the offer shuffle's input order).
    static const std::vector<EternalRunModifierDefinition>& DefinitionsOrdered();
    // The entry of the id; the None entry for an id without one. Never null.
    static const EternalRunModifierDefinition& GetDefinition(EternalRunModifierId id);
    static bool IsCatalogueKey(int32_t id);
    // Replaces (or adds) the lookup entry of definition.Id; the offer pool keeps its list.
    static void SetDefinition(const EternalRunModifierDefinition& definition);

    // --- guards ---
    // The eternal slot is current and a session is active (kept per frame and slot).
    static bool IsModifierActiveForCurrentRun();
    // Asked several times a frame by the field: outside the eternal slot, once a look found the
    // state whole and no modifier stated, the answer is None until the state is touched again.
    static EternalRunModifierId GetSelectedModifierId() {
        if (noneWhileSlot_ == static_cast<int>(SaveSlotManager::CurrentSlot())) return EternalRunModifierId::None;
        return LookUpSelectedModifierId();
    }
    static const EternalRunModifierDefinition& GetSelectedDefinition();
    static bool IsSelectionPending();
    static bool HasFinalizedSelection();

    // --- state ---
    static EternalRunModifierState& GetState();
    static void SetState(std::optional<EternalRunModifierState> state, bool save);
    static void LoadState(SaveSlot slot);
    static void SaveState();
    static EternalRunModifierState CreateDefaultStateForCurrentContext();
    static void EnsureRerollSlotState(EternalRunModifierState& state);
    static void InvalidateFrameCaches();
    static void InitializeForNewSession();
    static void Clear();

    // --- offers and choice ---
    static void EnsureOffersGenerated();
    static std::vector<const EternalRunModifierDefinition*> GetCurrentOfferDefinitions();
    static bool AreOfferIdsValid(const std::vector<int32_t>& offerIds);
    static EternalRunModifierId RollSingleOfferId(int rollIndex, int offerIndex, EternalRunModifierId previousId,
                                                  const std::vector<int32_t>* currentOfferIds);
    static int GetFreeRerollsRemainingForOfferSlot(int offerIndex);
    static int GetFreeRerollsRemaining();
    static bool IsFreeRerollAvailable() { return GetFreeRerollsRemaining() > 0; }
    static bool TryUseFreeRerollForOfferSlot(int offerIndex);
    static bool TryUseFreeReroll();
    static bool HasAnyRerolledOfferSlot(const EternalRunModifierState* state);
    // Ends a pending choice: a catalogue key is recorded, anything else as None.
    static bool TrySelectModifier(EternalRunModifierId id);
    // Raised once per successful selection with the recorded id.
    static engine::Event<EternalRunModifierId>& ModifierSelected();

    // --- per-world counters (the effects' own state, never saved) ---
    // The counters belong to one world of the run: a new world, a boss wave's start or end,
    // the revive panel, the way home and a resumed event restart its clock (scaled game time)
    // and empty the stacks. Outside a modifier run they are marked unused.
    static void ResetRuntimeStateForCurrentRun();
    static void OnBossWaveCompleted();
    // A removal that counts as a kill; bosses add no stacks.
    static void OnEnemyKilled(bool wasBoss);
    // Right after each spell is performed: Short Circuit costs the castle 5 % of its health.
    static void OnSpellCast();
    // Brings the counters to the current world and runs the timed effects once per frame.
    static void EnsureRuntimeStateUpToDate();
    static float GetElapsedSecondsInCurrentWorld();
    // The run's world (the saved one without a run), at least 1.
    static int GetCurrentWorldNumberSafe();
    static int KillStacks();
    static int MomentumStacks();
    static void SetKillStacks(int stacks);
    static void SetMomentumStacks(int stacks);
    // The scaled game clock the counters run on; tests set their own.
    static inline std::function<double()> gameClock;

    // --- queries the field asks ---
    // 0.15 + the eternal stat "chain_lightning_damage" (0.10 + it under ZeusLightning,
    // which also makes the chain never-ending), never below 0.
    static ChainLightningConfig GetChainLightningConfig();
    static float GetArcherAttackSpeedMultiplier(float rawFireRate);
    static float GetSpellCooldownMultiplier();
    static bool IsInfernalArrowsActive();
    // Extra charge slots of the eternal soul bank (the flask keeps them within its bars).
    static int GetSoulBankMaxSlotsBonus();
    static int GetSoulBankMaxSlotsMultiplier() { return 1; }
    static float GetArcherCriticalChanceCap();
    static float GetArcherRangeMultiplier();
    static engine::BigDouble ApplySpellCrit(std::string_view sourceId, const engine::BigDouble& damage,
                                            float archerCriticalChance, bool& isCritical);
    // A spell's hit: not the archer's own sources ("Arrow", "Split Arrow", "Burn", "Thorns",
    // a blank id), and a name the spell manager knows (through isSpellSource).
    static bool IsSpellDamageSource(std::string_view sourceId);
    // Whether a name is one of the player's spells (the spells fill this in).
    static inline std::function<bool(std::string_view sourceId)> isSpellSource;
    // The enemy is known by its health ratio (none: no enemy).
    static float GetOutgoingDamageMultiplier(std::optional<float> enemyHealthRatio01, std::string_view sourceId);
    static float GetEnemyHealthMultiplier(bool isBoss);
    static float GetEnemyMoveSpeedMultiplier();
    static float GetEnemyDamageMultiplier();
    // The planned counts of a wave: normal and big enemies, and elites (at least 0).
    static float GetTrashCountMultiplier();
    static float GetEliteRateMultiplier();
    static bool IsTwinThreatActive();
    static float GetGoldRewardMultiplier();
    // What an eternal boss's souls are multiplied by (never below 0).
    static float GetEternalSoulRewardMultiplier();
    static bool IsPlayerInvulnerableWindowActive();
    static float GetPlayerIncomingDamageMultiplier();
    static void OnPlayerHpDamageTaken();

    static void Reset();

private:
    static EternalRunModifierId LookUpSelectedModifierId();
    // The slot whose answer is None for sure (-1: none is); every touch of the state clears it.
    static inline int noneWhileSlot_ = -1;
};
