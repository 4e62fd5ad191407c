/*
 * Runs the card armory as a coordinator: it takes button taps and game events and passes most of
 * the work to helper parts, which often receive this object to call back into. Awake loads the
 * save and wires the buttons, Start pushes the worn cards' stats, and OnEnable listens for boss
 * and save slot changes. A slot change takes the old stats off, loads the new slot and applies its
 * stats, in that order. Worn cards, inventory and the record of whether stats are applied are
 * shared state, so stats must go on and come off in pairs.
 */
#include "cards/SoulArmoryManagerBody.h"

#include "app/data/TextTrim.h"
#include "cards/HoldToLvlUpButton.h"

#include "cards/CardAffixes.h"
#include "cards/CardFields.h"
#include "cards/CardIdentity.h"
#include "cards/CardHooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/format/NumberFormatter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/data/Hash.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"
#include "state/RunView.h"

using engine::BigDouble;

// The event is a static inside the function, so it is built on the first call and exists whenever
// another static object subscribes. Every caller gets the same event.
engine::Event<>& SoulArmoryManager::OnCardLoadoutChanged() {
    static engine::Event<> e;
    return e;
}

engine::Event<>& SoulArmoryManager::OnBossCardLoadoutChanged() {
    static engine::Event<> e;
    return e;
}

engine::Button* SoulArmoryManagerBody::EquipButton() const { return buttons_.Equip().get(); }
engine::Button* SoulArmoryManagerBody::UpgradeButton() const { return buttons_.Upgrade().get(); }
engine::Button* SoulArmoryManagerBody::LvlUpButton() const { return buttons_.LvlUp().get(); }

// Slots use a different template choice during an eternal wave, so the views have to be rebuilt
// when that state changes.
engine::GameObject* SoulArmoryManagerBody::ResolveCardStatsPrefab() const {
    return templates_.ForSlots(IsEternalWaveActive());
}

// Redraws the worn cards and, if asked, pushes each card's stats through the callback. Pass false
// when the stats are already in the systems, as Start does; passing true then would add them a
// second time.
void SoulArmoryManagerBody::RebuildEquippedSlots(bool applyStats) {
    equippedSlots_.Rebuild(loadouts_.Worn(), ResolveCardStatsPrefab(), IsEternalWaveActive(),
                           [this, applyStats](const ItemRef& card) {
                               if (applyStats) ApplyStatsToSystems(card);
                           });
    // The compare button depends on what is worn, so it is refreshed after the slots change, but
    // just while the detail view is open.
    if (IsCardViewVisible()) RefreshCompareButtonState(SelectedCard());
}

void SoulArmoryManagerBody::UpdateInventoryDisplay(bool keepSelection) { grid_.Refresh(*this, keepSelection); }

// ---- taps ----

void SoulArmoryManagerBody::HandleCardClick(InventoryCardUI* cell) {
    // One tap has three meanings, tried in a fixed order: lock mode first, then multi-selection,
    // then opening the card. The early returns keep a tap in a selection mode from also changing
    // the selected card.
    if (!cell) return;
    if (lockMode_.Active()) {
        lockMode_.ToggleCell(cell);
        return;
    }
    if (multiSelection_.Active()) {
        multiSelection_.Tap(*this, cell);
        return;
    }
    detail_.ChooseCell(*this, cell);
}

void SoulArmoryManagerBody::OnSlotClicked(int slot) {
    // There are three slots, 0 to 2, and any other index is ignored. Multi-selection is not
    // consulted here, so a slot tap during it still opens the slot.
    if (slot < 0 || slot > 2) return;
    if (lockMode_.Active()) {
        lockMode_.ToggleSlot(*this, slot);
        return;
    }
    detail_.ChooseSlot(*this, slot);
}

// A card that is not worn gives -1 and nothing is redrawn. Otherwise one slot is shown again,
// without rebuilding the others.
void SoulArmoryManagerBody::UpdateEquippedSlotForItem(const ItemRef& item) {
    const int slot = GetCurrentEquippedSlotIndex(item);
    if (slot < 0) return;
    equippedSlots_.Show(slot, ResolveCardStatsPrefab(), item, IsEternalWaveActive());
}


