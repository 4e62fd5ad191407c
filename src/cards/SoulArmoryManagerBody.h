#pragma once
// The soul armory: the state and helpers behind the face in SoulArmoryManager.h.
// Included only by the soul cards' own sources (and their tests).
//
// The owner of every soul card: the inventory, the card loadouts with the one marked for
// bosses, the soul power total and the armory save; it pushes the equipped cards into the
// field, and stacks and shares artifact cards.
// SoulArmoryManager.cpp: state, identity and the forwards to the parts and modules.
// Modules without state, each with the body as its
// Host: ArmorySave.h (the save and the load), LoadoutSwitching.h, EternalCards.h,
// CardIntake.h, ArmoryReset.h, CardEquipping.h (equip and unequip), CardExtraction.h (extracting cards),
// DeletedCardRestore.h (the deleted-card history's window, writes and restore).
//
// Parts own their state; the body hands each what it needs per call:
//   CardInventory.h         the owned cards, the stored entries that did not read, the slot read from
//   CardLoadouts.h          the saved and worn loadouts, the worn and boss marks, the kept places
//   SoulPowerBalance.h      the soul power total, its labels and its event
//   CardStatPush.h          the worn cards' ledger rows and whether they are in (the body is its Host)
//   ArmoryHooks.h           what later screens do for the armory, the bar to the artifact tab
//   DeletedCardHistory.h    the extracted cards kept for the restore window
//   NewCardOrder.h          the new cards' numbering and the one that glows
//   UpgradeFxPacing.h       the level-up flash's routine, wait and held-back replay, the hold's sound
//   LockSelectMode.h        lock-select mode with the locks from before it, its circles and icons (the body is its Host)
//   MultiSelection.h        multi-select's chosen cells, its marks and extracting them (the body is its Host)
//   EternalMythicBonuses.h  the equipped eternal mythic effects' sums
//   EternalAutoActivate.h   the eternal cards' take-at-once switch and its toggle
//   BossLoadoutReturn.h     the loadout a boss fight switched away from
//   RememberedVisibility.h  what the preview and the compare view hid, given back once
//   CardViewTemplates.h     the card view templates and which one a view takes
//   ArmoryButtons.h         the screen's buttons and the labels they go back to
//   ArmoryDetailView.h      the chosen card, the detail view, its card view and the equipped row it covers,
//                           the taps that show a card and its buttons (the body is its Host)
//   ArmoryEquippedSlots.h   the equipped slots' holders and the card view in each
//   ArmoryExtractionScreen.h  the confirmation panel extractions ask through, the legendary burst
//   ArmoryCompareView.h     the compare view, its card, its button and the buttons it covers (the body is its Host)
//   ArmoryFilterRow.h       the filter row with the deleted-cards button at its end, its taps (the body is its Host)
//   ArmoryGrid.h            the card grid: cells, filter, held-back refreshes (the body is its Host)
//   ArmoryLvlUpScreen.h     the Lvl Up mode, its next-level preview, cost line and cover (the body is its Host)
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlot.h"
#include "app/save/StoredList.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryCompareView.h"
#include "cards/ArmoryDetailView.h"
#include "cards/ArmoryEquippedSlots.h"
#include "cards/ArmoryExtractionScreen.h"
#include "cards/ArmoryFilterRow.h"
#include "cards/ArmoryGrid.h"
#include "cards/ArmoryLvlUpScreen.h"
#include "cards/ArmoryHooks.h"
#include "cards/CardAffixes.h"
#include "cards/ArmoryReset.h"
#include "cards/ArmorySave.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/BossLoadoutReturn.h"
#include "cards/CardIntake.h"
#include "cards/CardInventory.h"
#include "cards/CardLoadouts.h"
#include "cards/EternalCards.h"
#include "cards/CardRecords.h"
#include "cards/CardLedgerSource.h"
#include "cards/CardEquipping.h"
#include "cards/CardExtraction.h"
#include "cards/CardStatPush.h"
#include "cards/CardViewTemplates.h"
#include "cards/DeletedCardHistory.h"
#include "cards/DeletedCardRestore.h"
#include "cards/EternalAutoActivate.h"
#include "cards/EternalMythicBonuses.h"
#include "cards/LoadoutSwitching.h"
#include "cards/LockSelectMode.h"
#include "cards/MultiSelection.h"
#include "cards/NewCardOrder.h"
#include "cards/RememberedVisibility.h"
#include "cards/SoulPowerBalance.h"
#include "cards/UpgradeFxPacing.h"
#include "cards/Item.h"
#include "cards/ItemData.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Animator;
class Button;
class GridLayoutGroup;
class Label;
class RectTransform;
}  // namespace engine
class Card;
class InventoryCardUI;


