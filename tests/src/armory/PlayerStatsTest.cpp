/*
 * Follows equipped bows and capes from the catalogue to everything that depends on them: saved
 * names, ledger rows, the equipped display, the armory card with its totals, and the tiles.
 * PlayerStats picks the items at StartUp and pushes their factors into StatLedger, where two small
 * readers fetch them as the field would. Item levels live in the managers' inventory records.
 * Tests change those records directly, so a push has to follow, through EquipBow or
 * NotifyLevelsChanged, before the ledger is read. The later fixtures build on the first and add
 * the armory or a tile.
 */
#include "armory/PlayerStats.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/ArmoryManager.h"
#include "armory/ItemButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "src/armory/ArmoryTestSupport.h"
#include "state/CastleStats.h"
#include "state/StatLedger.h"

namespace {

using MyGame::PPAdapter;

// What the field would receive: the archer's and the castle's equipment rows in the ledger.
struct FakeArcher {
    // A product over no rows is 1, so an archer without a bow keeps its damage unchanged. The bow
    // in hand and the summed levels of all bows have separate source kinds, which lets the tests
    // check each factor alone.
    float bow() const { return StatLedger::Game().Product(Stat::DamageFactor, SourceKind::Bow); }
    float global() const { return StatLedger::Game().Product(Stat::DamageFactor, SourceKind::BowLevels); }
};
struct FakeCastle {
    double armorFactor() const { return StatLedger::Game().ValueBig(Stat::HealthFactor, SourceKind::Armour).ToDouble(); }
    // Flat armour is added up, unlike the factors, and cut to an int because the tests compare
    // whole points.
    int flat() const { return static_cast<int>(StatLedger::Game().Sum(Stat::ArmorFlat, SourceKind::ArmourLevels)); }
};

// Provides a catalogue of three bows and two capes with round bonuses. The names "Standard Bow"
// and "Standard Armor" matter, as a slot without a saved name falls back to them.
class EquippedItems : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        bows = engine::GameObject::Create("Bows")->AddComponent<BowManager>();
        capes = engine::GameObject::Create("Capes")->AddComponent<ArmorManager>();
        standardBow = AddBow("Standard Bow", 100);
        strongBow = AddBow("Strong", 150);
        otherBow = AddBow("Other", 120);
        standardCape = AddCape("Standard Armor", 100);
        strongCape = AddCape("Thick", 200);
        // The catalogue must be complete before this call, which creates the records that
        // FindRecord returns later. They start at level 0, meaning known but not owned.
        bows->InitializeInventory();
        capes->InitializeInventory();
    }
    // StartUp is left to the caller, so a test can first prepare saved names, record levels or
    // labels.
    PlayerStats* MakeStats() {
        auto* stats = engine::GameObject::Create("PlayerStats")->AddComponent<PlayerStats>();
        return stats;
    }
    std::shared_ptr<const Bow> AddBow(const std::string& name, int bonus) {
        auto b = std::make_shared<Bow>();
        b->bowName = name;
        b->damageBonusPercentage = bonus;
        // The catalogue and the returned pointer share one object. Tests compare equipped items by
        // pointer, so an equal copy would not match.
        bows->allItems.push_back(b);
        return b;
    }
    std::shared_ptr<const Armor> AddCape(const std::string& name, int bonus) {
        auto a = std::make_shared<Armor>();
        a->armorName = name;
        a->hpBonus = bonus;
        capes->allItems.push_back(a);
        return a;
    }
    BowManager* bows = nullptr;
    ArmorManager* capes = nullptr;
    FakeArcher fakeArcher;
    // Points at the reader above, so that the checks can be written as archer->bow(); the castle
    // below is set up the same way.
    FakeArcher* archer = &fakeArcher;
    FakeCastle castle_;
    FakeCastle* castle = &castle_;
    std::shared_ptr<const Bow> standardBow, strongBow, otherBow;
    std::shared_ptr<const Armor> standardCape, strongCape;
};

