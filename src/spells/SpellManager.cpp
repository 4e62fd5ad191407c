// The spell inventory: its record, the write gate, the reload on a slot switch, the grid
// and the selection; the pet-held slots' hand-out; the ledger's sync with the charges it
// recounts; the manager's life.
#include "spells/SpellManagerBody.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellSaveKeys.h"
#include "state/SpellField.h"
#include "state/SpellStats.h"
#include "state/RunView.h"

using MyGame::PPAdapter;

namespace {

// Holds the player's spell copies and keeps them in step with the active save slot, the card grid
// and the stat ledger. Awake and each slot change load the inventory first, then the loadouts and
// the boss mark, and rebuild the cards. Inventory saves pass a gate that reloads when the copies
// in memory belong to another slot. Each frame Update takes in changed bonuses, rechecks the slots
// held by pets and counts down the timers. Loadout changes are announced through a shared event,
// so listeners need not poll.
const MyGame::SaveTable<> saves("Spells", {SpellSaveKeys::PlayerSpellInventory, SpellSaveKeys::AllSpellLoadouts,
                                           SpellSaveKeys::SpellBossLoadoutIndex,
                                           SpellSaveKeys::FirstSpellForcedBoomerangDone, SpellSaveKeys::SpellPity});

// The events are function statics that live as long as the process, so subscribers left from an
// earlier session are dropped here.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SpellManager.Reset", [] {
    SpellManagerBody::OnLoadoutChanged().Clear();
    SpellManagerBody::OnBossLoadoutChanged().Clear();
    SpellManagerBody::ResetHooks();
    // The run modifiers' spell crits know a spell's hit by its source name.
    EternalRunModifierService::isSpellSource = [](std::string_view sourceId) {
        // The instance is looked up on each call, so the hook can stay set while no manager exists
        // and then answers false.
        return SpellManagerBody::Instance && static_cast<bool>(SpellManagerBody::Instance->GetSpellByName(sourceId));
    };
});

}  // namespace

// Empty slots are skipped but the slot number is recorded: with slots 0 and 2 filled, the result
// has two records, numbered 0 and 2.
std::vector<SpellManager::EquippedSpellRecord> SpellManager::EquippedSpellRecords() const {
    std::vector<EquippedSpellRecord> out;
    const Slots& equipped = EquippedSlots();
    for (size_t i = 0; i < equipped.size(); ++i) {
        const SpellInstanceRef& inst = equipped[i];
        if (!inst || !inst->spell) continue;
        // Stays -1 when the spell is not in the catalog; SpellAtCatalogIndex turns that back into
        // an empty reference.
        int index = -1;
        for (size_t k = 0; k < Tuning().spells.size(); ++k)
            if (Tuning().spells[k] == inst->spell) index = static_cast<int>(k);
        out.push_back({static_cast<int>(i), inst->spell, index, inst->level});
    }
    return out;
}

SpellRef SpellManager::SpellAtCatalogIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(Tuning().spells.size())) return {};
    return Tuning().spells[static_cast<size_t>(index)];
}

engine::Event<>& SpellManager::OnLoadoutChanged() {
    // Built on first use, so code that subscribes during startup does not depend on the order in
    // which globals are constructed.
    static engine::Event<> e;
    return e;
}

engine::Event<>& SpellManager::OnBossLoadoutChanged() {
    static engine::Event<> e;
    return e;
}

// --- lookups ---------------------------------------------------------------------------------

bool SpellManagerBody::IsSpellInInventory(const Spell* spell) const { return inventory.Contains(spell); }

// The position in the tuning list, used as a sort key for the grid. A null spell and one outside
// the list both give NoOrder.
int SpellManagerBody::GetSpellDefinitionOrder(const Spell* spell) const {
    if (!spell) return NoOrder;
    for (size_t i = 0; i < Tuning().spells.size(); ++i)
        if (Tuning().spells[i].get() == spell) return static_cast<int>(i);
    return NoOrder;
}

SpellRef SpellManagerBody::GetSpellByName(std::string_view name) const {
    // Without this, an empty name would match a catalog entry that has no name.
    if (name.empty()) return nullptr;
    for (const SpellRef& s : Tuning().spells)
        if (s && s->spellName == name) return s;
    return nullptr;
}

