// Extraction on a fake armory: what a card pays and the order it leaves in (paid, recorded,
// out of the loadouts, out of the inventory, then the grid), protected and locked cards left
// alone, the questions asked first and only with a panel, extract all's one history write,
// and the gold wording and table the eternal slot pays by.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/ConfirmationPanel.h"
#include "src/cards/DialogMaker.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryDetailView.h"
#include "cards/ArmoryExtractionScreen.h"
#include "cards/ArmoryLvlUpScreen.h"
#include "cards/CardExtraction.h"
#include "cards/CardHooks.h"
#include "cards/CardIdentity.h"
#include "cards/CardLoadouts.h"
#include "cards/CardViewTemplates.h"
#include "cards/DeletedCardHistory.h"
#include "cards/Item.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/GameObject.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

using ItemRef = CardExtraction::ItemRef;

// The soul power given here is the amount the card pays on extraction, so a test can read its
// expected totals straight from this argument.
ItemRef MakeCard(const std::string& name, double soulPower, Rarity rarity = Rarity::Rare) {
    auto card = std::make_shared<Item>(0, 0, 0, 0, 0, rarity, BigDouble(soulPower), CardType::Bow, 1);
    card->name = name;
    return card;
}

// Partly real, partly a log: inventory, loadouts, history and soul total are real objects the
// extraction reads back, while display and saving only leave an entry. The order of these entries
// is what most tests compare.
class FakeArmory final : public CardExtraction::Host {
public:
    SoulArmoryTuning tuning;
    std::vector<ItemRef> inventory;
    CardLoadouts loadouts;
    DeletedCardHistory history;
    ItemRef selected;
    ArmoryButtons buttons;
    CardViewTemplates templates;
    ArmoryDetailView detail;
    ArmoryExtractionScreen screen;
    ArmoryLvlUpScreen lvlUp;
    BigDouble soul{0.0};
    engine::GameObject* previewView = nullptr;
    std::vector<std::string> calls;

    // Three loadouts with the first one worn, so a card can also be placed in a loadout that is
    // not worn.
    FakeArmory() {
        loadouts.Reset(3);
        loadouts.SetCurrent(0);
        loadouts.WearCurrent();
    }
    // Changing the stored loadout is not enough. It has to be worn again before the slot lookup,
    // which asks the worn one, can see the card.
    void Wear(size_t slot, const ItemRef& card) {
        loadouts.SetSlot(0, slot, card);
        loadouts.WearCurrent();
    }

