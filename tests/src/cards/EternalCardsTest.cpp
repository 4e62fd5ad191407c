// Taking eternal cards and the stat cards poured into the starters.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/CardHooks.h"
#include "cards/CardAffixes.h"
#include "cards/CardRecords.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/StatRollConfig.h"
#include "combat/archer/Archer.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PrefStore.h"
#include "cards/LegendaryCodexManager.h"
#include "flask/SoulBank.h"
#include "src/cards/CardMakers.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using MyGame::PPAdapter;
using ItemRef = SoulArmoryManagerBody::ItemRef;

using cardtest::Artifact;
using cardtest::Legendary;
using cardtest::Stat;

namespace {

// Fixture for tests that run in the eternal slot with the starter loadout already in the field.
// The card hooks and the slot choice are static, so they outlive a test. SetUp therefore keeps the
// hooks it finds, and TearDown puts them back together with the normal slot.
class EternalCardsTest : public vtest::EngineTest {
protected:
    // The hooks are saved before the world number is replaced; saved later, TearDown would restore
    // the stub and pass it on to the next test. The slot and the fixed world 50 both come before
    // Make, since the manager is built and its loadout applied under them.
    void SetUp() override {
        EngineTest::SetUp();
        // Restart leaves this call out. That difference is what makes a restart find the earlier
        // preferences, while each test begins without a default store.
        engine::PrefStore::SetDefault(nullptr);
        savedApplyAffix = CardHooks::applyAffix;
        savedRemoveAffix = CardHooks::removeAffix;
        savedApplySpell = CardHooks::applySpellCardStats;
        savedRemoveSpell = CardHooks::removeSpellCardStats;
        savedWorld = CardHooks::eternalStatWorldNumber;
        Boot(SaveSlot::Eternal);
        CardHooks::eternalStatWorldNumber = [](int) { return 50; };
        m = Make();
    }
    // Several tests install lambdas that capture their own locals by reference. Once the test body
    // has returned those locals are gone, so the hooks have to be put back here before anything
    // can call them again.
    void TearDown() override {
        CardHooks::applyAffix = savedApplyAffix;
        CardHooks::removeAffix = savedRemoveAffix;
        CardHooks::applySpellCardStats = savedApplySpell;
        CardHooks::removeSpellCardStats = savedRemoveSpell;
        CardHooks::eternalStatWorldNumber = savedWorld;
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Startup runs first and the slot is chosen after it, so the choice is made on freshly started
    // subsystems. SetUp and Restart share this order.
    static void Boot(SaveSlot slot) {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(slot, false);
    }
    // The loadout is applied right here, so a test starts with the starters' stats in the field. A
    // test that creates an Archer or wants the field empty has to take the loadout out itself.
    static SoulArmoryManagerBody* Make() {
        auto* armory = engine::GameObject::Create("SoulArmoryManager")->AddComponent<SoulArmoryManagerBody>();
        armory->ApplyStatsForCurrentLoadoutOnce();
        return armory;
    }
    // A new process on the same store.
    SoulArmoryManagerBody* Restart(SaveSlot slot) {
        // The manager and its cards belong to the process being ended. References got from Starter
        // before a restart must be fetched again afterwards.
        engine::Application::ResetForTests();
        Boot(slot);
        // Set again after Boot, as in SetUp, so that grading in the restarted process also uses
        // world 50.
        CardHooks::eternalStatWorldNumber = [](int) { return 50; };
        return m = Make();
    }
    // Value and minutes are stored exactly as given, even where they are too weak for the effect.
    // That lets a test hand in 40 % or 60 minutes and watch the take correct them.
    static ItemRef Mythic(EternalMythicEffect effect, float value, int minutes) {
        ItemRef card = Stat(CardType::Bow);
        card->rarity = Rarity::Legendary;
        card->isMythicEffectCard = true;
        card->mythicEffect = effect;
        card->mythicEffectValue = value;
        card->mythicGoldMinutes = minutes;
        return card;
    }
    // Into the inventory without the automatic taking.
    ItemRef Own(ItemRef card) {
        // The same handle comes back, so a test can nest this call inside a take or go on filling
        // in the card's values afterwards.
        m->Inventory().Add(card);
        return card;
    }
    // Slot 0 holds the bow, 1 the armour and 2 the spell. The reference stays useful across takes
    // because they grow the equipped card in place. The slot must be filled: nothing here checks
    // for a null card.
    Item& Starter(int slot) { return *m->GetEquippedItems()[static_cast<size_t>(slot)]; }

    // Not owned by the fixture: the component belongs to its game object. Restart points this at
    // the new manager.
    SoulArmoryManagerBody* m = nullptr;
    // Each remove hook is kept in a variable of its apply hook's type, so the two hooks of a pair
    // must go on sharing one type.
    decltype(CardHooks::applyAffix) savedApplyAffix, savedRemoveAffix;
    decltype(CardHooks::applySpellCardStats) savedApplySpell, savedRemoveSpell;
    decltype(CardHooks::eternalStatWorldNumber) savedWorld;
};

// ---- taking ----

TEST_F(EternalCardsTest, MythicCardsLandOnAnEquippedCardAndGoldPaysADayAtOnce) {
    auto* gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    const BigDouble perMinute = gold->GetGoldPerMinute();
    // With a rate of 0 the payout expected below would be 0 too, and the test would pass without
    // any gold being paid.
    ASSERT_GT(perMinute, BigDouble(0.0));
    const BigDouble before = gold->currentGold;

    // Both cards are given too little on purpose: 40 % damage, and 60 minutes of gold. The checks
    // below show which of these numbers the take raises and which it leaves.
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(Own(Mythic(EternalMythicEffect::DoubleDamage, 40, 0)), true));
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(Own(Mythic(EternalMythicEffect::Gold24Hours, 7, 60)), true));
    std::vector<AppliedMythicEffect> landed;
    // Effects are collected from all equipped cards, so the test does not fix which card receives
    // them. It does rely on the damage effect coming before the gold effect in slot and list
    // order.
    for (const ItemRef& card : m->GetEquippedItems())
        landed.insert(landed.end(), card->appliedMythicEffects.begin(), card->appliedMythicEffects.end());
    ASSERT_EQ(landed.size(), 2u);
    EXPECT_EQ(landed[0].effect, EternalMythicEffect::DoubleDamage);
    EXPECT_FLOAT_EQ(landed[0].value, 100) << "a weaker effect is raised to +100 %";
    // The card's 60 minutes became a full day, 24 x 60 = 1440, whatever it carried before.
    EXPECT_EQ(landed[1].goldMinutes, 1440);
    EXPECT_FLOAT_EQ(landed[1].value, 7) << "gold keeps its value";
    // Paid in one sum during the take: no frame runs between reading the balance and this check.
    // The rate is the one read before either card was taken.
    EXPECT_EQ(gold->currentGold - before, perMinute * BigDouble(1440.0));
    EXPECT_FLOAT_EQ(m->MythicBonuses().DamagePercent(), 100) << "the bonus follows the take";
    EXPECT_TRUE(m->InventoryItems().empty()) << "both cards are used up";