// The grid reports whether a refresh is due after the switch. The display is then rebuilt with the
// selection kept.
void SoulArmoryManagerBody::SetInventoryCardsRuntimeActive(bool isActive, bool flushPendingRefresh) {
    if (grid_.SetRuntimeActive(isActive, flushPendingRefresh, Tuning())) UpdateInventoryDisplay(true);
}

// Lock selection ends even when the press is then refused, which happens during an eternal wave or
// with no card selected.
void SoulArmoryManagerBody::OnUpgradeButtonClicked() {
    EndLockSelectMode(false);
    if (IsEternalWaveActive() || !SelectedCard()) return;
    // A reference of its own, so the card passed to Enter stays the same if the selection changes
    // along the way.
    const ItemRef card = SelectedCard();
    lvlUp_.Enter(*this, card);
}

void SoulArmoryManagerBody::ShowNotEnoughSoulPowerHint() { lvlUp_.ShowNotEnoughHint(Tuning(), buttons_.LvlUp().get()); }

// The helper returns a button when there is a tap to bind and null otherwise, so nothing is
// subscribed in the null case.
void SoulArmoryManagerBody::SetupLvlUpDisabledOverlay() {
    if (engine::Button* tap = lvlUp_.SetupDisabledOverlay(buttons_.LvlUp().get())) BindOverlayTap(tap);
}

void SoulArmoryManagerBody::BindOverlayTap(engine::Button* tap) {
    buttonSubs_ += tap->onClick.Subscribe([this] { ShowNotEnoughSoulPowerHint(); });
}

// Loads first, then wires, then sets the opening look with the action buttons hidden. An object
// that fails to claim the instance stops at once, without loading or wiring anything.
void SoulArmoryManagerBody::Awake() {
    if (!ClaimInstance()) return;
    // The load comes before the grid and the soul power text are drawn, because both show loaded
    // data.
    LoadAllCardLoadouts();
    LoadoutSwitching::LoadBossPreference(*this);
    if (Tuning().disableInventoryCardsWhenPanelInactive) SetInventoryCardsRuntimeActive(false, false);
    UpdateInventoryDisplay(false);
    // Binds a button to a member function. Missing buttons are skipped, so a layout may leave some
    // out, and the subscriptions are collected in buttonSubs_.
    auto wire = [this](const engine::Ref<engine::Button>& button, void (SoulArmoryManagerBody::*action)()) {
        if (button) buttonSubs_ += button->onClick.Subscribe([this, action] { (this->*action)(); });
    };
    wire(buttons_.Equip(), &SoulArmoryManagerBody::OnEquipButtonClicked);
    wire(buttons_.Unequip(), &SoulArmoryManagerBody::OnUnequipButtonClicked);
    wire(buttons_.Extract(), &SoulArmoryManagerBody::OnExtractButtonClicked);
    wire(buttons_.ExtractAll(), &SoulArmoryManagerBody::OnExtractAllOrSelectedButtonClicked);
    wire(buttons_.EndMultiSelect(), &SoulArmoryManagerBody::EndMultiSelectMode);
    ArmoryButtons::Show(buttons_.EndMultiSelect(), false);
    wire(buttons_.ClosePreview(), &SoulArmoryManagerBody::OnClosePreviewButtonClicked);
    wire(buttons_.Upgrade(), &SoulArmoryManagerBody::OnUpgradeButtonClicked);
    // The hold button levels on press; a plain click would level twice.
    if (buttons_.LvlUp() && !buttons_.LvlUp()->GetComponent<HoldToLvlUpButton>())
        wire(buttons_.LvlUp(), &SoulArmoryManagerBody::OnLvlUpButtonClicked);
    wire(buttons_.Abort(), &SoulArmoryManagerBody::OnAbortUpgradeClicked);
    buttons_.KeepLabels();
    UpdateSoulPowerText(soulPower_.Total());
    // No card is selected yet, so the buttons that act on a card start hidden.
    ArmoryButtons::Show(buttons_.Equip(), false);
    ArmoryButtons::Show(buttons_.Unequip(), false);
    ArmoryButtons::Show(buttons_.Extract(), false);
    ArmoryButtons::Show(buttons_.ClosePreview(), false);
    ArmoryButtons::Show(buttons_.Upgrade(), false);
    ArmoryButtons::Show(buttons_.LvlUp(), false);
    ArmoryButtons::Show(buttons_.Abort(), false);
    if (engine::Label* cost = lvlUp_.CostText()) cost->gameObject()->SetActive(false);
    wire(buttons_.StartLockMode(), &SoulArmoryManagerBody::StartLockSelectMode);
    wire(buttons_.EndLockMode(), &SoulArmoryManagerBody::EndSelectionModes);
    ArmoryButtons::Show(buttons_.EndLockMode(), false);
    auto filter = [this](const engine::Ref<engine::Button>& button, CardType type) {
        if (button) buttonSubs_ += button->onClick.Subscribe([this, type] { ApplyFilter(type); });
    };
    filter(filterRow_.Bow(), CardType::Bow);
    filter(filterRow_.Armor(), CardType::Armor);
    filter(filterRow_.Spell(), CardType::Spell);
    EnsureDeletedCardsFilterButton();
    UpdateFilterButtonVisuals();
    compare_.Setup(*this);
    SetupLvlUpDisabledOverlay();
    lvlUp_.HidePreviewView();
    SetCardViewVisible(false);
    // The stored choice is loaded before the toggle is subscribed to below. A change raised while
    // it loads is therefore not taken for a tap, which could use up cards.
    LoadEternalAutoActivatePreference();
    if (engine::Toggle* toggle = autoActivate_.Switch())
        buttonSubs_ += toggle->onValueChanged.Subscribe(
            [this](bool on) { OnEternalAutoActivateChanged(on); });
}