    const SoulArmoryTuning& ArmoryTuning() const override { return tuning; }
    const std::vector<ItemRef>& InventoryItems() const override { return inventory; }
    const CardLoadouts& Loadouts() const override { return loadouts; }
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override { return loadouts.WornSlotOf(card); }
    bool IsItemEquippedInAnyLoadout(const ItemRef& card) const override {
        return !loadouts.IndicesHolding(card).empty();
    }
    bool InventoryContainsItemByIdentity(const ItemRef& card) const override {
        return std::any_of(inventory.begin(), inventory.end(),
                           [&](const ItemRef& c) { return IsSameCard(c.get(), card.get()); });
    }
    // Logs before it removes, so the attempt shows up even if no card matches. Matching goes by
    // identity and not by pointer, and the result is true only when at least one card went.
    bool RemoveItemFromInventoryByIdentity(const ItemRef& card) override {
        calls.push_back("out of inventory " + card->name);
        return std::erase_if(inventory, [&](const ItemRef& c) { return IsSameCard(c.get(), card.get()); }) > 0;
    }
    // Leaves the loadouts as they are and records only the request, with its stats flag.
    void RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) override {
        calls.push_back("out of loadouts " + card->name + (removeActiveStats ? " with stats" : ""));
    }
    void SaveAllCardLoadouts() override { calls.push_back("save loadouts"); }
    const BigDouble& TotalSoulPower() const override { return soul; }
    // Keeps the new total, because the next card's payment is added to what is read back here.
    // Without it, extracting several cards would not add up.
    void UpdateSoulPowerText(const BigDouble& total) override {
        soul = total;
        calls.push_back("soul " + total.ToString());
    }
    // The " saved" suffix is how the tests tell a history write per card from one put off to the
    // end of a batch. The gold amount and the eternal flag go into the history but not into the
    // log.
    void RecordDeletedCard(const ItemRef& item, const BigDouble& soulPowerRefund, const BigDouble& goldRefund,
                           bool eternalReward, bool saveImmediately) override {
        history.Record(*item, soulPowerRefund, goldRefund, eternalReward);
        calls.push_back("record " + item->name + " " + soulPowerRefund.ToString() + (saveImmediately ? " saved" : ""));
    }
    const DeletedCardHistory& DeletedCards() const override { return history; }
    void SaveDeletedCardHistory() override { calls.push_back("save history"); }
    ItemRef SelectedCard() const override { return selected; }
    void SelectCard(const ItemRef& card) override { selected = card; }
    void EndLockSelectMode(bool) override { calls.push_back("end lock"); }
    void ClearPreview() override { calls.push_back("clear preview"); }
    void CloseCardPreview() override { calls.push_back("close preview"); }
    void SetCardViewVisible(bool visible) override { calls.push_back(visible ? "view shown" : "view hidden"); }
    void UpdateInventoryDisplay(bool) override { calls.push_back("grid"); }
    void UpdateExtractAllButtonState() override { calls.push_back("extract all button"); }
    const ArmoryButtons& Buttons() const override { return buttons; }
    const CardViewTemplates& Templates() const override { return templates; }
    ArmoryDetailView& Detail() override { return detail; }
    engine::GameObject* GetPreviewCardView() const override { return previewView; }
    ArmoryExtractionScreen& ExtractionScreen() override { return screen; }
    // The routine is dropped without running, so a burst is counted when it is started and none of
    // its frames play.
    void StartArmoryRoutine(engine::Routine) override { calls.push_back("burst"); }
    ArmoryLvlUpScreen& LvlUp() override { return lvlUp; }
    void ShowUpgradePreviewCard(const ItemRef&) override { calls.push_back("next level"); }
    void UpdateUpgradeCostText() override { calls.push_back("cost"); }
    void OnAbortUpgradeClicked() override { calls.push_back("abort"); }
};

using cardtest::MakeDialog;

class CardExtractionTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The armory's own gold table and wording, whatever another suite's flask left set.
        keptMinutes = std::exchange(CardHooks::goldMinutesForRarity, nullptr);
        keptFormat = std::exchange(CardHooks::formatGoldDuration, nullptr);
        // A fixed time keeps anything that reads the clock the same on every run. TearDown gives
        // the real source back, since this setting outlives the fixture.
        engine::WallClock::SetSource([] {
            return engine::DateTime::FromParts(2026, 5, 20, 12, 0, 0, 0, engine::DateTimeKind::Utc).value();
        });
    }
    // The hooks are global, and the gold test replaces one of them, so the kept ones go back here
    // even when a check failed.
    void TearDown() override {
        engine::WallClock::ResetSource();
        CardHooks::goldMinutesForRarity = keptMinutes;
        CardHooks::formatGoldDuration = keptFormat;
        EngineTest::TearDown();
    }
    std::function<int(int)> keptMinutes;
    std::function<std::string(int)> keptFormat;
    FakeArmory armory;
};

TEST_F(CardExtractionTest, ACardPaysIsRecordedAndLeavesInOrder) {
    struct Case {
        bool deferUI;
        std::vector<std::string> calls;
    } cases[] = {
        {false, {"soul 45", "record Bow 40 saved", "out of loadouts Bow with stats", "out of inventory Bow", "grid"}},
        {true, {"soul 45", "record Bow 40", "out of loadouts Bow with stats", "out of inventory Bow"}},
    };
    // Both rows use the same armory, so log, total and inventory are set again each time. A total
    // of 5 plus the card's 40 gives "soul 45", while the record holds only the 40 paid. Deferring
    // leaves out two things, the immediate history write and the grid, which the batch caller then
    // does once itself.
    for (const Case& c : cases) {
        armory.calls.clear();
        armory.soul = BigDouble(5.0);
        const ItemRef bow = MakeCard("Bow", 40);
        armory.inventory = {bow};
        CardExtraction::ExtractInventoryCard(armory, bow, c.deferUI);
        EXPECT_EQ(armory.calls, c.calls) << "deferUI " << c.deferUI;
        EXPECT_TRUE(armory.inventory.empty());
    }

    // The card on show closes its preview; the card being levelled stops being the candidate.
    const ItemRef shown = MakeCard("Shown", 10);
    // The same card is both selected and up for levelling. Either reference would otherwise
    // outlive the card's place in the inventory.
    armory.inventory = {shown};
    armory.selected = shown;
    armory.lvlUp.SetCandidate(shown);
    armory.calls.clear();
    CardExtraction::ExtractInventoryCard(armory, shown, false);
    // The preview closes last, after the card has been paid for and removed.
    EXPECT_EQ(armory.calls.back(), "close preview");
    EXPECT_EQ(armory.lvlUp.Candidate(), nullptr);
}

