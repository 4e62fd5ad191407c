// Lightning and its chain in the real game scene, against walking enemies: the
// player's cast, the fork into a chain, and a pet's strike with a relay point. Then the
// strike rules on a host the test sets: the pets' level and damage, the chain's launch.
#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "cards/LegendaryPrefix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/archer/SpellCL.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/feedback/DamageMeterManager.h"
#include "combat/spells/LightningController.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Screen.h"
#include "run/EnemySpawnerBody.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellLightning.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellPrefixTotals.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/spells/SpellFightFixture.h"
#include "support/EngineFixture.h"

namespace {

// Stands in for a pet behaviour: it asks the spell manager for a strike at an enemy
// of its choice, strictly, from a point above the field after a pause.
class FakePetCaller final : public engine::Behaviour<FakePetCaller> {
public:
    engine::Vector3 relay{0, 4, 0};
    float pause = 0.4f;
    bool retarget = false;
    // Returns false when no spell manager is running. A null enemy is passed on as a null target,
    // so the manager decides what becomes of it.
    bool Strike(EnemyMovement* e) {
        SpellManagerBody* m = SpellManagerBody::Running();
        return m && m->TryCastExternalLightningAtTarget(e ? &e->transform() : nullptr, 1, true, 1.0f, relay, pause, retarget);
    }
};

class LightningInTheFight : public spellfight::FightAtWorldFive {
protected:
    // The base fixture has to finish first, as the archer, the spawner and the scene used here
    // come from it. Each test then starts with at least four walkers, no automatic casts and a
    // castle with enough health to outlast the wait.
    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function, so without this
        // wrapper the lines below would run on a half-built scene.
        ASSERT_NO_FATAL_FAILURE(FightAtWorldFive::SetUp());
        Archer::Instance->SetEnabled(false);  // only the spells hurt; the archer still aims them
        if (auto* autoCast = engine::FindObjectOfType<AutoCastManager>(true)) autoCast->SetAutoCastingState(false, true);
        LifeManager* castle = spawner->SceneRefs().lifeManager.get();
        castle->maxHealth = castle->currentHealth = engine::BigDouble(1, 12);
        // Waits at most 2400 frames and stops as soon as four enemies walk; the assertion after it
        // tells a timeout from success.
        for (int i = 0; i < 60 * 40 && Walking().size() < 4; ++i) Frame();
        ASSERT_GE(Walking().size(), 4u);
    }
    static std::vector<EnemyMovement*> Walking() {
        std::vector<EnemyMovement*> live;
        EnemyRegistry::GetActiveEnemies(&live, true);
        return live;
    }
    // Counts only links active in the hierarchy, so a link object that still exists but is
    // switched off does not look like a running chain.
    static int LiveLinks() {
        int n = 0;
        for (SpellCL* l : engine::FindObjectsOfType<SpellCL>()) n += l->gameObject()->activeInHierarchy() ? 1 : 0;
        return n;
    }
    // Walkers in the strike's reach of the archer, kept alive through the test.
    std::vector<EnemyMovement*> InReach() {
        std::vector<EnemyMovement*> out;
        const float x = Archer::Instance->transform().position().x;
        for (EnemyMovement* e : Walking()) {
            // Health is refilled for every walker before the distance is tested, so a call also
            // heals those out of reach. Take any health baseline after this call, not before it.
            e->currentHealth = engine::BigDouble(1, 9);
            // Only the horizontal distance counts, and exactly 2.5 is still in reach.
            if (std::fabs(e->transform().position().x - x) <= 2.5f) out.push_back(e);
        }
        return out;
    }
};

// Watches the damage meter for the strike and the active link objects for the chain, since both
// effects are gone again by the end of the run.
TEST_F(LightningInTheFight, ACastStrikesAWalkerAndTheForkChainsOnToTheOthers) {
    DamageMeterManager* meter = DamageMeterManager::Instance;
    ASSERT_NE(meter, nullptr);
    Ready("Lightning", 0);
    // The prefix value has to be stored before the stats are synced, because the sync is what
    // brings it to the manager ahead of the cast.
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::LightningFork), 1);  // worn
    m->SyncStats();
    // The meter may already hold a total, so a hit is judged as growth over this reading and not
    // as a value above zero.
    const engine::BigDouble before = meter->TotalFor("Lightning");
    m->CastEquippedSpell(0);
    // Both flags latch: once seen they stay true, although the links are expected to be gone when
    // the loop ends after 120 frames.
    bool struck = false, chained = false;
    for (int i = 0; i < 60 * 2; ++i) {
        Frame();
        struck = struck || before < meter->TotalFor("Lightning");
        chained = chained || LiveLinks() > 0;
    }
    EXPECT_TRUE(struck);
    EXPECT_TRUE(chained);
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::LightningStrike).empty()) << "the strike ended and left the list";
    EXPECT_EQ(LiveLinks(), 0) << "the chain ran out";
}