class SoulArmoryManagerBody final : public engine::Cloneable<SoulArmoryManagerBody, SoulArmoryManager>,
                                    private ArmoryGrid::Host,
                                    private ArmoryLvlUpScreen::Host,
                                    private ArmoryFilterRow::Host,
                                    private LockSelectMode::Host,
                                    private CardExtraction::Host,
                                    private DeletedCardRestore::Host,
                                    private MultiSelection::Host,
                                    private ArmoryCompareView::Host,
                                    private ArmoryDetailView::Host,
                                    private CardEquipping::Host,
                                    public CardStatPush::Host,
                                    public CardIntake::Host,
                                    public ArmoryReset::Host,
                                    public EternalCards::Host,
                                    public ArmorySave::Host,
                                    public LoadoutSwitching::Host {
public:
    // Every armory is a SoulArmoryManagerBody: the face has no other implementation.
    static SoulArmoryManagerBody* Of(SoulArmoryManager* armory) { return static_cast<SoulArmoryManagerBody*>(armory); }
    static SoulArmoryManagerBody* Running() { return Of(Instance); }

    static constexpr int StoredCardLoadoutCount = CardLoadouts::StoredCount;
    static constexpr const char* LegacyPremiumArtifactDefaultName = "Artifact Card";
    static constexpr const char* SOUL_POWER_SPRITE = CardExtraction::SoulPowerSprite;
    static constexpr const char* GOLD_SPRITE = CardExtraction::GoldSprite;

    engine::Event<const engine::BigDouble&>& OnSoulPowerChanged() { return soulPower_.Changed(); }
    void SetFilterButtonsRefresh(std::function<void()> refresh) override {
        hooks_.SetFilterButtonsRefresh(std::move(refresh));
    }
    void SetArtifactOfferPanel(std::function<void(bool)> show) override { hooks_.SetArtifactOfferPanel(std::move(show)); }
    const ArmoryHooks& Hooks() const override { return hooks_; }

    // ---- cards ----
    // Every owned card once, loadout cards included (the same objects).
    const std::vector<ItemRef>& InventoryItems() const override { return inventory_.Items(); }
    CardInventory& Inventory() override { return inventory_; }
    const CardInventory& Inventory() const override { return inventory_; }
    // Bow 0, armour 1, spell 2: the active loadout's cards; empty slots allowed.
    const Loadout& GetEquippedItems() const override { return loadouts_.Worn(); }
    int CurrentCardLoadoutIndex() const override { return loadouts_.Current(); }
    int BossCardLoadoutIndex() const override { return loadouts_.Boss(); }
    CardLoadouts& Loadouts() override { return loadouts_; }
    const CardLoadouts& Loadouts() const override { return loadouts_; }
    // The equipped cards' stats are in the field.
    bool StatsApplied() const override { return statPush_.Applied(); }
    void SetStatsApplied(bool applied) override { statPush_.SetApplied(applied); }
    SaveSlot LoadedSaveSlot() const { return inventory_.LoadedSlot(); }
    const engine::BigDouble& TotalSoulPower() const { return soulPower_.Total(); }

    // ---- screen and field (all optional; the scene parts set them) ----
    // The soul power total with its labels, and the eternal cards' take-at-once switch.
    void SetSoulPowerLabels(engine::Label* total, engine::Label* currency) { soulPower_.SetLabels(total, currency); }
    EternalAutoActivate& AutoActivate() { return autoActivate_; }
    const EternalAutoActivate& AutoActivate() const { return autoActivate_; }
    ArmoryHooks& Hooks() { return hooks_; }

    // ---- the screen: grid, detail view, buttons (all optional) ----
    bool IsInUpgradeMode() const override { return lvlUp_.InUpgradeMode(); }
    ItemRef SelectedCard() const override { return detail_.Selected(); }
    const std::vector<InventoryCardUI*>& InventoryCells() const override { return grid_.Cells(); }
    engine::RectTransform* InventoryContent() const override { return grid_.Content(); }
    bool HasEquippedSlotView(int slot) const override { return equippedSlots_.Shows(slot); }
    engine::Button* EquipButton() const override;
    engine::Button* UpgradeButton() const override;
    engine::Button* LvlUpButton() const override;
    ArmoryDetailView& Detail() { return detail_; }
    const ArmoryDetailView& Detail() const { return detail_; }
    // The equipped slots' holders (the scene part adds them) and the card views in them.
    ArmoryEquippedSlots& EquippedSlots() { return equippedSlots_; }
    const ArmoryEquippedSlots& EquippedSlots() const override { return equippedSlots_; }
    // Taps the screen binds to the armory (the slot holders): kept with the armory's own.
    void KeepScreenTap(engine::Subscription tap) override { buttonSubs_ += std::move(tap); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- state and identity ----
    static bool AreSameCard(const Item* a, const Item* b);
    static bool AreSameCard(const ItemRef& a, const ItemRef& b) { return AreSameCard(a.get(), b.get()); }
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override;
    bool IsItemEquippedInCurrentLoadout(const ItemRef& card) const { return GetCurrentEquippedSlotIndex(card) >= 0; }
    bool InventoryContainsItemByIdentity(const ItemRef& card) const;
    bool RemoveItemFromInventoryByIdentity(const ItemRef& card);
    // Inventory order, then loadout by loadout; each object once.
    std::vector<ItemRef> EnumerateOwnedItemsUnique() const override;
    void RebuildNewlyAcquiredOrderCounter() override;
    int AllocateNewlyAcquiredOrder();
    void MarkItemAsNewlyAcquired(const ItemRef& card) override;
    int GetLatestNewlyAcquiredOrder() const;
    const NewCardOrder& NewCards() const { return newCards_; }
    static bool IsLoadoutMutationBlockedBySlotTransition() { return CardLoadouts::MutationBlockedBySlotTransition(); }
    bool EnsureActiveSaveSlotLoadedForWrite(const std::string& reason) override;
    void ReloadFromActiveSaveSlot() override;
    void HandleSaveSlotChanged(SaveSlot slot);
    void UpdateSoulPowerText(const engine::BigDouble& total) override;
    void AddSoulPower(const engine::BigDouble& amount) override;
    static int GetSlotIndexFromItem(const Item* card) { return CardRecords::GetSlotIndexFromItem(card); }

    // ---- loadouts and the save ----
    int NumberOfCardLoadouts() const override { return IsEternalWaveActive() ? 1 : StoredCardLoadoutCount; }
    int AvailableCardLoadoutCount() const { return NumberOfCardLoadouts(); }
    bool ShouldShowCardLoadoutTabs() const { return !IsEternalWaveActive(); }
    bool ShouldShowInventoryLoadoutUsage() const { return !IsEternalWaveActive(); }
    // Switching and the boss mark: cards/LoadoutSwitching.h.
    void EnsureLoadoutCapacity(int count) override { loadouts_.EnsureCapacity(count); }
    void SwitchCardLoadout(int index) override;
    bool IsCurrentCardLoadoutMarkedForBoss() const override;
    void SetBossCardLoadoutIndex(int index) override;
    bool IsItemEquippedInAnyLoadout(const ItemRef& card) const override { return !loadouts_.IndicesHolding(card).empty(); }
    int GetInventoryLoadoutUsageRank(const ItemRef& card) const { return LoadoutSwitching::UsageRank(loadouts_, card); }
    std::string GetInventoryLoadoutUsageLabel(const ItemRef& card) const {
        return LoadoutSwitching::UsageLabel(loadouts_, card);
    }
    std::string GetInventoryLoadoutUsageBadgeLabel(const ItemRef& card) const {
        return LoadoutSwitching::UsageBadgeLabel(loadouts_, card);
    }
    std::string BuildLoadoutImpactMessageForItem(const ItemRef& card) const {
        return LoadoutSwitching::ImpactMessageForItem(loadouts_, card);
    }
    std::string BuildLoadoutImpactMessageForItems(const std::vector<ItemRef>& cards) const {
        return LoadoutSwitching::ImpactMessageForItems(loadouts_, cards);
    }
    void RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) override;
    void SaveAllCardLoadouts() override;
    void LoadAllCardLoadouts() override;
    void EnsureEternalStarterLoadout() override;
    void LoadEternalAutoActivatePreference();
    bool IsEternalAutoActivateEnabled() const override { return autoActivate_.Enabled(); }
    void OnEternalAutoActivateChanged(bool enabled);
    void TryAutoActivateAllEligibleInventoryItems();
    void UpdateInventoryDisplay(bool keepSelection) override;

    // ---- taking eternal cards: each one acts once and is used up (cards/EternalCards.h) ----
    bool CanApplyEternalInventoryItem(const ItemRef& card, bool includeArtifacts) const override;
    bool TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) override;
    bool HasPendingSpellUnlockCard(const std::string& spellName) const override;
    int GetArtifactCardCountInInventory() const override;
    float GetArtifactDropSaturationWeight(float premiumArtifactWeightMultiplier) const override;
    bool CanUseAnyArtifactCardFromInventory() const override;
    bool TryUseAnyArtifactCardFromInventory() override;
    static std::string GetGoldDurationLabel(Rarity rarity);

    // ---- the inventory-only load, the eternal reset and the codex gift ----
    void LoadInventory();
    void ResetForPrestige() override;
    void AddAllLegendariesToCodex() override;
    static Rarity GetEquippedViewRarity(const Item* card) { return CardRecords::GetEquippedViewRarity(card); }

    // ---- the equipped-card push ----
    // archerRows false: the card is a growth delta; its target states the archer's rows.
    void ApplyStatsToSystems(const ItemRef& card, bool archerRows = true) override;
    // The archer's rows of one card: its whole current values (state/ArcherStats.h).
    static void StateArcherRows(const Item& card);
    void RemoveStatsFromSystems(const ItemRef& card) override;
    void ApplyStatsForCurrentLoadoutOnce();
    void RemoveCurrentLoadoutStatsIfApplied() override;
    void ReapplyCardDerivedSpellStatsForCurrentLoadout();
    void RefreshEternalMythicDerivedBonuses() override;
    const EternalMythicBonuses& MythicBonuses() const { return mythicBonuses_; }
    void RebuildEquippedSlots(bool applyStats) override;
    engine::GameObject* ResolveCardStatsPrefab() const override;

    // ---- adding and stacking (cards/CardIntake.h, cards/ArtifactStacks.h) ----
    void AddItemToInventory(const ItemRef& card, bool allowAutoActivate) override;
    bool ConsumeSingleStackUnit(const ItemRef& card) override;
    void ClearNewCardState(const ItemRef& card) override;
    void DismissAllNewCardIndicators();

    // ---- the grid ----
    ArmoryGrid& Grid() override { return grid_; }
    const ArmoryGrid& Grid() const { return grid_; }
    void SetInventoryCardsRuntimeActive(bool isActive, bool flushPendingRefresh);
    void SortInventoryItems() { ArmoryGrid::SortInventory(*this); }
    bool ShouldPlayNewCardGlow(const ItemRef& card) const {
        return card && card->isNewlyAcquired && newCards_.Glow() > 0 && card->newlyAcquiredOrder == newCards_.Glow();
    }
    void RefreshVisibleNewCardIndicators() override { grid_.RefreshNewCardMarks(); }
    bool IsShowingDeletedCards() const { return grid_.ShowingDeleted(); }

    // ---- selection, preview, equip (cards/ArmoryDetailView.h, cards/CardEquipping.h) ----
    // A cell's tap goes to lock-select mode, multi-select or the detail view, in that order.
    void HandleCardClick(InventoryCardUI* cell);
    void OnSlotClicked(int slot);
    void PreviewItem(const ItemRef& item, bool useEternalInventoryCardPrefab) override {
        detail_.Show(*this, item, useEternalInventoryCardPrefab);
    }
    // The card view templates and which one a view takes.
    CardViewTemplates& Templates() { return templates_; }
    const CardViewTemplates& Templates() const override { return templates_; }
    void ClearPreview() { detail_.ClearInstance(); }
    void CloseCardPreview() override { detail_.Close(*this); }
    void ClearSingleSelectionAndPreview() override { detail_.ClearChoice(*this); }
    void OnClosePreviewButtonClicked() { detail_.OnCloseButton(*this); }
    void SetCardViewVisible(bool visible) { detail_.SetShown(*this, visible); }
    bool IsCardViewVisible() const override { return detail_.Visible(); }
    // The screen's buttons and the labels they go back to.
    ArmoryButtons& Buttons() override { return buttons_; }
    const ArmoryButtons& Buttons() const override { return buttons_; }
    void OnEquipButtonClicked() { CardEquipping::OnEquipButton(*this); }
    void OnUnequipButtonClicked() { CardEquipping::OnUnequipButton(*this); }
    // The end-lock button: keeps the lock changes, then leaves multi-select.
    void EndSelectionModes() {
        EndLockSelectMode(true);
        EndMultiSelectMode();
    }
    // Every other way out drops the lock changes.
    void LeaveSelectionModes() override {
        EndLockSelectMode(false);
        EndMultiSelectMode();
    }

    // ---- filters and lock-select mode (cards/ArmoryFilterRow.h, cards/LockSelectMode.h) ----
    static constexpr const char* DeletedCardsButtonName = ArmoryFilterRow::DeletedCardsButtonName;
    ArmoryFilterRow& FilterRow() { return filterRow_; }
    const ArmoryFilterRow& FilterRow() const { return filterRow_; }
    void ApplyFilter(CardType type) { filterRow_.Apply(*this, type); }
    void ResetFilter() { filterRow_.Reset(*this); }
    void UpdateFilterButtonVisuals() { filterRow_.Repaint(*this); }
    void EnsureDeletedCardsFilterButton() { filterRow_.BindDeletedButton(*this); }
    void UpdateDeletedCardsButtonState() override { filterRow_.RefreshDeletedButton(*this); }
    void StartLockSelectMode() { lockMode_.Enter(*this); }
    void EndLockSelectMode(bool apply) override { lockMode_.Leave(*this, apply); }
    void SaveAllCardLoadoutsPreservingPendingLocks() override { lockMode_.SaveConfirmed(*this); }
    bool IsLockSelectMode() const { return lockMode_.Active(); }

    // ---- multi-select (cards/MultiSelection.h) ----
    void StartMultiSelect(InventoryCardUI* cell) { multiSelection_.Begin(*this, cell); }
    bool IsMultiSelectMode() const { return multiSelection_.Active(); }
    const MultiSelection& MultiSelected() const { return multiSelection_; }
    void EndMultiSelectMode() override { multiSelection_.Finish(*this); }
    void OnExtractAllOrSelectedButtonClicked() { multiSelection_.OnExtractAllOrSelected(*this); }

    // ---- compare (cards/ArmoryCompareView.h) ----
    // The detail view's equipped row and the compare view, found where none were handed over.
    void EnsureDetailViewReferences() override {
        detail_.FindEquippedRoot(equippedSlots_);
        compare_.FindViews(detail_.View());
    }
    ArmoryCompareView& Compare() { return compare_; }
    const ArmoryCompareView& Compare() const { return compare_; }
    void RefreshCompareButtonState(const ItemRef& card) override { compare_.RefreshButton(*this, card); }
    void OnCompareButtonClicked() { compare_.Toggle(*this); }
    void CloseCompareView() override { compare_.Close(*this); }
    bool IsCompareViewVisible() const { return compare_.Visible(); }

    // ---- onboarding anchors ----
    int SelectedEquippedSlotIndex() const { return GetCurrentEquippedSlotIndex(detail_.Selected()); }
    engine::RectTransform* GetEquippedSlotRectTransform(int slot) const override { return equippedSlots_.Holder(slot); }
    InventoryCardUI* GetFirstVisibleInventoryCard() const { return grid_.FirstVisibleCell(); }
    void EquipCard(const ItemRef& card, int slot) { CardEquipping::Equip(*this, card, slot); }
    void NavigateToArtifactPanelFromInventoryUse() { CardEquipping::OpenArtifactOffer(*this); }

    // ---- Lvl Up ----
    // The Lvl Up mode's screen; the buttons' and the hold's calls forward to it.
    ArmoryLvlUpScreen& LvlUp() { return lvlUp_; }
    const ArmoryLvlUpScreen& LvlUp() const override { return lvlUp_; }
    void OnUpgradeButtonClicked();
    void OnAbortUpgradeClicked() override { lvlUp_.Abort(*this); }
    void UpdateUpgradeCostText() { lvlUp_.UpdateCostText(*this); }
    void ShowUpgradePreviewCard(const ItemRef& base) { lvlUp_.ShowPreviewCard(*this, base); }
    void ShowNotEnoughSoulPowerHint();
    void UpdateEquippedSlotForItem(const ItemRef& item) override;
    void PlayContinuousUpgradeReleaseCue() { ArmoryLvlUpScreen::PlayReleaseCue(); }
    void SetupLvlUpDisabledOverlay();
    void OnLvlUpButtonClicked() { PerformLvlUp(); }
    void PerformLvlUp() { lvlUp_.PerformLvlUp(*this); }
    float MinimumContinuousUpgradeInterval() const { return std::max(Tuning().rapidUpgradeFxDelay, 0.01f); }
    void SetContinuousUpgradeSoundScale(float scale) { upgradeFx_.SetSoundScale(scale); }
    void ClearContinuousUpgradeSoundScale() { upgradeFx_.ClearSoundScale(); }
    void SetCardViewUpgradeFxSuppressed(bool suppressed) { ArmoryLvlUpScreen::SetFxSuppressed(*this, suppressed); }
    const UpgradeFxPacing& UpgradeFx() const { return upgradeFx_; }
    // The card view: the preview container's first child, and its card component.
    engine::GameObject* GetPreviewCardView() const override { return detail_.ShownCardView(); }
    Card* GetPreviewCardComponent() const override { return detail_.ShownCard(); }

    // ---- extraction and the deleted-card history (cards/CardExtraction.h, cards/DeletedCardRestore.h) ----
    // The confirmation panel extractions ask through and the legendary burst (the scene parts set them).
    ArmoryExtractionScreen& ExtractionScreen() override { return extractionScreen_; }
    const ArmoryExtractionScreen& ExtractionScreen() const { return extractionScreen_; }
    bool IsItemProtectedFromExtraction(const ItemRef& card) const { return CardExtraction::IsProtected(*this, card); }
    engine::BigDouble GetFinalSoulPowerFromExtraction(const ItemRef& card) const {
        return CardExtraction::FinalSoulPower(card);
    }
    static std::string FormatGoldMinutes(int minutes) { return CardExtraction::FormatGoldMinutes(minutes); }
    void ExtractInventoryCard(const ItemRef& card, bool deferUI) {
        CardExtraction::ExtractInventoryCard(*this, card, deferUI);
    }
    void UpdateExtractAllButtonState() override { grid_.RefreshExtractAllButton(*this); }
    std::vector<ItemRef> ExtractableCards() const override { return CardExtraction::Extractable(*this); }
    void OnExtractButtonClicked() { CardExtraction::OnExtractButtonClicked(*this); }
    void OnExtractAllButtonClicked() { CardExtraction::OnExtractAllButtonClicked(*this); }
    void ExtractAllCards() { CardExtraction::ExtractAll(*this); }
    void LoadDeletedCardHistory() override { DeletedCardRestore::Load(*this); }
    void SaveDeletedCardHistory() override { DeletedCardRestore::Save(*this); }
    bool PurgeExpiredDeletedCards(bool saveIfChanged) override {
        return DeletedCardRestore::PurgeExpired(*this, saveIfChanged);
    }
    void RecordDeletedCard(const ItemRef& item, const engine::BigDouble& soulPowerRefund,
                           const engine::BigDouble& goldRefund, bool eternalReward, bool saveImmediately) override {
        DeletedCardRestore::Record(*this, item, soulPowerRefund, goldRefund, eternalReward, saveImmediately);
    }
    engine::TimeSpan GetDeletedCardRestoreWindow() const override { return DeletedCardRestore::Window(Tuning()); }
    std::string GetDeletedCardRemainingTimeLabel(const ItemRef& card) const {
        return DeletedCardRestore::RemainingTimeLabel(*this, card);
    }
    const DeletedCardHistory& DeletedCards() const override { return history_; }
    bool RestoreDeletedCard(const ItemRef& card) { return DeletedCardRestore::Restore(*this, card); }
    void OnDeletedCardsButtonClicked() { DeletedCardRestore::ToggleDeletedView(*this); }

    // ---- equipped cards ----
    EquippedCardStatTotals GetEquippedCardTotals() const override;
    float GetEquippedSoulPowerChanceSum() const override;
    float GetEquippedArmorSoulPowerChanceSum() const override;
    float GetFutureEternalSoulsMultiplier() const override;

    // ---- card records ----
    static engine::BigDouble CalculateUpgradeCost(const Item* item) { return CardRecords::CalculateUpgradeCost(item); }

    // A card's instance among the stat sources (cards/CardLedgerSource.h).
    static constexpr uint64_t CardFamily = ::CardFamily;
    static uint64_t CardSource(const Item* card) { return CardLedgerSource(card); }