    // Nothing equipped: a mythic card has nowhere to go.
    m->Loadouts().Wear({});
    // Starts at 7 so that the -1 below can only have been written by the call. With a start value
    // of -1, a call that left the slot untouched would pass as well.
    int slot = 7;
    EXPECT_FALSE(EternalCards::TryApplyEternalMythicCard(*m, Mythic(EternalMythicEffect::DoubleHealth, 100, 0), slot));
    EXPECT_EQ(slot, -1);
}

// Three takes of one prefix with 0.3, 0.3 and 0.31. The equal card leaves the equipped value
// alone, the stronger one replaces it, and the list keeps a single entry throughout.
TEST_F(EternalCardsTest, ALegendaryPrefixReplacesOnlyAStrongerValueAndIsUsedUpEitherWay) {
    // One list for both hooks, because the order between removing and applying is part of what is
    // checked. Two separate lists would lose it.
    std::vector<std::pair<bool, float>> calls;  // (applied, value)
    CardHooks::applyAffix = [&](uint64_t, LegendaryPrefix, float v) { calls.emplace_back(true, v); };
    CardHooks::removeAffix = [&](uint64_t, LegendaryPrefix, float v) { calls.emplace_back(false, v); };
    const LegendaryPrefix p = LegendaryPrefix::Chainlightning;

    ASSERT_TRUE(m->TryApplyEternalInventoryItem(Own(Legendary(p, 0.3f)), true));
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(Own(Legendary(p, 0.3f)), true));
    ASSERT_EQ(Starter(0).legendaryAffixes.size(), 1u);
    EXPECT_FLOAT_EQ(Starter(0).legendaryAffixes[0].value, 0.3f);
    // Only the first take reached the hook. A second push of 0.3 would count the same affix twice
    // in the field.
    EXPECT_EQ(calls.size(), 1u) << "an equal value changes nothing";
    EXPECT_TRUE(m->InventoryItems().empty()) << "but the card is still used up";

    ItemRef stronger = Own(Legendary(p, 0.31f));
    // The rating has to travel with the value. If only the number were replaced, the equipped
    // affix would show 0.31 with the grade of the weaker card.
    stronger->ratingLegendaryPrefix = "S+";
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(stronger, true));
    ASSERT_EQ(Starter(0).legendaryAffixes.size(), 1u);
    EXPECT_FLOAT_EQ(Starter(0).legendaryAffixes[0].value, 0.31f);
    EXPECT_EQ(Starter(0).legendaryAffixes[0].rating, "S+");
    // The old 0.3 is taken out with the value it went in with, and only then does 0.31 go in. The
    // pairs compare floats exactly, so the hooks must receive the stored values without any
    // rounding.
    const std::vector<std::pair<bool, float>> expected = {{true, 0.3f}, {false, 0.3f}, {true, 0.31f}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Starter(0).legendaryPrefix, LegendaryPrefix::None) << "the single prefix lives in the list now";
}

