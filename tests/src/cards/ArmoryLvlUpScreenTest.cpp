// The Lvl Up mode on its own, with a host that stands in for the armory and records what
// it is asked: entering and leaving the mode with the buttons each shows, what a press
// pays and in which order an equipped card's stats leave and come back, a refused press
// that pays nothing, and a held press that keeps its flash back for the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryLvlUpScreen.h"
#include "cards/Card.h"
#include "cards/CardHooks.h"
#include "cards/CardRecords.h"
#include "cards/CardViewTemplates.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryTuning.h"
#include "cards/UpgradeFxPacing.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using ItemRef = ArmoryLvlUpScreen::ItemRef;

namespace {

// Stands in for the armory. The methods that would change something write a line into calls, while
// the plain queries write nothing, so a test can compare the whole list and prove both the order
// and that nothing else was asked for.
class FakeArmory final : public ArmoryLvlUpScreen::Host {
public:
    SoulArmoryTuning tuning;
    ArmoryButtons buttons;
    CardViewTemplates templates;
    ItemRef selected;
    ItemRef worn;
    // Starts at zero, so a card with a price can't be levelled until a test sets a total.
    BigDouble total{0.0};
    bool cardViewVisible = true;
    std::vector<InventoryCardUI*> cells;
    // Holds the flash state between presses. The screen reaches it only through Fx(), so a test
    // can read here what was held back.
    UpgradeFxPacing fx;
    std::vector<std::string> calls;

    const SoulArmoryTuning& ScreenTuning() const override { return tuning; }
    const ArmoryButtons& Buttons() const override { return buttons; }
    const CardViewTemplates& Templates() const override { return templates; }
    ItemRef SelectedCard() const override { return selected; }
    void EndLockSelectMode(bool) override { calls.push_back("endLock"); }
    void CloseCompareView() override { calls.push_back("closeCompare"); }
    // Takes the shown card as the selected one, so later questions about the selection get the
    // card last previewed.
    void PreviewItem(const ItemRef& item, bool) override {
        calls.push_back("preview");
        selected = item;
    }
    bool IsCardViewVisible() const override { return cardViewVisible; }
    const BigDouble& TotalSoulPower() const override { return total; }
    void UpdateSoulPowerText(const BigDouble& t) override {
        calls.push_back("pay");
        // Stores the new total as well as recording the payment, so the next press is judged
        // against what is left.
        total = t;
    }
    // The check for null matters: worn is null by default, and without it a null card would match
    // and count as equipped in slot 0.
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override { return card && card == worn ? 0 : -1; }
    void RemoveStatsFromSystems(const ItemRef& card) override {
        // The level is read at the moment of the call. The card is shared and changes during a
        // press, so the text shows whether the stats were removed before or after the level went
        // up.
        calls.push_back("remove Lvl " + std::to_string(card->cLvl));
    }
    void ApplyStatsToSystems(const ItemRef& card, bool) override {
        calls.push_back("apply Lvl " + std::to_string(card->cLvl));
    }
    void SaveAllCardLoadouts() override { calls.push_back("save"); }
    const std::vector<InventoryCardUI*>& InventoryCells() const override { return cells; }
    SoulArmoryManagerBody* CellOwner() override { return nullptr; }
    void UpdateEquippedSlotForItem(const ItemRef&) override { calls.push_back("slotView"); }
    engine::GameObject* PreviewCardInstance() const override { return nullptr; }
    engine::GameObject* GetPreviewCardView() const override { return nullptr; }
    Card* GetPreviewCardComponent() const override { return nullptr; }
    UpgradeFxPacing& Fx() override { return fx; }
    // The routine is dropped without being run. These tests count requests for a flash and never
    // play one.
    void StartFxRoutine(engine::Routine) override { calls.push_back("flash"); }
    void StopFxRoutine() override { calls.push_back("stopFlash"); }
    void BindOverlayTap(engine::Button*) override { calls.push_back("bindCover"); }
};

class ArmoryLvlUpScreenTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // The hooks are static and shared by every test in the program, so their values are saved
        // before they are cleared and put back in TearDown. A lambda set by one test would
        // otherwise stay for the next.
        savedIntro = CardHooks::isSoulEquipUpgradeIntroActive;
        savedUpgraded = CardHooks::notifyCardUpgradeApplied;
        // With no function set there is no intro, so levelling has its normal price unless a test
        // sets the hook itself.
        CardHooks::isSoulEquipUpgradeIntroActive = nullptr;
        CardHooks::notifyCardUpgradeApplied = nullptr;
        canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto button = [&](const char* name) { return engine::UiFactory::CreateButton(name, &canvas->transform(), name); };
        host.buttons.SetEquip(button("Equip"));
        host.buttons.SetUnequip(button("Unequip"));
        host.buttons.SetExtract(button("Extract"));
        host.buttons.SetExtractAll(button("ExtractAll"));
        host.buttons.SetUpgrade(button("Upgrade"));
        host.buttons.SetLvlUp(button("LvlUp"));
        host.buttons.SetAbort(button("Back"));
        host.buttons.SetClosePreview(button("Close"));
        // The next-level preview needs this card template: the first test expects a preview card
        // to exist after entering.
        host.templates.SetCard(Card::CreateTemplate("SoulCard", nullptr));
        engine::RectTransform* next = engine::UiFactory::CreateNode("Next", &canvas->transform());
        // One node is passed both as the view that is shown and hidden and as the rect transform
        // beside it.
        screen.SetPreview(next->gameObject(), next);
        screen.SetCostText(engine::UiFactory::CreateLabel("Cost", &canvas->transform(), "", 20));
        screen.SetShortText(engine::UiFactory::CreateLabel("Short", &canvas->transform(), "", 20));
    }
    void TearDown() override {
        CardHooks::isSoulEquipUpgradeIntroActive = savedIntro;
        CardHooks::notifyCardUpgradeApplied = savedUpgraded;
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // The card comes back as a shared pointer, so the test, the host and the screen look at one
    // object and a level gained in the screen shows up here.
    static ItemRef Bow(Rarity rarity, int level = 1) {
        return std::make_shared<Item>(10, 0, 0, 0, 0, rarity, BigDouble(100.0), CardType::Bow, level);
    }
    static bool Shown(const engine::Ref<engine::Button>& b) { return b->gameObject()->activeSelf(); }

    std::function<bool()> savedIntro;
    std::function<void()> savedUpgraded;
    engine::Canvas* canvas = nullptr;
    FakeArmory host;
    ArmoryLvlUpScreen screen;
};