SpellInstanceRef SpellManagerBody::FindInstance(const Spell* spell) const { return inventory.Find(spell); }

SpellInstanceRef SpellManagerBody::FindInstanceByName(std::string_view name) const { return inventory.FindByName(name); }

// --- inventory record ------------------------------------------------------------------------

void SpellManagerBody::LoadSpellInventory() { inventory.Load(Tuning().spells); }

void SpellManagerBody::SaveSpellInventory() {
    // When the gate refuses, the save is skipped without an error and the changes stay in memory
    // only.
    if (!EnsureActiveSaveSlotLoadedForWrite("inventory")) return;
    inventory.Save();
}

// True only when the data in memory belongs to the current slot. If slot A is loaded and B is
// current, B is reloaded first, so A's copies are never written into B; changes not yet saved for
// A are replaced by that reload.
bool SpellManagerBody::EnsureActiveSaveSlotLoadedForWrite(std::string_view) {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return false;
    if (SaveSlotManager::CurrentSlot() == inventory.LoadedSlot()) return true;
    ReloadFromActiveSaveSlot();
    return inventory.LoadedSlot() == SaveSlotManager::CurrentSlot();
}

// Reached from the slot change event or from the write gate, whichever notices the switch first.
void SpellManagerBody::ReloadFromActiveSaveSlot() {
    // A slot without its own record starts from fresh level-0 copies: the last slot's
    // levels must not leak into it (and be saved there by the next write).
    if (!SpellSaveKeys::PlayerSpellInventory.Has()) {
        // Recharges are stopped while the copies they work on are still in the inventory.
        StopAllRecharges();
        inventory.Clear();
    }
    LoadSpellInventory();
    LoadAllLoadouts();
    LoadBossLoadoutPreference();
    // Has to be set before PopulateSpellList, which may save: the gate compares this value with
    // the current slot and would start another reload on a mismatch.
    inventory.SetLoadedSlot(SaveSlotManager::CurrentSlot());
    // The last slot's cards must not keep pushing into this one, whichever of the
    // armory and this manager hears of the switch first: drop them, and let the cards
    // push the loadout they hold now.
    SpellStats::ResetCardDerivedSpellStats();
    if (hooks_.cardDerivedSpellStatsReset) hooks_.cardDerivedSpellStatsReset();
    PopulateSpellList();
    OnBossLoadoutChanged().Raise();
}

// --- grid --------------------------------------------------------------------------------------

void SpellManagerBody::PopulateSpellList() {
    engine::RectTransform* container = screen.GridContainer();
    if (container) {
        engine::Transform& t = container->transform();
        // Goes from the last child to the first, so the remaining indices stay valid even if a
        // destroyed child leaves the list at once.
        for (int i = t.childCount() - 1; i >= 0; --i) engine::Destroy(t.GetChild(i)->gameObject());
    }
    screen.ClearCards();

    inventory.SortForGrid([this](const Spell* spell) { return GetSpellDefinitionOrder(spell); });

    bool clearedNew = false;
    for (const SpellInstanceRef& s : inventory.Copies()) {
        if (!s) continue;
        // A copy with progress but no level counts as level 1: progress 3 at level 0 becomes level
        // 1. This sits before the container check so that it also happens in scenes without a
        // grid.
        if (s->level < 1 && s->progress > 0) s->level = 1;
        if (!container || !screen.CardTemplate()) continue;
        engine::GameObject* go = engine::Instantiate(screen.CardTemplate(), &container->transform(), false);
        go->SetActive(true);
        auto* button = go->GetComponent<SpellButton>();
        // A template without a SpellButton cannot show a spell, so its object is removed again.
        if (!button) {
            engine::Destroy(go);
            continue;
        }
        button->spellArmoryManager = screen.Armory();
        button->spellManager = this;
        button->Initialize(s->spell, s->progress, s->level, s->maxProgress, s->isNewlyAcquired);
        if (s->isNewlyAcquired) {
            // Cleared only after Initialize has received it, so the card shows the mark once and
            // the next rebuild does not. Without a card the flag stays set.
            s->isNewlyAcquired = false;
            clearedNew = true;
        }
        // The effect marks a copy ready to upgrade: on at progress 4 of 4 and level 1, off at 3 of
        // 4.
        button->SetUpgradeFxActive(s->progress >= s->maxProgress && s->level > 0);
        screen.AddCard(button);
    }

    RefreshSpellArmoryActionPings();
    // The chosen spell may be gone after a reload, and a selection without a copy behind it must
    // not remain.
    if (screen.Chosen() && !IsSpellInInventory(screen.Chosen().get())) screen.Choose(nullptr);
    screen.MarkChosenCards();
    CheckUpgradeAllButtonInteractable();
    // One save after the loop covers all the cleared flags, instead of one for each card.
    if (clearedNew) SaveSpellInventory();
}

