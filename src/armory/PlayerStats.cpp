/*
 * Turns the worn bow and armour into multipliers for ArcherStats and CastleStats, and keeps labels
 * and saved names in step. Equipping runs a fixed chain: store the item, save its name, push its
 * factor, redraw its labels. StartUp() restores both items through that chain and only then
 * subscribes to the two managers, whose level changes lead into RecalcGlobalBonuses(). Item levels
 * are not kept here but looked up in the managers' records at each use, so a push or redraw is
 * needed whenever a level changes.
 */
#include "armory/PlayerStats.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "armory/ArmorManager.h"
#include "armory/ArmorySaveKeys.h"
#include "armory/BowManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "fmt/format.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"

namespace {

// Each level past the first adds a tenth: level 1 gives 1.0, level 5 gives 1.4. Levels below 1
// count as level 1, so a record at level 0 still gives 1.0.
float LevelFactor(int level) { return 1.0f + 0.1f * static_cast<float>(std::max(0, level - 1)); }

// Rarity colours may carry any alpha; forcing it to 1 keeps the item name fully visible.
engine::Color Opaque(engine::Color c) {
    c.a = 1;
    return c;
}

}  // namespace

void PlayerStats::Awake() {
    // An instance that fails the claim stays unresolved, and Start() turns it away as well.
    if (!ClaimInstance()) return;
    ResolveReferences();
}

// Fills only the empty references, so managers assigned beforehand are kept. It is called again at
// start-up, on equipping a bow and on every recalculation, because a manager's Instance may not be
// set yet during Awake().
void PlayerStats::ResolveReferences() {
    if (!bowManager) bowManager = BowManager::Instance;
    if (!armorManager) armorManager = ArmorManager::Instance;
}

void PlayerStats::Start() {
    if (Instance != this) return;
    StartUp();
}

void PlayerStats::StartUp() {
    // Start() and a direct call can both arrive here; a second pass would load and equip
    // everything again.
    if (started_) return;
    started_ = true;
    ResolveReferences();
    // A null result must not go into EquipBow(), which would delete the saved name. Skipped here,
    // a name that finds no bow stays stored.
    if (std::shared_ptr<const Bow> bow = LoadEquippedBow()) EquipBow(bow);
    if (std::shared_ptr<const Armor> armor = LoadEquippedArmor()) {
        EquipArmor(armor);
    } else if (armorManager) {
        // With neither a saved nor a standard armour found, the first inventory record that has an
        // item is worn, and EquipArmor() saves it as the new choice.
        for (const ArmorInstance& r : armorManager->playerInventory)
            if (r.item) {
                EquipArmor(r.item);
                break;
            }
    }
    if (bowManager) bowManager->PopulateBowList();
    if (armorManager) armorManager->PopulateArmorList();
    UpdateEquippedBowUI();
    UpdateEquippedArmorUI();
    if (bowManager) bowSub_ = bowManager->LevelsChanged.Subscribe([this] { RecalcGlobalBonuses(); });
    if (armorManager) armorSub_ = armorManager->LevelsChanged.Subscribe([this] { RecalcGlobalBonuses(); });
    // Catches up on the collection totals, since level changes before the subscriptions above were
    // not heard.
    RecalcGlobalBonuses();
}

void PlayerStats::OnDestroy() {
    // The callbacks capture this, so they are dropped before the object goes away.
    bowSub_.Reset();
    armorSub_.Reset();
    ReleaseInstance();
}

// --- equipping ------------------------------------------------------------------------

void PlayerStats::EquipBow(std::shared_ptr<const Bow> bow) {
    // The manager must be known before the bonus is applied, or the bow would count as level 1.
    ResolveReferences();
    equippedBow = std::move(bow);
    SaveEquippedBow();
    ApplyEquippedBowBonus();
    UpdateEquippedBowUI();
}

void PlayerStats::EquipArmor(std::shared_ptr<const Armor> armor) {
    equippedArmor = std::move(armor);
    SaveEquippedArmor();
    ApplyEquippedArmorBonus();
    UpdateEquippedArmorUI();
}

// Without a manager, item or record the level is 1. hasRecord may be null; it lets a caller tell
// that fallback from a real level 1. A recorded level is returned unclamped, so it can be 0.
int PlayerStats::OwnedBowLevel(const Bow* bow, bool* hasRecord) const {
    const BowInstance* r = bowManager && bow ? bowManager->FindRecord(bow) : nullptr;
    if (hasRecord) *hasRecord = r != nullptr;
    return r ? r->level : 1;
}

int PlayerStats::OwnedArmorLevel(const Armor* armor, bool* hasRecord) const {
    const ArmorInstance* r = armorManager && armor ? armorManager->FindRecord(armor) : nullptr;
    if (hasRecord) *hasRecord = r != nullptr;
    return r ? r->level : 1;
}