private:
    engine::SubscriptionSet buttonSubs_;

    // ArmoryGrid::Host and ArmoryLvlUpScreen::Host (the rest are the body's own calls)
    const SoulArmoryTuning& ScreenTuning() const override { return Tuning(); }
    engine::GameObject* PreviewCardInstance() const override { return detail_.Instance(); }
    UpgradeFxPacing& Fx() override { return upgradeFx_; }
    void StartFxRoutine(engine::Routine routine) override { upgradeFx_.Routine() = StartRoutine(std::move(routine)); }
    void StopFxRoutine() override { StopRoutine(upgradeFx_.Routine()); }
    void BindOverlayTap(engine::Button* tap) override;
    void SelectCard(const ItemRef& card) override { detail_.Select(card); }
    MultiSelection& Multi() override { return multiSelection_; }
    SoulArmoryManagerBody* CellOwner() override { return this; }

    // CardStatPush::Host and LockSelectMode::Host
    const CardLoadouts::Loadout& WornCards() const override { return loadouts_.Worn(); }

    // CardIntake::Host
    NewCardOrder& NewCardMarks() override { return newCards_; }
    // ArmoryReset::Host
    SoulPowerBalance& SoulPower() override { return soulPower_; }
    // LoadoutSwitching::Host
    BossLoadoutReturn& BossReturn() override { return bossReturn_; }
    // ArmorySave::Host
    const SoulArmoryTuning& ArmoryTuning() const override { return Tuning(); }
    // CardExtraction::Host and DeletedCardRestore::Host
    void StartArmoryRoutine(engine::Routine routine) override { StartRoutine(std::move(routine)); }
    DeletedCardHistory& History() override { return history_; }

    // ---- parts ----
    CardInventory inventory_;
    CardLoadouts loadouts_;
    SoulPowerBalance soulPower_;
    CardStatPush statPush_;
    ArmoryHooks hooks_;
    CardViewTemplates templates_;
    ArmoryButtons buttons_;
    ArmoryGrid grid_;
    ArmoryFilterRow filterRow_;
    ArmoryCompareView compare_;
    ArmoryDetailView detail_;
    ArmoryEquippedSlots equippedSlots_;
    ArmoryLvlUpScreen lvlUp_;
    DeletedCardHistory history_;
    ArmoryExtractionScreen extractionScreen_;
    NewCardOrder newCards_;
    UpgradeFxPacing upgradeFx_;
    LockSelectMode lockMode_;
    MultiSelection multiSelection_;
    EternalMythicBonuses mythicBonuses_;
    EternalAutoActivate autoActivate_;
    BossLoadoutReturn bossReturn_;

    engine::Subscription bossSpawned_, bossEnded_, slotChanged_;
};