// --- selection -----------------------------------------------------------------------------

bool SpellManagerBody::IsSpellSelected(const Spell* spell) const { return screen.IsChosen(spell); }

void SpellManagerBody::SetSelectedSpell(const SpellRef& spell) {
    const bool changed = screen.Choose(spell);
    // The cards are marked before the event goes out, so listeners already see the new selection
    // on them.
    screen.MarkChosenCards();
    if (changed) screen.ChoiceChanged().Raise();
}

void SpellManagerBody::ClearSelectedSpell() { SetSelectedSpell(nullptr); }
void SpellManagerBody::DeselectAllSpellButtons() { SetSelectedSpell(nullptr); }

// The first click selects the spell; a click on the spell already selected clears the selection
// and closes its view panel.
void SpellManagerBody::OnSpellButtonClicked(SpellButton* button) {
    if (!button || !button->spell) return;
    if (!IsSpellSelected(button->spell.get())) {
        SetSelectedSpell(button->spell);
        return;
    }
    ClearSelectedSpell();
    if (auto* armory = screen.Armory()) armory->CloseSpellViewPanel();
}

// --- pet-held slots ------------------------------------------------------------------------
// Each holder takes the rightmost open slot still free; the held slots are emptied in every
// loadout, and nothing casts from or equips into them. Re-evaluated when a holder comes or
// goes, the world changes or the save slot does.

bool SpellManagerBody::AcquireExternalRightmostSlotLock(const void* holder, engine::Component* life) {
    if (!slotHolders.Add(holder, life)) return false;
    EnsureExternalSlotLocksCurrent(true);
    // Being registered does not guarantee a slot. A holder that finds no open slot gets false here
    // but stays registered, so a later reassignment can still serve it.
    return slotHolders.HoldsSlot(holder);
}

void SpellManagerBody::ReleaseExternalSlotLock(const void* holder) {
    // An unknown holder changes nothing, so the reassignment is run only when one was really
    // removed.
    if (slotHolders.Remove(holder)) EnsureExternalSlotLocksCurrent(true);
}

void SpellManagerBody::SetExternalSlotLockIcon(const void* holder, std::string sprite) {
    if (!holder) return;
    slotHolders.SetIcon(holder, std::move(sprite));
    // No slot changes hands, but listeners that draw the slots need to fetch the new icon.
    NotifyLoadoutChanged();
}

std::string SpellManagerBody::ExternalSlotLockIcon(int slot) const { return slotHolders.IconOf(slot); }

// The assignment depends on the world and the save slot, so it is reused while both are unchanged.
// That keeps the call cheap enough for Update and for each lock query. `force` is for changes
// among the holders, which those two numbers do not show.
void SpellManagerBody::EnsureExternalSlotLocksCurrent(bool force) {
    const int world = GetCurrentWorldNumber();
    const int saveSlot = static_cast<int>(SaveSlotManager::CurrentSlot());
    if (!force && slotHolders.IsCurrent(world, saveSlot)) return;
    slotHolders.Refresh(force, world, saveSlot, [this] { ReevaluateExternalSlotLocks(); });
}

bool SpellManagerBody::ExternalSlotLocksCurrent() const {
    return slotHolders.IsCurrent(GetCurrentWorldNumber(), static_cast<int>(SaveSlotManager::CurrentSlot()));
}

