// The spell slots in the real game scene on a world where all six are open, every slot
// holding a spell that is cooling down.
//
// BM_SpellSlotRedraw times one frame of the twelve slot buttons (the combat row and the
// spell screen's row) redrawing themselves as a windowed frame does (icon, frame colour,
// charges, pressable state and the cooldown fill; a headless frame skips all of it), plus
// the auto-cast driver's frame with auto-cast on; "allocs_per_frame" counts the heap
// allocations of that work, "cooldown_fills" the fills shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "AllocationCounter.h"
#include "EternalRun.h"
#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "eternal/EternalRunModifierService.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/BlackHoleEffect.h"
#include "combat/spells/FireTrap.h"
#include "combat/spells/Froststrike.h"
#include "combat/spells/SpellTemplates.h"
#include "app/pools/PoolUtils.h"
#include "engine/core/Application.h"
#include "run/EnemySpawnerBody.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellUIManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The scene at world 250 with six spells equipped, each on a long cooldown.
bool PrepareSlots(vbench::ScratchFolder& folder) {
    vbench::PrepareHeadlessRun(folder.path(), 4321);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    MyGame::PPAdapter::SetInt("WorldNumber", 250);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    for (int i = 0; i < 5; ++i) engine::Engine::Step(kFrame);
    SpellManagerBody* m = SpellManagerBody::Running();
    if (!m) return false;
    int slot = 0;
    for (const SpellInstanceRef& s : m->inventory.Copies()) {
        if (slot >= SpellManagerBody::ExpectedSlots) break;
        s->level = 1;
        m->EquipSpell(s, slot++);
    }
    for (const SpellInstanceRef& s : m->EquippedSlots())
        if (s) s->currentCooldown = 1e6f;
    return slot == SpellManagerBody::ExpectedSlots;
}

void BM_SpellSlotRedraw(benchmark::State& state) {
    vbench::ScratchFolder folder;
    const vbench::EndOfRun endOfRun;  // the scene goes before the process's own teardown
    if (!PrepareSlots(folder)) {
        state.SkipWithError("the game scene has no spell manager or too few spells");
        return;
    }
    std::vector<SpellUIManager*> slots = engine::FindObjectsOfType<SpellUIManager>(true);
    AutoCastManager* autoCast = engine::FindObjectOfType<AutoCastManager>(true);
    if (slots.size() != 12 || !autoCast) {
        state.SkipWithError("expected twelve slot buttons and the auto-cast driver");
        return;
    }
    autoCast->SetAutoCastingState(true, true);
    // The redraw a windowed frame makes (SpellUIManager::Update skips it headless).
    const auto redraw = [&slots] {
        for (SpellUIManager* s : slots) {
            s->UpdateSpellButton();
            s->UpdateCooldownFill();
        }
    };
    redraw();
    autoCast->Update();
    // The combat row shows six spells cooling down: each fill stands nearly full.
    int fills = 0;
    for (SpellUIManager* s : slots)
        if (engine::Image* fill = s->cooldownFillImage.get(); fill && fill->gameObject()->activeInHierarchy() &&
                                                              fill->enabled() && fill->fillAmount > 0.5f)
            ++fills;
    if (fills < SpellManagerBody::ExpectedSlots) {
        state.SkipWithError("the redraw showed fewer than six cooldown fills");
        return;
    }
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        redraw();
        autoCast->Update();
        allocs += vbench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["cooldown_fills"] = fills;
}
BENCHMARK(BM_SpellSlotRedraw)->Unit(benchmark::kMicrosecond);

// BM_SpellManagerFrame times the spell manager's own frame (slot-hold check, every copy's
// cooldown and cast lock, the Infernal Arrows burn count over the field) and the routine
// phase, where the six equipped spells' recharge routines resume, on a field crowded by
// the wave loop (the castle held up, the archer off). Once the crowd stands, the field's
// other routines are stopped, so the phase holds the manager's alone; each timed frame
// starts its clocks (Engine::StepClocks) and runs only these two. The eternal run modifier
// Infernal Arrows is on, so every frame walks the whole crowd.
void BM_SpellManagerFrame(benchmark::State& state) {
    vbench::ScratchFolder folder;
    const vbench::EndOfRun endOfRun;  // the scene goes before the process's own teardown
    if (!PrepareSlots(folder)) {
        state.SkipWithError("the game scene has no spell manager or too few spells");
        return;
    }
    SpellManagerBody* m = SpellManagerBody::Running();
    if (Archer* archer = Archer::Instance) archer->gameObject()->SetActive(false);
    auto* life = engine::FindObjectOfType<LifeManager>();
    for (int i = 0; i < 60 * 90; ++i) {
        if (life) life->currentHealth = life->maxHealth;
        engine::Engine::Step(kFrame);
    }
    const int crowd = EnemyRegistry::RegisteredEnemyCount();
    // Every copy starts recharging from no charge (as after a loadout switch); the equipped
    // six are held on a long cooldown, so their routines stay waiting frame after frame,
    // and the others are full, so theirs end at their next turn.
    engine::Routines::Reset();
    m->RestartCooldownsAfterLoadoutSwitch();
    int recharging = 0;
    for (const SpellInstanceRef& s : m->inventory.Copies()) {
        if (!s) continue;
        const bool equipped = std::find(m->EquippedSlots().begin(), m->EquippedSlots().end(), s) != m->EquippedSlots().end();
        s->currentCharges = equipped ? 0 : s->maxCharges;
        s->currentCooldown = equipped ? 1e6f : 0.0f;
        recharging += equipped;
    }
    if (!vbench::BeginModifierRun(EternalRunModifierId::InfernalArrows)) {
        state.SkipWithError("Infernal Arrows is not in force");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        engine::Engine::StepClocks(kFrame);
        m->Update();
        engine::Routines::RunPhase();
    }
    const int ownRoutines = engine::Routines::CountFor(m);
    if (recharging != SpellManagerBody::ExpectedSlots || ownRoutines != SpellManagerBody::ExpectedSlots ||
        engine::Routines::ActiveCount() != ownRoutines || crowd <= 0) {
        state.SkipWithError("expected the six recharge routines alone, on a crowded field");
        return;
    }
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        engine::Engine::StepClocks(kFrame);
        m->Update();
        engine::Routines::RunPhase();
        allocs += vbench::AllocationCount() - before;
        ++frames;
    }
    vbench::EndModifierRun();
    EternalRunModifierService::Reset();
    state.counters["enemies"] = crowd;
    state.counters["recharge_routines"] = engine::Routines::CountFor(m);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_SpellManagerFrame)->Unit(benchmark::kMicrosecond);