// With no saved name the standard items are equipped and their names are written at once. The
// factor is 1.0 because 100 % at level 1 changes nothing, and a level 0 record is pushed as if it
// were level 1.
TEST_F(EquippedItems, AFreshSlotEquipsAndSavesTheStandardItems) {
    PlayerStats* stats = MakeStats();
    stats->StartUp();
    EXPECT_EQ(stats->equippedBow, standardBow);
    EXPECT_EQ(stats->equippedArmor, standardCape);
    EXPECT_EQ(PPAdapter::GetString("equippedBowName"), "Standard Bow");
    EXPECT_EQ(PPAdapter::GetString("equippedArmorName"), "Standard Armor");
    EXPECT_FLOAT_EQ(archer->bow(), 1.0f) << "a known but unowned bow counts as level 1";

    // Unequipping deletes the key and pushes 1; the next start equips the standard bow again.
    stats->EquipBow(strongBow);
    stats->UnequipBow();
    EXPECT_FALSE(PPAdapter::HasKey("equippedBowName"));
    EXPECT_FLOAT_EQ(archer->bow(), 1.0f);
    engine::Destroy(stats->gameObject());
    // Gives the engine a frame to finish the removal, so the old PlayerStats is gone before the
    // next one starts.
    Frames(1);
    PlayerStats* again = MakeStats();
    again->StartUp();
    EXPECT_EQ(again->equippedBow, standardBow);
}

TEST_F(EquippedItems, EquippedNamesRoundTripARestartApartPerSlot) {
    PlayerStats* stats = MakeStats();
    stats->StartUp();
    stats->EquipBow(strongBow);
    stats->EquipArmor(strongCape);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_FALSE(PPAdapter::HasKey("equippedBowName")) << "the eternal slot has its own";

    Restart();
    bows = engine::GameObject::Create("Bows")->AddComponent<BowManager>();
    capes = engine::GameObject::Create("Capes")->AddComponent<ArmorManager>();
    // The managers are new after the restart and their catalogues are empty. Filling them with the
    // same shared pointers keeps the comparisons by pointer valid.
    bows->allItems = {standardBow, strongBow, otherBow};
    capes->allItems = {standardCape, strongCape};
    PlayerStats* normal = MakeStats();
    normal->StartUp();
    // No slot is chosen between the restart and this StartUp, yet the strong items are expected,
    // so the game must come up in the normal slot again.
    EXPECT_EQ(normal->equippedBow, strongBow);
    EXPECT_EQ(normal->equippedArmor, strongCape);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    engine::Destroy(normal->gameObject());
    Frames(1);
    PlayerStats* eternal = MakeStats();
    eternal->StartUp();
    EXPECT_EQ(eternal->equippedBow, standardBow);
    EXPECT_EQ(PPAdapter::GetString("equippedArmorName"), "Standard Armor");
}

// The two fallbacks differ. A saved name that matches no item leaves the bow empty and keeps its
// key, so the choice is not overwritten by the standard bow. With no saved name and no standard
// cape, the first owned cape is taken.
TEST_F(EquippedItems, ASavedNameOfNoItemLeavesTheSlotEmptyAndTheKeyInPlace) {
    PPAdapter::SetString("equippedBowName", "Melted Bow");
    capes->allItems.erase(capes->allItems.begin());  // no "Standard Armor" in this catalogue
    // The inventory still holds records made from the full catalogue, so it is cleared before the
    // one owned cape is added.
    capes->playerInventory.clear();
    capes->AddArmorToInventory(strongCape);
    PlayerStats* stats = MakeStats();
    stats->StartUp();
    EXPECT_EQ(stats->equippedBow, nullptr);
    EXPECT_EQ(PPAdapter::GetString("equippedBowName"), "Melted Bow");
    EXPECT_EQ(stats->equippedArmor, strongCape) << "the first owned armour";
}

