/*
 * Ties the pet parts together: slots and owned copies, equipped stats, passives, wall figures,
 * stones and the summoning gate. Awake claims the single instance, prepares the slots and loads
 * the save; Start wires the buttons and panels; OnDestroy takes back the pushed stats and writes
 * the save. In between, methods pass requests to the part concerned and announce changes to pets
 * or balances through events. The static gate and reward calls also work with no manager in the
 * scene, from saved values and default tuning.
 */
#include "pets/PetManagerBody.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "pets/PetListItemView.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetSlotStateStore.h"
#include "spells/SpellManager.h"
#include "state/ProgressView.h"
#include "state/RunView.h"

namespace {

const MyGame::SaveTable<> petSaves(
    "Pets", {PetSaves::Inventory, PetSaves::SlotStatesNormal, PetSaves::SlotStatesEternal, PetSaves::BondingStones,
             PetSaves::AwakeningStones, PetSaves::AwakeningMythicPity, PetSaves::ProgressionV2Migrated,
             PetSaves::ButtonContainerUnlocked, PetSaves::LegacySummoningScrolls, PetSaves::RollWarningThreshold,
             PetSaves::Pity, PetSaves::AnyPetKey, PetSaves::LegacyOwnedPets, PetSaves::LegacyOwnedPetsCapital,
             PetSaves::LegacyInventoryNames, PetSaves::LegacyPetInventory, PetSaves::LegacyPetInventorySnake});

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------

void PetManagerBody::Awake() {
    // A manager that does not get the claim stops here with nothing subscribed or loaded. Start,
    // LateUpdate and OnDestroy test the same claim, so a duplicate neither wires buttons nor
    // overwrites the save when it goes.
    if (!claim_.Record(ClaimInstance())) return;
    slotChangedSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { ReloadFromActiveSaveSlot(); });
    // Links set beforehand are kept; the global instances only fill the gaps.
    if (!links.Spells()) links.SetSpells(SpellManager::Instance);
    if (!links.Levels()) links.SetLevels(LevelManager::Instance);
    summoningLock.SetMarkerSlotCount(Tuning().petButtonPingSlotCount);
    // Summon cards play the draw sound through the manager's own source when none is given.
    if (!show.CardSource()) {
        engine::AudioSource* source = gameObject()->GetComponent<engine::AudioSource>();
        if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
        show.SetCardSource(source);
    }

    PetStatRules rules = StatRules();
    rules.EnsureBondGrowthTierIntegrity();
    rules.EnsureStatConfigIntegrity();
    rules.EnsureGradeWeightsIntegrity();
    rules.EnsureBondingStoneAmountConfigIntegrity();

    // Slots, their runtime entries and the passive lookup have to stand before LoadInventory and
    // the final reapply, which walks the slots and syncs passives and figures for each equipped
    // pet.
    InitializeSlots();
    EnsureSlotRuntimeCapacity();
    BuildPassiveLookup();
    tuning_.RemoveMissingEntries();

    // Runs ahead of the subscription, which writes the balance to the label at once, so the
    // label's first figure already reflects the migration.
    shards.MigrateLegacyScrolls();
    SubscribeToSoulShardChanges();
    BondingStonesChanged().Raise(stones.Load(PetStones::Kind::Bonding));
    AwakeningStonesChanged().Raise(stones.Load(PetStones::Kind::Awakening));
    LoadInventory();
    inventory.SetLoadedSlot(SaveSlotManager::CurrentSlot());

    UpdatePetButtonContainerUnlockState();
    UpdatePetButtonPingSignal();
    // Comes last because it reads the loaded inventory: which pet sits in each slot and which
    // owned copy stands for it.
    ReapplyAllEquippedPetStats();
}

