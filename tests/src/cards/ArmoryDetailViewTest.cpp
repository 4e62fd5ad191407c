// The detail view on its own: shown only while it is in the hierarchy, its card view the
// container's first child, and a made view cleared away (destroyed when it has no pool); the
// equipped row it covers found where the screen names none.
#include <gtest/gtest.h>

#include "cards/ArmoryDetailView.h"
#include "cards/ArmoryEquippedSlots.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class ArmoryDetailViewTest : public vtest::EngineTest {};

TEST_F(ArmoryDetailViewTest, TheViewShowsItsContainersFirstCardAndClearsWhatItMade) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* screen = engine::UiFactory::CreateNode("Screen", &canvas->transform())->gameObject();
    engine::GameObject* view = engine::UiFactory::CreateNode("CardView", &screen->transform())->gameObject();
    engine::RectTransform* container = engine::UiFactory::CreateNode("Preview", &view->transform());
    ArmoryDetailView detail;
    EXPECT_FALSE(detail.Visible()) << "no view";
    EXPECT_EQ(detail.ShownCardView(), nullptr);
    detail.SetView(view, container);
    EXPECT_TRUE(detail.Visible());
    screen->SetActive(false);
    EXPECT_FALSE(detail.Visible()) << "hidden with the screen above it";
    screen->SetActive(true);

    EXPECT_EQ(detail.ShownCardView(), nullptr) << "an empty container";
    engine::GameObject* first = engine::UiFactory::CreateNode("First", &container->transform())->gameObject();
    engine::UiFactory::CreateNode("Second", &container->transform());
    EXPECT_EQ(detail.ShownCardView(), first);

    detail.SetInstance(first);
    detail.ClearInstance();
    EXPECT_EQ(detail.Instance(), nullptr);
    Frame();
    EXPECT_EQ(container->transform().childCount(), 1) << "a view without a pool is destroyed";
    detail.ClearInstance();  // nothing made: nothing happens
    EXPECT_EQ(container->transform().childCount(), 1);
}

TEST_F(ArmoryDetailViewTest, TheEquippedRowIsTheHandedOneElseTheSlotsParentElseTheViewsSiblingByName) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* screen = engine::UiFactory::CreateNode("Screen", &canvas->transform())->gameObject();
    engine::GameObject* view = engine::UiFactory::CreateNode("CardView", &screen->transform())->gameObject();
    engine::GameObject* named = engine::UiFactory::CreateNode("EquipedView", &screen->transform())->gameObject();
    engine::GameObject* row = engine::UiFactory::CreateNode("Row", &screen->transform())->gameObject();
    ArmoryEquippedSlots slots;

    ArmoryDetailView bySibling;
    bySibling.FindEquippedRoot(slots);
    EXPECT_EQ(bySibling.EquippedRoot(), nullptr) << "no view, no holders: nothing to find";
    bySibling.SetView(view, nullptr);
    bySibling.FindEquippedRoot(slots);
    EXPECT_EQ(bySibling.EquippedRoot(), named) << "the older spelling counts too";

    slots.AddHolder(nullptr);
    slots.AddHolder(engine::UiFactory::CreateNode("Slot", &row->transform()));
    ArmoryDetailView byHolders;
    byHolders.SetView(view, nullptr);
    byHolders.FindEquippedRoot(slots);
    EXPECT_EQ(byHolders.EquippedRoot(), row) << "the first holder there is";

    ArmoryDetailView handed;
    handed.SetEquippedRoot(screen);
    handed.FindEquippedRoot(slots);
    EXPECT_EQ(handed.EquippedRoot(), screen);
}

}  // namespace