TEST_F(EternalCardsTest, ArtifactsFillTheCurrentChargeAndWeighTheSandglassChance) {
    auto* bank = engine::GameObject::Create("SoulBank")->AddComponent<SoulBank>();
    // Three charges of 100 make a full flask of 300. A total of 130 means one full charge and 30
    // in the second, so the charge being filled ends at 200.
    bank->CapacityPerSlider = 100;
    bank->MaxSlots = 3;
    bank->SetTotal(130);
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(Own(Artifact(Rarity::Epic, 2, 250)), true));
    // Only 70 was missing. The card's 250 % would be worth 250 on a charge of 100 and would bring
    // the total to 380, but the take stops at the end of the current charge.
    EXPECT_EQ(bank->Total, 200) << "250 % fills the charge being filled, no more";
    ASSERT_EQ(m->InventoryItems().size(), 1u);
    EXPECT_EQ(m->InventoryItems()[0]->stackCount, 1) << "one unit of the stack is used";
    EXPECT_TRUE(m->CanUseAnyArtifactCardFromInventory());
    // 3 x 100 is the whole capacity, so no charge is being filled and the remaining card cannot be
    // used.
    bank->SetTotal(300);
    EXPECT_FALSE(m->TryUseAnyArtifactCardFromInventory()) << "a full flask takes nothing";
    // The flask is emptied before the card's value is set to 0. Otherwise the refusal below could
    // still come from the full flask and would say nothing about the card.
    bank->SetTotal(0);
    m->InventoryItems()[0]->artifactEffectValue = 0;
    EXPECT_FALSE(m->CanUseAnyArtifactCardFromInventory()) << "a card worth nothing";

    // The list mixes a premium stack of 2, a common stack of 3 and a bow. The bow adds nothing to
    // either the weight or the count.
    m->Inventory().Assign({Artifact(Rarity::Legendary, 2, 100, true), Artifact(Rarity::Common, 3), Stat(CardType::Bow)});
    // The share of 0.5 scales the premium stack alone: 8 x 2 x 0.5 = 8, and the three common units
    // add 3.
    EXPECT_FLOAT_EQ(m->GetArtifactDropSaturationWeight(0.5f), 11) << "8 x 2 x 0.5 + 1 x 3";
    // A share of 7 is treated as 1, giving 8 x 2 x 1 + 3 = 19. Unclamped it would be 115.
    EXPECT_FLOAT_EQ(m->GetArtifactDropSaturationWeight(7), 19) << "the premium share is at most 1";
    // Units are counted and not stacks: 2 + 3 = 5, though only two artifact cards lie in the
    // inventory.
    EXPECT_EQ(m->GetArtifactCardCountInInventory(), 5);
}