void PetManagerBody::Start() {
    if (!claim_.Held()) return;
    buttonSubs_.clear();
    if (engine::Button* close = show.CloseButton())
        buttonSubs_.push_back(close->onClick.Subscribe([this] { HandlePanelClose(); }));
    // A button on the panel itself closes it too. When that is the same object as the close button
    // it is skipped, or one click would run HandlePanelClose twice.
    if (engine::GameObject* panel = show.Panel())
        if (auto* own = panel->GetComponent<engine::Button>(); own && own != show.CloseButton())
            buttonSubs_.push_back(own->onClick.Subscribe([this] { HandlePanelClose(); }));
    show.SetupPool(Tuning());
    if (engine::Button* upgrade = links.UpgradeButton()) buttonSubs_.push_back(upgrade->onClick.Subscribe([this] { UpgradePets(); }));
    pity.Load(Tuning());
    pity.LoadAwakeningMythic(Tuning());
    worldChangedSub_.Reset();
    // The summoning gate depends on the world number, so the panel is rechecked whenever that
    // changes. The call right after covers the state at start, before any change is reported.
    worldChangedSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int) { UpdatePetSummoningPanelState(); });
    UpdatePetSummoningPanelState();
    UpdatePetButtonContainerUnlockState();
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
}

void PetManagerBody::LateUpdate() {
    if (!claim_.Held()) return;
    // The figures part learns through this callback whether a slot runs the named passive class,
    // so it needs no access to the passives part itself.
    figures.UpdateIdle(Tuning(), [this](int slot) { return passives.RunsClass(slot, "DeerChargePassiveSO"); });
}

// The order matters. Subscriptions go first so no event reaches a half-dismantled manager, a
// running draw is completed next, and the inventory is saved after that so the granted summons are
// in the save.
void PetManagerBody::OnDestroy() {
    if (!claim_.Held()) return;
    claim_.BeginTearDown();
    slotChangedSub_.Reset();
    ReleaseInstance();
    buttonSubs_.clear();
    UnsubscribeFromSoulShardChanges();
    worldChangedSub_.Reset();
    // Paid summons are granted even when the scene goes mid-draw.
    if (draws.Running()) CompleteRunningDraw();
    // The spell manager outlives the scene: take back what this manager pushed.
    push.TakeBackAll();
    for (int i = 0; i < inventory.RuntimeCount(); ++i) DeactivateSlotRuntime(i);
    SaveInventory();
    pity.Save(Tuning());
    pity.SaveAwakeningMythic(Tuning());
}

// Swaps in the inventory of the newly active save slot. Slot set-up from Awake is not repeated.
// The closing reapply first takes back every pushed stat, so bonuses from the previous slot's pets
// do not carry over.
void PetManagerBody::ReloadFromActiveSaveSlot() {
    LoadInventory();
    inventory.SetLoadedSlot(SaveSlotManager::CurrentSlot());
    UpdatePetButtonContainerUnlockState();
    UpdatePetButtonPingSignal();
    ReapplyAllEquippedPetStats();
}

// --- the designer record -----------------------------------------------------------------

void PetManagerBody::SetTuning(const PetTuning& record) {
    tuning_.Replace(record);
    // The inventory is handed the slot requirements separately, so a new record has to reach both
    // places or the slots would go on using the old conditions.
    inventory.SetRequirements(record.slotRequirements);
}

// --- properties and lookups --------------------------------------------------------------

int PetManagerBody::ResolvePetSummoningUnlockWorldNumber() const {
    const int eternal = ProgressView::PrestigeUnlockWorld();
    // The prestige world wins when it is at least 1; otherwise the designer's number counts, and
    // the result never drops below 1. With 50 and 20 the answer is 50, with 0 and 20 it is 20,
    // with 0 and -3 it is 1.
    return std::max(1, eternal >= 1 ? eternal : Tuning().petSummoningUnlockWorldNumber);
}

int PetManagerBody::GetUnlockDisplayWorldForWorldNumber(int worldNumber) {
    const int w = std::max(1, worldNumber);
    // Ten world numbers share one displayed world, with the step at each multiple of ten: 1 to 9
    // show as 1, 10 to 19 as 2, and 25 as 3. Numbers below 1 count as 1.
    return w / 10 + 1;
}

bool PetManagerBody::IsPetOwned(const PetRef& pet) const { return inventory.Owns(pet); }