// The percentage is the whole factor, not an addition to 1: a bow of 150 at level 3 gives 1.2 *
// 150 / 100 = 1.8. No bow gives the neutral 1.
float PlayerStats::GetBowMultiplier(const Bow* bow) const {
    if (!bow) return 1;
    return LevelFactor(OwnedBowLevel(bow, nullptr)) * static_cast<float>(bow->damageBonusPercentage) / 100.0f;
}

float PlayerStats::GetArmorMultiplier(const Armor* armor) const {
    if (!armor) return 1;
    return LevelFactor(OwnedArmorLevel(armor, nullptr)) * static_cast<float>(armor->hpBonus) / 100.0f;
}

void PlayerStats::ApplyEquippedBowBonus() {
    ArcherStats::SetBowDamageMultiplier(GetBowMultiplier(equippedBow.get()));
}

void PlayerStats::ApplyEquippedArmorBonus() {
    CastleStats::SetArmorMultiplier(engine::BigDouble(GetArmorMultiplier(equippedArmor.get())));
}

// Totals run over the whole collection, worn or not: 25 bow levels give a factor of 1.25, 25
// armour levels give 250 flat armour. The worn items are pushed and redrawn too, as the level that
// changed may be theirs.
void PlayerStats::RecalcGlobalBonuses() {
    ResolveReferences();
    globalFinalDamageMult = 1.0f + 0.01f * static_cast<float>(bowManager ? bowManager->GetTotalBowLevels() : 0);
    globalArmorFlat = 10 * (armorManager ? armorManager->GetTotalArmorLevels() : 0);
    ArcherStats::SetGlobalBowFinalDamageMult(globalFinalDamageMult);
    CastleStats::SetArmorFromLevels(globalArmorFlat);
    ApplyEquippedBowBonus();
    ApplyEquippedArmorBonus();
    UpdateEquippedBowUI();
    UpdateEquippedArmorUI();
}

// --- display --------------------------------------------------------------------------

void PlayerStats::UpdateEquippedBowUI() {
    if (!equippedBow) {
        if (equippedBowIconImage) equippedBowIconImage->spriteName.clear();
        if (equippedBowNameText) {
            equippedBowNameText->SetText("No Bow Equipped");
            equippedBowNameText->color = engine::Color::White();
        }
        if (equippedBowDamageText) equippedBowDamageText->SetText("DMG: +0%");
        if (equippedBowLevelText) equippedBowLevelText->SetText("Lvl -");
        return;
    }
    if (equippedBowIconImage && !equippedBow->icon.empty()) equippedBowIconImage->spriteName = equippedBow->icon;
    if (equippedBowNameText) {
        equippedBowNameText->SetText(equippedBow->bowName);
        equippedBowNameText->color = Opaque(equippedBow->rarityColor);
    }
    if (bowManager) {
        // Level 3 with a bonus of 150 shows "DMG: +180.0%". Without a manager no level is known,
        // so the branch below shows the bare percentage and leaves the level label alone.
        const int n = OwnedBowLevel(equippedBow.get(), nullptr);
        // The display uses n - 1 as it is, so a reset record (level 0) shows 0.9 of the bonus.
        const float bonus = (1.0f + 0.1f * static_cast<float>(n - 1)) * static_cast<float>(equippedBow->damageBonusPercentage);
        if (equippedBowDamageText) equippedBowDamageText->SetText(fmt::format("DMG: +{:.1f}%", bonus));
        if (equippedBowLevelText) equippedBowLevelText->SetText(fmt::format("Lvl {}", n));
    } else if (equippedBowDamageText) {
        equippedBowDamageText->SetText(fmt::format("DMG: +{}%", equippedBow->damageBonusPercentage));
    }
}

void PlayerStats::UpdateEquippedArmorUI() {
    if (!equippedArmor) {
        if (equippedArmorIconImage) equippedArmorIconImage->spriteName.clear();
        if (equippedArmorNameText) {
            equippedArmorNameText->SetText("No Armor Equipped");
            equippedArmorNameText->color = engine::Color::White();
        }
        if (equippedArmorHPBonusText) equippedArmorHPBonusText->SetText("HP: +0%");
        if (equippedArmorLevelText) equippedArmorLevelText->SetText("Lvl -");
        return;
    }
    if (equippedArmorIconImage && !equippedArmor->icon.empty()) equippedArmorIconImage->spriteName = equippedArmor->icon;
    if (equippedArmorNameText) {
        equippedArmorNameText->SetText(equippedArmor->armorName);
        equippedArmorNameText->color = Opaque(equippedArmor->rarityColor);
    }
    if (armorManager) {
        const int n = OwnedArmorLevel(equippedArmor.get(), nullptr);
        const float bonus = (1.0f + 0.1f * static_cast<float>(n - 1)) * static_cast<float>(equippedArmor->hpBonus);
        if (equippedArmorHPBonusText) equippedArmorHPBonusText->SetText(fmt::format("HP: +{:.1f}%", bonus));
        if (equippedArmorLevelText) equippedArmorLevelText->SetText(fmt::format("Lvl {}", n));
    } else if (equippedArmorHPBonusText) {
        equippedArmorHPBonusText->SetText(fmt::format("HP: +{}%", equippedArmor->hpBonus));
    }
}

