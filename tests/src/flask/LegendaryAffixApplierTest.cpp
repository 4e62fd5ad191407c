#include "flask/LegendaryAffixApplier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/archer/Archer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "spells/SpellManager.h"
#include "support/EngineFixture.h"

namespace {

using P = LegendaryPrefix;
using A = LegendaryAffixApplier;

class LegendaryAffixApplierTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    static SpellManager* MakeSpells() {
        return engine::GameObject::Create("Spells")->AddComponent<SpellManager>();
    }
};

TEST_F(LegendaryAffixApplierTest, SpellManagerFieldsAddUpAndNeverGoBelowZero) {
    SpellManager* m = MakeSpells();
    A::ApplyAffix(P::BoomerangBounces, 2);
    A::ApplyAffix(P::BoomerangBounces, 3);
    EXPECT_EQ(m->boomerangExtraBounces, 5);
    A::RemoveAffix(P::BoomerangBounces, 2);
    EXPECT_EQ(m->boomerangExtraBounces, 3);

    A::ApplyAffix(P::PiercingArrowEcho, 2.9f);
    EXPECT_EQ(m->piercingArrowExtraArrows, 2);

    m->meteorOverloadBonus = 3;
    A::RemoveAffix(P::MeteorOverload, 4);
    EXPECT_EQ(m->meteorOverloadBonus, 0);

    A::ApplyAffix(P::BiggerCrater, 25);
    EXPECT_FLOAT_EQ(m->biggerCraterBonus, 0.25f);
    A::ApplyAffix(P::FireTrapSnare, 1.5f);
    A::ApplyAffix(P::TornadoSlow, 20);
    EXPECT_FLOAT_EQ(m->fireTrapSnareDuration, 1.5f);
    EXPECT_FLOAT_EQ(m->tornadoSlowPercent, 20);

    A::ApplyAffix(P::None, 5);
    A::ApplyAffix(static_cast<P>(99), 5);  // outside the enumeration: nothing
}

TEST_F(LegendaryAffixApplierTest, CountedAndLargestWearersSurviveOneRemoval) {
    SpellManager* m = MakeSpells();
    // Two wearers of each: taking one off keeps the other's effect.
    A::ApplyAffix(P::LightningFork, 1);
    A::ApplyAffix(P::LightningFork, 1);
    A::ApplyAffix(P::BoomerangBurnChance, 1);
    A::ApplyAffix(P::BoomerangBurnChance, 1);
    A::RemoveAffix(P::LightningFork, 1);
    A::RemoveAffix(P::BoomerangBurnChance, 1);
    EXPECT_TRUE(m->lightningForkOnHit);
    EXPECT_TRUE(m->boomerangCanApplyBurn);
    A::RemoveAffix(P::LightningFork, 1);
    A::RemoveAffix(P::BoomerangBurnChance, 1);
    A::RemoveAffix(P::BoomerangBurnChance, 1);  // one too many stays at none
    EXPECT_FALSE(m->lightningForkOnHit);
    EXPECT_FALSE(m->boomerangCanApplyBurn);
    EXPECT_EQ(m->lightningForkSources, 0);

    // Thorn growth is the largest worn value, 2.5 rounding to 2.
    A::ApplyAffix(P::ThornGrowth, 2.5f);
    A::ApplyAffix(P::ThornGrowth, 3);
    EXPECT_EQ(m->ThornGrowthBonusStacks(), 3);
    A::RemoveAffix(P::ThornGrowth, 3);
    EXPECT_EQ(m->ThornGrowthBonusStacks(), 2);
    A::RemoveAffix(P::ThornGrowth, 2.5f);
    EXPECT_EQ(m->ThornGrowthBonusStacks(), 0);
}

TEST_F(LegendaryAffixApplierTest, ArcherPrefixesGoThroughTheLiveArcher) {
    auto* archer = engine::GameObject::Create("Archer")->AddComponent<Archer>();
    A::ApplyAffix(P::ArrowHaste, 5);
    EXPECT_EQ(archer->equippedBowLegendaryPrefix, P::ArrowHaste);
    A::RemoveAffix(P::ArrowHaste, 3);
    EXPECT_EQ(archer->equippedBowLegendaryPrefix, P::ArrowHaste);
    EXPECT_FLOAT_EQ(archer->arrowHasteProcChance, 2);
    A::RemoveAffix(P::ArrowHaste, 2);
    EXPECT_EQ(archer->equippedBowLegendaryPrefix, P::None);

    A::ApplyAffix(P::BurningWounds, 40);
    EXPECT_EQ(archer->itemBurnChanceContributions, (std::vector<float>{0.4f}));
    A::RemoveAffix(P::BurningWounds, 40);
    EXPECT_TRUE(archer->itemBurnChanceContributions.empty());

    A::ApplyAffix(P::EmpoweredBurn, 50);
    A::RemoveAffix(P::EmpoweredBurn, 50);
    EXPECT_FLOAT_EQ(archer->burnDamageMultiplier, 1.0f);

    engine::Destroy(archer->gameObject());
    Frame();
    A::ApplyAffix(P::ArrowHaste, 5);  // no archer: nothing, nothing kept
}

TEST_F(LegendaryAffixApplierTest, WithoutTargetsNothingIsRememberedForLater) {
    A::ApplyAffix(P::TornadoSlow, 20);
    SpellManager* m = MakeSpells();
    EXPECT_EQ(m->tornadoSlowPercent, 0);
    // The field share alone leaves the spell manager out.
    A::ApplyFieldShare(P::TornadoSlow, 20);
    EXPECT_EQ(m->tornadoSlowPercent, 0);
}

// The game's own prefixes: a card shows the value its effect reads, in the effect's
// unit. Counts show as whole numbers without a percent sign and give exactly that many;
// Tornado Lift's range starts where the lift does.
TEST_F(LegendaryAffixApplierTest, TheGamesCountedPrefixesGiveWhatTheirCardsShow) {
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    ASSERT_NE(db, nullptr);
    struct Case {
        P prefix;
        float (*effect)(const SpellManager&);
    };
    const Case cases[] = {
        {P::MeteorOverload, [](const SpellManager& m) { return static_cast<float>(m.GetTotalMeteorCount() - 3); }},
        {P::PiercingArrowEcho, [](const SpellManager& m) { return static_cast<float>(m.piercingArrowExtraArrows); }},
        {P::BoomerangBounces, [](const SpellManager& m) { return static_cast<float>(m.boomerangExtraBounces); }},
        {P::ThornGrowth, [](const SpellManager& m) { return static_cast<float>(m.ThornGrowthBonusStacks()); }},
        {P::TornadoLift, [](const SpellManager& m) { return m.GetTornadoLiftDuration(); }},
    };
    SpellManager* m = MakeSpells();
    for (const Case& c : cases) {
        const LegendaryPrefixData* data = db->GetData(c.prefix);
        ASSERT_NE(data, nullptr) << LegendaryPrefixName(c.prefix);
        const bool counted = c.prefix != P::TornadoLift;
        EXPECT_EQ(data->valueIsInteger, counted) << data->displayName;
        EXPECT_EQ(data->statLineTemplate.find('%'), std::string::npos) << data->displayName << ": not a percent";
        for (float rolled : {data->minValue, data->maxValue}) {
            const float shown = data->valueIsInteger ? std::floor(rolled) : rolled;
            A::ApplyAffix(c.prefix, shown);
            EXPECT_FLOAT_EQ(c.effect(*m), shown) << data->displayName << " at " << rolled;
            A::RemoveAffix(c.prefix, shown);
        }
    }
}

}  // namespace
