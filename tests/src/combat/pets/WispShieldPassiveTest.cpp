// The shielding wisp: the shield it brings, how it drains, and when it stays home.
#include "combat/pets/WispShieldPassive.h"

#include <gtest/gtest.h>

#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

class WispShield : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        life->baseMaxHealth = 1000;
        life->MarkStatsDirty();
        shield = std::make_shared<WispShieldPassiveSO>();
        shield->name = "Shield";
        shield->cooldownSeconds = 1;  // the shape of a cycle does not depend on it
        MakePets(shield);
    }
    double Current() const { return life->CurrentShield().ToDouble(); }
    double Capacity() const { return life->MaxShield().ToDouble(); }
    std::shared_ptr<WispShieldPassiveSO> shield;
};

TEST_F(WispShield, HalfTheMaximumLandsAsTheWispArrivesHoldsThenDrains) {
    ASSERT_NEAR(life->GetDisplayedMaxHealth().ToDouble(), 1000.0, 1e-6);
    Equip();
    engine::GameObject* wisp = Figure();
    ASSERT_NE(wisp, nullptr);
    const engine::Vector3 home = wisp->transform().position();
    Seconds(1.0f);
    EXPECT_EQ(Current(), 0.0);
    Seconds(0.3f);
    EXPECT_EQ(Current(), 0.0) << "still on the way";
    EXPECT_NE(wisp->transform().position(), home);
    Seconds(0.1f);
    EXPECT_DOUBLE_EQ(Current(), 500.0);
    EXPECT_DOUBLE_EQ(Capacity(), 500.0);
    Seconds(0.95f);
    EXPECT_DOUBLE_EQ(Current(), 500.0) << "whole for a second";
    Seconds(1.05f);
    EXPECT_NEAR(Current(), 250.0, 25.0) << "about halfway through the drain";
    Seconds(1.05f);
    EXPECT_NEAR(Current(), 0.0, 1e-6);
    Seconds(0.4f);
    EXPECT_EQ(wisp->transform().position(), home) << "home after the shield is gone";
}

TEST_F(WispShield, WhatWasThereBeforeIsNotDrainedAndStackingAdds) {
    struct Case {
        bool stack;
        double before, peak, after;
    };
    for (const Case& c : {Case{false, 200, 500, 200}, Case{true, 200, 700, 200}}) {
        life->ClearShield(true);
        life->ApplyShield(c.before, false);
        shield->canStack = c.stack;
        Equip();
        Seconds(1.45f);
        EXPECT_DOUBLE_EQ(Current(), c.peak) << c.stack;
        EXPECT_DOUBLE_EQ(Capacity(), c.stack ? c.before + 500 : c.peak);
        Seconds(3.5f);
        EXPECT_LE(Current(), c.after + 1e-6) << c.stack;
        EXPECT_GE(Current(), c.after - 10) << "at most a frame's drain below what was there";
        pets->TryUnequipPet(0);
    }
}

TEST_F(WispShield, ABiggerShieldAlreadyUpKeepsTheWispHome) {
    life->ApplyShield(600, false);
    Equip();
    engine::GameObject* wisp = Figure();
    const engine::Vector3 home = wisp->transform().position();
    for (int i = 0; i < 150; ++i) {
        Frame();
        ASSERT_EQ(wisp->transform().position(), home);
    }
    EXPECT_DOUBLE_EQ(Current(), 600.0);
}

TEST_F(WispShield, UnequippingWhileItHoversPutsItHomeAndLeavesTheShield) {
    Equip();
    engine::GameObject* wisp = Figure();
    const engine::Vector3 home = wisp->transform().position();
    Seconds(1.8f);
    ASSERT_DOUBLE_EQ(Current(), 500.0);
    pets->TryUnequipPet(0);
    EXPECT_EQ(wisp->transform().position(), home);
    Seconds(3);
    EXPECT_DOUBLE_EQ(Current(), 500.0) << "its drain stopped with it";
}

TEST_F(WispShield, NoWispFigureShieldsOnTheSpot) {
    pet->icon.clear();
    pet->iconPlaceholder.clear();
    Equip();
    ASSERT_EQ(Figure(), nullptr);
    Seconds(1.05f);
    EXPECT_DOUBLE_EQ(Current(), 500.0);
}

TEST_F(WispShield, TheDescriptionAtTheDefaults) {
    WispShieldPassiveSO defaults;
    EXPECT_EQ(defaults.GetDescription(PetPassiveContext()),
              "Shields the castle for 50% max HP and decays over 2s. Cooldown: <color=#66FF66>30s</color>.");
}

}  // namespace