// --- saved names ----------------------------------------------------------------------

std::shared_ptr<const Bow> PlayerStats::LoadEquippedBow() {
    if (!bowManager) return nullptr;
    const auto& key = ArmorySaveKeys::EquippedBowName;
    // A stored name decides alone: if the lookup finds nothing, the standard bow is not tried.
    // That default applies only when no name is stored, and is saved at once.
    if (key.Has()) return bowManager->FindByName(key.Get());
    std::shared_ptr<const Bow> standard = bowManager->FindByName(DefaultBowName);
    if (standard) {
        key.Set(standard->bowName);
        MyGame::PPAdapter::Save();
    }
    return standard;
}

std::shared_ptr<const Armor> PlayerStats::LoadEquippedArmor() {
    if (!armorManager) return nullptr;
    const auto& key = ArmorySaveKeys::EquippedArmorName;
    if (key.Has()) return armorManager->FindByName(key.Get());
    std::shared_ptr<const Armor> standard = armorManager->FindByName(DefaultArmorName);
    if (standard) {
        key.Set(standard->armorName);
        MyGame::PPAdapter::Save();
    }
    return standard;
}

// Unequipping removes the key instead of storing an empty name, so the next load takes the no-key
// path to the standard bow.
void PlayerStats::SaveEquippedBow() {
    if (equippedBow)
        ArmorySaveKeys::EquippedBowName.Set(equippedBow->bowName);
    else
        ArmorySaveKeys::EquippedBowName.Delete();
    MyGame::PPAdapter::Save();
}

void PlayerStats::SaveEquippedArmor() {
    if (equippedArmor)
        ArmorySaveKeys::EquippedArmorName.Set(equippedArmor->armorName);
    else
        ArmorySaveKeys::EquippedArmorName.Delete();
    MyGame::PPAdapter::Save();
}

// --- snapshots ------------------------------------------------------------------------

BowSnapshot PlayerStats::GetEquippedBowSnapshot() const {
    BowSnapshot s;
    // Collection values are filled before the early return, so they hold even with no bow worn.
    // The multiplier is the one from the last recalculation, while the total is read now.
    s.TotalBowLevels = bowManager ? bowManager->GetTotalBowLevels() : 0;
    s.GlobalLevelMultiplier = globalFinalDamageMult;
    if (!equippedBow) return s;
    s.HasBowEquipped = true;
    s.BowName = equippedBow->bowName;
    s.Rarity = equippedBow->rarity;
    bool has = false;
    const int level = OwnedBowLevel(equippedBow.get(), &has);
    // Clamped to at least 1, which matches the factor pushed to the archer: a level 0 record
    // reports level 1 and multiplier 1.0.
    s.Level = has ? std::max(1, level) : 1;
    s.BaseDamagePercent = static_cast<float>(equippedBow->damageBonusPercentage);
    s.LevelMultiplier = 1.0f + 0.1f * static_cast<float>(s.Level - 1);
    s.FinalDamagePercent = s.LevelMultiplier * s.BaseDamagePercent;
    return s;
}

ArmorSnapshot PlayerStats::GetEquippedArmorSnapshot() const {
    ArmorSnapshot s;
    s.TotalArmorLevels = armorManager ? armorManager->GetTotalArmorLevels() : 0;
    s.GlobalArmorFlatBonus = globalArmorFlat;
    if (!equippedArmor) return s;
    s.HasArmorEquipped = true;
    s.ArmorName = equippedArmor->armorName;
    s.Rarity = equippedArmor->rarity;
    bool has = false;
    const int level = OwnedArmorLevel(equippedArmor.get(), &has);
    // Same clamp as for the bow; level 4 with an hpBonus of 200 reports 1.3 and 260 percent.
    s.Level = has ? std::max(1, level) : 1;
    s.BaseHpPercent = static_cast<float>(equippedArmor->hpBonus);
    s.LevelMultiplier = 1.0f + 0.1f * static_cast<float>(s.Level - 1);
    s.FinalHpPercent = s.LevelMultiplier * s.BaseHpPercent;
    return s;
}