TEST_F(ArmoryLvlUpScreenTest, TheModeSwapsTheDetailButtonsAndAbortShowsTheCardAgain) {
    const ItemRef card = Bow(Rarity::Epic);
    host.selected = card;
    // The total is still zero here: entering the mode does not depend on being able to pay.
    screen.Enter(host, card);
    ASSERT_TRUE(screen.InUpgradeMode());
    EXPECT_EQ(screen.Candidate(), card);
    EXPECT_EQ(host.calls.front(), "bindCover") << "the cover is made on the first entry";
    EXPECT_TRUE(Shown(host.buttons.LvlUp()));
    EXPECT_TRUE(Shown(host.buttons.Abort()));
    for (const auto* b : {&host.buttons.Upgrade(), &host.buttons.ClosePreview(), &host.buttons.Equip(),
                          &host.buttons.Unequip(), &host.buttons.Extract()})
        EXPECT_FALSE(Shown(*b)) << (*b)->gameObject()->name();
    EXPECT_TRUE(screen.PreviewView()->activeSelf());
    ASSERT_NE(screen.PreviewCardInstance(), nullptr);
    // The preview item is a separate object one level ahead, so showing level 2 leaves the real
    // card at level 1.
    EXPECT_EQ(screen.PreviewItem()->cLvl, 2) << "the preview shows the next level";
    EXPECT_EQ(card->cLvl, 1) << "the card itself is untouched";

    host.calls.clear();
    // Entered a second time without leaving first. The cover from the first entry is used again,
    // so it is not bound twice.
    screen.Enter(host, card);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "bindCover"), 0) << "one cover";

    host.calls.clear();
    screen.Abort(host);
    EXPECT_FALSE(screen.InUpgradeMode());
    EXPECT_EQ(screen.Candidate(), nullptr);
    EXPECT_TRUE(Shown(host.buttons.Upgrade()));
    EXPECT_FALSE(Shown(host.buttons.LvlUp()));
    EXPECT_FALSE(screen.PreviewView()->activeSelf());
    EXPECT_EQ(screen.PreviewCardInstance(), nullptr);
    // The compare view is closed before the card is previewed again. The list is compared whole,
    // so leaving the mode neither pays nor saves.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"closeCompare", "preview"}));

    host.calls.clear();
    screen.Abort(host);
    EXPECT_TRUE(host.calls.empty()) << "leaving a mode that is off does nothing";
}

