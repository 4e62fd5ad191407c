#pragma once
// The spell manager: the state and helpers behind the face in SpellManager.h. Included
// only by the spells' own sources (and their tests and benchmarks).
//
// Parts own the state; the body hands each what it needs per call and tells the rooms of
// their changes on the face's events:
//   SpellInventory.h     the player's copies and their record
//   SpellLoadouts.h      the active slots, the stored loadouts and the boss loadout
//   SpellSlotHolders.h   the slots pet passives hold
//   SpellPity.h          the draws' pity counters
//   SpellBonusTotals.h   the ledger's totals and the worn prefixes
//   SpellFieldObjects.h  the spell objects on the field and the field's templates
//   SpellEquipSelection.h  the spell screen's equip choices and its focused slot
//   SpellDrawShow.h      the draw panel, its pooled cards and the draw running on it
//   SpellDrawReveals.h   the draw panel's reveals (no state: the body is their host)
//   SpellCasts.h         the recharges running, where a slot's cast goes
//   SpellScreenViews.h   the grid with its choice, the upgrade-all button, the slot views
// Everything it saves belongs to the save slot it loaded; every write goes through
// EnsureActiveSaveSlotLoadedForWrite, which reloads first when another slot became current.
//
// The rest of the class is split by concern over several sources:
//   SpellManager.cpp             lifecycle, the write gate, the grid and its selection,
//                                the pet-held slots' hand-out, the ledger's sync and charges
//   SpellManagerLoadouts.cpp     equipping, switching, slot unlocks, recharges
//   SpellManagerDraws.cpp        paying, the draw routine, the roll
//   SpellManagerUpgrades.cpp     upgrades, card unlocks, the eternal pools, pings
//   SpellManagerCasting.cpp      casts, waits, cooldowns
//   SpellManagerCastKinds.cpp    each kind's effect on the field
//   SpellManagerLightning.cpp    strikes and chains
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/save/SaveChange.h"
#include "app/save/StoredList.h"
#include "app/save/SaveSlot.h"
#include "armory/DrawReveal.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "spells/Spell.h"
#include "spells/SpellBonusTotals.h"
#include "spells/SpellCasts.h"
#include "spells/SpellDrawReveals.h"
#include "spells/SpellDrawShow.h"
#include "spells/SpellEffect.h"
#include "spells/SpellEquipSelection.h"
#include "spells/SpellFieldObjects.h"
#include "spells/SpellInstance.h"
#include "spells/SpellInventory.h"
#include "spells/SpellLoadouts.h"
#include "spells/SpellManager.h"
#include "spells/SpellPity.h"
#include "spells/SpellRecords.h"
#include "spells/SpellScreenViews.h"
#include "spells/SpellSlotHolders.h"
#include "state/StatLedger.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class RectTransform;
class Transform;
}  // namespace engine
class SpellArmoryManager;
class SpellButton;
class SpellUIManager;

class SpellManagerBody final : public engine::Cloneable<SpellManagerBody, SpellManager>, public SpellDrawReveals::Host {
public:
    // Every spell manager is a SpellManagerBody: the face has no other implementation.
    static SpellManagerBody* Of(SpellManager* spells) { return static_cast<SpellManagerBody*>(spells); }
    static SpellManagerBody* Running() { return Of(Instance); }
    // Empties the face's hooks (each scene fills them again).
    static void ResetHooks() { hooks_ = {}; }

    static constexpr int StoredLoadoutCount = SpellLoadouts::StoredCount;
    static constexpr std::string_view BossLoadoutPrefKey = "SpellBossLoadoutIndex";
    static constexpr std::string_view FirstSpellForcedBoomerangDonePrefKey = "FirstSpellForcedBoomerangDone";
    static constexpr int NoOrder = 2147483647;

    using SpellDrawResult = SpellDrawReveals::DrawResult;
    // The staged reveal every draw panel shares (armory/DrawReveal.h).
    using HighRarityRevealDecision = SpellDrawReveals::Decision;
    using HighRarityRevealProfile = SpellDrawReveals::Profile;

    // --- the parts ---
    SpellInventory inventory;
    SpellLoadouts loadouts;
    SpellSlotHolders slotHolders;
    SpellPity pity;
    SpellBonusTotals bonuses;
    SpellFieldObjects fieldObjects;
    SpellEquipSelection selection;
    SpellDrawShow drawShow;
    SpellCasts casts;
    SpellScreenViews screen;

