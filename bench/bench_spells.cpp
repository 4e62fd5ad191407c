// The spell slots in the real game scene on a world where all six are open, every slot
// holding a spell that is cooling down.
//
// BM_SpellSlotRedraw times one frame of the twelve slot buttons (the combat row and the
// spell screen's row) redrawing themselves, plus the auto-cast driver's frame with
// auto-cast on; "allocs_per_frame" counts the heap allocations of that work.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "eternal/EternalRunModifierService.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyRegistry.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellManager.h"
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
    SpellManager* m = SpellManager::Instance;
    if (!m) return false;
    int slot = 0;
    for (const SpellInstanceRef& s : m->playerSpellInventory) {
        if (slot >= SpellManager::ExpectedSlots) break;
        s->level = 1;
        m->EquipSpell(s, slot++);
    }
    for (const SpellInstanceRef& s : m->equippedSpells)
        if (s) s->currentCooldown = 1e6f;
    return slot == SpellManager::ExpectedSlots;
}

void BM_SpellSlotRedraw(benchmark::State& state) {
    vbench::ScratchFolder folder;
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
    for (SpellUIManager* s : slots) s->Update();
    autoCast->Update();
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        for (SpellUIManager* s : slots) s->Update();
        autoCast->Update();
        allocs += vbench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_SpellSlotRedraw)->Unit(benchmark::kMicrosecond);

// BM_SpellManagerFrame times the spell manager's own frame (slot-hold check, every copy's
// cooldown and cast lock, the Infernal Arrows burn count over the field) with six spells
// recharging on a field crowded by the wave loop (the castle held up, the archer off).
// The eternal run modifier Infernal Arrows is on, so every frame walks the whole crowd.
void BM_SpellManagerFrame(benchmark::State& state) {
    vbench::ScratchFolder folder;
    if (!PrepareSlots(folder)) {
        state.SkipWithError("the game scene has no spell manager or too few spells");
        return;
    }
    SpellManager* m = SpellManager::Instance;
    if (Archer* archer = Archer::Instance) archer->gameObject()->SetActive(false);
    auto* life = engine::FindObjectOfType<LifeManager>();
    for (int i = 0; i < 60 * 90; ++i) {
        if (life) life->currentHealth = life->maxHealth;
        engine::Engine::Step(kFrame);
    }
    const int crowd = EnemyRegistry::RegisteredEnemyCount();
    for (const SpellInstanceRef& s : m->equippedSpells)
        if (s) {
            s->currentCharges = 0;
            s->currentCooldown = 1e6f;
        }
    EternalRunModifierService::SetRunActive(true);
    EternalRunModifierService::TrySelectModifier(EternalRunModifierId::InfernalArrows);
    m->Update();
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        m->Update();
        allocs += vbench::AllocationCount() - before;
        ++frames;
    }
    EternalRunModifierService::Reset();
    state.counters["enemies"] = crowd;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_SpellManagerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
