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
#include "engine/ui/Toggle.h"
#include "state/RunView.h"

using engine::BigDouble;

namespace {

bool Positive(const BigDouble& v) { return v > BigDouble(0.0); }

using MyGame::text::IsBlank;

// Price growth of one level: 2.0 at the first level, down by 0.02 a level to 1.04.
float PriceFactor(int upgradeCount) { return std::max(2.0f - 0.02f * static_cast<float>(upgradeCount), 1.04f); }

const BigDouble kMinimumLevelCost(5.0);

}  // namespace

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

void SoulArmoryManagerBody::Awake() {
    if (!ClaimInstance()) return;
    LoadAllCardLoadouts();
    LoadBossCardLoadoutPreference();
    if (Tuning().disableInventoryCardsWhenPanelInactive) SetInventoryCardsRuntimeActive(false, false);
    UpdateInventoryDisplay(false);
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
    ArmoryButtons::Show(buttons_.Equip(), false);
    ArmoryButtons::Show(buttons_.Unequip(), false);
    ArmoryButtons::Show(buttons_.Extract(), false);
    ArmoryButtons::Show(buttons_.ClosePreview(), false);
    ArmoryButtons::Show(buttons_.Upgrade(), false);
    ArmoryButtons::Show(buttons_.LvlUp(), false);
    ArmoryButtons::Show(buttons_.Abort(), false);
    if (upgradeCostText) upgradeCostText->gameObject()->SetActive(false);
    wire(buttons_.StartLockMode(), &SoulArmoryManagerBody::StartLockSelectMode);
    wire(buttons_.EndLockMode(), &SoulArmoryManagerBody::EndSelectionModes);
    ArmoryButtons::Show(buttons_.EndLockMode(), false);
    auto filter = [this](const engine::Ref<engine::Button>& button, CardType type) {
        if (button) buttonSubs_ += button->onClick.Subscribe([this, type] { ApplyFilter(type); });
    };
    filter(filterBowButton, CardType::Bow);
    filter(filterArmorButton, CardType::Armor);
    filter(filterSpellButton, CardType::Spell);
    EnsureDeletedCardsFilterButton();
    UpdateFilterButtonVisuals();
    SetupCompareButton();
    SetupLvlUpDisabledOverlay();
    if (upgradePreviewView) upgradePreviewView->SetActive(false);
    SetCardViewVisible(false);
    LoadEternalAutoActivatePreference();
    if (eternalAutoActivateToggle)
        buttonSubs_ += eternalAutoActivateToggle->onValueChanged.Subscribe(
            [this](bool on) { OnEternalAutoActivateChanged(on); });
}

void SoulArmoryManagerBody::Start() {
    if (CardHooks::resetCardDerivedSpellStats) CardHooks::resetCardDerivedSpellStats();
    if (statPush_.Applied()) {
        ReapplyCardDerivedSpellStatsForCurrentLoadout();
    } else {
        statPush_.SetApplied(false);
        ApplyStatsForCurrentLoadoutOnce();
    }
    RefreshEternalMythicDerivedBonuses();
    if (static_cast<int>(loadouts_.Saved().size()) < NumberOfCardLoadouts() && !IsLoadoutMutationBlockedBySlotTransition()) {
        EnsureLoadoutCapacity(NumberOfCardLoadouts());
        RebuildEquippedSlots(false);
        UpdateInventoryDisplay(true);
        OnCardLoadoutChanged().Raise();
        SaveAllCardLoadouts();
    }
    RebuildEquippedSlots(false);
    StartRoutine(EnsureEternalStarterStatsAppliedNextFrame());
}

void SoulArmoryManagerBody::OnEnable() {
    bossSpawned_ = RunView::OnBossSpawned().Subscribe([this](int world) { HandleBossSpawned(world); });
    if (bossFightEnded_) bossEnded_ = bossFightEnded_().Subscribe([this] { HandleBossFightEnded(); });
    slotChanged_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot slot) { HandleSaveSlotChanged(slot); });
    if (Instance == this && inventory_.LoadedSlot() != SaveSlotManager::CurrentSlot()) ReloadFromActiveSaveSlot();
}

void SoulArmoryManagerBody::OnDisable() {
    LeaveSelectionModes();
    bossSpawned_.Reset();
    bossEnded_.Reset();
    slotChanged_.Reset();
}

