#pragma once
// The one manager of the spells, as the other rooms see it: the catalogue and the
// player's copies, the six active slots with their loadouts, the draws, the unlocks and
// upgrades the cards give, the field's casts and the bonuses their actors read. Its designer
// numbers are one record (SpellTuning) from data/spells.json, set whole, read by Tuning().
//
// The component itself is SpellManagerBody (spells/SpellManagerBody.h): the draw panel,
// the loadout records, the pity counters, the recharges and all other state are private
// to the spells' own sources. Add a call here only when another room needs it. It lives
// across scene loads; each game scene hands it that scene's views.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "spells/Spell.h"
#include "spells/SpellHooks.h"
#include "spells/SpellInstance.h"
#include "spells/SpellPrefixTotals.h"
#include "spells/SpellTuning.h"

namespace engine {
class AudioClip;
class Button;
class GameObject;
class Transform;
}  // namespace engine
class SpellArmoryManager;
class SpellButton;

class SpellManager : public engine::Component, public SingletonSlot<SpellManager> {
public:
    static constexpr int ExpectedSlots = 6;
    static constexpr int AvailableLoadoutCount = 3;
    static constexpr float MinTornadoLiftDurationSeconds = 0.7f, MaxTornadoLiftDurationSeconds = 2.7f;
    static constexpr float MaxEnemyAttackSpeedSlowPercent = 95, MinEnemyAttackSpeedMultiplier = 0.1f;
    using Slots = std::array<SpellInstanceRef, ExpectedSlots>;

    // Filled in scene parts: the spawn credit and the free intro draw by "Milestones"
    // (src/rewards/MilestonesScenePart.cpp), the strike's range by "SpellsField"
    // (src/combat/spells/SpellsFieldScenePart.cpp), the cards' push by "Cards" (src/cards/CardsScenePart.cpp).
    using Hooks = SpellHooks;
    template <class F> static void SetHook(F Hooks::*hook, std::type_identity_t<F> fn) { hooks_.*hook = std::move(fn); }
    static const Hooks& GetHooks() { return hooks_; }
    // The run's end of a boss fight; filled by the "RunHooks" scene part (src/run/RunHooksScenePart.cpp).
    static void SetBossFightEndedSource(engine::Event<>& (*source)()) { bossFightEnded_ = source; }
    static auto BossFightEndedSource() { return bossFightEnded_; }
    static engine::Event<>& OnLoadoutChanged();
    static engine::Event<>& OnBossLoadoutChanged();

    // --- the player's spells ---
    // Every copy the player owns, in the grid's order.
    virtual const std::vector<SpellInstanceRef>& Inventory() const = 0;
    virtual SpellRef GetSpellByName(std::string_view name) const = 0;
    virtual SpellInstanceRef FindInstanceByName(std::string_view name) const = 0;
    virtual std::string GetSpellIconByName(std::string_view name) const = 0;
    virtual bool IsSpellUnlocked(const Spell* spell) const = 0;
    virtual bool IsSpellUnlocked(std::string_view name) const = 0;
    virtual int GetSpellLevel(std::string_view name) const = 0;
    virtual SpellRef GetRandomSpell(const std::vector<SpellRarity>& unlockedRarities) = 0;
    virtual void AddSpellToInventory(const SpellRef& spell) = 0;
    virtual void SaveSpellInventory() = 0;
    virtual void ReloadFromActiveSaveSlot() = 0;
    virtual void ResetForPrestige() = 0;
    // Pays and starts a draw; true when it drew (false: no shard holder or too few shards).
    virtual bool TryDrawSpells(int count, int cost) = 0;

    // --- what the cards give ---
    virtual bool UnlockSpellFromCard(std::string_view name) = 0;
    virtual bool UnlockSpellFromCard(const SpellRef& spell) = 0;
    virtual bool UpgradeSpellFromStone(std::string_view name, bool toNextBreakpoint = false) = 0;
    bool UpgradeSpellFromStoneToNextBreakpoint(std::string_view name) { return UpgradeSpellFromStone(name, true); }
    virtual bool TryAutoEquipUnlockedSpell(const Spell* spell) = 0;
    virtual void AutoEquipUnlockedEternalSpells() = 0;
    virtual std::vector<SpellRef> GetEternalOfferSpells() const = 0;
    virtual std::vector<SpellRef> GetEternalActiveSpells() const = 0;
    int GetEternalActiveSpellCount() const { return static_cast<int>(GetEternalActiveSpells().size()); }
    virtual int GetEternalActiveSlotCount() const = 0;
    virtual int GetEternalMaxActiveSpellSlots() const = 0;
    virtual SpellRef GetRandomEternalUnlockCandidate(const std::vector<SpellRef>* preferred = nullptr) const = 0;
    virtual SpellRef GetRandomEternalUpgradeCandidate(const std::vector<SpellRef>* preferred = nullptr) const = 0;