TEST_F(CardExtractionTest, WornLoadoutAndLockedCardsStayAndOnlyALegendaryBursts) {
    const ItemRef worn = MakeCard("Worn", 10), elsewhere = MakeCard("Elsewhere", 10), locked = MakeCard("Locked", 10),
                  loose = MakeCard("Loose", 10), legendary = MakeCard("Legendary", 10, Rarity::Legendary);
    locked->isLocked = true;
    // One card sits in the worn loadout and the other in loadout 2, which is not worn. Both must
    // be refused, so the check has to cover every loadout and not just the worn one.
    armory.Wear(0, worn);
    armory.loadouts.SetSlot(2, 1, elsewhere);
    armory.inventory = {worn, locked, loose, elsewhere, legendary};
    // The remaining cards keep their inventory order.
    EXPECT_EQ(CardExtraction::Extractable(armory), (std::vector<ItemRef>{loose, legendary}));

    CardExtraction::ExtractInventoryCard(armory, worn, false);
    CardExtraction::ExtractInventoryCard(armory, elsewhere, false);
    CardExtraction::ExtractInventoryCard(armory, nullptr, false);
    // An empty log also means nothing was paid or recorded: the refusal comes before the first
    // step. The null card ends the same way.
    EXPECT_TRUE(armory.calls.empty()) << "a worn or loadout card is never extracted";

    CardExtraction::ExtractInventoryCard(armory, loose, true);
    EXPECT_EQ(std::count(armory.calls.begin(), armory.calls.end(), "burst"), 0);
    // The log is not cleared in between, so a count of 1 covers both extractions and the burst
    // belongs to the legendary card alone.
    CardExtraction::ExtractInventoryCard(armory, legendary, true);
    ASSERT_FALSE(armory.calls.empty());
    EXPECT_EQ(std::count(armory.calls.begin(), armory.calls.end(), "burst"), 1);
}

TEST_F(CardExtractionTest, ExtractAllWritesTheHistoryOnceAfterEveryCard) {
    const ItemRef a = MakeCard("A", 10), b = MakeCard("B", 20);
    armory.inventory = {a, b};
    CardExtraction::ExtractAll(armory);
    // The total starts at 0 and runs 10, then 10 + 20 = 30. Each card passes through all four
    // steps before the next one starts. The records carry no " saved", because the history is
    // written once after the last card, followed by the loadouts and the display.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"soul 10", "record A 10", "out of loadouts A with stats",
                                                      "out of inventory A", "soul 30", "record B 20",
                                                      "out of loadouts B with stats", "out of inventory B",
                                                      "save history", "save loadouts", "grid", "extract all button"}));

    // Only the history write depends on a card having gone; loadouts, grid and button are still
    // brought up to date.
    FakeArmory empty;  // nothing extracted: the history is left unwritten
    CardExtraction::ExtractAll(empty);
    EXPECT_EQ(empty.calls, (std::vector<std::string>{"save loadouts", "grid", "extract all button"}));
}

