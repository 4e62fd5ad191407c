/*
 * Drives the meteor from cast or direct spawn to its crater and checks what the crater inherits.
 * One test goes through a SpellManagerBody, which decides the count, scale and boss factor. The
 * others spawn the template and call Initialize themselves, with scripted random values where the
 * landing point matters. The trail has a life of its own: it leaves the meteor at the end of the
 * fall and fades before it goes back to its pool.
 */
#include "combat/spells/MeteorSpell.h"

#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "cards/LegendaryPrefix.h"

#include "combat/spells/CraterDamage.h"
#include "combat/spells/FieldEffectTemplates.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector2;
using engine::Vector3;

namespace {

class MeteorTest : public spellfxtest::SpellActors {
protected:
    // A manager that owns the Meteor spell with the meteor's real template.
    SpellManagerBody* Manager() {
        auto* go = engine::GameObject::Create("Spells");
        // Stays inactive until the tuning is set, so the component finds the Meteor spell in its
        // list when the object is switched on.
        go->SetActive(false);
        auto* m = go->AddComponent<SpellManagerBody>();
        auto meteor = std::make_shared<Spell>();
        meteor->spellName = "Meteor";
        meteor->rarity = SpellRarity::Legendary;
        meteor->spellTemplate = spellfx::MeteorTemplate();
        { SpellTuning tuning = m->Tuning(); tuning.spells = {meteor}; m->SetTuning(tuning); }
        go->SetActive(true);
        return m;
    }
    MeteorSpell* Meteor() { return Spawn(spellfx::MeteorTemplate(), {})->GetComponent<MeteorSpell>(); }
    // Filters on IsHot, so a crater that exists but is not hot does not count towards a shower.
    static std::vector<CraterDamage*> HotCraters() {
        std::vector<CraterDamage*> out;
        for (CraterDamage* c : engine::FindObjectsOfType<CraterDamage>())
            if (c->IsHot()) out.push_back(c);
        return out;
    }
};

TEST_F(MeteorTest, AShowerOfThreeLeavesThreeCratersScaledByTheBiggerCraterBonus) {
    SpellManagerBody* m = Manager();
    // The worn 0.5 is a bonus on top of the normal size: it comes out as a crater scale of 1.5.
    // SyncStats has to follow, and both come before the cast.
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::BiggerCrater), 0.5f);  // worn
    m->SyncStats();
    SpellInstanceRef meteor = m->FindInstanceByName("Meteor");
    ASSERT_TRUE(meteor);
    meteor->level = 15;
    m->PerformSpellCast(meteor);
    // With the longest gaps the last impact comes at about 2 * 0.4 + 0.5 = 1.3 s, so 1.5 s covers
    // the whole shower while its craters are still hot.
    Run(1.5f);  // three falls of about half a second, 0.2-0.4 s apart
    const std::vector<CraterDamage*> craters = HotCraters();
    ASSERT_EQ(craters.size(), 3u);
    for (CraterDamage* c : craters) {
        EXPECT_FLOAT_EQ(c->bossDamageMultiplier, 1.15f) << "the level-15 boss factor";
        EXPECT_NEAR(c->transform().localScale().x, 1.5f, 1e-5f);
        EXPECT_EQ(c->sourceId, "Meteor");
        const Vector3 p = c->transform().position();
        EXPECT_GE(p.x, -3.5f - 0.2f);
        EXPECT_LE(p.x, 3.5f + 0.2f);
        EXPECT_GE(p.y, -0.2f) << "within a frame's fall of the shower's rectangle";
        EXPECT_LE(p.y, 2.4f);
    }
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::Meteor).empty()) << "each unregistered at its impact";
}

