// BM_FieldEffectsCrowdedField: the real game scene with the field filled to the cap of live
// non-boss enemies by the wave loop (castle held up, archer off, the crowd topped up between
// steps), and the spell field effects cast through the spell manager as a player would:
// two lifting tornadoes (a new one cast when one ends), a meteor shower every 2 s, a
// piercing volley (an arrow and two echoes) every second and a chain lightning kept going
// under the ZeusLightning run modifier, which never lets it end (a new one is started from
// a live enemy whenever none is running). "sim_s_per_wall_s" is simulated seconds per wall
// second; "allocs_per_frame" counts the heap allocations of the timed steps.
#include <benchmark/benchmark.h>

#include <vector>

#include "cards/LegendaryPrefix.h"
#include "state/SpellStats.h"
#include "AllocationCounter.h"
#include "EternalRun.h"
#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/archer/SpellCL.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "eternal/EternalRunModifierService.h"
#include "run/EnemySpawnerBody.h"
#include "spells/SpellManagerBody.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool ChainRunning() {
    for (SpellCL* link : engine::FindObjectsOfType<SpellCL>())
        if (link->isActiveAndEnabled()) return true;
    return false;
}

void BM_FieldEffectsCrowdedField(benchmark::State& state) {
    vbench::ScratchFolder folder;
    vbench::PrepareHeadlessRun(folder.path(), 1357);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    MyGame::PPAdapter::SetInt("WorldNumber", 40);
    MyGame::PPAdapter::SetInt("WaveInWorld", 4);
    MyGame::PPAdapter::SetInt("BattleBoss", 0);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    auto* life = engine::FindObjectOfType<LifeManager>();
    Archer* archer = Archer::Instance;
    SpellManagerBody* m = SpellManagerBody::Running();
    const SpellInstanceRef tornado = m ? m->FindInstanceByName("Tornado") : nullptr;
    const SpellInstanceRef meteor = m ? m->FindInstanceByName("Meteor") : nullptr;
    const SpellInstanceRef arrow = m ? m->FindInstanceByName("Piercing Arrow") : nullptr;
    const SpellInstanceRef lightning = m ? m->FindInstanceByName("Lightning") : nullptr;
    if (!spawner || !life || !archer || !tornado || !meteor || !arrow || !lightning) {
        state.SkipWithError("the game scene lacks its run, castle, archer or one of the spells");
        return;
    }
    archer->gameObject()->SetActive(false);
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::TornadoLift), 1.5f);
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::PiercingArrowEcho), 2);
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::LightningFork), 1);
    m->SyncStats();
    if (!vbench::BeginModifierRun(EternalRunModifierId::ZeusLightning)) {
        state.SkipWithError("Zeus's Lightning is not in force");
        return;
    }
    // An eternal wave with no connection goes home at the next status check (the scene
    // reloads and every pointer above would dangle): this run stays online.
    engine::Reachability::SetSource([] { return true; });
    for (int i = 0; i < 60 * 120 && spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies; ++i)
        engine::Engine::Step(kFrame);

    float sinceShower = 1e9f, sinceVolley = 1e9f;
    std::vector<EnemyMovement*> live;
    // Outside the timing: keep the effects coming and the crowd full.
    const auto keepUp = [&] {
        life->currentHealth = life->maxHealth;
        spawner->GetActiveEnemies(&live);
        while (m->Tracked(SpellManager::FieldKind::Tornado).size() < 2) {
            const size_t before = m->Tracked(SpellManager::FieldKind::Tornado).size();
            m->PerformSpellCast(tornado);
            if (m->Tracked(SpellManager::FieldKind::Tornado).size() == before) break;
        }
        if (sinceShower >= 2) {
            sinceShower = 0;
            m->PerformSpellCast(meteor);
        }
        if (sinceVolley >= 1 && !live.empty()) {
            sinceVolley = 0;
            m->PerformSpellCast(arrow);
        }
        if (!live.empty() && !ChainRunning())
            m->TriggerChainLightningFrom(&live.front()->transform(), engine::BigDouble(1e3), lightning.get());
        while (spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies && spawner->SpawnEnemy()) {
        }
    };
    for (int i = 0; i < 60 * 5; ++i) {  // warm every pool and buffer
        keepUp();
        engine::Engine::Step(kFrame);
        sinceShower += kFrame;
        sinceVolley += kFrame;
    }
    uint64_t allocs = 0;
    long liveSum = 0, heldSum = 0, chainFrames = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        engine::Engine::Step(kFrame);
        allocs += vbench::AllocationCount() - before;
        state.PauseTiming();
        sinceShower += kFrame;
        sinceVolley += kFrame;
        chainFrames += ChainRunning();
        keepUp();
        liveSum += static_cast<long>(live.size());
        for (EnemyMovement* e : live)
            if (auto* b = dynamic_cast<EnemyBody*>(e)) heldSum += b->isSnaredOrStunned;
        state.ResumeTiming();
    }
    vbench::EndModifierRun();
    EternalRunModifierService::Reset();
    const double frames = static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocs) / frames : 0;
    state.counters["live_enemies"] = frames > 0 ? static_cast<double>(liveSum) / frames : 0;
    state.counters["stunned_enemies"] = frames > 0 ? static_cast<double>(heldSum) / frames : 0;
    state.counters["chain_share"] = frames > 0 ? static_cast<double>(chainFrames) / frames : 0;
    engine::Application::ResetForTests();
}
BENCHMARK(BM_FieldEffectsCrowdedField)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
