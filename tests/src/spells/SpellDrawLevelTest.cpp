// The spell draw level as the draws read it: from the draw levels' keeper while one is in
// the scene, and a level-1 draw with no rarities (that never waits) without one.
#include "spells/SpellDrawLevel.h"

#include <gtest/gtest.h>

#include <vector>

#include "armory/LevelManager.h"
#include "engine/core/GameObject.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

class SpellDrawLevelTest : public savetest::SaveTest {
protected:
    // Each row reads as level, points to leave it, and the rarities unlocked there. Level 2 holds
    // more rarities than level 1 and level 3 shares none with either, so a lookup that mixed rows
    // would show. The object stays in keeper_ because the last test destroys it.
    LevelManager* MakeKeeper() {
        keeper_ = engine::GameObject::Create("LevelManager");
        auto* levels = keeper_->AddComponent<LevelManager>();
        levels->spellLevels = {{1, 10, {SpellRarity::Common}}, {2, 10, {SpellRarity::Common, SpellRarity::Rare}},
                               {3, 100, {SpellRarity::Epic}}};
        return levels;
    }
    engine::GameObject* keeper_ = nullptr;
};

TEST_F(SpellDrawLevelTest, WithoutAKeeperADrawIsLevelOneWithNoRaritiesAndNeverWaits) {
    ASSERT_EQ(LevelManager::Instance, nullptr);
    EXPECT_FALSE(SpellDrawLevel::Available());
    EXPECT_TRUE(SpellDrawLevel::Loaded()) << "a draw waiting for a keeper that is not there would never end";
    EXPECT_EQ(SpellDrawLevel::CurrentLevel(), 1);
    EXPECT_TRUE(SpellDrawLevel::GetUnlockedSpellRarities().empty());
    SpellDrawLevel::AddSpellPoints(50);  // nowhere to go: dropped
    EXPECT_EQ(SpellDrawLevel::CurrentLevel(), 1);
}

TEST_F(SpellDrawLevelTest, TheKeepersLevelRowAndPointsAreTheDrawsUntilItGoes) {
    LevelManager* levels = MakeKeeper();
    // The flag is set by hand, so the same keeper can be seen both making draws wait and letting
    // them go.
    levels->levelDataLoaded = false;
    EXPECT_TRUE(SpellDrawLevel::Available());
    EXPECT_FALSE(SpellDrawLevel::Loaded()) << "draws wait for the keeper's levels";
    levels->levelDataLoaded = true;
    EXPECT_TRUE(SpellDrawLevel::Loaded());

    EXPECT_EQ(SpellDrawLevel::GetUnlockedSpellRarities(), (std::vector<SpellRarity>{SpellRarity::Common}));
    // Traced through the rows: 25 pays level 1's 10 and leaves 15, then level 2's 10 and leaves 5.
    // Level 3 asks for 100, so the climb stops there.
    SpellDrawLevel::AddSpellPoints(25);  // two levels up, 5 left over
    EXPECT_EQ(levels->currentSpellLevel, 3);
    EXPECT_EQ(levels->currentSpellPoints, 5);
    EXPECT_EQ(SpellDrawLevel::CurrentLevel(), 3);
    EXPECT_EQ(SpellDrawLevel::GetUnlockedSpellRarities(), (std::vector<SpellRarity>{SpellRarity::Epic}))
        << "the current level's row only";

    // Destruction has to be immediate: no frame runs before the checks, which expect the same
    // answers as in a scene that never had a keeper.
    engine::DestroyImmediate(keeper_);
    EXPECT_FALSE(SpellDrawLevel::Available()) << "a destroyed keeper is not read";
    EXPECT_EQ(SpellDrawLevel::CurrentLevel(), 1);
    EXPECT_TRUE(SpellDrawLevel::Loaded());
}

}  // namespace
