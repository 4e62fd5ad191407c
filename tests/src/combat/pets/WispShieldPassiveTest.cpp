// The shielding wisp: the shield it brings, how it drains, and when it stays home.
#include "combat/pets/WispShieldPassive.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/render/ParticleSystem.h"

#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

class WispShield : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        life->baseMaxHealth = 1000;
        // Marking the stats dirty makes the new base count. Half of 1000 is the 500 that the tests
        // below expect from the wisp.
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
    // The cycle in running time: the cooldown ends at 1.0 s, the wisp arrives between 1.3 and 1.4,
    // the shield holds for a second and then drains over two, and by 4.85 s the wisp is home.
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
    // The drain takes 500 over 2 s, or 250 a second, so the tolerance of 25 allows for a tenth of
    // a second.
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
    // Without stacking, the shield is raised from 200 to 500 and only the 300 gained drains away.
    // With stacking it becomes 200 + 500 = 700 and 500 drains. Both end at the 200 that was there
    // before.
    for (const Case& c : {Case{false, 200, 500, 200}, Case{true, 200, 700, 200}}) {
        // Clearing first keeps the remains of one case from counting towards the next.
        life->ClearShield(true);
        life->ApplyShield(c.before, false);
        shield->canStack = c.stack;
        Equip();
        // Late enough for the wisp to have arrived, early enough that the drain has not begun.
        Seconds(1.45f);
        EXPECT_DOUBLE_EQ(Current(), c.peak) << c.stack;
        EXPECT_DOUBLE_EQ(Capacity(), c.stack ? c.before + 500 : c.peak);
        Seconds(3.5f);
        EXPECT_LE(Current(), c.after + 1e-6) << c.stack;
        // One frame drains at most 250 / 60, about 4.2, so a last step that overshoots stays well
        // inside the 10.
        EXPECT_GE(Current(), c.after - 10) << "at most a frame's drain below what was there";
        pets->TryUnequipPet(0);
    }
}

TEST_F(WispShield, ABiggerShieldAlreadyUpKeepsTheWispHome) {
    // 600 is more than the 500 the wisp would bring.
    life->ApplyShield(600, false);
    Equip();
    engine::GameObject* wisp = Figure();
    const engine::Vector3 home = wisp->transform().position();
    // 150 frames are 2.5 s, over twice the cooldown. Each frame is checked, since a short trip out
    // and back could go unseen in a single look at the end.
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
    // 1.8 s falls within the second in which the shield is held whole, before the drain.
    Seconds(1.8f);
    ASSERT_DOUBLE_EQ(Current(), 500.0);
    pets->TryUnequipPet(0);
    EXPECT_EQ(wisp->transform().position(), home);
    // Long enough for the rest of the hold and the full 2 s drain, had they still been running.
    Seconds(3);
    EXPECT_DOUBLE_EQ(Current(), 500.0) << "its drain stopped with it";
}

TEST_F(WispShield, NoWispFigureShieldsOnTheSpot) {
    pet->icon.clear();
    pet->iconPlaceholder.clear();
    Equip();
    ASSERT_EQ(Figure(), nullptr);
    // With no figure there is no flight: the shield is up right after the 1 s cooldown, where a
    // flying wisp would still be on its way.
    Seconds(1.05f);
    EXPECT_DOUBLE_EQ(Current(), 500.0);
}

// The effect of a shield granted on the spot shows as long as its particles give, not a
// fixed two seconds: the longest non-looping system's duration plus its longest start life.
TEST_F(WispShield, TheEffectLivesAsLongAsItsParticles) {
    // Each tuple holds looping, duration and longest start life. The first system sits on the
    // template itself and later ones on children, so a lookup on the root alone would miss them.
    auto effect = [](const char* name, std::vector<std::tuple<bool, float, float>> systems) {
        engine::GameObject* t = engine::GameObject::CreateTemplate(name);
        for (size_t i = 0; i < systems.size(); ++i) {
            engine::GameObject* at = i == 0 ? t : engine::GameObject::Create("Part", &t->transform());
            auto* ps = at->AddComponent<engine::ParticleSystem>();
            ps->main.loop = std::get<0>(systems[i]);
            ps->main.duration = std::get<1>(systems[i]);
            // The range starts at 0.1 so that reading its lower end would show: the burst would
            // give 0.6 instead of 0.5 + 0.7 = 1.2.
            ps->main.startLifetime = engine::MinMaxFloat::Range(0.1f, std::get<2>(systems[i]));
        }
        return t;
    };
    struct Case {
        const char* what;
        engine::GameObject* templ;
        float seconds;
    };
    const Case cases[] = {
        {"a burst", effect("Burst", {{false, 0.5f, 0.7f}}), 1.2f},
        {"the longest of two, one on a child", effect("Two", {{false, 0.2f, 0.3f}, {false, 0.6f, 0.9f}}), 1.5f},
        {"looping systems only", effect("Loop", {{true, 0.5f, 0.7f}}), 2.0f},
        {"no particles", engine::GameObject::CreateTemplate("Plain"), 2.0f},
        {"none", nullptr, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WispShieldPassiveSO::GetEffectLifetime(c.templ), c.seconds) << c.what;

    // On the field: without an archer to fly to, the shield lands on the spot with the burst.
    engine::Destroy(archer->gameObject());
    // The frame lets the archer's destruction take effect before the wisp is equipped.
    Frame();
    shield->shieldCastEffectPrefab = cases[0].templ;
    Equip();
    auto shown = [] {
        int n = 0;
        for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>())
            n += ps->gameObject()->name().rfind("Burst", 0) == 0;
        return n;
    };
    Seconds(1.05f);
    ASSERT_DOUBLE_EQ(Current(), 500.0) << "granted on the spot";
    EXPECT_EQ(shown(), 1);
    Seconds(1.0f);
    EXPECT_EQ(shown(), 1) << "still within its 1.2 s";
    // The burst appears at about 1.0 s and ends near 2.2. At 2.35 s it is gone, while a fixed two
    // seconds would have kept it until 3.0.
    Seconds(0.3f);
    EXPECT_EQ(shown(), 0) << "gone with its particles";
}

TEST_F(WispShield, TheDescriptionAtTheDefaults) {
    // A fresh passive is used because the fixture's own has its cooldown cut to 1 s.
    WispShieldPassiveSO defaults;
    EXPECT_EQ(defaults.GetDescription(PetPassiveContext()),
              "Shields the castle for 50% max HP and decays over 2s. Cooldown: <color=#66FF66>30s</color>.");
}

}  // namespace