void SoulArmoryManagerBody::OnDestroy() { ReleaseInstance(); }

// ---- state and identity ----

bool SoulArmoryManager::IsEternalWaveActive() { return RunView::IsEternalWaveActive(); }

bool SoulArmoryManagerBody::AreSameCard(const Item* a, const Item* b) { return IsSameCard(a, b); }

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

int SoulArmoryManagerBody::AllocateNewlyAcquiredOrder() {
    return newCards_.Allocate([this] { return EnumerateOwnedItemsUnique(); });
}

void SoulArmoryManagerBody::MarkItemAsNewlyAcquired(const ItemRef& card) {
    if (!card) return;
    newCards_.Mark(*card, [this] { return EnumerateOwnedItemsUnique(); });
}

int SoulArmoryManagerBody::GetLatestNewlyAcquiredOrder() const {
    int latest = 0;
    for (const ItemRef& card : EnumerateOwnedItemsUnique())
        if (card->isNewlyAcquired) latest = std::max(latest, card->newlyAcquiredOrder);
    return latest;
}

bool SoulArmoryManagerBody::IsLoadoutMutationBlockedBySlotTransition() {
    return SaveSlotManager::IsSlotTransitioning() || SaveSlotManager::AreWritesSuppressed();
}

bool SoulArmoryManagerBody::EnsureActiveSaveSlotLoadedForWrite(const std::string&) {
    if (IsLoadoutMutationBlockedBySlotTransition()) return false;
    if (inventory_.LoadedSlot() == SaveSlotManager::CurrentSlot()) return true;
    ReloadFromActiveSaveSlot();
    return inventory_.LoadedSlot() == SaveSlotManager::CurrentSlot();
}

void SoulArmoryManagerBody::ReloadFromActiveSaveSlot() {
    RemoveCurrentLoadoutStatsIfApplied();
    if (CardHooks::resetCardDerivedSpellStats) CardHooks::resetCardDerivedSpellStats();
    LoadEternalAutoActivatePreference();
    LoadAllCardLoadouts();
    LoadBossCardLoadoutPreference();
    ApplyStatsForCurrentLoadoutOnce();
    RefreshEternalMythicDerivedBonuses();
    if (!SaveSlotManager::IsSlotTransitioning() && IsEternalWaveActive() && autoActivate_.Enabled())
        TryAutoActivateAllEligibleInventoryItems();
    OnBossCardLoadoutChanged().Raise();
}

void SoulArmoryManagerBody::HandleSaveSlotChanged(SaveSlot) { ReloadFromActiveSaveSlot(); }

int SoulArmoryManagerBody::GetSlotIndexFromItem(const Item* card) {
    if (!card) return -1;
    switch (card->cardType) {
        case CardType::Bow: return 0;
        case CardType::Armor: return 1;
        case CardType::Spell: return 2;
        default: return -1;
    }
}

// ---- equipped cards ----

EquippedCardStatTotals SoulArmoryManagerBody::GetEquippedCardTotals() const {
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
        for (const AppliedLegendaryAffix& a : GetAppliedLegendaryAffixes(card.get()))
            t.LegendaryPrefixValues[a.prefix] += a.value;
    }
    return t;
}

float SoulArmoryManagerBody::GetEquippedSoulPowerChanceSum() const {
    float sum = 0.0f;
    for (const ItemRef& card : loadouts_.Worn())
        if (card) sum += card->soulPowerChance;
    return sum;
}

float SoulArmoryManagerBody::GetEquippedArmorSoulPowerChanceSum() const {
    float sum = 0.0f;
    for (const ItemRef& card : loadouts_.Worn())
        if (card && card->cardType == CardType::Armor) sum += card->soulPowerChance;
    return sum;
}

float SoulArmoryManagerBody::GetFutureEternalSoulsMultiplier() const {
    if (!RunView::IsEternalWaveActive()) return 1.0f;
    return mythicBonuses_.FutureSoulsMultiplier();
}

void SoulArmoryManagerBody::AddSoulPower(const BigDouble& amount) { UpdateSoulPowerText(soulPower_.Total() + amount); }

