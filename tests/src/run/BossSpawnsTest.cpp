// Which boss a world gets: on the small field through the spawner, and with a host whose
// answers the test sets, where the draws of the game's random are counted.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "combat/enemy/EnemyBody.h"
#include "engine/core/Screen.h"
#include "eternal/EternalRunModifierService.h"
#include "engine/core/SubtractiveRandom.h"
#include "combat/enemy/EnemyMath.h"
#include "engine/core/Random.h"
#include "run/BossChoice.h"
#include "run/BossRewardTicket.h"
#include "run/BossSpawns.h"
#include "src/run/RunTestField.h"
#include "src/eternal/EternalTestRun.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Spawns bosses through a whole spawner, so a test sees only what ends up on the field.
// BossTemplateOf leads from a spawned boss back to the template it was made from.
class BossSpawnsTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    // A spawned boss is matched by name: its own name begins with its template's. The first match
    // wins, so no template's name may begin with another's. Null when none fits.
    engine::GameObject* BossTemplateOf(const EnemyMovement* e) const {
        // mid stays null until a test makes a mid template, hence the null check in the loop.
        for (auto* t : {bossA, bossB, bossSpecial, mid})
            if (t && e->gameObject()->name().rfind(t->name(), 0) == 0) return t;
        return nullptr;
    }
    engine::GameObject* mid = nullptr;
};

TEST_F(BossSpawnsTest, StandardBossCyclesThroughThePoolByWorld) {
    SpawnerTuning::TemplateList seven;
    for (int i = 0; i < 7; ++i) seven.emplace_back(MakeTemplate("B" + std::to_string(i), true));
    // The index is (world - 1) mod 7: world 1 gives 0, world 7 gives 6, and world 8 wraps round to
    // 0.
    spawnerprobe::TuningOf(spawner).bossPrefabs = seven;
    EXPECT_EQ(BossSpawns::StandardBossForWorld(spawner->Tuning(), 1), seven[0].get());
    EXPECT_EQ(BossSpawns::StandardBossForWorld(spawner->Tuning(), 7), seven[6].get());
    EXPECT_EQ(BossSpawns::StandardBossForWorld(spawner->Tuning(), 8), seven[0].get());
    seven[1] = nullptr;
    // World 2 points at index 1, which has just been emptied, so the answer is 0.
    EXPECT_EQ(BossSpawns::StandardIndexForWorld(2, &seven), 0) << "an empty entry falls back to the first";
}

TEST_F(BossSpawnsTest, SpecialWorldsUseTheirPoolFurtherOut) {
    int spawnedFor = 0;
    auto sub = EnemySpawnerBody::OnBossSpawned().Subscribe([&](int w) { spawnedFor = w; });
    // World 20 is a tenth stage, which takes its boss from the special pool.
    spawner->runPosition.SetWorld(20);
    spawner->SpawnBoss();
    EnemyBody* boss = EnemyBody::Of(spawner->GetCurrentBoss());
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(BossTemplateOf(boss), bossSpecial);
    // Only the distance from the middle is compared, as a single boss may stand on either side.
    // The expected place goes through FitPlaceX too, because a narrow screen can pull 4.69
    // inwards; 1.0 is the width of an unscaled body.
    EXPECT_FLOAT_EQ(std::fabs(boss->transform().position().x), BossSpawns::FitPlaceX(4.69f, 1.0f));
    EXPECT_FLOAT_EQ(boss->transform().position().y, 2.0f);
    EXPECT_EQ(spawnedFor, 20);
    EXPECT_TRUE(spawner->HasProgressBlockingEnemies());
}

