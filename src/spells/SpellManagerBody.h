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
//   SpellCasts.h         the recharges running, where a slot's cast goes
//   SpellScreenViews.h   the grid with its choice, the upgrade-all button, the slot views
// The rules that work on them have no state of their own: the body is their Host, handed
// on each call, and runs their routines:
//   SpellEquipping.h     the loadouts' flows, equipping, open slots, the selection modes
//   SpellDraws.h         paying, the draw routine, the roll (the reveals' host too)
//   SpellDrawReveals.h   the draw panel's reveals
//   SpellUpgrades.h      upgrades, card unlocks, the eternal pool, pings
//   SpellCasting.h       casts, waits, recharges, cooldowns
//   SpellCastKinds.h     each kind's effect on the field
//   SpellLightning.h     strikes and chains
// Everything it saves belongs to the save slot it loaded; every write goes through
// EnsureActiveSaveSlotLoadedForWrite, which reloads first when another slot became current.
// The body's own source, SpellManager.cpp, holds its life, the write gate, the grid and its
// selection, the pet-held slots' hand-out and the ledger's sync with the charges it recounts.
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
#include "spells/SpellCastKinds.h"
#include "spells/SpellCasting.h"
#include "spells/SpellCasts.h"
#include "spells/SpellDrawReveals.h"
#include "spells/SpellDrawShow.h"
#include "spells/SpellDraws.h"
#include "spells/SpellEffect.h"
#include "spells/SpellEquipSelection.h"
#include "spells/SpellEquipping.h"
#include "spells/SpellFieldObjects.h"
#include "spells/SpellInstance.h"
#include "spells/SpellInventory.h"
#include "spells/SpellLightning.h"
#include "spells/SpellLoadouts.h"
#include "spells/SpellManager.h"
#include "spells/SpellPity.h"
#include "spells/SpellRecords.h"
#include "spells/SpellScreenViews.h"
#include "spells/SpellSlotHolders.h"
#include "spells/SpellUpgrades.h"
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