// Matches a trimmed name without regard to case. The designer's list is searched first; the owned
// copies come second, so a pet the player holds is still found when that list no longer has it.
// Blank or unknown names give null.
PetRef PetManagerBody::GetPetDefinitionByName(std::string_view petName) const {
    const std::string_view name = MyGame::text::Trim(petName);
    if (name.empty()) return nullptr;
    for (const PetRef& p : Tuning().allPets)
        if (p && MyGame::text::EqualsIgnoreCase(p->petName, name)) return p;
    for (const PetInstanceRef& c : inventory.Owned())
        if (c && c->pet && MyGame::text::EqualsIgnoreCase(c->pet->petName, name)) return c->pet;
    return nullptr;
}

bool PetManagerBody::HasAnyEquippedPet() const { return inventory.AnyOccupied(); }

bool PetManagerBody::HasUnlockedEmptySlot(int maxSlotCountToCheck) const {
    return inventory.HasUnlockedEmpty(maxSlotCountToCheck);
}

int PetManagerBody::GetSlotIndex(const PetRef& pet) const { return inventory.SlotOf(pet); }

int PetManagerBody::AddSlot(const PetSlotUnlockRequirement* requirement) {
    // A null requirement stands for a default-constructed one. The runtime entries are grown
    // straight after, so the new slot has its passive and figure places before anyone asks for
    // them.
    const int added = inventory.AddSlot(requirement ? *requirement : PetSlotUnlockRequirement{});
    EnsureSlotRuntimeCapacity();
    return added;
}

void PetManagerBody::NotifyPetsChanged() {
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
}

// Once a pet has been owned the button stays visible for good: the flag is written as 1 the first
// time and still counts when the inventory is later empty. The save is flushed on that first write
// only, not on every call.
void PetManagerBody::UpdatePetButtonContainerUnlockState() {
    const int stored = PetSaves::ButtonContainerUnlocked.Get();
    const bool owned = !inventory.Owned().empty();
    const bool visible = stored == 1 || owned;
    if (owned && stored != 1) {
        PetSaves::ButtonContainerUnlocked.Set(1);
        MyGame::PPAdapter::Save();
    }
    summoningLock.ShowButton(visible);
    UpdatePetButtonPingSignal();
}

void PetManagerBody::UpdatePetButtonPingSignal() {
    if (!summoningLock.Marker()) return;
    // Two things light the marker: an unlocked empty slot among the first few that count for it,
    // or copies ready to auto-fuse. The earlier return spares both searches when there is no
    // marker to show.
    summoningLock.ShowMarker(HasUnlockedEmptySlot(summoningLock.MarkerSlotCount()) || HasAutoFuseCandidates());
}

void PetManagerBody::UpdatePetSummoningPanelState() {
    if (!summoningLock.Panel()) return;
    summoningLock.Apply(IsPetSummoningUnlocked(), Tuning(), BuildLockedSummoningTooltipText());
}

// --- the summoning gate -------------------------------------------------------------------------------------

int PetManagerBody::GetPetSummoningUnlockWorldNumberStatic() {
    // A live manager answers from its own tuning record. Without one the built-in default takes
    // its place, while the prestige world overrides either by the same rule.
    if (Instance) return Running()->ResolvePetSummoningUnlockWorldNumber();
    const int eternal = ProgressView::PrestigeUnlockWorld();
    return std::max(1, eternal >= 1 ? eternal : PetTuning::DefaultPetSummoningUnlockWorldNumber);
}

int PetManagerBody::GetPetSummoningUnlockDisplayWorldStatic() {
    return GetUnlockDisplayWorldForWorldNumber(GetPetSummoningUnlockWorldNumberStatic());
}

int PetManagerBody::GetCurrentWorldNumberForUnlockChecks() {
    return ProgressView::WorldNumber();
}

bool PetManagerBody::IsPetSummoningUnlockedForWorldNumber(int worldNumber) const {
    // Prestige opens summoning whatever the world. Otherwise the threshold itself is enough: with
    // a requirement of 20, world 19 is locked and world 20 is open.
    if (ProgressView::PrestigeUnlocked()) return true;
    return std::max(worldNumber, 1) >= ResolvePetSummoningUnlockWorldNumber();
}

bool PetManagerBody::IsPetSummoningUnlocked() const {
    return IsPetSummoningUnlockedForWorldNumber(GetCurrentWorldNumberForUnlockChecks());
}