void SoulArmoryManagerBody::UpdateSoulPowerText(const BigDouble& total) {
    soulPower_.Set(total);
    if (soulPowerText || currencyText) {
        const std::string text = NumberFormatter::FormatCurrency(total);
        if (soulPowerText) soulPowerText->SetText(text);
        if (currencyText) currencyText->SetText(text);
    }
    soulPower_.RaiseChanged();
}

// ---- the equipped-card push ----

void SoulArmoryManagerBody::StateArcherRows(const Item& card) { CardStatPush::StateArcherRows(card); }

void SoulArmoryManagerBody::ApplyStatsToSystems(const ItemRef& card, bool archerRows) {
    CardStatPush::Apply(*this, card, archerRows);
}

void SoulArmoryManagerBody::RemoveStatsFromSystems(const ItemRef& card) { CardStatPush::Remove(*this, card); }

void SoulArmoryManagerBody::ApplyStatsForCurrentLoadoutOnce() { statPush_.ApplyOnce(*this); }

void SoulArmoryManagerBody::RemoveCurrentLoadoutStatsIfApplied() { statPush_.RemoveIfApplied(*this); }

void SoulArmoryManagerBody::ReapplyCardDerivedSpellStatsForCurrentLoadout() { statPush_.ReapplySpellRows(*this); }

// ---- card records ----

BigDouble SoulArmoryManagerBody::EstimateBaseSoulPowerFromCurrent(const BigDouble& current, int upgradeCount) {
    BigDouble value = current;
    for (int k = upgradeCount - 1; k >= 0; --k) {
        const double f = PriceFactor(k);
        const BigDouble prev = value / BigDouble(1.0 + 0.1 * f);
        if (prev * BigDouble(0.1) * BigDouble(f) >= kMinimumLevelCost) {
            value = prev;
        } else {
            value = value - kMinimumLevelCost;  // that level cost the minimum
            if (value < BigDouble(0.0)) return BigDouble(0.0);
        }
    }
    return value;
}

BigDouble SoulArmoryManagerBody::CalculateUpgradeCost(const Item* item) {
    if (!item) return kMinimumLevelCost;
    const double factor = PriceFactor(item->upgradeCount());
    const BigDouble raw = item->soulPower * BigDouble(0.1) * BigDouble(factor);
    return raw < kMinimumLevelCost ? kMinimumLevelCost : raw;
}

void SoulArmoryManagerBody::EnsureBaseSoulPowerInitialized(Item& item) {
    if (Positive(item.baseSoulPower)) return;
    if (!Positive(item.soulPower)) {
        item.baseSoulPower = BigDouble(0.0);
    } else if (item.cLvl >= 2) {
        const BigDouble estimate = EstimateBaseSoulPowerFromCurrent(item.soulPower, item.cLvl - 1);
        item.baseSoulPower = Positive(estimate) ? estimate : item.soulPower;
    } else {
        item.baseSoulPower = item.soulPower;
    }
}

bool SoulArmoryManagerBody::EnsureItemIdAssigned(Item& item) {
    if (!IsBlank(item.itemId)) return false;
    item.itemId = engine::NewGuidHex();
    return true;
}

void SoulArmoryManagerBody::EnsureItemEffectListsInitialized(Item&) {
    // The affix and mythic lists are plain members here: always present.
}

BigDouble SoulArmoryManagerBody::ResolveStoredBaseSoulPower(const ItemData& data, const BigDouble& current,
                                                       int startLevel) {
    BigDouble stored(0.0);
    if (!IsBlank(data.baseSoulPowerStr))
        stored = ParseBigDoubleOrZero(data.baseSoulPowerStr);
    else if (data.baseSoulPower > 0)
        stored = BigDouble(static_cast<double>(data.baseSoulPower));
    BigDouble result;
    if (Positive(stored)) {
        result = stored;
    } else if (startLevel - 1 < 1) {
        result = current;
    } else {
        const BigDouble estimate = EstimateBaseSoulPowerFromCurrent(current, startLevel - 1);
        result = Positive(estimate) ? estimate : current;
    }
    return result < BigDouble(0.0) ? BigDouble(0.0) : result;
}

bool SoulArmoryManagerBody::IsArtifactItemData(const ItemData& data) {
    return data.cardType == CardType::Artifact || data.isArtifactCard;
}