TEST_F(EternalCardsTest, OutsideTheEternalSlotNothingIsTaken) {
    auto* bank = engine::GameObject::Create("SoulBank")->AddComponent<SoulBank>();
    bank->CapacityPerSlider = 100;
    // The slot changes while the manager already exists, so a take has to look at the slot when it
    // is called. An answer remembered from the manager's start would still be the eternal one.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    ItemRef bow = Own(Stat(CardType::Bow));
    // With an attack of 5 the bow would be a valid card in the eternal slot. Left empty, it would
    // be refused for having no stats, and the slot would not be tested.
    bow->attack = 5;
    const ItemRef artifact = Own(Artifact(Rarity::Epic, 1));
    EXPECT_FALSE(m->CanApplyEternalInventoryItem(bow, true));
    EXPECT_FALSE(m->TryApplyEternalInventoryItem(bow, true));
    EXPECT_FALSE(m->TryApplyEternalInventoryItem(artifact, true));
    EXPECT_FALSE(m->TryUseAnyArtifactCardFromInventory());
    // A refusal must leave no trace: both cards are still there, and the bank stays at 0 although
    // it has room for the artifact.
    EXPECT_EQ(m->InventoryItems().size(), 2u);
    EXPECT_EQ(bank->Total, 0);
    // The queries answer in both slots.
    EXPECT_EQ(m->GetArtifactCardCountInInventory(), 1);
    // The minutes and the label are kept apart but must agree: 240 minutes is shown as 4h.
    EXPECT_EQ(SoulArmoryManagerBody::GetGoldMinutesForRarity(Rarity::Epic), 240);
    EXPECT_EQ(SoulArmoryManagerBody::GetGoldDurationLabel(Rarity::Epic), "4h");
}

// Each card here fails for a different reason: no stat value, not owned, or nothing present to
// carry out the unlock. No refusal may use up a card or change the starter.
TEST_F(EternalCardsTest, RefusedTakesKeepTheCard) {
    ItemRef empty = Own(Stat(CardType::Bow));  // no value above 0
    EXPECT_TRUE(EternalCards::GetEternalStatTypes(empty.get()).empty());
    EXPECT_FALSE(m->CanApplyEternalInventoryItem(empty, false));
    EXPECT_FALSE(m->TryApplyEternalInventoryItem(empty, true));
    // It has a usable attack of 3, so being outside the inventory is the only reason left to
    // refuse it.
    ItemRef loose = Stat(CardType::Bow);
    loose->attack = 3;
    EXPECT_FALSE(m->TryApplyEternalInventoryItem(loose, true)) << "not in the inventory";
    // A spell unlock works through a spell manager and this test creates none. The card must stay
    // so that the unlock is still pending, which the name queries below confirm.
    ItemRef unlock = Own(Stat(CardType::Spell));
    unlock->isSpellUnlockCard = true;
    unlock->spellUnlockName = "Meteor";
    EXPECT_FALSE(m->TryApplyEternalInventoryItem(unlock, true)) << "no spell manager";
    EXPECT_TRUE(m->HasPendingSpellUnlockCard("Meteor"));
    EXPECT_FALSE(m->HasPendingSpellUnlockCard("meteor")) << "names match exactly";
    // A blank name is no match, even with an unlock card waiting.
    EXPECT_FALSE(m->HasPendingSpellUnlockCard(" "));
    // The empty bow and the unlock card; the loose bow was not added by its failed take.
    EXPECT_EQ(m->InventoryItems().size(), 2u);
    EXPECT_EQ(Starter(0).attack, 100);
}