bool PetManagerBody::IsPetSummoningUnlockedStatic() {
    if (Instance) return Running()->IsPetSummoningUnlocked();
    if (ProgressView::PrestigeUnlocked()) return true;
    return GetCurrentWorldNumberForUnlockChecks() >= GetPetSummoningUnlockWorldNumberStatic();
}

// The two credits are independent: a missing level manager does not hold back the currency
// manager's count, nor the other way round.
void PetManagerBody::GrantPetProgressForSummonReward() {
    if (LevelManager* levels = links.Levels()) levels->AddPetPoints(PetProgressPointsPerSummon);
    if (CurrencyManager* currency = CurrencyManager::Instance) currency->PetSpawned();
}

// --- the summoning part's host calls ------------------------------------------------------

bool PetManagerBody::CanRunRoutines() const { return isActiveAndEnabled(); }

engine::RoutineHandle PetManagerBody::StartHostRoutine(engine::Routine routine) { return StartRoutine(std::move(routine)); }

void PetManagerBody::StopHostRoutine(engine::RoutineHandle routine) { StopRoutine(routine); }

void PetManagerBody::CreditSummons(int count) {
    // The hook is optional; with none set, the summons are simply not reported. ShowDrawResults
    // follows the same rule.
    if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(count);
}

void PetManagerBody::ShowDrawResults(const std::vector<DrawReward>& results) {
    if (GetHooks().showDrawResults) GetHooks().showDrawResults(*this, results);
}

void PetManagerBody::ReportDrawProgressed() { DrawProgressed().Raise(); }

// --- the copies part's host calls -----------------------------------------------------------

void PetManagerBody::ShowFigure(int slotIndex, const PetRef& pet) { figures.Show(slotIndex, pet, transform(), Tuning()); }

void PetManagerBody::SyncPassives(int slotIndex, const PetRef& pet, const PetInstanceRef& instance) {
    passives.Sync({gameObject(), this}, slotIndex, pet, instance);
}

std::string PetManager::LockedSummoningText(int displayWorld) { return "Unlocks at\nWorld " + std::to_string(displayWorld); }

int PetManager::SummoningLockedDisplayWorld() {
    // Zero means unlocked. It cannot be confused with a world, since
    // GetUnlockDisplayWorldForWorldNumber gives at least 1.
    if (PetManagerBody::IsPetSummoningUnlockedStatic()) return 0;
    const PetManagerBody* body = PetManagerBody::Running();
    return body ? body->PetSummoningUnlockDisplayWorld() : PetManagerBody::GetPetSummoningUnlockDisplayWorldStatic();
}

std::string PetManagerBody::BuildLockedSummoningTooltipText() const {
    return LockedSummoningText(PetSummoningUnlockDisplayWorld());
}

void PetManagerBody::ReapplyAllEquippedPetStats() {
    // Everything pushed earlier is withdrawn before the slots are walked, so calling this
    // repeatedly does not stack bonuses, and pets no longer equipped lose theirs.
    push.TakeBackAll();
    for (int i = 0; i < inventory.SlotCount(); ++i) {
        const PetRef pet = inventory.EquippedPet(i);
        if (!pet) continue;
        // A slot names a pet, while stats belong to an owned copy. An empty slot, or a pet with no
        // copy, is passed over and pushes nothing.
        PetInstanceRef copy = GetOwnedPetInstance(pet);
        if (!copy) continue;
        push.State(copy);
        PetPassiveStacks::Ensure(copy);
        SyncSlotRuntimeState(i, copy);
    }
}

// Passives and figure are shut down before the entry forgets its pet. The entry itself stays in
// the list; EnsureSlotRuntimeCapacity is what removes it. A slot without an entry is ignored.
void PetManagerBody::DeactivateSlotRuntime(int slotIndex) {
    PetSlotRuntimeState* state = inventory.Runtime(slotIndex);
    if (!state) return;
    passives.Deactivate(slotIndex);
    figures.Remove(slotIndex, Tuning());
    state->EquippedPet = nullptr;
    state->EquippedInstance = nullptr;
}

