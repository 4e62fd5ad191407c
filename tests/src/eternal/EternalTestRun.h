#pragma once
// A live eternal modifier run for tests of what a modifier changes: the eternal slot is
// current, a session is stored while the device reads as offline (so no clock or window
// can end it), and the modifier is chosen. Beginning again starts a fresh session.
#include "app/save/SaveSlotManager.h"
#include "engine/net/Reachability.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"

namespace eternaltest {

inline bool BeginModifierRun(EternalRunModifierId id) {
    engine::Reachability::SetSource([] { return false; });
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EternalWaveSession::StartNewSession();
    return EternalRunModifierService::TrySelectModifier(id);
}

// No session, the normal slot, the platform's own reachability.
inline void EndModifierRun() {
    EternalWaveSession::ClearSession();
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    engine::Reachability::ResetSource();
}

}  // namespace eternaltest
