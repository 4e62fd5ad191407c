// The pet screen as the game builds it: the equip flows, the list order, the preview
// panel, the detail panel's text and stars, and the stat roll panel's hold and unlock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/ConfirmationPanel.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetListItemView.h"
#include "pets/PetListView.h"
#include "pets/PetScreenController.h"
#include "pets/PetSlotView.h"
#include "pets/PetStatRollPanel.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

// Fixture that builds the pet screen on a bare canvas, without the game scene. Tests mostly call
// the controller's handlers directly, in the order a player's taps would reach them, and then read
// the state back from the manager, the slot views and the labels. Slot 0 is open from the start; a
// test that needs more unlocks them itself. The stat roll tests extend this fixture.
class PetScreenUi : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        // The manager comes first because the screen is bound to it while being built.
        manager = MakeManager();
        auto* canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->AddComponent<engine::RectTransform>();
        canvasGo->AddComponent<engine::Canvas>();
        // The tooltip layer has to exist before a test taps anything, as the checks read the
        // messages through its Instance.
        BuildTooltip();
        screen = PetScreenController::Build(&canvasGo->transform(), manager);
    }
    // Builds the smallest tooltip that works. The root is inactive while the parts are attached
    // and switched on at the end, so the component wakes with its group, background and label
    // already set.
    void BuildTooltip() {
        auto* root = engine::GameObject::Create("TooltipLayer");
        root->AddComponent<engine::RectTransform>();
        root->SetActive(false);
        auto* tooltip = root->AddComponent<TooltipSystem>();
        tooltip->canvasGroup = root->AddComponent<engine::PanelGroup>();
        auto* box = engine::UiFactory::CreateNode("Background", &root->transform());
        tooltip->background = box->gameObject()->AddComponent<engine::Image>();
        auto* text = engine::UiFactory::CreateNode("Text", &box->transform());
        tooltip->tooltipText = text->gameObject()->AddComponent<engine::Label>();
        root->SetActive(true);
    }
    // Gives the empty string both when there is no tooltip and when it is hidden, so comparing
    // with "" means that nothing is being shown.
    static std::string TooltipText() {
        TooltipSystem* t = TooltipSystem::Instance;
        return t && t->IsVisible() ? t->tooltipText->text() : std::string();
    }
    // The extra frame lets the layout run, so that sizes and cards are up to date before the test
    // goes on.
    void Open() {
        screen->ShowPanel();
        Frame();
    }
    PetSlotView* Slot(int i) const { return screen->slotViews[static_cast<size_t>(i)].get(); }
    // Returns the pet's definition, not the owned copy, so results are compared with an instance's
    // pet member.
    PetRef Equipped(int i) const { return manager->Slots()[static_cast<size_t>(i)].equippedPet; }
    std::string EquipLabel() const { return screen->DetailPanel()->equipButtonLabel->text(); }
    bool InstructionShown() const { return screen->DetailPanel()->equipInstruction->activeSelf(); }

    PetManagerBody* manager = nullptr;
    PetScreenController* screen = nullptr;
};

// --- the equip flows ---------------------------------------------------------------------------

TEST_F(PetScreenUi, WithOneUnlockedSlotEquipSwapsThePetWithoutAChoice) {
    // Both pets are owned, but just one slot is open, which leaves the screen no choice to offer.
    PetInstanceRef a = Summon(manager, "Ember Kit"), b = Summon(manager, "Moss Turtle");
    ASSERT_TRUE(manager->TryEquipPet(0, a));
    Open();
    screen->HandlePetSelected(b);
    EXPECT_EQ(EquipLabel(), "Equip");
    screen->HandleEquipRequested();
    // With a single open slot, Equip replaces the pet in it directly and never enters the slot
    // choice.
    EXPECT_EQ(Equipped(0), b->pet);
    EXPECT_FALSE(screen->isAwaitingSlotSelection);
    EXPECT_EQ(EquipLabel(), "Unequip");
    // The selected pet is the equipped one by now, so the same button takes it off.
    screen->HandleEquipRequested();
    EXPECT_EQ(Equipped(0), nullptr);
    EXPECT_EQ(EquipLabel(), "Equip");
}