    // --- slots and loadouts ---
    // The active slots of the current loadout.
    virtual const Slots& EquippedSlots() const = 0;
    // The stored loadouts (none before the manager loaded them).
    virtual int LoadoutCount() const = 0;
    virtual int CurrentLoadoutIndex() const = 0;
    // -1: no loadout is marked for boss fights.
    virtual int BossLoadoutIndex() const = 0;
    virtual void SwitchLoadout(int newIndex) = 0;
    virtual void SetBossLoadoutIndex(int newIndex) = 0;
    virtual bool IsCurrentLoadoutMarkedForBoss() const = 0;
    virtual int GetEquippedSlotIndex(const Spell* spell) const = 0;
    // One filled active slot, as the rooms that show a build read it.
    struct EquippedSpellRecord {
        int slot = 0;
        SpellRef spell;
        int catalogIndex = -1;  // its place in the catalogue (SpellTuning::spells); -1: not listed
        int level = 0;
    };
    // The filled active slots, in slot order.
    std::vector<EquippedSpellRecord> EquippedSpellRecords() const;
    // The catalogue's spell at index; none outside the catalogue.
    SpellRef SpellAtCatalogIndex(int index) const;
    int GetSpellSlotCountForDisplay() const { return ExpectedSlots; }
    virtual bool IsSpellSlotUnlockedForDisplay(int slot) const = 0;
    // A pet passive holds the rightmost open slot until it lets go (or its life ends).
    virtual bool AcquireExternalRightmostSlotLock(const void* holder, engine::Component* life = nullptr) = 0;
    virtual void ReleaseExternalSlotLock(const void* holder) = 0;
    // The holder's picture (a pet's icon), drawn on the slot it holds so the player sees which
    // pet holds it rather than a slot progression still locks.
    virtual void SetExternalSlotLockIcon(const void* holder, std::string sprite) = 0;

    // --- casting and the field ---
    virtual void ResetAllCooldowns() = 0;
    // procChance in whole percent: a hit cuts 20 % off the remaining cooldown
    // of one damage spell still cooling down.
    virtual void TryReduceRandomSpellCooldown(float procChance) = 0;
    virtual bool TryActivateReactiveDefense() = 0;
    virtual engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance) const = 0;
    // The same with the archer's hit given (the arrows' freezing blast).
    virtual engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance,
                                                        const engine::BigDouble& archerHit) const = 0;
    virtual engine::Transform* ResolveWorldParent() const = 0;
    virtual engine::Transform* ResolveLightningTarget(engine::Transform* forced) const = 0;
    // A relay point starts the bolt there after the pause; retargeting lets it pick
    // another enemy when the first is gone by then (pets ask for both).
    virtual bool TryCastExternalLightningAtTarget(engine::Transform* forcedTarget, int fallbackLevel,
                                                  bool requireExactTarget, float externalDamageMultiplier,
                                                  std::optional<engine::Vector3> relayPoint = std::nullopt,
                                                  float relayPauseSeconds = 0, bool retargetOnImpactLoss = false) = 0;
    virtual float GetExternalLightningBaseDamagePercent(int fallbackLevel) const = 0;
    virtual void TriggerChainLightningFrom(engine::Transform* start, const engine::BigDouble& baseDamage,
                                           const SpellInstance* source) = 0;
    // The spell objects on the field, by kind, so a cleared field takes them away.
    enum class FieldKind { Boomerang, Tornado, Meteor, BlackHole, PiercingArrow, FireTrap, LightningStrike };
    virtual void Register(FieldKind kind, engine::GameObject* object) = 0;
    virtual void Unregister(FieldKind kind, engine::GameObject* object) = 0;
    virtual const std::vector<engine::Ref<engine::GameObject>>& Tracked(FieldKind kind) const = 0;
    virtual void ClearAllTrackedProjectiles() = 0;
    virtual void ClearLightningStrikes() = 0;

    // --- the bonuses the field's actors read (derived again from the stat ledger) ---
    virtual void SyncStats() = 0;
    virtual float TotalSpellDamageGlobal() const = 0;
    virtual float GetGlobalArmorPenDecimal() const = 0;
    virtual float GetPiercingArrowArmorPen(int level) const = 0;
    virtual int GetTotalChainLightningExtraChains() const = 0;
    // The link template's jumps, shown by skill texts.
    virtual int GetBaseChainLightningAmount() const = 0;
    virtual float GetEffectiveTornadoSlowPercent() const = 0;
    virtual float GetTornadoSlowSpeedMultiplier() const = 0;
    virtual bool HasTornadoLiftAffix() const = 0;
    virtual float GetTornadoLiftDuration() const = 0;
    // 1 - slow % / 100, clamped to 0.1..1.
    virtual float GetEnemyAttackSpeedMultiplier() const = 0;
    // The worn prefixes' totals, derived again when the ledger moved.
    virtual const SpellPrefixTotals& WornPrefixTotals() const = 0;

    // --- the designer record as a whole ---
    const SpellTuning& Tuning() const { return tuning_; }
    void SetTuning(const SpellTuning& tuning) { tuning_ = tuning; }

    // --- scene objects, wired by the spells' and the field's scene parts ---
    // The spell screen's upgrade-all button, its detail panel and its grid's cards (any may be none).
    virtual engine::Button* UpgradeButton() const = 0;
    virtual SpellArmoryManager* SpellArmory() const = 0;
    virtual const std::vector<engine::Ref<SpellButton>>& InventoryButtons() const = 0;
    // The spell chosen in the grid; none when none is.
    virtual SpellRef GetSelectedSpell() const = 0;
    // The chain link template with its jumps, and the thorned shield's sprite, from the field.
    virtual void SetChainLightning(engine::Ref<engine::GameObject> linkTemplate, int baseAmount) = 0;
    virtual void SetThornedInvulnerabilitySprite(std::string sprite) = 0;

protected:
    SpellManager() = default;
    SpellManager(const SpellManager&) = default;
    static inline Hooks hooks_;
    static inline engine::Event<>& (*bossFightEnded_)() = nullptr;

private:
    SpellTuning tuning_;
};