TEST_F(EternalCardsTest, AutomaticTakingTakesStatCardsOnArrivalAndLeavesArtifacts) {
    // The switch does two things: it stores itself as an integer preference, and it takes what is
    // already waiting. The inventory is empty at this point, so only the first shows.
    m->OnEternalAutoActivateChanged(true);
    EXPECT_EQ(PPAdapter::GetInt("EternalAutoActivateCards"), 1);
    ItemRef bow = Stat(CardType::Bow);
    bow->attack = 9;
    m->AddItemToInventory(bow, true);
    m->AddItemToInventory(Artifact(Rarity::Epic, 1), true);
    ASSERT_EQ(m->InventoryItems().size(), 1u);
    EXPECT_TRUE(m->InventoryItems()[0]->IsArtifact());
    // 100 from the starter and 9 from the arriving card, with no take called by the test itself.
    EXPECT_EQ(Starter(0).attack, 109);

    // Switched on later: whatever is waiting is taken, a stack unit by unit.
    m->OnEternalAutoActivateChanged(false);
    ItemRef armor = Stat(CardType::Armor), spell = Stat(CardType::Spell);
    // Given after the switch went off, so both cards stay in the inventory beside the artifact,
    // which makes three. Switching on again leaves one.
    armor->maxHPPercent = 2;
    spell->abilityHaste = 3;
    m->AddItemToInventory(armor, true);
    m->AddItemToInventory(spell, true);
    EXPECT_EQ(m->InventoryItems().size(), 3u);
    m->OnEternalAutoActivateChanged(true);
    EXPECT_EQ(m->InventoryItems().size(), 1u);
    // The starters carry none of these two stats beforehand, so the result is the poured-in value
    // alone. Each card went to the slot of its own type.
    EXPECT_FLOAT_EQ(Starter(1).maxHPPercent, 2);
    EXPECT_FLOAT_EQ(Starter(2).abilityHaste, 3);

    // The switch is kept for both slots and comes back with a restart.
    m = Restart(SaveSlot::Normal);
    // Switched on in the eternal slot and read back in the normal one. The next restart goes the
    // other way with the switch off, so neither a separate value per slot nor a fixed default
    // could pass both checks.
    EXPECT_TRUE(m->IsEternalAutoActivateEnabled());
    m->OnEternalAutoActivateChanged(false);
    m = Restart(SaveSlot::Eternal);
    EXPECT_FALSE(m->IsEternalAutoActivateEnabled());
}

// ---- stat cards ----

