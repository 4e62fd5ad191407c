// The eternal slot in the real game scene: the flask deals cards, the armory takes them
// (by the Apply button or automatically) and the archer fights with the grown starters.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include <cstdlib>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/ButtonHighlightManager.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/archer/Archer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "eternal/PrestigeManager.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "spells/SpellManager.h"
#include "src/combat/QuietGameScene.h"

using engine::UiTestDriver;

namespace {

// Runs the eternal slot's card path from end to end in the TD scene, with clicks sent by
// UiTestDriver. A filled SoulBank lets the flask deal a draw, a kept card moves on to the armory,
// and the armory applies it by button or on arrival; the stat ledger and the archer then show the
// effect. SetUp depends on its order: the slot and the milestone flags are set before the scene
// loads, and the manager pointers are taken after it has run three frames. The fixture borrows
// those pointers from the running scene and does not own them.
class EternalArmoryScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // Reset ahead of the base fixture, so that its start does not read values left by another
        // test.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        // The managers that outlive the scene hear of the switch, as on a real entry.
        SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
        // Set before the scene loads, so that its managers start with these milestones already
        // reached and the panels can be used at once.
        for (const char* key : {"MilestoneManager_v3_IntroCompleted", "MilestoneManager_v3_SoulArmoryPanelUnlockedBySoulRelease",
                                "MilestoneManager_v3_SpellPanelUnlockedBySpellSpawn"})
            MyGame::PPAdapter::SetInt(key, 1);
        engine::SceneManager::LoadSceneImmediate("TD");
        // Switched off before the first frame is run, so the loading screen does not start by
        // itself while the test clicks.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        // A visit without a live online session is sent home by the event's periodic check;
        // this test is about the armory, so the check stays off.
        if (PrestigeManager::Instance) PrestigeManager::Instance->SetEnabled(false);
        Frames(3);
        flask = FlaskManagerBody::Running();
        bank = SoulBank::Instance;
        armory = SoulArmoryManagerBody::Running();
        archer = Archer::Instance;
        ASSERT_TRUE(flask && bank && armory && archer);
    }
    void TearDown() override {
        // The slot choice is static and would outlive the fixture, so it goes back to normal for
        // the next test.
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        QuietGameScene::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Reckons with 60 frames a second and adds one, so cutting off the fraction cannot make the
    // wait too short: 1 s is 61 frames, 2 s are 121.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f) + 1); }
    // Fills the bank to the capacity of one slider, gives that a frame to take effect, then deals
    // and waits a second. On return the draw is open and has at least one card.
    void Draw() {
        bank->SetTotal(bank->CapacityPerSlider);
        Frame();
        flask->SpawnCards();
        Seconds(1.0f);
        ASSERT_FALSE(flask->openDraw.Cards().empty());
    }
    // Keeping takes two clicks: the first selects the card and brings up its selection text, the
    // second goes to that text and confirms. The frame in between lets the text become active.
    void Keep(Card* card) {
        ASSERT_TRUE(UiTestDriver::Click(card->gameObject()));
        Frame();
        ASSERT_TRUE(card->selectionText && card->selectionText->activeInHierarchy());
        ASSERT_TRUE(UiTestDriver::Click(card->selectionText.get()));
        Seconds(2.0f);  // the draw's tail
    }
    // The click is left out when the panel is open already, so a test can call this again at any
    // point.
    void OpenArmory() {
        auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
        ASSERT_NE(bar, nullptr);
        if (!bar->IsMainPanelOpen(bar->soulArmoryPanelIndex)) {
            ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[static_cast<size_t>(bar->soulArmoryPanelIndex)]->gameObject()));
        }
        Frames(3);
    }
    // Finds the cell by card identity, not by pointer. Empty cells are skipped, and null comes
    // back when no cell shows the card.
    InventoryCardUI* CellOf(const SoulArmoryManagerBody::ItemRef& card) {
        for (InventoryCardUI* cell : armory->Grid().Cells())
            if (cell && SoulArmoryManagerBody::AreSameCard(cell->GetItemData(), card)) return cell;
        return nullptr;
    }
    void Shot(const std::string& name) { ShotAtPhoneSizes(name); }
    FlaskManagerBody* flask = nullptr;
    SoulBank* bank = nullptr;
    SoulArmoryManagerBody* armory = nullptr;
    Archer* archer = nullptr;
};