TEST_F(PetScreenUi, WithEveryUnlockedSlotTakenEquipAsksForASlot) {
    manager->UnlockSlot(1);
    // Three pets for two open slots, so the third can only get in by replacing one of the others.
    PetInstanceRef a = Summon(manager, "Ember Kit"), b = Summon(manager, "Moss Turtle"), c = Summon(manager, "Rune Owl");
    ASSERT_TRUE(manager->TryEquipPet(0, a));
    ASSERT_TRUE(manager->TryEquipPet(1, b));
    Open();
    screen->HandlePetSelected(c);
    screen->HandleEquipRequested();
    // Nothing is equipped yet: the screen remembers the request and waits for a slot tap or for a
    // second press.
    ASSERT_TRUE(screen->isAwaitingSlotSelection);
    EXPECT_EQ(EquipLabel(), "Select Slot");
    EXPECT_TRUE(InstructionShown());
    const bool pulses[] = {true, true, false, false};  // locked slots never pulse
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Slot(i)->isHighlightActive, pulses[i]) << "slot " << i;
    EXPECT_EQ(TooltipText(), "Select a slot for this pet.");
    engine::Image* glow = Slot(0)->selectionFeedbackImage.get();
    ASSERT_TRUE(glow->gameObject()->activeSelf());
    // Ten frames are about 0.17 s, roughly halfway up the 0.35 s rise; the eleven after them reach
    // 21 frames, or 0.35 s, the top of the pulse.
    Frames(10);
    const float rising = glow->color.a;
    Frames(11);  // 0.35 s up, then down
    EXPECT_GT(rising, 0.2f);
    EXPECT_LE(glow->color.a, 0.95f);
    EXPECT_GT(glow->color.a, rising) << "near the top of the pulse";
    // Counted from the request, 10 + 11 + 69 frames make 90, so the message must still be readable
    // at 1.5 s.
    Frames(69);  // 1.5 s
    EXPECT_EQ(TooltipText(), "Select a slot for this pet.");
    // That makes 132 frames, or 2.2 s, which is beyond the 1.6 s of showing plus the 0.5 s fade.
    Frames(42);  // past 1.6 s and the half-second fade
    EXPECT_EQ(TooltipText(), "");

    // A second press cancels; the next one asks again and a slot tap replaces its pet.
    screen->HandleEquipRequested();
    EXPECT_FALSE(screen->isAwaitingSlotSelection);
    EXPECT_EQ(EquipLabel(), "Equip");
    EXPECT_FALSE(InstructionShown());
    EXPECT_FALSE(Slot(0)->isHighlightActive);
    EXPECT_EQ(Equipped(0), a->pet);
    EXPECT_EQ(Equipped(1), b->pet);
    screen->HandleEquipRequested();
    // While a choice is pending, a tap on a taken slot replaces its pet instead of showing it.
    screen->HandleSlotClicked(1);
    EXPECT_EQ(Equipped(1), c->pet);
    EXPECT_EQ(Equipped(0), a->pet);
    EXPECT_FALSE(screen->isAwaitingSlotSelection);
    EXPECT_EQ(EquipLabel(), "Unequip");
    EXPECT_EQ(screen->SelectedPet(), c);
}

TEST_F(PetScreenUi, PickingAPetForAnEmptySlotKeepsOpenDetailsOnThePickedPet) {
    manager->UnlockSlot(1);
    PetInstanceRef a = Summon(manager, "Ember Kit"), b = Summon(manager, "Moss Turtle");
    Open();
    screen->HandlePetSelected(a);
    ASSERT_TRUE(screen->DetailPanel()->IsVisible());
    screen->HandleSlotClicked(1);
    ASSERT_TRUE(screen->isAwaitingPetSelection);
    // Remembers that the details were open when the slot was tapped, which decides whether they
    // stay open after the pick.
    EXPECT_TRUE(screen->keepPetViewOpenAfterPendingSelection);
    // Just the tapped slot pulses here; in the opposite flow each open slot does.
    EXPECT_FALSE(Slot(0)->isHighlightActive);
    EXPECT_TRUE(Slot(1)->isHighlightActive);
    EXPECT_EQ(TooltipText(), "Select a pet for this slot.");
    EXPECT_TRUE(screen->DetailPanel()->IsVisible());
    screen->HandlePetSelected(b);
    EXPECT_EQ(Equipped(1), b->pet);
    EXPECT_FALSE(screen->isAwaitingPetSelection);
    EXPECT_EQ(screen->SelectedPet(), b);
    EXPECT_TRUE(screen->DetailPanel()->IsVisible());
    // The panel has to move on from the first pet to the picked one; staying open with the old pet
    // would be wrong.
    EXPECT_EQ(screen->DetailPanel()->currentInstance, b);
    EXPECT_EQ(screen->ListView()->currentSelected, b);
}

TEST_F(PetScreenUi, APetPickedFromAnotherSlotMovesAndClosedDetailsStayClosed) {
    manager->UnlockSlot(1);
    PetInstanceRef a = Summon(manager, "Ember Kit");
    ASSERT_TRUE(manager->TryEquipPet(0, a));
    Open();
    screen->HandleSlotClicked(1);
    ASSERT_TRUE(screen->isAwaitingPetSelection);
    // The details were closed when the slot was tapped, so the pick must not open them.
    EXPECT_FALSE(screen->keepPetViewOpenAfterPendingSelection);
    screen->HandlePetSelected(a);
    // A pet sits in one slot at a time, so equipping it in slot 1 empties slot 0.
    EXPECT_EQ(Equipped(0), nullptr);
    EXPECT_EQ(Equipped(1), a->pet);
    // The pick served only to fill the slot, so no selection is left behind.
    EXPECT_EQ(screen->SelectedPet(), nullptr);
    EXPECT_FALSE(screen->DetailPanel()->IsVisible());

    // A taken slot shows its pet; tapped again it closes the details.
    screen->HandleSlotClicked(1);
    EXPECT_EQ(screen->SelectedPet(), a);
    screen->HandleSlotClicked(1);
    EXPECT_EQ(screen->SelectedPet(), nullptr);
    EXPECT_EQ(screen->ListView()->currentSelected, nullptr);
}

TEST_F(PetScreenUi, ALockedSlotShowsItsRequirementOrLockedForOneAndAHalfSeconds) {
    Open();
    PetSlotView* locked = Slot(2);
    EXPECT_FALSE(locked->slotButton->interactable);
    EXPECT_TRUE(locked->lockedStateRoot->activeSelf());
    engine::PointerEventData e;
    // The two cases are a slot with a requirement text, which is shown word for word, and one with
    // an empty text, which falls back to "Locked".
    for (const char* requirement : {"Complete Eternal Wave 3-1", ""}) {
        locked->Bind(&manager->Slots()[2], requirement);
        // The view's click handler is called directly, since the button of a locked slot is not
        // interactable.
        locked->OnPointerClick(e);
        EXPECT_EQ(TooltipText(), *requirement ? requirement : "Locked");
        Frames(84);  // 1.4 s
        EXPECT_NE(TooltipText(), "");
        // 84 + 42 frames are 2.1 s, enough for the message to run out and fade before the next
        // round binds another text.
        Frames(42);
        EXPECT_EQ(TooltipText(), "");
    }
    // The slot's own handler does nothing for a locked slot.
    screen->HandleSlotClicked(2);
    EXPECT_FALSE(screen->isAwaitingPetSelection);
}

TEST_F(PetScreenUi, TheSelectedCardTappedAgainClosesThePreview) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    Open();
    screen->HandlePetSelected(a);
    EXPECT_TRUE(screen->ListView()->GetFirstVisibleItem()->IsSelected());
    // Selecting the pet that is already selected works as a toggle and clears both the card and
    // the preview.
    screen->HandlePetSelected(a);
    EXPECT_EQ(screen->SelectedPet(), nullptr);
    EXPECT_FALSE(screen->ListView()->GetFirstVisibleItem()->IsSelected());
    EXPECT_FALSE(screen->DetailPanel()->IsVisible());
}

TEST_F(PetScreenUi, TheListSortsByStarsThenRarityThenNameAndKeepsTiesInOrder) {
    // Makes loose copies that the manager doesn't own. That is enough here, because SortForList
    // works only on the list it is given.
    auto copy = [&](const char* name, int stars) {
        auto c = std::make_shared<PetInstance>();
        c->pet = Pet(name);
        c->starLevel = stars;
        return c;
    };
    // An instance without a definition has neither name nor rarity, and sorting must cope with it.
    auto noPet = std::make_shared<PetInstance>();
    noPet->starLevel = 2;
    auto lowerCaseOwl = copy("Rune Owl", 2);
    auto ember1 = copy("Ember Kit", 2), ember2 = copy("Ember Kit", 2);
    // The input is deliberately out of order and holds two Ember Kits of equal stars with noPet
    // between them, so a sort that shuffles ties would show.
    const std::vector<PetInstanceRef> owned{copy("Moss Turtle", 2), ember1, copy("Sun Drake", 1), copy("Ember Kit", 3),
                                            ember2, noPet, lowerCaseOwl, copy("Moss Turtle", 0)};
    const std::vector<PetInstanceRef> sorted = PetScreenController::SortForList(owned);
    // 3 stars; then 2 stars: Rare, then Commons by name (no pet counts as Common and comes
    // first); then 1 star (level 0 counts as 1): Legendary before Common.
    const std::vector<PetInstanceRef> want{owned[3], lowerCaseOwl, noPet, ember1, ember2, owned[0], owned[2], owned[7]};
    // The vectors compare pointers, not contents, so the two equal Ember Kits must come out as
    // ember1 and then ember2.
    EXPECT_EQ(sorted, want);
}

// --- the preview panel -------------------------------------------------------------------------

TEST_F(PetScreenUi, ThePreviewOpensToHalfTheFreeHeightInAFifthOfARealSecond) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    auto* column = engine::RectTransform::Of(screen->previewPanel->transform().parent()->gameObject());
    // The column gets a fixed height because the preview's target is computed from its parent; the
    // expected 380 follows from these 800.
    column->sizeDelta = {1000, 800};
    Open();
    EXPECT_FLOAT_EQ(screen->GetPreviewTargetHeight(), 380.0f);  // (800 - 10 - 10 - 20) x 0.5
    auto* element = screen->previewPanel->GetComponent<engine::LayoutElement>();
    auto* group = screen->previewPanel->GetComponent<engine::PanelGroup>();
    EXPECT_FLOAT_EQ(element->preferredHeight, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    engine::Time::SetTimeScale(0);  // real time: a paused game animates the same
    screen->HandlePetSelected(a);
    // Input is accepted from the start of the animation, not just when the panel is fully open.
    EXPECT_TRUE(group->interactable);
    // Six frames add up to 0.1 s, half of the animation. A straight line would stand at 190 here;
    // the wide limits of 100 and 280 leave room for easing.
    Frames(6, 0.1f / 6);
    EXPECT_GT(element->preferredHeight, 100.0f);
    EXPECT_LT(element->preferredHeight, 280.0f);
    // The second 0.1 s completes the 0.2 s, so the height must be exactly on target and the
    // animation over.
    Frames(6, 0.1f / 6);
    EXPECT_FLOAT_EQ(element->preferredHeight, 380.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(screen->IsPreviewAnimating());
    // Already open: a request within 0.01 applies at once.
    screen->SetPreviewPanelVisible(true);
    EXPECT_FALSE(screen->IsPreviewAnimating());
    // Time runs again before the closing checks, so they don't depend on the pause.
    engine::Time::SetTimeScale(1);
    // Closing the screen closes the preview at once.
    screen->HidePanel();
    // No frame runs after HidePanel, so the height and alpha must be reset within the call itself.
    EXPECT_FLOAT_EQ(element->preferredHeight, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

// --- the detail panel --------------------------------------------------------------------------

std::shared_ptr<PetPassiveBehaviourSO> Passive(const char* name, const char* text) {
    // The text may be empty; such a passive shows only its star mark, without a colon.
    auto p = std::make_shared<PetPassiveBehaviourSO>();
    p->name = name;
    p->shortDescription = text;
    return p;
}

TEST_F(PetScreenUi, ThreeStacksOfAThreeStarPassiveReadStarAndStacksThenTheTextInWhite) {
    PetRef ember = Pet("Ember Kit");
    // The blanks at both ends must not appear in the label, and the same goes for the passive's
    // text below.
    ember->description = "  A fox kit.  ";
    auto custom = Passive("Glow", "");
    custom->useCustomColor = true;
    // Turns into FF0080 in the expected markup: 1 gives FF, 0 gives 00, and 0.5 x 255 = 127.5
    // rounds up to 128, which is 80 in hex.
    custom->customColor = engine::Color{1, 0, 0.5f, 1};
    ember->fiveStarPassives = {Passive("Blaze", " Burns what it bites "), custom};
    PetInstanceRef a = Summon(manager, "Ember Kit");
    // Creates the instance's passive lists, which are dereferenced on the next lines.
    a->EnsurePassiveCollections();
    // Three entries for three rules: 3 stacks add "x3", an entry without a passive is skipped
    // whatever its count, and a single stack with no text leaves just the star mark.
    a->threeStarPassives->assign({{Passive("Kindle", "Sparks fly"), 3}, {nullptr, 2}, {Passive("Ash", ""), 1}});
    // With the instance's own five-star list empty, the two five-star lines come from the pet's
    // definition.
    a->fiveStarPassives->clear();
    Open();
    screen->HandlePetSelected(a);
    EXPECT_EQ(screen->DetailPanel()->descriptionLabel->text(),
              "A fox kit.\n"
              "<color=#F2CC59>3 <sprite name=\"starsymbol\" tint=1/> x3</color> <color=#FFFFFF>: Sparks fly</color>\n"
              "<color=#F2CC59>3 <sprite name=\"starsymbol\" tint=1/></color>\n"
              "<color=#66BFA6>5 <sprite name=\"starsymbol\" tint=1/></color> <color=#FFFFFF>: Burns what it bites</color>\n"
              "<color=#FF0080>5 <sprite name=\"starsymbol\" tint=1/></color>");
    // Nothing to say: empty.
    ember->description.clear();
    ember->fiveStarPassives.clear();
    a->threeStarPassives->clear();
    // The data was changed behind the screen's back, so the panel has to be told to rebuild its
    // text.
    screen->DetailPanel()->RefreshCurrentSelectionDisplay();
    EXPECT_EQ(screen->DetailPanel()->descriptionLabel->text(), "");
}

TEST_F(PetScreenUi, TheStarRowTakesItsColourFromTheStarLevel) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    Open();
    screen->HandlePetSelected(a);
    PetDetailPanel* d = screen->DetailPanel();
    // The colour the stars had before any level tinted them. White stands in when there are no
    // star images to take it from.
    const engine::Color normal = d->starImages.empty() ? engine::Color::White() : d->cachedNormalStarColor;
    // Level and number of visible stars are kept apart, because they differ once the level exceeds
    // the row.
    struct Case {
        int level, shown;
        engine::Color color;
    };
    for (const Case& c : {Case{1, 1, normal}, Case{2, 2, normal}, Case{3, 3, d->threeStarColor}, Case{4, 4, d->threeStarColor},
                          Case{5, 5, d->fiveStarColor}, Case{6, 6, d->fiveStarColor}, Case{9, 6, d->fiveStarColor}}) {
        // The level is passed in directly, so the pet's own star level plays no part. Going up
        // through the cases on one panel also shows that each call replaces the previous colour.
        d->UpdateStarVisuals(c.level);
        int active = 0;
        for (auto& img : d->starImages)
            if (img->gameObject()->activeSelf()) {
                ++active;
                EXPECT_EQ(img->color, c.color) << "level " << c.level;
            }
        // Level 9 shows six stars, as the row has no more than that.
        EXPECT_EQ(active, c.shown) << "level " << c.level;
        EXPECT_TRUE(d->starContainer->gameObject()->activeSelf());
    }
    // Without stars the container itself is switched off, so that no empty row is left.
    d->UpdateStarVisuals(0);
    EXPECT_FALSE(d->starContainer->gameObject()->activeSelf());
}

// --- the stat roll panel -----------------------------------------------------------------------

class PetStatRoll : public PetScreenUi {
protected:
    // Opens the screen on the pet and fills in panel and hold. Call it before Hold or any use of
    // those two, which are null until then.
    void Show(const PetInstanceRef& pet) {
        Open();
        screen->HandlePetSelected(pet);
        panel = screen->DetailPanel()->statRollPanel.get();
        hold = panel->rollButton->gameObject()->GetComponent<PetStatRollButton>();
    }
    // Adds up the price of count upgrades in a row, starting at bond level from. CostOfLevels(0,
    // 3) is the cost at levels 0, 1 and 2.
    int CostOfLevels(int from, int count) const {
        int total = 0;
        for (int i = 0; i < count; ++i) total += PetProgressRules::GetUpgradeCostForBondLevel(manager->Tuning(), from + i);
        return total;
    }
    // Holds the button for `seconds` at 60 frames a second; the game time of each upgrade.
    std::vector<float> Hold(const PetInstanceRef& pet, float seconds) {
        std::vector<float> at;
        // Times are measured from the press, so the results don't depend on how long the set-up
        // took.
        const float start = engine::Time::time();
        int level = pet->bondLevel;
        engine::PointerEventData e;
        hold->OnPointerDown(e);
        // The first upgrade happens inside the press itself, before any frame, and is entered as
        // time 0.
        if (pet->bondLevel != level) at.push_back(0);
        level = pet->bondLevel;
        // Adding 0.5 rounds to the nearest frame: 0.7 s gives 42, where plain truncation could
        // drop to 41 if the product fell just short.
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Frame();
            // Compares levels once per frame, so two upgrades within one frame would make a single
            // entry; the comparison of level and count in the first test would reveal that.
            if (pet->bondLevel != level) at.push_back(engine::Time::time() - start);
            level = pet->bondLevel;
        }
        hold->OnPointerUp(e);
        panel->HandleRollClicked();  // the click that ends the press
        return at;
    }
    PetStatRollPanel* panel = nullptr;
    PetStatRollButton* hold = nullptr;
};

TEST_F(PetStatRoll, AHoldUpgradesAtOnceAfterAboutAThirdOfASecondAndThenEveryEightyMilliseconds) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    // Far more than the hold can spend, so only the timing limits the number of upgrades.
    manager->AddBondingStones(100000);
    Show(a);
    const std::vector<float> at = Hold(a, 0.7f);
    // In 0.7 s there is room for upgrades at about 0, 0.37, 0.45, 0.53, 0.61 and 0.69 s; five are
    // enough to judge the rhythm.
    ASSERT_GE(at.size(), 5u);
    EXPECT_EQ(at[0], 0.0f);
    EXPECT_NEAR(at[1], 0.37f, 0.02f);
    for (size_t i = 2; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.08f, 0.02f) << i;
    // The pet starts at bond level 0, so level and number of entries agree only if the closing
    // click added nothing.
    EXPECT_EQ(a->bondLevel, static_cast<int>(at.size())) << "the release adds none";
    // The flag that swallows that click must be used up by it, or the next real tap would be lost.
    EXPECT_FALSE(panel->suppressNextClickRoll);
}

TEST_F(PetStatRoll, StonesForThreeUpgradesGiveThreeAndStopWithoutATooltip) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    // Exactly the price of three upgrades, so the balance has to end at 0.
    manager->AddBondingStones(CostOfLevels(a->bondLevel, 3));
    Show(a);
    // A full second would allow more than three upgrades, so here it is the stones that end the
    // series.
    const std::vector<float> at = Hold(a, 1.0f);
    EXPECT_EQ(at.size(), 3u);
    EXPECT_EQ(a->bondLevel, 3);
    EXPECT_EQ(manager->BondingStones(), 0);
    // The hold did upgrade, so its closing click is swallowed and running out of stones is not
    // reported.
    EXPECT_EQ(TooltipText(), "");
}

TEST_F(PetStatRoll, ATapWithoutStonesSaysSoOnRelease) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    Show(a);
    engine::PointerEventData e;
    hold->OnPointerDown(e);
    EXPECT_EQ(a->bondLevel, 0);
    // A press that can't pay ends the hold at once, so the frames that follow don't keep trying.
    EXPECT_FALSE(hold->isPointerDown);
    // The message is held back until the click after the release, so one tap doesn't report twice.
    EXPECT_EQ(TooltipText(), "");
    hold->OnPointerUp(e);
    panel->HandleRollClicked();
    EXPECT_EQ(TooltipText(), "Not enough Bonding Stones.");
    EXPECT_EQ(panel->rollCostLabel->text(), "Cost: " + std::to_string(PetProgressRules::GetUpgradeCostForBondLevel(manager->Tuning(), 0)) +
                                                " <sprite name=\"BondingStoneSymbol\"/>");
}