void SpellManagerBody::ReevaluateExternalSlotLocks() {
    // Slots are offered by their base unlock state alone, without counting the existing holds,
    // since those are what is being reassigned.
    const std::optional<std::vector<int>> held =
        slotHolders.Reassign(ExpectedSlots, [this](int slot) { return IsBaseSlotUnlocked(slot); });
    if (!held) return;
    // Saved only when a copy was really taken out of a slot; a hold on slots that were already
    // empty leaves the record as it was.
    if (!held->empty() && ClearSlotsAcrossAllLoadouts(*held)) SaveAllLoadouts();
    // Also sent when no slot is held any more, because freed slots have to be shown as open again.
    NotifyLoadoutChanged();
}

bool SpellManagerBody::IsSlotExternallyLocked(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return false;
    // This query can have effects: if the world or save slot has changed, the slots are reassigned
    // first, which may empty some of them and save the loadouts.
    const_cast<SpellManagerBody*>(this)->EnsureExternalSlotLocksCurrent(false);
    return slotHolders.IsHeld(slot);
}

int SpellManagerBody::GetEternalMaxActiveSpellSlots() const {
    const int n = std::min(ExpectedSlots, 4);
    // Held slots reduce the count only in the Eternal save slot. There, one held slot out of four
    // gives 3; elsewhere the full number is returned.
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return n;
    int free = 0;
    for (int i = 0; i < n; ++i)
        if (!IsSlotExternallyLocked(i)) ++free;
    return free;
}

// --- the ledger's terms and the charges they give -----------------------------------------------

void SpellManagerBody::SyncStats() {
    const StatLedger& ledger = Ledger();
    if (bonuses.UpToDate(ledger)) return;  // a steady frame builds no callback
    // When both totals moved, the Fire Trap update runs second, so its own formula has the last
    // word on that spell's maximum.
    bonuses.Sync(ledger, [this](SpellBonusTotals::Moved moved) {
        if (moved.charges) RecalculateSpellMaxChargesFromTrackedBonuses();
        if (moved.fireTraps) UpdateFireTrapChargesFromSkillTree();
    });
}

engine::BigDouble SpellManagerBody::CalculateFinalSpellDamage(const SpellInstance& instance) const {
    // Without a field or an archer, as outside a run, the archer's share of the damage is zero.
    const SpellField* field = SpellField::Current();
    return CalculateFinalSpellDamage(instance, field && field->HasArcher() ? field->ArcherFinalDamage()
                                                                           : engine::BigDouble::Zero);
}

std::string SpellManagerBody::GetSpellIconByName(std::string_view name) const {
    const SpellRef s = GetSpellByName(name);
    return s ? s->icon : std::string();
}

namespace {
// Every distinct copy once: the inventory, the active slots, then every stored loadout.
template <class Fn>
void ForEachDistinctInstance(SpellManagerBody& m, Fn&& fn) {
    std::vector<SpellInstance*> seen;
    auto visit = [&](const SpellInstanceRef& s) {
        // Compares addresses, not spells: a copy that sits in the inventory and in several
        // loadouts is visited once, while two separate copies of one spell are both visited.
        if (!s || std::find(seen.begin(), seen.end(), s.get()) != seen.end()) return;
        seen.push_back(s.get());
        fn(*s);
    };
    for (const SpellInstanceRef& s : m.inventory.Copies()) visit(s);
    for (const SpellInstanceRef& s : m.loadouts.Equipped()) visit(s);
    for (const auto& loadout : m.loadouts.Stored())
        for (const SpellInstanceRef& s : loadout) visit(s);
}
}  // namespace

void SpellManagerBody::RecalculateSpellMaxChargesFromTrackedBonuses() {
    if (inventory.Copies().empty()) return;
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell) return;
        // At least one charge remains even if the terms add up to zero or less. Base 2 with 1
        // tracked extra gives 3.
        s.maxCharges = std::max(1, GetBaseMaxChargesForSpellInstance(&s) + GetTrackedSingleSpellExtraChargeCount(s.spell->spellName));
        // A raised maximum does not fill the new charges, while a lowered one cuts the surplus: 5
        // charges under a maximum of 3 become 3.
        s.currentCharges = std::clamp(s.currentCharges, 0, s.maxCharges);
    });
}