// Covers three outcomes of a pet's strike in one fight: a delayed hit on the chosen enemy, a hit
// on another when the chosen one dies first, and a refusal for a target too far away.
TEST_F(LightningInTheFight, APetStrikeWaitsAtItsRelayPointThenHitsItsEnemyOrAnotherWhenAsked) {
    auto* pet = engine::GameObject::Create("Pet")->AddComponent<FakePetCaller>();
    std::vector<EnemyMovement*> near = InReach();
    // How near the walkers get depends on the running fight, so too few in reach skips the test
    // and does not fail it.
    if (near.size() < 2) GTEST_SKIP() << "the walkers did not come close enough";
    EnemyMovement* chosen = near[0];
    const engine::BigDouble full = chosen->currentHealth;
    ASSERT_TRUE(pet->Strike(chosen));
    // The pause is 0.4 seconds. At sixty frames a second that is 24 frames, so 6 frames fall well
    // inside it, and the 30 that follow carry the strike past its end.
    Frames(6);  // inside the pause: nothing has fallen yet
    EXPECT_EQ(chosen->currentHealth, full);
    Frames(30);
    EXPECT_LT(chosen->currentHealth, full);

    // The chosen enemy dies during the pause: with retargeting another one is hit.
    pet->retarget = true;
    // Picks the walkers again, since they have moved, and refills their health after the first
    // strike.
    near = InReach();
    ASSERT_GE(near.size(), 2u);
    std::vector<engine::BigDouble> health;
    // These readings are taken after the refill and before the strike, so any drop comes from what
    // follows. They share their index with the walker list.
    for (EnemyMovement* e : near) health.push_back(e->currentHealth);
    ASSERT_TRUE(pet->Strike(near[0]));
    // The damage is one power of ten above the health just given, so the chosen enemy dies while
    // the strike still waits at its relay point.
    near[0]->TakeDamage(engine::BigDouble(1, 10), "Test");
    Frames(36);
    bool other = false;
    // Starts at 1 because entry 0 is the enemy that was killed by hand; its lost health would
    // prove nothing.
    for (size_t i = 1; i < near.size(); ++i) other = other || near[i]->currentHealth < health[i];
    EXPECT_TRUE(other);

    // A strict strike at an enemy out of reach is refused up front.
    engine::GameObject* far = engine::GameObject::Create("Far");
    far->transform().SetPosition({Archer::Instance->transform().position().x + 40, 0, 0});
    // The list size is compared before and after, so a refusal must also leave no strike object
    // registered, not just return false.
    const size_t strikes = m->Tracked(SpellManager::FieldKind::LightningStrike).size();
    EXPECT_FALSE(m->TryCastExternalLightningAtTarget(&far->transform(), 1, true, 1.0f));
    EXPECT_EQ(m->Tracked(SpellManager::FieldKind::LightningStrike).size(), strikes);
}

// A pet asks about the enemies a strike would reach: the range of the strike's own
// template, held to at least 0.1.
TEST_F(LightningInTheFight, PetsAskWithTheStrikesOwnSearchRange) {
    const SpellRef lightning = m->GetSpellByName("Lightning");
    ASSERT_TRUE(lightning && lightning->spellTemplate);
    auto* strike = lightning->spellTemplate->GetComponent<LightningController>();
    ASSERT_NE(strike, nullptr);
    // The component belongs to the spell's template and not to a copy, so edits to it outlive this
    // test. The designed value is kept here and put back at the end.
    const float designed = strike->searchRange;
    EXPECT_FLOAT_EQ(m->GetLightningSearchRange(9), designed) << "the field's data, not the caller's fallback";
    // 2.5 comes back unchanged, while 0 is raised to 0.1. The argument 3 must show up in neither
    // result.
    for (float set : {2.5f, 0.0f}) {
        strike->searchRange = set;
        EXPECT_FLOAT_EQ(m->GetLightningSearchRange(3), std::max(set, 0.1f)) << set;
    }
    strike->searchRange = designed;
}