// The special boss stands further out (4.69) than the others (3.7) where the screen is wide
// enough; on a tall phone screen each is brought in until tower focus shows all of its body.
TEST_F(BossSpawnsTest, BossesStandWhereTowerFocusShowsAllOfThem) {
    struct Case {
        int w, h;
        float x, body, expected;
    };
    // Tower focus shows 6.9 times width / height to each side. At 720 x 1280 that is 6.9 * 0.5625
    // = 3.88; less half a body (0.7) and a margin of 0.1 it leaves 3.08, so 4.69 is pulled in to
    // there. At 1440 x 1280 the limit is 7.76 - 0.8 = 6.96, beyond 4.69, and the place is kept. A
    // negative x gives the same distance on the left.
    const Case cases[] = {
        {720, 1280, 4.69f, 1.4f, 6.9f * 0.5625f - 0.7f - 0.1f},   // the dragon on a phone
        {1080, 1920, -4.69f, 1.4f, -(6.9f * 0.5625f - 0.7f - 0.1f)},
        {720, 1280, 3.7f, 1.1f, 6.9f * 0.5625f - 0.55f - 0.1f},
        {1440, 1280, 4.69f, 1.4f, 4.69f},                           // wide: where it always stood
        {1440, 1280, -3.7f, 1.1f, -3.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.x));
        engine::Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(BossSpawns::FitPlaceX(c.x, c.body), c.expected, 1e-4f);
    }
    // A spawned dragon on a phone screen: all of its body inside tower focus.
    engine::Screen::SetSize(720, 1280);
    // The template is scaled before the spawn so that the boss comes out 1.4 wide. Its centre then
    // belongs at 3.08 and its outer edge at 3.78, inside the 3.88 that tower focus shows.
    bossSpecial->transform().SetLocalScale({1.4f, 1.4f, 1});
    spawner->runPosition.SetWorld(10);
    spawner->SpawnBoss();
    ASSERT_NE(spawner->GetCurrentBoss(), nullptr);
    const float x = std::fabs(spawner->GetCurrentBoss()->transform().position().x);
    EXPECT_LE(x + 0.7f, 6.9f * 0.5625f);
    EXPECT_GT(x, 2.5f) << "still well to the side of the castle";
}

TEST_F(BossSpawnsTest, MidWorldsUseTheMidPoolWhenItHasBosses) {
    spawner->runPosition.SetWorld(15);
    spawner->SpawnBoss();
    EXPECT_EQ(BossTemplateOf(spawner->GetCurrentBoss()), bossA) << "empty mid pool: standard boss of index 14 mod 2";
    EXPECT_FLOAT_EQ(std::fabs(spawner->GetCurrentBoss()->transform().position().x), BossSpawns::FitPlaceX(3.7f, 1.0f));
    // The first boss has to go, so that the current boss read below is the one from the second
    // spawn.
    spawner->ClearAllEnemies();
    // Storing the template in the fixture's field also lets BossTemplateOf recognise it.
    mid = MakeTemplate("Mid", true);
    spawnerprobe::TuningOf(spawner).midBossPrefabs = {mid};
    spawner->SpawnBoss();
    EXPECT_EQ(BossTemplateOf(spawner->GetCurrentBoss()), mid);
}

TEST_F(BossSpawnsTest, EmptyStandardEntryLeavesTheWaveWithoutABoss) {
    bool raised = false;
    auto sub = EnemySpawnerBody::OnBossSpawned().Subscribe([&](int) { raised = true; });
    // World 2 points at the second entry, (2 - 1) mod 2 = 1, and that one is empty. Spawning does
    // not move on to the first entry as StandardIndexForWorld does: there is no boss, no event and
    // nothing counted as an enemy.
    spawnerprobe::TuningOf(spawner).bossPrefabs = {bossA, nullptr};
    spawner->runPosition.SetWorld(2);
    spawner->SpawnBoss();
    EXPECT_EQ(spawner->GetCurrentBoss(), nullptr);
    EXPECT_FALSE(raised);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
}