// BM_FieldSpellsCrowdedField: the field filled to the cap of live non-boss enemies by the
// wave loop (castle held up, archer off, the crowd topped up between steps) with a black
// hole pulling on every physics step, two fire traps burning (replanted when they burn
// out) and a froststrike line erupting every two seconds. "sim_s_per_wall_s" is simulated
// seconds per wall second; "allocs_per_frame" counts the heap allocations of the steps.
void BM_FieldSpellsCrowdedField(benchmark::State& state) {
    vbench::ScratchFolder folder;
    vbench::PrepareHeadlessRun(folder.path(), 2468);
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
    if (!spawner || !life || !archer) {
        state.SkipWithError("the game scene has no run, castle or archer");
        return;
    }
    archer->gameObject()->SetActive(false);
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    for (int i = 0; i < 60 * 120 && spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies; ++i)
        engine::Engine::Step(kFrame);
    engine::Ref<engine::GameObject> hole;
    engine::Ref<FireTrap> traps[2];
    float sinceLine = 1e9f;
    const engine::Vector3 trapSpots[2] = {{-1.2f, 0.8f, 0}, {0.6f, 1.4f, 0}};
    // Outside the timing: keep the effects live and the crowd full.
    const auto keepUp = [&] {
        life->currentHealth = life->maxHealth;
        if (!hole.get() || !hole.get()->activeInHierarchy()) {
            engine::GameObject* g = PoolUtils::Spawn(spellfx::BlackHoleTemplate(), {0.5f, 1.0f, 0}, 0);
            // A long life: it pulls for the whole run instead of exploding.
            g->GetComponent<BlackHoleEffect>()->Initialise(engine::BigDouble(1e6), "Black Hole", SpellRarity::Mythic,
                                                            1e6f, 0, 0.1f, 0, 1);
            hole = g;
        }
        for (int k = 0; k < 2; ++k)
            if (!traps[k].get()) {
                engine::GameObject* g = PoolUtils::Spawn(spellfx::FireTrapTemplate(), trapSpots[k], 0);
                auto* t = g->GetComponent<FireTrap>();
                t->ApplyBonuses(engine::BigDouble(1e3), 0, "Fire Trap", SpellRarity::Rare);
                traps[k] = t;
            }
        if (sinceLine >= 2) {
            sinceLine = 0;
            std::vector<EnemyMovement*> live;
            spawner->GetActiveEnemies(&live);
            if (!live.empty()) {
                engine::GameObject* g = PoolUtils::Spawn(spellfx::FroststrikeTemplate(), archer->transform().position(), 0);
                g->GetComponent<FroststrikeProjectile>()->Initialize(&live.front()->transform(), &archer->transform(),
                                                                     engine::BigDouble(1e3), "Froststrike",
                                                                     SpellRarity::Epic, 0);
            }
        }
        while (spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies && spawner->SpawnEnemy()) {
        }
    };
    // Warm every pool and buffer: with the hole holding the crowd, the enemy pools grow
    // for the first half-minute or so.
    for (int i = 0; i < 60 * 40; ++i) {
        keepUp();
        engine::Engine::Step(kFrame);
        sinceLine += kFrame;
    }
    uint64_t allocs = 0;
    long liveSum = 0, soakedSum = 0;
    std::vector<EnemyMovement*> live;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        engine::Engine::Step(kFrame);
        allocs += vbench::AllocationCount() - before;
        state.PauseTiming();
        sinceLine += kFrame;
        keepUp();
        spawner->GetActiveEnemies(&live);
        liveSum += static_cast<long>(live.size());
        for (EnemyMovement* e : live) soakedSum += e->IsSoaked();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocs) / frames : 0;
    state.counters["live_enemies"] = frames > 0 ? static_cast<double>(liveSum) / frames : 0;
    state.counters["soaked_enemies"] = frames > 0 ? static_cast<double>(soakedSum) / frames : 0;
    engine::Application::ResetForTests();
}
BENCHMARK(BM_FieldSpellsCrowdedField)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