// An item gains a tenth of its bonus per level above the first: 150 % at level 3 is 150 × 1.2 =
// 180 %, and 100 % at level 4 is 130 %. The collections add 1 % damage per bow level, 5 in all,
// and 10 flat armour per cape level, also 5 in all.
TEST_F(EquippedItems, PushesFollowTheEquippedLevelsAndTheCollectionsSummedLevels) {
    PlayerStats* stats = MakeStats();
    stats->StartUp();
    bows->FindRecord(strongBow.get())->level = 3;
    bows->FindRecord(otherBow.get())->level = 2;
    capes->FindRecord(standardCape.get())->level = 4;
    capes->FindRecord(strongCape.get())->level = 1;
    stats->EquipBow(strongBow);
    // Only the bow manager is notified, although cape levels were changed too. The armour values
    // below still have to be current, so a push from the bow side must cover both kinds.
    bows->NotifyLevelsChanged();
    EXPECT_FLOAT_EQ(archer->bow(), 1.8f) << "150 % at level 3";
    EXPECT_FLOAT_EQ(archer->global(), 1.05f) << "levels 3, 2 and 0";
    EXPECT_EQ(castle->flat(), 50) << "armour levels 4 and 1";
    EXPECT_NEAR(castle->armorFactor(), 1.3, 1e-6) << "the standard armour at level 4";
    const BowSnapshot snap = stats->GetEquippedBowSnapshot();
    EXPECT_EQ(snap.Level, 3);
    EXPECT_FLOAT_EQ(snap.FinalDamagePercent, 180.0f);
    EXPECT_EQ(snap.TotalBowLevels, 5);
    EXPECT_EQ(stats->GetEquippedArmorSnapshot().GlobalArmorFlatBonus, 50);
}

TEST_F(EquippedItems, TheEquippedDisplayReadsItsLevelAndBonus) {
    PlayerStats* stats = MakeStats();
    auto label = [] { return engine::GameObject::Create("L")->AddComponent<engine::Label>(); };
    stats->equippedBowNameText = label();
    stats->equippedBowDamageText = label();
    stats->equippedBowLevelText = label();
    stats->UnequipBow();
    EXPECT_EQ(stats->equippedBowNameText->text(), "No Bow Equipped");
    EXPECT_EQ(stats->equippedBowDamageText->text(), "DMG: +0%");
    EXPECT_EQ(stats->equippedBowLevelText->text(), "Lvl -");
    // The display uses the level formula as it stands: level 0 gives 100 × 0.9 = 90 %. The pushed
    // factor treats the same record as level 1, so the text and the ledger differ here on purpose
    // of the test.
    stats->EquipBow(standardBow);  // known, level 0: the display applies 0.9
    EXPECT_EQ(stats->equippedBowDamageText->text(), "DMG: +90.0%");
    EXPECT_EQ(stats->equippedBowLevelText->text(), "Lvl 0");
    EXPECT_FLOAT_EQ(archer->bow(), 1.0f);
}

// --- the armory's detail card, totals and equip rules -------------------------------------

class ArmoryCard : public EquippedItems {
protected:
    // The references between armory, stats and both managers are set before ListenToCollections,
    // and StartUp comes last, so the standard items are equipped with all listeners and labels in
    // place.
    void SetUp() override {
        EquippedItems::SetUp();
        stats = MakeStats();
        armory = engine::GameObject::Create("Armory")->AddComponent<ArmoryManager>();
        armory->playerStats = stats;
        armory->bowManager = bows;
        armory->armorManager = capes;
        bows->armoryManager = armory;
        capes->armoryManager = armory;
        auto label = [] { return engine::GameObject::Create("L")->AddComponent<engine::Label>(); };
        auto& c = armory->bowCard;
        c.panel = engine::GameObject::Create("Card");
        c.bonus = label();
        c.level = label();
        c.deltaValue = label();
        c.deltaImage = engine::GameObject::Create("Arrow")->AddComponent<engine::Image>();
        // Taken from the arrow image's own object, so the turn checked on the rect and the hiding
        // checked on the image concern the same arrow.
        c.deltaRect = engine::RectTransform::Of(c.deltaImage->gameObject());
        c.equipButton = engine::GameObject::Create("Equip")->AddComponent<engine::Button>();
        armory->totalBowBonusText = label();
        armory->totalArmorText = label();
        armory->ListenToCollections();
        stats->StartUp();
    }
    PlayerStats* stats = nullptr;
    ArmoryManager* armory = nullptr;
};