// With VELLISK_SHOT_DIR set: a strike and its chain live on the field, at two sizes.
TEST_F(LightningInTheFight, ScreenshotsOfTheLightning) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    if (!keep) GTEST_SKIP() << "VELLISK_SHOT_DIR not set";
    Ready("Lightning", 0);
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::LightningFork), 1);  // worn
    m->SyncStats();
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        // Called for its side effect alone: it refills the walkers' health so that they survive to
        // be drawn, and the returned list is dropped.
        InReach();
        // Without this the second size could find the spell still on cooldown from the first cast
        // and show an empty field.
        m->ResetAllCooldowns();
        m->CastEquippedSpell(0);
        // A few frames let the strike and its links appear; the 90 frames after the picture let
        // them run out before the next size.
        Frames(5);
        std::string err;
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i49a-lightning-" + std::to_string(w) + ".png", w, h, &err))
            << err;
        Frames(90);
    }
}


// --- the rules on a host the test sets ---------------------------------------------------------

class ChainRecorder final : public engine::Behaviour<ChainRecorder>, public SpellEffect {
public:
    // The list is static, so the test can read a launch without holding the object that received
    // it. It outlives each test, which is why the fixture's set-up clears it.
    static inline std::vector<SpellEffectLaunch> seen;
    void Launch(const SpellEffectLaunch& l) override { seen.push_back(l); }
};

// Answers the strike rules from public fields, so a test sets up a case by assigning values and
// needs no spell manager or scene. Lookups compare names and return null when nothing is set,
// which is how the cases without a spell or an owned copy are made.
class FakeLightningHost : public SpellLightning::Host {
public:
    SpellRef lightning;
    SpellInstanceRef owned;
    SpellPrefixTotals prefixes;
    engine::GameObject* link = nullptr;
    int baseChains = 0, extraChains = 0, baseCharges = 1;
    SpellRef GetSpellByName(std::string_view name) const override {
        return lightning && lightning->spellName == name ? lightning : nullptr;
    }
    SpellInstanceRef FindInstanceByName(std::string_view name) const override {
        return owned && owned->Name() == name ? owned : nullptr;
    }
    // A fixed amount, whatever the instance, keeps level and prefixes out of the damage passed to
    // a launch.
    engine::BigDouble CalculateFinalSpellDamage(const SpellInstance&) const override { return engine::BigDouble(50.0); }
    SpellEffectLaunch MakeLaunch(const SpellInstanceRef& instance) const override {
        SpellEffectLaunch l;
        l.instance = instance;
        return l;
    }
    int GetBaseMaxChargesForSpellInstance(const SpellInstance*) const override { return baseCharges; }
    int GetBaseChainLightningAmount() const override { return baseChains; }
    int GetTotalChainLightningExtraChains() const override { return extraChains; }
    const SpellPrefixTotals& CastPrefixes() const override { return prefixes; }
    engine::GameObject* ChainLinkTemplate() const override { return link; }
    // Tracking is left empty: the rules tested on this host are read from return values and
    // recorded launches.
    void Register(SpellManager::FieldKind, engine::GameObject*) override {}
    void Unregister(SpellManager::FieldKind, engine::GameObject*) override {}
};

class SpellLightningRules : public vtest::EngineTest {
protected:
    FakeLightningHost host;
    void SetUp() override {
        EngineTest::SetUp();
        ChainRecorder::seen.clear();
        host.lightning = std::make_shared<Spell>();
        host.lightning->spellName = "Lightning";
        // A base of 100 with 10 more per level above the first makes each expected percent
        // readable as a level: 120 is level 3 and 160 is level 7.
        host.lightning->baseDamagePercent = 100;
        host.lightning->levelDamageBonusPercent = 10;
    }
};