TEST_F(EternalArmoryScene, DealtCardsAreTakenAndTheArcherFightsWithTheGrownStarters) {
    ASSERT_TRUE(armory->GetEquippedItems()[0]);
    EXPECT_EQ(armory->GetEquippedItems()[0]->name, "Eternal Bow");
    // Shows that the starter counts before any card is dealt. The later ledger checks work with
    // differences and do not build on this 100.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), 100) << "the starter bow is in the fight";

    // The first draw offers spells; the kept one waits in the armory for the Apply button.
    Draw();
    Keep(flask->openDraw.Cards().front().get());
    SoulArmoryManagerBody::ItemRef unlock;
    for (const auto& card : armory->InventoryItems())
        if (card->isSpellUnlockCard) unlock = card;
    ASSERT_TRUE(unlock) << "automatic taking is off: the card waits";
    // Copied now, because the card is used up by the Apply click and the spell is looked up after
    // it.
    const std::string spell = unlock->spellUnlockName;
    ASSERT_FALSE(SpellManager::Instance->IsSpellUnlocked(spell));
    OpenArmory();
    ASSERT_TRUE(armory->AutoActivate().Row()->activeInHierarchy()) << "the switch shows in the eternal slot";
    InventoryCardUI* cell = CellOf(unlock);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(UiTestDriver::Click(cell->gameObject()));
    Seconds(0.3f);  // the detail view fades in
    ASSERT_TRUE(armory->Buttons().Equip()->gameObject()->activeInHierarchy());
    EXPECT_EQ(ArmoryButtons::Label(armory->Buttons().Equip().get()), "Apply");
    Shot("i48-eternal-armory-apply");
    ASSERT_TRUE(armory->CanApplyEternalInventoryItem(unlock, true));
    ASSERT_TRUE(UiTestDriver::Click(armory->Buttons().Equip()->gameObject()));
    Frame();
    EXPECT_TRUE(SpellManager::Instance->IsSpellUnlocked(spell)) << "the card unlocked its spell";
    EXPECT_FALSE(armory->InventoryContainsItemByIdentity(unlock)) << "and is used up";

    // Switched on, every card the flask deals from now on is taken on arrival.
    ASSERT_TRUE(UiTestDriver::Click(armory->AutoActivate().Switch()->gameObject()));
    EXPECT_TRUE(armory->IsEternalAutoActivateEnabled());
    EXPECT_EQ(MyGame::PPAdapter::GetInt("EternalAutoActivateCards"), 1);

    // Plain stat batches from here on, until a bow card is dealt.
    FlaskTuning flaskTuning = flask->Tuning();
    // A spell chance of 0, with common rarity at 100 and the others at 0, keeps spell cards out of
    // the coming draws and makes the rolled cards common.
    flaskTuning.eternalLegendarySpellRollChances = {0};
    RaritySpawnChances common{};
    common.commonChance = 100;
    common.uncommonChance = common.rareChance = common.epicChance = common.legendaryChance = common.mythicChance = 0;
    flaskTuning.eternalRarityChances = {common};
    flask->SetTuning(flaskTuning);
    Card* bowCard = nullptr;
    // The type of a dealt card is left to chance, so up to twelve draws are tried. A draw without
    // a bow is finished by keeping its first card, which makes room for the next. A draw with a
    // bow stays open, so the readings below can be taken before the bow is kept.
    for (int draw = 0; draw < 12 && !bowCard; ++draw) {
        Draw();
        for (const auto& dealt : flask->openDraw.Cards())
            if (dealt->cardType == CardType::Bow && dealt->boundItem) bowCard = dealt.get();
        if (bowCard) break;
        Keep(flask->openDraw.Cards().front().get());
    }
    ASSERT_NE(bowCard, nullptr);
    // This and the next line copy the items. Taking the card changes the equipped bow, so a
    // reference to it would show the grown values on both sides of the comparison.
    const Item rolled = *bowCard->boundItem;
    const Item before = *armory->GetEquippedItems()[0];
    // Read after the earlier draws, whose cards were taken on arrival and may have raised these
    // sums. Just the change across the next Keep belongs to the rolled card.
    const float attack = vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), crit = vtest::LedgerSum(Stat::CritChance, SourceKind::SoulCards),
                critDamage = vtest::LedgerSum(Stat::CritDamage, SourceKind::SoulCards), speed = vtest::LedgerSum(Stat::AttackSpeed, SourceKind::SoulCards);
    const int accuracy = archer->AccuracyFromCards();
    // No Apply click follows: with the switch on, keeping the card is enough for the armory to
    // take it.
    Keep(bowCard);
    const Item& bow = *armory->GetEquippedItems()[0];
    EXPECT_EQ(bow.attack, before.attack + rolled.attack);
    EXPECT_FLOAT_EQ(bow.critChance, before.critChance + rolled.critChance);
    EXPECT_EQ(bow.attackSpeed, before.attackSpeed + rolled.attackSpeed);
    EXPECT_EQ(bow.accuracy, before.accuracy + rolled.accuracy);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards) - attack, static_cast<float>(rolled.attack));
    // The item holds crit chance, crit damage and attack speed in percent and the ledger holds
    // fractions, so a roll of 5 must add 0.05. Flat attack above and accuracy below go over
    // undivided.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::CritChance, SourceKind::SoulCards) - crit, rolled.critChance / 100);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::CritDamage, SourceKind::SoulCards) - critDamage, rolled.critDamage / 100);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackSpeed, SourceKind::SoulCards) - speed, static_cast<float>(rolled.attackSpeed) / 100);
    EXPECT_EQ(archer->AccuracyFromCards() - accuracy, rolled.accuracy);
    for (const auto& card : armory->InventoryItems())
        EXPECT_TRUE(card->IsArtifact()) << card->name << ": every dealt card was taken on arrival";
    OpenArmory();
    Shot("i48-eternal-armory-taken");
}

}  // namespace
