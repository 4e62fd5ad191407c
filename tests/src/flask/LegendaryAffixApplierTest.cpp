/*
 * Checks how legendary affixes, put on and taken off per wearer, reach the spell manager's worn
 * totals and the archer's stats. A contribution belongs to a wearer and a prefix: applying it
 * again restates it, and removing it takes all of it off whatever number is passed. Depending on
 * the prefix, the wearers' values are summed, counted as on or off, or reduced to the largest. The
 * values are kept apart from both bodies, so they can be applied before a spell manager or archer
 * exists. Spell totals are read straight after a change, while the archer's stat fields are read
 * after SyncStats or a frame.
 */
#include "flask/LegendaryAffixApplier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/archer/Archer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "spells/SpellManagerBody.h"
#include "support/EngineFixture.h"
#include "support/LedgerReads.h"

namespace {

using P = LegendaryPrefix;
using A = LegendaryAffixApplier;

// Gives each test a fresh engine with the subsystems registered. Spell managers and archers are
// left to the tests, because some apply affixes before one exists.
class LegendaryAffixApplierTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Runs after the base set-up, since registration needs the engine to be there, and before
        // a test creates a component.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    static SpellManagerBody* MakeSpells() {
        return engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    }
};

TEST_F(LegendaryAffixApplierTest, SpellManagerTotalsAddUpOverWearersAndAWearerComesOffWhole) {
    SpellManagerBody* m = MakeSpells();
    A::ApplyAffix(1, P::BoomerangBounces, 2);
    A::ApplyAffix(2, P::BoomerangBounces, 3);
    EXPECT_EQ(m->WornPrefixTotals().boomerangExtraBounces, 5);
    A::ApplyAffix(1, P::BoomerangBounces, 2);  // restated, not added
    EXPECT_EQ(m->WornPrefixTotals().boomerangExtraBounces, 5);
    // Wearer 1 holds 2 and is asked to give back 7. Plain subtraction would give 5 - 7 = -2, but
    // the total becomes wearer 2's own 3.
    A::RemoveAffix(1, P::BoomerangBounces, 7);  // the wearer's whole value, whatever the number
    EXPECT_EQ(m->WornPrefixTotals().boomerangExtraBounces, 3);

    // Count prefixes drop the fraction: 2.9 gives 2 extra arrows, not 3.
    A::ApplyAffix(1, P::PiercingArrowEcho, 2.9f);
    EXPECT_EQ(m->WornPrefixTotals().piercingArrowExtraArrows, 2);

    A::ApplyAffix(1, P::MeteorOverload, 3);
    // Asking for more than was worn must end at 0, not at 3 - 4 = -1.
    A::RemoveAffix(1, P::MeteorOverload, 4);
    EXPECT_EQ(m->WornPrefixTotals().meteorOverloadBonus, 0);

    // This prefix is given in percent and kept as a fraction, 25 becoming 0.25. The snare's
    // seconds and the tornado's percent below are kept as given.
    A::ApplyAffix(1, P::BiggerCrater, 25);
    EXPECT_FLOAT_EQ(m->WornPrefixTotals().biggerCraterBonus, 0.25f);
    A::ApplyAffix(1, P::FireTrapSnare, 1.5f);
    A::ApplyAffix(1, P::TornadoSlow, 20);
    EXPECT_FLOAT_EQ(m->WornPrefixTotals().fireTrapSnareDuration, 1.5f);
    EXPECT_FLOAT_EQ(m->WornPrefixTotals().tornadoSlowPercent, 20);

    // These two calls have no total to check: they show that a prefix without an effect is
    // accepted quietly.
    A::ApplyAffix(1, P::None, 5);
    A::ApplyAffix(1, static_cast<P>(99), 5);  // outside the enumeration: nothing
}

TEST_F(LegendaryAffixApplierTest, CountedAndLargestWearersSurviveOneRemoval) {
    SpellManagerBody* m = MakeSpells();
    // Two wearers of each: taking one off keeps the other's effect.
    for (uint64_t wearer : {1u, 2u}) {
        A::ApplyAffix(wearer, P::LightningFork, 1);
        A::ApplyAffix(wearer, P::BoomerangBurnChance, 1);
    }
    // On and off effects must not be a single shared flag, or the first removal would switch them
    // off for wearer 2 as well.
    A::RemoveAffix(1, P::LightningFork, 1);
    A::RemoveAffix(1, P::BoomerangBurnChance, 1);
    EXPECT_TRUE(m->WornPrefixTotals().lightningForkOnHit);
    EXPECT_TRUE(m->WornPrefixTotals().boomerangCanApplyBurn);
    A::RemoveAffix(2, P::LightningFork, 1);
    A::RemoveAffix(2, P::BoomerangBurnChance, 1);
    // If this extra removal drove a count to -1, the next wearer would bring it back to 0 and get
    // no effect.
    A::RemoveAffix(2, P::BoomerangBurnChance, 1);  // one too many stays at none
    EXPECT_FALSE(m->WornPrefixTotals().lightningForkOnHit);
    EXPECT_FALSE(m->WornPrefixTotals().boomerangCanApplyBurn);

    // Thorn growth is the largest worn value, 2.5 rounding to 2.
    A::ApplyAffix(1, P::ThornGrowth, 2.5f);
    A::ApplyAffix(2, P::ThornGrowth, 3);
    EXPECT_EQ(m->WornPrefixTotals().thornGrowthBonusStacks, 3);
    // With the largest value gone the next largest has to be found again, so each wearer's value
    // must be kept, not just the current maximum.
    A::RemoveAffix(2, P::ThornGrowth, 3);
    EXPECT_EQ(m->WornPrefixTotals().thornGrowthBonusStacks, 2);
    A::RemoveAffix(1, P::ThornGrowth, 2.5f);
    EXPECT_EQ(m->WornPrefixTotals().thornGrowthBonusStacks, 0);
}

