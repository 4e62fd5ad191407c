/*
 * Checks that chests appear in their tier's colour, that opened ones are forgotten and that at
 * most five stand at once. Chests are spawned from a template made in SetUp and followed through
 * the manager's list, whose entries hold a position beside a reference to the object.
 */
#include "economy/LootBoxManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

class Chests : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        manager = engine::GameObject::Create("LootBoxManager")->AddComponent<LootBoxManager>();
        auto* t = engine::GameObject::CreateTemplate("Chest");
        t->AddComponent<engine::SpriteRenderer>();
        // Set on the template so that each spawned chest leaves the field once it is opened.
        t->AddComponent<LootBox>()->removeWhenOpened = true;
        manager->chestPrefab = t;
    }
    LootBoxManager* manager = nullptr;
};

TEST_F(Chests, AChestStandsOnTheFieldInItsTiersColourUntilOpened) {
    manager->SpawnLootBox({1, 2, 0}, LootBox::LootBoxTier::Gold);
    ASSERT_EQ(manager->chests.size(), 1u);
    engine::GameObject* chest = manager->chests[0].object.get();
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->transform().position().x, 1);
    EXPECT_EQ(chest->GetComponent<LootBox>()->tier, LootBox::LootBoxTier::Gold);
    EXPECT_EQ(chest->GetComponent<engine::SpriteRenderer>()->color, manager->goldTint);
    chest->GetComponent<LootBox>()->CollectBox();
    Frame();
    // The entry outlives its chest with an empty reference. The next spawn drops it, which is why
    // the list holds one entry afterwards and not two.
    EXPECT_FALSE(manager->chests[0].object) << "opened, it leaves the field";
    manager->SpawnLootBox({0, 0, 0}, LootBox::LootBoxTier::Silver);
    EXPECT_EQ(manager->chests.size(), 1u) << "the opened one no longer counts";
}

TEST_F(Chests, ASixthChestTakesTheOldestOnesPlace) {
    for (int i = 0; i < 6; ++i) manager->SpawnLootBox({static_cast<float>(i), 0, 0}, LootBox::LootBoxTier::Silver);
    Frame();
    ASSERT_EQ(manager->chests.size(), 5u);
    // The x position equals the spawn order, so a front entry at 1 means chest 0 was the one
    // removed.
    EXPECT_EQ(manager->chests.front().position.x, 1);
    // The field is counted as well as the list, since dropping only the entry would leave a sixth
    // chest standing.
    EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<LootBox>().size()), 5);
}

}  // namespace