// Brings the stat systems in line with the worn cards. Card-derived spell stats are reset first,
// because both branches below put them back and would otherwise add to what was there.
void SoulArmoryManagerBody::Start() {
    if (CardHooks::resetCardDerivedSpellStats) CardHooks::resetCardDerivedSpellStats();
    // If the stats were already applied, just the spell part that was reset is pushed again. A
    // full apply here would count the other stats twice.
    if (statPush_.Applied()) {
        ReapplyCardDerivedSpellStatsForCurrentLoadout();
    } else {
        statPush_.SetApplied(false);
        ApplyStatsForCurrentLoadoutOnce();
    }
    RefreshEternalMythicDerivedBonuses();
    // Grows the saved list when more loadouts are allowed than it holds: with 3 saved and 5
    // allowed it becomes 5, and the result is announced and saved. This waits while a slot
    // transition blocks changes, so the new entries do not go into the wrong slot.
    if (static_cast<int>(loadouts_.Saved().size()) < NumberOfCardLoadouts() && !IsLoadoutMutationBlockedBySlotTransition()) {
        EnsureLoadoutCapacity(NumberOfCardLoadouts());
        RebuildEquippedSlots(false);
        UpdateInventoryDisplay(true);
        OnCardLoadoutChanged().Raise();
        SaveAllCardLoadouts();
    }
    // Redraws without applying stats, since they were pushed above.
    RebuildEquippedSlots(false);
    StartRoutine(statPush_.CheckEternalStarterNextFrame(*this));
}

// The subscriptions live in members so that OnDisable can drop them again. The boss-end source is
// optional and is skipped when it is not set.
void SoulArmoryManagerBody::OnEnable() {
    bossSpawned_ = RunView::OnBossSpawned().Subscribe([this](int) { LoadoutSwitching::OnBossSpawned(*this); });
    if (bossFightEnded_) bossEnded_ = bossFightEnded_().Subscribe([this] { LoadoutSwitching::OnBossFightEnded(*this); });
    slotChanged_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot slot) { HandleSaveSlotChanged(slot); });
    // While disabled, this object does not hear slot changes. Comparing the loaded slot with the
    // current one catches a change missed in that time, and the instance check keeps an object
    // that does not hold the role from reloading.
    if (Instance == this && inventory_.LoadedSlot() != SaveSlotManager::CurrentSlot()) ReloadFromActiveSaveSlot();
}

// Selection modes are left first, then the event subscriptions are released, so no boss or slot
// event reaches a disabled object.
void SoulArmoryManagerBody::OnDisable() {
    LeaveSelectionModes();
    bossSpawned_.Reset();
    bossEnded_.Reset();
    slotChanged_.Reset();
}

void SoulArmoryManagerBody::OnDestroy() { ReleaseInstance(); }