TEST_F(ArmoryLvlUpScreenTest, APressPaysThenLiftsAnEquippedCardsStatsByTheDifference) {
    const ItemRef card = Bow(Rarity::Rare);
    host.worn = card;
    host.selected = card;
    // Taken before the press, because the press changes the level the price is worked out for.
    const BigDouble price = CardRecords::CalculateUpgradeCost(card.get());
    // Five more than the price, so exactly 5 is left after the first press, and that is too little
    // for the second.
    host.total = price + BigDouble(5.0);
    screen.Enter(host, card);
    EXPECT_EQ(screen.CostText()->text(), "Cost: <sprite name=\"SoulPowerIcon\"> " + NumberFormatter::FormatCurrency(price));
    host.calls.clear();
    screen.PerformLvlUp(host);
    EXPECT_EQ(card->cLvl, 2);
    EXPECT_EQ(host.total, BigDouble(5.0));
    // The stats leave while the card is still at level 1 and come back at level 2. If the level
    // rose first, the removal would take away level 2 stats that were never added. Saving comes
    // after both, and a running flash is stopped before the new one starts.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"pay", "remove Lvl 1", "apply Lvl 2", "save", "slotView",
                                                    "stopFlash", "flash"}));
    EXPECT_EQ(screen.PreviewItem()->cLvl, 3) << "the preview moves on a level";

    // Short of soul power: nothing is paid or changed, the line says why.
    host.calls.clear();
    screen.PerformLvlUp(host);
    EXPECT_EQ(card->cLvl, 2);
    // An empty list means that a refused press does not even stop a running flash.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(host.buttons.LvlUp()->interactable);
    EXPECT_TRUE(screen.DisabledOverlay()->activeSelf()) << "the cover answers taps on the refused button";
    EXPECT_EQ(screen.ShortText()->text(), "Not enough Soul Power!");
}

TEST_F(ArmoryLvlUpScreenTest, TheCostLineAndTheButtonFollowTheCardAndTheTotal) {
    struct Case {
        Rarity rarity;
        int level;
        bool intro, rich;
        const char* text;
        bool can;
    };
    // At level 51 a rare card is at its maximum, and the intro does not lift that limit, while an
    // epic card can still go on. At level 1 the intro makes the press free, so it works with a
    // total of zero. The same card without the intro is refused.
    const Case cases[] = {
        {Rarity::Rare, 51, false, true, "Cost: MAX LEVEL", false},
        {Rarity::Rare, 51, true, true, "Cost: MAX LEVEL", false},
        {Rarity::Epic, 51, false, true, nullptr, true},
        {Rarity::Rare, 1, true, false, "Cost: FREE", true},
        {Rarity::Rare, 1, false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        // The flag is copied into the function, so the hook does not depend on the loop variable
        // after this round.
        CardHooks::isSoulEquipUpgradeIntroActive = [intro = c.intro] { return intro; };
        const ItemRef card = Bow(c.rarity, c.level);
        host.total = c.rich ? BigDouble(1e12) : BigDouble(0.0);
        screen.Enter(host, card);
        // A null text marks a row whose cost line shows a price or is not compared. The check also
        // keeps a null pointer out of the string comparison.
        if (c.text) {
            EXPECT_EQ(screen.CostText()->text(), c.text) << c.level << " " << c.intro;
        }
        EXPECT_EQ(host.buttons.LvlUp()->interactable, c.can) << c.level << " " << c.intro;
        // The cover is shown exactly when the button is refused, so one expectation covers both
        // directions.
        EXPECT_EQ(screen.DisabledOverlay()->activeSelf(), !c.can);
        const int before = card->cLvl;
        screen.PerformLvlUp(host);
        // An allowed press adds exactly one level, and a refused one leaves the level as it was.
        EXPECT_EQ(card->cLvl, before + (c.can ? 1 : 0)) << c.level << " " << c.intro;
        // Leaves the mode so that the next row enters it fresh with its own card.
        screen.Abort(host);
    }
}

// While a hold levels the card the flash waits: the view shows the new level at once and
// the card is kept back for one flash on the release.
TEST_F(ArmoryLvlUpScreenTest, AHeldPressKeepsItsFlashForTheRelease) {
    const ItemRef card = Bow(Rarity::Epic);
    host.selected = card;
    host.total = BigDouble(1e12);
    screen.Enter(host, card);
    // The call is static and gets the host, because the suppression is kept in the host's pacing
    // object and not in the screen.
    ArmoryLvlUpScreen::SetFxSuppressed(host, true);
    host.calls.clear();
    screen.PerformLvlUp(host);
    screen.PerformLvlUp(host);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "flash"), 0);
    // Two presses went through without a flash, and the card is remembered for later.
    EXPECT_TRUE(host.fx.HasHeldBack());

    host.calls.clear();
    ArmoryLvlUpScreen::SetFxSuppressed(host, false);
    // Both levels share this one flash. The stop comes first here too, as it does on a normal
    // press.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stopFlash", "flash"})) << "one flash on the release";
    EXPECT_FALSE(host.fx.HasHeldBack());

    // Released with another card shown: no replay.
    ArmoryLvlUpScreen::SetFxSuppressed(host, true);
    screen.PerformLvlUp(host);
    // The card held back is the epic one, but the host now shows another card. The release
    // compares the two and skips the flash, leaving only the stop.
    host.selected = Bow(Rarity::Rare);
    host.calls.clear();
    ArmoryLvlUpScreen::SetFxSuppressed(host, false);
    EXPECT_EQ(host.calls, std::vector<std::string>{"stopFlash"});
}

}  // namespace