TEST_F(ArmoryCard, TheCardComparesTheSelectedBowWithTheEquippedOne) {
    struct Case {
        const char* what;
        int strongLevel;   // 0: not owned
        bool equipNone;
        const char* bonus;
        const char* delta;
        const char* level;
        bool canEquip;
    };
    // The standard bow is owned at level 1, so it counts as 100 % in the comparisons below.
    bows->FindRecord(standardBow.get())->level = 1;
    const Case cases[] = {
        {"unowned, bigger", 0, false, "DMG: +150.0%", "+50.0%", "Lvl 1", false},
        {"owned at level 3", 3, false, "DMG: +180.0%", "+80.0%", "Lvl 3", true},
        {"nothing equipped", 1, true, "DMG: +150.0%", "+150.0%", "Lvl 1", true},
    };
    for (const Case& c : cases) {
        // The level is set before equipping and before the card is refreshed, because the card
        // reads the record at that moment. The last case leaves the strong bow at level 1, which
        // the checks after the loop rely on.
        bows->FindRecord(strongBow.get())->level = c.strongLevel;
        if (c.equipNone)
            stats->UnequipBow();
        else
            stats->EquipBow(standardBow);
        armory->UpdateArmoryPanel(strongBow, 0);
        EXPECT_EQ(armory->bowCard.bonus->text(), c.bonus) << c.what;
        EXPECT_EQ(armory->bowCard.deltaValue->text(), c.delta) << c.what;
        EXPECT_EQ(armory->bowCard.deltaValue->color, (engine::Color{0, 1, 0, 1})) << c.what;
        EXPECT_EQ(armory->bowCard.level->text(), c.level) << c.what;
        EXPECT_EQ(armory->bowCard.equipButton->interactable, c.canEquip) << c.what;
    }
    // The equipped bow itself: no difference, shown in white, nothing to equip.
    stats->EquipBow(strongBow);
    armory->UpdateArmoryPanel(strongBow, 0);
    EXPECT_EQ(armory->bowCard.deltaValue->text(), "+0.0%");
    EXPECT_EQ(armory->bowCard.deltaValue->color, engine::Color::White());
    EXPECT_FALSE(armory->bowCard.deltaImage->gameObject()->activeSelf());
    EXPECT_FALSE(armory->TryEquipSelectedBow());
    // A weaker one: red, turned half a turn, its own minus sign.
    armory->UpdateArmoryPanel(standardBow, 0);
    // The equipped strong bow is at 150 % and the standard one at 100 %, hence -50. Being weaker
    // does not prevent equipping: the bow is owned and not yet worn, and that is enough.
    EXPECT_EQ(armory->bowCard.deltaValue->text(), "-50.0%");
    EXPECT_FLOAT_EQ(armory->bowCard.deltaRect->transform().localRotationZ(), 180.0f);
    EXPECT_TRUE(armory->TryEquipSelectedBow());
    EXPECT_EQ(stats->equippedBow, standardBow);
}

// Bow levels 30 and 7 make 37 %, pushed as the factor 1.37. Cape level 12 gives 120 flat armour,
// which the castle turns into a damage reduction of about 2.7 %.
TEST_F(ArmoryCard, TotalsFollowTheSummedLevels) {
    bows->FindRecord(standardBow.get())->level = 30;
    bows->FindRecord(strongBow.get())->level = 7;
    capes->FindRecord(standardCape.get())->level = 12;
    bows->NotifyLevelsChanged();
    capes->NotifyLevelsChanged();
    // The two spaces before the number belong to the expected text.
    EXPECT_EQ(armory->totalBowBonusText->text(), "Total Final Damage from All Levels:  37.0%");
    EXPECT_FLOAT_EQ(archer->global(), 1.37f);
    EXPECT_EQ(armory->totalArmorText->text(), "Total Armor Bonus from All Levels: 120");
    EXPECT_EQ(castle->flat(), 120);
    EXPECT_NEAR(CastleStats::CalculateDamageReduction(120), 0.0272f, 1e-4f);
}

// --- tiles --------------------------------------------------------------------------------

