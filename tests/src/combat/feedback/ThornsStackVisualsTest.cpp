/*
 * Checks how the thorn visuals place, cap and remove their sprites on a grid of cells. The fixture
 * builds a wall whose child area carries the box that sets the grid, plus a sprite pool to draw
 * from. The tests compare the active list with the used cells, because a sprite and its cell must
 * come and go as a pair. Spacing is zero unless a test raises it.
 */
#include <gtest/gtest.h>

#include "combat/feedback/ThornsStackVisuals.h"
#include "engine/physics/BoxCollider2D.h"
#include "src/combat/CombatTestField.h"

namespace {

class ThornSprites : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        poolManager->EnsurePool("ThornsSprite", engine::GameObject::CreateTemplate("Thorn"), 4, true);
        auto* wall = engine::GameObject::Create("Wall");
        auto* area = engine::GameObject::Create("Area");
        area->transform().SetParent(&wall->transform(), false);
        area->AddComponent<engine::BoxCollider2D>()->size = {4, 4};  // 1 x 1 cells
        visuals = wall->AddComponent<ThornsStackVisuals>();
        visuals->baseSpacing = 0;  // no crowding unless a test asks
    }
    ThornsStackVisuals* visuals = nullptr;
};

TEST_F(ThornSprites, AFullGridTakesNoMoreSprites) {
    // 30 requests for 16 cells: the last 14 must change neither count.
    for (int i = 0; i < 30; ++i) visuals->AddSprite();
    EXPECT_EQ(visuals->active.size(), 16u);
    EXPECT_EQ(visuals->usedCells.size(), 16u);
    EXPECT_EQ(visuals->GetRandomFreeCell(), -1);
}

TEST_F(ThornSprites, RemovalTakesTheNewestAndFreesItsCell) {
    for (int i = 0; i < 3; ++i) visuals->AddSprite();
    engine::GameObject* newest = visuals->active.back().get();
    // Read before the removal, while the sprite still stands on the cell that must come free.
    const int cell = visuals->PositionToCell(newest->transform().position());
    ASSERT_TRUE(visuals->usedCells.count(cell));
    visuals->RemoveSprite();
    EXPECT_EQ(visuals->active.size(), 2u);
    EXPECT_FALSE(visuals->usedCells.count(cell));
    EXPECT_FALSE(newest->activeSelf());
    visuals->ResetAll();
    EXPECT_TRUE(visuals->active.empty());
    EXPECT_TRUE(visuals->usedCells.empty());
}

TEST_F(ThornSprites, ACrowdedPlacementIsReturnedAndLeavesItsCellFree) {
    visuals->baseSpacing = 100;  // every second sprite is too close
    visuals->AddSprite();
    visuals->AddSprite();
    EXPECT_EQ(visuals->active.size(), 1u);
    EXPECT_EQ(visuals->usedCells.size(), 1u);
}

TEST_F(ThornSprites, CellsFollowTheGridAndClampAtTheEdges) {
    // The area spans -2..2 on both axes around the wall at the origin.
    const std::pair<engine::Vector3, int> cases[] = {
        {{-1.9f, -1.9f, 0}, 0}, {{1.9f, -1.9f, 0}, 3}, {{-1.9f, 1.9f, 0}, 12}, {{0.5f, 0.5f, 0}, 10}, {{9, 9, 0}, 15}};
    // Cells run row by row from the lower left, four a row: (0.5, 0.5) is column 2, row 2, so 2 *
    // 4 + 2 = 10, and (9, 9) clamps to column 3, row 3, which is 15.
    for (auto [p, cell] : cases) EXPECT_EQ(visuals->PositionToCell(p), cell) << p.x << "," << p.y;
}

}  // namespace