    const std::vector<SpellInstanceRef>& Inventory() const override { return inventory.Copies(); }
    const Slots& EquippedSlots() const override { return loadouts.Equipped(); }
    int LoadoutCount() const override { return static_cast<int>(loadouts.Stored().size()); }
    int CurrentLoadoutIndex() const override { return loadouts.Current(); }

    engine::Button* UpgradeButton() const override { return screen.UpgradeButton(); }
    SpellArmoryManager* SpellArmory() const override { return screen.Armory(); }
    const std::vector<engine::Ref<SpellButton>>& InventoryButtons() const override { return screen.Cards(); }

    // --- casting ---
    void SetChainLightning(engine::Ref<engine::GameObject> linkTemplate, int baseAmount) override {
        fieldObjects.SetChainLightning(std::move(linkTemplate), baseAmount);
    }
    void SetThornedInvulnerabilitySprite(std::string sprite) override { fieldObjects.SetThornedSprite(std::move(sprite)); }
    int GetBaseChainLightningAmount() const override { return std::max(0, fieldObjects.ChainBaseAmount()); }
    static constexpr float InfernalArrowsCooldownReductionPerBurnStack = 0.05f;
    static constexpr float InfernalArrowsMaxCooldownReductionPerSecond = 1.5f;

    // --- the worn prefixes' totals, derived again by SyncStats from the ledger's rows ---
    const SpellPrefixTotals& WornPrefixTotals() const override {
        SyncForRead();
        return bonuses.Prefixes();
    }

    static constexpr float ThornedBulwarkSourceRemovalTolerance = 0.01f;

    // --- events ---
    engine::Event<>& EquipSelectionChanged() { return selection.Changed(); }
    engine::Event<>& SpellChoiceChanged() { return screen.ChoiceChanged(); }
    engine::Event<>& CooldownsReset() { return casts.CooldownsReset(); }