TEST_F(MeteorTest, OneStartingOnItsImpactPointLandsOnItsFirstFrameAndTheBossFactorIsAtLeastOne) {
    Script({1.0f, 0.0f, 0.0f});  // the start at the reference point, the impact at the rectangle's corner
    MeteorSpell* meteor = Meteor();
    // Start and both corners of the rectangle are (1, 2), so there is no way to go and the
    // direction stays zero instead of being a division by zero. The boss factor goes in as 0.5 and
    // must reach the crater as 1.
    meteor->Initialize(300, "Meteor", std::nullopt, {1, 2}, {1, 2}, {1, 2}, 10, 0.5f);
    EXPECT_EQ(meteor->direction(), Vector3{});
    Frame();
    EXPECT_TRUE(meteor->impactOccurred());
    EXPECT_FALSE(meteor->gameObject()->activeInHierarchy()) << "back in its pool";
    auto* crater = meteor->lastCrater() ? meteor->lastCrater()->GetComponent<CraterDamage>() : nullptr;
    ASSERT_NE(crater, nullptr);
    EXPECT_NEAR(crater->transform().position().x, 1, 1e-5f);
    EXPECT_NEAR(crater->transform().position().y, 2, 1e-5f);
    EXPECT_FLOAT_EQ(crater->bossDamageMultiplier, 1);
    EXPECT_EQ(crater->rarity, SpellRarity::Common) << "a meteor without a rarity hands on Common";
    EXPECT_NEAR(crater->finalDamage.ToDouble(), 300, 1e-9);
}

TEST_F(MeteorTest, AFastMeteorLandsWhereItsStepOvershotAndItsTrailFadesOffIt) {
    Script({1.0f, 0.5f, 0.5f});
    MeteorSpell* meteor = Meteor();
    // The two scripted halves pick the middle of the rectangle from (-1, 0) to (1, 2), which is
    // the target (0, 1).
    meteor->Initialize(100, "Meteor", SpellRarity::Legendary, {0, 6}, {-1, 0}, {1, 2}, 1000, 1);
    EXPECT_EQ(meteor->targetPoint(), (Vector3{0, 1, 0}));
    // Taken before the frame, because the meteor drops its own pointer when it lands.
    engine::GameObject* trail = meteor->trail();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->transform().parent(), &meteor->transform());
    Frame();
    ASSERT_TRUE(meteor->impactOccurred());
    // The step is about 16.7 units and the target only 5 below the start, so the crater lies far
    // below y = 0: it is placed where the step ended, not pulled back to the target.
    EXPECT_LT(meteor->lastCrater()->transform().position().y, 1 - 1) << "one step of 1000/60 passes the point";
    EXPECT_EQ(meteor->trail(), nullptr) << "forgotten at the impact";
    EXPECT_NE(trail->transform().parent(), &meteor->transform());
    EXPECT_TRUE(trail->activeInHierarchy()) << "still fading";
    Run(1.2f);
    EXPECT_FALSE(trail->activeInHierarchy()) << "back in its pool after the delay";
}

TEST_F(MeteorTest, ClearedMidFallNoCraterIsLeftAndItsTrailIsLetGo) {
    SpellManagerBody* m = Manager();
    MeteorSpell* meteor = Meteor();
    // Spawned without a cast, so it is registered by hand; the clearing below works on tracked
    // objects.
    m->Register(SpellManager::FieldKind::Meteor, meteor->gameObject());
    meteor->Initialize(100, "Meteor", SpellRarity::Legendary, {-4, 6}, {-3.5f, 0}, {3.5f, 2.4f}, 10, 1);
    engine::GameObject* trail = meteor->trail();
    // At speed 10 this is about one unit of fall from y = 6, still well above the rectangle's top
    // at 2.4.
    Run(0.1f);
    m->ClearAllTrackedProjectiles();
    EXPECT_FALSE(meteor->gameObject()->activeInHierarchy());
    ASSERT_NE(trail, nullptr);
    Frame();
    EXPECT_NE(trail->transform().parent(), &meteor->transform()) << "off the pooled meteor by the next frame";
    EXPECT_TRUE(trail->activeInHierarchy());
    // The longest possible fall here, from (-4, 6) to (3.5, 0), is about 9.6 units or 0.96 s. A
    // meteor that had gone on falling would have left its crater by now.
    Run(1.5f);
    EXPECT_TRUE(HotCraters().empty());
    EXPECT_FALSE(trail->activeInHierarchy());
}

}  // namespace