void SpellManagerBody::UpdateFireTrapChargesFromSkillTree() {
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell || s.spell->spellName != "Fire Trap") return;
        // With 1 charge from the level, 1 from the skill tree and none tracked, the maximum is 1 +
        // 1 + 0 + 2 = 4.
        const int max = std::max(1, SpellExtensions::GetFireTrapExtraCharges(s.level) + bonuses.FireTrapCharges() +
                                        GetTrackedSingleSpellExtraChargeCount("Fire Trap") + 2);
        if (max != s.maxCharges) {
            // Unlike the general recalculation, new charges arrive filled: 1 of 2 becomes 3 of 4
            // when the maximum rises by two.
            if (max > s.maxCharges) s.currentCharges += max - s.maxCharges;
            s.maxCharges = max;
        }
        s.currentCharges = std::min(s.currentCharges, s.maxCharges);
    });
}

void SpellManagerBody::TryReduceRandomSpellCooldown(float procChance) {
    // The chance is in percent: 25 goes on when the roll is 25 or lower.
    if (procChance < engine::Random::Range(0.0f, 100.0f)) return;
    // A fixed buffer avoids an allocation on each proc. Once 64 cooling spells are collected,
    // further ones are not candidates.
    SpellInstance* cooling[64];
    int n = 0;
    for (const SpellInstanceRef& s : inventory.Copies())
        if (s && s->spell && s->spell->isDamageSpell && s->currentCooldown > 0.01f && n < 64) cooling[n++] = s.get();
    if (n == 0) return;
    SpellInstance* chosen = cooling[engine::Random::Range(0, n)];
    // Takes a fifth off the time that remains, not off the full cooldown: 10 seconds left become
    // 8.
    chosen->currentCooldown = std::max(0.0f, chosen->currentCooldown * 0.8f);
}

// --- the draw panel's reveal host ---------------------------------------------------------------

void SpellManagerBody::BindCard(SpellButton& card) {
    // Gives a card of the draw panel the same links that PopulateSpellList gives the grid's cards.
    card.spellManager = this;
    card.spellArmoryManager = screen.Armory();
}

engine::Routine SpellManagerBody::CountUpReveal(engine::Ref<SpellButton> card, SpellRef spell,
                                                HighRarityRevealDecision decision, HighRarityRevealProfile profile) {
    return DrawReveal::CountUp(engine::Ref<SpellManagerBody>(this), card, spell, decision, profile);
}

// --- prestige --------------------------------------------------------------------------------

void SpellManagerBody::ResetForPrestige() {
    loadouts.ClearAll();
    // Stopped before the charges are reset, so no running recharge acts on copies that have just
    // been set back.
    StopAllRecharges();
    for (const SpellInstanceRef& s : inventory.Copies()) {
        if (!s) continue;
        s->level = 0;
        s->progress = 0;
        s->maxProgress = 4;
        s->isNewlyAcquired = false;
        s->currentCooldown = 0;
        s->isPendingCast = false;
        // Fire Trap starts at 2, matching the constant in its own maximum formula, and the other
        // spells at the minimum of 1.
        s->maxCharges = s->currentCharges = s->Name() == "Fire Trap" ? 2 : 1;
    }
    // Both records are written only after each copy has been reset, so neither holds a half-reset
    // state.
    SaveAllLoadouts();
    SaveSpellInventory();
    if (screen.GridContainer()) PopulateSpellList();
    NotifyLoadoutChanged();
    pity.Reset(Tuning());
}

// --- life --------------------------------------------------------------------------------------

void SpellManagerBody::Awake() {
    LoadSpellInventory();
    LoadAllLoadouts();
    LoadBossLoadoutPreference();
    // Set before the grid is built, because building it may save and the write gate checks this
    // slot.
    inventory.SetLoadedSlot(SaveSlotManager::CurrentSlot());
    PopulateSpellList();
    if (!drawShow.CardSource()) {
        // An audio source already on the object is reused; one is added only when none is there.
        engine::AudioSource* source = gameObject()->GetComponent<engine::AudioSource>();
        drawShow.SetCardSource(source ? source : gameObject()->AddComponent<engine::AudioSource>());
    }
    // An object that fails to claim the instance is not kept across scene loads.
    if (!ClaimInstance()) return;
    // Only a root object is marked to persist; a child shares the life of its parent.
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
}