// ---- state and identity ----

bool SoulArmoryManager::IsEternalWaveActive() { return RunView::IsEternalWaveActive(); }

// Compares cards by identity, not by address, so two objects that stand for the same card can
// match.
bool SoulArmoryManagerBody::AreSameCard(const Item* a, const Item* b) { return IsSameCard(a, b); }

// Returns the first worn slot holding the same card, or -1 for a null card or one that is not
// worn. Callers use slot < 0 as the test for not equipped.
int SoulArmoryManagerBody::GetCurrentEquippedSlotIndex(const ItemRef& card) const {
    if (!card) return -1;
    for (size_t i = 0; i < loadouts_.Worn().size(); ++i)
        if (AreSameCard(loadouts_.Worn()[i], card)) return static_cast<int>(i);
    return -1;
}

bool SoulArmoryManagerBody::InventoryContainsItemByIdentity(const ItemRef& card) const {
    return inventory_.Contains(card.get());
}

bool SoulArmoryManagerBody::RemoveItemFromInventoryByIdentity(const ItemRef& card) {
    return inventory_.RemoveSameCard(card);
}

// Lists inventory cards first, then those in saved loadouts. Duplicates are dropped by object, not
// by identity: one card object held in the inventory and in two loadouts appears once, but two
// objects for the same card would both appear. Empty slots are skipped.
std::vector<SoulArmoryManagerBody::ItemRef> SoulArmoryManagerBody::EnumerateOwnedItemsUnique() const {
    std::vector<ItemRef> result;
    auto add = [&](const ItemRef& card) {
        if (card && std::find(result.begin(), result.end(), card) == result.end()) result.push_back(card);
    };
    for (const ItemRef& card : inventory_.Items()) add(card);
    for (const Loadout& loadout : loadouts_.Saved())
        for (const ItemRef& card : loadout) add(card);
    return result;
}

void SoulArmoryManagerBody::RebuildNewlyAcquiredOrderCounter() { newCards_.Rebuild(EnumerateOwnedItemsUnique()); }

// The card list is passed as a function, so the full enumeration runs just when the helper asks
// for it.
int SoulArmoryManagerBody::AllocateNewlyAcquiredOrder() {
    return newCards_.Allocate([this] { return EnumerateOwnedItemsUnique(); });
}

void SoulArmoryManagerBody::MarkItemAsNewlyAcquired(const ItemRef& card) {
    if (!card) return;
    newCards_.Mark(*card, [this] { return EnumerateOwnedItemsUnique(); });
}

// Cards no longer flagged as new are ignored. With flagged orders 4 and 9 and an unflagged 12 the
// result is 9; with no flagged card it is 0.
int SoulArmoryManagerBody::GetLatestNewlyAcquiredOrder() const {
    int latest = 0;
    for (const ItemRef& card : EnumerateOwnedItemsUnique())
        if (card->isNewlyAcquired) latest = std::max(latest, card->newlyAcquiredOrder);
    return latest;
}

// Guards writes against going to the wrong slot. It refuses during a blocking transition, accepts
// when the current slot is loaded, and otherwise reloads and tests again, because the reload may
// not have brought the slot in. Callers must not write on false. The string argument is not used.
bool SoulArmoryManagerBody::EnsureActiveSaveSlotLoadedForWrite(const std::string&) {
    if (IsLoadoutMutationBlockedBySlotTransition()) return false;
    if (inventory_.LoadedSlot() == SaveSlotManager::CurrentSlot()) return true;
    ReloadFromActiveSaveSlot();
    return inventory_.LoadedSlot() == SaveSlotManager::CurrentSlot();
}