// An owned copy of level 1 or more wins even over a higher fallback, as in the last row, where 1
// beats 9 and gives 100. A copy at level 0 counts as not owned, so fallback 3 gives 100 + 2 * 10 =
// 120. With no copy, fallback 0 is raised to level 1.
TEST_F(SpellLightningRules, APetStrikeTakesTheOwnedLevelElseItsOwnAtLeastOne) {
    struct Case {
        int ownedLevel;  // -1: no copy
        int fallback;
        float percent;
    } cases[] = {{-1, 0, 100}, {-1, 3, 120}, {0, 3, 120}, {7, 2, 160}, {1, 9, 100}};
    for (const Case& c : cases) {
        host.owned = c.ownedLevel < 0 ? nullptr : std::make_shared<SpellInstance>(host.lightning, 0, c.ownedLevel, 4);
        EXPECT_FLOAT_EQ(SpellLightning::ExternalBaseDamagePercent(host, c.fallback), c.percent)
            << c.ownedLevel << "/" << c.fallback;
    }
    // The owned copy of the last row, at level 1, is still set and shares this spell, so the raw
    // result would be -50 and is held at 0.
    host.lightning->baseDamagePercent = -50;
    EXPECT_FLOAT_EQ(SpellLightning::ExternalBaseDamagePercent(host, 1), 0) << "never below nothing";
    host.lightning = nullptr;
    EXPECT_FLOAT_EQ(SpellLightning::ExternalBaseDamagePercent(host, 5), 0);
    EXPECT_FALSE(SpellLightning::TryCastExternal(host, nullptr, 5, false, 1)) << "no Lightning in the catalogue";
}

// The requested level 0 is raised to 1. Current and maximum charges both come from the host's base
// count, and the cooldown starts at zero, so the copy is ready at once. A null spell gives a null
// copy.
TEST_F(SpellLightningRules, APetsCopyIsAtLeastLevelOneAndFullOfTheBaseCharges) {
    host.baseCharges = 3;
    SpellInstanceRef copy = SpellLightning::TransientCopy(host, host.lightning, 0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->level, 1);
    EXPECT_EQ(copy->maxCharges, 3);
    EXPECT_EQ(copy->currentCharges, 3);
    EXPECT_FLOAT_EQ(copy->currentCooldown, 0);
    EXPECT_EQ(SpellLightning::TransientCopy(host, nullptr, 4), nullptr);
}

// Walks through the conditions one at a time: fork not worn, no impact transform, all present,
// then no link template. The recorder must gain an entry only in the third step.
TEST_F(SpellLightningRules, TheChainForksOnlyWhileWornAndJumpsTheBasePlusTheExtraChains) {
    host.link = engine::GameObject::CreateTemplate("ChainLink");
    host.link->AddComponent<ChainRecorder>();
    host.baseChains = 2;
    host.extraChains = 3;
    engine::Transform* start = &engine::GameObject::Create("Hit")->transform();
    start->SetPosition({1, 2, 0});

    SpellLightning::TriggerChainFrom(host, start, engine::BigDouble(40.0), nullptr);
    EXPECT_TRUE(ChainRecorder::seen.empty()) << "the fork is not worn";

    host.prefixes.lightningForkOnHit = true;
    SpellLightning::TriggerChainFrom(host, nullptr, engine::BigDouble(40.0), nullptr);
    EXPECT_TRUE(ChainRecorder::seen.empty()) << "no impact to fork from";
    SpellLightning::TriggerChainFrom(host, start, engine::BigDouble(40.0), nullptr);
    ASSERT_EQ(ChainRecorder::seen.size(), 1u);
    const SpellEffectLaunch& l = ChainRecorder::seen[0];
    // 2 base chains plus 3 extra ones.
    EXPECT_EQ(l.total, 5);
    EXPECT_EQ(l.sourceId, "Lightning") << "a chain without a source copy still names Lightning";
    EXPECT_EQ(l.damage, engine::BigDouble(40.0));
    EXPECT_EQ(l.target.get(), start);
    // The launch starts at the position of the transform that was hit, set to x = 1 above, while
    // the same transform is also passed as the target.
    EXPECT_FLOAT_EQ(l.origin.x, 1);

    host.link = nullptr;
    SpellLightning::TriggerChainFrom(host, start, engine::BigDouble(40.0), nullptr);
    // The list keeps the single launch from before, so an unchanged size of 1 means that nothing
    // was added.
    EXPECT_EQ(ChainRecorder::seen.size(), 1u) << "no link template: nothing more";
}

}  // namespace