    // --- inventory (records, write gate, grid, selection) ---
    void LoadSpellInventory();
    void SaveSpellInventory() override;
    bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason = {});
    void ReloadFromActiveSaveSlot() override;
    void PopulateSpellList();
    void ResetForPrestige() override;
    void SetSelectedSpell(const SpellRef& spell);
    void ClearSelectedSpell();
    void DeselectAllSpellButtons();
    SpellRef GetSelectedSpell() const override { return screen.Chosen(); }
    bool IsSpellSelected(const Spell* spell) const;
    void OnSpellButtonClicked(SpellButton* button);
    static bool SpellsMatch(const Spell* a, const Spell* b) { return SpellInventory::SpellsMatch(a, b); }
    bool IsSpellInInventory(const Spell* spell) const;
    int GetSpellDefinitionOrder(const Spell* spell) const;
    SpellRef GetSpellByName(std::string_view name) const override;
    // The inventory copy of that very asset; null when none.
    SpellInstanceRef FindInstance(const Spell* spell) const;
    SpellInstanceRef FindInstanceByName(std::string_view name) const override;

    // --- slots and loadouts ---
    void LoadAllLoadouts();
    void SaveAllLoadouts();
    void SwitchLoadout(int newIndex) override;
    void RestartCooldownsAfterLoadoutSwitch();
    void LoadBossLoadoutPreference();
    void SetBossLoadoutIndex(int newIndex) override;
    int BossLoadoutIndex() const override { return loadouts.Boss(); }
    bool IsCurrentLoadoutMarkedForBoss() const override;
    void HandleBossSpawned(int);
    void HandleBossFightEnded();
    void EquipSpell(const SpellInstanceRef& instance, int slot);
    void UnequipSpell(int slot);
    bool TryEquipSpellToFirstAvailableSlot(const Spell* spell);
    int GetFirstEmptyUnlockedSlotIndex() const;
    bool HasEmptyUnlockedSpellSlotForCurrentLoadout() const { return GetFirstEmptyUnlockedSlotIndex() >= 0; }
    int GetEquippedSlotIndex(const Spell* spell) const override;
    int FindSpellInEquippedSpells(const SpellInstance* instance) const;
    int GetTotalSlotCount() const { return ExpectedSlots; }
    bool IsSpellSlotUnlockedForDisplay(int slot) const override { return IsSlotOpen(slot); }
    int GetCurrentWorldNumber() const;
    bool IsBaseSlotUnlocked(int slot) const;
    // Open: the base unlock holds and no pet passive holds the slot.
    bool IsSlotOpen(int slot) const;
    int GetRequiredWorldNumberForSpellSlot(int slot) const;
    void StartSlotSelectionMode(const SpellRef& spell);
    void EquipSpellToSlot(int slot);
    void EndSlotSelectionMode();
    bool IsSelectingSlot() const { return selection.ChoosingSlot(); }
    void BeginSpellSelectionForSlot(int slot);
    bool TryEquipSpellToSelectedSlot(const Spell* spell);
    void CancelSpellSelectionForSlot();
    bool IsSelectingSpellForSlot() const { return selection.ChoosingSpell(); }
    int GetSelectingSpellForSlotIndex() const { return selection.SlotToFill(); }
    void SetFocusedArmorySlotIndex(int slot);
    void ClearFocusedArmorySlotIndex();
    int GetFocusedArmorySlotIndex() const { return selection.Focused(); }
    void NotifyEquipSelectionStateChanged() { selection.Changed().Raise(); }
    bool ClearSlotsAcrossAllLoadouts(const std::vector<int>& slots);
    void NotifyLoadoutChanged();

    // --- draws ---
    // Pays and starts a draw; true when it drew (false: no shard holder or too few shards).
    bool TryDrawSpells(int count, int cost) override;
    void ShowDrawPanel();
    void DrawSpells(int count);
    std::optional<SpellDrawResult> GetRandomSpellResult(const std::vector<SpellRarity>& unlockedRarities);
    SpellRef GetRandomSpell(const std::vector<SpellRarity>& unlockedRarities) override;
    void AddSpellToInventory(const SpellRef& spell) override;
    // The pity counters saved, when the tuning keeps them and the save slot is the one loaded.
    void SavePityCounters();
    bool IsFirstSpellForcedBoomerangDone() const;
    void SetFirstSpellForcedBoomerangDone();
    void SaveSpellSummonQuestProgress();
    bool IsDrawing() const { return drawShow.Running(); }

    // --- upgrades ---
    static bool IsUpgradable(const SpellInstance* instance) { return SpellInventory::IsUpgradable(instance); }
    void UpgradeSpells();
    static int GetLevelChargeBonus(const SpellInstance* instance, int level);
    static void ApplyLevelChargeBonusDelta(SpellInstance* instance, int oldBonus, int newBonus);
    void PlayUpgradeAllRewardReveal(const std::vector<SpellRef>& raised);
    void CheckUpgradeAllButtonInteractable();
    bool UnlockSpellFromCard(std::string_view name) override;
    bool UnlockSpellFromCard(const SpellRef& spell) override;
    bool UpgradeSpellFromStone(std::string_view name, bool toNextBreakpoint = false) override;
    bool IsSpellUnlocked(const Spell* spell) const override;
    bool IsSpellUnlocked(std::string_view name) const override;
    int GetSpellLevel(std::string_view name) const override;
    bool AreAllSpellsUnlocked() const;
    std::vector<SpellRef> GetEternalOfferSpells() const override;
    std::vector<SpellRef> GetLegendarySpellsForEternal() const { return GetEternalOfferSpells(); }
    std::vector<SpellRef> GetEternalActiveSpells() const override;
    int GetEternalActiveSlotCount() const override;
    SpellRef GetRandomEternalUnlockCandidate(const std::vector<SpellRef>* preferred = nullptr) const override;
    SpellRef GetRandomEternalUpgradeCandidate(const std::vector<SpellRef>* preferred = nullptr) const override;
    SpellRef GetRandomSpellForEternalCard() const;
    bool TryAutoEquipUnlockedSpell(const Spell* spell) override;
    void AutoEquipUnlockedEternalSpells() override;
    void RefreshSpellArmoryActionPings();
    bool HasUpgradableSpell() const;
    bool HasUnequippedEquippableSpellForCurrentLoadout() const;
    bool ShouldPingArmorySpellSlot(int slot) const;

    // --- draw panel and reveal (the cards SpellDrawShow's, the reveals SpellDrawReveals') ---
    void SetupDrawButtonPool() { drawShow.SetupPool(Tuning()); }
    engine::GameObject* AcquireDrawButtonGO() { return drawShow.AcquireCard(); }
    void ClearDrawList() { drawShow.ClearList(); }
    void DisplaySpellInstantly(const SpellRef& spell) { SpellDrawReveals::DisplaySpellInstantly(*this, spell); }
    static bool IsHighRarity(SpellRarity r) { return SpellDrawReveals::IsHighRarity(r); }
    // The shared count-up's host calls.
    std::shared_ptr<engine::AudioClip> RevealClip(const Spell*) const { return drawShow.Sound(); }
    bool PlaysSpawnEffect(const SpellButton* card, const Spell* spell) const {
        return SpellDrawReveals::PlaysSpawnEffect(Tuning(), card, spell);
    }
    void ApplyDrawItemFocus(SpellButton* focused, float dimmedAlpha, float focusScale) {
        drawShow.ApplyFocus(focused, dimmedAlpha, focusScale);
    }
    void ResetDrawItemFocus() { drawShow.ResetFocus(); }
    bool TryForceCompleteHighRarityReveal(SpellButton* card, const Spell* spell) {
        return SpellDrawReveals::TryForceComplete(*this, card, spell);
    }
    engine::Routine WaitForSecondsSkippable(float duration, engine::Ref<SpellButton> card, SpellRef spell) {
        return SpellDrawReveals::WaitForSecondsSkippable(*this, duration, std::move(card), std::move(spell));
    }
    // Skips a running draw, else closes the panel.
    void HandlePanelClose() { drawShow.HandleClose(); }
    void CloseDrawPanel() { drawShow.ClosePanel(); }
    void ForceCurrentDrawPresentationToFinalState() { drawShow.ForceFinalState(); }
    // The cards of the draw panel, in list order.
    std::vector<SpellButton*> DrawListCards() const { return drawShow.Cards(); }
    // --- SpellDrawReveals::Host ---
    const SpellTuning& RevealTuning() const override { return Tuning(); }
    SpellDrawShow& Show() override { return drawShow; }
    SpellInstanceRef CopyOf(const Spell* spell) const override { return FindInstance(spell); }
    void BindCard(SpellButton& card) override;
    void PlayOneSoundFor(bool legendary, bool upgradable, bool isNew) override;
    engine::Routine CountUpReveal(engine::Ref<SpellButton> card, SpellRef spell, HighRarityRevealDecision decision,
                                  HighRarityRevealProfile profile) override;

    // A game scene's views (and its slot views) join the manager that survives the load.
    void BindScene();

    // --- casting ---
    // Where a slot press and auto-cast send their cast (SpellCasts::SlotCastRoute; empty: here).
    void RequestSlotCast(int slot);
    void CastEquippedSpell(int slotIndex);
    void CastSpellByInstance(const SpellInstanceRef& instance);
    void StartCasting(const SpellInstanceRef& instance);
    void PerformSpellCast(const SpellInstanceRef& instance);
    // A pet passive holds the slot.
    bool IsSlotExternallyLocked(int slot) const;
    engine::Routine WaitForArcherTargetAndCast(SpellInstanceRef instance);
    engine::Routine WaitForMissingHealthAndCast(SpellInstanceRef instance);
    engine::Routine WaitForEnemiesAndLockout(SpellInstanceRef instance);

    bool HasReadyArcherTarget() const;
    bool AreEnemiesInRange() const;
    bool TryActivateReactiveDefense() override;
    void ResetAllCooldowns() override;
    void ReduceAllSpellCooldowns(float seconds);
    void ApplyInfernalArrowsCooldownReduction(float frameSeconds);
    int GetActiveBurnStackCountForInfernalArrows() const;
    // procChance in whole percent: a hit cuts 20 % off the remaining cooldown
    // of one damage spell still cooling down.
    void TryReduceRandomSpellCooldown(float procChance) override;
    void Register(FieldKind kind, engine::GameObject* object) override { fieldObjects.Register(kind, object); }
    void Unregister(FieldKind kind, engine::GameObject* object) override { fieldObjects.Unregister(kind, object); }
    const std::vector<engine::Ref<engine::GameObject>>& Tracked(FieldKind kind) const override {
        return fieldObjects.Tracked(kind);
    }
    void ClearAllTrackedProjectiles() override { fieldObjects.ClearProjectiles(); }
    void ClearLightningStrikes() override { fieldObjects.ClearLightningStrikes(); }

    // --- cast kinds ---
    engine::Transform* GetPriorityEnemy(float radius) const;
    void CastHealingSpell(const SpellInstanceRef& instance);
    void CastBoomerangSpell(const SpellInstanceRef& instance);
    void ApplyPiercingArrowArmorPenHook() {}
    float GetPiercingArrowArmorPen(int level) const override { return SpellBonusTotals::PiercingArrowArmorPen(Ledger(), level); }
    engine::Transform* ResolveWorldParent() const override;
    void EnsureSpellObjectParentedToWorld(engine::GameObject* object) const;
    // The template's copy at the point under the field's world; none without a template.
    engine::GameObject* SpawnEffect(engine::GameObject* templ, engine::Vector3 position) const;
    struct NamedPool {
        std::string_view tag;
        int prewarm = 0;       // without the template's PooledId
        int leastPrewarm = 0;  // with it
    };
    engine::GameObject* SpawnFromNamedPool(engine::GameObject* templ, const NamedPool& kind, engine::Vector3 position) const;
    // Every effect component of the object gets the launch; false when it has none.
    static bool LaunchEffect(engine::GameObject* object, const SpellEffectLaunch& launch);
    SpellEffectLaunch MakeLaunch(const SpellInstanceRef& instance) const;

    // --- lightning ---
    // A relay point starts the bolt there after the pause; retargeting lets it pick
    // another enemy when the first is gone by then (pets ask for both).
    bool SpawnLightningStrike(const SpellInstanceRef& source, engine::Transform* forcedTarget, bool requireExactTarget,
                              float externalDamageMultiplier, std::optional<engine::Vector3> relayPoint = std::nullopt,
                              float relayPauseSeconds = 0, bool retargetOnImpactLoss = false);
    float GetLightningSearchRange(float fallback) const;
    engine::Transform* ResolveLightningTarget(engine::Transform* forced) const override;
    bool TryCastExternalLightningAtTarget(engine::Transform* forcedTarget, int fallbackLevel, bool requireExactTarget,
                                          float externalDamageMultiplier,
                                          std::optional<engine::Vector3> relayPoint = std::nullopt,
                                          float relayPauseSeconds = 0, bool retargetOnImpactLoss = false) override;
    SpellInstanceRef CreateTransientSpellInstance(const SpellRef& spell, int level) const;
    float GetExternalLightningBaseDamagePercent(int fallbackLevel) const override;
    void TriggerChainLightningFrom(engine::Transform* start, const engine::BigDouble& baseDamage,
                                   const SpellInstance* source) override;

    // --- damage, cooldown and bonus sources (built by the totals part, SpellBonusTotals) ---
    // The terms (the cards', pets' and tree's haste, damage, cooldown and charges, the worn
    // prefixes) come from the stat ledger (written through state/SpellStats.h); SyncStats
    // derives the totals again when its version moved, and the reads below sync first.
    void SyncStats() override;
    float GetFinalCooldown(const SpellInstance& instance) const {
        if (!instance.spell) return 0;
        SyncForRead();
        return bonuses.FinalCooldown(Ledger(), instance);
    }
    float GetFinalDamagePercent(const SpellInstance& instance) const {
        if (!instance.spell || !instance.spell->isDamageSpell) return 0;
        SyncForRead();
        return bonuses.FinalDamagePercent(Ledger(), instance);
    }
    engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance) const override;
    // The same with the archer's hit given (the arrows' freezing blast).
    engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance,
                                                const engine::BigDouble& archerHit) const override {
        if (!instance.spell) return engine::BigDouble::Zero;
        SyncForRead();
        return bonuses.FinalDamage(Ledger(), instance, archerHit);
    }
    std::string GetSpellIconByName(std::string_view name) const override;
    float TotalAbilityHaste() const { return SyncForRead(), bonuses.Haste(); }
    // The cards' extra charges of one spell.
    int GetTrackedSingleSpellExtraChargeCount(std::string_view name) const {
        return SpellBonusTotals::SingleSpellExtraCharges(Ledger(), name);
    }
    int GetBaseMaxChargesForSpellInstance(const SpellInstance* instance) const { return bonuses.BaseMaxCharges(instance); }
    void RecalculateSpellMaxChargesFromTrackedBonuses();
    void UpdateFireTrapChargesFromSkillTree();
    int GetTotalMeteorCount() const { return SyncForRead(), bonuses.MeteorCount(); }
    int GetTotalBoomerangExtraBounces() const { return SyncForRead(), bonuses.TotalBoomerangBounces(Ledger()); }
    float GetBoomerangMomentumBonus() const { return SpellBonusTotals::EternalBoomerangMomentum(Ledger()); }
    float GetBlackHoleRadiusBonusFromEternalStats() const { return SpellBonusTotals::EternalBlackHoleRadius(Ledger()); }
    float GetBlackHolePulseDamageBonusFromEternalStats() const {
        return SpellBonusTotals::EternalBlackHolePulseDamage(Ledger());
    }
    int GetTotalChainLightningExtraChains() const override {
        return SyncForRead(), bonuses.TotalChainLightningChains(Ledger());
    }
    float GetEffectiveTornadoSlowPercent() const override { return SyncForRead(), bonuses.TornadoSlowPercent(); }
    float GetTornadoSlowSpeedMultiplier() const override { return SyncForRead(), bonuses.TornadoSlowSpeedMultiplier(); }
    bool HasTornadoLiftAffix() const override { return SyncForRead(), bonuses.HasTornadoLift(); }
    float GetTornadoLiftDuration() const override { return SyncForRead(), bonuses.TornadoLiftDuration(); }
    // 1 - slow % / 100, clamped to 0.1..1.
    float GetEnemyAttackSpeedMultiplier() const override { return SyncForRead(), bonuses.EnemyAttackSpeedMultiplier(); }
    float GetGlobalArmorPenDecimal() const override { return SyncForRead(), bonuses.ArmorPenDecimal(); }
    // The global spell damage bonus in whole percents.
    float TotalSpellDamageGlobal() const override {
        SyncForRead();
        return bonuses.DamageGlobal();
    }

    // --- pet-held slots ---
    bool AcquireExternalRightmostSlotLock(const void* holder, engine::Component* life = nullptr) override;
    void ReleaseExternalSlotLock(const void* holder) override;
    void SetExternalSlotLockIcon(const void* holder, std::string sprite) override;
    // The icon of the holder of a pet-held slot; empty when no holder named one.
    std::string ExternalSlotLockIcon(int slot) const;
    void EnsureExternalSlotLocksCurrent(bool force);
    bool SlotIsUnlocked(int slot) const { return IsSlotOpen(slot); }
    int GetEternalMaxActiveSpellSlots() const override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    struct ShownFlags {
        bool legendary = false, upgradable = false, isNew = false;
    };
    engine::Routine DrawSpellsRoutine(int count, int costShare, MyGame::SaveChange change);
    void NoteShown(const SpellRef& spell, ShownFlags& flags) const;
    engine::Routine RechargeSpellRoutine(SpellInstanceRef instance);
    engine::Routine RefreshSpellArmoryActionPingsNextFrame();
    engine::Routine SpawnMeteorsRoutine(SpellInstanceRef instance);
    engine::Routine CardBarrageRoutine(SpellInstanceRef instance);
    engine::Routine FirePiercingArrowEchoes(SpellInstanceRef instance);
    engine::Routine DespawnAfter(engine::Ref<engine::GameObject> object, float seconds);
    static void EndInvulnerabilityLook(engine::GameObject* effect, std::string sprite, float seconds);
    void ReevaluateExternalSlotLocks();
    float WaitInterval() const;
    void StartRecharge(const SpellInstanceRef& instance);
    void StopAllRecharges();
    void WireSceneButtons();

    engine::SubscriptionSet sceneWiring_;
    void SyncForRead() const { const_cast<SpellManagerBody*>(this)->SyncStats(); }
    static const StatLedger& Ledger() { return StatLedger::Game(); }
    engine::Subscription bossSpawnedSub_, bossEndedSub_, worldSub_, slotSub_;
};