TEST_F(EternalCardsTest, ABowCardGrowsTheStarterAndTheArchersTotalsByExactlyItsStats) {
    auto* archer = engine::GameObject::Create("Archer")->AddComponent<Archer>();
    // The manager applied its loadout before the archer existed. Taking it out and putting it in
    // again writes the stats with the archer present.
    m->RemoveCurrentLoadoutStatsIfApplied();
    m->ApplyStatsForCurrentLoadoutOnce();
    // Both totals are read before the take so that later checks can compare the growth alone. An
    // error in the starter's own share then shows up in the check below and not as a wrong card.
    const float attack = vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), crit = vtest::LedgerSum(Stat::CritChance, SourceKind::SoulCards);
    ASSERT_FLOAT_EQ(attack, 100) << "the starter is in the field";

    ItemRef bow = Own(Stat(CardType::Bow));
    bow->attack = 12;
    bow->critChance = 0.5f;
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(bow, true));
    EXPECT_EQ(Starter(0).attack, 112);
    EXPECT_FLOAT_EQ(Starter(0).critChance, 0.5f);
    // The grade is for the grown total of 112 and not for the card's 12, so it has to be worked
    // out after the addition.
    EXPECT_EQ(Starter(0).ratingAttack, StatRollConfig::Grade(112, StatType::Attack, 50)) << "graded at the eternal world";
    EXPECT_EQ(Starter(0).ratingCritChance, StatRollConfig::Grade(0.5f, StatType::CritChance, 50));
    // Only the 12 of the card may arrive. Pushing the grown starter again on top of the old one
    // would add 112.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards) - attack, 12);
    // Cards hold the chance in percent and the ledger as a fraction, so 0.5 on the card arrives as
    // 0.005.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::CritChance, SourceKind::SoulCards) - crit, 0.005f);

    // An armour card's accuracy reaches the archer as well.
    const int accuracy = archer->AccuracyFromCards();
    ItemRef armor = Own(Stat(CardType::Armor));
    armor->accuracy = 5;
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(armor, true));
    EXPECT_EQ(Starter(1).accuracy, 5);
    EXPECT_EQ(archer->AccuracyFromCards() - accuracy, 5);

    // Taking the loadout out leaves nothing behind: the field held exactly the card's stats.
    m->RemoveCurrentLoadoutStatsIfApplied();
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), 0);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::CritChance, SourceKind::SoulCards), 0);
    EXPECT_EQ(archer->AccuracyFromCards(), 0);
}

// With the loadout out of the field, a take may only change the equipped card. The next apply then
// carries the old and new stats together, and the same goes for a legendary affix.
TEST_F(EternalCardsTest, ATakeWhileTheLoadoutIsOutOfTheFieldIsPushedOnceWithIt) {
    engine::GameObject::Create("Archer")->AddComponent<Archer>();
    int affixes = 0;
    CardHooks::applyAffix = [&](uint64_t, LegendaryPrefix, float) { ++affixes; };
    m->RemoveCurrentLoadoutStatsIfApplied();
    ItemRef bow = Own(Stat(CardType::Bow));
    bow->attack = 12;
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(bow, true));
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(Own(Legendary(LegendaryPrefix::BiggerCrater, 2)), true));
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), 0) << "nothing of the loadout is in the field yet";
    EXPECT_EQ(affixes, 0);
    m->ApplyStatsForCurrentLoadoutOnce();
    // 100 + 12. Had the take also pushed its own share, the ledger would now hold 124.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), 112) << "the grown starter goes in once";
    EXPECT_EQ(affixes, 1);
}

TEST_F(EternalCardsTest, SpellDamageRoundsToTwoDecimalsTiesToEven) {
    // 0.125 and 0.375 are exact in binary, so they are true ties: 12.5 hundredths go to the even
    // 12, and 37.5 to the even 38. Rounding half up would give 0.13 for the first. 1.005f lies
    // slightly below its tie and gives 1.0, and 2.5 needs no rounding.
    const std::vector<std::pair<float, float>> cases = {{0.125f, 0.12f}, {0.375f, 0.38f}, {1.005f, 1.0f}, {2.5f, 2.5f}};
    for (const auto& [add, primary] : cases) {
        Item target;
        target.cardType = CardType::Spell;
        // The secondary part is set to 0 so that the total must equal the rounded primary part,
        // which lets one expected number serve both checks.
        target.spellDamageGlobalSecondary = 0;
        Item card;
        card.cardType = CardType::Spell;
        card.spellDamageGlobal = add;
        auto t = std::make_shared<Item>(target);
        // The target is a free card and not one from the loadout, because this call works on
        // whichever card it is handed. Its last argument is the world used for grading.
        EternalCards::ApplyEternalStatToEquipped(*m, t, card, StatType::SpellDamageGlobal, 50);
        EXPECT_FLOAT_EQ(t->spellDamageGlobalPrimary, primary) << add;
        EXPECT_FLOAT_EQ(t->spellDamageGlobal, primary) << add;
    }
    // The secondary part stays and joins the total.
    auto t = std::make_shared<Item>();
    t->cardType = CardType::Spell;
    t->spellDamageGlobalPrimary = 1;
    t->spellDamageGlobalSecondary = 0.5f;
    Item card;
    // Only the total is set on the card, so the amount to add is read from there. It goes to the
    // target's primary part, 1 + 0.25 = 1.25, and the total is rebuilt as 1.25 + 0.5 = 1.75.
    card.spellDamageGlobal = 0.25f;
    EternalCards::ApplyEternalStatToEquipped(*m, t, card, StatType::SpellDamageGlobal, 50);
    EXPECT_FLOAT_EQ(t->spellDamageGlobalPrimary, 1.25f);
    EXPECT_FLOAT_EQ(t->spellDamageGlobalSecondary, 0.5f);
    EXPECT_FLOAT_EQ(t->spellDamageGlobal, 1.75f);
}