TEST_F(CardExtractionTest, TheExtractButtonAsksFirstAndItsYesFliesTheShownCardOut) {
    const ItemRef locked = MakeCard("Locked", 40), bow = MakeCard("Bow", 40);
    locked->isLocked = true;
    armory.inventory = {locked, bow};

    armory.selected = locked;
    CardExtraction::OnExtractButtonClicked(armory);
    armory.selected = bow;
    CardExtraction::OnExtractButtonClicked(armory);  // no panel to ask with
    // Each press ends lock selection and then stops: one card is locked, and for the other there
    // is nothing to ask with. The extraction does not go ahead unasked.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"end lock", "end lock"}));

    ConfirmationPanel* panel = MakeDialog();
    armory.screen.SetConfirmationPanel(panel);
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    // The card view gets a parent of its own below the canvas, so the test can see it leave that
    // parent when it flies out.
    engine::RectTransform* container = engine::UiFactory::CreateNode("Preview", &canvas->transform());
    armory.previewView = engine::UiFactory::CreateNode("CardView", &container->transform())->gameObject();
    // The detail view has to hold the same object that the host returns as its preview, because
    // the check at the end expects it to let go of exactly this one.
    armory.detail.SetInstance(armory.previewView);
    armory.calls.clear();
    // The bow is still selected from above, and now there is a panel, so this press gets as far as
    // the question.
    CardExtraction::OnExtractButtonClicked(armory);
    EXPECT_EQ(panel->titleText->text(), "Extraction");
    // The amount in the question is the card's soul power of 40, the same that extraction pays.
    EXPECT_EQ(panel->messageText->text(),
              "Extract 'Bow'?\n\nYou will receive <b>40 <sprite name=\"SoulPowerIcon\"></b>");
    EXPECT_EQ(armory.calls, std::vector<std::string>{"end lock"}) << "nothing goes before the answer";

    panel->OnYesClicked();
    // The checks on the flight and the extraction wait two frames after the answer.
    Frames(2);
    // The log still starts with the "end lock" of the button press, so the first entry after the
    // answer is at index 1. Hiding the view comes before anything else, and at() fails cleanly if
    // the log is too short.
    EXPECT_EQ(armory.calls.at(1), "view hidden");
    EXPECT_EQ(armory.calls.back(), "save loadouts");
    // The locked card is still there: the answer extracts only the card the question named.
    EXPECT_EQ(armory.inventory, std::vector<ItemRef>{locked});
    EXPECT_EQ(armory.detail.Instance(), nullptr) << "the flying view is no longer the detail view's";
    EXPECT_EQ(container->transform().childCount(), 0) << "it flies on the canvas, not in the panel";
}

TEST_F(CardExtractionTest, TheEternalSlotPaysByTheGoldTable) {
    struct Case {
        Rarity rarity;
        int minutes;
    } table[] = {{Rarity::Common, 30}, {Rarity::Uncommon, 60}, {Rarity::Rare, 120}, {Rarity::Epic, 240},
                 {Rarity::Legendary, 480}};
    // Runs while the hook is empty, as SetUp left it, so this reads the built-in table, where each
    // rarity pays double the one below: 30, 60, 120, 240, 480.
    for (const Case& c : table) EXPECT_EQ(CardExtraction::GoldMinutesForRarity(c.rarity), c.minutes);
    // The hook takes the rarity as a plain number and answers 90 for Epic and -1 for the others. A
    // negative answer means it has no entry, so Rare gets the built-in 120 back.
    CardHooks::goldMinutesForRarity = [](int rarity) { return rarity == static_cast<int>(Rarity::Epic) ? 90 : -1; };
    EXPECT_EQ(CardExtraction::GoldMinutesForRarity(Rarity::Epic), 90) << "the flask's table first";
    EXPECT_EQ(CardExtraction::GoldMinutesForRarity(Rarity::Rare), 120) << "a negative answer falls back";
    // The 120 minutes alone are worth nothing here: without a gold manager to turn them into an
    // amount, the reward is zero instead of a failure.
    EXPECT_EQ(CardExtraction::GoldRewardForRarity(Rarity::Rare), BigDouble(0.0)) << "no gold manager, no gold";

    struct Wording {
        int minutes;
        // Negative minutes read as zero. Below an hour only minutes are shown, and whole hours
        // leave the minutes out, so 120 gives "2h". With a remainder both parts appear: 90 is one
        // hour and 30 left over, "1h 30min".
        const char* text;
    } wordings[] = {{-5, "0min"}, {0, "0min"}, {45, "45min"}, {60, "1h"}, {120, "2h"}, {90, "1h 30min"}};
    for (const Wording& w : wordings) EXPECT_EQ(CardExtraction::FormatGoldMinutes(w.minutes), w.text) << w.minutes;
}

}  // namespace