void SpellManagerBody::OnEnable() {
    bossSpawnedSub_ = RunView::OnBossSpawned().Subscribe([this](int world) { HandleBossSpawned(world); });
    // This event comes through a hook that may be unset, in which case the end of a boss fight is
    // not heard.
    if (bossFightEnded_) bossEndedSub_ = bossFightEnded_().Subscribe([this] { HandleBossFightEnded(); });
    worldSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int) {
        // The pending refresh is stopped first, so several world changes in a row leave a single
        // one waiting.
        StopRoutine(screen.PingRefresh());
        screen.PingRefresh() = StartRoutine(SpellUpgrades::RefreshArmoryPingsNextFrame(*this));
    });
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { ReloadFromActiveSaveSlot(); });
}

// Drops what OnEnable subscribed. A slot switch missed while disabled is still caught at the next
// inventory save, because the gate compares the slots.
void SpellManagerBody::OnDisable() {
    bossSpawnedSub_.Reset();
    bossEndedSub_.Reset();
    worldSub_.Reset();
    slotSub_.Reset();
}

void SpellManagerBody::Start() {
    // From here on BindScene may build the draw pool too; a scene bound earlier leaves that to
    // this method.
    drawShow.AllowPool();
    WireSceneButtons();
    for (const SpellInstanceRef& s : inventory.Copies()) {
        if (!s) continue;
        // Cooldowns and pending casts do not carry over from an earlier session, so each copy
        // starts ready.
        s->currentCooldown = 0;
        s->isPendingCast = false;
    }
    SetupDrawButtonPool();
    NotifyLoadoutChanged();
    pity.Load(Tuning());
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) AutoEquipUnlockedEternalSpells();
    CheckUpgradeAllButtonInteractable();
}

// Connects the manager to another scene's widgets: the buttons are wired again and the cards
// rebuilt from the copies it already holds, without loading anything.
void SpellManagerBody::BindScene() {
    WireSceneButtons();
    if (drawShow.PoolAllowed()) SetupDrawButtonPool();
    PopulateSpellList();
    NotifyLoadoutChanged();
}

void SpellManagerBody::WireSceneButtons() {
    // The old subscriptions go first, since this runs from Start and from BindScene, and a second
    // set would handle each click twice.
    sceneWiring_.Clear();
    if (auto* close = drawShow.CloseButton()) sceneWiring_ += close->onClick.Subscribe([this] { HandlePanelClose(); });
    if (engine::GameObject* panel = drawShow.Panel()) {
        // The panel may be a button itself, and then a click on it closes it like the close button
        // does.
        if (auto* own = panel->GetComponent<engine::Button>())
            sceneWiring_ += own->onClick.Subscribe([this] { HandlePanelClose(); });
    }
    if (auto* upgrade = screen.UpgradeButton()) sceneWiring_ += upgrade->onClick.Subscribe([this] { UpgradeSpells(); });
}

void SpellManagerBody::Update() {
    // Bonuses and held slots are brought up to date before the time check, so they also follow
    // changes while the game is paused and the timers stand still.
    SyncStats();
    // Cooldowns and cast locks run on game time for every copy, equipped or not.
    EnsureExternalSlotLocksCurrent(false);
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;
    inventory.CountDownTimers(dt);
    // Runs after the normal countdown, so the extra reduction works on the time left in this
    // frame.
    SpellCasting::ApplyInfernalArrowsCooldownReduction(*this, dt);
}

void SpellManagerBody::OnApplicationQuit() {
    SaveSpellInventory();
    SaveAllLoadouts();
}

void SpellManagerBody::OnDestroy() {
    // The button handlers capture this object, so they are removed before the instance is
    // released.
    sceneWiring_.Clear();
    ReleaseInstance();
}
