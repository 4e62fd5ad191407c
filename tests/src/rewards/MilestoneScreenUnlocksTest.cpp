// The screens the milestone track opened for good: one global key each, set once.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "rewards/MilestoneScreenUnlocks.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;
using Opened = MilestoneScreenUnlocks::Opened;

// Adds nothing to the save fixture; it gives these tests their own suite name.
class MilestoneScreenUnlocksTest : public savetest::SaveTest {};

TEST_F(MilestoneScreenUnlocksTest, AnOpenedScreenIsStoredOnceAndComesBack) {
    MilestoneScreenUnlocks unlocks;
    unlocks.Load();
    EXPECT_FALSE(unlocks.ArmoryOpen());
    // Open answers true only when the screen was shut before, which lets a caller tell a new
    // unlock from a repeated one.
    EXPECT_TRUE(unlocks.Open(Opened::ArmoryByArmor));
    EXPECT_FALSE(unlocks.Open(Opened::ArmoryByArmor)) << "already open";
    EXPECT_TRUE(unlocks.ArmoryOpen()) << "either draw opens the armory";
    EXPECT_EQ(PPAdapter::GetInt("MilestoneManager_v3_ArmoryPanelUnlockedByArmorSpawn", 0), 1);

    // FillIf opens only when its condition holds, and like Open it reports only a change: false,
    // then true, then false for the three calls here.
    EXPECT_FALSE(unlocks.FillIf(Opened::SoulArmoryByEquip, false)) << "nothing happened: stays shut";
    EXPECT_TRUE(unlocks.FillIf(Opened::SoulArmoryByEquip, true));
    EXPECT_FALSE(unlocks.FillIf(Opened::SoulArmoryByEquip, true));
    // Written past the unlocks object, straight into the save, to check how Load reads a value
    // other than 0 or 1.
    PPAdapter::SetInt("MilestoneManager_v3_SkillMasteryUnlockedByBossEssence", 2);  // only 1 reads as open

    // A second object knows only what Load reads, so the open screens it reports must have reached
    // the save.
    MilestoneScreenUnlocks again;
    again.Load();
    EXPECT_TRUE(again.ArmoryOpen());
    EXPECT_TRUE(again.SoulArmoryOpen());
    EXPECT_FALSE(again.SpellPanelOpen());
    EXPECT_FALSE(again.Has(Opened::SkillMastery));
}

TEST_F(MilestoneScreenUnlocksTest, EachScreenHasItsOwnKey) {
    // The suffixes are spelt out here because saves hold them: a renamed key would no longer be
    // found, and its screen would read as shut.
    const std::pair<Opened, const char*> keys[] = {
        {Opened::SkillMastery, "SkillMasteryUnlockedByBossEssence"},
        {Opened::SpellPanel, "SpellPanelUnlockedBySpellSpawn"},
        {Opened::ArmoryByBow, "ArmoryPanelUnlockedByBowSpawn"},
        {Opened::ArmoryByArmor, "ArmoryPanelUnlockedByArmorSpawn"},
        {Opened::SoulArmoryByRelease, "SoulArmoryPanelUnlockedBySoulRelease"},
        {Opened::SoulArmoryByEquip, "SoulArmoryPanelUnlockedBySoulEquip"}};
    for (auto [which, suffix] : keys) {
        EXPECT_EQ(MilestoneScreenUnlocks::KeySuffix(which), suffix);
        MilestoneScreenUnlocks unlocks;
        // Checks the name through a real write too, so KeySuffix and the key that Open uses can't
        // drift apart.
        unlocks.Open(which);
        EXPECT_EQ(PPAdapter::GetInt(std::string("MilestoneManager_v3_") + suffix, 0), 1) << suffix;
    }
}

}  // namespace
