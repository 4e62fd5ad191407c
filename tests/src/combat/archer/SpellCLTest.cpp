/*
 * Spawns chain lightning links from the pooled template, arms them on enemies that stand still,
 * and steps the field while they strike and hand on to successors. Each link is armed with 100
 * damage, so a share of 0.15 reads as 15 lost health per strike. Results come from enemy health,
 * the damage meter, the links' own fields and the pool's counts. The eternal run modifier is
 * static state that changes both share and chain length, so the fixture resets it after each test.
 */
#include "combat/archer/SpellCL.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "combat/archer/ChainLightningTemplate.h"
#include "combat/enemy/EnemyStruck.h"
#include "eternal/EternalRunModifierService.h"
#include "src/combat/spells/SpellActorsTestSupport.h"
#include "src/eternal/EternalTestRun.h"

using engine::Vector3;

namespace {

class ChainLink : public spellfxtest::SpellActors {
protected:
    void TearDown() override {
        // Without this a Zeus run begun in one test would carry over, and the next would see
        // strikes of 10 instead of 15.
        EternalRunModifierService::Reset();
        SpellActors::TearDown();
    }

    // A missing jump count leaves the template's own in force, while a given one replaces it. The
    // link belongs to the pool, so the returned pointer describes this chain only until the link
    // goes back.
    static SpellCL* Link(EnemyBody* at, std::optional<int> jumps, double damage = 100) {
        engine::GameObject* g = Spawn(chainlightning::ChainLightningTemplate(), at->transform().position());
        auto* link = g->GetComponent<SpellCL>();
        link->Arm(&at->transform(), jumps, damage, "Chain Lightning", std::nullopt);
        return link;
    }
    // Links out of the pool now (struck ones linger until their return).
    static std::vector<SpellCL*> LiveLinks() {
        std::vector<SpellCL*> out;
        for (SpellCL* l : engine::FindObjectsOfType<SpellCL>())
            if (l->gameObject()->activeInHierarchy()) out.push_back(l);
        return out;
    }
    // Enemies with no loss are skipped, not failed. A second strike on the same enemy would show
    // as 30 against an expected 15, so a clean count of n means n different enemies struck once
    // each.
    static int Struck(const std::vector<EnemyBody*>& es, double each) {
        int n = 0;
        for (EnemyBody* e : es) {
            if (Taken(e) == 0) continue;
            EXPECT_NEAR(Taken(e), each, 1e-4) << "every strike deals the same share";
            ++n;
        }
        return n;
    }
    static void Zeus(bool on) {
        if (on) eternaltest::BeginModifierRun(EternalRunModifierId::ZeusLightning);
        else eternaltest::EndModifierRun();
    }
};

TEST_F(ChainLink, TheShareOfEachStrikeFollowsTheEternalStatAndZeusLightning) {
    struct Case {
        bool zeus;
        float stat;
        float fraction;
    };
    // Zeus's Lightning runs in the eternal slot, where the eternal stats count nothing.
    for (const Case& k : {Case{false, 0, 0.15f}, Case{false, 0.05f, 0.20f}, Case{true, 0, 0.10f}, Case{true, 0.05f, 0.10f},
                          Case{false, -1, 0}}) {
        SCOPED_TRACE(::testing::Message() << "zeus " << k.zeus << " stat " << k.stat);
        // Set in both directions each round, because the last case needs the run of the two before
        // it ended.
        Zeus(k.zeus);
        // The stat adds to the base: 0.15 + 0.05 = 0.20. Under Zeus the share stays 0.10 with or
        // without it. A stat of -1 would give -0.85, and the share stops at 0.
        eternalStats->SetStatValue("chain_lightning_damage", k.stat);
        const ChainLightningConfig c = EternalRunModifierService::GetChainLightningConfig();
        EXPECT_NEAR(c.DamageFraction, k.fraction, 1e-6);
        EXPECT_EQ(c.NeverEnding, k.zeus);
    }
}

TEST_F(ChainLink, FiveJumpsAmongSixEnemiesInReachStrikeFiveOfThemOnceEach) {
    std::vector<EnemyBody*> es;
    for (int i = 0; i < 6; ++i) {
        const Vector3 p{0.3f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2), 0};
        es.push_back(At(Still(p), p));
    }
    Link(es[0], std::nullopt);  // the template's five, no extra chains
    Run(2);
    EXPECT_EQ(Struck(es, 15), 5);
    // Five strikes of 15 make 75, so the sixth enemy adds nothing to the meter either.
    EXPECT_NEAR(meter->TotalFor("Chain Lightning").ToDouble(), 75, 1e-4);
    EXPECT_TRUE(LiveLinks().empty()) << "every link went back";
    EXPECT_EQ(poolManager->FreeCountOf("ChainLightning"), poolManager->CountOf("ChainLightning"));
}