void PetManagerBody::EnsureSlotListSize(int desiredCount) {
    inventory.GrowSlots(desiredCount);
}

void PetManagerBody::EnsureRequirementListSize(int desiredCount) {
    inventory.GrowRequirements(desiredCount);
}

void PetManagerBody::InitializeSlots() {
    EnsureSlotListSize(Tuning().maxSlotCount);
    EnsureRequirementListSize(Tuning().maxSlotCount);
    EnsureSlotRuntimeCapacity();
    // The first slot is opened regardless of its requirement, so the player has somewhere to equip
    // a pet from the start.
    if (inventory.SlotCount() > 0) inventory.SetUnlocked(0, true);
}

void PetManagerBody::EnsureSlotRuntimeCapacity() {
    const int count = inventory.SlotCount();
    // Surplus entries go from the back, as PopRuntime takes the last one. With five entries and
    // three slots, 4 and then 3 are deactivated and popped. This precedes the two Resize calls
    // because deactivation still uses the passives and figures of those slots.
    for (int i = inventory.RuntimeCount() - 1; i >= count; --i) {
        DeactivateSlotRuntime(i);
        inventory.PopRuntime();
    }
    passives.Resize(count);
    figures.Resize(count);
    inventory.GrowRuntime(count);
}

void PetManagerBody::BuildPassiveLookup() {
    passives.BuildLookup(Tuning().globalThreeStarPassives, Tuning().globalFiveStarPassives, Tuning().allPets);
}

void PetManagerBody::SubscribeToSoulShardChanges() {
    // Dropping the old subscription first keeps a repeated call from updating the label twice per
    // change. With no currency manager the label gets the purse's balance once and no later
    // updates.
    soulShardSub_.Reset();
    if (CurrencyManager* currency = CurrencyManager::Instance) {
        soulShardSub_ = CurrencyManager::OnSoulShardsChanged().Subscribe([this](int amount) { shards.ShowOnLabel(amount); });
        shards.ShowOnLabel(currency->soulShards);
    } else {
        shards.ShowOnLabel(PetSoulShardPurse::Balance());
    }
}

void PetManagerBody::UnsubscribeFromSoulShardChanges() { soulShardSub_.Reset(); }

// --- the reveals part's host call: the count-up runs with this manager as its reveal host ---

engine::Routine PetManagerBody::CountUpReveal(engine::Ref<PetListItemView> card, std::shared_ptr<DrawReward> reward,
                                              HighRarityRevealDecision decision, HighRarityRevealProfile profile) {
    // The routine receives a Ref to this manager and its own share of the reward, so what it works
    // on does not depend on the caller's variables while it is suspended.
    return DrawReveal::CountUp(engine::Ref<PetManagerBody>(this), std::move(card), std::move(reward), decision, profile);
}

// --- the pets on the wall ----------------------------------------------------------------

engine::GameObject* PetManagerBody::GetWorldInstanceForSlot(int slotIndex) {
    // Capacity is brought up to date first so that a recently added slot is recognised; an index
    // with no entry gives null.
    EnsureSlotRuntimeCapacity();
    if (!inventory.Runtime(slotIndex)) return nullptr;
    return figures.FigureOf(slotIndex);
}

void PetManagerBody::SetWorldInstanceIdleSuppressed(int slotIndex, bool suppressed) {
    if (!inventory.Runtime(slotIndex)) return;
    figures.SetIdleSuppressed(slotIndex, suppressed);
}

engine::Transform* PetManagerBody::GetWorldSpawnContainer() { return figures.Container(transform()); }

void PetManagerBody::SetWallAnchors(engine::GameObject* left, engine::GameObject* right) { figures.SetAnchors(left, right); }

void PetManagerBody::SetFigureTemplate(std::string_view name, engine::GameObject* figure) {
    figures.SetTemplate(name, figure);
}

void PetManagerBody::SetFigureOrbitingTest(std::function<bool(const engine::GameObject&)> isOrbiting) {
    figures.SetOrbitingTest(std::move(isOrbiting));
}

// --- an equipped copy restated, and what the field's passives ask: the cooldown factor and
// the passive damage that grows with the build ------------------------------------------------

