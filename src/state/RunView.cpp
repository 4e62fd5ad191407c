/*
 * Keeps the run's events in function-local statics, built on first call, so listeners can
 * subscribe before any run exists and every run shares the same events.
 */
#include "state/RunView.h"

#include "app/save/SaveSlotManager.h"

engine::Event<int>& RunView::OnWorldNumberChanged() {
    static engine::Event<int> e;
    return e;
}
engine::Event<int>& RunView::OnBossSpawned() {
    static engine::Event<int> e;
    return e;
}
engine::Event<int>& RunView::OnBossDefeated() {
    static engine::Event<int> e;
    return e;
}
engine::Event<>& RunView::OnGameOverTriggered() {
    static engine::Event<> e;
    return e;
}

bool RunView::IsEternalWaveActive() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }
