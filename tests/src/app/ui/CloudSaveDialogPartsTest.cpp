/*
 * Tests the parts a save-choice dialog is put together from: two cards under one band, an arrow
 * between them, selection outlines and buttons. The fixture builds the cards once per test, and
 * the functions under test then change them through the shared Cards bundle. The tests read the
 * results back from the fixture's own members.
 */
#include "app/ui/CloudSaveDialogParts.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFixture.h"

namespace {

using P = CloudSaveDialogParts;
using Choice = CloudSaveConflictChoice;

class DialogParts : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dialog = Node("Dialog", &PixelCanvas()->transform(), {940, 500});
        P::CreateCards(cards, &dialog->transform());
    }
    // An overlay that does not exist counts as not crossed, so the helper can be used on a card
    // that was never built.
    bool Crossed(const CloudSaveVisualCard& card) const {
        return card.OverwriteOverlay && card.OverwriteOverlay->activeSelf();
    }
    bool Outlined(const CloudSaveVisualCard& card) const {
        // The outline may be absent or merely disabled; both read as not selected, so the tests do
        // not depend on which way it is removed.
        auto* outline = card.Root->GetComponent<engine::Outline>();
        return outline && outline->enabled();
    }

    engine::RectTransform* dialog = nullptr;
    engine::Ref<engine::GameObject> root, arrow;
    CloudSaveVisualCard device, cloud;
    // Refers to the four members above and holds no copies, which is why root, arrow and both
    // cards are filled once CreateCards has run on it.
    P::Cards cards{root, device, cloud, arrow};
};

TEST_F(DialogParts, BuildsBothCardsAndAHiddenArrowUnderOneBand) {
    ASSERT_TRUE(root && device.Root && cloud.Root && arrow);
    EXPECT_EQ(root->name(), "SaveCards");
    EXPECT_EQ(device.Root->transform().parent(), &root->transform());
    EXPECT_EQ(cloud.Root->transform().parent(), &root->transform());
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_LT(engine::RectTransform::Of(device.Root.get())->anchorMax.x,
              engine::RectTransform::Of(cloud.Root.get())->anchorMin.x)
        << "the device card sits left of the cloud card";
}

// Keeping one side crosses out the other and points the arrow at it; none clears it all.
TEST_F(DialogParts, OverwriteMarksTheSideThatLoses) {
    struct Case {
        std::optional<Choice> kept;
        bool deviceCrossed, cloudCrossed, arrowShown;
        float arrowScaleX;
    };
    // The device card is on the left, so scale 1 points the arrow right at the cloud card and -1
    // mirrors it to point at the device card. The case with no choice comes last so that it has
    // marks to clear; its scale of 0 is not compared.
    for (const Case& c : {Case{Choice::UseLocal, false, true, true, 1.0f}, Case{Choice::UseCloud, true, false, true, -1.0f},
                          Case{std::nullopt, false, false, false, 0}}) {
        P::ShowOverwrite(cards, c.kept);
        SCOPED_TRACE(c.kept ? static_cast<int>(*c.kept) : -1);
        EXPECT_EQ(Crossed(device), c.deviceCrossed);
        EXPECT_EQ(Crossed(cloud), c.cloudCrossed);
        EXPECT_EQ(arrow->activeSelf(), c.arrowShown);
        if (c.arrowShown) {
            EXPECT_FLOAT_EQ(arrow->transform().localScale().x, c.arrowScaleX);
            EXPECT_EQ(arrow->transform().GetSiblingIndex(), root->transform().childCount() - 1) << "drawn over the cards";
        }
    }
}

TEST_F(DialogParts, SelectionOutlinesOnlyTheChosenCard) {
    P::MarkSelected(cards, true, false);
    EXPECT_TRUE(Outlined(device));
    EXPECT_FALSE(Outlined(cloud));
    // Selecting the other card must also remove the first outline, so the caller need not clear it
    // beforehand.
    P::MarkSelected(cards, false, true);
    EXPECT_FALSE(Outlined(device));
    EXPECT_TRUE(Outlined(cloud));
}

TEST_F(DialogParts, CardButtonIsMadeOnceAndFollowsWhetherItMayBeTapped) {
    engine::Button* first = P::CardButton(cloud, true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->interactable);
    // The second call returns the same button and only updates whether it can be pressed. A new
    // button on each refresh would pile up on the card.
    EXPECT_EQ(P::CardButton(cloud, false), first);
    EXPECT_FALSE(first->interactable);
    CloudSaveVisualCard unbuilt;
    // A card without a root has nothing to carry a button, so callers must expect null here.
    EXPECT_EQ(P::CardButton(unbuilt, true), nullptr);
}

TEST_F(DialogParts, ButtonCarriesItsTextAtItsPlace) {
    engine::Button* button = P::CreateButton(&dialog->transform(), "OkButton", "OK", {-180, 36});
    auto* rect = engine::RectTransform::Of(button->gameObject());
    EXPECT_EQ(rect->anchoredPosition, engine::Vector2(-180, 36));
    EXPECT_EQ(rect->sizeDelta, engine::Vector2(250, 72));
    auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "OK");
    EXPECT_FALSE(label->raycastTarget) << "the label never takes the button's touch";
}

}  // namespace