bool SoulArmoryManagerBody::LooksLikeLegacyPremiumArtifactData(const ItemData& data) {
    if (!IsArtifactItemData(data) || data.isPremiumArtifact || data.name != "Artifact Card") return false;
    if (data.artifactEffectType != ArtifactEffectType::None &&
        data.artifactEffectType != ArtifactEffectType::SoulRefillCurrentSlider)
        return false;
    const float v = data.artifactEffectValue > 0.0f ? data.artifactEffectValue : 100.0f;
    return std::fabs(100.0f - v) < 0.000001f * std::max(100.0f, std::fabs(v));
}

BigDouble SoulArmoryManagerBody::ParseBigDoubleOrZero(const std::string& text) {
    if (IsBlank(text)) return BigDouble(0.0);
    return BigDouble::ParseOrZero(text);
}

void SoulArmoryManagerBody::SanitizeLegacyEternalMythicData(Item& item) {
    if (item.IsLegacyMythicTemplateCard()) {
        switch (item.mythicEffect) {
            case EternalMythicEffect::BoomerangExtraBounces: item.mythicEffect = EternalMythicEffect::DoubleDamage; break;
            case EternalMythicEffect::PiercingExtraArrows: item.mythicEffect = EternalMythicEffect::DoubleHealth; break;
            default: item.mythicEffect = EternalMythicEffect::FutureEternalSouls; break;
        }
        item.mythicEffectValue = 100.0f;
        item.mythicGoldMinutes = 0;
    }
    item.mythicBoomerangExtraBounces = 0;
    item.mythicPiercingExtraArrows = 0;
    item.mythicGrenadeSizePercent = 0.0f;
    std::erase_if(item.appliedMythicEffects, [](const AppliedMythicEffect& e) {
        const int v = static_cast<int>(e.effect);
        return v >= 1 && v <= 3;
    });
}

ItemData SoulArmoryManager::CreateItemData(Item& item, int slotIndex) {
    SoulArmoryManagerBody::EnsureBaseSoulPowerInitialized(item);
    SoulArmoryManagerBody::EnsureItemIdAssigned(item);
    const std::vector<SingleSpellExtraChargeEntry> charges = SoulArmoryManagerBody::CreateSingleSpellExtraChargeEntryList(&item);

    ItemData d;
    d.itemId = item.itemId;
    d.cLvl = item.cLvl;
    CardFields::Copy(item, d, CardFields::All);
    d.rarity = item.rarity;
    d.soulPowerStr = item.soulPower.ToString();
    d.baseSoulPowerStr = (Positive(item.baseSoulPower) ? item.baseSoulPower : item.soulPower).ToString();
    d.name = item.name;
    d.cardType = item.cardType;
    d.isArtifactCard = item.IsArtifact();
    d.stackCount = std::max(1, item.stackCount);
    d.upgradeCount = item.upgradeCount();
    // The list, and the older single form mirroring its first entry.
    d.singleSpellExtraCharges = charges;
    d.singleSpellExtraCharge = !charges.empty();
    d.singleSpellExtraChargeName = charges.empty() ? std::string() : charges.front().spellName;
    d.singleSpellExtraChargeCount = charges.empty() ? 0 : charges.front().count;
    d.slotIndex = slotIndex;
    return d;
}

