#pragma once
// A live eternal modifier run inside a benchmark: the eternal slot, a session stored while
// the device reads as offline (nothing can end it), the modifier chosen. True when the
// modifier is the one in force afterwards.
#include "app/save/SaveSlotManager.h"
#include "engine/net/Reachability.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"

namespace vbench {

inline bool BeginModifierRun(EternalRunModifierId id) {
    engine::Reachability::SetSource([] { return false; });
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EternalWaveSession::StartNewSession();
    EternalRunModifierService::TrySelectModifier(id);
    return EternalRunModifierService::GetSelectedModifierId() == id;
}

inline void EndModifierRun() {
    EternalWaveSession::ClearSession();
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    engine::Reachability::ResetSource();
}

}  // namespace vbench
