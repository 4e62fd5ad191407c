/*
 * Lets skill-tree tests see what the tree granted without a real archer, castle or spell system.
 * The reader structs hold no data: they query the global stat ledger for rows from the SkillTree
 * source at the moment of the call, so a test reads them after the tree has pushed. The fake run
 * is different, as it stores what the run requests and the hooks hand over. The fixture ties these
 * together: it resets the engine's start-up state, claims the run, installs the hooks, and then a
 * test makes nodes first and the tree after them, because building the tree passes the nodes to
 * the catalogue.
 */
#pragma once
// A small skill tree with an essence holder and recording receivers for the push.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/EssenceText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "progression/SkillTreeCatalog.h"
#include "progression/SkillTreeManager.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/RunRequests.h"
#include "state/StatLedger.h"

namespace skilltest {

// The archer's skill-tree rows in the stat ledger.
struct FakeArcher {
    // Filtering by source keeps gold upgrades and other bonuses out of the result, so a test sees
    // the tree's share alone.
    static float Row(Stat s) { return StatLedger::Game().Sum(s, SourceKind::SkillTree); }
    // Damage is a factor, so its rows are multiplied, whereas the other archer stats here are
    // summed.
    float damage() const { return StatLedger::Game().Product(Stat::DamageFactor, SourceKind::SkillTree); }
    float crit() const { return Row(Stat::CritChance); }
    float fireRate() const { return Row(Stat::AttackSpeed); }
    float accuracy() const { return Row(Stat::Accuracy); }
    float armorPen() const { return Row(Stat::ArmorPenetration); }
    float markedCap() const { return Row(Stat::MarkedAttackSpeedCap); }
};

// What the castle, the targeting and the enemies would read: the tree's rows.
struct FakeCastle {
    static float Row(Stat s) { return StatLedger::Game().Sum(s, SourceKind::SkillTree); }
    // Narrowed from a big number to double so that tests can compare it with plain literals.
    double health() const { return StatLedger::Game().ValueBig(Stat::HealthFactor, SourceKind::SkillTree).ToDouble(); }
    float armorReduction() const { return Row(Stat::DamageReduction); }
    float bossReduction() const { return Row(Stat::BossDamageReduction); }
    float enemyDamageDown() const { return Row(Stat::EnemyDamageReduction); }
    // The cast drops any fraction, so a row sum of 2.9 would read as 2.
    int flatArmor() const { return static_cast<int>(Row(Stat::ArmorFlat)); }
    int thornsReduction() const { return static_cast<int>(Row(Stat::ThornsCooldownReduction)); }
    // The ledger holds numbers only, so the switch counts as on when its sum is above zero.
    bool thorns() const { return Row(Stat::ThornsActive) > 0; }
};

// What the spells would read: the tree's haste and spell rows.
struct FakeSpells {
    float haste() const { return FakeCastle::Row(Stat::AbilityHaste); }
    int fireTraps() const { return static_cast<int>(FakeCastle::Row(Stat::FireTrapCharges)); }
    int bounces() const { return static_cast<int>(FakeCastle::Row(Stat::BoomerangBounces)); }
    int chains() const { return static_cast<int>(FakeCastle::Row(Stat::ChainLightningChains)); }
};

struct FakeTargeting {
    // The row is a lock, so the sense is inverted: a sum of 0 gives 1 and a positive sum gives 0.
    int manual() const { return FakeCastle::Row(Stat::ManualTargetingLocked) > 0 ? 0 : 1; }
    int hops() const { return static_cast<int>(FakeCastle::Row(Stat::TargetHopDepth)); }
};

// The run's two skill-tree requests, the offline cap and the spell and flask hooks.
struct FakeRun : RunRequests {
    // The -1 start value marks a request that was not made, since the resets write 0.0069, 0 and
    // 6. It also exposes a wrong order: raising the boss timer by 5 without a reset first gives 4
    // instead of 5.
    float goblinChance = -1, bossTimer = -1, offlineCapHours = -1;
    float flaskBonus = -1;

    void Claim() { SetCurrent(this); }
    // Unregisters without checking who is current, so keep one fake run at a time; destroying a
    // second one would also drop the first. Without this the global would point at a dead object
    // after the test.
    ~FakeRun() override { SetCurrent(nullptr); }
    void ResetGoblinSpawnChance() override { goblinChance = 0.0069f; }
    // Kept within 0 to 1: after a reset, adding 0.01 gives 0.0169, while adding 2 stops at 1.
    void IncreaseGoblinSpawnChance(float a) override { goblinChance = std::clamp(goblinChance + a, 0.0f, 1.0f); }
    void ResetBossTimerVariables() override { bossTimer = 0; }
    void IncreaseBossTimer(float s) override { bossTimer += s; }
    float AdditionalBossTimer() const override { return bossTimer; }

    const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const override { return token_; }
    // From here on the answers are constants that satisfy the interface: world 1, wave 1, run not
    // over, no world root and no spawn areas. The enemy calls do nothing and hand back null or 0.
    int WorldNumber() const override { return 1; }
    int WaveInWorld() const override { return 1; }
    engine::GameObject* WorldRoot() const override { return nullptr; }
    bool IsGameOver() const override { return false; }
    bool IsEventActive() const override { return false; }
    bool IsPrestigeBoost() const override { return false; }
    bool IsPrestigeSuspended() const override { return false; }
    bool IsEternalRun() const override { return false; }
    engine::Collider2D* SpawnArea() const override { return nullptr; }
    engine::Collider2D* PortalSpawnArea() const override { return nullptr; }
    int BaseEnemies() const override { return 5; }
    float BetweenEnemies() const override { return 0.5f; }
    float WaveInterval() const override { return 3; }
    void AddEnemy(engine::GameObject*, bool) override {}
    void RemoveEnemyWithoutKill(engine::GameObject*) override {}
    EnemyMovement* SpawnEnemy(engine::GameObject*, engine::Vector3, bool) override { return nullptr; }
    int SpawnEnemyBatchFromSpawnPanelStaggered(engine::GameObject*, int, int, float, float, float, float, bool,
                                               bool) override {
        return 0;
    }
    bool TryConsumePrestigeBossRewardTicket() override { return false; }
    void RegisterYellowEliteRewardDrop() override {}
    CastleFall CastleFell() override { return CastleFall::GameOver; }
    void CastleRecovered() override {}

private:
    std::shared_ptr<engine::LifeToken> token_ = std::make_shared<engine::LifeToken>();
};

class SkillTreeTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        run.Claim();  // after the start-up reset, which forgets the current run
        auto& h = SkillTreeManager::Hooks;
        h.resetMaxOfflineTime = [this] { run.offlineCapHours = 6; };
        // Clamped to 6 to 24 hours: from the reset value of 6, adding 4 gives 10 and adding 20
        // stops at 24.
        h.increaseMaxOfflineTime = [this](float a) { run.offlineCapHours = std::clamp(run.offlineCapHours + a, 6.0f, 24.0f); };
        h.setFlaskBuffDurationBonus = [this](float v) { run.flaskBonus = v; };
    }
    void TearDown() override {
        // The hooks are static and their lambdas capture this fixture, so they must be emptied
        // before it is destroyed.
        SkillTreeManager::Hooks = {};
        // Undoes a slot switch made by a test, so that the next one starts on the normal slot.
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        SaveTest::TearDown();
    }

    // Returns a plain pointer while nodes_ keeps ownership. The pointer stays good when ownership
    // moves to the catalogue, because moving a unique_ptr does not move the node itself.
    // Prerequisites are such pointers too, so create them first.
    PassiveSkill* Node(const std::string& asset, int cost, int maxLevel, std::vector<SkillEffect> effects = {},
                       std::vector<PassiveSkill*> pre = {}) {
        auto n = std::make_unique<PassiveSkill>();
        n->assetName = asset;
        n->skillName = asset;
        n->essenceCost = cost;
        n->maxLevel = maxLevel;
        n->effects = std::move(effects);
        n->prerequisites = std::move(pre);
        n->icon = "circle";
        PassiveSkill* raw = n.get();
        nodes_.push_back(std::move(n));
        return raw;
    }
    // Hands the nodes made so far to the catalogue; call before MakeTree.
    void UseNodes() { SkillTreeCatalog::Use(std::move(nodes_)); }

    EssenceText* MakeEssence(int amount) {
        // The holder reads its saved balance when it starts.
        MyGame::PPAdapter::SetInt("EssenceCount", amount);
        auto* e = engine::GameObject::Create("Essence")->AddComponent<EssenceText>();
        // Set directly as well, so the amount is right before the holder has started; the saved
        // copy keeps the start from replacing it with another balance.
        e->essenceCount = amount;
        return e;
    }
    // A manager as the scene makes it, loaded (its start routine has run).
    SkillTreeManager* MakeTree(bool load = true) {
        // With no nodes made, the catalogue is left as it stands.
        if (!nodes_.empty()) UseNodes();
        auto* tree = engine::GameObject::Create("SkillTreeManager")->AddComponent<SkillTreeManager>();
        // Pass false to examine the manager before these frames have run its start routine.
        if (load) Frames(3);
        return tree;
    }

    FakeArcher archer;
    FakeCastle castle;
    FakeTargeting targeting;
    FakeSpells spells;
    FakeRun run;
    static float enemySpeed() { return FakeCastle::Row(Stat::EnemySpeedBonus); }

private:
    // Owns the nodes only until UseNodes hands them over.
    std::vector<std::unique_ptr<PassiveSkill>> nodes_;
};

}  // namespace skilltest