// The bow's prefix is read right after each change, but arrowHasteProcChance needs SyncStats
// first.
TEST_F(LegendaryAffixApplierTest, ArcherPrefixesAreEachWearersRowsAndOutliveTheArcher) {
    auto* archer = engine::GameObject::Create("Archer")->AddComponent<Archer>();
    A::ApplyAffix(1, P::ArrowHaste, 5);
    A::ApplyAffix(2, P::ArrowHaste, 2);
    EXPECT_EQ(archer->EquippedBowLegendaryPrefix(), P::ArrowHaste);
    // Wearer 1 put on 5 and is asked for 3. All 5 go, leaving wearer 2's 2; subtracting the number
    // would leave 4.
    A::RemoveAffix(1, P::ArrowHaste, 3);  // the wearer's whole value comes off, whatever the number
    archer->SyncStats();
    EXPECT_EQ(archer->EquippedBowLegendaryPrefix(), P::ArrowHaste);
    EXPECT_FLOAT_EQ(archer->arrowHasteProcChance, 2);
    A::RemoveAffix(2, P::ArrowHaste, 2);
    EXPECT_EQ(archer->EquippedBowLegendaryPrefix(), P::None);

    A::ApplyAffix(1, P::BurningWounds, 40);
    // Burn chance is summed in the ledger as a fraction, so 40 percent reads 0.4.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::BurnChance, SourceKind::LegendaryAffixes), 0.4f);
    A::RemoveAffix(1, P::BurningWounds, 40);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::BurnChance, SourceKind::LegendaryAffixes), 0);

    A::ApplyAffix(1, P::EmpoweredBurn, 50);
    A::RemoveAffix(1, P::EmpoweredBurn, 50);
    archer->SyncStats();
    // A multiplier's neutral value is 1, so taking the affix off must return it there and not to
    // 0.
    EXPECT_FLOAT_EQ(archer->burnDamageMultiplier, 1.0f);

    // Worn while no archer lives: the next archer reads it.
    engine::Destroy(archer->gameObject());
    // The frame lets the destroy finish, so the affix below is applied with no archer alive.
    Frame();
    A::ApplyAffix(1, P::ArrowHaste, 5);
    auto* next = engine::GameObject::Create("Archer")->AddComponent<Archer>();
    Frame();
    // Exactly 5: the earlier wearers' rows were all taken off, and nothing of the first archer's
    // stats is carried over.
    EXPECT_FLOAT_EQ(next->arrowHasteProcChance, 5);
}

// The spell manager is created after the affix and is told nothing, so it has to read the stored
// value by itself.
TEST_F(LegendaryAffixApplierTest, WornWhileNoSpellManagerLivesTheNextOneReadsIt) {
    A::ApplyAffix(1, P::TornadoSlow, 20);
    SpellManagerBody* m = MakeSpells();
    EXPECT_EQ(m->GetEffectiveTornadoSlowPercent(), 20);
}

// The game's own prefixes: a card shows the value its effect reads, in the effect's
// unit. Counts show as whole numbers without a percent sign and give exactly that many;
// Tornado Lift's range starts where the lift does.
TEST_F(LegendaryAffixApplierTest, TheGamesCountedPrefixesGiveWhatTheirCardsShow) {
    // The path must be set before the database is first asked for, because this test checks the
    // real card data.
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    ASSERT_NE(db, nullptr);
    struct Case {
        P prefix;
        float (*effect)(const SpellManagerBody&);
    };
    // Each reader returns what the effect adds. Meteors are read as a total count, so the base of
    // 3 is subtracted first.
    const Case cases[] = {
        {P::MeteorOverload, [](const SpellManagerBody& m) { return static_cast<float>(m.GetTotalMeteorCount() - 3); }},
        {P::PiercingArrowEcho, [](const SpellManagerBody& m) { return static_cast<float>(m.WornPrefixTotals().piercingArrowExtraArrows); }},
        {P::BoomerangBounces, [](const SpellManagerBody& m) { return static_cast<float>(m.WornPrefixTotals().boomerangExtraBounces); }},
        {P::ThornGrowth, [](const SpellManagerBody& m) { return static_cast<float>(m.WornPrefixTotals().thornGrowthBonusStacks); }},
        {P::TornadoLift, [](const SpellManagerBody& m) { return m.GetTornadoLiftDuration(); }},
    };
    SpellManagerBody* m = MakeSpells();
    for (const Case& c : cases) {
        const LegendaryPrefixData* data = db->GetData(c.prefix);
        ASSERT_NE(data, nullptr) << LegendaryPrefixName(c.prefix);
        // Tornado Lift is a duration and may have a fraction; the other four prefixes are counts.
        const bool counted = c.prefix != P::TornadoLift;
        EXPECT_EQ(data->valueIsInteger, counted) << data->displayName;
        EXPECT_EQ(data->statLineTemplate.find('%'), std::string::npos) << data->displayName << ": not a percent";
        // Both ends of the range are tried. A count is floored as the card shows it, so a roll of
        // 2.7 would be shown, applied and expected as 2.
        for (float rolled : {data->minValue, data->maxValue}) {
            const float shown = data->valueIsInteger ? std::floor(rolled) : rolled;
            A::ApplyAffix(1, c.prefix, shown);
            EXPECT_FLOAT_EQ(c.effect(*m), shown) << data->displayName << " at " << rolled;
            A::RemoveAffix(1, c.prefix, shown);
        }
    }
}

}  // namespace
