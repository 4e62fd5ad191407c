// The filter row on its own: the deleted-cards button found by name or copied from the
// last filter, the row grown (never shrunk) to hold it, and the colours of the shown filter.
#include <gtest/gtest.h>

#include "cards/ArmoryFilterRow.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class ArmoryFilterRowTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::UiFactory::CreateNode("Row", &canvas->transform());
        row->sizeDelta = {100, 20};
        row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 5;
        engine::Button* bow = Make("Bow");
        engine::Button* armor = Make("Armor");
        engine::Button* spell = Make("Spell");
        filters.SetFilters(bow, armor, spell);
    }
    engine::Button* Make(const char* name) {
        engine::Button* b = engine::UiFactory::CreateButton(name, &row->transform(), name);
        engine::RectTransform::Of(b->gameObject())->sizeDelta = {40, 20};
        return b;
    }
    engine::RectTransform* row = nullptr;
    ArmoryFilterRow filters;
};

TEST_F(ArmoryFilterRowTest, TheDeletedButtonIsTheRowsOwnOrACopyOfTheLastFilterAtItsEnd) {
    ASSERT_TRUE(filters.EnsureDeletedButton());
    const auto& deleted = filters.Deleted();
    EXPECT_EQ(deleted->gameObject()->name(), ArmoryFilterRow::DeletedCardsButtonName);
    EXPECT_EQ(deleted->transform().GetSiblingIndex(), 3);
    EXPECT_EQ(row->transform().childCount(), 4);
    EXPECT_TRUE(filters.EnsureDeletedButton());
    EXPECT_EQ(row->transform().childCount(), 4) << "made once";

    // A screen that already has one by name keeps it.
    ArmoryFilterRow other;
    other.SetFilters(filters.Bow().get(), filters.Armor().get(), filters.Spell().get());
    ASSERT_TRUE(other.EnsureDeletedButton());
    EXPECT_EQ(other.Deleted(), deleted);
    EXPECT_EQ(row->transform().childCount(), 4);

    ArmoryFilterRow empty;
    EXPECT_FALSE(empty.EnsureDeletedButton()) << "no filter, no row to look in";
}

TEST_F(ArmoryFilterRowTest, TheRowGrowsToHoldEveryButtonAndNeverShrinks) {
    ASSERT_TRUE(filters.EnsureDeletedButton());
    filters.ExpandRowForDeletedButton();
    EXPECT_FLOAT_EQ(row->sizeDelta.x, 4 * 40 + 3 * 5);
    row->sizeDelta = {400, 20};
    filters.ExpandRowForDeletedButton();
    EXPECT_FLOAT_EQ(row->sizeDelta.x, 400);
}

TEST_F(ArmoryFilterRowTest, TheShownFilterAndTheDeletedViewTakeTheActiveColour) {
    ASSERT_TRUE(filters.EnsureDeletedButton());
    SoulArmoryTuning tuning;
    auto active = [&](const ArmoryFilterRow::ButtonRef& b) {
        return b->gameObject()->GetComponent<engine::Image>()->color == tuning.activeFilterColor;
    };
    filters.Paint(tuning, CardType::Armor, false);
    EXPECT_FALSE(active(filters.Bow()));
    EXPECT_TRUE(active(filters.Armor()));
    EXPECT_FALSE(active(filters.Spell()));
    EXPECT_FALSE(active(filters.Deleted()));
    filters.Paint(tuning, CardType::None, true);
    EXPECT_FALSE(active(filters.Armor()));
    EXPECT_TRUE(active(filters.Deleted()));

    filters.SetDeletedEnabled(false);
    EXPECT_FALSE(filters.Deleted()->interactable);
}

}  // namespace