TEST_F(PetStatRoll, ClosedSlotsShowTheirAwakeningCostAndOnlyTheNextOneOpens) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    Show(a);
    PetStatRowView* row1 = panel->RowAt(1);
    PetStatRowView* row2 = panel->RowAt(2);
    ASSERT_TRUE(row1 && row2);
    EXPECT_EQ(row2->gameObject()->name(), "PetStatRow_2");
    // Each closed slot shows its own price: 35 for this one, against 10 for the one before it.
    EXPECT_EQ(row2->ratingLabel->text(), "Unlock: 35<sprite name=\"AwakeningSoulPowerIcon\"/>");
    EXPECT_EQ(row2->statLabel->color, row2->lockedStatColor);
    // Slots open in order: row 1 is next and can be pressed, while row 2 stays dead until row 1 is
    // open.
    EXPECT_TRUE(row1->unlockPanelButton->interactable);
    EXPECT_FALSE(row2->unlockPanelButton->interactable);
    EXPECT_EQ(panel->BuildUnlockConfirmationMessage(10),
              "Unlock this stat for 10 <sprite name=\"AwakeningSoulPowerIcon\"/>?");
    // {0} stands for the cost. The icon is put in just before a closing question mark, so this
    // template without one gets the number alone.
    panel->unlockConfirmationMessageTemplate = "Open it for {0}";
    EXPECT_EQ(panel->BuildUnlockConfirmationMessage(10), "Open it for 10");
    panel->unlockConfirmationMessageTemplate = "Open it for {0}?";
    EXPECT_EQ(panel->BuildUnlockConfirmationMessage(10), "Open it for 10 <sprite name=\"AwakeningSoulPowerIcon\"/>?");
    // An empty template falls back to the built-in question.
    panel->unlockConfirmationMessageTemplate.clear();
    // A negative cost is shown as 0.
    EXPECT_EQ(panel->BuildUnlockConfirmationMessage(-3), "Unlock this stat for 0 <sprite name=\"AwakeningSoulPowerIcon\"/>?");
}

TEST_F(PetStatRoll, TooFewAwakeningStonesAreReportedForTheNextSlotOnly) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    // One awakened slot means that row 1 is open and row 2 is next, without any stones to pay for
    // it.
    a->awakenedUnlockedSlotCount = 1;
    Show(a);
    // Row 3 is not next in line, so the click is ignored and doesn't complain about stones.
    panel->HandleUnlockClicked(3);
    EXPECT_EQ(TooltipText(), "");
    panel->HandleUnlockClicked(2);
    EXPECT_EQ(TooltipText(), "Not enough Awakening Souls <sprite name=\"AwakeningSoulPowerIcon\"/>");
}