Item SoulArmoryManager::CreateItemFromData(const ItemData& data) {
    const int startLevel = data.cLvl > 0 ? data.cLvl : data.upgradeCount + 1;
    const BigDouble current = !IsBlank(data.soulPowerStr) ? BigDouble::ParseOrZero(data.soulPowerStr)
                                                          : BigDouble(static_cast<double>(data.soulPower));
    Item item(data.attack, data.attackSpeed, data.critChance, data.critDamage, data.finalDamage, data.rarity, current,
              data.cardType, startLevel);
    CardFields::Copy(data, item, CardFields::All);
    item.baseSoulPower = SoulArmoryManagerBody::ResolveStoredBaseSoulPower(data, current, startLevel);
    if (!IsBlank(data.name)) item.name = data.name;
    item.dropWorldClvl = std::max(0, data.dropWorldClvl);
    if (item.spellDamageGlobal > 0.0f && !(item.spellDamageGlobalPrimary > 0.0f))
        item.spellDamageGlobalPrimary = item.spellDamageGlobal;

    item.singleSpellExtraCharges = SoulArmoryManagerBody::CreateSingleSpellExtraChargeEntryList(&data);
    item.singleSpellExtraCharge = !item.singleSpellExtraCharges.empty();
    item.singleSpellExtraChargeName = item.singleSpellExtraCharge ? item.singleSpellExtraCharges.front().spellName : "";
    item.singleSpellExtraChargeCount = item.singleSpellExtraCharge ? item.singleSpellExtraCharges.front().count : 0;

    item.isArtifactCard = SoulArmoryManagerBody::IsArtifactItemData(data);
    if (item.isArtifactCard) item.cardType = CardType::Artifact;
    item.isPremiumArtifact = data.isPremiumArtifact || SoulArmoryManagerBody::LooksLikeLegacyPremiumArtifactData(data);
    item.stackCount = std::max(1, data.stackCount);
    if (item.isArtifactCard && item.artifactEffectType == ArtifactEffectType::None) {
        item.artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        if (!(item.artifactEffectValue > 0.0f)) item.artifactEffectValue = 100.0f;
    }

    // The saved next stat, unless the card has no such line.
    if (item.statToUpgradeNext == StatType::None) {
        item.SelectNextStatToUpgrade();
    } else {
        const std::vector<StatType> available = item.GetAvailableStats();
        if (std::find(available.begin(), available.end(), item.statToUpgradeNext) == available.end())
            item.SelectNextStatToUpgrade();
    }

    if (!IsBlank(data.itemId)) item.itemId = data.itemId;
    SoulArmoryManagerBody::SanitizeLegacyEternalMythicData(item);
    return item;
}

// ---- legendary prefixes ----

void SoulArmoryManagerBody::EnsureLegendaryAffixListFromLegacy(Item& item) { CardAffixes::EnsureListFromLegacy(item); }

std::vector<AppliedLegendaryAffix> SoulArmoryManagerBody::GetAppliedLegendaryAffixes(Item* item) {
    return CardAffixes::Applied(item);
}

// ---- extra charges ----

void SoulArmoryManagerBody::AddSingleSpellExtraChargeEntry(ExtraChargeMap* map, const std::string& spellName, int count) {
    if (!map || spellName.empty() || count <= 0) return;
    for (SingleSpellExtraChargeEntry& e : *map)
        if (e.spellName == spellName) {
            e.count += count;
            return;
        }
    map->push_back({spellName, count});
}

namespace {
template <class Card>
std::vector<SingleSpellExtraChargeEntry> MergedExtraCharges(const Card& card) {
    SoulArmoryManagerBody::ExtraChargeMap map;
    for (const SingleSpellExtraChargeEntry& e : card.singleSpellExtraCharges)
        SoulArmoryManagerBody::AddSingleSpellExtraChargeEntry(&map, e.spellName, e.count);
    if (map.empty()) {
        int count = card.singleSpellExtraChargeCount;
        if (count < 1) count = card.singleSpellExtraCharge ? 1 : 0;
        SoulArmoryManagerBody::AddSingleSpellExtraChargeEntry(&map, card.singleSpellExtraChargeName, count);
    }
    return map;
}
}  // namespace

std::vector<SingleSpellExtraChargeEntry> SoulArmoryManagerBody::CreateSingleSpellExtraChargeEntryList(const Item* item) {
    return item ? MergedExtraCharges(*item) : std::vector<SingleSpellExtraChargeEntry>{};
}

std::vector<SingleSpellExtraChargeEntry> SoulArmoryManagerBody::CreateSingleSpellExtraChargeEntryList(
    const ItemData* data) {
    return data ? MergedExtraCharges(*data) : std::vector<SingleSpellExtraChargeEntry>{};
}

void SoulArmoryManagerBody::SyncLegacySingleSpellExtraChargeFields(Item& item) {
    item.singleSpellExtraCharges = CreateSingleSpellExtraChargeEntryList(&item);
    if (item.singleSpellExtraCharges.empty()) {
        item.singleSpellExtraCharge = false;
        item.singleSpellExtraChargeName.clear();
        item.singleSpellExtraChargeCount = 0;
    } else {
        item.singleSpellExtraCharge = true;
        item.singleSpellExtraChargeName = item.singleSpellExtraCharges.front().spellName;
        item.singleSpellExtraChargeCount = item.singleSpellExtraCharges.front().count;
    }
}