void PetManagerBody::RefreshEquippedPetStats(const PetInstanceRef& instance) {
    // Only a pet sitting in a slot affects the field, so a change to a benched pet stops here. For
    // an equipped one the stats are restated, the stacks ensured, and the slot's passive and
    // figure state synced last.
    if (!instance || !instance->pet || !IsPetEquipped(instance->pet)) return;
    push.State(instance);
    PetPassiveStacks::Ensure(instance);
    if (const int slot = GetSlotIndex(instance->pet); slot >= 0) SyncSlotRuntimeState(slot, instance);
}

void PetManagerBody::ReportStatsChanged(const PetInstanceRef& instance) {
    PetStatsChanged().Raise(instance);
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
}

bool PetManagerBody::IsPetEquipped(const PetRef& pet) const { return inventory.IsEquipped(pet); }

// Syncs the slots' passives and figures without touching the pushed stats, unlike
// ReapplyAllEquippedPetStats.
void PetManagerBody::ResyncAllSlotRuntimeStates() {
    EnsureSlotRuntimeCapacity();
    for (int i = 0; i < inventory.SlotCount(); ++i) {
        const PetRef pet = inventory.EquippedPet(i);
        if (!pet) continue;
        PetInstanceRef copy = GetEquippedInstance(i);
        if (!copy) continue;
        SyncSlotRuntimeState(i, copy);
    }
}

// --- cooldowns ---------------------------------------------------------------------------

float PetManagerBody::GetPassiveCooldownMultiplier(const PetPassiveContext& context) {
    // A context with a specific copy uses that copy's own summed reduction, after making sure its
    // stats are initialised. With no copy the factor is looked up by pet.
    if (context.instance) {
        EnsurePetInstanceStatsInitialized(context.instance);
        return PetStatPush::CooldownMultiplierFromReduction(push.Sum(context.instance.get()).PassiveCooldown);
    }
    return push.CooldownMultiplier(context.pet);
}

// --- passive damage -----------------------------------------------------------------------

SpellManager* PetManagerBody::GetSpellManagerTarget() const {
    // The fallback covers a spell manager that did not exist yet when Awake filled the links.
    if (SpellManager* s = links.Spells()) return s;
    return SpellManager::Instance;
}

float PetManagerBody::GetSpellDamageMultiplierForPetPassives() const {
    const SpellManager* spells = GetSpellManagerTarget();
    if (!spells) return 1.0f;
    // The global bonus is in percent: 50 gives 1.5. The floor at zero keeps a penalty beyond -100
    // from turning damage negative. With no spell manager the factor is a neutral 1.
    return std::max(0.0f, 1.0f + spells->TotalSpellDamageGlobal() / 100.0f);
}

// Each bond level is worth one percent. A null copy or a negative level counts as 0.
int PetManagerBody::GetPetDamagePercent(const PetInstance* instance) const { return instance ? std::max(0, instance->bondLevel) : 0; }

int PetManagerBody::GetPetDamagePercent(const PetRef& pet) const {
    if (!pet) return 0;
    return GetPetDamagePercent(GetOwnedPetInstance(pet).get());
}

int PetManagerBody::GetPetDamagePercent(const PetPassiveContext& context) const {
    // The copy in the context decides when there is one; otherwise the owned copy of the pet is
    // looked up, and a pet without one adds 0.
    return context.instance ? GetPetDamagePercent(context.instance.get()) : GetPetDamagePercent(context.pet);
}

float PetManagerBody::GetPetDamageMultiplier(const PetPassiveContext& context) const {
    return 1.0f + static_cast<float>(GetPetDamagePercent(context)) / 100.0f;
}

float PetManagerBody::GetEffectivePetPassiveDamagePercent(const PetPassiveContext& context, float baseDamagePercent) const {
    const float s = GetSpellDamageMultiplierForPetPassives();
    const float b = static_cast<float>(GetPetDamagePercent(context));
    // Spell and bond bonuses multiply rather than add. A base of 200 with 50 percent global spell
    // damage and bond level 20 gives 200 * 1.5 * 1.2 = 360 percent.
    return std::max(0.0f, baseDamagePercent) * s * (1.0f + b / 100.0f);
}