TEST_F(PetStatRoll, AnUnlockWaitsForTheConfirmation) {
    // The game's dialog, as the shell builds it.
    auto* dialogGo = engine::GameObject::Create("ConfirmationPanel");
    dialogGo->AddComponent<engine::RectTransform>();
    auto* dialog = dialogGo->AddComponent<ConfirmationPanel>();
    dialog->messageText = engine::UiFactory::CreateNode("Message", &dialogGo->transform())
                              ->gameObject()->AddComponent<engine::Label>();
    dialog->titleText = engine::UiFactory::CreateNode("Title", &dialogGo->transform())
                            ->gameObject()->AddComponent<engine::Label>();
    PetInstanceRef a = Summon(manager, "Ember Kit");
    // Two more than the price of 10, so the remainder of 2 shows that it was paid exactly once.
    manager->AddAwakeningStones(12);
    Show(a);
    panel->unlockConfirmationPanel = dialog;  // as the scene hands it over
    panel->HandleUnlockClicked(1);
    EXPECT_EQ(a->awakenedUnlockedSlotCount, 0) << "nothing before the answer";
    EXPECT_EQ(dialog->titleText->text(), "Unlock Stat");
    EXPECT_EQ(dialog->messageText->text(), "Unlock this stat for 10 <sprite name=\"AwakeningSoulPowerIcon\"/>?");
    // Answers through the dialog's own handler; the unlock hangs on this answer and not on the
    // first click.
    dialog->OnYesClicked();
    Frames(3);
    EXPECT_EQ(a->awakenedUnlockedSlotCount, 1);
    EXPECT_EQ(manager->AwakeningStones(), 2);
    EXPECT_EQ(panel->RowAt(1)->ratingLabel->text(), "");
    EXPECT_FALSE(panel->RowAt(1)->unlockPanelButton->gameObject()->activeSelf());
    // Opening row 1 makes row 2 the next in line, so its button comes alive, though 2 stones can't
    // pay for it.
    EXPECT_TRUE(panel->RowAt(2)->unlockPanelButton->interactable);
}

TEST_F(PetStatRoll, StatNamesFollowTheTableAndSplitOtherNames) {
    struct Case {
        StatType type;
        const char* value;
        const char* label;
    };
    // The cases show how value and name combine. Most names keep the plus sign; the pet's passive
    // and damage rows drop it and end in exactly one percent sign, added for "+4.5" and not
    // doubled for "+3%". One type has no name and shows just the value. An empty value leaves the
    // name without a trailing space.
    for (const Case& c : {Case{StatType::FlatHP, "+12", "Health +12"}, Case{StatType::PassiveCooldown, "+4.5", "Pet Passive CDR 4.5%"},
                          Case{StatType::PetDamage, "+3%", "Pet Damage 3%"}, Case{StatType::CritChance, "+1%", "Crit Chance +1%"},
                          Case{StatType::SingleSpellExtraCharge, "+1", "+1"}, Case{StatType::AttackSpeed, "", "Attack Speed"}}) {
        PetStatSlot slot;
        slot.statType = c.type;
        slot.displayValue = c.value;
        EXPECT_EQ(PetStatRollPanel::FormatStatLabel(slot), c.label);
    }
}

// --- set-up, markers, list reuse ---------------------------------------------------------------

TEST_F(PetScreenUi, AScreenMissingItsPartsSaysWhichAndStaysIdle) {
    std::vector<std::string> errors;
    // Only errors are collected. The text is copied into a string, as the view is not to be relied
    // on after the call.
    const int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    auto* go = engine::GameObject::Create("BareScreen");
    // The object is inactive while the component is added, so its set-up runs at the later
    // SetActive(true), with the listener in place.
    go->SetActive(false);
    auto* bare = go->AddComponent<PetScreenController>();
    bare->petManager = nullptr;
    go->SetActive(true);
    engine::Log::RemoveListener(id);
    // The scene's manager is found when none is set; the other three are reported.
    EXPECT_EQ(errors, (std::vector<std::string>{"PetScreenController on BareScreen is missing a PetListView reference.",
                                                "PetScreenController on BareScreen is missing a PetDetailPanel reference.",
                                                "PetScreenController on BareScreen needs at least one PetSlotView assigned."}));
    // The summon reaches a manager that the bare screen has found, so the idle screen must get
    // through it without using the parts it lacks.
    Summon(manager, "Ember Kit");
    EXPECT_EQ(bare->SelectedPet(), nullptr);
}