TEST_F(ChainLink, OneJumpStrikesOnceAndHandsOnNothing) {
    std::vector<EnemyBody*> es{At(Still({0, 0, 0}), {0, 0, 0}), At(Still({1, 0, 0}), {1, 0, 0})};
    SpellCL* link = Link(es[0], 1);
    // Long enough for the strike but short of the link's return, so its fields can still be read
    // below.
    Run(0.2f);
    EXPECT_EQ(Struck(es, 15), 1);
    EXPECT_EQ(link->jumpsRemaining, 0);
    EXPECT_EQ(LiveLinks().size(), 1u) << "only the struck link, waiting for its return";
    Run(1);
    EXPECT_TRUE(LiveLinks().empty());
}

TEST_F(ChainLink, OfTwoEnteringInOneStepOnlyTheFirstIsStruck) {
    std::vector<EnemyBody*> es{At(Still({0.2f, 0, 0}), {0.2f, 0, 0}), At(Still({-0.2f, 0, 0}), {-0.2f, 0, 0})};
    engine::GameObject* g = Spawn(chainlightning::ChainLightningTemplate(), {0, 0, 0});
    // Armed on nobody, midway between two enemies 0.2 to either side, so both meet it in the same
    // step.
    g->GetComponent<SpellCL>()->Arm(nullptr, 1, 100, "Chain Lightning", std::nullopt);
    Run(0.3f);
    EXPECT_EQ(Struck(es, 15), 1);
}

TEST_F(ChainLink, AnEnemyStruckAMomentAgoIsPassedOverAndALinkWithNobodyEndsWithItsAnimation) {
    EnemyBody* e = At(Still({0, 0, 0}), {0, 0, 0});
    // The marker alone makes the enemy count as just struck, though it has lost no health, which
    // leaves the link nobody to strike.
    auto* marker = Spawn(chainlightning::EnemyStruckTemplate(), {0, 0, 0})->GetComponent<EnemyStruck>();
    marker->Arm(&e->transform());
    SpellCL* link = Link(e, 3);
    Run(0.15f);
    EXPECT_TRUE(link->gameObject()->activeSelf());
    Run(0.2f);  // past the 0.25 s flash
    EXPECT_FALSE(link->gameObject()->activeSelf());
    EXPECT_EQ(Taken(e), 0);

    Run(0.2f);  // the marker is gone: the enemy can be struck again
    EXPECT_FALSE(marker->gameObject()->activeSelf());
    Link(e, 1);
    Run(0.2f);
    EXPECT_NEAR(Taken(e), 15, 1e-4);
}

TEST_F(ChainLink, UnderZeusLightningNoJumpsStillStrikeAndEverySuccessorKeepsTheCount) {
    Zeus(true);
    // If this stat counted, strikes would deal 20; the 10 expected below shows it is ignored.
    eternalStats->SetStatValue("chain_lightning_damage", 0.05f);
    std::vector<EnemyBody*> es{At(Still({0, 0, 0}), {0, 0, 0}), At(Still({1, 0, 0}), {1, 0, 0}),
                               At(Still({2, 0, 0}), {2, 0, 0})};
    SpellCL* first = Link(es[0], 0);
    EXPECT_EQ(first->jumpsRemaining, 1) << "a never-ending chain has at least one jump";
    std::vector<int> counts;
    for (int i = 0; i < 30; ++i) {
        Frame();
        for (SpellCL* l : LiveLinks())
            if (l->armed && l->singleSpawns == 1) counts.push_back(l->jumpsRemaining);
    }
    EXPECT_EQ(Struck(es, 10), 3) << "0.10 each (no eternal stat in the eternal slot), the chain runs on";
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(counts.empty());
    for (int c : counts) EXPECT_EQ(c, 1);
}

TEST_F(ChainLink, TheNextLinkStartsAtTheStruckEnemyUnderTheFieldsWorld) {
    std::vector<EnemyBody*> es{At(Still({0, 0, 0}), {0, 0, 0}), At(Still({1.5f, 0.5f, 0}), {1.5f, 0.5f, 0})};
    SpellCL* first = Link(es[0], 2);
    SpellCL* next = nullptr;
    // Stops at the first frame that shows a second armed link, so its position is compared as
    // close to its start as possible.
    for (int i = 0; i < 20 && !next; ++i) {
        Frame();
        for (SpellCL* l : LiveLinks())
            if (l != first && l->armed) next = l;
    }
    ASSERT_NE(next, nullptr);
    ASSERT_NE(first->endObject.get(), nullptr);
    EXPECT_EQ(next->transform().parent(), &worldRoot->transform());
    const Vector3 struck = first->endObject->transform().position();
    EXPECT_NEAR(next->transform().position().x, struck.x, 1e-2);
    EXPECT_NEAR(next->transform().position().y, struck.y, 1e-2);
    EXPECT_NEAR(next->startPosition.x, struck.x, 1e-2);
    EXPECT_EQ(next->jumpsRemaining, 1);
}

}  // namespace