// Moves everything over to the current save slot. The order matters: the old stats come off while
// the old loadouts are still in memory, because after the load the cards that produced them are
// gone.
void SoulArmoryManagerBody::ReloadFromActiveSaveSlot() {
    RemoveCurrentLoadoutStatsIfApplied();
    if (CardHooks::resetCardDerivedSpellStats) CardHooks::resetCardDerivedSpellStats();
    LoadEternalAutoActivatePreference();
    LoadAllCardLoadouts();
    LoadoutSwitching::LoadBossPreference(*this);
    // Applied after the load, so the stats pushed are those of the new slot's worn cards. The
    // eternal bonuses are restated from the same cards next.
    ApplyStatsForCurrentLoadoutOnce();
    RefreshEternalMythicDerivedBonuses();
    // Taking cards changes the save, so it waits until no slot transition is running and needs
    // both an eternal wave and the player's switch.
    if (!SaveSlotManager::IsSlotTransitioning() && IsEternalWaveActive() && autoActivate_.Enabled())
        TryAutoActivateAllEligibleInventoryItems();
    // Raised last, so listeners that read the armory find the new slot's data in place.
    OnBossCardLoadoutChanged().Raise();
}

// The slot argument is ignored, because the reload works from the save manager's current slot.
void SoulArmoryManagerBody::HandleSaveSlotChanged(SaveSlot) { ReloadFromActiveSaveSlot(); }

// ---- equipped cards ----

EquippedCardStatTotals SoulArmoryManagerBody::GetEquippedCardTotals() const {
    // Sums all worn cards in one pass. Each type feeds its own fields, then every card adds to the
    // shared ones, whatever its type.
    EquippedCardStatTotals t;
    for (const ItemRef& card : loadouts_.Worn()) {
        if (!card) continue;
        switch (card->cardType) {
            case CardType::Bow:
                t.BowAttack += card->attack;
                t.BowAttackSpeed += card->attackSpeed;
                t.BowCritChance += card->critChance;
                t.BowCritDamage += card->critDamage;
                t.BowFinalDamagePercent += card->finalDamage;
                // Accuracy is kept apart by card type: the same card field goes to the bow, armor
                // or spell total, so a bow's accuracy does not reach the armor's.
                t.BowAccuracy += card->accuracy;
                t.BowAttackDamagePercent += card->attackDamagePercent;
                break;
            case CardType::Armor:
                t.ArmorFlatHP = t.ArmorFlatHP + card->flatHP;
                t.ArmorMaxHPPercent += card->maxHPPercent;
                t.ArmorLifeRegenFlat = t.ArmorLifeRegenFlat + card->lifeRegenFlat;
                t.ArmorLifeRegenPercent += card->lifeRegenPercent;
                t.ArmorLifeOnHit = t.ArmorLifeOnHit + card->lifeOnHit;
                t.ArmorThornsDamagePercent += card->thornsDamagePercent;
                t.ArmorAccuracy += card->accuracy;
                break;
            case CardType::Spell:
                t.SpellDamageGlobal += card->spellDamageGlobal;
                t.SpellDamageGlobalPrimary += card->spellDamageGlobalPrimary;
                t.SpellDamageGlobalSecondary += card->spellDamageGlobalSecondary;
                t.AbilityHaste += card->abilityHaste;
                t.SpellPenetration += card->spellPenetration;
                t.SpellAccuracy += card->accuracy;
                break;
            default: break;  // None and Artifact only add to the shared fields
        }
        t.SoulPowerChancePercent += card->soulPowerChance;
        t.MythicBoomerangExtraBounces += card->mythicBoomerangExtraBounces;
        t.MythicPiercingExtraArrows += card->mythicPiercingExtraArrows;
        t.MythicGrenadeSizePercent += card->mythicGrenadeSizePercent;
        // Affixes are added up per prefix across all worn cards, so two cards with the same prefix
        // at 5 and 8 contribute 13 together.
        for (const AppliedLegendaryAffix& a : CardAffixes::Applied(card.get()))
            t.LegendaryPrefixValues[a.prefix] += a.value;
    }
    return t;
}

// Gives the same sum as SoulPowerChancePercent in the totals, without building all the other
// fields. Empty slots are skipped and no worn cards give 0.
float SoulArmoryManagerBody::GetEquippedSoulPowerChanceSum() const {
    float sum = 0.0f;
    for (const ItemRef& card : loadouts_.Worn())
        if (card) sum += card->soulPowerChance;
    return sum;
}

// Counts armor cards alone: with a bow at 2 and an armor at 3 this gives 3, while the sum above
// gives 5.
float SoulArmoryManagerBody::GetEquippedArmorSoulPowerChanceSum() const {
    float sum = 0.0f;
    for (const ItemRef& card : loadouts_.Worn())
        if (card && card->cardType == CardType::Armor) sum += card->soulPowerChance;
    return sum;
}

