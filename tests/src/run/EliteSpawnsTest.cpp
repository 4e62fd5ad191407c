/*
 * Checks how a wave's checkpoints bring elites onto the field, with a real spawner, scripted
 * random draws and a wall clock held by the fixture. The chance for a kind comes from its missed
 * waves, the day's yellow drops and the worn bonus; a placed elite is then tracked by kind, which
 * blocks that kind until it goes. PrepareEliteBadLuckForWave must run before the chances are read,
 * and CompleteWave settles and saves the miss counts. The last tests follow the chain of portals
 * that a portal elite opens and the search for a portal's place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/save/SaveSlotManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/physics/CircleCollider2D.h"
#include "run/ElitePortalBurstFx.h"
#include "run/EliteSpawns.h"
#include "run/PortalEnemy.h"
#include "src/run/RunTestField.h"
#include "state/RunSaves.h"
#include "state/StatLedger.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Holds one template for each kind: blue drops a loot box, yellow a sandglass, and the portal
// nothing. Kinds are told apart by these fields and not by their names.
class Elites : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        Build();
    }
    void TearDown() override {
        engine::WallClock::ResetSource();
        RunField::TearDown();
    }
    // The elite templates and the spawner, on the store as it is.
    void Build() {
        // Set again on every Build, as a restart within a test calls Build a second time. The
        // lambda reads the member now, so TearDown has to reset the source.
        engine::WallClock::SetSource([this] { return now; });
        blue = Elite("BlueElite", EnemyMovement::EliteDropType::LootBox);
        yellow = Elite("YellowElite", EnemyMovement::EliteDropType::Sandglass);
        portal = Elite("PortalElite", EnemyMovement::EliteDropType::None);
        portal->GetComponent<EnemyMovement>()->isPortal = true;
        portal->AddComponent<PortalEnemy>()->numberOfPacks = 0;
        // The spawner is made without being activated. The elite list, the unlock worlds and the
        // saved world must be in place before Activate starts it.
        MakeSpawner(false);
        spawnerprobe::TuningOf(spawner).elitePrefabs = {blue, yellow, portal};
        spawnerprobe::TuningOf(spawner).eliteEnemyUnlockWorlds = {5, 5, 5};
        // World 5 equals the unlock world of all three, so each kind is just eligible.
        spawner->runPosition.SetWorld(5);
        spawner->SaveData();
        Activate();
    }
    static engine::GameObject* Elite(const std::string& name, EnemyMovement::EliteDropType drop) {
        auto* t = MakeTemplate(name);
        auto* e = t->GetComponent<EnemyMovement>();
        e->isElite = true;
        e->eliteDropType = drop;
        return t;
    }
    // Matches by the start of the name, since a spawned object's name begins with its template's.
    // That works as long as no template name begins with another. Empty refs are skipped, because
    // a destroyed enemy can leave its entry in the register.
    int CountOf(engine::GameObject* prefab) const {
        int n = 0;
        for (auto& r : spawner->enemyRegister.Enemies())
            if (r && r->name().rfind(prefab->name(), 0) == 0) ++n;
        return n;
    }
    // The register keeps joining order, so this is the oldest one standing, or null when there is
    // none.
    engine::GameObject* FirstOf(engine::GameObject* prefab) const {
        for (auto& r : spawner->enemyRegister.Enemies())
            if (r && r->name().rfind(prefab->name(), 0) == 0) return r.get();
        return nullptr;
    }
    engine::DateTime now = *engine::DateTime::FromParts(2026, 12, 28, 12, 0, 0, 0, engine::DateTimeKind::Utc);
    engine::GameObject* blue = nullptr;
    engine::GameObject* yellow = nullptr;
    engine::GameObject* portal = nullptr;
};

// A worn elite-chance prefix's row (the wearer's share, 0.25 = +25 %).
void WearEliteChance(uint64_t wearer, float share) {
    // Each wearer is a source of its own: writing again replaces that wearer's share, and 0 takes
    // it off.
    StatLedger::Game().Set(Stat::EliteSpawnChance, {SourceKind::LegendaryAffixes, wearer}, share);
}

// The values are per check, for three checks a wave. Blue with 6 misses has 0.03 + 6 * 0.015 =
// 0.12 for the wave, so 1 - 0.88^(1/3) = 0.0417. Yellow with 5 has 0.05 + 5 * 0.03 = 0.20, so
// 0.0717. Nine misses change neither, and drops earlier in the day lower yellow alone.
TEST_F(Elites, CheckpointChancesFollowMissedWavesAndTheDaysYellowDrops) {
    struct Case {
        int blueMissed, yellowMissed, yellowDropsToday;
        float blue, yellow;
    } cases[] = {
        {0, 0, 0, 0.0101f, 0.0170f},
        {6, 5, 0, 0.0417f, 0.0717f},
        {9, 9, 0, 0.0417f, 0.0717f},  // capped
        {0, 0, 2, 0.0101f, 0.0115f},
        {0, 8, 5, 0.0101f, 0.0170f},  // the day's floor, capped
    };
    for (const Case& c : cases) {
        spawner->badLuck.SetMissedWaves(c.blueMissed, c.yellowMissed);
        // The last reset is passed back unchanged, so the day does not turn and wipe the count
        // just set. Both setters come before the prepare call, which works out the chances from
        // them.
        spawner->badLuck.SetDay(c.yellowDropsToday, spawner->badLuck.LastReset());
        spawner->PrepareEliteBadLuckForWave(3);
        EXPECT_NEAR(EliteSpawns::SpawnChance(*spawner, blue, 0.03f), c.blue, 5e-5f) << c.blueMissed;
        EXPECT_NEAR(EliteSpawns::SpawnChance(*spawner, yellow, 0.03f), c.yellow, 5e-5f) << c.yellowMissed;
        EXPECT_FLOAT_EQ(EliteSpawns::SpawnChance(*spawner, portal, 0.03f), 0.03f) << "other kinds keep the default";
    }
}

TEST_F(Elites, TheLegendaryBonusMultipliesTheChance) {
    // Without a prepared wave the kinds fall back to the 0.03 passed in, which leaves the bonus as
    // the one thing that varies.
    spawner->badLuck.ClearWave();
    WearEliteChance(1, 0.5f);
    EXPECT_NEAR(EliteSpawns::SpawnChance(*spawner, blue, 0.03f), 0.045f, 1e-6f);
    // The shares add up before they multiply: 0.03 * (1 + 0.5 + 39.5) = 1.23, held at 1.
    WearEliteChance(2, 39.5f);
    EXPECT_FLOAT_EQ(EliteSpawns::SpawnChance(*spawner, blue, 0.03f), 1.0f);
    WearEliteChance(1, 0);
    WearEliteChance(2, 0);
    EXPECT_FLOAT_EQ(EliteSpawns::SpawnChance(*spawner, blue, 0.03f), 0.03f) << "taken off";
    // A total of -2 would make the factor negative, so the bonus counts as 0 and the default
    // remains.
    WearEliteChance(1, -2);
    EXPECT_FLOAT_EQ(EliteSpawns::SpawnChance(*spawner, blue, 0.03f), 0.03f) << "never below none";
}

TEST_F(Elites, ACheckpointRollsEachKindInListOrderAndTracksWhatItPlaced) {
    // The portal is left out so that it draws no random number. The script is read in order, and
    // one more roll would shift the values after it.
    spawnerprobe::TuningOf(spawner).elitePrefabs = {blue, yellow};
    spawner->PrepareEliteBadLuckForWave(3);
    Script({0.0f, 0.5f, 0.5f, 0.99f});  // blue rolls in and is placed mid-area; yellow misses
    int placed = 0;
    EXPECT_TRUE(spawner->TrySpawnMidWaveElite(placed, 3));
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(CountOf(blue), 1);
    EXPECT_EQ(CountOf(yellow), 0);
    EXPECT_TRUE(spawner->elites.IsActive(blue));
    EXPECT_TRUE(spawner->badLuck.SpawnedThisWave(EliteBadLuck::Kind::BlueLootBox));
    EXPECT_EQ(spawner->elites.Misses(), 0);
}

TEST_F(Elites, ThreeKindsAliveLeaveTheCheckpointAndItsCounterAlone) {
    for (auto* t : {blue, yellow, portal}) spawner->elites.Track(t, spawner->SpawnViaPool(t, {3, 0, 0}, worldRoot));
    // With every kind standing, the checkpoint returns before it rolls. The bonus would make a
    // roll succeed, and a try counted as a miss would turn 7 into 8, so the two checks rule out
    // both.
    spawner->elites.SetMisses(7);
    int placed = 0;
    WearEliteChance(1, 40);
    EXPECT_FALSE(spawner->TrySpawnMidWaveElite(placed, 3));
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(spawner->elites.Misses(), 7);
}

TEST_F(Elites, WithoutProtectionFortyEmptyTriesGuaranteeTheFirstEligibleKind) {
    spawnerprobe::TuningOf(spawner).enableEliteBadLuckProtection = false;
    // At 40 misses the roll is passed over and the first kind in the list that may come is placed,
    // here blue. The counter then starts over at 0.
    spawner->elites.SetMisses(40);
    Script({1.0f, 1.0f, 1.0f});  // every roll would miss
    int placed = 0;
    EXPECT_TRUE(spawner->TrySpawnMidWaveElite(placed, 1));
    EXPECT_EQ(CountOf(blue), 1);
    EXPECT_EQ(spawner->elites.Misses(), 0);
}

TEST_F(Elites, MissedWaveCountsAndTheYellowDaySurviveARestartPerSlot) {
    // Neither wave brings an elite, so both kinds reach 2 misses, each saved as its wave
    // completes. The yellow drop is saved at once, together with the stamp of its day.
    spawner->PrepareEliteBadLuckForWave(3);
    spawner->badLuck.CompleteWave();
    spawner->PrepareEliteBadLuckForWave(3);
    spawner->badLuck.CompleteWave();
    spawner->RegisterYellowEliteRewardDrop();
    EXPECT_EQ(RunSaves::BlueEliteMissedWavesNormal.Get(), 2);
    EXPECT_EQ(RunSaves::YellowEliteMissedWavesNormal.Get(), 2);
    EXPECT_EQ(RunSaves::YellowEliteDailyRewardCount.Get(), 1);
    EXPECT_EQ(RunSaves::YellowEliteLastResetUtc.Get(), "2026-12-28T12:00:00.0000000Z");

    // Everything is built anew on the same store, so the counts can come only from what was saved.
    // The clock has not moved, so the yellow day is still the same.
    RestartGame();
    Build();
    EXPECT_EQ(spawner->badLuck.BlueMissedWaves(), 2);
    EXPECT_EQ(spawner->badLuck.YellowMissedWaves(), 2);
    EXPECT_EQ(spawner->badLuck.YellowDropsToday(), 1);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // Switching the slot does not touch the counts in memory; LoadAll reads the new slot's. The
    // wave completed next is written to the eternal count and leaves the normal one at 2.
    spawner->badLuck.LoadAll(spawner->Tuning());
    EXPECT_EQ(spawner->badLuck.BlueMissedWaves(), 0) << "the eternal slot keeps its own counts";
    spawner->PrepareEliteBadLuckForWave(3);
    spawner->badLuck.CompleteWave();
    EXPECT_EQ(RunSaves::BlueEliteMissedWavesEternal.Get(), 1);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(RunSaves::BlueEliteMissedWavesNormal.Get(), 2);
}

TEST_F(Elites, AKindAlreadyOnTheFieldNeitherGrowsNorResetsItsCount) {
    spawner->badLuck.SetMissedWaves(3, 0);
    // A blue elite already standing cannot be rolled again, so the wave is no miss for blue: it
    // stays at 3 while yellow goes from 0 to 1.
    spawner->elites.Track(blue, spawner->SpawnViaPool(blue, {3, 0, 0}, worldRoot));
    spawner->PrepareEliteBadLuckForWave(3);
    spawner->badLuck.CompleteWave();
    EXPECT_EQ(spawner->badLuck.BlueMissedWaves(), 3);
    EXPECT_EQ(spawner->badLuck.YellowMissedWaves(), 1);
    spawner->PrepareEliteBadLuckForWave(0);  // no checkpoints: nothing tracked
    spawner->badLuck.CompleteWave();
    EXPECT_EQ(spawner->badLuck.YellowMissedWaves(), 1);
}

TEST_F(Elites, APortalEliteOpensTwoMorePortalsTwelveSecondsApartWhileTheFirstStands) {
    spawnerprobe::TuningOf(spawner).elitePrefabs = {portal};
    // A share of 40 multiplies the chance by 41, which makes the single check succeed without a
    // script.
    WearEliteChance(1, 40);
    int placed = 0;
    ASSERT_TRUE(spawner->TrySpawnMidWaveElite(placed, 1));
    // Times are measured from the placement. The loops step whole frames and look just before and
    // just after the 12 s and 24 s marks; the run to 40 s passes the point where a fourth portal
    // would have come at 36 s.
    const float t0 = engine::Time::time();
    while (engine::Time::time() < t0 + 11.9f) Frame(kDt);
    EXPECT_EQ(CountOf(portal), 1);
    while (engine::Time::time() < t0 + 12.1f) Frame(kDt);
    EXPECT_EQ(CountOf(portal), 2);
    EXPECT_EQ(spawner->portalChains.FlightCount(), 1u) << "announced by a flight from the first";
    while (engine::Time::time() < t0 + 24.1f) Frame(kDt);
    EXPECT_EQ(CountOf(portal), 3);
    while (engine::Time::time() < t0 + 40.0f) Frame(kDt);
    EXPECT_EQ(CountOf(portal), 3) << "three portals a chain";
}

TEST_F(Elites, KillingTheFirstPortalEndsItsChain) {
    spawnerprobe::TuningOf(spawner).elitePrefabs = {portal};
    WearEliteChance(1, 40);
    int placed = 0;
    ASSERT_TRUE(spawner->TrySpawnMidWaveElite(placed, 1));
    // The first portal dies at 5 s, before the second is due. The 20 s that follow pass both the
    // 12 s and the 24 s marks, so a chain still running would show up in the count.
    Run(5.0f, false);
    enemyprobe::Die(FirstOf(portal)->GetComponent<EnemyMovement>());
    Run(20.0f, false);
    EXPECT_EQ(CountOf(portal), 0);
    EXPECT_FALSE(spawner->elites.IsActive(portal)) << "its kind may be rolled again";
}

// --- placement ---------------------------------------------------------------------------------

TEST_F(Elites, APortalSpotClearOfStandingPortalsIsTakenAtOnceElseTheLeastOverlapping) {
    auto* standing = spawner->SpawnViaPool(portal, {0, 0, 0}, worldRoot);
    standing->AddComponent<engine::CircleCollider2D>()->radius = 0.5f;
    spawner->AddEnemy(standing, false);
    // The radius comes from the collider just added and not from the 0.3 handed in. The distances
    // below rest on it, so a wrong value stops the test here.
    ASSERT_NEAR(EliteSpawns::EstimatePortalRadius(standing, 0.3f), 0.5f, 1e-5f);

    // A 2 x 2 area around the origin: the draws map 0..1 onto its bounds.
    auto* areaObject = engine::GameObject::Create("Area");
    auto* area = areaObject->AddComponent<engine::BoxCollider2D>();
    area->size = {4, 4};
    area->SetEnabled(false);
    // x = -2 + 4u, y = -2 + 4v: (1.03, 0) first, then a spot inside.
    Script({(1.03f + 2) / 4, 0.5f});
    // The spot lies 1.03 from the standing portal, far enough to be taken on the first draw. The
    // caller's place (9, 9) is outside the area, so a fallback would be noticed.
    engine::Vector2 p = spawner->GetElitePortalSpawnPosition(area, portal, {9, 9});
    EXPECT_NEAR(p.x, 1.03f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);

    // Three attempts use up six draws, two for each spot, and all three overlap the standing
    // portal. A later spot must be strictly better to replace the best so far, so (0.6, 0) beats
    // (0, 0) and then holds against (0, 0.6).
    spawnerprobe::TuningOf(spawner).elitePortalSpawnSearchAttempts = 3;
    Script({0.5f, 0.5f, 0.65f, 0.5f, 0.5f, 0.65f});  // (0, 0), then (0.6, 0) and (0, 0.6): equally close
    p = spawner->GetElitePortalSpawnPosition(area, portal, {9, 9});
    EXPECT_NEAR(p.x, 0.6f, 1e-4f) << "the least overlapping, the earlier of equals";
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);

    EXPECT_EQ(spawner->GetElitePortalSpawnPosition(nullptr, portal, {9, 9}).x, 9) << "no area: the caller's place";
}

}  // namespace