class SpellManagerBody final : public engine::Cloneable<SpellManagerBody, SpellManager>,
                               public SpellDraws::Host,
                               public SpellCastKinds::Host,
                               public SpellCasting::Host,
                               public SpellLightning::Host,
                               public SpellUpgrades::Host,
                               public SpellEquipping::Host {
public:
    // Every spell manager is a SpellManagerBody: the face has no other implementation.
    static SpellManagerBody* Of(SpellManager* spells) { return static_cast<SpellManagerBody*>(spells); }
    static SpellManagerBody* Running() { return Of(Instance); }
    // Empties the face's hooks (each scene fills them again).
    static void ResetHooks() { hooks_ = {}; }

    static constexpr int StoredLoadoutCount = SpellLoadouts::StoredCount;
    static constexpr std::string_view BossLoadoutPrefKey = "SpellBossLoadoutIndex";
    static constexpr std::string_view FirstSpellForcedBoomerangDonePrefKey = "FirstSpellForcedBoomerangDone";
    static constexpr int NoOrder = SpellUpgrades::NoOrder;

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
    bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason = {}) override;
    void ReloadFromActiveSaveSlot() override;
    void PopulateSpellList() override;
    void ResetForPrestige() override;
    void SetSelectedSpell(const SpellRef& spell);
    void ClearSelectedSpell();
    void DeselectAllSpellButtons();
    SpellRef GetSelectedSpell() const override { return screen.Chosen(); }
    bool IsSpellSelected(const Spell* spell) const;
    void OnSpellButtonClicked(SpellButton* button);
    static bool SpellsMatch(const Spell* a, const Spell* b) { return SpellInventory::SpellsMatch(a, b); }
    bool IsSpellInInventory(const Spell* spell) const;
    int GetSpellDefinitionOrder(const Spell* spell) const override;
    SpellRef GetSpellByName(std::string_view name) const override;
    // The inventory copy of that very asset; null when none.
    SpellInstanceRef FindInstance(const Spell* spell) const;
    SpellInstanceRef FindInstanceByName(std::string_view name) const override;

    // --- slots and loadouts (SpellEquipping) ---
    void LoadAllLoadouts() { SpellEquipping::LoadAll(*this); }
    void SaveAllLoadouts() { SpellEquipping::SaveAll(*this); }
    void SwitchLoadout(int newIndex) override { SpellEquipping::Switch(*this, newIndex); }
    void RestartCooldownsAfterLoadoutSwitch() override { SpellCasting::RestartCooldownsAfterLoadoutSwitch(*this); }
    void LoadBossLoadoutPreference() { loadouts.LoadBossMark(); }
    void SetBossLoadoutIndex(int newIndex) override { SpellEquipping::SetBoss(*this, newIndex); }
    int BossLoadoutIndex() const override { return loadouts.Boss(); }
    bool IsCurrentLoadoutMarkedForBoss() const override { return loadouts.IsCurrentMarkedForBoss(); }
    void HandleBossSpawned(int) { SpellEquipping::HandleBossSpawned(*this); }
    void HandleBossFightEnded() { SpellEquipping::HandleBossFightEnded(*this); }
    void EquipSpell(const SpellInstanceRef& instance, int slot) { SpellEquipping::Equip(*this, instance, slot); }
    void UnequipSpell(int slot) { SpellEquipping::Unequip(*this, slot); }
    bool TryEquipSpellToFirstAvailableSlot(const Spell* spell) override {
        return SpellEquipping::TryEquipToFirstAvailableSlot(*this, spell);
    }
    int GetFirstEmptyUnlockedSlotIndex() const override { return SpellEquipping::FirstEmptyOpenSlot(*this); }
    bool HasEmptyUnlockedSpellSlotForCurrentLoadout() const { return GetFirstEmptyUnlockedSlotIndex() >= 0; }
    int GetEquippedSlotIndex(const Spell* spell) const override { return loadouts.SlotOf(spell); }
    int FindSpellInEquippedSpells(const SpellInstance* instance) const {
        return instance ? loadouts.SlotOfAsset(instance->spell.get()) : -1;
    }
    int GetTotalSlotCount() const { return ExpectedSlots; }
    bool IsSpellSlotUnlockedForDisplay(int slot) const override { return IsSlotOpen(slot); }
    int GetCurrentWorldNumber() const { return SpellEquipping::WorldNumber(); }
    bool IsBaseSlotUnlocked(int slot) const { return SpellEquipping::IsBaseSlotUnlocked(*this, slot); }
    // Open: the base unlock holds and no pet passive holds the slot.
    bool IsSlotOpen(int slot) const override { return SpellEquipping::IsSlotOpen(*this, slot); }
    int GetRequiredWorldNumberForSpellSlot(int slot) const { return SpellEquipping::RequiredWorld(*this, slot); }
    void StartSlotSelectionMode(const SpellRef& spell) { SpellEquipping::StartSlotSelection(*this, spell); }
    void EquipSpellToSlot(int slot) { SpellEquipping::EquipToSlot(*this, slot); }
    void EndSlotSelectionMode() { SpellEquipping::EndSlotSelection(*this); }
    bool IsSelectingSlot() const { return selection.ChoosingSlot(); }
    void BeginSpellSelectionForSlot(int slot) { SpellEquipping::BeginSpellSelectionForSlot(*this, slot); }
    bool TryEquipSpellToSelectedSlot(const Spell* spell) { return SpellEquipping::TryEquipToSelectedSlot(*this, spell); }
    void CancelSpellSelectionForSlot() { SpellEquipping::CancelSpellSelectionForSlot(*this); }
    bool IsSelectingSpellForSlot() const { return selection.ChoosingSpell(); }
    int GetSelectingSpellForSlotIndex() const { return selection.SlotToFill(); }
    void SetFocusedArmorySlotIndex(int slot) { SpellEquipping::SetFocused(*this, slot); }
    void ClearFocusedArmorySlotIndex() { SpellEquipping::ClearFocused(*this); }
    int GetFocusedArmorySlotIndex() const { return selection.Focused(); }
    void NotifyEquipSelectionStateChanged() { selection.Changed().Raise(); }
    bool ClearSlotsAcrossAllLoadouts(const std::vector<int>& slots) { return loadouts.ClearSlots(slots); }
    void NotifyLoadoutChanged() { SpellEquipping::NotifyLoadoutChanged(*this); }
    // --- SpellEquipping::Host ---
    SpellLoadouts& LoadoutPart() override { return loadouts; }
    const SpellLoadouts& LoadoutPart() const override { return loadouts; }
    SpellEquipSelection& SelectionPart() override { return selection; }
    void StartRecharge(const SpellInstanceRef& instance) override { SpellCasting::StartRecharge(*this, instance); }

    // --- draws (SpellDraws) ---
    // Pays and starts a draw; true when it drew (false: no shard holder or too few shards).
    bool TryDrawSpells(int count, int cost) override { return SpellDraws::TryDraw(*this, count, cost); }
    void ShowDrawPanel() { drawShow.ShowPanel(); }
    void DrawSpells(int count) { SpellDraws::Draw(*this, count); }
    std::optional<SpellDrawResult> GetRandomSpellResult(const std::vector<SpellRarity>& unlockedRarities) {
        return SpellDraws::RandomResult(*this, unlockedRarities);
    }
    SpellRef GetRandomSpell(const std::vector<SpellRarity>& unlockedRarities) override {
        return SpellDraws::RandomSpell(*this, unlockedRarities);
    }
    void AddSpellToInventory(const SpellRef& spell) override { SpellDraws::AddToInventory(*this, spell); }
    // The pity counters saved, when the tuning keeps them and the save slot is the one loaded.
    void SavePityCounters() { SpellDraws::SavePity(*this); }
    bool IsFirstSpellForcedBoomerangDone() const { return SpellDraws::FirstBoomerangDone(); }
    void SetFirstSpellForcedBoomerangDone() { SpellDraws::SetFirstBoomerangDone(*this); }
    void SaveSpellSummonQuestProgress() { SpellDraws::SaveSummonQuestProgress(); }
    bool IsDrawing() const { return drawShow.Running(); }

    // --- upgrades, card unlocks, the eternal pool, pings (SpellUpgrades) ---
    static bool IsUpgradable(const SpellInstance* instance) { return SpellInventory::IsUpgradable(instance); }
    void UpgradeSpells() { SpellUpgrades::UpgradeAll(*this); }
    void CheckUpgradeAllButtonInteractable() { SpellUpgrades::CheckUpgradeAllButtonInteractable(*this); }
    bool UnlockSpellFromCard(std::string_view name) override { return SpellUpgrades::UnlockFromCard(*this, name); }
    bool UnlockSpellFromCard(const SpellRef& spell) override { return SpellUpgrades::UnlockFromCard(*this, spell); }
    bool UpgradeSpellFromStone(std::string_view name, bool toNextBreakpoint = false) override {
        return SpellUpgrades::UpgradeFromStone(*this, name, toNextBreakpoint);
    }
    bool IsSpellUnlocked(const Spell* spell) const override { return SpellUpgrades::IsUnlocked(*this, spell); }
    bool IsSpellUnlocked(std::string_view name) const override { return SpellUpgrades::IsUnlocked(*this, name); }
    int GetSpellLevel(std::string_view name) const override { return SpellUpgrades::Level(*this, name); }
    std::vector<SpellRef> GetEternalOfferSpells() const override { return SpellUpgrades::EternalOfferSpells(*this); }
    std::vector<SpellRef> GetEternalActiveSpells() const override { return SpellUpgrades::EternalActiveSpells(*this); }
    int GetEternalActiveSlotCount() const override { return SpellUpgrades::EternalActiveSlotCount(*this); }
    SpellRef GetRandomEternalUnlockCandidate(const std::vector<SpellRef>* preferred = nullptr) const override {
        return SpellUpgrades::RandomEternalUnlockCandidate(*this, preferred);
    }
    SpellRef GetRandomEternalUpgradeCandidate(const std::vector<SpellRef>* preferred = nullptr) const override {
        return SpellUpgrades::RandomEternalUpgradeCandidate(*this, preferred);
    }
    bool TryAutoEquipUnlockedSpell(const Spell* spell) override { return SpellUpgrades::TryAutoEquipUnlocked(*this, spell); }
    void AutoEquipUnlockedEternalSpells() override { SpellUpgrades::AutoEquipUnlockedEternalSpells(*this); }
    void RefreshSpellArmoryActionPings() override { SpellUpgrades::RefreshArmoryPings(*this); }
    bool ShouldPingArmorySpellSlot(int slot) const { return SpellUpgrades::ShouldPingArmorySpellSlot(*this, slot); }
    // --- SpellUpgrades::Host ---
    const std::vector<SpellRef>& Catalogue() const override { return Tuning().spells; }
    const SpellSlotHolders& SlotHolderPart() const override { return slotHolders; }
    SpellScreenViews& Screen() override { return screen; }
    const SpellScreenViews& Screen() const override { return screen; }
    SpellDrawReveals::Host& Reveals() override { return *this; }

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
    void PlayOneSoundFor(bool legendary, bool upgradable, bool isNew) override {
        SpellDraws::PlayOneSoundFor(drawShow, legendary, upgradable, isNew);
    }
    // --- SpellDraws::Host ---
    SpellInventory& InventoryPart() override { return inventory; }
    SpellPity& Pity() override { return pity; }
    engine::Routine CountUpReveal(engine::Ref<SpellButton> card, SpellRef spell, HighRarityRevealDecision decision,
                                  HighRarityRevealProfile profile) override;

    // A game scene's views (and its slot views) join the manager that survives the load.
    void BindScene();

    // --- casting (SpellCasting) ---
    // Where a slot press and auto-cast send their cast (SpellCasts::SlotCastRoute; empty: here).
    void RequestSlotCast(int slot) { SpellCasting::RequestSlotCast(*this, slot); }
    void CastEquippedSpell(int slotIndex) { SpellCasting::CastEquipped(*this, slotIndex); }
    // A pet passive holds the slot.
    bool IsSlotExternallyLocked(int slot) const override;
    bool TryActivateReactiveDefense() override { return SpellCasting::TryActivateReactiveDefense(*this); }
    void ResetAllCooldowns() override { SpellCasting::ResetAllCooldowns(*this); }
    // procChance in whole percent: a hit cuts 20 % off the remaining cooldown
    // of one damage spell still cooling down.
    void TryReduceRandomSpellCooldown(float procChance) override;
    // --- SpellCasting::Host ---
    const SpellTuning& CastTuning() const override { return Tuning(); }
    SpellCasts& Casts() override { return casts; }
    engine::Component& RoutineRunner() override { return *this; }
    void Register(FieldKind kind, engine::GameObject* object) override { fieldObjects.Register(kind, object); }
    void Unregister(FieldKind kind, engine::GameObject* object) override { fieldObjects.Unregister(kind, object); }
    const std::vector<engine::Ref<engine::GameObject>>& Tracked(FieldKind kind) const override {
        return fieldObjects.Tracked(kind);
    }
    void ClearAllTrackedProjectiles() override { fieldObjects.ClearProjectiles(); }
    void ClearLightningStrikes() override { fieldObjects.ClearLightningStrikes(); }

    // --- cast kinds (SpellCastKinds) ---
    void PerformSpellCast(const SpellInstanceRef& instance) override { SpellCastKinds::Perform(*this, instance); }
    float GetPiercingArrowArmorPen(int level) const override { return SpellBonusTotals::PiercingArrowArmorPen(Ledger(), level); }
    engine::Transform* ResolveWorldParent() const override { return SpellCastKinds::WorldParent(); }
    // --- SpellCastKinds::Host and SpellLightning::Host ---
    const SpellPrefixTotals& CastPrefixes() const override { return bonuses.Prefixes(); }
    const std::string& ThornedShieldSprite() const override { return fieldObjects.ThornedSprite(); }
    void StrikeLightning(const SpellInstanceRef& instance) override { SpellLightning::SpawnStrike(*this, instance, nullptr, false, 1); }
    engine::RoutineHandle RunRoutine(engine::Routine routine) override { return StartRoutine(std::move(routine)); }
    SpellEffectLaunch MakeLaunch(const SpellInstanceRef& instance) const override {
        return SpellCastKinds::MakeLaunch(*this, instance);
    }
    engine::GameObject* ChainLinkTemplate() const override { return fieldObjects.ChainLinkTemplate(); }

    // --- lightning (SpellLightning) ---
    float GetLightningSearchRange(float fallback) const { return SpellLightning::SearchRange(*this, fallback); }
    engine::Transform* ResolveLightningTarget(engine::Transform* forced) const override {
        return SpellLightning::ResolveTarget(*this, forced);
    }
    bool TryCastExternalLightningAtTarget(engine::Transform* forcedTarget, int fallbackLevel, bool requireExactTarget,
                                          float externalDamageMultiplier,
                                          std::optional<engine::Vector3> relayPoint = std::nullopt,
                                          float relayPauseSeconds = 0, bool retargetOnImpactLoss = false) override {
        return SpellLightning::TryCastExternal(*this, forcedTarget, fallbackLevel, requireExactTarget,
                                               externalDamageMultiplier, relayPoint, relayPauseSeconds,
                                               retargetOnImpactLoss);
    }
    float GetExternalLightningBaseDamagePercent(int fallbackLevel) const override {
        return SpellLightning::ExternalBaseDamagePercent(*this, fallbackLevel);
    }
    void TriggerChainLightningFrom(engine::Transform* start, const engine::BigDouble& baseDamage,
                                   const SpellInstance* source) override {
        SpellLightning::TriggerChainFrom(*this, start, baseDamage, source);
    }

    // --- damage, cooldown and bonus sources (built by the totals part, SpellBonusTotals) ---
    // The terms (the cards', pets' and tree's haste, damage, cooldown and charges, the worn
    // prefixes) come from the stat ledger (written through state/SpellStats.h); SyncStats
    // derives the totals again when its version moved, and the reads below sync first.
    void SyncStats() override;
    float GetFinalCooldown(const SpellInstance& instance) const override {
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
    int GetBaseMaxChargesForSpellInstance(const SpellInstance* instance) const override { return bonuses.BaseMaxCharges(instance); }
    void RecalculateSpellMaxChargesFromTrackedBonuses();
    void UpdateFireTrapChargesFromSkillTree();
    int GetTotalMeteorCount() const override { return SyncForRead(), bonuses.MeteorCount(); }
    int GetTotalBoomerangExtraBounces() const override { return SyncForRead(), bonuses.TotalBoomerangBounces(Ledger()); }
    float GetBoomerangMomentumBonus() const override { return SpellBonusTotals::EternalBoomerangMomentum(Ledger()); }
    float GetBlackHoleRadiusBonusFromEternalStats() const override { return SpellBonusTotals::EternalBlackHoleRadius(Ledger()); }
    float GetBlackHolePulseDamageBonusFromEternalStats() const override {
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
    // True when EnsureExternalSlotLocksCurrent(false) would do nothing now.
    bool ExternalSlotLocksCurrent() const;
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
    void ReevaluateExternalSlotLocks();
    void StopAllRecharges() { SpellCasting::StopAllRecharges(*this); }
    void WireSceneButtons();

    engine::SubscriptionSet sceneWiring_;
    void SyncForRead() const { const_cast<SpellManagerBody*>(this)->SyncStats(); }
    static const StatLedger& Ledger() { return StatLedger::Game(); }
    engine::Subscription bossSpawnedSub_, bossEndedSub_, worldSub_, slotSub_;
};