// Outside an eternal wave the factor is 1, which leaves the souls unchanged when multiplied.
float SoulArmoryManagerBody::GetFutureEternalSoulsMultiplier() const {
    if (!RunView::IsEternalWaveActive()) return 1.0f;
    return mythicBonuses_.FutureSoulsMultiplier();
}

// Passes on the new total, not the change: adding 5 to 20 sends 25. The amount is not checked, so
// a negative one lowers the total.
void SoulArmoryManagerBody::AddSoulPower(const BigDouble& amount) { UpdateSoulPowerText(soulPower_.Total() + amount); }

void SoulArmoryManagerBody::UpdateSoulPowerText(const BigDouble& total) {
    soulPower_.Show(total);
}

// ---- loadouts ----

void SoulArmoryManagerBody::SwitchCardLoadout(int index) { LoadoutSwitching::Switch(*this, index); }

bool SoulArmoryManagerBody::IsCurrentCardLoadoutMarkedForBoss() const { return LoadoutSwitching::IsCurrentMarkedForBoss(*this); }

void SoulArmoryManagerBody::SetBossCardLoadoutIndex(int index) { LoadoutSwitching::SetBoss(*this, index); }

// The flag says whether the card's active stats should come off as well. Leaving them in place
// would keep the bonus of a card that is no longer worn.
void SoulArmoryManagerBody::RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) {
    LoadoutSwitching::RemoveFromAll(*this, card, removeActiveStats);
}

// ---- the eternal cards' take-at-once switch ----

void SoulArmoryManagerBody::LoadEternalAutoActivatePreference() {
    autoActivate_.Load();
    // The switch is shown during an eternal wave and hidden otherwise, though the stored choice is
    // loaded in both cases.
    autoActivate_.ShowSwitch(IsEternalWaveActive());
}

// Turning the switch on uses the waiting cards at once. The setting is stored first, because the
// method called next returns early while the switch is off.
void SoulArmoryManagerBody::OnEternalAutoActivateChanged(bool enabled) {
    autoActivate_.Set(enabled);
    if (enabled && IsEternalWaveActive()) TryAutoActivateAllEligibleInventoryItems();
}

// Uses up eligible cards one at a time until a full pass takes none. Artifacts are left out, since
// false is passed for including them.
void SoulArmoryManagerBody::TryAutoActivateAllEligibleInventoryItems() {
    if (!IsEternalWaveActive() || !autoActivate_.Enabled()) return;
    int used = 0;
    bool usedInPass = true;
    // The count limit makes the loop end even if cards keep becoming eligible; at 4096 uses it
    // stops.
    while (usedInPass && used < 4096) {
        usedInPass = false;
        // A copy of the list, because taking a card can change the inventory and would invalidate
        // a loop over the real one.
        const std::vector<ItemRef> pass = inventory_.Items();
        for (const ItemRef& card : pass) {
            if (!InventoryContainsItemByIdentity(card) || !CanApplyEternalInventoryItem(card, false)) continue;
            if (TryApplyEternalInventoryItem(card, false)) {
                ++used;
                usedInPass = true;
                // Starts over with a fresh list after each success, since one card can make
                // another usable. If A is refused and B is taken, the next pass tries A again.
                break;
            }
        }
    }
    // The display is rebuilt once at the end instead of after each card, which is why the calls
    // above pass false for updating the view.
    if (used > 0) UpdateInventoryDisplay(false);
}

// ---- the save ----

void SoulArmoryManagerBody::SaveAllCardLoadouts() { ArmorySave::Save(*this); }

// Replaces the loadouts in memory. Stats of the old ones must be taken off beforehand, as
// ReloadFromActiveSaveSlot does.
void SoulArmoryManagerBody::LoadAllCardLoadouts() { ArmorySave::Load(*this); }

void SoulArmoryManagerBody::EnsureEternalStarterLoadout() { ArmorySave::EnsureEternalStarterLoadout(*this); }

// ---- taking eternal cards ----

bool SoulArmoryManagerBody::CanApplyEternalInventoryItem(const ItemRef& card, bool includeArtifacts) const {
    return EternalCards::CanApplyEternalInventoryItem(*this, card, includeArtifacts);
}