TEST_F(BossSpawnsTest, EternalWorldHundredBringsAPairThatPaysOnce) {
    spawnerprobe::TuningOf(spawner).prestigeBossPrefabs = {bossA, bossB};
    spawner->eternalBoost.SetActive(true);
    // World 99 is the last eternal world with a single boss, and its ticket can be taken again and
    // again.
    spawner->runPosition.SetWorld(99);
    spawner->SpawnBoss();
    EXPECT_EQ(spawner->CurrentEnemyCount(), 1);
    EXPECT_TRUE(spawner->TryConsumePrestigeBossRewardTicket());
    EXPECT_TRUE(spawner->TryConsumePrestigeBossRewardTicket()) << "a single boss always pays";
    spawner->ClearAllEnemies();

    // From world 100 on two bosses come. The spawn sets the ticket up afresh, so what was taken in
    // world 99 does not count against the pair.
    spawner->runPosition.SetWorld(100);
    spawner->SpawnBoss();
    ASSERT_EQ(spawner->CurrentEnemyCount(), 2);
    std::vector<EnemyBody*> bosses = Live();
    const float special = BossSpawns::FitPlaceX(4.69f, 1.0f);
    EXPECT_FLOAT_EQ(bosses[0]->transform().position().x, -special) << "world 100 is a tenth stage";
    EXPECT_FLOAT_EQ(bosses[1]->transform().position().x, special);
    // The pool holds two templates and a pair never uses one twice, so both must appear, in either
    // order.
    EXPECT_NE(BossTemplateOf(bosses[0]), BossTemplateOf(bosses[1]));
    EXPECT_EQ(spawner->GetCurrentBoss(), bosses[0]);
    EXPECT_TRUE(spawner->TryConsumePrestigeBossRewardTicket());
    EXPECT_FALSE(spawner->TryConsumePrestigeBossRewardTicket()) << "only the first of a pair pays";
}

TEST_F(BossSpawnsTest, TwinThreatPairSharesOneHealthPoolAndBothPay) {
    EternalRunModifierDefinition twins;
    twins.Id = EternalRunModifierId::TwinThreat;
    twins.ForceTwinThreatPair = true;
    // The definition carries nothing but the forced pair, so no other effect of a modifier plays
    // into the fight.
    EternalRunModifierService::SetDefinition(twins);
    eternaltest::BeginModifierRun(EternalRunModifierId::TwinThreat);
    spawner->eternalBoost.SetActive(true);
    spawner->runPosition.SetWorld(42);  // twins come whatever the world
    ASSERT_TRUE(spawner->IsTwinThreatBossPairActive());
    spawner->SpawnBoss();
    std::vector<EnemyBody*> bosses = Live();
    ASSERT_EQ(bosses.size(), 2u);
    EnemyBody* twin = nullptr;
    // The link must hold from both sides, as either twin may be the one that is hit.
    ASSERT_TRUE(bosses[0]->TryGetTwinThreatLinkedBoss(twin));
    EXPECT_EQ(twin, bosses[1]);
    ASSERT_TRUE(bosses[1]->TryGetTwinThreatLinkedBoss(twin));
    EXPECT_EQ(twin, bosses[0]);
    EXPECT_TRUE(spawner->TryConsumePrestigeBossRewardTicket());
    EXPECT_TRUE(spawner->TryConsumePrestigeBossRewardTicket()) << "each twin pays";
    // The modifier run and its definition live in a service outside the fixture, so they are
    // undone here and do not reach the next test.
    eternaltest::EndModifierRun();
    EternalRunModifierService::Reset();
}

TEST_F(BossSpawnsTest, DuplicatePrestigeTemplateCountsOnceAndThePairFallsBackToTheStagePool) {
    spawnerprobe::TuningOf(spawner).prestigeBossPrefabs = {bossSpecial, bossSpecial};
    engine::GameObject* first = nullptr;
    // Two entries of the same template make one distinct boss, too few for a pair. The failed
    // preview hands out no template and keeps no half-made choice, which is what Idle shows.
    EXPECT_FALSE(spawner->bossChoice.TryPreview(spawner->Tuning().prestigeBossPrefabs, first));
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(spawner->bossChoice.Idle());
    spawner->eternalBoost.SetActive(true);
    // World 101 is no tenth stage, so the pair falls back to the standard pool, which holds
    // exactly two bosses and not the special one.
    spawner->runPosition.SetWorld(101);
    spawner->SpawnBoss();
    ASSERT_EQ(spawner->CurrentEnemyCount(), 2);
    std::vector<EnemyBody*> bosses = Live();
    EXPECT_NE(BossTemplateOf(bosses[0]), bossSpecial);
    EXPECT_NE(BossTemplateOf(bosses[1]), bossSpecial);
}