TEST_F(EternalCardsTest, SpellCardsMoveOrAddTheirSpellBonusAndMergeExtraCharges) {
    // The hook receives an item that describes one growth and not the whole starter. Damage is cut
    // to an integer for the text, so the cases use whole numbers.
    std::vector<std::string> pushed;  // what reached the spells, one line per push
    CardHooks::applySpellCardStats = [&](const Item& i) {
        std::string line = i.singleSpellName + ":" + std::to_string(static_cast<int>(i.singleSpellDamageValue));
        for (const auto& e : i.singleSpellExtraCharges) line += " +" + e.spellName + std::to_string(e.count);
        pushed.push_back(line);
    };
    Item& spell = Starter(2);
    // The starter already has one charge of B. The card lists A before B, so the result shows
    // whether the merge keeps the starter's order or the card's.
    spell.singleSpellExtraCharges = {{"B", 1}};
    ItemRef card = Own(Stat(CardType::Spell));
    card->singleSpellName = "Meteor";
    card->singleSpellDamageValue = 10;
    card->singleSpellExtraCharges = {{"A", 1}, {"B", 2}};
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(card, true));
    ASSERT_EQ(spell.singleSpellExtraCharges.size(), 2u);
    EXPECT_EQ(spell.singleSpellExtraCharges[0].spellName, "B");
    // 1 from the starter and 2 from the card. A known spell keeps its place in the list, and a new
    // one such as A goes to the end.
    EXPECT_EQ(spell.singleSpellExtraCharges[0].count, 3);
    EXPECT_EQ(spell.singleSpellExtraCharges[1].spellName, "A");
    EXPECT_EQ(spell.singleSpellExtraCharges[1].count, 1);
    EXPECT_TRUE(spell.singleSpellExtraCharge);
    // The single charge fields repeat the first list entry, here B with 3, and do not show the
    // newest or the sum of 4.
    EXPECT_EQ(spell.singleSpellExtraChargeName, "B");
    EXPECT_EQ(spell.singleSpellExtraChargeCount, 3);
    // The damage bonus goes first, then one push per charge in the card's order. The charge pushes
    // carry no spell name and 0 damage, so the bonus is not counted again, and B is pushed as the
    // 2 added and not as the 3 now held.
    EXPECT_EQ(pushed, (std::vector<std::string>{"Meteor:10", ":0 +A1", ":0 +B2"})) << "each growth pushed once";

    // The same spell adds; another spell takes the bonus over at the card's value.
    ItemRef same = Own(Stat(CardType::Spell));
    same->singleSpellName = "Meteor";
    same->singleSpellDamageValue = 5;
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(same, true));
    EXPECT_EQ(spell.singleSpellName, "Meteor");
    // 10 from the first card and 5 from this one, since the spell is the same.
    EXPECT_FLOAT_EQ(spell.singleSpellDamageValue, 15);
    std::vector<std::string> removed;
    // Installed only now, so the list covers just the change of spell.
    CardHooks::removeSpellCardStats = [&](const Item& i) {
        removed.push_back(i.singleSpellName + ":" + std::to_string(static_cast<int>(i.singleSpellDamageValue)));
    };
    ItemRef other = Own(Stat(CardType::Spell));
    other->singleSpellName = "Tornado";
    other->singleSpellDamageValue = 4;
    ASSERT_TRUE(m->TryApplyEternalInventoryItem(other, true));
    EXPECT_EQ(spell.singleSpellName, "Tornado");
    // The starter has one named spell at a time, so Meteor's 15 is given up and not carried over
    // to 19.
    EXPECT_FLOAT_EQ(spell.singleSpellDamageValue, 4);
    // Meteor leaves with everything it had gathered, 10 + 5. Removing only the last card's 5 would
    // leave 10 of it with the spells.
    EXPECT_EQ(removed, std::vector<std::string>{"Meteor:15"});
    EXPECT_EQ(pushed.back(), "Tornado:4");
    EXPECT_EQ(spell.ratingSingleSpellDamage, StatRollConfig::Grade(4, StatType::SingleSpellDamage, 50));
}