class Tile : public EquippedItems {
protected:
    // Every visible part gets its own object, because a tile hides its parts one by one and the
    // tests ask each for its active state. The "new" label sits on the indicator object itself, so
    // hiding the indicator hides the text with it.
    void SetUp() override {
        EquippedItems::SetUp();
        auto* go = engine::GameObject::Create("Tile");
        button = go->AddComponent<BowButton>();
        button->manager = bows;
        auto make = [](const char* n) { return engine::GameObject::Create(n); };
        button->progressSlider = make("Slider")->AddComponent<engine::Slider>();
        button->progressText = make("P")->AddComponent<engine::Label>();
        button->levelText = make("L")->AddComponent<engine::Label>();
        button->progressFillImage = make("F")->AddComponent<engine::Image>();
        button->iconImage = make("I")->AddComponent<engine::Image>();
        button->selectionBackground = make("B")->AddComponent<engine::Image>();
        button->newIndicatorObject = make("New");
        button->newIndicatorText = button->newIndicatorObject->AddComponent<engine::Label>();
        button->upgradeFx = make("Up");
        button->pingFx = make("Ping");
    }
    BowButton* button = nullptr;
};

TEST_F(Tile, AFullRecordShowsItsOverflowAndALockedOneShowsNothingOfProgress) {
    // Catalogue items are shared as const, so the colour is set on a copy.
    auto coloured = std::make_shared<Bow>(*strongBow);
    coloured->rarityColor = {1, 0.5f, 0, 1};
    // The numbers are progress, level and maximum. The bar stops at its maximum of 4 while the
    // text keeps the true 5.
    button->Initialize(coloured, 5, 2, 4, false);
    button->SetUpgradeFxActive(true);
    EXPECT_FLOAT_EQ(button->progressSlider->value(), 4);
    EXPECT_EQ(button->progressText->text(), "5/4");
    EXPECT_EQ(button->levelText->text(), "Lvl 2");
    EXPECT_EQ(button->progressFillImage->color, coloured->rarityColor);
    EXPECT_TRUE(button->upgradeFx->activeSelf());

    // Level 0 means locked, even with a full 4 of 4. Requests for the upgrade and ping effects are
    // refused in that state, so Initialize has to come before them.
    button->Initialize(coloured, 4, 0, 4, false);
    button->SetUpgradeFxActive(true);
    button->SetPingActive(true);
    EXPECT_FALSE(button->progressSlider->gameObject()->activeSelf());
    EXPECT_FALSE(button->progressText->gameObject()->activeSelf());
    EXPECT_FALSE(button->upgradeFx->activeSelf());
    EXPECT_FALSE(button->pingFx->activeSelf());
    EXPECT_EQ(button->iconImage->color, button->lockedIconColor);
    EXPECT_EQ(button->selectionBackground->color, button->lockedColor);
}

TEST_F(Tile, SelectingANewTileClearsItsMarkAndSavesOnce) {
    // Adding the bow marks its record as newly acquired, and the tile is then set up from that
    // record, just as the inventory holds it.
    bows->AddBowToInventory(strongBow);
    auto* record = bows->FindRecord(strongBow.get());
    button->Initialize(strongBow, record->progress, record->level, record->maxProgress, record->isNewlyAcquired);
    EXPECT_EQ(button->newIndicatorText->text(), "NEW");
    button->SelectAndPreview(false);
    EXPECT_FALSE(record->isNewlyAcquired);
    EXPECT_FALSE(button->newIndicatorObject->activeSelf());
    EXPECT_NE(PPAdapter::GetString("playerInventory").find("\"isNewlyAcquired\": false"), std::string::npos);
    // With the key gone, a second save would bring it back. The mark is already cleared, so
    // selecting the tile again must write nothing.
    PPAdapter::DeleteKey("playerInventory");
    button->SelectAndPreview(false);
    EXPECT_FALSE(PPAdapter::HasKey("playerInventory")) << "nothing more to save";
    // A count replaces the "NEW" text when the tile is not marked as new.
    button->SetNewOrCount(3, false);
    EXPECT_EQ(button->newIndicatorText->text(), "x3");
}

}  // namespace