bool SoulArmoryManagerBody::TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) {
    return EternalCards::TryApplyEternalInventoryItem(*this, card, updateUi);
}

bool SoulArmoryManagerBody::HasPendingSpellUnlockCard(const std::string& spellName) const {
    return EternalCards::HasPendingSpellUnlockCard(*this, spellName);
}

int SoulArmoryManagerBody::GetArtifactCardCountInInventory() const { return EternalCards::GetArtifactCardCountInInventory(*this); }

float SoulArmoryManagerBody::GetArtifactDropSaturationWeight(float premiumArtifactWeightMultiplier) const {
    return EternalCards::GetArtifactDropSaturationWeight(*this, premiumArtifactWeightMultiplier);
}

bool SoulArmoryManagerBody::CanUseAnyArtifactCardFromInventory() const {
    return EternalCards::CanUseAnyArtifactCardFromInventory(*this);
}

bool SoulArmoryManagerBody::TryUseAnyArtifactCardFromInventory() { return EternalCards::TryUseAnyArtifactCardFromInventory(*this); }

int SoulArmoryManager::GetGoldMinutesForRarity(Rarity rarity) { return CardExtraction::GoldMinutesForRarity(rarity); }

// The label is built from the same minutes that GetGoldMinutesForRarity returns, so text and
// reward value share one source.
std::string SoulArmoryManagerBody::GetGoldDurationLabel(Rarity rarity) {
    return FormatGoldMinutes(GetGoldMinutesForRarity(rarity));
}

// ---- the inventory-only load, the eternal reset and the codex gift ----

void SoulArmoryManagerBody::LoadInventory() { ArmoryReset::LoadInventory(*this); }

void SoulArmoryManagerBody::ResetForPrestige() { ArmoryReset::ResetForPrestige(*this); }

void SoulArmoryManagerBody::AddAllLegendariesToCodex() { ArmoryReset::AddAllLegendariesToCodex(*this); }

// ---- adding and stacking ----

void SoulArmoryManagerBody::AddItemToInventory(const ItemRef& card, bool allowAutoActivate) {
    CardIntake::Add(*this, card, allowAutoActivate);
}

bool SoulArmoryManagerBody::ConsumeSingleStackUnit(const ItemRef& card) { return CardIntake::ConsumeSingleStackUnit(*this, card); }

void SoulArmoryManagerBody::ClearNewCardState(const ItemRef& card) { CardIntake::ClearNewCardState(*this, card); }

void SoulArmoryManagerBody::DismissAllNewCardIndicators() { CardIntake::DismissAllNewCardIndicators(*this); }

// ---- the equipped-card push ----

void SoulArmoryManagerBody::StateArcherRows(const Item& card) { CardStatPush::StateArcherRows(card); }

// Adds one card's stats and keeps no note here of having done so. Each call needs a matching
// RemoveStatsFromSystems while the card still has the same values, or the bonus stays behind or is
// counted twice.
void SoulArmoryManagerBody::ApplyStatsToSystems(const ItemRef& card, bool archerRows) {
    CardStatPush::Apply(*this, card, archerRows);
}

void SoulArmoryManagerBody::RemoveStatsFromSystems(const ItemRef& card) { CardStatPush::Remove(*this, card); }

// Works as a pair with RemoveCurrentLoadoutStatsIfApplied: the applied state in statPush_ is what
// lets a reload take off just what was put on.
void SoulArmoryManagerBody::ApplyStatsForCurrentLoadoutOnce() { statPush_.ApplyOnce(*this); }

void SoulArmoryManagerBody::RemoveCurrentLoadoutStatsIfApplied() { statPush_.RemoveIfApplied(*this); }

// Restores the spell part alone, for use after resetCardDerivedSpellStats has cleared it while the
// other stats are still applied.
void SoulArmoryManagerBody::ReapplyCardDerivedSpellStatsForCurrentLoadout() { statPush_.ReapplySpellRows(*this); }

// Works the bonuses out again from the worn cards and the wave state. It has to run after either
// changes, so both Start and the slot reload call it once the stats are in place.
void SoulArmoryManagerBody::RefreshEternalMythicDerivedBonuses() {
    mythicBonuses_.Restate(loadouts_.Worn(), IsEternalWaveActive());
}