TEST_F(BossSpawnsTest, PairPickersUseTheSeededGenerator) {
    engine::SubtractiveRandom g(7);
    int a = -1, b = -1;
    SpawnerTuning::TemplateList one = {bossSpecial, bossSpecial};
    // One distinct boss makes no pair, and a failed pick leaves the indices as they were: a is
    // still -1.
    EXPECT_FALSE(BossSpawns::PickPairFromPool(&one, &g, a, b));
    EXPECT_EQ(a, -1);
    EXPECT_FALSE(BossSpawns::PickPairFromPool(&one, nullptr, a, b));

    spawnerprobe::TuningOf(spawner).specialBossPrefabs = one;
    BossSpawns::PoolType ta, tb;
    // The special pool can give only one distinct boss, so it supplies the first at index 0, the
    // earlier of the two equal entries. The second comes from the standard pool, since the mid
    // pool is empty.
    ASSERT_TRUE(BossSpawns::PickPairAcrossPools(spawner->Tuning(), BossSpawns::PoolType::Special, &g, ta, a, tb, b));
    EXPECT_EQ(ta, BossSpawns::PoolType::Special);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(tb, BossSpawns::PoolType::Standard) << "the second comes from the other pools";

    // Same seed, same pick.
    engine::SubtractiveRandom g1(99), g2(99);
    SpawnerTuning::TemplateList pool = {bossA, bossB, bossSpecial};
    int a1, b1, a2, b2;
    // Each pick gets its own generator, because a pick moves the generator on; a second pick from
    // g1 would start from a later state and could differ.
    ASSERT_TRUE(BossSpawns::PickPairFromPool(&pool, &g1, a1, b1));
    ASSERT_TRUE(BossSpawns::PickPairFromPool(&pool, &g2, a2, b2));
    EXPECT_EQ(std::make_pair(a1, b1), std::make_pair(a2, b2));
    EXPECT_NE(a1, b1);
}

// The game's random, counting its draws.
class CountingRandom final : public engine::IRandomSource {
public:
    // Counts calls from outside, one for each value handed out. The values come from a generator
    // with a fixed seed, so a run can be repeated.
    int draws = 0;
    float Value01() override {
        ++draws;
        return inner_.Value01();
    }
    int IntRange(int min, int max) override {
        ++draws;
        return inner_.IntRange(min, max);
    }

private:
    engine::SeededRandom inner_{3};
};

// Plays the spawner's part for BossSpawns. A test sets the answers (tuning, world, boost,
// planPlaces) before the call and reads afterwards what was asked and registered. The ticket and
// the pair choice are kept between calls, as both are handed out by reference.
class SpawnsHost final : public BossSpawns::Host {
public:
    SpawnerTuning tuning;
    int world = 1;
    bool boost = false, planPlaces = false;
    engine::GameObject* root = nullptr;
    std::vector<std::pair<bool, bool>> planAsks;  // (special, pair) per ask
    std::vector<engine::GameObject*> registered;
    engine::GameObject* current = nullptr;
    BossRewardTicket ticket;
    BossChoice pairs;

    const SpawnerTuning& DesignerRecord() const override { return tuning; }
    int CurrentWorld() const override { return world; }
    bool IsEternalBoost() const override { return boost; }
    engine::GameObject* FieldRoot() const override { return root; }
    void Register(engine::GameObject* enemy, bool blocks) override {
        EXPECT_TRUE(blocks) << "a boss holds the wave";
        registered.push_back(enemy);
    }
    void SetCurrentBoss(engine::GameObject* boss) override { current = boss; }
    // Records the question and answers with planPlaces, but places nothing itself. An empty
    // registered list after a true answer therefore shows that BossSpawns added no bosses of its
    // own.
    bool SpawnBossFromEternalPlan(bool isSpecial, bool spawnPair) override {
        planAsks.emplace_back(isSpecial, spawnPair);
        return planPlaces;
    }
    BossRewardTicket& RewardTicket() override { return ticket; }
    BossChoice& EternalPairs() override { return pairs; }
};

class BossSpawnsHostTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        mid = MakeTemplate("Mid", true);
        // Each template gets a different health, so a predicted health tells which template it was
        // read from.
        for (auto [t, health] : {std::pair{bossA, 70}, {bossB, 90}, {bossSpecial, 400}, {mid, 160}})
            t->GetComponent<EnemyMovement>()->bossHealth = health;
        host.tuning.bossPrefabs = {bossA, bossB};
        host.tuning.specialBossPrefabs = {bossSpecial};
        host.tuning.prestigeBossPrefabs = {bossA, bossB};
        host.root = worldRoot;
        // The counting source goes in after the templates are made, so the count starts at 0 for
        // the test. The fixture keeps a share of it to read the draws later.
        random = std::make_shared<CountingRandom>();
        engine::Random::SetSource(random);
        // The subscription is a member because the handler writes into the fixture, and it has to
        // last through the whole test.
        sub = RunView::OnBossSpawned().Subscribe([this](int w) { spawnedFor.push_back(w); });
    }
    engine::GameObject* mid = nullptr;
    SpawnsHost host;
    std::shared_ptr<CountingRandom> random;
    std::vector<int> spawnedFor;
    engine::Subscription sub;
};

TEST_F(BossSpawnsHostTest, TheDisplaysPredictionReadsTheTemplateTheFightWouldUseWithoutADraw) {
    const struct {
        int world;
        bool midPool;
        engine::GameObject* expected;
        bool special;
    } cases[] = {
        {3, false, bossA, false},  // (3 - 1) mod 2
        {4, false, bossB, false},
        {10, false, bossSpecial, true},
        {15, true, mid, false},
        {15, false, bossA, false},  // an empty mid pool: the standard boss of index 14 mod 2
    };
    // The expected healths contain no modifier factor, so the factor has to be 1 for the
    // comparison below to hold.
    ASSERT_FLOAT_EQ(EternalRunModifierService::GetEnemyHealthMultiplier(true), 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.world) + (c.midPool ? " with a mid pool" : ""));
        host.world = c.world;
        // World 15 is asked twice: with a mid pool it reads the mid boss's 160, with an empty one
        // the 70 of bossA.
        host.tuning.midBossPrefabs = c.midPool ? SpawnerTuning::TemplateList{mid} : SpawnerTuning::TemplateList{};
        engine::BigDouble hp, dmg;
        bool special = false;
        int next = 0;
        ASSERT_TRUE(BossSpawns::Preview(host, hp, dmg, special, next));
        EXPECT_EQ(next, c.world);
        EXPECT_EQ(special, c.special);
        EXPECT_EQ(hp, EnemyMath::PredictBossHp(c.world, c.expected->GetComponent<EnemyMovement>()->bossHealth));
    }
    // A draw here would shift the random sequence, and looking at the display would change which
    // boss comes next.
    EXPECT_EQ(random->draws, 0);
    EXPECT_TRUE(host.registered.empty());
}

TEST_F(BossSpawnsHostTest, AnEternalRunPlacesItsStoredPlanFirstAndDrawsFromItsOwnPoolWithoutOne) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    host.boost = true;
    host.world = 100;
    // The plan is said to have placed the bosses, so Spawn must stop there. It still raises the
    // event and limits the ticket, whoever did the placing.
    host.planPlaces = true;
    BossSpawns::Spawn(host);
    EXPECT_EQ(host.planAsks, (std::vector<std::pair<bool, bool>>{{true, true}})) << "a tenth stage, a pair";
    EXPECT_TRUE(host.registered.empty()) << "the plan placed the bosses";
    EXPECT_EQ(random->draws, 0);
    EXPECT_EQ(spawnedFor, std::vector<int>{100});
    EXPECT_TRUE(host.ticket.TryConsume());
    EXPECT_FALSE(host.ticket.TryConsume()) << "the pair pays once";

    // Now the plan declines, and the same world is filled from the prestige pool. Nothing was
    // registered before, so both entries come from this call.
    host.planPlaces = false;
    BossSpawns::Spawn(host);
    ASSERT_EQ(host.registered.size(), 2u);
    EXPECT_NE(host.registered[0], host.registered[1]);
    EXPECT_EQ(host.current, host.registered[0]) << "the left one is the fight's";
    const float x = BossSpawns::FitPlaceX(4.69f, 1.0f);
    EXPECT_FLOAT_EQ(host.registered[0]->transform().position().x, -x);
    EXPECT_FLOAT_EQ(host.registered[1]->transform().position().x, x);
    EXPECT_EQ(spawnedFor, (std::vector<int>{100, 100}));
    // The choice made for the pair is used up by the spawn and does not linger for the next fight.
    EXPECT_TRUE(host.pairs.Idle());
}

}  // namespace
