// The bonus goblin: a roll every few seconds of game time, a chance that grows while
// no goblin shows up, and the placing at one end of its lane.
#include "run/BonusGoblinOdds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "run/GoblinMovement.h"
#include "run/SpawnerTuning.h"

void BonusGoblinOdds::Spawn(Host& host) {
    engine::GameObject* prefab = host.DesignerRecord().goblinPrefab.get();
    if (!prefab) return;  // the chance keeps growing: nothing was placed
    const float x = engine::Random::value() > 0.5f ? -GoblinMovement::XEdge : GoblinMovement::XEdge;
    engine::GameObject* goblin = host.PlaceFromPool(prefab, {x, GoblinMovement::LaneY, 0});
    if (!goblin) return;
    if (auto* movement = goblin->GetComponent<GoblinMovement>()) movement->ResetForSpawn(true);
}

void BonusGoblinOdds::StartRolling(Host& host) {
    host.StopHostRoutine(routine_);
    BeginFromBase();
    routine_ = host.StartHostRoutine(Rolls(host));
}

engine::Routine BonusGoblinOdds::Rolls(Host& host) {
    ClearSinceIncrease();
    for (;;) {
        co_await engine::WaitForSeconds(host.DesignerRecord().goblinCheckInterval);
        if (!Roll(host)) break;
    }
    routine_ = {};
}

bool BonusGoblinOdds::Roll(Host& host) {
    if (host.InEternalRun()) {
        StartOver();
        return true;
    }
    // Between a castle death and its recovery there is no roll; the routine carries on,
    // so goblins come back with the run.
    if (host.IsRunOver()) return true;
    const float r = engine::Random::value();
    if (Due(r) && !host.IsBossTimerRunning()) {
        Spawn(host);
        // Without a goblin template nothing came, and the chance keeps growing.
        if (host.DesignerRecord().goblinPrefab) {
            StartOver();
            return true;
        }
    }
    const SpawnerTuning& tuning = host.DesignerRecord();
    NoteMissedRoll(tuning.goblinCheckInterval, tuning.goblinChanceIncreaseInterval);
    return true;
}