TEST_F(PetScreenUi, MarkersShowOnOpenEmptySlotsAndOnAutoFusionOnlyWhenItCanFuse) {
    PetInstanceRef a = Summon(manager, "Ember Kit");
    // Gives one slot of each kind: 0 taken, 1 open and empty, 2 locked.
    manager->UnlockSlot(1);
    ASSERT_TRUE(manager->TryEquipPet(0, a));
    Open();
    EXPECT_FALSE(Slot(0)->EmptySlotPingSignal()->activeSelf()) << "taken";
    EXPECT_TRUE(Slot(1)->EmptySlotPingSignal()->activeSelf()) << "open and empty";
    EXPECT_FALSE(Slot(2)->EmptySlotPingSignal()->activeSelf()) << "locked";
    // A single copy has nothing to fuse with, so the button is dead and carries no marker.
    EXPECT_FALSE(screen->fusionButton->interactable);
    EXPECT_FALSE(screen->fusionButtonPingSignal->activeSelf());
    EXPECT_EQ(screen->fusionButton->gameObject()->GetComponentInChildren<engine::Label>(true)->text(), "Auto-Fusion");
    // Two more copies, as a summon reports them: three copies of one star fuse.
    const std::vector<PetInstanceRef> added{Summon(manager, "Ember Kit"), Summon(manager, "Ember Kit")};
    // The list of new copies is passed by address and has to outlive the call. The button must
    // follow the event at once, as no frame runs before the check.
    manager->NotifyInventoryChanged(&added);
    EXPECT_TRUE(screen->fusionButton->interactable);
    EXPECT_TRUE(screen->fusionButtonPingSignal->activeSelf());
    screen->HandleAutoFuseButtonClicked();
    EXPECT_EQ(CopiesOf(manager, "Ember Kit"), 1);
    // One copy remains of the three, so there is nothing left to fuse.
    EXPECT_FALSE(screen->fusionButton->interactable);
}

TEST_F(PetScreenUi, TheListReusesItsCardsAndHighlightsOnlyInSelectionMode) {
    PetListView* list = screen->ListView();
    std::vector<PetInstanceRef> copies;
    for (int i = 0; i < 10; ++i) copies.push_back(Summon(manager, "Moss Turtle"));
    // Returns the first n copies, so each Bind below is a shorter or longer start of the same
    // list.
    auto first = [&](size_t n) { return std::vector<PetInstanceRef>(copies.begin(), copies.begin() + static_cast<long>(n)); };
    list->Bind(first(8), nullptr, copies[2]);
    ASSERT_EQ(list->activeItems.size(), 8u);
    EXPECT_TRUE(list->activeItems[2]->IsSelected());
    // Going from 8 pets to 5 keeps all eight cards and hides the last three.
    list->Bind(first(5), nullptr, nullptr);
    ASSERT_EQ(list->activeItems.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(list->activeItems[i]->gameObject()->activeSelf(), i < 5) << i;
    // Growing to 10 wakes the three hidden cards and adds just two new ones.
    list->Bind(first(10), nullptr, nullptr);
    EXPECT_EQ(list->activeItems.size(), 10u);
    // Fusion marking: no highlight; without predicates every card may be picked and none is.
    list->SetFusionMode(true, nullptr, nullptr);
    // A selection is passed in on purpose: in fusion mode the list has to drop it instead of
    // highlighting the card.
    list->Bind(first(10), nullptr, copies[1]);
    EXPECT_EQ(list->currentSelected, nullptr);
    for (auto& item : list->activeItems) {
        EXPECT_FALSE(item->IsSelected());
        EXPECT_TRUE(item->fusionModeActive && item->fusionSelectable && !item->fusionSelected);
    }
    list->SetFusionMode(false, nullptr, nullptr);
    // Out of fusion mode a selection shows again, on the cards already bound and without another
    // Bind.
    list->SetSelectedPet(copies[3]);
    EXPECT_TRUE(list->activeItems[3]->IsSelected());
}

TEST_F(PetStatRoll, RowsAreOneToFourAndAnotherPetsChangeLeavesThePanel) {
    PetInstanceRef a = Summon(manager, "Ember Kit"), b = Summon(manager, "Moss Turtle");
    Show(a);
    EXPECT_EQ(panel->rowBindings.size(), 4u);
    const std::string cost = panel->rollCostLabel->text();
    // The level is written directly and the event raised by hand, so the panel hears of a change
    // to a pet it is not showing.
    b->bondLevel = 9;
    manager->PetStatsChanged().Raise(b);
    EXPECT_EQ(panel->currentInstance, a);
    EXPECT_EQ(panel->rollCostLabel->text(), cost);
    // Row counts outside 1 to 4 are clamped: 0 becomes 1 and 6 becomes 4.
    for (auto [wanted, rows] : {std::pair{0, 1}, std::pair{6, 4}}) {
        auto* go = engine::GameObject::Create("Panel");
        // The rows are made when the panel wakes, so it stays inactive until the container, the
        // prefab and the count are set.
        go->SetActive(false);
        auto* p = go->AddComponent<PetStatRollPanel>();
        p->rowContainer = engine::UiFactory::CreateNode("Rows", &go->transform());
        p->rowPrefab = panel->rowPrefab;
        p->rowCount = wanted;
        go->SetActive(true);
        EXPECT_EQ(p->rowBindings.size(), static_cast<size_t>(rows)) << "rowCount " << wanted;
    }
}

}  // namespace