TEST_F(EternalCardsTest, StatLinesCountEveryCarriedValue) {
    // Builds a fresh card for each case, so only the fields named in the setup can count.
    auto lines = [](auto setup) {
        Item card;
        setup(card);
        return CardRecords::CountActiveStatLines(&card);
    };
    EXPECT_EQ(CardRecords::CountActiveStatLines(nullptr), 0);
    EXPECT_EQ(lines([](Item& c) { c.cardType = CardType::Spell; c.spellDamageGlobal = 12; }), 1);
    // Primary and secondary spell damage are two lines when both are set. In the case before, a
    // total without parts still counts as one.
    EXPECT_EQ(lines([](Item& c) { c.spellDamageGlobalPrimary = 3; c.spellDamageGlobalSecondary = 2; }), 2);
    // Attack and flat health make two. A spell name without a damage value is no line.
    EXPECT_EQ(lines([](Item& c) { c.attack = 1; c.flatHP = BigDouble(5.0); c.singleSpellName = "X"; }), 2);
    // One line for the named damage and one for the extra charge, which is given here by the
    // single fields without a list.
    EXPECT_EQ(lines([](Item& c) { c.singleSpellName = "X"; c.singleSpellDamageValue = 1; c.singleSpellExtraChargeName = "Y"; c.singleSpellExtraCharge = true; }), 2);
    // Only BurningWounds counts: the None entry is skipped, and the single prefix is ignored
    // because the list is not empty.
    EXPECT_EQ(lines([](Item& c) {
                  c.legendaryPrefix = LegendaryPrefix::Chainlightning;
                  c.legendaryAffixes = {{LegendaryPrefix::BurningWounds, 1, ""}, {LegendaryPrefix::None, 1, ""}};
              }),
              1)
        << "the list wins over the single prefix";
    EXPECT_EQ(lines([](Item& c) { c.legendaryPrefix = LegendaryPrefix::Chainlightning; }), 1);
    // An artifact counts for its effect alone, so the attack of 4 is not a line. Without an
    // effect, as in the next case, it has none.
    EXPECT_EQ(lines([](Item& c) { c.cardType = CardType::Artifact; c.artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider; c.attack = 4; }), 1);
    EXPECT_EQ(lines([](Item& c) { c.cardType = CardType::Artifact; }), 0);

    // An equipped eternal card's colour follows the lines poured into it.
    Item starter;
    starter.attack = 100;
    // The starter's own rarity plays no part, since the view is worked out from what the card
    // carries. One line shows Rare, two show Epic, and the mythic effect added last brings it to
    // Legendary.
    EXPECT_EQ(SoulArmoryManagerBody::GetEquippedViewRarity(&starter), Rarity::Rare);
    starter.critChance = 0.5f;
    EXPECT_EQ(SoulArmoryManagerBody::GetEquippedViewRarity(&starter), Rarity::Epic);
    starter.appliedMythicEffects.push_back({EternalMythicEffect::DoubleDamage, CardType::Bow, 100, 0});
    EXPECT_EQ(SoulArmoryManagerBody::GetEquippedViewRarity(&starter), Rarity::Legendary);
}

}  // namespace