engine::BigDouble PetManagerBody::CalculatePetPassiveDamage(const PetPassiveContext& context, float baseDamagePercent,
                                                        const engine::BigDouble& archerFinalDamage) const {
    if (baseDamagePercent <= 0) return engine::BigDouble::Zero;
    const float p = GetEffectivePetPassiveDamagePercent(context, baseDamagePercent);
    if (p <= 0) return engine::BigDouble::Zero;
    const SpellManager* spells = GetSpellManagerTarget();
    // Armour penetration arrives as a fraction, not a percentage, so it is added to 1 undivided.
    // Continuing with 360 percent and 0.25 penetration, the factor is 3.6 * 1.25 = 4.5, and an
    // archer hit of 1000 becomes 4500.
    const float pen = spells ? 1.0f + spells->GetGlobalArmorPenDecimal() : 1.0f;
    const float f = (p / 100.0f) * std::max(0.0f, pen);
    return archerFinalDamage * engine::BigDouble(f);
}

// --- the save-slot snapshots and the balances --------------------------------------------

bool PetManagerBody::TryLoadSlotStateSnapshotForSlot(SaveSlot slot, std::vector<PetSlotStateData>& states) const {
    return PetSlotStateStore::TryLoad(slot, states);
}

void PetManager::SaveSlotStateSnapshotForActiveSlot(const std::vector<PetSlotStateData>& states) {
    PetSlotStateStore::SaveForActiveSlot(states);
    // Storing the snapshot and flushing it go together, so the slot states are written out before
    // the call returns.
    MyGame::PPAdapter::Save();
}

// --- balances ------------------------------------------------------------------------------

void PetManagerBody::AddBondingStones(int amount) {
    // The event goes out only when Add reports success, and it carries the balance read
    // afterwards, not the amount added.
    if (stones.Add(PetStones::Kind::Bonding, amount)) BondingStonesChanged().Raise(BondingStones());
}

void PetManagerBody::AddAwakeningStones(int amount) {
    if (stones.Add(PetStones::Kind::Awakening, amount)) AwakeningStonesChanged().Raise(AwakeningStones());
}

bool PetManagerBody::TrySpendBondingStones(int amount) {
    if (!stones.TrySpend(PetStones::Kind::Bonding, amount)) return false;
    // Spending nothing can succeed but leaves the balance as it was, so listeners are not called.
    if (amount > 0) BondingStonesChanged().Raise(BondingStones());
    return true;
}

bool PetManagerBody::TrySpendAwakeningStones(int amount) {
    if (!stones.TrySpend(PetStones::Kind::Awakening, amount)) return false;
    if (amount > 0) AwakeningStonesChanged().Raise(AwakeningStones());
    return true;
}

void PetManager::AddBondingStonesStatic(int amount) {
    if (amount <= 0) return;
    if (Instance) {
        Instance->AddBondingStones(amount);
        return;
    }
    // With no manager the saved balance is changed directly and no event is raised. A negative
    // stored value counts as zero, so -5 plus 10 gives 10, not 5. AddAwakeningStonesStatic works
    // the same way.
    PetSaves::BondingStones.Set(std::max(0, std::max(0, PetSaves::BondingStones.Get()) + amount));
    MyGame::PPAdapter::Save();
}

void PetManager::AddAwakeningStonesStatic(int amount) {
    if (amount <= 0) return;
    if (Instance) {
        Instance->AddAwakeningStones(amount);
        return;
    }
    PetSaves::AwakeningStones.Set(std::max(0, std::max(0, PetSaves::AwakeningStones.Get()) + amount));
    MyGame::PPAdapter::Save();
}

// Scrolls are paid out as soul shards, one for one. The currency manager takes them when present;
// otherwise the stored shard balance is raised and saved here.
void PetManager::AddSummoningScrollsStatic(int amount) {
    if (amount <= 0) return;
    if (CurrencyManager* currency = CurrencyManager::Instance) {
        currency->AddSoulShards(amount);
        return;
    }
    EconomySaveKeys::SoulShards.Set(std::max(0, EconomySaveKeys::SoulShards.Get()) + amount);
    MyGame::PPAdapter::Save();
}
