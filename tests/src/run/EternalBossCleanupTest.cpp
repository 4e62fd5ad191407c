// The rush after an eternal wave's last boss: the adds die on the next frame, once a wave;
// an eternal boss's leftovers go in the normal slot too; a queued kill that needed the
// eternal slot is dropped when the slot is left, and a clear drops it at once.
#include <gtest/gtest.h>

#include <vector>

#include "run/EternalBossCleanup.h"
#include "src/run/RunTestField.h"

namespace {

// Answers the part's questions from switches the test sets; the adds are real enemies on
// the test field, the routine runs on the spawner.
class FieldHost final : public EternalBossCleanup::Host {
public:
    explicit FieldHost(EnemySpawnerBody* runner) : runner_(runner) {}
    bool eternalSlot = true, bossWaveRunning = true, bossesLeft = false;
    std::vector<engine::Ref<EnemyMovement>> adds;

    bool EternalSlotActive() const override { return eternalSlot; }
    bool BossWaveRunning() const override { return bossWaveRunning; }
    bool HasRemainingAliveBosses() const override { return bossesLeft; }
    int CountTrackedNonBossEnemies() const override {
        int n = 0;
        for (const auto& a : adds)
            if (a && !a->isDead) ++n;
        return n;
    }
    void CollectTrackedNonBossEnemies(std::vector<engine::Ref<EnemyMovement>>& out) const override {
        for (const auto& a : adds)
            if (a && !a->isDead) out.push_back(a);
    }
    engine::RoutineHandle StartHostRoutine(engine::Routine routine) override {
        return runner_->StartRoutine(std::move(routine));
    }
    void StopHostRoutine(engine::RoutineHandle& handle) override { runner_->StopRoutine(handle); }

private:
    EnemySpawnerBody* runner_;
};

class EternalBossCleanupTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
        host = std::make_unique<FieldHost>(spawner);
    }
    void AddAdds(int n) {
        for (int i = 0; i < n; ++i)
            host->adds.emplace_back(spawner->SpawnEnemy(normalA, {3, 0.2f * static_cast<float>(i), 0}, true));
        Frame(kDt);  // a new enemy's health is set a frame after it comes
    }
    int AliveAdds() const { return host->CountTrackedNonBossEnemies(); }

    EternalBossCleanup cleanup;
    std::unique_ptr<FieldHost> host;
};

TEST_F(EternalBossCleanupTest, TheLastEternalBossRushesItsAddsOnTheNextFrameOnceAWave) {
    AddAdds(3);
    host->bossesLeft = true;
    cleanup.ConsiderBossDeath(*host, true);
    EXPECT_FALSE(cleanup.BossDefeatedThisWave()) << "the pair's other boss still stands";

    host->bossesLeft = false;
    cleanup.ConsiderBossDeath(*host, true);
    EXPECT_TRUE(cleanup.BossDefeatedThisWave());
    EXPECT_TRUE(cleanup.RushedThisWave());
    EXPECT_EQ(AliveAdds(), 3) << "not before the next frame";
    Frame(kDt);
    EXPECT_EQ(AliveAdds(), 0);

    // Later adds of the same wave are not rushed again.
    AddAdds(2);
    cleanup.ConsiderBossDeath(*host, true);
    Frame(kDt);
    EXPECT_EQ(AliveAdds(), 2);

    cleanup.BeginWave(*host);
    EXPECT_FALSE(cleanup.BossDefeatedThisWave());
    EXPECT_FALSE(cleanup.RushedThisWave());
}

TEST_F(EternalBossCleanupTest, ABossFallingOnAnEmptyFieldOrOutsideItsFightRushesNothing) {
    cleanup.ConsiderBossDeath(*host, true);
    EXPECT_TRUE(cleanup.BossDefeatedThisWave());
    EXPECT_FALSE(cleanup.RushedThisWave()) << "no adds stood: no pause before the next world";

    cleanup.BeginWave(*host);
    host->bossWaveRunning = false;
    AddAdds(1);
    cleanup.ConsiderBossDeath(*host, true);
    Frame(kDt);
    EXPECT_FALSE(cleanup.BossDefeatedThisWave());
    EXPECT_EQ(AliveAdds(), 1);
}

TEST_F(EternalBossCleanupTest, OutsideTheEternalSlotOnlyAnEternalBossLeavesNoAdds) {
    host->eternalSlot = false;
    const struct {
        bool wasEternalBoss, bossesLeft;
        int aliveAfter;
    } cases[] = {{true, false, 0}, {true, true, 2}, {false, false, 2}};
    for (const auto& c : cases) {
        host->adds.clear();
        AddAdds(2);
        host->bossesLeft = c.bossesLeft;
        cleanup.ConsiderBossDeath(*host, c.wasEternalBoss);
        Frame(kDt);
        EXPECT_EQ(AliveAdds(), c.aliveAfter) << "eternal boss " << c.wasEternalBoss << ", bosses left " << c.bossesLeft;
        EXPECT_FALSE(cleanup.BossDefeatedThisWave());
    }
}

TEST_F(EternalBossCleanupTest, AQueuedRushNeedsTheEternalSlotUnlessANormalSlotKillJoinsIt) {
    AddAdds(2);
    cleanup.ConsiderBossDeath(*host, true);
    host->eternalSlot = false;  // the run went home before the next frame
    Frame(kDt);
    EXPECT_EQ(AliveAdds(), 2);

    cleanup.BeginWave(*host);
    host->eternalSlot = true;
    cleanup.ConsiderBossDeath(*host, true);
    host->eternalSlot = false;
    cleanup.ConsiderBossDeath(*host, true);  // the leftovers' kill needs no slot: the queued one takes that
    Frame(kDt);
    EXPECT_EQ(AliveAdds(), 0);
}

TEST_F(EternalBossCleanupTest, AClearDropsTheQueuedKillAndTheNextOneStillComes) {
    AddAdds(2);
    cleanup.ConsiderBossDeath(*host, true);
    cleanup.Clear(*host);
    EXPECT_FALSE(cleanup.RushedThisWave());
    EXPECT_TRUE(cleanup.BossDefeatedThisWave()) << "a clear keeps the wave's boss down";
    Frame(kDt);
    EXPECT_EQ(AliveAdds(), 2);

    host->eternalSlot = false;
    cleanup.ConsiderBossDeath(*host, true);
    Frame(kDt);
    EXPECT_EQ(AliveAdds(), 0);
}

}  // namespace
